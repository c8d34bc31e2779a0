/*
 * Reduces each class of an ABC block to lists of text and reports how two such lists differ.
 * SummariseAbc parses the block, pairs each instance with its class, and sends the constructor,
 * the static initialiser and every method-like trait through SummariseMethod. SummariseMethod
 * records default parameter values, decodes the body, and turns call and push instructions into
 * strings, following newfunction into nested functions. SummaryDifference compares traits and the
 * calls and constants of each method key of the first summary through Missing, which counts
 * repeated entries.
 */
#include "as3/oracle_abc_summary.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <set>
#include <string_view>

#include "engine/as3/abc_model.h"
#include "engine/as3/abc_names.h"
#include "engine/as3/abc_opcodes.h"
#include "engine/as3/abc_reader.h"

namespace tarnel::test {
namespace {

using as3::AbcBlock;

std::string NumberText(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Method and Function traits both print as "function"; any other type code prints as "?".
const char* KindWord(uint8_t type) {
    switch (type) {
        case as3::trait_type::Slot: return "var";
        case as3::trait_type::Method: return "function";
        case as3::trait_type::Getter: return "get";
        case as3::trait_type::Setter: return "set";
        case as3::trait_type::Class: return "class";
        case as3::trait_type::Function: return "function";
        case as3::trait_type::Const: return "const";
        default: return "?";
    }
}

// For example, a static slot-like Const trait named LIMIT with a value gives "static const LIMIT =
// 48611"; method-like traits never get a " = value" part.
std::string TraitText(const AbcBlock& abc, const as3::AbcTrait& t, bool isStatic) {
    std::string s = std::string(isStatic ? "static " : "") + KindWord(t.Type()) + " " + as3::NameText(abc, t.name);
    if (t.IsSlotLike() && t.hasValue) s += " = " + as3::ValueText(abc, t.value);
    return s;
}

// Calls and constants of one method and of the nested functions it creates.
void SummariseMethod(const AbcBlock& abc, uint32_t method, MethodSummary& out, std::set<uint32_t>& seen,
                     std::string& error) {
    // The seen set stops endless recursion when nested functions create each other, and keeps a
    // method reached twice from being counted twice.
    if (!seen.insert(method).second) return;
    const as3::AbcMethod* m = abc.Method(method);
    if (!m) return;
    for (size_t i = 0; i < m->paramTypes.size(); ++i)
        if (const as3::AbcValue* d = m->DefaultOf(i)) out.constants.push_back("default " + as3::ValueText(abc, *d));
    const as3::AbcMethodBody* body = abc.BodyOf(method);
    if (!body) return;
    std::vector<as3::Instruction> code;
    std::string decodeError;
    // A decode failure replaces whatever error was already set and skips this method's
    // instructions, but the callers keep summarising the remaining methods.
    if (!as3::DecodeCode(body->code, code, decodeError)) {
        error = "method " + std::to_string(method) + ": " + decodeError;
        return;
    }
    for (const auto& ins : code) {
        std::string_view op = ins.info->name;
        if (op == "callproperty" || op == "callpropvoid" || op == "callproplex") {
            out.calls.push_back("call " + as3::NameText(abc, ins.args[0]));
        } else if (op == "constructprop") {
            out.calls.push_back("new " + as3::NameText(abc, ins.args[0]));
        } else if (op == "callsuper" || op == "callsupervoid") {
            out.calls.push_back("super " + as3::NameText(abc, ins.args[0]));
        } else if (op == "pushstring") {
            out.constants.push_back("string \"" + abc.String(ins.args[0]) + "\"");
        } else if (op == "pushbyte") {
            out.constants.push_back("number " + NumberText(ins.Signed(0)));
        } else if (op == "pushshort") {
            // The operand is narrowed to int16_t, so a stored 65535 prints as "number -1".
            out.constants.push_back("number " + NumberText(static_cast<int16_t>(ins.args[0])));
        } else if (op == "pushint") {
            out.constants.push_back("number " + NumberText(abc.Int(ins.args[0])));
        } else if (op == "pushuint") {
            out.constants.push_back("number " + NumberText(abc.UInt(ins.args[0])));
        } else if (op == "pushdouble") {
            out.constants.push_back("number " + NumberText(abc.Double(ins.args[0])));
        } else if (op == "newfunction") {
            // The nested function's calls and constants land in the same summary as its creator's.
            SummariseMethod(abc, ins.args[0], out, seen, error);
        }
    }
}

// Each trait gets its own seen set, so a nested function reached from two traits counts in both.
// Traits with identical text share one methods entry and add to it.
void AddTraits(const AbcBlock& abc, const std::vector<as3::AbcTrait>& traits, bool isStatic, ClassSummary& out,
               std::string& error) {
    for (const auto& t : traits) {
        std::string text = TraitText(abc, t, isStatic);
        out.traits.push_back(text);
        if (t.IsMethodLike()) {
            std::set<uint32_t> seen;
            SummariseMethod(abc, t.index, out.methods[text], seen, error);
        }
    }
}

// Lines "label: item" for what `a` holds more often than `b`.
void Missing(const std::string& label, std::vector<std::string> a, std::vector<std::string> b, std::string& out) {
    // Sorting lets set_difference compare multisets: a = {x, x, y} and b = {x} leave "x" and "y".
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    std::vector<std::string> only;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(only));
    for (const auto& s : only) out += label + ": " + s + "\n";
}

} // namespace

// out is cleared first. On failure it still holds the classes summarised before the failing one,
// and error names that class.
bool SummariseAbc(std::span<const uint8_t> block, std::vector<ClassSummary>& out, std::string& error) {
    AbcBlock abc;
    error.clear();
    out.clear();
    if (!as3::ParseAbc(block, abc, error)) return false;
    // Instances and classes are paired by index, and the loop stops at the shorter of the two
    // lists.
    for (size_t i = 0; i < abc.instances.size() && i < abc.classes.size(); ++i) {
        const auto& inst = abc.instances[i];
        const auto& cls = abc.classes[i];
        ClassSummary s;
        s.qualifiedName = as3::QualifiedName(abc, inst.name);
        // The constructor and the static initialiser get separate seen sets, so a nested function
        // both of them create counts in each.
        std::set<uint32_t> seenInit, seenStatic;
        SummariseMethod(abc, inst.init, s.methods["constructor"], seenInit, error);
        SummariseMethod(abc, cls.init, s.methods["static initialiser"], seenStatic, error);
        AddTraits(abc, inst.traits, false, s, error);
        AddTraits(abc, cls.traits, true, s, error);
        // The error is checked only after all four summarising steps for this class, so it reports
        // the last failure among them.
        if (!error.empty()) {
            error = s.qualifiedName + ": " + error;
            return false;
        }
        out.push_back(std::move(s));
    }
    return true;
}

std::string SummaryDifference(const ClassSummary& original, const ClassSummary& recompiled) {
    std::string out;
    Missing("trait lost", original.traits, recompiled.traits, out);
    Missing("trait added", recompiled.traits, original.traits, out);
    // Method keys found only in recompiled are not walked here.
    for (const auto& [name, m] : original.methods) {
        auto it = recompiled.methods.find(name);
        if (it == recompiled.methods.end()) continue; // reported as a lost trait
        Missing(name + ": call lost", m.calls, it->second.calls, out);
        Missing(name + ": call added", it->second.calls, m.calls, out);
        Missing(name + ": constant lost", m.constants, it->second.constants, out);
        Missing(name + ": constant added", it->second.constants, m.constants, out);
    }
    return out;
}

} // namespace tarnel::test

#include "engine/as3/as3_decompile.h"

#include <algorithm>

#include "engine/as3/abc_names.h"
#include "engine/as3/abc_reader.h"
#include "engine/as3/as3_opcode_values.h"
#include "engine/as3/as3_structure.h"
#include "engine/as3/as3_translate.h"
#include "engine/as3/field_initialisers.h"
#include "engine/as3/opened_namespaces.h"
#include "engine/as3/register_names.h"
#include "engine/as3/register_types.h"
#include "engine/as3/script_completion.h"

namespace tarnel::as3 {

namespace {

// Shared by a method and every function nested in it. level is 0 for the outermost method.
struct NestState {
    int level = 0;
    std::vector<uint32_t> active; // methods being decompiled, outermost first
    uint32_t script = kNoIndex;   // whose global object the outermost method sees
};

// A negative depth gives no tabs.
std::string Tabs(int depth) { return std::string(static_cast<size_t>(std::max(0, depth)), '\t'); }

// Returns incomplete text holding only a marker line at the given indent.
BodyText Failed(int depth, const std::string& why) {
    return {Tabs(depth) + "// decompilation failed: " + why + "\n", false};
}

// Searches a statement tree for a var of this name, including for-in and for-each heads,
// descending into every nested statement list. Past 400 levels it answers false, so a very deep
// tree may get a duplicate declaration rather than deep recursion.
bool Declares(const StmtList& list, const std::string& name, int level) {
    if (level > 400) return false;
    for (const Stmt& s : list) {
        if (s.kind == StmtKind::Var && s.text == name) return true;
        // rfind at position 0 is a prefix test. The colon keeps "var ix:int" from matching the
        // name i.
        if ((s.kind == StmtKind::ForIn || s.kind == StmtKind::ForEach) && s.text.rfind("var " + name + ":", 0) == 0)
            return true;
        if (Declares(s.body, name, level + 1) || Declares(s.elseBody, name, level + 1) ||
            Declares(s.init, name, level + 1) || Declares(s.finallyBody, name, level + 1))
            return true;
        for (const SwitchCase& c : s.cases)
            if (Declares(c.body, name, level + 1)) return true;
        for (const CatchClause& c : s.catches)
            if (Declares(c.body, name, level + 1)) return true;
    }
    return false;
}

// Closure-captured locals never stored in the body still need a declaration
// for the nested functions that use them.
void DeclareCapturedLocals(const AbcBlock& abc, const AbcMethodBody& body, StmtList& statements) {
    StmtList missing;
    for (const AbcTrait& t : body.traits) {
        if (!t.IsSlotLike()) continue;
        const std::string name = NameText(abc, t.name);
        if (name.empty() || Declares(statements, name, 0)) continue;
        Stmt s;
        s.kind = StmtKind::Var;
        s.text = name;
        // Type index 0 means untyped, printed as *.
        s.type = t.index ? TypeText(abc, t.index) : "*";
        missing.push_back(std::move(s));
    }
    // Inserted at the front in trait order, so the declarations precede every statement of the
    // body.
    statements.insert(statements.begin(), std::make_move_iterator(missing.begin()),
                      std::make_move_iterator(missing.end()));
}

// `use namespace` for the namespaces the body's names were looked up in. One
// the block does not declare is left out: compilers also put package
// namespaces into the sets under this kind, and no source line names them.
void OpenNamespaces(const AbcBlock& abc, const std::vector<Instruction>& code, StmtList& statements) {
    StmtList uses;
    for (OpenedNamespace& open : OpenedNamespaces(abc, code)) {
        if (open.decl.name.empty()) continue;
        Stmt s;
        s.kind = StmtKind::UseNamespace;
        s.text = std::move(open.decl.name);
        uses.push_back(std::move(s));
    }
    // This runs after DeclareCapturedLocals, so the `use namespace` lines end up above those var
    // declarations.
    statements.insert(statements.begin(), std::make_move_iterator(uses.begin()), std::make_move_iterator(uses.end()));
}

// Whether the method is the constructor, static initialiser or script
// initialiser of its owner.
bool IsInitialiser(const AbcBlock& abc, uint32_t methodIndex, const AbcMethod& method) {
    // Owner indexes are range-checked, so an owner link past its table answers false.
    const size_t i = method.ownerIndex;
    switch (method.owner) {
        case MethodOwner::Instance: return i < abc.instances.size() && abc.instances[i].init == methodIndex;
        case MethodOwner::Class: return i < abc.classes.size() && abc.classes[i].init == methodIndex;
        case MethodOwner::Script: return i < abc.scripts.size() && abc.scripts[i].init == methodIndex;
        default: return false;
    }
}

BodyText DecompileBody(const AbcBlock& abc, uint32_t methodIndex, int depth, NestState& nest) {
    const AbcMethod* method = abc.Method(methodIndex);
    const AbcMethodBody* body = abc.BodyOf(methodIndex);
    if (!method || !body) return Failed(depth, "method has no body");
    FlowGraph graph;
    std::string error;
    if (!BuildFlowGraph(abc, *body, graph, error)) return Failed(depth, error);

    BodyContext ctx{abc, *method, *body, graph, {}, {}, {},
                    {},  0,       false, {},    0,  0,  SourceRegisterNames(abc, methodIndex)};
    // The step budget grows with code size: 100 instructions give 64*100 + 20000 = 26400 steps.
    ctx.stepBudget = 64 * graph.code.size() + 20000;
    ctx.coercedTypes = CoercedRegisterTypes(abc, graph.code);
    // Nested functions see the global object of the method they were made in.
    if (nest.active.empty()) nest.script = ScriptOfMethod(abc, *method);
    ctx.script = nest.script;
    for (const Instruction& ins : graph.code)
        if (ins.opcode == op::Kill) ctx.killedRegisters.insert(ins.args[0]);
    ctx.nestedFunction = [&](uint32_t inner) -> ExprPtr {
        // A method already on the active chain would recurse without end. It, any nesting at or
        // past kMaxNestedFunctions, and any bodiless target all become a placeholder literal and
        // mark the outer body incomplete.
        const bool cycle = std::find(nest.active.begin(), nest.active.end(), inner) != nest.active.end();
        if (cycle || nest.level >= kMaxNestedFunctions || !abc.BodyOf(inner)) {
            ctx.Problem(cycle ? "function nested in itself" : "functions nested too deeply");
            return MakeLeaf("function () { /* not decompiled */ }", "Function", ExprRole::Function,
                            tarnel::Precedence::Assignment);
        }
        ++nest.level;
        nest.active.push_back(inner);
        // The nested body is printed at depth 1 inside its own braces, whatever the outer depth.
        BodyText text = DecompileBody(abc, inner, 1, nest);
        nest.active.pop_back();
        --nest.level;
        if (!text.complete) ctx.Problem("nested function incomplete");
        return MakeLeaf("function " + MethodSignature(abc, inner) + "\n{\n" + text.text + "}", "Function",
                        ExprRole::Function, tarnel::Precedence::Assignment);
    };
    // Pushed while structuring, so a literal that refers back to this method is caught as a cycle.
    nest.active.push_back(methodIndex);
    StmtList statements = StructureBody(ctx);
    nest.active.pop_back();
    TidyBody(statements);
    BodyText out;
    // Only initialisers hold field values and a script's completion value;
    // an ordinary method of the same owner keeps its stores and its return.
    if (nest.level == 0 && IsInitialiser(abc, methodIndex, *method)) {
        TakeFieldInitialisers(abc, *method, statements, depth - 1, out.fieldValues);
        if (method->owner == MethodOwner::Script) DropCompletionValue(statements);
    }
    // These prepends run after field extraction, so extracted stores cannot satisfy Declares.
    DeclareCapturedLocals(abc, *body, statements);
    OpenNamespaces(abc, graph.code, statements);
    if (AnyTruncated(statements)) ctx.Problem("expression too large");

    // The cap is passed to the printer and checked again here. Overflow is cut back to the last
    // whole line at or before the cap, and with no newline there the text is emptied.
    PrintStatements(statements, depth, out.text, kBodyTextCap);
    if (out.text.size() > kBodyTextCap) {
        size_t cut = out.text.rfind('\n', kBodyTextCap);
        out.text.resize(cut == std::string::npos ? 0 : cut + 1);
        ctx.Problem("text too long");
    }
    // Only the first recorded problem appears in the single trailer line.
    if (ctx.incomplete) {
        out.complete = false;
        out.text += Tabs(depth) + "// decompilation incomplete: " + ctx.firstProblem + "\n";
    }
    return out;
}

} // namespace

BodyText DecompileMethodBody(const AbcBlock& abc, uint32_t methodIndex, int depth) {
    NestState nest;
    return DecompileBody(abc, methodIndex, depth, nest);
}

std::vector<ClassText> DecompileAbcBlock(std::span<const uint8_t> bytes, std::string& error) {
    std::vector<ClassText> classes;
    AbcBlock abc;
    // On failure the list is empty and error holds ParseAbc's message.
    if (!ParseAbc(bytes, abc, error)) return classes;
    const size_t count = ScriptTraits(abc).size();
    const BodyPrinter bodies = [](const AbcBlock& block, uint32_t method, int depth) {
        return DecompileMethodBody(block, method, depth);
    };
    for (size_t i = 0; i < count; ++i) classes.push_back(PrintScriptTrait(abc, i, bodies));
    return classes;
}

} // namespace tarnel::as3

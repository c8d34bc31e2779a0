#include "engine/as3/class_printer.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "engine/as2/value_text.h"
#include "engine/as3/abc_imports.h"
#include "engine/as3/abc_names.h"
#include "engine/as3/abc_opcodes.h"
#include "engine/as3/abc_reader.h"
#include "engine/as3/register_names.h"

namespace tarnel::as3 {
namespace {

// Whether a namespace name can follow "package": dotted identifiers.
bool IsPackageName(const std::string& name) {
    size_t start = 0;
    while (true) {
        size_t dot = name.find('.', start);
        std::string_view part(name.data() + start, (dot == std::string::npos ? name.size() : dot) - start);
        if (!IsIdentifier(part)) return false;
        if (dot == std::string::npos) return true;
        start = dot + 1;
    }
}

std::string Tabs(int depth) { return std::string(static_cast<size_t>(depth > 0 ? depth : 0), '\t'); }

// A method with only the scope set-up and a return does nothing worth printing.
bool IsTrivialInitialiser(const AbcBlock& abc, uint32_t method) {
    const AbcMethodBody* body = abc.BodyOf(method);
    if (!body) return true;
    std::vector<Instruction> code;
    std::string error;
    if (!DecodeBody(*body, code, error)) return false;
    for (const Instruction& ins : code) {
        switch (ins.opcode) {
            case 0xD0:
            case 0x30:
            case 0x47:
            case 0xEF:
            case 0xF0:
            case 0xF1:
            case 0xF2:
            case 0x02:
            case 0x09: continue; // getlocal0, pushscope, returnvoid, debug info, nop, label
            default: return false;
        }
    }
    return true;
}

class ClassPrinter {
public:
    ClassPrinter(const AbcBlock& abc, const BodyPrinter& bodies) : abc_(abc), bodies_(bodies) {}

    ClassText Print(const ScriptTraitRef& ref) {
        const AbcTrait& trait = abc_.scripts[ref.script].traits[ref.trait];
        ClassText result;
        result.qualifiedName = QualifiedName(abc_, trait.name);
        const AbcMultiname& name = abc_.Multiname(trait.name);
        std::string package;
        // Only a package's public or internal names live in a package block.
        if (name.IsQName()) {
            const AbcNamespace& ns = abc_.Namespace(name.ns);
            if (ns.kind == ns_kind::Package || ns.kind == ns_kind::PackageInternal) package = abc_.String(ns.name);
        }
        // Script-private namespaces carry made-up names ("<#internal file>"): no package names them.
        if (!package.empty() && !IsPackageName(package)) package.clear();
        ownPackage_ = package;
        imports_ = CollectTraitImports(abc_, trait);

        // Members first: printing them finds the namespaces that need imports.
        std::string members;
        std::swap(out_, members);
        PrintTrait(trait, 1, "");
        std::swap(out_, members);

        out_ = package.empty() ? "package\n{\n" : "package " + package + "\n{\n";
        for (const std::string& imp : imports_) out_ += Tabs(1) + "import " + imp + ";\n";
        if (!imports_.empty()) out_ += "\n";
        out_ += members;
        out_ += "}\n";
        // What stands outside the package block (file-private definitions,
        // statements that run when the script starts) goes into the file of
        // the script's first item.
        if (IsFirstItemOfScript(ref)) PrintBesideThePackage(ref.script);
        if (out_.size() > kClassTextCap) {
            size_t cut = out_.rfind('\n', kClassTextCap - 128);
            out_.resize(cut == std::string::npos ? 0 : cut + 1);
            out_ += "// (not printed: the text is longer than " + std::to_string(kClassTextCap) + " bytes)\n";
            complete_ = false;
        }
        result.text = std::move(out_);
        result.complete = complete_;
        return result;
    }

    std::string Signature(uint32_t method) {
        const AbcMethod* m = abc_.Method(method);
        if (!m) return "(  )";
        const std::map<uint32_t, std::string> names = SourceRegisterNames(abc_, method);
        auto nameOf = [&](uint32_t reg, const std::string& madeUp) {
            auto it = names.find(reg);
            return it == names.end() ? madeUp : it->second;
        };
        std::string text = "( ";
        for (size_t i = 0; i < m->paramTypes.size(); ++i) {
            if (i) text += ", ";
            const auto reg = static_cast<uint32_t>(i + 1);
            text += nameOf(reg, "param" + std::to_string(reg)) + ":" + TypeText(abc_, m->paramTypes[i]);
            if (const AbcValue* v = m->DefaultOf(i)) text += "=" + ValueText(abc_, *v);
        }
        if (m->NeedsRest()) {
            if (!m->paramTypes.empty()) text += ", ";
            text += "..." + nameOf(static_cast<uint32_t>(m->paramTypes.size() + 1), "rest");
        }
        text += " )";
        if (m->returnType != 0) text += ":" + TypeText(abc_, m->returnType);
        return text;
    }

private:
    void Line(int depth, const std::string& text) { out_ += Tabs(depth) + text + "\n"; }
    void Marker(int depth, const std::string& what) {
        Line(depth, "// (not printed: " + what + ")");
        complete_ = false;
    }
    void AddImport(const std::string& text) {
        if (!text.empty() && std::find(imports_.begin(), imports_.end(), text) == imports_.end())
            imports_.push_back(text);
    }

    bool IsFirstItemOfScript(const ScriptTraitRef& ref) const {
        for (uint32_t t = 0; t < ref.trait; ++t)
            if (!IsBesideThePackage(abc_, ref.script, t)) return false;
        return true;
    }

    // The access word, or the name of the user namespace a member is declared in.
    std::string Access(uint32_t multiname) {
        if (besidePackage_) return {}; // outside a package, a definition is the file's own
        const AbcMultiname& mn = abc_.Multiname(multiname);
        if (mn.IsQName()) {
            const AbcNamespace& ns = abc_.Namespace(mn.ns);
            const std::string& uri = abc_.String(ns.name);
            // Outside a package, internal is the file's own namespace: the default, no word.
            if (fileNamespace_ && ns.kind == ns_kind::Private &&
                (mn.ns == *fileNamespace_ || uri == abc_.String(abc_.Namespace(*fileNamespace_).name)))
                return {};
            if (ns.kind == ns_kind::Namespace && !uri.empty()) return NamespaceName(uri) + " ";
        }
        return AccessWord(abc_, multiname);
    }

    std::string NamespaceName(const std::string& uri) {
        NamespaceDecl decl = DeclaredNamespace(abc_, uri);
        if (decl.name.empty()) return "/*namespace \"" + uri + "\"*/ public"; // declared outside this block
        // A namespace of the file's own package needs no import.
        if (decl.import != ownPackage_ + "." + decl.name) AddImport(decl.import);
        return decl.name;
    }

    void PrintTrait(const AbcTrait& t, int depth, const std::string& prefix, bool inInterface = false) {
        switch (t.Type()) {
            case trait_type::Class:
                // Classes stand only at script level; one inside a class could name itself.
                if (depth > 1) Marker(depth, "class trait inside a class");
                else PrintClass(t, depth);
                break;
            case trait_type::Slot:
            case trait_type::Const: PrintField(t, depth, prefix); break;
            default: PrintMethodTrait(t, depth, prefix, inInterface); break;
        }
    }

    void PrintMetadata(const std::vector<uint32_t>& metadata, int depth) {
        for (uint32_t m : metadata) Line(depth, MetadataText(abc_, m));
    }

    void PrintField(const AbcTrait& t, int depth, const std::string& prefix) {
        PrintMetadata(t.metadata, depth);
        std::string name = NameText(abc_, t.name);
        // A namespace of a class is static by itself; the compiler refuses the word.
        if (t.hasValue && t.value.IsNamespace()) {
            Line(depth, Access(t.name) + "namespace " + name + " = " + ValueText(abc_, t.value) + ";");
            return;
        }
        // A namespace constant whose initialiser made the namespace.
        static const std::string kMade = "new Namespace(";
        const auto& stored = besidePackage_ ? scriptValues_ : prefix.empty() ? instanceValues_ : staticValues_;
        if (auto it = stored.find(name); it != stored.end() && t.Type() == trait_type::Const &&
                                         TypeText(abc_, t.index) == "Namespace" && it->second.rfind(kMade, 0) == 0 &&
                                         it->second.back() == ')') {
            const std::string uri = it->second.substr(kMade.size(), it->second.size() - kMade.size() - 1);
            if (IsOneString(uri)) {
                Line(depth, Access(t.name) + "namespace " + name + " = " + uri + ";");
                return;
            }
        }
        std::string text = prefix + Access(t.name) + TraitKindWord(t.kind) + " " + name + ":" + TypeText(abc_, t.index);
        if (t.hasValue) {
            text += "=" + ValueText(abc_, t.value);
        } else {
            // A value the initialiser stored (taken out of its code).
            const auto& values = besidePackage_ ? scriptValues_ : prefix.empty() ? instanceValues_ : staticValues_;
            if (auto it = values.find(name); it != values.end()) {
                // Source declares a function of the file as one; the compiler made it a variable
                // (or a constant).
                static const std::string kAnonymous = "function (";
                if (besidePackage_ && (t.Type() == trait_type::Slot || t.Type() == trait_type::Const) &&
                    it->second.rfind(kAnonymous, 0) == 0) {
                    Line(depth, "function " + name + it->second.substr(kAnonymous.size() - 1));
                    return;
                }
                text += "=" + it->second;
            }
        }
        Line(depth, text + ";");
    }

    void PrintMethodTrait(const AbcTrait& t, int depth, const std::string& prefix, bool inInterface) {
        std::string head = prefix;
        if (t.IsOverride()) head += "override ";
        // Only instance methods can be final in source (asc marks static ones and functions so too).
        if (t.IsFinal() && prefix.empty() && !besidePackage_ && t.Type() != trait_type::Function) head += "final ";
        if (!inInterface) head += Access(t.name);
        std::string word = t.Type() == trait_type::Function ? std::string("function") : TraitKindWord(t.kind);
        PrintMethod(t.index, t.metadata, depth, head + "%native%" + word + " " + NameText(abc_, t.name));
    }

    // head names the method; "%native%" marks where "native " goes.
    void PrintMethod(uint32_t method, const std::vector<uint32_t>& metadata, int depth, std::string head) {
        const AbcMethod* m = abc_.Method(method);
        if (!m) {
            Marker(depth, "method " + std::to_string(method) + " does not exist");
            return;
        }
        PrintMetadata(metadata, depth);
        size_t mark = head.find("%native%");
        if (mark != std::string::npos) head.replace(mark, 8, m->IsNative() ? "native " : "");
        out_ += Tabs(depth) + head + Signature(method);
        PrintBody(method, depth);
    }

    void PrintBody(uint32_t method, int depth) {
        if (!abc_.BodyOf(method)) {
            out_ += ";\n";
            return;
        }
        out_ += "\n" + Tabs(depth) + "{\n";
        BodyText body = bodies_ ? bodies_(abc_, method, depth + 1) : BodyText{};
        instanceValues_.merge(body.fieldValues);
        out_ += body.text;
        if (!body.text.empty() && body.text.back() != '\n') out_ += "\n";
        if (!body.complete) complete_ = false;
        Line(depth, "}");
    }

    void PrintClass(const AbcTrait& t, int depth) {
        if (t.index >= abc_.instances.size() || t.index >= abc_.classes.size()) {
            Marker(depth, "class " + std::to_string(t.index) + " does not exist");
            return;
        }
        const AbcInstance& in = abc_.instances[t.index];
        const AbcClass& cls = abc_.classes[t.index];
        const std::string name = NameText(abc_, in.name);
        PrintMetadata(t.metadata, depth);

        const AbcMultiname& mn = abc_.Multiname(in.name);
        // Only a package's public names are public; file-private helper
        // classes (private namespace) print as internal ones of their own file.
        bool isPublic = mn.IsQName() && abc_.Namespace(mn.ns).kind == ns_kind::Package;
        // Beside the package block a class is the file's own and takes no access word.
        const bool beside = besidePackage_;
        besidePackage_ = false;
        if (beside && mn.IsQName()) fileNamespace_ = mn.ns;
        std::string words = beside ? "" : isPublic ? "public " : "internal ";
        if (in.IsInterface()) {
            words += "interface";
        } else {
            words += "class";
            if (!in.IsSealed()) words = "dynamic " + words;
            if (in.IsFinal()) words = "final " + words;
        }
        std::string header = words + " " + name;
        std::vector<std::string> interfaces;
        for (uint32_t i : in.interfaces) interfaces.push_back(TypeText(abc_, i));
        if (in.IsInterface()) {
            // An interface lists the interfaces it extends.
            if (!interfaces.empty()) header += " extends " + Join(interfaces);
        } else {
            if (in.superName != 0 && QualifiedName(abc_, in.superName) != "Object")
                header += " extends " + TypeText(abc_, in.superName);
            if (!interfaces.empty()) header += " implements " + Join(interfaces);
        }
        Line(depth, header);
        Line(depth, "{");
        const int inner = depth + 1;
        if (!in.IsInterface()) {
            if (!IsTrivialInitialiser(abc_, cls.init)) {
                // Static initialiser: statements of the class body run once, when the class is made.
                BodyText body = bodies_ ? bodies_(abc_, cls.init, inner + 1) : BodyText{};
                staticValues_ = std::move(body.fieldValues);
                if (!body.complete) complete_ = false;
                if (!IsBlank(body.text)) {
                    out_ += Tabs(inner) + "{\n";
                    out_ += body.text;
                    if (body.text.back() != '\n') out_ += "\n";
                    Line(inner, "}");
                }
            }
            PrintMethod(in.init, {}, inner, "public function " + name);
        }
        for (const AbcTrait& member : in.traits) PrintTrait(member, inner, "", in.IsInterface());
        for (const AbcTrait& member : cls.traits) PrintTrait(member, inner, "static ");
        Line(depth, "}");
        besidePackage_ = beside;
        fileNamespace_.reset();
    }

    // After the package block, as source has it: imports of what follows,
    // the file-private variables, constants and functions (values the
    // initialiser stored go into their declarations), then the statements
    // of the script initialiser.
    void PrintBesideThePackage(uint32_t scriptIndex) {
        const AbcScript& script = abc_.scripts[scriptIndex];
        BodyText body;
        if (bodies_ && !IsTrivialInitialiser(abc_, script.init)) body = bodies_(abc_, script.init, 0);
        if (!body.complete) complete_ = false;
        scriptValues_ = std::move(body.fieldValues);
        std::string beside;
        std::swap(out_, beside);
        besidePackage_ = true;
        const size_t packageImports = imports_.size();
        for (uint32_t t = 0; t < script.traits.size(); ++t)
            if (IsBesideThePackage(abc_, scriptIndex, t)) PrintTrait(script.traits[t], 0, "");
        besidePackage_ = false;
        std::swap(out_, beside);
        const std::string statements = ScriptStatements(script, body.text, abc_);
        if (beside.empty() && statements.empty()) return;
        out_ += "\n";
        std::vector<std::string> imports = CollectBesideImports(abc_, scriptIndex);
        // The namespaces the definitions beside the package are declared in (flash_proxy).
        for (size_t i = packageImports; i < imports_.size(); ++i)
            if (std::find(imports.begin(), imports.end(), imports_[i]) == imports.end()) imports.push_back(imports_[i]);
        for (const std::string& imp : imports) out_ += "import " + imp + ";\n";
        if (!imports.empty()) out_ += "\n";
        out_ += beside;
        if (!beside.empty() && !statements.empty()) out_ += "\n";
        out_ += statements;
    }

    // The script initialiser's statements less what only sets up its
    // classes (the compiler's "Name = Name;" of each class trait) and the
    // completion value a script hands back: for body printers that leave them.
    static std::string ScriptStatements(const AbcScript& script, const std::string& text, const AbcBlock& abc) {
        std::set<std::string> classSetUps;
        for (const AbcTrait& t : script.traits) {
            if (t.Type() != trait_type::Class) continue;
            const std::string name = NameText(abc, t.name);
            classSetUps.insert(name + " = " + name + ";");
            classSetUps.insert("this." + name + " = " + name + ";");
        }
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            if (!classSetUps.count(line)) lines.push_back(std::move(line));
            start = end + 1;
        }
        DropCompletionValue(lines);
        std::string statements;
        for (const std::string& line : lines) statements += line + "\n";
        return IsBlank(statements) ? std::string() : statements;
    }

    // "var _local_1:* = f(); return _local_1;" is "f();" in source.
    static void DropCompletionValue(std::vector<std::string>& lines) {
        if (!lines.empty() && lines.back() == "return;") {
            lines.pop_back();
            return;
        }
        if (lines.size() < 2) return;
        const std::string& ret = lines.back();
        const std::string& def = lines[lines.size() - 2];
        static const std::string kReturn = "return ", kVar = "var ";
        if (ret.rfind(kReturn, 0) != 0 || ret.back() != ';') return;
        const std::string local = ret.substr(kReturn.size(), ret.size() - kReturn.size() - 1);
        const std::string head = kVar + local + ":* = ";
        if (def.rfind(head, 0) != 0) return;
        const std::string value = def.substr(head.size());
        lines.pop_back();
        lines.back() = value;
    }

    // A single quoted string literal ("a\"b"), nothing around it.
    static bool IsOneString(const std::string& text) {
        if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
        for (size_t i = 1; i + 1 < text.size(); ++i) {
            if (text[i] == '\\') ++i;
            else if (text[i] == '"') return false;
        }
        return true;
    }

    // Nothing but white space and a bare return left.
    static bool IsBlank(const std::string& text) {
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(start, end - start);
            const size_t first = line.find_first_not_of(" \t");
            if (first != std::string::npos && line.substr(first) != "return;") return false;
            start = end + 1;
        }
        return true;
    }

    static std::string Join(const std::vector<std::string>& parts) {
        std::string text;
        for (size_t i = 0; i < parts.size(); ++i) text += (i ? ", " : "") + parts[i];
        return text;
    }

    const AbcBlock& abc_;
    const BodyPrinter& bodies_;
    std::string out_;
    bool complete_ = true;
    std::string ownPackage_;
    std::vector<std::string> imports_;
    // field -> value the initialiser stored
    std::map<std::string, std::string> staticValues_, instanceValues_, scriptValues_;
    bool besidePackage_ = false;            // printing the definitions after the package block
    std::optional<uint32_t> fileNamespace_; // of the class being printed beside the package
};

} // namespace

ClassText PrintScriptTrait(const AbcBlock& abc, size_t traitIndex, const BodyPrinter& bodies) {
    std::vector<ScriptTraitRef> refs = ScriptTraits(abc);
    if (traitIndex >= refs.size()) return {{}, {}, false};
    ClassPrinter printer(abc, bodies);
    return printer.Print(refs[traitIndex]);
}

std::string MethodSignature(const AbcBlock& abc, uint32_t methodIndex) {
    BodyPrinter none;
    ClassPrinter printer(abc, none);
    return printer.Signature(methodIndex);
}

} // namespace tarnel::as3

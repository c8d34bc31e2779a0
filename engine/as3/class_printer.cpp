#include "engine/as3/class_printer.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>

#include "engine/as2/value_text.h"
#include "engine/as3/abc_imports.h"
#include "engine/as3/abc_names.h"
#include "engine/as3/abc_opcodes.h"
#include "engine/as3/abc_reader.h"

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

// Namespaces of the player's own libraries, declared outside any movie.
struct KnownNamespace {
    const char* uri;
    const char* name;
    const char* import;  // "" when it needs none
};
constexpr KnownNamespace kKnownNamespaces[] = {
    {"http://adobe.com/AS3/2006/builtin", "AS3", ""},
    {"http://www.adobe.com/2006/actionscript/flash/proxy", "flash_proxy", "flash.utils.flash_proxy"},
    {"http://www.adobe.com/2006/actionscript/flash/objectproxy", "object_proxy", "mx.utils.object_proxy"},
    {"http://www.adobe.com/2006/flex/mx/internal", "mx_internal", "mx.core.mx_internal"},
};

// A method with only the scope set-up and a return does nothing worth printing.
bool IsTrivialInitialiser(const AbcBlock& abc, uint32_t method) {
    const AbcMethodBody* body = abc.BodyOf(method);
    if (!body) return true;
    std::vector<Instruction> code;
    std::string error;
    if (!DecodeBody(*body, code, error)) return false;
    for (const Instruction& ins : code) {
        switch (ins.opcode) {
            case 0xD0: case 0x30: case 0x47: case 0xEF: case 0xF0: case 0xF1: case 0xF2: case 0x02: case 0x09:
                continue;  // getlocal0, pushscope, returnvoid, debug info, nop, label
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
        // Statements outside the package block run when the script starts;
        // the file of the script's first trait carries them.
        if (ref.trait == 0) PrintScriptStatements(abc_.scripts[ref.script]);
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
        std::string text = "( ";
        for (size_t i = 0; i < m->paramTypes.size(); ++i) {
            if (i) text += ", ";
            text += "param" + std::to_string(i + 1) + ":" + TypeText(abc_, m->paramTypes[i]);
            if (const AbcValue* v = m->DefaultOf(i)) text += "=" + ValueText(abc_, *v);
        }
        if (m->NeedsRest()) text += m->paramTypes.empty() ? "...rest" : ", ...rest";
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

    // The access word, or the name of the user namespace a member is declared in.
    std::string Access(uint32_t multiname) {
        const AbcMultiname& mn = abc_.Multiname(multiname);
        if (mn.IsQName()) {
            const AbcNamespace& ns = abc_.Namespace(mn.ns);
            const std::string& uri = abc_.String(ns.name);
            if (ns.kind == ns_kind::Namespace && !uri.empty()) return NamespaceName(uri) + " ";
        }
        return AccessWord(abc_, multiname);
    }

    std::string NamespaceName(const std::string& uri) {
        if (namespaceNames_.empty()) FindNamespaceDeclarations();
        if (auto it = namespaceNames_.find(uri); it != namespaceNames_.end()) {
            AddImport(it->second.second);
            return it->second.first;
        }
        for (const KnownNamespace& k : kKnownNamespaces)
            if (uri == k.uri) {
                AddImport(k.import);
                return k.name;
            }
        // Declared outside this block: keep the uri where a reader sees it.
        return "/*namespace \"" + uri + "\"*/ public";
    }

    // Namespace constants of the block (public namespace foo = "uri").
    void FindNamespaceDeclarations() {
        namespaceNames_[""] = {"public", ""};
        auto scan = [&](const std::vector<AbcTrait>& traits) {
            for (const AbcTrait& t : traits) {
                if (!t.IsSlotLike() || !t.hasValue || t.value.kind != value_kind::Namespace) continue;
                std::string uri = abc_.String(abc_.Namespace(t.value.index).name);
                std::string import;
                const AbcMultiname& mn = abc_.Multiname(t.name);
                if (mn.IsQName() && abc_.Namespace(mn.ns).kind == ns_kind::Package) {
                    std::string pkg = abc_.String(abc_.Namespace(mn.ns).name);
                    if (!pkg.empty() && pkg != ownPackage_) import = pkg + "." + NameText(abc_, t.name);
                }
                namespaceNames_.emplace(uri, std::make_pair(NameText(abc_, t.name), import));
            }
        };
        for (const AbcScript& s : abc_.scripts) scan(s.traits);
        for (const AbcClass& c : abc_.classes) scan(c.traits);
    }

    void PrintTrait(const AbcTrait& t, int depth, const std::string& prefix, bool inInterface = false) {
        switch (t.Type()) {
            case trait_type::Class:
                // Classes stand only at script level; one inside a class could name itself.
                if (depth > 1) Marker(depth, "class trait inside a class");
                else PrintClass(t, depth);
                break;
            case trait_type::Slot: case trait_type::Const: PrintField(t, depth, prefix); break;
            default: PrintMethodTrait(t, depth, prefix, inInterface); break;
        }
    }

    void PrintMetadata(const std::vector<uint32_t>& metadata, int depth) {
        for (uint32_t m : metadata) Line(depth, MetadataText(abc_, m));
    }

    void PrintField(const AbcTrait& t, int depth, const std::string& prefix) {
        PrintMetadata(t.metadata, depth);
        std::string name = NameText(abc_, t.name);
        if (t.hasValue && t.value.kind == value_kind::Namespace) {
            Line(depth, prefix + Access(t.name) + "namespace " + name + " = " + ValueText(abc_, t.value) + ";");
            return;
        }
        std::string text = prefix + Access(t.name) + TraitKindWord(t.kind) + " " + name + ":" + TypeText(abc_, t.index);
        if (t.hasValue) text += "=" + ValueText(abc_, t.value);
        Line(depth, text + ";");
    }

    void PrintMethodTrait(const AbcTrait& t, int depth, const std::string& prefix, bool inInterface) {
        std::string head = prefix;
        if (t.IsOverride()) head += "override ";
        if (t.IsFinal()) head += "final ";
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
        std::string words = isPublic ? "public " : "internal ";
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
                out_ += Tabs(inner) + "{\n";
                BodyText body = bodies_ ? bodies_(abc_, cls.init, inner + 1) : BodyText{};
                out_ += body.text;
                if (!body.text.empty() && body.text.back() != '\n') out_ += "\n";
                if (!body.complete) complete_ = false;
                Line(inner, "}");
            }
            PrintMethod(in.init, {}, inner, "public function " + name);
        }
        for (const AbcTrait& member : in.traits) PrintTrait(member, inner, "", in.IsInterface());
        for (const AbcTrait& member : cls.traits) PrintTrait(member, inner, "static ");
        Line(depth, "}");
    }

    // The script initialiser less what only sets up its classes: the
    // compiler's "Name = Name;" of each class trait.
    void PrintScriptStatements(const AbcScript& script) {
        if (!bodies_ || IsTrivialInitialiser(abc_, script.init)) return;
        BodyText body = bodies_(abc_, script.init, 0);
        if (!body.complete) complete_ = false;
        std::set<std::string> classSetUps;
        for (const AbcTrait& t : script.traits) {
            if (t.Type() != trait_type::Class) continue;
            const std::string name = NameText(abc_, t.name);
            classSetUps.insert(name + " = " + name + ";");
            classSetUps.insert("this." + name + " = " + name + ";");
        }
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < body.text.size()) {
            size_t end = body.text.find('\n', start);
            if (end == std::string::npos) end = body.text.size();
            std::string line = body.text.substr(start, end - start);
            if (!classSetUps.count(line)) lines.push_back(std::move(line));
            start = end + 1;
        }
        DropCompletionValue(lines);
        std::string statements;
        for (const std::string& line : lines) statements += line + "\n";
        if (statements.find_first_not_of(" \t\n") == std::string::npos) return;
        out_ += "\n" + statements;
    }

    // A script hands the value of its last expression statement back to the
    // player: "var _local_1:* = f(); return _local_1;" is "f();" in source,
    // and a return outside a function would not compile.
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
    // uri -> (declared name, import it needs)
    std::map<std::string, std::pair<std::string, std::string>> namespaceNames_;
};

}  // namespace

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

}  // namespace tarnel::as3

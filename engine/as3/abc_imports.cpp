#include "engine/as3/abc_imports.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>

#include "engine/as3/abc_opcodes.h"
#include "engine/as3/abc_reader.h"
#include "engine/as3/as3_opcode_values.h"
#include "engine/as3/opened_namespaces.h"
#include "engine/as3/outer_scopes.h"

namespace tarnel::as3 {
namespace {

// Vector and friends need no import.
constexpr const char* kBuiltinVectorPackage = "__AS3__.vec";
constexpr int kMaxTypeDepth = 16;

// The player's package-level functions and constants: a name looked up
// through a namespace set names no package, and a lowercase name (or a
// CONSTANT) is otherwise taken for a variable. inSet: whether the set has the package.
const char* PlayerFunctionPackage(const std::string& name, const std::function<bool(const char*)>& inSet) {
    static const struct {
        const char* name;
        const char* package;
    } kFunctions[] = {
        {"clearInterval", "flash.utils"},
        {"clearTimeout", "flash.utils"},
        {"describeType", "flash.utils"},
        {"escapeMultiByte", "flash.utils"},
        {"getDefinitionByName", "flash.utils"},
        {"getQualifiedClassName", "flash.utils"},
        {"getQualifiedSuperclassName", "flash.utils"},
        {"getTimer", "flash.utils"},
        {"setInterval", "flash.utils"},
        {"setTimeout", "flash.utils"},
        {"unescapeMultiByte", "flash.utils"},
        {"navigateToURL", "flash.net"},
        {"sendToURL", "flash.net"},
        {"registerClassAlias", "flash.net"},
        {"getClassByAlias", "flash.net"},
        {"fscommand", "flash.system"},
        // avmplus: describeType with flags, and the flags.
        {"describeType", "avmplus"},
        {"getQualifiedClassName", "avmplus"},
        {"getQualifiedSuperclassName", "avmplus"},
        {"FLASH10_FLAGS", "avmplus"},
        {"HIDE_NSURI_METHODS", "avmplus"},
        {"HIDE_OBJECT", "avmplus"},
        {"INCLUDE_ACCESSORS", "avmplus"},
        {"INCLUDE_BASES", "avmplus"},
        {"INCLUDE_CONSTRUCTOR", "avmplus"},
        {"INCLUDE_INTERFACES", "avmplus"},
        {"INCLUDE_METADATA", "avmplus"},
        {"INCLUDE_METHODS", "avmplus"},
        {"INCLUDE_TRAITS", "avmplus"},
        {"INCLUDE_VARIABLES", "avmplus"},
        {"USE_ITRAITS", "avmplus"},
    };
    for (const auto& f : kFunctions)
        if (name == f.name && inSet(f.package)) return f.package;
    return nullptr;
}

class ImportCollector {
public:
    ImportCollector(const AbcBlock& abc, std::string ownPackage) : abc_(abc), ownPackage_(std::move(ownPackage)) {}

    void Name(uint32_t multiname, int depth = 0) {
        if (multiname == 0 || multiname >= abc_.multinames.size() || depth > kMaxTypeDepth) return;
        // Each name once: shared type parameters would otherwise be walked again and again.
        if (!seenNames_.insert(multiname).second) return;
        const AbcMultiname& mn = abc_.multinames[multiname];
        if (mn.kind == mn_kind::TypeName) {
            Name(mn.typeBase, depth + 1);
            for (uint32_t p : mn.typeParams) Name(p, depth + 1);
            return;
        }
        if (mn.kind == mn_kind::Multiname || mn.kind == mn_kind::MultinameA) {
            BlockDefinition(mn);
            return;
        }
        // Only a public name of a package is a package-level definition that can be imported.
        if (!mn.IsQName()) return;
        const AbcNamespace& ns = abc_.Namespace(mn.ns);
        if (ns.kind != ns_kind::Package) return;
        const std::string& pkg = abc_.String(ns.name);
        const std::string& name = abc_.String(mn.name);
        if (pkg.empty() || name.empty() || pkg == ownPackage_ || pkg == kBuiltinVectorPackage) return;
        Add(pkg + "." + name);
    }

    void Traits(const std::vector<AbcTrait>& traits) {
        for (const AbcTrait& t : traits) {
            if (t.IsSlotLike()) Name(t.index);
            else if (t.IsMethodLike()) Method(t.index);
        }
    }

    // Nested functions queue up instead of recursing: chains of them can be long.
    void Method(uint32_t first) {
        pending_.push_back(first);
        if (draining_) return;
        draining_ = true;
        while (!pending_.empty()) {
            uint32_t index = pending_.back();
            pending_.pop_back();
            OneMethod(index);
        }
        draining_ = false;
    }

private:
    void OneMethod(uint32_t index) {
        if (index >= abc_.methods.size() || !visited_.insert(index).second) return;
        const AbcMethod& m = abc_.methods[index];
        for (uint32_t p : m.paramTypes) Name(p);
        Name(m.returnType);
        const AbcMethodBody* body = abc_.BodyOf(index);
        if (!body) return;
        for (const AbcException& e : body->exceptions) Name(e.type);
        Traits(body->traits);
        std::vector<Instruction> code;
        std::string error;
        // A body that does not decode still gives the names before the fault.
        DecodeBody(*body, code, error);
        for (const Instruction& ins : code) {
            for (uint8_t i = 0; i < ins.info->operandCount; ++i) {
                if (ins.info->operands[i] == Operand::Multiname) Name(ins.args[i]);
                if (ins.info->operands[i] == Operand::Method) pending_.push_back(ins.args[i]);
            }
            if (ins.opcode == op::GetOuterScope) readsOuterScopes_ = true;
        }
        // The body prints `use namespace` for these: a namespace of another package needs its import.
        for (const OpenedNamespace& open : OpenedNamespaces(abc_, code))
            if (!open.decl.import.empty() && open.decl.import != ownPackage_ + "." + open.decl.name)
                Add(open.decl.import);
    }

    // A name looked up in several namespaces: a class of this block that is
    // public in one of the set's packages is the definition meant; else a
    // class name (Capitalised, not a CONSTANT) whose set names one package
    // besides the top level is a class of that package, as the player's
    // are (new Sprite(), new Dictionary()), and of a set of several packages
    // a class of one of them.
    void BlockDefinition(const AbcMultiname& mn) {
        const std::string& name = abc_.String(mn.name);
        if (name.empty()) return;
        const AbcNamespaceSet& set = abc_.NamespaceSet(mn.nsSet);
        if (!DefinedInBlock(name, set)) OnlyPackageOfTheSet(name, set);
    }

    // Whether a class of this block has the name (its import added when it needs one).
    bool DefinedInBlock(const std::string& name, const AbcNamespaceSet& set) {
        bool found = false;
        for (const AbcInstance& in : abc_.instances) {
            const AbcMultiname& cls = abc_.Multiname(in.name);
            if (!cls.IsQName() || abc_.String(cls.name) != name) continue;
            found = true;
            const AbcNamespace& ns = abc_.Namespace(cls.ns);
            if (ns.kind != ns_kind::Package) continue;
            const std::string& pkg = abc_.String(ns.name);
            if (pkg.empty() || pkg == ownPackage_ || pkg == kBuiltinVectorPackage) continue;
            for (uint32_t n : set.namespaces) {
                const AbcNamespace& candidate = abc_.Namespace(n);
                if (candidate.kind == ns_kind::Package && abc_.String(candidate.name) == pkg) {
                    Add(pkg + "." + name);
                    return true;
                }
            }
        }
        return found;
    }

    void OnlyPackageOfTheSet(const std::string& name, const AbcNamespaceSet& set) {
        const auto inSet = [&](const char* pkg) {
            for (uint32_t n : set.namespaces) {
                const AbcNamespace& ns = abc_.Namespace(n);
                if (ns.kind == ns_kind::Package && abc_.String(ns.name) == pkg) return true;
            }
            return false;
        };
        if (const char* pkg = PlayerFunctionPackage(name, inSet)) {
            Add(std::string(pkg) + "." + name);
            return;
        }
        const bool className =
            std::isupper(static_cast<unsigned char>(name[0])) &&
            std::any_of(name.begin(), name.end(), [](char c) { return std::islower(static_cast<unsigned char>(c)); });
        if (!className) return;
        std::vector<std::string> packages;
        for (uint32_t n : set.namespaces) {
            const AbcNamespace& ns = abc_.Namespace(n);
            if (ns.kind != ns_kind::Package) continue;
            const std::string& pkg = abc_.String(ns.name);
            if (pkg.empty() || pkg == kBuiltinVectorPackage) continue;
            if (std::find(packages.begin(), packages.end(), pkg) == packages.end()) packages.push_back(pkg);
        }
        if (packages.size() == 1) {
            if (packages[0] != ownPackage_) Add(packages[0] + "." + name);
            return;
        }
        // Which package has the class is not known here: all of them, as the
        // set came from the file's imports (timeline code imports every flash.* package).
        for (const std::string& pkg : packages)
            if (pkg != ownPackage_) Add(pkg + ".*");
    }

public:
    std::vector<std::string> Take() { return std::move(imports_); }
    bool ReadsOuterScopes() const { return readsOuterScopes_; }

private:
    void Add(std::string text) {
        if (std::find(imports_.begin(), imports_.end(), text) == imports_.end()) imports_.push_back(std::move(text));
    }

    const AbcBlock& abc_;
    std::string ownPackage_;
    std::set<uint32_t> visited_;
    bool readsOuterScopes_ = false;
    std::set<uint32_t> seenNames_;
    std::vector<uint32_t> pending_;
    bool draining_ = false;
    std::vector<std::string> imports_;
};

} // namespace

std::vector<std::string> CollectBesideImports(const AbcBlock& abc, uint32_t script) {
    if (script >= abc.scripts.size()) return {};
    ImportCollector c(abc, std::string());
    std::vector<AbcTrait> beside;
    for (uint32_t t = 0; t < abc.scripts[script].traits.size(); ++t)
        if (IsBesideThePackage(abc, script, t)) beside.push_back(abc.scripts[script].traits[t]);
    c.Traits(beside);
    c.Method(abc.scripts[script].init);
    std::vector<std::string> imports = c.Take();
    for (const AbcTrait& t : beside) {
        if (t.Type() != trait_type::Class) continue;
        for (std::string& text : CollectTraitImports(abc, t))
            if (std::find(imports.begin(), imports.end(), text) == imports.end()) imports.push_back(std::move(text));
    }
    return imports;
}

std::vector<std::string> CollectImports(const AbcBlock& abc, uint32_t classIndex) {
    if (classIndex >= abc.instances.size() || classIndex >= abc.classes.size()) return {};
    const AbcInstance& in = abc.instances[classIndex];
    const AbcMultiname& name = abc.Multiname(in.name);
    std::string ownPackage = name.IsQName() ? abc.String(abc.Namespace(name.ns).name) : std::string();
    ImportCollector c(abc, ownPackage);
    c.Name(in.superName);
    for (uint32_t i : in.interfaces) c.Name(i);
    c.Method(in.init);
    c.Traits(in.traits);
    c.Method(abc.classes[classIndex].init);
    c.Traits(abc.classes[classIndex].traits);
    // The classes read from the outer scopes print by name.
    if (c.ReadsOuterScopes())
        for (const OuterScope& scope : ClassOuterScopes(abc, classIndex))
            if (scope.kind == OuterScope::Kind::Named) c.Name(scope.multiname);
    return c.Take();
}

std::vector<std::string> CollectTraitImports(const AbcBlock& abc, const AbcTrait& trait) {
    if (trait.Type() == trait_type::Class) {
        if (trait.index < abc.instances.size() && !abc.instances[trait.index].imports.empty())
            return abc.instances[trait.index].imports;
        return CollectImports(abc, trait.index);
    }
    const AbcMultiname& name = abc.Multiname(trait.name);
    std::string ownPackage = name.IsQName() ? abc.String(abc.Namespace(name.ns).name) : std::string();
    ImportCollector c(abc, ownPackage);
    std::vector<AbcTrait> one{trait};
    c.Traits(one);
    return c.Take();
}

} // namespace tarnel::as3

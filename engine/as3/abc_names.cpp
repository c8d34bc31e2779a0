/*
 * Turns entries of a parsed ABC block (multinames, namespaces, constants, trait kinds, metadata)
 * into the text printed as source. Every pool access goes through the block's bounds-checked
 * lookups, so an index out of range yields empty or "*" text rather than a read outside. TypeName
 * entries are printed recursively under a depth and a length bound, and NameText hands them to
 * TypeText. DeclaredNamespace resolves a namespace URI first through the block's own namespace
 * constants, then through a fixed table of well-known URIs.
 */
#include "engine/as3/abc_names.h"

#include <map>

#include "engine/as2/value_text.h"

namespace tarnel::as3 {
namespace {

// TypeName parameters may refer back to themselves, or share entries so
// that the text would grow exponentially: both depth and length are bounded.
constexpr int kMaxTypeDepth = 16;
// Length is checked before each piece is appended, so this is where appending stops rather than an
// exact cap; the closing ">" of a started TypeName is still added.
constexpr size_t kMaxTypeText = 1024;

// Index 0 is the any type. For a TypeName with base Vector and parameter String this appends
// "Vector.<String>"; a parameter of 0 gives "Vector.<*>".
void AppendTypeText(const AbcBlock& abc, uint32_t index, int depth, std::string& text) {
    if (text.size() > kMaxTypeText) return;
    if (index == 0) {
        text += "*";
        return;
    }
    const AbcMultiname& mn = abc.Multiname(index);
    if (mn.kind == mn_kind::TypeName) {
        // Past 16 nested levels the rest prints as "*", so a TypeName whose parameter refers back
        // to itself still ends.
        if (depth >= kMaxTypeDepth) {
            text += "*";
            return;
        }
        AppendTypeText(abc, mn.typeBase, depth + 1, text);
        text += ".<";
        for (size_t i = 0; i < mn.typeParams.size() && text.size() <= kMaxTypeText; ++i) {
            if (i) text += ",";
            AppendTypeText(abc, mn.typeParams[i], depth + 1, text);
        }
        text += ">";
        return;
    }
    // A plain name prints without its package; an empty name, as in pool entry 0, prints as "*".
    const std::string& name = abc.String(mn.name);
    text += name.empty() ? "*" : name;
}

std::string TypeTextAt(const AbcBlock& abc, uint32_t index, int depth) {
    std::string text;
    AppendTypeText(abc, index, depth, text);
    return text;
}

// The namespace that decides the access of a name: its own, or the first of its set.
const AbcNamespace* FirstNamespace(const AbcBlock& abc, const AbcMultiname& mn) {
    if (mn.IsQName()) return &abc.Namespace(mn.ns);
    if (mn.kind == mn_kind::Multiname || mn.kind == mn_kind::MultinameA || mn.kind == mn_kind::MultinameL ||
        mn.kind == mn_kind::MultinameLA) {
        const AbcNamespaceSet& set = abc.NamespaceSet(mn.nsSet);
        // With an empty set there is no namespace, and AccessWord then prints no word.
        if (!set.namespaces.empty()) return &abc.Namespace(set.namespaces.front());
    }
    return nullptr;
}

} // namespace

// The L kinds take their name from the stack, so there is no stored name to print. QName, RTQName
// and Multiname kinds print their name string.
std::string NameText(const AbcBlock& abc, uint32_t multiname) {
    const AbcMultiname& mn = abc.Multiname(multiname);
    switch (mn.kind) {
        case mn_kind::TypeName: return TypeText(abc, multiname);
        case mn_kind::RTQNameL:
        case mn_kind::RTQNameLA:
        case mn_kind::MultinameL:
        case mn_kind::MultinameLA: return {};
        default: return abc.String(mn.name);
    }
}

std::string NamespaceText(const AbcBlock& abc, uint32_t multiname) {
    const AbcMultiname& mn = abc.Multiname(multiname);
    if (mn.IsQName()) return abc.String(abc.Namespace(mn.ns).name);
    if (mn.kind == mn_kind::TypeName) {
        // A TypeName whose base is itself gives no namespace instead of looking at itself again.
        if (mn.typeBase == multiname) return {};
        const AbcMultiname& base = abc.Multiname(mn.typeBase);
        return base.IsQName() ? abc.String(abc.Namespace(base.ns).name) : std::string();
    }
    if (mn.kind == mn_kind::Multiname || mn.kind == mn_kind::MultinameA || mn.kind == mn_kind::MultinameL ||
        mn.kind == mn_kind::MultinameLA) {
        const AbcNamespaceSet& set = abc.NamespaceSet(mn.nsSet);
        // One namespace prints as its name; several print as a bracketed list such as "[a,b]".
        if (set.namespaces.size() == 1) return abc.String(abc.Namespace(set.namespaces[0]).name);
        if (set.namespaces.empty()) return {};
        std::string text = "[";
        for (size_t i = 0; i < set.namespaces.size(); ++i) {
            if (i) text += ",";
            text += abc.String(abc.Namespace(set.namespaces[i]).name);
        }
        return text + "]";
    }
    return {};
}

std::string QualifiedName(const AbcBlock& abc, uint32_t multiname) {
    std::string ns = NamespaceText(abc, multiname);
    std::string name = NameText(abc, multiname);
    // An empty namespace, as for top-level names, leaves the bare name: "" and "Object" give
    // "Object", "a.b" and "C" give "a.b.C".
    return ns.empty() ? name : ns + "." + name;
}

std::string TypeText(const AbcBlock& abc, uint32_t multiname) { return TypeTextAt(abc, multiname, 0); }

std::string AccessWord(const AbcBlock& abc, uint32_t multiname) {
    if (multiname == 0) return {}; // the any-name has no namespace of its own
    const AbcNamespace* ns = FirstNamespace(abc, abc.Multiname(multiname));
    if (!ns) return {};
    switch (ns->kind) {
        case ns_kind::Package: return "public ";
        // Kind 8 with an empty name, the kind of pool entry 0, counts as public; a named user
        // namespace gives no word.
        case ns_kind::Namespace: return abc.String(ns->name).empty() ? "public " : "";
        case ns_kind::Private: return "private ";
        case ns_kind::Protected:
        case ns_kind::StaticProtected: return "protected ";
        case ns_kind::PackageInternal: return "internal ";
        default: return {};
    }
}

// Script traits are scanned before class static traits, and repeated URIs are all kept, so the
// scan in DeclaredNamespace settles on the first constant found.
std::vector<std::pair<std::string, uint32_t>> NamespaceConstants(const AbcBlock& abc) {
    std::vector<std::pair<std::string, uint32_t>> out;
    auto scan = [&](const std::vector<AbcTrait>& traits) {
        for (const AbcTrait& t : traits)
            if (t.IsSlotLike() && t.hasValue && t.value.IsNamespace() && !NameText(abc, t.name).empty())
                out.emplace_back(abc.String(abc.Namespace(t.value.index).name), t.name);
    };
    for (const AbcScript& s : abc.scripts) scan(s.traits);
    for (const AbcClass& c : abc.classes) scan(c.traits);
    return out;
}

NamespaceDecl DeclaredNamespace(const AbcBlock& abc, const std::string& uri) {
    struct Known {
        const char* uri;
        const char* name;
        const char* import;
    };
    static constexpr Known kKnown[] = {
        {"http://adobe.com/AS3/2006/builtin", "AS3", ""},
        {"http://www.adobe.com/2006/actionscript/flash/proxy", "flash_proxy", "flash.utils.flash_proxy"},
        {"http://www.adobe.com/2006/actionscript/flash/objectproxy", "object_proxy", "mx.utils.object_proxy"},
        {"http://www.adobe.com/2006/flex/mx/internal", "mx_internal", "mx.core.mx_internal"},
    };
    // An empty URI declares nothing.
    if (uri.empty()) return {};
    auto declared = [&](uint32_t name) {
        NamespaceDecl out;
        out.name = NameText(abc, name);
        const AbcMultiname& mn = abc.Multiname(name);
        // Only a constant public in a named package needs an import; a top-level constant gives
        // the name alone.
        if (mn.IsQName() && abc.Namespace(mn.ns).kind == ns_kind::Package) {
            const std::string& pkg = abc.String(abc.Namespace(mn.ns).name);
            if (!pkg.empty()) out.import = pkg + "." + out.name;
        }
        return out;
    };
    // A linked block looks the URI up in its precomputed map; a block built by hand rescans its
    // traits on every call.
    if (abc.namespacesLinked) {
        if (auto it = abc.namespaceConstants.find(uri); it != abc.namespaceConstants.end()) return declared(it->second);
    } else {
        for (const auto& [constUri, name] : NamespaceConstants(abc))
            if (constUri == uri) return declared(name);
    }
    // The well-known URIs are used only when the block declares no constant for the URI; AS3 needs
    // no import.
    for (const Known& k : kKnown)
        if (uri == k.uri) return {k.name, k.import};
    return {};
}

// Records the first package seen for each name; when the same name turns up public in a different
// package, it is marked as shared. "Event" in packages a and b is shared, while "Event" twice in a
// is not. Top-level and non-package names are skipped.
std::set<std::string> NamesOfSeveralPackages(const AbcBlock& abc) {
    std::map<std::string, std::string> firstPackage;
    std::set<std::string> shared;
    for (const AbcMultiname& m : abc.multinames) {
        if (!m.IsQName()) continue;
        const AbcNamespace& ns = abc.Namespace(m.ns);
        const std::string& package = abc.String(ns.name);
        if (ns.kind != ns_kind::Package || package.empty()) continue;
        const std::string& name = abc.String(m.name);
        auto [it, added] = firstPackage.emplace(name, package);
        if (!added && it->second != package) shared.insert(name);
    }
    return shared;
}

std::string TraitKindWord(uint8_t traitKind) {
    static const char* const words[] = {"var",   "function", "function get", "function set",
                                        "class", "function", "const"};
    // The type is the low four bits; types 0 to 6 index the table, where Method and Function both
    // print "function", and anything else gives "".
    uint8_t type = traitKind & 0x0F;
    return type < 7 ? words[type] : "";
}

std::string ValueText(const AbcBlock& abc, const AbcValue& value) {
    switch (value.kind) {
        case value_kind::Undefined: return "undefined";
        case value_kind::Utf8: return QuotedString(abc.String(value.index));
        case value_kind::Int: return std::to_string(abc.Int(value.index));
        case value_kind::UInt: return std::to_string(abc.UInt(value.index));
        case value_kind::Double: return NumberText(abc.Double(value.index));
        case value_kind::False: return "false";
        case value_kind::True: return "true";
        case value_kind::Null: return "null";
        default:
            // Every namespace kind prints its URI as a quoted string; unknown kinds give "".
            if (value.IsNamespace()) return QuotedString(abc.String(abc.Namespace(value.index).name));
            return {};
    }
}

std::string MetadataText(const AbcBlock& abc, uint32_t metadata) {
    // An index out of range prints nothing.
    if (metadata >= abc.metadata.size()) return {};
    const AbcMetadata& md = abc.metadata[metadata];
    std::string text = "[" + abc.String(md.name);
    if (!md.items.empty()) {
        text += "(";
        for (size_t i = 0; i < md.items.size(); ++i) {
            if (i) text += ",";
            const auto& [key, val] = md.items[i];
            // Key 0 means the item has no key, so only the quoted value prints: [Name("v")] rather
            // than [Name(k="v")].
            if (key != 0) text += abc.String(key) + "=";
            text += QuotedString(abc.String(val));
        }
        text += ")";
    }
    return text + "]";
}

} // namespace tarnel::as3

/*
 * Parses an ABC block's bytes into an AbcBlock, then links the parsed pieces together. AbcParser
 * reads the version, the constant pools, methods, metadata, classes, scripts and method bodies in
 * file order. It checks each count against the bytes left, and each index against the lists
 * already read. The first failure is recorded with its byte position and stops the whole chain.
 * After a successful parse, Link gives methods their owners and display names, fills the
 * namespace-constant map, collects each class's imports and the ambiguous local names, and only
 * then is the block moved to the caller. The remaining functions list the script-level
 * definitions, leaving out file-private ones that sit beside a package definition.
 */
#include "engine/as3/abc_reader.h"

#include <algorithm>

#include "engine/as3/abc_imports.h"
#include "engine/as3/abc_names.h"
#include "engine/core/bit_reader.h"

namespace tarnel::as3 {
namespace {

// Used once per block: the reader's position and the first error message persist across all the
// Read steps.
class AbcParser {
public:
    explicit AbcParser(std::span<const uint8_t> block) : r_(block.data(), block.size()) {}

    // The order of sections matters. Each section is checked against lists filled by the sections
    // before it (methods against multinames, classes against methods, bodies against methods), and
    // && stops at the first failing step. AtEnd rejects any bytes left over.
    bool Parse(AbcBlock& b) {
        b.minorVersion = r_.UI16();
        b.majorVersion = r_.UI16();
        return Ok() && ReadPools(b) && ReadMethods(b) && ReadMetadata(b) && ReadClasses(b) && ReadScripts(b) &&
               ReadBodies(b) && AtEnd();
    }

    const std::string& Error() const { return error_; }

private:
    // Only the first message is kept, so a later cascade of failures cannot hide the cause. It
    // always returns false, so callers can return its result directly.
    bool Fail(const std::string& message) {
        if (error_.empty()) error_ = message + " (at byte " + std::to_string(r_.BytePos()) + ")";
        return false;
    }
    // Once any read has gone past the block's end, every later check reports failure instead of
    // trusting the values that read produced.
    bool Ok() { return !r_.Overrun() || Fail("ABC block ends early"); }
    uint32_t U30() { return r_.EncodedU32(); }

    // A count of entries that each take at least minBytes: larger than what is left cannot be right.
    bool Count(uint32_t count, size_t minBytes, const char* what) {
        if (!Ok()) return false;
        if (uint64_t{count} * minBytes > r_.Remaining())
            return Fail(std::string(what) + " count " + std::to_string(count) + " exceeds the block");
        return true;
    }
    // Pool counts include the implicit entry 0, so 0 and 1 both mean an empty pool.
    bool PoolCount(uint32_t& entries, size_t minBytes, const char* what) {
        uint32_t count = U30();
        entries = count > 0 ? count - 1 : 0;
        return Count(entries, minBytes, what);
    }
    bool Index(uint32_t index, size_t size, const char* what) {
        // Checked first so that a value read past the end is reported as truncation, not as a bad
        // index.
        if (!Ok()) return false;
        if (index >= size)
            return Fail(std::string(what) + " index " + std::to_string(index) + " out of range (" +
                        std::to_string(size) + ")");
        return true;
    }

    bool ReadPools(AbcBlock& b) {
        uint32_t n = 0;
        if (!PoolCount(n, 1, "int pool")) return false;
        // Ints are stored in the same variable-length encoding and reinterpreted as signed.
        for (uint32_t i = 0; i < n; ++i) b.ints.push_back(static_cast<int32_t>(U30()));
        if (!Ok() || !PoolCount(n, 1, "uint pool")) return false;
        for (uint32_t i = 0; i < n; ++i) b.uints.push_back(U30());
        if (!Ok() || !PoolCount(n, 8, "double pool")) return false;
        for (uint32_t i = 0; i < n; ++i) b.doubles.push_back(r_.Double64());
        if (!Ok() || !PoolCount(n, 1, "string pool")) return false;
        b.strings.reserve(size_t{n} + 1);
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t length = U30();
            // The length is checked against the bytes left before Bytes copies them.
            if (!Count(length, 1, "string length")) return false;
            std::vector<uint8_t> bytes = r_.Bytes(length);
            // The bytes are copied into the string unchanged, with no validation of their encoding
            // here.
            b.strings.emplace_back(bytes.begin(), bytes.end());
        }
        // Each namespace is a kind byte plus at least one byte for its name index, hence the
        // minimum of 2 bytes.
        if (!Ok() || !PoolCount(n, 2, "namespace pool")) return false;
        for (uint32_t i = 0; i < n; ++i) {
            AbcNamespace ns;
            ns.kind = r_.UI8();
            ns.name = U30();
            if (!Index(ns.name, b.strings.size(), "namespace name string")) return false;
            // Only the seven listed kinds are accepted. Any other kind byte fails the parse.
            switch (ns.kind) {
                case ns_kind::Namespace:
                case ns_kind::Package:
                case ns_kind::PackageInternal:
                case ns_kind::Protected:
                case ns_kind::Explicit:
                case ns_kind::StaticProtected:
                case ns_kind::Private: break;
                default: return Fail("unknown namespace kind " + std::to_string(ns.kind));
            }
            b.namespaces.push_back(ns);
        }
        if (!PoolCount(n, 1, "namespace set pool")) return false;
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t count = U30();
            // Each entry in a namespace set is a U30 of at least one byte.
            if (!Count(count, 1, "namespace set")) return false;
            AbcNamespaceSet set;
            set.namespaces.reserve(count);
            for (uint32_t k = 0; k < count; ++k) {
                uint32_t ns = U30();
                if (!Index(ns, b.namespaces.size(), "namespace set entry")) return false;
                set.namespaces.push_back(ns);
            }
            b.namespaceSets.push_back(std::move(set));
        }
        if (!PoolCount(n, 1, "multiname pool")) return false;
        for (uint32_t i = 0; i < n; ++i) {
            AbcMultiname mn;
            if (!ReadMultiname(b, mn)) return false;
            b.multinames.push_back(std::move(mn));
        }
        // A TypeName may name entries that come after it.
        for (const AbcMultiname& mn : b.multinames) {
            if (mn.kind != mn_kind::TypeName) continue;
            if (!Index(mn.typeBase, b.multinames.size(), "type name base")) return false;
            for (uint32_t p : mn.typeParams)
                if (!Index(p, b.multinames.size(), "type parameter")) return false;
        }
        return true;
    }

    // Reads only the fields that belong to the kind. The RTQNameL kinds carry no fields at all,
    // and a TypeName's indexes are checked later by ReadPools.
    bool ReadMultiname(const AbcBlock& b, AbcMultiname& mn) {
        mn.kind = r_.UI8();
        switch (mn.kind) {
            case mn_kind::QName:
            case mn_kind::QNameA:
                mn.ns = U30();
                mn.name = U30();
                return Index(mn.ns, b.namespaces.size(), "multiname namespace") &&
                       Index(mn.name, b.strings.size(), "multiname name");
            case mn_kind::RTQName:
            case mn_kind::RTQNameA: mn.name = U30(); return Index(mn.name, b.strings.size(), "multiname name");
            case mn_kind::RTQNameL:
            case mn_kind::RTQNameLA: return Ok();
            case mn_kind::Multiname:
            case mn_kind::MultinameA:
                mn.name = U30();
                mn.nsSet = U30();
                return Index(mn.name, b.strings.size(), "multiname name") &&
                       Index(mn.nsSet, b.namespaceSets.size(), "multiname namespace set");
            case mn_kind::MultinameL:
            case mn_kind::MultinameLA:
                mn.nsSet = U30();
                return Index(mn.nsSet, b.namespaceSets.size(), "multiname namespace set");
            case mn_kind::TypeName: {
                mn.typeBase = U30();
                uint32_t count = U30();
                if (!Count(count, 1, "type parameter")) return false;
                mn.typeParams.reserve(count);
                for (uint32_t k = 0; k < count; ++k) mn.typeParams.push_back(U30());
                return Ok();
            }
            // Ok() comes first so that a kind byte read past the end reports truncation, not an
            // unknown kind.
            default: return Ok() && Fail("unknown multiname kind " + std::to_string(mn.kind));
        }
    }

    // The kind decides which pool the index must fit. Namespace kinds are checked against the
    // namespace pool.
    bool ReadValue(const AbcBlock& b, AbcValue& v) {
        if (!Ok()) return false;
        auto pool = [&](size_t size) { return Index(v.index, size, "constant value"); };
        switch (v.kind) {
            case value_kind::Utf8: return pool(b.strings.size());
            case value_kind::Int: return pool(b.ints.size());
            case value_kind::UInt: return pool(b.uints.size());
            case value_kind::Double: return pool(b.doubles.size());
            case value_kind::Undefined:
            case value_kind::False:
            case value_kind::True:
            case value_kind::Null: return true; // no pool: compilers store the kind itself as the index
            default:
                if (v.IsNamespace()) return pool(b.namespaces.size());
                return Fail("unknown constant kind " + std::to_string(v.kind));
        }
    }

    // Each method takes at least 4 bytes: parameter count, return type, name and flags. Optional
    // values and parameter names follow only when their flag is set.
    bool ReadMethods(AbcBlock& b) {
        uint32_t count = U30();
        if (!Count(count, 4, "method")) return false;
        b.methods.resize(count);
        for (AbcMethod& m : b.methods) {
            uint32_t params = U30();
            if (!Count(params, 1, "parameter")) return false;
            m.returnType = U30();
            if (!Index(m.returnType, b.multinames.size(), "return type")) return false;
            m.paramTypes.reserve(params);
            for (uint32_t i = 0; i < params; ++i) {
                m.paramTypes.push_back(U30());
                if (!Index(m.paramTypes.back(), b.multinames.size(), "parameter type")) return false;
            }
            m.name = U30();
            if (!Index(m.name, b.strings.size(), "method name")) return false;
            m.flags = r_.UI8();
            if (m.flags & method_flag::HasOptional) {
                uint32_t options = U30();
                if (!Ok()) return false;
                // There cannot be more default values than parameters. For example, 3 optional
                // values for 2 parameters fails.
                if (options > params)
                    return Fail(std::to_string(options) + " optional values for " + std::to_string(params) +
                                " parameters");
                m.options.resize(options);
                for (AbcValue& v : m.options) {
                    // In the file, the value index comes before its kind byte.
                    v.index = U30();
                    v.kind = r_.UI8();
                    if (!ReadValue(b, v)) return false;
                }
            }
            if (m.flags & method_flag::HasParamNames) {
                m.paramNames.reserve(params);
                for (uint32_t i = 0; i < params; ++i) {
                    m.paramNames.push_back(U30());
                    if (!Index(m.paramNames.back(), b.strings.size(), "parameter name")) return false;
                }
            }
            if (!Ok()) return false;
        }
        return true;
    }

    bool ReadMetadata(AbcBlock& b) {
        uint32_t count = U30();
        if (!Count(count, 2, "metadata")) return false;
        b.metadata.resize(count);
        for (AbcMetadata& md : b.metadata) {
            md.name = U30();
            if (!Index(md.name, b.strings.size(), "metadata name")) return false;
            uint32_t items = U30();
            if (!Count(items, 2, "metadata item")) return false;
            md.items.resize(items);
            // The file stores all keys first and then all values, so items are filled in two
            // passes and checked only after both.
            for (auto& item : md.items) item.first = U30();
            for (auto& item : md.items) item.second = U30();
            for (const auto& item : md.items)
                if (!Index(item.first, b.strings.size(), "metadata key") ||
                    !Index(item.second, b.strings.size(), "metadata value"))
                    return false;
        }
        return true;
    }

    // classCount is passed in because ReadClasses only sizes b.classes after all instances,
    // including their traits, have been read.
    bool ReadTraits(const AbcBlock& b, size_t classCount, std::vector<AbcTrait>& traits) {
        uint32_t count = U30();
        if (!Count(count, 4, "trait")) return false;
        traits.resize(count);
        for (AbcTrait& t : traits) {
            t.name = U30();
            if (!Index(t.name, b.multinames.size(), "trait name")) return false;
            t.kind = r_.UI8();
            t.slotId = U30();
            t.index = U30();
            if (!Ok()) return false;
            switch (t.Type()) {
                case trait_type::Slot:
                case trait_type::Const: {
                    if (!Index(t.index, b.multinames.size(), "slot type")) return false;
                    uint32_t valueIndex = U30();
                    // A value index of 0 means the slot has no default, and in that case no kind
                    // byte follows.
                    if (valueIndex != 0) {
                        t.hasValue = true;
                        t.value.index = valueIndex;
                        t.value.kind = r_.UI8();
                        if (!ReadValue(b, t.value)) return false;
                    }
                    break;
                }
                case trait_type::Class:
                    if (!Index(t.index, classCount, "trait class")) return false;
                    break;
                case trait_type::Method:
                case trait_type::Getter:
                case trait_type::Setter:
                case trait_type::Function:
                    if (!Index(t.index, b.methods.size(), "trait method")) return false;
                    break;
                default: return Fail("unknown trait kind " + std::to_string(t.kind));
            }
            // When the metadata attribute bit of the kind is set, a list of metadata indexes
            // follows the trait's other fields.
            if (t.kind & trait_attr::Metadata) {
                uint32_t n = U30();
                if (!Count(n, 1, "trait metadata")) return false;
                t.metadata.reserve(n);
                for (uint32_t i = 0; i < n; ++i) {
                    t.metadata.push_back(U30());
                    if (!Index(t.metadata.back(), b.metadata.size(), "trait metadata")) return false;
                }
            }
        }
        return Ok();
    }

    bool ReadClasses(AbcBlock& b) {
        uint32_t count = U30();
        // One instance (at least 6 bytes) and one class (2 bytes) per class.
        if (!Count(count, 8, "class")) return false;
        b.instances.resize(count);
        // The file holds all instance records first and then all class records, so the two lists
        // are filled in separate loops.
        for (AbcInstance& in : b.instances) {
            in.name = U30();
            in.superName = U30();
            in.flags = r_.UI8();
            if (!Index(in.name, b.multinames.size(), "class name") ||
                !Index(in.superName, b.multinames.size(), "super class name"))
                return false;
            if (in.flags & instance_flag::ProtectedNs) {
                in.protectedNs = U30();
                if (!Index(in.protectedNs, b.namespaces.size(), "protected namespace")) return false;
            }
            uint32_t interfaces = U30();
            if (!Count(interfaces, 1, "interface")) return false;
            in.interfaces.reserve(interfaces);
            for (uint32_t i = 0; i < interfaces; ++i) {
                in.interfaces.push_back(U30());
                if (!Index(in.interfaces.back(), b.multinames.size(), "interface name")) return false;
            }
            in.init = U30();
            if (!Index(in.init, b.methods.size(), "instance initialiser") || !ReadTraits(b, count, in.traits))
                return false;
        }
        b.classes.resize(count);
        for (AbcClass& c : b.classes) {
            c.init = U30();
            if (!Index(c.init, b.methods.size(), "static initialiser") || !ReadTraits(b, count, c.traits)) return false;
        }
        return true;
    }

    bool ReadScripts(AbcBlock& b) {
        uint32_t count = U30();
        if (!Count(count, 2, "script")) return false;
        b.scripts.resize(count);
        for (AbcScript& s : b.scripts) {
            s.init = U30();
            if (!Index(s.init, b.methods.size(), "script initialiser") || !ReadTraits(b, b.classes.size(), s.traits))
                return false;
        }
        return true;
    }

    bool ReadBodies(AbcBlock& b) {
        uint32_t count = U30();
        if (!Count(count, 8, "method body")) return false;
        b.bodies.resize(count);
        for (uint32_t bi = 0; bi < count; ++bi) {
            AbcMethodBody& body = b.bodies[bi];
            body.method = U30();
            if (!Index(body.method, b.methods.size(), "body method")) return false;
            // A method may have at most one body. The body's position is stored in the method, and
            // a second body for the same method fails the parse.
            if (b.methods[body.method].body != kNoIndex)
                return Fail("method " + std::to_string(body.method) + " has two bodies");
            b.methods[body.method].body = bi;
            body.maxStack = U30();
            body.localCount = U30();
            body.initScopeDepth = U30();
            body.maxScopeDepth = U30();
            uint32_t length = U30();
            if (!Count(length, 1, "code length")) return false;
            body.code = r_.Bytes(length);
            uint32_t exceptions = U30();
            if (!Count(exceptions, 5, "exception")) return false;
            body.exceptions.resize(exceptions);
            for (AbcException& e : body.exceptions) {
                e.from = U30();
                e.to = U30();
                e.target = U30();
                e.type = U30();
                e.varName = U30();
                if (!Index(e.type, b.multinames.size(), "exception type") ||
                    !Index(e.varName, b.multinames.size(), "exception variable"))
                    return false;
                // For example, with code length 20: from 5, to 20, target 19 passes, but a target
                // of 20, a to of 21, or from greater than to fails.
                if (e.from > length || e.to > length || e.target >= length || e.from > e.to)
                    return Fail("exception range outside the code");
            }
            // A body can carry its own traits, and they are read like any other trait list.
            if (!ReadTraits(b, b.classes.size(), body.traits)) return false;
        }
        return true;
    }

    bool AtEnd() {
        if (r_.Remaining() != 0) return Fail(std::to_string(r_.Remaining()) + " bytes after the last method body");
        return true;
    }

    BitReader r_;
    std::string error_;
};

// Marks the method of each method-like trait with its name, and gives it an owner.
void LinkTraits(AbcBlock& b, std::vector<AbcTrait>& traits, MethodOwner owner, uint32_t ownerIndex) {
    for (uint32_t i = 0; i < traits.size(); ++i) {
        const AbcTrait& t = traits[i];
        if (!t.IsMethodLike()) continue;
        AbcMethod& m = b.methods[t.index];
        if (m.owner != MethodOwner::None) continue; // the first trait that names a method wins
        m.owner = owner;
        m.ownerIndex = ownerIndex;
        m.trait = i;
        m.traitName = t.name;
        m.traitKind = t.kind;
        m.dispId = t.slotId;
        m.metadata = t.metadata;
        m.displayName = NameText(b, t.name);
    }
}

// Skips methods that already have an owner, so a method reached earlier keeps that owner.
void LinkInitialiser(AbcBlock& b, uint32_t method, MethodOwner owner, uint32_t ownerIndex, std::string name) {
    AbcMethod& m = b.methods[method];
    if (m.owner != MethodOwner::None) return;
    m.owner = owner;
    m.ownerIndex = ownerIndex;
    m.traitKind = trait_type::Method;
    m.displayName = std::move(name);
}

void Link(AbcBlock& b) {
    for (uint32_t c = 0; c < b.instances.size(); ++c) {
        std::string className = NameText(b, b.instances[c].name);
        LinkInitialiser(b, b.instances[c].init, MethodOwner::Instance, c, className);
        // b.classes has the same length as b.instances, because ReadClasses resizes both from one
        // count.
        LinkInitialiser(b, b.classes[c].init, MethodOwner::Class, c, className);
        LinkTraits(b, b.instances[c].traits, MethodOwner::Instance, c);
        LinkTraits(b, b.classes[c].traits, MethodOwner::Class, c);
    }
    for (uint32_t s = 0; s < b.scripts.size(); ++s) {
        AbcScript& script = b.scripts[s];
        // The script is named after its first trait's qualified name, or "script" if it has no
        // traits. Its initialiser gets that name plus "$init".
        script.name = script.traits.empty() ? "script" : QualifiedName(b, script.traits.front().name);
        LinkInitialiser(b, script.init, MethodOwner::Script, s, script.name + "$init");
        LinkTraits(b, script.traits, MethodOwner::Script, s);
    }
    for (uint32_t i = 0; i < b.bodies.size(); ++i) LinkTraits(b, b.bodies[i].traits, MethodOwner::Body, i);
    // Member names look their namespaces up by URI again and again; so do the
    // imports of every method below.
    for (const auto& [uri, name] : NamespaceConstants(b)) b.namespaceConstants.emplace(uri, name);
    b.namespacesLinked = true;
    for (uint32_t c = 0; c < b.instances.size(); ++c) b.instances[c].imports = CollectImports(b, c);
    b.namesOfSeveralPackages = NamesOfSeveralPackages(b);
}

} // namespace

bool ParseAbc(std::span<const uint8_t> block, AbcBlock& out, std::string& error) {
    // Parsing goes into a local block, so out is left untouched when parsing fails.
    AbcBlock b;
    AbcParser parser(block);
    if (!parser.Parse(b)) {
        error = parser.Error();
        return false;
    }
    Link(b);
    out = std::move(b);
    return true;
}

bool IsBesideThePackage(const AbcBlock& abc, uint32_t script, uint32_t trait) {
    // Out-of-range indexes return false.
    if (script >= abc.scripts.size() || trait >= abc.scripts[script].traits.size()) return false;
    const std::vector<AbcTrait>& traits = abc.scripts[script].traits;
    auto filePrivate = [&](const AbcTrait& t) {
        const AbcMultiname& mn = abc.Multiname(t.name);
        // Only a QName in a private namespace counts as file-private.
        return mn.IsQName() && abc.Namespace(mn.ns).kind == ns_kind::Private;
    };
    const AbcTrait& t = traits[trait];
    // A trait that is not file-private is never counted as beside the package.
    if (!filePrivate(t)) return false;
    // A class of the file stands beside the script's public definition, in its file.
    if (t.Type() == trait_type::Class)
        return std::any_of(traits.begin(), traits.end(), [&](const AbcTrait& other) { return !filePrivate(other); });
    // A file-private function or variable counts only if the script also defines a class. For
    // example, in a script with public class A, private class B and a private function f, both B
    // and f are beside the package and A is not.
    for (const AbcTrait& other : traits)
        if (other.Type() == trait_type::Class) return true;
    return false;
}

// Keeps every script trait, in script order and then trait order, except those IsBesideThePackage
// marks.
std::vector<ScriptTraitRef> ScriptTraits(const AbcBlock& abc) {
    std::vector<ScriptTraitRef> refs;
    for (uint32_t s = 0; s < abc.scripts.size(); ++s)
        for (uint32_t t = 0; t < abc.scripts[s].traits.size(); ++t)
            if (!IsBesideThePackage(abc, s, t)) refs.push_back({s, t});
    return refs;
}

std::vector<std::string> ScriptTraitNames(const AbcBlock& abc) {
    std::vector<std::string> names;
    for (const ScriptTraitRef& ref : ScriptTraits(abc))
        names.push_back(QualifiedName(abc, abc.scripts[ref.script].traits[ref.trait].name));
    return names;
}

// A block that fails to parse gives an empty list and its error is dropped, the same result as a
// block with no listed traits.
std::vector<std::string> ListAbcScripts(const DoAbcRec& rec) {
    AbcBlock block;
    std::string error;
    if (!ParseAbc(rec.abc, block, error)) return {};
    return ScriptTraitNames(block);
}

} // namespace tarnel::as3

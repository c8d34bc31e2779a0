#pragma once
// The model of one ABC block (ActionScript Byte Code of a DoABC record).
// Plain records that refer to each other by index, exactly as the block
// stores them; every pool keeps its implicit entry 0 at index 0 so that an
// index read from the block is also the vector index. ParseAbc (abc_reader.h)
// fills a block only after checking every count and index, so code that
// holds a parsed block may index the pools directly; the At/...Text helpers
// stay safe for blocks built by hand.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnel::as3 {

// "No such record" for optional links (a method without a body, ...).
inline constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

// Namespace kinds.
namespace ns_kind {
inline constexpr uint8_t Namespace = 0x08;       // user namespace (kind of entry 0)
inline constexpr uint8_t Package = 0x16;         // public of a package ("" = public)
inline constexpr uint8_t PackageInternal = 0x17; // internal
inline constexpr uint8_t Protected = 0x18;
inline constexpr uint8_t Explicit = 0x19;
inline constexpr uint8_t StaticProtected = 0x1A;
inline constexpr uint8_t Private = 0x05;
} // namespace ns_kind

struct AbcNamespace {
    uint8_t kind = ns_kind::Namespace;
    uint32_t name = 0; // string pool index
};

struct AbcNamespaceSet {
    std::vector<uint32_t> namespaces; // namespace pool indexes (each nonzero)
};

// Multiname kinds.
namespace mn_kind {
inline constexpr uint8_t QName = 0x07;
inline constexpr uint8_t QNameA = 0x0D;
inline constexpr uint8_t RTQName = 0x0F;
inline constexpr uint8_t RTQNameA = 0x10;
inline constexpr uint8_t RTQNameL = 0x11;
inline constexpr uint8_t RTQNameLA = 0x12;
inline constexpr uint8_t Multiname = 0x09;
inline constexpr uint8_t MultinameA = 0x0E;
inline constexpr uint8_t MultinameL = 0x1B;
inline constexpr uint8_t MultinameLA = 0x1C;
inline constexpr uint8_t TypeName = 0x1D; // generic instance: Vector.<T>
} // namespace mn_kind

// One multiname. Which fields carry meaning depends on kind:
//   QName(A)        ns, name
//   RTQName(A)      name            (namespace from the stack at run time)
//   RTQNameL(A)     -               (namespace and name from the stack)
//   Multiname(A)    name, nsSet
//   MultinameL(A)   nsSet           (name from the stack)
//   TypeName        typeBase (multiname of the generic, e.g. Vector), typeParams (multinames, 0 = *)
// A name index of 0 is the "any name" (*) in the block; entry 0 of the pool
// is a QName with empty name in namespace 0.
struct AbcMultiname {
    uint8_t kind = mn_kind::QName;
    uint32_t name = 0;                // string pool index
    uint32_t ns = 0;                  // namespace pool index
    uint32_t nsSet = 0;               // namespace-set pool index
    uint32_t typeBase = 0;            // multiname pool index
    std::vector<uint32_t> typeParams; // multiname pool indexes

    bool IsQName() const { return kind == mn_kind::QName || kind == mn_kind::QNameA; }
    bool IsAttribute() const {
        return kind == mn_kind::QNameA || kind == mn_kind::RTQNameA || kind == mn_kind::RTQNameLA ||
               kind == mn_kind::MultinameA || kind == mn_kind::MultinameLA;
    }
    // The instruction that uses this name pops its namespace from the stack.
    bool HasRuntimeNamespace() const {
        return kind == mn_kind::RTQName || kind == mn_kind::RTQNameA || kind == mn_kind::RTQNameL ||
               kind == mn_kind::RTQNameLA;
    }
    // The instruction that uses this name pops the name from the stack.
    bool HasRuntimeName() const {
        return kind == mn_kind::RTQNameL || kind == mn_kind::RTQNameLA || kind == mn_kind::MultinameL ||
               kind == mn_kind::MultinameLA;
    }
    // Stack entries an instruction pops for this name (0, 1 or 2).
    int RuntimeParts() const { return (HasRuntimeNamespace() ? 1 : 0) + (HasRuntimeName() ? 1 : 0); }
};

// Constant kinds (of default values and slot values).
namespace value_kind {
inline constexpr uint8_t Undefined = 0x00;
inline constexpr uint8_t Utf8 = 0x01;
inline constexpr uint8_t Int = 0x03;
inline constexpr uint8_t UInt = 0x04;
inline constexpr uint8_t PrivateNs = 0x05;
inline constexpr uint8_t Double = 0x06;
inline constexpr uint8_t Namespace = 0x08;
inline constexpr uint8_t False = 0x0A;
inline constexpr uint8_t True = 0x0B;
inline constexpr uint8_t Null = 0x0C;
inline constexpr uint8_t PackageNs = 0x16;
inline constexpr uint8_t PackageInternalNs = 0x17;
inline constexpr uint8_t ProtectedNs = 0x18;
inline constexpr uint8_t ExplicitNs = 0x19;
inline constexpr uint8_t StaticProtectedNs = 0x1A;
} // namespace value_kind

// A constant: kind and index into the pool the kind names (string, int,
// uint, double or namespace pool); kinds false/true/null/undefined use no pool.
struct AbcValue {
    uint8_t kind = value_kind::Undefined;
    uint32_t index = 0;
    bool IsNamespace() const {
        return kind == value_kind::PrivateNs || kind == value_kind::Namespace ||
               (kind >= value_kind::PackageNs && kind <= value_kind::StaticProtectedNs);
    }
};

// Method flags.
namespace method_flag {
inline constexpr uint8_t NeedArguments = 0x01;
inline constexpr uint8_t NeedActivation = 0x02;
inline constexpr uint8_t NeedRest = 0x04;
inline constexpr uint8_t HasOptional = 0x08;
inline constexpr uint8_t SetDxns = 0x40;
inline constexpr uint8_t HasParamNames = 0x80;
inline constexpr uint8_t Native = 0x20;
} // namespace method_flag

// Who declares a method (filled in while linking).
enum class MethodOwner : uint8_t {
    None,     // only reached through newfunction (a nested function) or not at all
    Instance, // instance initialiser or instance trait: ownerIndex = class number
    Class,    // static initialiser or static trait: ownerIndex = class number
    Script,   // script initialiser or script trait: ownerIndex = script number
    Body,     // trait of an activation (method body traits): ownerIndex = body number
};

struct AbcMethod {
    // As stored (method_info).
    uint32_t returnType = 0;          // multiname; 0 = * (any)
    std::vector<uint32_t> paramTypes; // multinames; 0 = *
    uint32_t name = 0;                // string pool index (the compiler's debug name)
    uint8_t flags = 0;
    std::vector<AbcValue> options;    // defaults of the LAST options.size() parameters
    std::vector<uint32_t> paramNames; // string indexes when flags has HasParamNames, else empty

    // Linked after reading.
    uint32_t body = kNoIndex; // method body index
    MethodOwner owner = MethodOwner::None;
    uint32_t ownerIndex = kNoIndex;
    uint32_t trait = kNoIndex; // index of the naming trait inside its owner's trait list
    uint32_t traitName = 0;    // multiname of the trait (0 when no trait names it)
    uint8_t traitKind = 0;     // the whole kind byte of that trait
    uint32_t dispId = 0;
    std::vector<uint32_t> metadata; // the trait's metadata indexes
    std::string displayName;        // class name for initialisers, "name$init" for script initialisers

    bool IsNative() const { return (flags & method_flag::Native) != 0; }
    bool NeedsRest() const { return (flags & method_flag::NeedRest) != 0; }
    bool NeedsActivation() const { return (flags & method_flag::NeedActivation) != 0; }
    // Default value of parameter i (0-based), or nullptr.
    const AbcValue* DefaultOf(size_t i) const {
        size_t first = paramTypes.size() - options.size(); // options.size() <= paramTypes.size() after parsing
        return (i >= first && i < paramTypes.size() && options.size() <= paramTypes.size()) ? &options[i - first]
                                                                                            : nullptr;
    }
};

struct AbcMetadata {
    uint32_t name = 0;                                // string index
    std::vector<std::pair<uint32_t, uint32_t>> items; // key, value (string indexes; key 0 = no key)
};

// Trait types (low four bits of the kind byte) and attributes (upper four).
namespace trait_type {
inline constexpr uint8_t Slot = 0;
inline constexpr uint8_t Method = 1;
inline constexpr uint8_t Getter = 2;
inline constexpr uint8_t Setter = 3;
inline constexpr uint8_t Class = 4;
inline constexpr uint8_t Function = 5;
inline constexpr uint8_t Const = 6;
} // namespace trait_type
namespace trait_attr {
inline constexpr uint8_t Final = 0x10;
inline constexpr uint8_t Override = 0x20;
inline constexpr uint8_t Metadata = 0x40;
} // namespace trait_attr

struct AbcTrait {
    uint32_t name = 0;   // multiname (a QName in valid blocks)
    uint8_t kind = 0;    // whole byte: type | attributes << 4
    uint32_t slotId = 0; // slot id (slot, const, class, function) or dispatch id (method, getter, setter)
    // Slot/const: type multiname. Class: class index. Method/getter/setter/function: method index.
    uint32_t index = 0;
    AbcValue value;        // slot/const only; kind Undefined with index 0 when none was given
    bool hasValue = false; // slot/const: the value index was nonzero
    std::vector<uint32_t> metadata;

    uint8_t Type() const { return kind & 0x0F; }
    uint8_t Attributes() const { return kind >> 4; }
    bool IsSlotLike() const { return Type() == trait_type::Slot || Type() == trait_type::Const; }
    bool IsMethodLike() const {
        return Type() == trait_type::Method || Type() == trait_type::Getter || Type() == trait_type::Setter ||
               Type() == trait_type::Function;
    }
    bool IsFinal() const { return (kind & trait_attr::Final) != 0; }
    bool IsOverride() const { return (kind & trait_attr::Override) != 0; }
};

// Instance flags.
namespace instance_flag {
inline constexpr uint8_t Sealed = 0x01;
inline constexpr uint8_t Final = 0x02;
inline constexpr uint8_t Interface = 0x04;
inline constexpr uint8_t ProtectedNs = 0x08;
} // namespace instance_flag

struct AbcInstance {
    uint32_t name = 0;      // multiname (QName)
    uint32_t superName = 0; // multiname; 0 = none (Object itself, interfaces)
    uint8_t flags = 0;
    uint32_t protectedNs = 0;         // namespace index when flags has ProtectedNs
    std::vector<uint32_t> interfaces; // multinames
    uint32_t init = 0;                // method index of the instance initialiser (constructor)
    std::vector<AbcTrait> traits;
    // Imports the class file needs, "pkg.Name" each, distinct, in the order found (linking).
    std::vector<std::string> imports;

    bool IsSealed() const { return (flags & instance_flag::Sealed) != 0; }
    bool IsFinal() const { return (flags & instance_flag::Final) != 0; }
    bool IsInterface() const { return (flags & instance_flag::Interface) != 0; }
};

struct AbcClass {
    uint32_t init = 0;            // method index of the static initialiser
    std::vector<AbcTrait> traits; // static traits
};

struct AbcScript {
    uint32_t init = 0; // method index of the script initialiser
    std::vector<AbcTrait> traits;
    std::string name; // qualified name of the first trait, "script" without traits
};

struct AbcException {
    uint32_t from = 0, to = 0, target = 0; // code offsets
    uint32_t type = 0;                     // multiname; 0 = catch everything
    uint32_t varName = 0;                  // multiname; 0 = none (finally)
};

struct AbcMethodBody {
    uint32_t method = 0;
    uint32_t maxStack = 0;
    uint32_t localCount = 0;
    uint32_t initScopeDepth = 0;
    uint32_t maxScopeDepth = 0; // as stored (not minus initScopeDepth)
    std::vector<uint8_t> code;
    std::vector<AbcException> exceptions;
    std::vector<AbcTrait> traits; // slots of the activation object
};

struct AbcBlock {
    uint16_t minorVersion = 0;
    uint16_t majorVersion = 0;

    // Pools; entry 0 is the implicit one (0, 0, NaN-free 0.0, "", namespace
    // kind 8 with name 0, the empty set, QName 0/0).
    std::vector<int32_t> ints{0};
    std::vector<uint32_t> uints{0};
    std::vector<double> doubles{0.0};
    std::vector<std::string> strings{std::string()}; // UTF-8 bytes as stored
    std::vector<AbcNamespace> namespaces{AbcNamespace{}};
    std::vector<AbcNamespaceSet> namespaceSets{AbcNamespaceSet{}};
    std::vector<AbcMultiname> multinames{AbcMultiname{}};

    std::vector<AbcMethod> methods;
    std::vector<AbcMetadata> metadata;
    std::vector<AbcInstance> instances; // instances[i] and classes[i] make class i
    std::vector<AbcClass> classes;
    std::vector<AbcScript> scripts;
    std::vector<AbcMethodBody> bodies;

    // Linked after reading: namespace URI -> the multiname of the first
    // script or class constant that declares it (namespace foo = "uri").
    std::map<std::string, uint32_t> namespaceConstants;
    bool namespacesLinked = false;                // false for blocks built by hand: look the constants up instead
    std::set<std::string> namesOfSeveralPackages; // linked: NamesOfSeveralPackages

    // Bounds-checked lookups: out of range gives an empty entry, never a read outside.
    const std::string& String(uint32_t i) const { return i < strings.size() ? strings[i] : kEmptyString; }
    const AbcNamespace& Namespace(uint32_t i) const { return i < namespaces.size() ? namespaces[i] : kEmptyNs; }
    const AbcNamespaceSet& NamespaceSet(uint32_t i) const {
        return i < namespaceSets.size() ? namespaceSets[i] : kEmptySet;
    }
    const AbcMultiname& Multiname(uint32_t i) const { return i < multinames.size() ? multinames[i] : kEmptyName; }
    int32_t Int(uint32_t i) const { return i < ints.size() ? ints[i] : 0; }
    uint32_t UInt(uint32_t i) const { return i < uints.size() ? uints[i] : 0; }
    double Double(uint32_t i) const { return i < doubles.size() ? doubles[i] : 0.0; }
    const AbcMethod* Method(uint32_t i) const { return i < methods.size() ? &methods[i] : nullptr; }
    const AbcMethodBody* BodyOf(uint32_t method) const {
        const AbcMethod* m = Method(method);
        return m && m->body < bodies.size() ? &bodies[m->body] : nullptr;
    }

private:
    static inline const std::string kEmptyString{};
    static inline const AbcNamespace kEmptyNs{};
    static inline const AbcNamespaceSet kEmptySet{};
    static inline const AbcMultiname kEmptyName{};
};

} // namespace tarnel::as3

/*
 * Assembles ABC blocks in memory for tests. Each adder appends to one of the public AbcBlock's
 * pools and returns the new entry's index. A test can pass that index straight into the next call,
 * as in a QName built from a Package and a String. String and Namespace reuse a matching entry,
 * while the other adders always append. Class appends an instance and a class together, and
 * ScriptForClass relies on their indices matching. Bytes serialises the block as it stands, so
 * calls can come in any order that keeps indices valid.
 */
#pragma once
// Builds ABC blocks in code for the tests: pools and records are added to an
// AbcBlock by name and written with WriteAbc, so a test states only what it
// is about.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/as3/abc_model.h"
#include "engine/as3/abc_writer.h"

namespace tarnel::as3::test {

// Method body code, assembled byte by byte.
class Code {
public:
    // Opcodes and operands share one byte stream; every method returns the Code so calls chain.
    Code& Op(uint8_t opcode) { return U8(opcode); }
    Code& U8(uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    // Seven bits per byte, lowest first, with the high bit set while more follow. For example, 300
    // gives 0xAC then 0x02.
    Code& U30(uint32_t v) {
        do {
            uint8_t b = v & 0x7F;
            v >>= 7;
            bytes.push_back(v ? (b | 0x80) : b);
        } while (v);
        return *this;
    }
    // Writes the low three bytes of the two's complement value, lowest first, so -1 gives three
    // 0xFF bytes.
    Code& S24(int32_t v) {
        auto u = static_cast<uint32_t>(v);
        bytes.push_back(static_cast<uint8_t>(u));
        bytes.push_back(static_cast<uint8_t>(u >> 8));
        bytes.push_back(static_cast<uint8_t>(u >> 16));
        return *this;
    }
    std::vector<uint8_t> bytes;
};

class AbcBuilder {
public:
    AbcBuilder() {
        // Every block built here carries this fixed version pair.
        abc.minorVersion = 16;
        abc.majorVersion = 46;
    }

    uint32_t String(const std::string& s) {
        // The search starts at 1, so an entry at index 0 is never returned as a match.
        for (uint32_t i = 1; i < abc.strings.size(); ++i)
            if (abc.strings[i] == s) return i;
        abc.strings.push_back(s);
        return Last(abc.strings);
    }
    // Int, UInt and Double do not look for duplicates; each call adds a new entry.
    uint32_t Int(int32_t v) {
        abc.ints.push_back(v);
        return Last(abc.ints);
    }
    uint32_t UInt(uint32_t v) {
        abc.uints.push_back(v);
        return Last(abc.uints);
    }
    uint32_t Double(double v) {
        abc.doubles.push_back(v);
        return Last(abc.doubles);
    }
    uint32_t Namespace(uint8_t kind, const std::string& name) {
        uint32_t s = String(name);
        // A namespace is reused only when both its kind and its name string match.
        for (uint32_t i = 1; i < abc.namespaces.size(); ++i)
            if (abc.namespaces[i].kind == kind && abc.namespaces[i].name == s) return i;
        abc.namespaces.push_back({kind, s});
        return Last(abc.namespaces);
    }
    uint32_t Package(const std::string& name) { return Namespace(ns_kind::Package, name); }
    uint32_t NamespaceSet(std::vector<uint32_t> namespaces) {
        abc.namespaceSets.push_back({std::move(namespaces)});
        return Last(abc.namespaceSets);
    }
    // Multiname adders never deduplicate, so the same name built twice gets two indices.
    uint32_t QName(uint32_t ns, const std::string& name) {
        AbcMultiname mn;
        mn.kind = mn_kind::QName;
        mn.ns = ns;
        mn.name = String(name);
        return Add(mn);
    }
    // A public name of a package ("" = the top level).
    uint32_t Public(const std::string& package, const std::string& name) { return QName(Package(package), name); }
    uint32_t Multiname(const std::string& name, uint32_t nsSet) {
        AbcMultiname mn;
        mn.kind = mn_kind::Multiname;
        mn.name = String(name);
        mn.nsSet = nsSet;
        return Add(mn);
    }
    uint32_t TypeName(uint32_t base, std::vector<uint32_t> params) {
        AbcMultiname mn;
        mn.kind = mn_kind::TypeName;
        mn.typeBase = base;
        mn.typeParams = std::move(params);
        return Add(mn);
    }
    uint32_t Add(const AbcMultiname& mn) {
        abc.multinames.push_back(mn);
        return Last(abc.multinames);
    }

    uint32_t Method(std::vector<uint32_t> paramTypes = {}, uint32_t returnType = 0, uint8_t flags = 0,
                    std::vector<AbcValue> options = {}) {
        AbcMethod m;
        m.paramTypes = std::move(paramTypes);
        m.returnType = returnType;
        m.flags = flags;
        m.options = std::move(options);
        // Non-empty options force the HasOptional flag, whatever flags were passed.
        if (!m.options.empty()) m.flags |= method_flag::HasOptional;
        abc.methods.push_back(std::move(m));
        return Last(abc.methods);
    }
    // A method with a body of the given code (returnvoid when empty).
    uint32_t MethodWithBody(std::vector<uint32_t> paramTypes = {}, uint32_t returnType = 0,
                            std::vector<uint8_t> code = {0x47}) {
        uint32_t m = Method(std::move(paramTypes), returnType);
        Body(m, std::move(code));
        return m;
    }
    // Stack, local and scope sizes are fixed values, the same for every body.
    uint32_t Body(uint32_t method, std::vector<uint8_t> code) {
        AbcMethodBody b;
        b.method = method;
        b.maxStack = 4;
        b.localCount = 4;
        b.initScopeDepth = 0;
        b.maxScopeDepth = 2;
        b.code = std::move(code);
        abc.bodies.push_back(std::move(b));
        return Last(abc.bodies);
    }
    uint32_t Metadata(const std::string& name, std::initializer_list<std::pair<std::string, std::string>> items) {
        AbcMetadata md;
        md.name = String(name);
        // An empty key is stored as index 0 instead of adding a string.
        for (const auto& [k, v] : items) md.items.push_back({k.empty() ? 0 : String(k), String(v)});
        abc.metadata.push_back(std::move(md));
        return Last(abc.metadata);
    }

    static AbcTrait Slot(uint32_t name, uint32_t type, AbcValue value = {}, bool hasValue = false,
                         bool isConst = false) {
        AbcTrait t;
        t.name = name;
        // The type's multiname index goes in the trait's index field; isConst only changes the
        // kind.
        t.kind = isConst ? trait_type::Const : trait_type::Slot;
        t.index = type;
        t.value = value;
        t.hasValue = hasValue;
        return t;
    }
    static AbcTrait MethodTrait(uint32_t name, uint32_t method, uint8_t type = trait_type::Method,
                                uint8_t attributes = 0) {
        AbcTrait t;
        t.name = name;
        // Attribute bits are ORed into the same byte as the trait type.
        t.kind = static_cast<uint8_t>(type | attributes);
        t.index = method;
        return t;
    }
    static AbcTrait ClassTrait(uint32_t name, uint32_t classIndex) {
        AbcTrait t;
        t.name = name;
        t.kind = trait_type::Class;
        t.index = classIndex;
        return t;
    }

    // A class with empty initialisers; returns its index.
    uint32_t Class(uint32_t name, uint32_t superName, uint8_t flags = instance_flag::Sealed) {
        AbcInstance in;
        in.name = name;
        in.superName = superName;
        in.flags = flags;
        // Each class adds two methods with bodies, one for its instance and one for its class
        // initialiser.
        in.init = MethodWithBody();
        abc.instances.push_back(std::move(in));
        AbcClass c;
        c.init = MethodWithBody();
        abc.classes.push_back(std::move(c));
        // Instances and classes grow together, so the returned index also picks the matching
        // instance.
        return Last(abc.classes);
    }
    uint32_t Script(std::vector<AbcTrait> traits) {
        AbcScript s;
        s.init = MethodWithBody();
        s.traits = std::move(traits);
        abc.scripts.push_back(std::move(s));
        return Last(abc.scripts);
    }
    // A script holding class c under its own name.
    uint32_t ScriptForClass(uint32_t c) { return Script({ClassTrait(abc.instances[c].name, c)}); }

    // Serialises the block as it is at the time of the call.
    std::vector<uint8_t> Bytes() const { return WriteAbc(abc); }

    AbcBlock abc;

private:
    // Every caller appends first, so the vector is never empty here.
    template <class T>
    static uint32_t Last(const std::vector<T>& v) {
        return static_cast<uint32_t>(v.size() - 1);
    }
};

} // namespace tarnel::as3::test

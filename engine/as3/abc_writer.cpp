/*
 * Serialises an AbcBlock into the ABC byte layout. A private AbcOut appends little-endian
 * fixed-width values, variable-length U30 numbers, raw bytes, constant pools and trait lists to
 * one growing buffer. WriteAbc drives it through the block's sections in the fixed order the
 * format lays them out: the version, the pools, then methods, metadata, instances, classes,
 * scripts and bodies. Because every writer appends, the order of calls is itself the layout, and
 * moving any call would shift every later field.
 */
#include "engine/as3/abc_writer.h"

#include <cstring>

namespace tarnel::as3 {
namespace {

// Append-only byte sink: each call pushes onto bytes_ in call order, and nothing is ever patched
// afterwards.
class AbcOut {
public:
    void U8(uint8_t v) { bytes_.push_back(v); }
    // Low byte first: 0x1234 is written as 0x34 then 0x12.
    void U16(uint16_t v) {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    // Seven bits per byte, low group first, with the high bit set while more bytes follow. For
    // example 300 (0x12C) gives 0xAC then 0x02. Zero still writes one byte because the loop body
    // runs once. Output is always the shortest form, at most five bytes for a 32-bit value.
    void U30(uint32_t v) {
        do {
            uint8_t b = v & 0x7F;
            v >>= 7;
            U8(v ? (b | 0x80) : b);
        } while (v);
    }
    // Copies the double's bit pattern with memcpy, then writes it low byte first by shifting, so
    // the output does not depend on host byte order.
    void D64(double d) {
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(bits >> (8 * i)));
    }
    void Bytes(const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + n);
    }
    // Pools store count + 1 entries, the first implicit; an empty pool is written as 0.
    template <class T, class F>
    void Pool(const std::vector<T>& pool, F&& each) {
        // A pool holding only the implicit entry, or nothing, writes count 0. A pool of size 3
        // writes 3, then entries 1 and 2.
        U30(pool.size() > 1 ? static_cast<uint32_t>(pool.size()) : 0);
        for (size_t i = 1; i < pool.size(); ++i) each(pool[i]);
    }
    // Each trait is written as name, kind byte (attribute bits included), slot id and index.
    // Slot-like traits add a value part, and the Metadata attribute bit adds an index list.
    void Traits(const std::vector<AbcTrait>& traits) {
        U30(static_cast<uint32_t>(traits.size()));
        for (const AbcTrait& t : traits) {
            U30(t.name);
            U8(t.kind);
            U30(t.slotId);
            U30(t.index);
            if (t.IsSlotLike()) {
                // Value index 0 marks "no default", so the kind byte is written only when a value
                // exists.
                U30(t.hasValue ? t.value.index : 0);
                if (t.hasValue) U8(t.value.kind);
            }
            if (t.kind & trait_attr::Metadata) {
                U30(static_cast<uint32_t>(t.metadata.size()));
                for (uint32_t m : t.metadata) U30(m);
            }
        }
    }
    // Moves the buffer out, so the writer is empty afterwards.
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

} // namespace

std::vector<uint8_t> WriteAbc(const AbcBlock& abc) {
    AbcOut o;
    o.U16(abc.minorVersion);
    o.U16(abc.majorVersion);
    // Signed ints go out as their 32-bit unsigned pattern in U30 form, so -1 takes five bytes.
    o.Pool(abc.ints, [&](int32_t v) { o.U30(static_cast<uint32_t>(v)); });
    o.Pool(abc.uints, [&](uint32_t v) { o.U30(v); });
    o.Pool(abc.doubles, [&](double v) { o.D64(v); });
    // Length prefix, then the raw bytes with no terminator.
    o.Pool(abc.strings, [&](const std::string& s) {
        o.U30(static_cast<uint32_t>(s.size()));
        o.Bytes(s.data(), s.size());
    });
    o.Pool(abc.namespaces, [&](const AbcNamespace& ns) {
        o.U8(ns.kind);
        o.U30(ns.name);
    });
    o.Pool(abc.namespaceSets, [&](const AbcNamespaceSet& set) {
        o.U30(static_cast<uint32_t>(set.namespaces.size()));
        for (uint32_t n : set.namespaces) o.U30(n);
    });
    o.Pool(abc.multinames, [&](const AbcMultiname& mn) {
        o.U8(mn.kind);
        // The fields that follow the kind byte depend on the kind. The attribute (A) variants
        // share the layout of their plain kinds.
        switch (mn.kind) {
            case mn_kind::QName:
            case mn_kind::QNameA:
                o.U30(mn.ns);
                o.U30(mn.name);
                break;
            case mn_kind::RTQName:
            case mn_kind::RTQNameA: o.U30(mn.name); break;
            case mn_kind::Multiname:
            case mn_kind::MultinameA:
                o.U30(mn.name);
                o.U30(mn.nsSet);
                break;
            case mn_kind::MultinameL:
            case mn_kind::MultinameLA: o.U30(mn.nsSet); break;
            case mn_kind::TypeName:
                o.U30(mn.typeBase);
                o.U30(static_cast<uint32_t>(mn.typeParams.size()));
                for (uint32_t p : mn.typeParams) o.U30(p);
                break;
            default: break; // RTQNameL(A): nothing
        }
    });
    // Methods, metadata, instances, scripts and bodies have no implicit entry, so their counts are
    // the plain vector sizes.
    o.U30(static_cast<uint32_t>(abc.methods.size()));
    for (const AbcMethod& m : abc.methods) {
        // The parameter count comes before the return type. Parameter names come only at the end,
        // and only when HasParamNames is set.
        o.U30(static_cast<uint32_t>(m.paramTypes.size()));
        o.U30(m.returnType);
        for (uint32_t p : m.paramTypes) o.U30(p);
        o.U30(m.name);
        o.U8(m.flags);
        if (m.flags & method_flag::HasOptional) {
            o.U30(static_cast<uint32_t>(m.options.size()));
            for (const AbcValue& v : m.options) {
                o.U30(v.index);
                o.U8(v.kind);
            }
        }
        // Writes exactly one name per parameter type. Missing names become 0 and extra names are
        // dropped, so the count always matches the parameter count written above.
        if (m.flags & method_flag::HasParamNames)
            for (size_t i = 0; i < m.paramTypes.size(); ++i) o.U30(i < m.paramNames.size() ? m.paramNames[i] : 0);
    }
    o.U30(static_cast<uint32_t>(abc.metadata.size()));
    for (const AbcMetadata& md : abc.metadata) {
        o.U30(md.name);
        o.U30(static_cast<uint32_t>(md.items.size()));
        // All keys first, then all values, as two parallel lists.
        for (const auto& item : md.items) o.U30(item.first);
        for (const auto& item : md.items) o.U30(item.second);
    }
    o.U30(static_cast<uint32_t>(abc.instances.size()));
    for (const AbcInstance& in : abc.instances) {
        o.U30(in.name);
        o.U30(in.superName);
        o.U8(in.flags);
        // The protected namespace is present only when its flag bit is set.
        if (in.flags & instance_flag::ProtectedNs) o.U30(in.protectedNs);
        o.U30(static_cast<uint32_t>(in.interfaces.size()));
        for (uint32_t i : in.interfaces) o.U30(i);
        o.U30(in.init);
        o.Traits(in.traits);
    }
    // No count is written for classes. Their number is the instance count written above, so the
    // two vectors must have equal length.
    for (const AbcClass& c : abc.classes) {
        o.U30(c.init);
        o.Traits(c.traits);
    }
    o.U30(static_cast<uint32_t>(abc.scripts.size()));
    for (const AbcScript& s : abc.scripts) {
        o.U30(s.init);
        o.Traits(s.traits);
    }
    o.U30(static_cast<uint32_t>(abc.bodies.size()));
    for (const AbcMethodBody& b : abc.bodies) {
        o.U30(b.method);
        o.U30(b.maxStack);
        o.U30(b.localCount);
        o.U30(b.initScopeDepth);
        o.U30(b.maxScopeDepth);
        // Code length prefix, then the bytecode copied as stored.
        o.U30(static_cast<uint32_t>(b.code.size()));
        o.Bytes(b.code.data(), b.code.size());
        o.U30(static_cast<uint32_t>(b.exceptions.size()));
        for (const AbcException& e : b.exceptions) {
            o.U30(e.from);
            o.U30(e.to);
            o.U30(e.target);
            o.U30(e.type);
            o.U30(e.varName);
        }
        o.Traits(b.traits);
    }
    return o.Take();
}

} // namespace tarnel::as3

#pragma once
// A small assembler with labels for method bodies, and a one-call way to
// decompile a body built in code.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "as3/abc_builder.h"
#include "engine/as3/as3_decompile.h"

namespace tarnel::as3::test {

class Asm {
public:
    Asm& Op(uint8_t opcode) {
        bytes_.push_back(opcode);
        return *this;
    }
    Asm& U8(uint8_t v) { return Op(v); }
    Asm& U30(uint32_t v) {
        do {
            uint8_t b = v & 0x7F;
            v >>= 7;
            bytes_.push_back(v ? (b | 0x80) : b);
        } while (v);
        return *this;
    }
    Asm& Op(uint8_t opcode, uint32_t a) { return Op(opcode).U30(a); }
    Asm& Op(uint8_t opcode, uint32_t a, uint32_t b) { return Op(opcode).U30(a).U30(b); }
    // A branch or jump to a label; offsets count from the end of the instruction.
    Asm& Branch(uint8_t opcode, const std::string& label) {
        Op(opcode);
        fixups_.push_back({bytes_.size(), bytes_.size() + 3, label});
        return S24(0);
    }
    Asm& Label(const std::string& name) {
        labels_[name] = bytes_.size();
        return *this;
    }
    // lookupswitch: offsets count from the lookupswitch itself.
    Asm& Switch(const std::string& defaultLabel, const std::vector<std::string>& cases) {
        const size_t base = bytes_.size();
        Op(0x1B);
        fixups_.push_back({bytes_.size(), base, defaultLabel});
        S24(0);
        U30(static_cast<uint32_t>(cases.size() - 1));
        for (const std::string& c : cases) {
            fixups_.push_back({bytes_.size(), base, c});
            S24(0);
        }
        return *this;
    }
    Asm& S24(int32_t v) {
        auto u = static_cast<uint32_t>(v);
        bytes_.push_back(static_cast<uint8_t>(u));
        bytes_.push_back(static_cast<uint8_t>(u >> 8));
        bytes_.push_back(static_cast<uint8_t>(u >> 16));
        return *this;
    }
    size_t Size() const { return bytes_.size(); }
    size_t Offset(const std::string& label) const {
        auto it = labels_.find(label);
        return it == labels_.end() ? 0 : it->second;
    }
    std::vector<AbcException> exceptions; // for the body the code goes into
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out = bytes_;
        for (const Fixup& f : fixups_) {
            auto it = labels_.find(f.label);
            int32_t v = it == labels_.end() ? 0 : static_cast<int32_t>(it->second) - static_cast<int32_t>(f.base);
            auto u = static_cast<uint32_t>(v);
            out[f.at] = static_cast<uint8_t>(u);
            out[f.at + 1] = static_cast<uint8_t>(u >> 8);
            out[f.at + 2] = static_cast<uint8_t>(u >> 16);
        }
        return out;
    }

private:
    struct Fixup {
        size_t at, base;
        std::string label;
    };
    std::vector<uint8_t> bytes_;
    std::vector<Fixup> fixups_;
    std::map<std::string, size_t> labels_;
};

// Adds a method with the given parameter types and code to b; returns its index.
inline uint32_t AddMethod(AbcBuilder& b, std::vector<uint32_t> paramTypes, const Asm& code, uint8_t flags = 0) {
    uint32_t m = b.Method(std::move(paramTypes), 0, flags);
    b.Body(m, code.Bytes());
    b.abc.bodies.back().localCount = 400;
    b.abc.methods[m].body = static_cast<uint32_t>(b.abc.bodies.size() - 1);
    return m;
}

inline BodyText Decompile(AbcBuilder& b, uint32_t method) { return DecompileMethodBody(b.abc, method, 0); }

} // namespace tarnel::as3::test

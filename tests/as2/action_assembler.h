/*
 * Builds action bytes for tests through a fluent Asm whose calls append to one byte buffer. Push
 * operands are Value records made by the short helpers, each a type byte followed by its payload.
 * Branches, block-sized actions and try blocks write zero placeholders and record where they sit,
 * while labels record byte offsets. Bytes resolves every placeholder against the labels in a copy
 * and appends a closing zero byte, so a label may be defined before or after the actions that use
 * it.
 */
#pragma once
// A small assembler for action lists in tests: actions by code, push values,
// and branches and block sizes by label, resolved when the bytes are taken.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tarnel::as2::test {

// A push operand is a type byte and its payload. The default, type 3 with no payload, is what
// Undef makes.
struct Value {
    uint8_t type = 3;
    std::vector<uint8_t> payload;
};

// The string's bytes followed by a zero terminator.
inline Value S(const std::string& s) {
    Value v{0, {s.begin(), s.end()}};
    v.payload.push_back(0);
    return v;
}
// The float's bit pattern, low byte first.
inline Value F(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return {1, {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)}};
}
inline Value Null() { return {2, {}}; }
inline Value Undef() { return {3, {}}; }
inline Value R(uint8_t r) { return {4, {r}}; }
inline Value B(bool b) { return {5, {uint8_t(b ? 1 : 0)}}; }
// The high 32-bit half is written before the low half, and each half is written low byte first.
inline Value D(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    const uint32_t hi = uint32_t(bits >> 32), lo = uint32_t(bits);
    return {6,
            {uint8_t(hi), uint8_t(hi >> 8), uint8_t(hi >> 16), uint8_t(hi >> 24), uint8_t(lo), uint8_t(lo >> 8),
             uint8_t(lo >> 16), uint8_t(lo >> 24)}};
}
inline Value I(int32_t i) {
    const uint32_t u = uint32_t(i);
    return {7, {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)}};
}
inline Value C(uint8_t index) { return {8, {index}}; }

class Asm {
public:
    // A short action, or a long one with raw operands.
    Asm& Op(uint8_t code, std::vector<uint8_t> operands = {}) {
        // Codes from 0x80 up carry a two-byte little-endian operand length; below that, the
        // operands are dropped. For example, Op(0x87, {1}) yields 87 01 00 01.
        bytes_.push_back(code);
        if (code >= 0x80) {
            bytes_.push_back(uint8_t(operands.size()));
            bytes_.push_back(uint8_t(operands.size() >> 8));
            bytes_.insert(bytes_.end(), operands.begin(), operands.end());
        }
        return *this;
    }
    // All the values go into one push action, in the order given.
    Asm& Push(std::initializer_list<Value> values) {
        std::vector<uint8_t> ops;
        for (const Value& v : values) {
            ops.push_back(v.type);
            ops.insert(ops.end(), v.payload.begin(), v.payload.end());
        }
        return Op(0x96, ops);
    }
    // Marks the offset of the next action; defining the same name again moves the mark.
    Asm& Label(const std::string& name) {
        labels_[name] = bytes_.size();
        return *this;
    }
    Asm& Jump(const std::string& label) { return Branch(0x99, label); }
    Asm& If(const std::string& label) { return Branch(0x9D, label); }
    Asm& StoreRegister(uint8_t r) { return Op(0x87, {r}); }
    Asm& Constants(const std::vector<std::string>& strings) {
        // The string count comes first, as two bytes with the low byte first.
        std::vector<uint8_t> ops{uint8_t(strings.size()), uint8_t(strings.size() >> 8)};
        for (const std::string& s : strings) {
            ops.insert(ops.end(), s.begin(), s.end());
            ops.push_back(0);
        }
        return Op(0x88, ops);
    }
    Asm& GotoFrame(uint16_t f) { return Op(0x81, {uint8_t(f), uint8_t(f >> 8)}); }
    Asm& SetTarget(const std::string& t) {
        std::vector<uint8_t> ops(t.begin(), t.end());
        ops.push_back(0);
        return Op(0x8B, ops);
    }
    Asm& WaitForFrame(uint16_t frame, uint8_t skip) { return Op(0x8A, {uint8_t(frame), uint8_t(frame >> 8), skip}); }
    // with, up to the label.
    Asm& With(const std::string& end) {
        // The two-byte block size stays zero until Bytes sets it to the label's offset minus the
        // end of this action.
        Op(0x94, {0, 0});
        sizes_.push_back({bytes_.size() - 2, bytes_.size(), end});
        return *this;
    }
    Asm& DefineFunction(const std::string& name, const std::vector<std::string>& params, const std::string& end) {
        std::vector<uint8_t> ops(name.begin(), name.end());
        ops.push_back(0);
        ops.push_back(uint8_t(params.size()));
        ops.push_back(uint8_t(params.size() >> 8));
        for (const std::string& p : params) {
            ops.insert(ops.end(), p.begin(), p.end());
            ops.push_back(0);
        }
        // These two zero bytes are the placeholder for the body size, filled in from the end
        // label.
        ops.push_back(0);
        ops.push_back(0);
        Op(0x9B, ops);
        sizes_.push_back({bytes_.size() - 2, bytes_.size(), end});
        return *this;
    }
    // flags: preloadParent 0x8000 ... preloadThis 0x0100, preloadGlobal 0x0001.
    Asm& DefineFunction2(const std::string& name, uint8_t registers, uint16_t flags,
                         const std::vector<std::pair<uint8_t, std::string>>& params, const std::string& end) {
        std::vector<uint8_t> ops(name.begin(), name.end());
        ops.push_back(0);
        ops.push_back(uint8_t(params.size()));
        ops.push_back(uint8_t(params.size() >> 8));
        ops.push_back(registers);
        // The flags are written high byte first, unlike the other 16-bit fields here.
        ops.push_back(uint8_t(flags >> 8));
        ops.push_back(uint8_t(flags));
        for (const auto& [reg, p] : params) {
            ops.push_back(reg);
            ops.insert(ops.end(), p.begin(), p.end());
            ops.push_back(0);
        }
        ops.push_back(0);
        ops.push_back(0);
        Op(0x8E, ops);
        sizes_.push_back({bytes_.size() - 2, bytes_.size(), end});
        return *this;
    }
    // try with a catch name (empty: no catch block) and optional finally, sized by labels.
    Asm& Try(const std::string& catchName, bool hasFinally, const std::string& tryEnd, const std::string& catchEnd,
             const std::string& finallyEnd) {
        // Flag 1 marks a catch block and flag 2 a finally block; the six zeros are the
        // placeholders for the three block sizes.
        const uint8_t flags = uint8_t((catchName.empty() ? 0 : 1) | (hasFinally ? 2 : 0));
        std::vector<uint8_t> ops{flags, 0, 0, 0, 0, 0, 0};
        ops.insert(ops.end(), catchName.begin(), catchName.end());
        ops.push_back(0);
        return TryWith(ops, tryEnd, catchEnd, finallyEnd);
    }
    // try whose catch block finds the thrown value in a register.
    Asm& TryRegister(uint8_t reg, const std::string& tryEnd, const std::string& catchEnd,
                     const std::string& finallyEnd) {
        // Flags 5 and a register byte take the place of Try's flags and catch name.
        return TryWith({5, 0, 0, 0, 0, 0, 0, reg}, tryEnd, catchEnd, finallyEnd);
    }
    Asm& TryWith(const std::vector<uint8_t>& ops, const std::string& tryEnd, const std::string& catchEnd,
                 const std::string& finallyEnd) {
        Op(0x8F, ops);
        // at points at the flags byte, so the three sizes sit at at+1, at+3 and at+5.
        const size_t at = bytes_.size() - ops.size();
        tries_.push_back({at, bytes_.size(), tryEnd, catchEnd, finallyEnd});
        return *this;
    }

    // Works on a copy, so it can be called again after more actions are added. An undefined label
    // makes labels_.at throw std::out_of_range.
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out = bytes_;
        // Offsets count from the end of the branching action. A Jump placed right after its label
        // is 5 bytes long, so the offset is -5, written as FB FF.
        for (const auto& b : branches_) Put(out, b.at, int64_t(labels_.at(b.label)) - int64_t(b.next));
        for (const auto& s : sizes_) Put(out, s.at, int64_t(labels_.at(s.label)) - int64_t(s.next));
        for (const auto& t : tries_) {
            const size_t a = labels_.at(t.tryEnd), b = labels_.at(t.catchEnd), c = labels_.at(t.finallyEnd);
            Put(out, t.at + 1, int64_t(a) - int64_t(t.next));
            // The catch size runs from tryEnd to catchEnd and the finally size from catchEnd to
            // finallyEnd, so the three labels must come in that order.
            Put(out, t.at + 3, int64_t(b) - int64_t(a));
            Put(out, t.at + 5, int64_t(c) - int64_t(b));
        }
        // A zero byte closes the action list.
        out.push_back(0);
        return out;
    }

private:
    // at is the placeholder's offset and next is the offset just past its action.
    struct Fix {
        size_t at, next;
        std::string label;
    };
    struct TryFix {
        size_t at, next;
        std::string tryEnd, catchEnd, finallyEnd;
    };
    Asm& Branch(uint8_t code, const std::string& label) {
        Op(code, {0, 0});
        branches_.push_back({bytes_.size() - 2, bytes_.size(), label});
        return *this;
    }
    // Only the low 16 bits are kept, low byte first, so negative offsets come out in two's
    // complement.
    static void Put(std::vector<uint8_t>& out, size_t at, int64_t v) {
        out[at] = uint8_t(v);
        out[at + 1] = uint8_t(v >> 8);
    }
    std::vector<uint8_t> bytes_;
    std::map<std::string, size_t> labels_;
    std::vector<Fix> branches_, sizes_;
    std::vector<TryFix> tries_;
};

} // namespace tarnel::as2::test

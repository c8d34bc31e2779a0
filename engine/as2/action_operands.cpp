/*
 * Decodes the operand bytes of individual actions into typed structures: pushed values, constant
 * pools, URLs, frame waits, gotos, function definitions, try blocks, branch offsets and registers.
 * Every reader goes through OperandReader. Its fixed-size reads are little-endian, and it marks a
 * sticky failure when a read runs out of bytes. Each Read function reads its fields in wire order
 * and then reports whether any read failed, so it can fill some fields before returning false.
 * Strings are NUL-terminated and pass through ActionText, which turns pre-version-6 byte strings
 * into UTF-8.
 */
#include "engine/as2/action_operands.h"

#include <cstring>

namespace tarnel::as2 {

// Files from version 6 on hold UTF-8 and are copied byte for byte. Older files hold one byte per
// character; each byte of 0x80 or above is treated as a code point from U+0080 to U+00FF and
// written as two UTF-8 bytes.
std::string ActionText(std::span<const uint8_t> raw, uint8_t swfVersion) {
    if (swfVersion >= 6) return std::string(raw.begin(), raw.end());
    std::string out;
    out.reserve(raw.size());
    for (uint8_t c : raw) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Example: 0xE9 becomes 0xC3 (0xC0 | 0xE9 >> 6 = 0xC0 | 3) followed by 0xA9 (0x80 |
            // 0x29).
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

uint8_t OperandReader::U8() {
    // At the end, the read returns 0, sets the sticky failure flag and leaves pos_ where it is.
    if (pos_ >= bytes_.size()) {
        failed_ = true;
        return 0;
    }
    return bytes_[pos_++];
}

uint16_t OperandReader::U16() {
    // size() - pos_ is unsigned and wraps if pos_ were past the end, so the second test covers
    // that case. On failure pos_ moves to the end of the bytes, and later reads fail as well.
    if (bytes_.size() - pos_ < 2 || pos_ > bytes_.size()) {
        failed_ = true;
        pos_ = bytes_.size();
        return 0;
    }
    // Little-endian: the bytes 0x34 0x12 give 0x1234.
    uint16_t v = static_cast<uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
}

uint32_t OperandReader::U32() {
    if (bytes_.size() - pos_ < 4 || pos_ > bytes_.size()) {
        failed_ = true;
        pos_ = bytes_.size();
        return 0;
    }
    uint32_t v = 0;
    // Takes the highest byte first, so the bytes 0x78 0x56 0x34 0x12 give 0x12345678.
    for (int i = 3; i >= 0; --i) v = (v << 8) | bytes_[pos_ + static_cast<size_t>(i)];
    pos_ += 4;
    return v;
}

// Reads up to the next NUL. A string with no terminator before the end fails and returns empty. A
// NUL at pos_ gives an empty string and consumes that one byte.
std::string OperandReader::String() {
    size_t end = pos_;
    while (end < bytes_.size() && bytes_[end] != 0) ++end;
    if (end >= bytes_.size()) {
        failed_ = true;
        pos_ = bytes_.size();
        return {};
    }
    std::string s = ActionText(bytes_.subspan(pos_, end - pos_), version_);
    // Skips the terminator so the next read starts after it.
    pos_ = end + 1;
    return s;
}

// The operands are a run of values, each a type byte followed by its payload, read until the bytes
// run out. Values decoded before a failure stay in out, which is appended to and not cleared.
bool ReadPushValues(std::span<const uint8_t> ops, uint8_t swfVersion, std::vector<PushValue>& out) {
    OperandReader r(ops, swfVersion);
    while (!r.AtEnd()) {
        PushValue v;
        const uint8_t type = r.U8();
        // A type byte above 9 has no case below, so the whole list is rejected.
        if (type > 9) return false;
        v.type = static_cast<PushType>(type);
        switch (v.type) {
            case PushType::String: v.text = r.String(); break;
            case PushType::Float: {
                // The 32-bit pattern is reinterpreted as an IEEE float and widened to the double
                // in number.
                uint32_t bits = r.U32();
                float f;
                std::memcpy(&f, &bits, sizeof f);
                v.number = f;
                break;
            }
            case PushType::Null:
            case PushType::Undefined: break;
            case PushType::Register: v.reg = r.U8(); break;
            case PushType::Boolean: v.boolean = r.U8() != 0; break;
            case PushType::Double: {
                // Two little-endian words, the high word first.
                uint64_t high = r.U32();
                uint64_t low = r.U32();
                uint64_t bits = (high << 32) | low;
                std::memcpy(&v.number, &bits, sizeof v.number);
                break;
            }
            case PushType::Integer: v.integer = static_cast<int32_t>(r.U32()); break;
            case PushType::Constant8: v.index = r.U8(); break;
            case PushType::Constant16: v.index = r.U16(); break;
        }
        // Checked after the payload, so a value whose payload was cut short is not pushed.
        if (r.Failed()) return false;
        out.push_back(std::move(v));
    }
    return true;
}

bool ReadConstantPool(std::span<const uint8_t> ops, uint8_t swfVersion, std::vector<std::string>& out) {
    OperandReader r(ops, swfVersion);
    // A 16-bit count followed by that many strings. out is cleared only after the count is read.
    const uint16_t count = r.U16();
    out.clear();
    // Stops at the first string that fails. A count larger than the strings the bytes hold returns
    // false and keeps the strings read so far.
    for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
        std::string s = r.String();
        if (r.Failed()) break;
        out.push_back(std::move(s));
    }
    return !r.Failed();
}

// Two consecutive strings: the URL, then the target, which may be empty.
bool ReadGetUrl(std::span<const uint8_t> ops, uint8_t swfVersion, GetUrlOperands& out) {
    OperandReader r(ops, swfVersion);
    out.url = r.String();
    out.target = r.String();
    return !r.Failed();
}

// A 16-bit frame index, then a byte that counts the actions to skip. The version passed is used
// only by String, which this reader does not call.
bool ReadWaitForFrame(std::span<const uint8_t> ops, WaitForFrameOperands& out) {
    OperandReader r(ops, 6);
    out.frame = r.U16();
    out.skip = r.U8();
    return !r.Failed();
}

// Only the skip count is in the operands. The frame comes from the stack, so frame is set to 0
// here.
bool ReadWaitForFrame2(std::span<const uint8_t> ops, WaitForFrameOperands& out) {
    OperandReader r(ops, 6);
    out.frame = 0;
    out.skip = r.U8();
    return !r.Failed();
}

bool ReadGetUrl2(std::span<const uint8_t> ops, GetUrl2Operands& out) {
    OperandReader r(ops, 6);
    // Bits 0–1 hold the method (0 none, 1 GET, 2 POST), bit 6 loadTarget and bit 7 loadVariables.
    // Bits 2–5 are not read.
    const uint8_t b = r.U8();
    out.method = static_cast<uint8_t>(b & 0x03);
    out.loadTarget = (b & 0x40) != 0;
    out.loadVariables = (b & 0x80) != 0;
    return !r.Failed();
}

bool ReadGotoFrame2(std::span<const uint8_t> ops, GotoFrame2Operands& out) {
    OperandReader r(ops, 6);
    const uint8_t b = r.U8();
    out.hasSceneBias = (b & 0x02) != 0;
    out.play = (b & 0x01) != 0;
    // The 16-bit bias is present only when flag bit 1 is set. Otherwise it is 0 and nothing more
    // is read.
    out.sceneBias = out.hasSceneBias ? r.U16() : 0;
    return !r.Failed();
}

bool ReadDefineFunction(std::span<const uint8_t> ops, uint8_t swfVersion, FunctionOperands& out) {
    OperandReader r(ops, swfVersion);
    // Reset first, so fields from an earlier call do not carry over after a partial read.
    out = FunctionOperands{};
    out.name = r.String();
    const uint16_t count = r.U16();
    for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
        FunctionParameter p;
        p.name = r.String();
        // A parameter whose name fails is dropped. The loop then stops, and the codeSize read that
        // follows fails too.
        if (!r.Failed()) out.parameters.push_back(std::move(p));
    }
    out.codeSize = r.U16();
    return !r.Failed();
}

bool ReadDefineFunction2(std::span<const uint8_t> ops, uint8_t swfVersion, FunctionOperands& out) {
    OperandReader r(ops, swfVersion);
    out = FunctionOperands{};
    out.v2 = true;
    out.name = r.String();
    const uint16_t count = r.U16();
    // After the parameter count come the register count, a flags byte, and a byte of which only
    // bit 0, the global preload, is kept.
    out.registerCount = r.U8();
    out.flags = r.U8();
    out.preloadGlobal = (r.U8() & 0x01) != 0;
    for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
        FunctionParameter p;
        // In this form each parameter is a register byte followed by its name.
        p.reg = r.U8();
        p.name = r.String();
        if (!r.Failed()) out.parameters.push_back(std::move(p));
    }
    out.codeSize = r.U16();
    return !r.Failed();
}

bool ReadTry(std::span<const uint8_t> ops, uint8_t swfVersion, TryOperands& out) {
    OperandReader r(ops, swfVersion);
    const uint8_t flags = r.U8();
    // Flag bit 2 chooses where the caught value goes, bit 1 marks a finally part and bit 0 a catch
    // part.
    out.catchInRegister = (flags & 0x04) != 0;
    out.hasFinally = (flags & 0x02) != 0;
    out.hasCatch = (flags & 0x01) != 0;
    out.trySize = r.U16();
    out.catchSize = r.U16();
    out.finallySize = r.U16();
    // Exactly one of catchRegister and catchName is read. The other keeps whatever value out
    // already had.
    if (out.catchInRegister) {
        out.catchRegister = r.U8();
    } else {
        out.catchName = r.String();
    }
    return !r.Failed();
}

bool ReadU16(std::span<const uint8_t> ops, uint16_t& out) {
    OperandReader r(ops, 6);
    out = r.U16();
    return !r.Failed();
}

// The offset is signed: the bytes 0xFB 0xFF give 0xFFFB, which is -5.
bool ReadBranchOffset(std::span<const uint8_t> ops, int16_t& out) {
    uint16_t v = 0;
    if (!ReadU16(ops, v)) return false;
    out = static_cast<int16_t>(v);
    return true;
}

bool ReadRegisterNumber(std::span<const uint8_t> ops, uint8_t& out) {
    OperandReader r(ops, 6);
    out = r.U8();
    return !r.Failed();
}

bool ReadStringOperand(std::span<const uint8_t> ops, uint8_t swfVersion, std::string& out) {
    OperandReader r(ops, swfVersion);
    out = r.String();
    return !r.Failed();
}

} // namespace tarnel::as2

/*
 * Decodes and encodes the operand bytes of long actions. Every decoder builds an OperandReader
 * over the operand span and reads all its fields unguarded. The reader's failed flag stays set
 * after the first short read, so each decoder checks Failed() only once at the end. Strings pass
 * through ActionText when read and StoredActionText when written, so the SWF version chooses
 * between UTF-8 and Latin-1 on both sides. ReadActionOperands and WriteActionOperands dispatch on
 * the action code to one typed form of the ActionOperands variant and back.
 */
#include "engine/core/action_operands.h"

#include <cstring>

#include "engine/core/action_record.h"

namespace tarnel {

// From version 6 the bytes are already UTF-8 and are copied as they are. Before that each byte is
// one Latin-1 code point: below 0x80 it stays one byte, above it becomes two, e.g. 0xE9 gives 0xC3
// (0xC0 | 3) then 0xA9 (0x80 | 0x29).
std::string ActionText(std::span<const uint8_t> raw, uint8_t swfVersion) {
    if (swfVersion >= 6) return std::string(raw.begin(), raw.end());
    std::string out;
    out.reserve(raw.size());
    for (uint8_t c : raw) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// On a read past the end it returns 0 and sets the failed flag, which stays set for every later
// read.
uint8_t OperandReader::U8() {
    if (pos_ >= bytes_.size()) {
        failed_ = true;
        return 0;
    }
    return bytes_[pos_++];
}

uint16_t OperandReader::U16() {
    // Tests the remaining count without adding to pos_. A failed read moves pos_ to the end, so
    // AtEnd() is true afterwards and a push loop stops.
    if (bytes_.size() - pos_ < 2 || pos_ > bytes_.size()) {
        failed_ = true;
        pos_ = bytes_.size();
        return 0;
    }
    // Little-endian: bytes 34 12 give 0x1234.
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
    // Builds from the last byte down, so bytes 01 02 03 04 give 0x04030201.
    for (int i = 3; i >= 0; --i) v = (v << 8) | bytes_[pos_ + static_cast<size_t>(i)];
    pos_ += 4;
    return v;
}

std::string OperandReader::String() {
    size_t end = pos_;
    while (end < bytes_.size() && bytes_[end] != 0) ++end;
    // With no NUL before the end, the partial text is dropped and an empty string is returned.
    if (end >= bytes_.size()) {
        failed_ = true;
        pos_ = bytes_.size();
        return {};
    }
    // Converts only the bytes before the NUL; pos_ then steps past the NUL itself.
    std::string s = ActionText(bytes_.subspan(pos_, end - pos_), version_);
    pos_ = end + 1;
    return s;
}

// Reads type-tagged values until the operands are used up. out is not cleared first, and each
// value is appended only after its own reads succeed.
bool ReadPushValues(std::span<const uint8_t> ops, uint8_t swfVersion, std::vector<PushValue>& out) {
    OperandReader r(ops, swfVersion);
    while (!r.AtEnd()) {
        PushValue v;
        const uint8_t type = r.U8();
        // Tags above 9 have no PushType, so decoding stops rather than guessing how many bytes the
        // value takes.
        if (type > 9) return false;
        v.type = static_cast<PushType>(type);
        switch (v.type) {
            case PushType::String: v.text = r.String(); break;
            case PushType::Float: {
                // The four bytes are a float's bit pattern, widened into number so that
                // AppendPushValue can narrow it back to the same bits.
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
                // Example: 1.0 has bits 0x3FF0000000000000 and is stored as 00 00 F0 3F 00 00 00
                // 00, so high is 0x3FF00000 and low is 0.
                uint64_t bits = (high << 32) | low;
                std::memcpy(&v.number, &bits, sizeof v.number);
                break;
            }
            case PushType::Integer: v.integer = static_cast<int32_t>(r.U32()); break;
            case PushType::Constant8: v.index = r.U8(); break;
            case PushType::Constant16: v.index = r.U16(); break;
        }
        // Checked after the switch, so a value whose reads ran out is dropped instead of being
        // pushed with zeros.
        if (r.Failed()) return false;
        out.push_back(std::move(v));
    }
    return true;
}

// Reads a 16-bit count, then that many NUL-terminated strings. If the count itself is cut short it
// reads as 0, the loop does not run, and the result is false with out empty. Bytes left after the
// last string are not checked.
bool ReadConstantPool(std::span<const uint8_t> ops, uint8_t swfVersion, std::vector<std::string>& out) {
    OperandReader r(ops, swfVersion);
    const uint16_t count = r.U16();
    out.clear();
    for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
        std::string s = r.String();
        if (r.Failed()) break;
        out.push_back(std::move(s));
    }
    return !r.Failed();
}

bool ReadGetUrl(std::span<const uint8_t> ops, uint8_t swfVersion, GetUrlOperands& out) {
    OperandReader r(ops, swfVersion);
    out.url = r.String();
    out.target = r.String();
    return !r.Failed();
}

bool ReadWaitForFrame(std::span<const uint8_t> ops, WaitForFrameOperands& out) {
    // Version 6 is passed only because the reader needs one; no strings are read here.
    OperandReader r(ops, 6);
    out.frame = r.U16();
    out.skip = r.U8();
    return !r.Failed();
}

bool ReadWaitForFrame2(std::span<const uint8_t> ops, WaitForFrameOperands& out) {
    OperandReader r(ops, 6);
    // This form stores no frame number, so frame is zeroed and only the skip count is read.
    out.frame = 0;
    out.skip = r.U8();
    return !r.Failed();
}

bool ReadGetUrl2(std::span<const uint8_t> ops, GetUrl2Operands& out) {
    OperandReader r(ops, 6);
    const uint8_t b = r.U8();
    // Bits 0x3C are not kept, so WriteGetUrl2 writes them as 0.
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
    // The scene bias follows the flag byte only when bit 0x02 is set. Otherwise no more bytes are
    // read and the bias is 0.
    out.sceneBias = out.hasSceneBias ? r.U16() : 0;
    return !r.Failed();
}

bool ReadDefineFunction(std::span<const uint8_t> ops, uint8_t swfVersion, FunctionOperands& out) {
    OperandReader r(ops, swfVersion);
    // Resetting out first means nothing from an earlier call survives, even when this call fails.
    out = FunctionOperands{};
    out.name = r.String();
    const uint16_t count = r.U16();
    for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
        FunctionParameter p;
        p.name = r.String();
        // A parameter whose name runs past the end is not added. The loop then stops because
        // Failed() is set.
        if (!r.Failed()) out.parameters.push_back(std::move(p));
    }
    // Read even after a failure; it then gives 0 and the call returns false.
    out.codeSize = r.U16();
    return !r.Failed();
}

bool ReadDefineFunction2(std::span<const uint8_t> ops, uint8_t swfVersion, FunctionOperands& out) {
    OperandReader r(ops, swfVersion);
    out = FunctionOperands{};
    out.v2 = true;
    out.name = r.String();
    const uint16_t count = r.U16();
    out.registerCount = r.U8();
    out.flags = r.U8();
    // Only bit 0x01 of this third byte is kept, so the writer stores it back as exactly 1 or 0.
    out.preloadGlobal = (r.U8() & 0x01) != 0;
    for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
        FunctionParameter p;
        // Each defineFunction2 parameter is a register byte followed by its name.
        p.reg = r.U8();
        p.name = r.String();
        if (!r.Failed()) out.parameters.push_back(std::move(p));
    }
    out.codeSize = r.U16();
    return !r.Failed();
}

bool ReadTry(std::span<const uint8_t> ops, uint8_t swfVersion, TryOperands& out) {
    OperandReader r(ops, swfVersion);
    // Only bits 0x04, 0x02 and 0x01 are taken from the flag byte.
    const uint8_t flags = r.U8();
    out.catchInRegister = (flags & 0x04) != 0;
    out.hasFinally = (flags & 0x02) != 0;
    out.hasCatch = (flags & 0x01) != 0;
    out.trySize = r.U16();
    out.catchSize = r.U16();
    out.finallySize = r.U16();
    // Bit 0x04 alone chooses between one register byte and a NUL-terminated name, and one of them
    // is read even when hasCatch is false.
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

bool ReadBranchOffset(std::span<const uint8_t> ops, int16_t& out) {
    uint16_t v = 0;
    if (!ReadU16(ops, v)) return false;
    // Keeps the bit pattern as a signed value: 0xFFFB gives -5.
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

namespace {

// Low byte first: 0x1234 is written as 34 12.
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A NUL-terminated string (text a version cannot hold is cut where it fails).
void PutString(std::vector<uint8_t>& out, const std::string& text, uint8_t swfVersion) {
    // The result is not checked. When the text does not fit it stops at that character, the bytes
    // before it stay, and the NUL is still added, so the string is shortened rather than dropped.
    StoredActionText(text, swfVersion, out);
    out.push_back(0);
}

} // namespace

// Version 6 and later copy the UTF-8 bytes as they are. Before 6 each character is decoded and
// must be below 256 to fit one byte.
bool StoredActionText(const std::string& utf8, uint8_t swfVersion, std::vector<uint8_t>& out) {
    if (swfVersion >= 6) {
        out.insert(out.end(), utf8.begin(), utf8.end());
        return true;
    }
    // Latin-1: each character below 256 is one byte.
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        uint32_t cp = c;
        size_t len = 1;
        // A two-byte lead (0xC0..0xDF) with a byte after it is decoded: 0xC3 0xA9 gives 0xE9.
        // Leads from 0xE0 up start longer sequences, all above 0xFF. Any other byte is taken as
        // its own value.
        if (c >= 0xC0 && c < 0xE0 && i + 1 < utf8.size()) {
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            len = 2;
        } else if (c >= 0xE0) {
            cp = 0x100; // beyond Latin-1
        }
        // Stops at the first character over 0xFF, e.g. 0xC4 0x80 gives 0x100. Bytes already
        // appended for earlier characters stay in out.
        if (cp > 0xFF) return false;
        out.push_back(static_cast<uint8_t>(cp));
        i += len;
    }
    return true;
}

// Writes the tag byte, then the value in the layout ReadPushValues expects. Only the field that
// matches type is used.
void AppendPushValue(const PushValue& v, uint8_t swfVersion, std::vector<uint8_t>& out) {
    out.push_back(static_cast<uint8_t>(v.type));
    switch (v.type) {
        case PushType::String: PutString(out, v.text, swfVersion); break;
        case PushType::Float: {
            // Narrowed to float, so a Float value read by ReadPushValues comes back with the same
            // bits.
            const auto f = static_cast<float>(v.number);
            uint32_t bits;
            std::memcpy(&bits, &f, sizeof bits);
            PutU32(out, bits);
            break;
        }
        case PushType::Null:
        case PushType::Undefined: break;
        case PushType::Register: out.push_back(v.reg); break;
        case PushType::Boolean: out.push_back(v.boolean ? 1 : 0); break;
        case PushType::Double: {
            uint64_t bits;
            std::memcpy(&bits, &v.number, sizeof bits);
            // High word first, each word little-endian, in the order ReadPushValues reads them.
            PutU32(out, static_cast<uint32_t>(bits >> 32));
            PutU32(out, static_cast<uint32_t>(bits));
            break;
        }
        case PushType::Integer: PutU32(out, static_cast<uint32_t>(v.integer)); break;
        // Only the low byte of index is kept for Constant8.
        case PushType::Constant8: out.push_back(static_cast<uint8_t>(v.index)); break;
        case PushType::Constant16: PutU16(out, v.index); break;
    }
}

std::vector<uint8_t> WritePushValues(const std::vector<PushValue>& values, uint8_t swfVersion) {
    std::vector<uint8_t> out;
    for (const PushValue& v : values) AppendPushValue(v, swfVersion, out);
    return out;
}

std::vector<uint8_t> WriteConstantPool(const std::vector<std::string>& strings, uint8_t swfVersion) {
    std::vector<uint8_t> out;
    // The count is the vector size cut to 16 bits and comes before the strings.
    PutU16(out, static_cast<uint16_t>(strings.size()));
    for (const std::string& s : strings) PutString(out, s, swfVersion);
    return out;
}

std::vector<uint8_t> WriteGetUrl(const GetUrlOperands& op, uint8_t swfVersion) {
    std::vector<uint8_t> out;
    PutString(out, op.url, swfVersion);
    PutString(out, op.target, swfVersion);
    return out;
}

std::vector<uint8_t> WriteWaitForFrame(const WaitForFrameOperands& op) {
    std::vector<uint8_t> out;
    PutU16(out, op.frame);
    out.push_back(op.skip);
    return out;
}

// Just the skip byte; frame is not stored in this form.
std::vector<uint8_t> WriteWaitForFrame2(const WaitForFrameOperands& op) { return {op.skip}; }

std::vector<uint8_t> WriteGetUrl2(const GetUrl2Operands& op) {
    // The inverse of ReadGetUrl2: method in bits 0-1, and 0x40 and 0x80 for the two flags.
    return {static_cast<uint8_t>((op.method & 0x03) | (op.loadTarget ? 0x40 : 0) | (op.loadVariables ? 0x80 : 0))};
}

std::vector<uint8_t> WriteGotoFrame2(const GotoFrame2Operands& op) {
    std::vector<uint8_t> out{static_cast<uint8_t>((op.hasSceneBias ? 0x02 : 0) | (op.play ? 0x01 : 0))};
    if (op.hasSceneBias) PutU16(out, op.sceneBias);
    return out;
}

std::vector<uint8_t> WriteDefineFunction(const FunctionOperands& op, uint8_t swfVersion) {
    std::vector<uint8_t> out;
    PutString(out, op.name, swfVersion);
    PutU16(out, static_cast<uint16_t>(op.parameters.size()));
    // For defineFunction2 the count is followed by the register count, the flag byte, and a third
    // byte holding only preloadGlobal. Each parameter then gets its register byte before its name.
    if (op.v2) {
        out.push_back(op.registerCount);
        out.push_back(op.flags);
        out.push_back(op.preloadGlobal ? 1 : 0);
    }
    for (const FunctionParameter& p : op.parameters) {
        if (op.v2) out.push_back(p.reg);
        PutString(out, p.name, swfVersion);
    }
    // codeSize is written as stored; it is not recomputed from any body.
    PutU16(out, op.codeSize);
    return out;
}

std::vector<uint8_t> WriteTry(const TryOperands& op, uint8_t swfVersion) {
    std::vector<uint8_t> out{
        static_cast<uint8_t>((op.catchInRegister ? 0x04 : 0) | (op.hasFinally ? 0x02 : 0) | (op.hasCatch ? 0x01 : 0))};
    PutU16(out, op.trySize);
    PutU16(out, op.catchSize);
    PutU16(out, op.finallySize);
    // Uses the same choice as ReadTry: a register byte or a name, by catchInRegister.
    if (op.catchInRegister) out.push_back(op.catchRegister);
    else PutString(out, op.catchName, swfVersion);
    return out;
}

std::vector<uint8_t> WriteU16(uint16_t value) {
    std::vector<uint8_t> out;
    PutU16(out, value);
    return out;
}

// The cast keeps the bit pattern, so -5 is written as FB FF.
std::vector<uint8_t> WriteBranchOffset(int16_t offset) { return WriteU16(static_cast<uint16_t>(offset)); }

std::vector<uint8_t> WriteStringOperand(const std::string& text, uint8_t swfVersion) {
    std::vector<uint8_t> out;
    PutString(out, text, swfVersion);
    return out;
}

// Picks the typed form by code and fills it with that code's reader. out is assigned the form even
// when the reader fails, so a false return can come with partly filled operands. Codes not listed
// become monostate and return true, whatever their bytes.
bool ReadActionOperands(uint8_t code, std::span<const uint8_t> ops, uint8_t swfVersion, ActionOperands& out) {
    using namespace actioncode;
    bool ok = true;
    switch (code) {
        case If:
        case Jump: {
            BranchOperand b;
            ok = ReadBranchOffset(ops, b.offset);
            out = b;
            break;
        }
        case GotoFrame:
        case With: {
            U16Operand u;
            ok = ReadU16(ops, u.value);
            out = u;
            break;
        }
        case StoreRegister: {
            RegisterOperand r;
            ok = ReadRegisterNumber(ops, r.reg);
            out = r;
            break;
        }
        case GotoLabel:
        case SetTarget: {
            StringOperand s;
            ok = ReadStringOperand(ops, swfVersion, s.text);
            out = std::move(s);
            break;
        }
        case ConstantPool: {
            ConstantPoolOperands c;
            ok = ReadConstantPool(ops, swfVersion, c.strings);
            out = std::move(c);
            break;
        }
        case Push: {
            PushOperands p;
            ok = ReadPushValues(ops, swfVersion, p.values);
            out = std::move(p);
            break;
        }
        case GetUrl: {
            GetUrlOperands g;
            ok = ReadGetUrl(ops, swfVersion, g);
            out = std::move(g);
            break;
        }
        case GetUrl2: {
            GetUrl2Operands g;
            ok = ReadGetUrl2(ops, g);
            out = g;
            break;
        }
        case GotoFrame2: {
            GotoFrame2Operands g;
            ok = ReadGotoFrame2(ops, g);
            out = g;
            break;
        }
        case WaitForFrame:
        case WaitForFrame2: {
            WaitForFrameOperands w;
            // Both codes share one struct; the reader differs because only waitForFrame stores a
            // frame number.
            ok = code == WaitForFrame ? ReadWaitForFrame(ops, w) : ReadWaitForFrame2(ops, w);
            out = w;
            break;
        }
        case DefineFunction:
        case DefineFunction2: {
            FunctionOperands f;
            ok = code == DefineFunction ? ReadDefineFunction(ops, swfVersion, f)
                                        : ReadDefineFunction2(ops, swfVersion, f);
            out = std::move(f);
            break;
        }
        case Try: {
            TryOperands t;
            ok = ReadTry(ops, swfVersion, t);
            out = std::move(t);
            break;
        }
        default: out = std::monostate{}; break;
    }
    return ok;
}

namespace {

// The operands' bytes when they hold the form T, written by write(form).
template <typename T, typename Write>
bool WriteAs(const ActionOperands& operands, std::vector<uint8_t>& out, Write write) {
    // On a form mismatch out is left untouched and the call returns false.
    const T* form = std::get_if<T>(&operands);
    if (!form) return false;
    out = write(*form);
    return true;
}

} // namespace

// The mirror of ReadActionOperands: each code accepts only the form that reader produces and
// writes it with the matching writer.
bool WriteActionOperands(uint8_t code, const ActionOperands& operands, uint8_t swfVersion, std::vector<uint8_t>& out) {
    using namespace actioncode;
    const uint8_t v = swfVersion;
    // The form each code takes; a mismatch is the caller's mistake, not bytes to guess.
    switch (code) {
        case If:
        case Jump: return WriteAs<BranchOperand>(operands, out, [](auto& o) { return WriteBranchOffset(o.offset); });
        case GotoFrame:
        case With: return WriteAs<U16Operand>(operands, out, [](auto& o) { return WriteU16(o.value); });
        case StoreRegister:
            return WriteAs<RegisterOperand>(operands, out, [](auto& o) { return std::vector<uint8_t>{o.reg}; });
        case GotoLabel:
        case SetTarget:
            return WriteAs<StringOperand>(operands, out, [v](auto& o) { return WriteStringOperand(o.text, v); });
        case ConstantPool:
            return WriteAs<ConstantPoolOperands>(operands, out,
                                                 [v](auto& o) { return WriteConstantPool(o.strings, v); });
        case Push: return WriteAs<PushOperands>(operands, out, [v](auto& o) { return WritePushValues(o.values, v); });
        case GetUrl: return WriteAs<GetUrlOperands>(operands, out, [v](auto& o) { return WriteGetUrl(o, v); });
        case GetUrl2: return WriteAs<GetUrl2Operands>(operands, out, [](auto& o) { return WriteGetUrl2(o); });
        case GotoFrame2: return WriteAs<GotoFrame2Operands>(operands, out, [](auto& o) { return WriteGotoFrame2(o); });
        case WaitForFrame:
            return WriteAs<WaitForFrameOperands>(operands, out, [](auto& o) { return WriteWaitForFrame(o); });
        case WaitForFrame2:
            return WriteAs<WaitForFrameOperands>(operands, out, [](auto& o) { return WriteWaitForFrame2(o); });
        case DefineFunction:
        case DefineFunction2: {
            const auto* fn = std::get_if<FunctionOperands>(&operands);
            // Both codes use FunctionOperands, so v2 must also agree with the code. A v2 form
            // under DefineFunction, or a v1 form under DefineFunction2, is refused.
            if (!fn || fn->v2 != (code == DefineFunction2)) return false;
            out = WriteDefineFunction(*fn, v);
            return true;
        }
        case Try: return WriteAs<TryOperands>(operands, out, [v](auto& o) { return WriteTry(o, v); });
        // Codes without a typed form have no written operands, and only monostate is accepted for
        // them.
        default: out.clear(); return std::holds_alternative<std::monostate>(operands);
    }
}

} // namespace tarnel

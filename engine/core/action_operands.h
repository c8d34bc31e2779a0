#pragma once
// Operands of the long actions, decoded from a record's operand bytes, and
// their mirrored writers. Every read stays inside the operands; a decoder
// returns false when they end early. A writer gives back the bytes its reader
// took, for operands as compilers store them (flag bits the format leaves
// unused are not kept).
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace tarnel {

// Text of a stored string: UTF-8 from SWF 6 on, Latin-1 (converted to UTF-8) before.
std::string ActionText(std::span<const uint8_t> raw, uint8_t swfVersion);
// The other way: false when a version before 6 cannot hold the text in Latin-1.
bool StoredActionText(const std::string& utf8, uint8_t swfVersion, std::vector<uint8_t>& out);

// Little-endian reads over operand bytes; a read past the end sets failed.
class OperandReader {
public:
    OperandReader(std::span<const uint8_t> bytes, uint8_t swfVersion) : bytes_(bytes), version_(swfVersion) {}
    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    // A NUL-terminated string; fails (and returns "") when the NUL is missing.
    std::string String();
    bool Failed() const { return failed_; }
    bool AtEnd() const { return pos_ >= bytes_.size(); }
    size_t Position() const { return pos_; }

private:
    std::span<const uint8_t> bytes_;
    uint8_t version_;
    size_t pos_ = 0;
    bool failed_ = false;
};

enum class PushType : uint8_t {
    String = 0,
    Float = 1,
    Null = 2,
    Undefined = 3,
    Register = 4,
    Boolean = 5,
    Double = 6,
    Integer = 7,
    Constant8 = 8,
    Constant16 = 9,
};

struct PushValue {
    PushType type = PushType::Undefined;
    std::string text;     // String
    double number = 0;    // Float, Double
    int32_t integer = 0;  // Integer
    uint8_t reg = 0;      // Register
    bool boolean = false; // Boolean
    uint16_t index = 0;   // Constant8, Constant16
    bool operator==(const PushValue&) const = default;
};

// The values of a push record in order; false on an unknown type or a value
// cut short (the values before it stay in out).
bool ReadPushValues(std::span<const uint8_t> ops, uint8_t swfVersion, std::vector<PushValue>& out);

bool ReadConstantPool(std::span<const uint8_t> ops, uint8_t swfVersion, std::vector<std::string>& out);

struct GetUrlOperands {
    std::string url, target;
    bool operator==(const GetUrlOperands&) const = default;
};
bool ReadGetUrl(std::span<const uint8_t> ops, uint8_t swfVersion, GetUrlOperands& out);

struct WaitForFrameOperands {
    uint16_t frame = 0; // waitForFrame only
    uint8_t skip = 0;   // actions, not bytes
    bool operator==(const WaitForFrameOperands&) const = default;
};
bool ReadWaitForFrame(std::span<const uint8_t> ops, WaitForFrameOperands& out);
bool ReadWaitForFrame2(std::span<const uint8_t> ops, WaitForFrameOperands& out);

// The flag byte as compilers write it and players read it: the send method in
// the low two bits, 0x40 a movie clip target, 0x80 load variables.
struct GetUrl2Operands {
    uint8_t method = 0; // 0 none, 1 GET, 2 POST
    bool loadTarget = false;
    bool loadVariables = false;
    bool operator==(const GetUrl2Operands&) const = default;
};
bool ReadGetUrl2(std::span<const uint8_t> ops, GetUrl2Operands& out);

struct GotoFrame2Operands {
    bool play = false;
    bool hasSceneBias = false;
    uint16_t sceneBias = 0;
    bool operator==(const GotoFrame2Operands&) const = default;
};
bool ReadGotoFrame2(std::span<const uint8_t> ops, GotoFrame2Operands& out);

struct FunctionParameter {
    uint8_t reg = 0; // 0: not in a register (defineFunction: always 0)
    std::string name;
    bool operator==(const FunctionParameter&) const = default;
};

// defineFunction and defineFunction2.
struct FunctionOperands {
    std::string name;
    std::vector<FunctionParameter> parameters;
    uint16_t codeSize = 0;
    bool v2 = false;
    uint8_t registerCount = 0;
    // defineFunction2 flags as stored: first byte preloadParent (0x80) ... preloadThis (0x01).
    uint8_t flags = 0;
    bool preloadGlobal = false;
    bool PreloadParent() const { return flags & 0x80; }
    bool PreloadRoot() const { return flags & 0x40; }
    bool SuppressSuper() const { return flags & 0x20; }
    bool PreloadSuper() const { return flags & 0x10; }
    bool SuppressArguments() const { return flags & 0x08; }
    bool PreloadArguments() const { return flags & 0x04; }
    bool SuppressThis() const { return flags & 0x02; }
    bool PreloadThis() const { return flags & 0x01; }
    bool operator==(const FunctionOperands&) const = default;
};
bool ReadDefineFunction(std::span<const uint8_t> ops, uint8_t swfVersion, FunctionOperands& out);
bool ReadDefineFunction2(std::span<const uint8_t> ops, uint8_t swfVersion, FunctionOperands& out);

struct TryOperands {
    bool catchInRegister = false;
    bool hasFinally = false;
    bool hasCatch = false;
    uint16_t trySize = 0, catchSize = 0, finallySize = 0;
    std::string catchName;
    uint8_t catchRegister = 0;
    bool operator==(const TryOperands&) const = default;
};
bool ReadTry(std::span<const uint8_t> ops, uint8_t swfVersion, TryOperands& out);

// UI16 (gotoFrame, with) and SI16 (jump, if) operands.
bool ReadU16(std::span<const uint8_t> ops, uint16_t& out);
bool ReadBranchOffset(std::span<const uint8_t> ops, int16_t& out);
bool ReadRegisterNumber(std::span<const uint8_t> ops, uint8_t& out);
bool ReadStringOperand(std::span<const uint8_t> ops, uint8_t swfVersion, std::string& out);

// The writers, each the mirror of the reader of the same name.
void AppendPushValue(const PushValue& value, uint8_t swfVersion, std::vector<uint8_t>& out);
std::vector<uint8_t> WritePushValues(const std::vector<PushValue>& values, uint8_t swfVersion);
std::vector<uint8_t> WriteConstantPool(const std::vector<std::string>& strings, uint8_t swfVersion);
std::vector<uint8_t> WriteGetUrl(const GetUrlOperands& op, uint8_t swfVersion);
std::vector<uint8_t> WriteWaitForFrame(const WaitForFrameOperands& op);
std::vector<uint8_t> WriteWaitForFrame2(const WaitForFrameOperands& op);
std::vector<uint8_t> WriteGetUrl2(const GetUrl2Operands& op);
std::vector<uint8_t> WriteGotoFrame2(const GotoFrame2Operands& op);
// defineFunction or defineFunction2 after op.v2.
std::vector<uint8_t> WriteDefineFunction(const FunctionOperands& op, uint8_t swfVersion);
std::vector<uint8_t> WriteTry(const TryOperands& op, uint8_t swfVersion);
std::vector<uint8_t> WriteU16(uint16_t value);
std::vector<uint8_t> WriteBranchOffset(int16_t offset);
std::vector<uint8_t> WriteStringOperand(const std::string& text, uint8_t swfVersion);

// The operands of one action in typed form; which one follows from the code.
struct BranchOperand { // if, jump
    int16_t offset = 0;
    bool operator==(const BranchOperand&) const = default;
};
struct U16Operand { // gotoFrame, with (the body's size)
    uint16_t value = 0;
    bool operator==(const U16Operand&) const = default;
};
struct RegisterOperand { // storeRegister
    uint8_t reg = 0;
    bool operator==(const RegisterOperand&) const = default;
};
struct StringOperand { // gotoLabel, setTarget
    std::string text;
    bool operator==(const StringOperand&) const = default;
};
struct ConstantPoolOperands {
    std::vector<std::string> strings;
    bool operator==(const ConstantPoolOperands&) const = default;
};
struct PushOperands {
    std::vector<PushValue> values;
    bool operator==(const PushOperands&) const = default;
};
// monostate: a short action, or a long one this reader leaves as bytes.
using ActionOperands = std::variant<std::monostate, BranchOperand, U16Operand, RegisterOperand, StringOperand,
                                    ConstantPoolOperands, PushOperands, GetUrlOperands, GetUrl2Operands,
                                    GotoFrame2Operands, WaitForFrameOperands, FunctionOperands, TryOperands>;

// The typed operands of the action `code`; false when they are malformed.
bool ReadActionOperands(uint8_t code, std::span<const uint8_t> ops, uint8_t swfVersion, ActionOperands& out);
// Their bytes; false when the form does not belong to the code.
bool WriteActionOperands(uint8_t code, const ActionOperands& operands, uint8_t swfVersion, std::vector<uint8_t>& out);

} // namespace tarnel

#include "engine/as2/action_names.h"

#include <array>
#include <cstdio>

#include "engine/core/action_codes.h"

namespace tarnel::as2 {

namespace {

// One row of the code-to-name list. Code is the action byte and indexes the lookup table.
struct NameRow {
    uint8_t code;
    std::string_view name;
};

constexpr NameRow kNames[] = {
    {actioncode::End, "end"},
    {actioncode::NextFrame, "nextFrame"},
    {actioncode::PrevFrame, "prevFrame"},
    {actioncode::Play, "play"},
    {actioncode::Stop, "stop"},
    {actioncode::ToggleQuality, "toggleQuality"},
    {actioncode::StopSounds, "stopSounds"},
    {actioncode::Add, "add"},
    {actioncode::Subtract, "subtract"},
    {actioncode::Multiply, "multiply"},
    {actioncode::Divide, "divide"},
    {actioncode::Equals, "equals"},
    {actioncode::Less, "less"},
    {actioncode::And, "and"},
    {actioncode::Or, "or"},
    {actioncode::Not, "not"},
    {actioncode::StringEquals, "stringEquals"},
    {actioncode::StringLength, "stringLength"},
    {actioncode::StringExtract, "stringExtract"},
    {actioncode::Pop, "pop"},
    {actioncode::ToInteger, "toInteger"},
    {actioncode::GetVariable, "getVariable"},
    {actioncode::SetVariable, "setVariable"},
    {actioncode::SetTarget2, "setTarget2"},
    {actioncode::StringAdd, "stringAdd"},
    {actioncode::GetProperty, "getProperty"},
    {actioncode::SetProperty, "setProperty"},
    {actioncode::CloneSprite, "cloneSprite"},
    {actioncode::RemoveSprite, "removeSprite"},
    {actioncode::Trace, "trace"},
    {actioncode::StartDrag, "startDrag"},
    {actioncode::StopDrag, "stopDrag"},
    {actioncode::StringLess, "stringLess"},
    {actioncode::Throw, "throw"},
    {actioncode::CastOp, "caseOp"},
    {actioncode::ImplementsOp, "implementsOp"},
    {actioncode::Random, "random"},
    {actioncode::MbLength, "mbStringLength"},
    {actioncode::Ord, "CHARToASCII"},
    {actioncode::Chr, "ASCIIToCHAR"},
    {actioncode::GetTime, "getTimer"},
    {actioncode::MbSubstring, "mbStringExtract"},
    {actioncode::MbOrd, "MBCHARToASCII"},
    {actioncode::MbChr, "MBASCIIToCHAR"},
    {actioncode::Delete, "delete"},
    {actioncode::Delete2, "delete2"},
    {actioncode::DefineLocal, "defineLocal"},
    {actioncode::CallFunction, "callFunction"},
    {actioncode::Return, "return"},
    {actioncode::Modulo, "modulo"},
    {actioncode::NewObject, "newObject"},
    {actioncode::DefineLocal2, "defineLocal2"},
    {actioncode::InitArray, "initArray"},
    {actioncode::InitObject, "initObject"},
    {actioncode::TypeOf, "typeOf"},
    {actioncode::TargetPath, "targetPath"},
    {actioncode::Enumerate, "enumerate"},
    {actioncode::Add2, "add2"},
    {actioncode::Less2, "less2"},
    {actioncode::Equals2, "equals2"},
    {actioncode::ToNumber, "toNumber"},
    {actioncode::ToString, "toString"},
    {actioncode::PushDuplicate, "pushDuplicate"},
    {actioncode::StackSwap, "stackSwap"},
    {actioncode::GetMember, "getMember"},
    {actioncode::SetMember, "setMember"},
    {actioncode::Increment, "increment"},
    {actioncode::Decrement, "decrement"},
    {actioncode::CallMethod, "callMethod"},
    {actioncode::NewMethod, "newMethod"},
    {actioncode::InstanceOf, "instanceOf"},
    {actioncode::Enumerate2, "enumerate2"},
    {actioncode::BitAnd, "bitAnd"},
    {actioncode::BitOr, "bitOr"},
    {actioncode::BitXor, "bitXor"},
    {actioncode::ShiftLeft, "bitLShift"},
    {actioncode::ShiftRight, "bitRShift"},
    {actioncode::ShiftRightU, "bitURShift"},
    {actioncode::StrictEquals, "strictEquals"},
    {actioncode::Greater, "greater"},
    {actioncode::StringGreater, "stringGreater"},
    {actioncode::Extends, "extends"},
    {actioncode::GotoFrame, "gotoFrame"},
    {actioncode::GetUrl, "getURL"},
    {actioncode::StoreRegister, "storeRegister"},
    {actioncode::ConstantPool, "constantPool"},
    {actioncode::WaitForFrame, "waitForFrame"},
    {actioncode::SetTarget, "setTarget"},
    {actioncode::GotoLabel, "gotoLabel"},
    {actioncode::WaitForFrame2, "waitForFrame2"},
    {actioncode::DefineFunction2, "defineFunction2"},
    {actioncode::Try, "try"},
    {actioncode::With, "with"},
    {actioncode::Push, "push"},
    {actioncode::Jump, "jump"},
    {actioncode::GetUrl2, "getURL2"},
    {actioncode::DefineFunction, "defineFunction"},
    {actioncode::If, "if"},
    {actioncode::Call, "call"},
    {actioncode::GotoFrame2, "gotoFrame2"},
};

// Runs at compile time. Every slot starts as an empty view, and each row then writes its name at
// its code. A code with no row stays empty, and if two rows shared a code the later one would win.
constexpr std::array<std::string_view, 256> BuildTable() {
    std::array<std::string_view, 256> t{};
    for (const NameRow& r : kNames) t[r.code] = r.name;
    return t;
}

// Indexed directly by a uint8_t, so any code from 0 to 255 is in range and no bounds check is
// needed.
constexpr std::array<std::string_view, 256> kTable = BuildTable();

} // namespace

// Empty for any code without a row; callers can test for that with empty().
std::string_view ActionNameTable::Name(uint8_t code) { return kTable[code]; }

// Example: code 0x07 has a row and returns "stop". An unlisted code such as 0xFF returns "0xFF".
std::string ActionNameTable::Text(uint8_t code) {
    if (!kTable[code].empty()) return std::string(kTable[code]);
    // "0x", two hex digits and the terminator take 5 bytes, so 8 is enough for any uint8_t.
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", code);
    return buf;
}

bool IsActionCallName(std::string_view name) {
    // Source names that the statement tables, operator tables and URL and goto printing emit as
    // calls: for example "toggleHighQuality", "removeMovieClip", "flash4Add", "loadMovieNum" and
    // "unloadMovie".
    static constexpr std::string_view kNames[] = {
        "play",
        "stop",
        "nextFrame",
        "prevFrame",
        "toggleHighQuality",
        "stopAllSounds",
        "stopDrag",
        "getTimer",
        "trace",
        "removeMovieClip",
        "call",
        "int",
        "length",
        "random",
        "ord",
        "chr",
        "mbord",
        "mbchr",
        "mblength",
        "targetPath",
        "eval",
        "flash4Add",
        "flash4Equals",
        "flash4Less",
        "set",
        "substring",
        "mbsubstring",
        "duplicateMovieClip",
        "getProperty",
        "setProperty",
        "startDrag",
        "gotoAndPlay",
        "gotoAndStop",
        "getURL",
        "loadMovie",
        "loadMovieNum",
        "loadVariables",
        "loadVariablesNum",
        "unloadMovie",
        "unloadMovieNum",
    };
    // Linear, case-sensitive comparison. "Trace" does not match "trace".
    for (std::string_view n : kNames)
        if (n == name) return true;
    return false;
}

} // namespace tarnel::as2

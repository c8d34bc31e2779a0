// Action records pinned to bytes written out by hand: reading a record gives
// its code, typed operands and branch, and writing the operands gives the
// bytes back. The traps: a double pushes its high word first, strings are
// Latin-1 before SWF 6, branch offsets are signed and count from the next
// action, defineFunction2 puts a register before each parameter name, try
// ends in a register or a name after its flag says so, and the skip of
// waitForFrame counts actions, not bytes.
#include <gtest/gtest.h>

#include "core/pin_bits.h"
#include "engine/core/action_operands.h"
#include "engine/core/action_record.h"

namespace tarnel::test {
namespace {

using Kind = ActionBranch::Kind;

// One case: the version picks the string encoding, code and branch are what reading the bytes must
// yield, and operands are what ReadActionOperands must give and WriteActionOperands must turn back
// into the same bytes.
struct ActionPin {
    const char* name;
    uint8_t version;
    uint8_t code;
    ActionOperands operands;
    ActionBranch branch;
    std::string bytes; // the whole record: code, length, operands
};

// The builders leave every other field at its default, so the equality checks compare the
// untouched fields too.
PushValue Value(PushType type) {
    PushValue v;
    v.type = type;
    return v;
}

// target is a byte position in the list: with the record at 0 and 5 bytes long, the next action
// starts at 5, so an offset of -10 gives -5.
ActionBranch Offset(int64_t target) {
    ActionBranch b;
    b.kind = Kind::Offset;
    b.target = target;
    return b;
}

// bodyEnd is the record's size plus the size of the body that follows it.
ActionBranch Body(uint32_t end) {
    ActionBranch b;
    b.kind = Kind::Body;
    b.bodyEnd = end;
    return b;
}

// skip keeps a count of actions, not bytes.
ActionBranch Skip(uint8_t skip) {
    ActionBranch b;
    b.kind = Kind::Skip;
    b.skip = skip;
    return b;
}

// The three ends add up in turn: catch starts where try ends, and finally starts where catch ends.
ActionBranch TryParts(uint32_t tryEnd, uint32_t catchEnd, uint32_t finallyEnd) {
    ActionBranch b;
    b.kind = Kind::Try;
    b.tryEnd = tryEnd;
    b.catchEnd = catchEnd;
    b.finallyEnd = finallyEnd;
    return b;
}

std::vector<ActionPin> Pins() {
    std::vector<ActionPin> pins;
    using namespace actioncode;
    // A code below 0x80 is a single byte, while the others carry a 16-bit length after the code.
    pins.push_back({"a short action has no length and no operands", 6, 0x06, std::monostate{}, {}, "06"});

    PushOperands every;
    PushValue s = Value(PushType::String), f = Value(PushType::Float), r = Value(PushType::Register),
              b = Value(PushType::Boolean), d = Value(PushType::Double), i = Value(PushType::Integer),
              c8 = Value(PushType::Constant8), c16 = Value(PushType::Constant16);
    s.text = "hi";
    f.number = 1.5;
    r.reg = 3;
    b.boolean = true;
    d.number = 1.5;
    i.integer = -2;
    c8.index = 7;
    c16.index = 0x1234;
    // Null and Undefined carry only their type byte.
    every.values = {s, f, Value(PushType::Null), Value(PushType::Undefined), r, b, d, i, c8, c16};
    // The length 0x22 = 34 sums the groups below: 4 + 5 + 2 + 4 + 9 + 5 + 5.
    pins.push_back({"push: every value type, the double's high word first",
                    7,
                    Push,
                    every,
                    {},
                    "96 22 00 "
                    "00 68 69 00 "                // string "hi"
                    "01 00 00 C0 3F "             // float 1.5
                    "02 03 "                      // null, undefined
                    "04 03 05 01 "                // register 3, true
                    "06 00 00 F8 3F 00 00 00 00 " // double 1.5
                    "07 FE FF FF FF "             // integer -2
                    "08 07 09 34 12"});           // constants 7 and 0x1234

    PushOperands latin;
    PushValue e = Value(PushType::String);
    e.text = "\xC3\xA9"; // é
    latin.values = {e};
    // Latin-1 stores the character as one byte, so the length is 3 (type, E9, NUL) against 4 from
    // SWF 6 on.
    pins.push_back({"push before SWF 6: a string in Latin-1", 5, Push, latin, {}, "96 03 00 00 E9 00"});
    pins.push_back({"push from SWF 6: the same string in UTF-8", 6, Push, latin, {}, "96 04 00 00 C3 A9 00"});

    // The count comes first, then each string with its NUL, so the length is 7 = 2 + 2 + 3.
    pins.push_back({"constantPool: a count and NUL-terminated strings",
                    7,
                    ConstantPool,
                    ConstantPoolOperands{{"a", "bc"}},
                    {},
                    "88 07 00 02 00 61 00 62 63 00"});

    // The method and both flags share one byte; GET alone leaves only the method value 1.
    pins.push_back({"getURL2: POST, a clip target, load variables",
                    6,
                    GetUrl2,
                    GetUrl2Operands{2, true, true},
                    {},
                    "9A 01 00 C2"});
    pins.push_back({"getURL2: GET alone", 6, GetUrl2, GetUrl2Operands{1, false, false}, {}, "9A 01 00 01"});
    pins.push_back({"getURL: a url and a target", 4, GetUrl, GetUrlOperands{"u", "_b"}, {}, "83 05 00 75 00 5F 62 00"});

    // The record is 5 bytes at position 0, so the next action is at 5 and offset -10 reaches -5, a
    // target before the list itself.
    pins.push_back({"if: a negative offset counts back from the next action", 6, If, BranchOperand{-10}, Offset(5 - 10),
                    "9D 02 00 F6 FF"});
    // -32768 is the lowest value a signed 16-bit offset holds.
    pins.push_back(
        {"jump: the farthest offset back", 6, Jump, BranchOperand{-32768}, Offset(5 - 32768), "99 02 00 00 80"});
    // 5 + 7 = 12.
    pins.push_back({"jump: forward", 6, Jump, BranchOperand{7}, Offset(12), "99 02 00 07 00"});

    FunctionOperands f2;
    f2.v2 = true;
    f2.name = "f";
    f2.parameters = {{1, "a"}, {0, "b"}};
    f2.registerCount = 4;
    f2.flags = 0xC9; // preloadParent, preloadRoot, suppressArguments, preloadThis
    // preloadGlobal is held apart from flags and written as the 01 after C9.
    f2.preloadGlobal = true;
    f2.codeSize = 5;
    // The record is 3 + 15 = 18 bytes and the function body of codeSize 5 follows it, so the body
    // ends at 23; the body is not counted in the record's own length.
    pins.push_back({"defineFunction2: a register before each parameter, the flags, the body's size", 7, DefineFunction2,
                    f2, Body(18 + 5), "8E 0F 00 66 00 02 00 04 C9 01 01 61 00 00 62 00 05 00"});

    FunctionOperands f1;
    f1.parameters = {{0, "x"}};
    f1.codeSize = 10;
    // Without v2 there are no registers or flags: an empty name (just its NUL), the count, the
    // names and the code size; the record is 10 bytes and the body ends at 10 + 10 = 20.
    pins.push_back({"defineFunction: anonymous, one parameter", 5, DefineFunction, f1, Body(10 + 10),
                    "9B 07 00 00 01 00 78 00 0A 00"});

    TryOperands inRegister;
    inRegister.catchInRegister = inRegister.hasFinally = inRegister.hasCatch = true;
    inRegister.trySize = 10;
    inRegister.catchSize = 6;
    inRegister.finallySize = 4;
    inRegister.catchRegister = 2;
    // The record is 3 + 8 = 11 bytes, then try 10, catch 6 and finally 4, so the ends are 21, 27
    // and 31. The catch register takes the place of a catch name as the last field.
    pins.push_back({"try: the caught value in a register, with finally", 7, Try, inRegister, TryParts(21, 27, 31),
                    "8F 08 00 07 0A 00 06 00 04 00 02"});

    TryOperands named;
    named.hasCatch = true;
    named.trySize = 5;
    named.catchSize = 3;
    named.catchName = "e";
    // The record is 3 + 9 = 12 bytes, try 5 ends at 17 and catch 3 at 20; with no finally, its end
    // equals the catch end.
    pins.push_back({"try: the caught value named, no finally", 7, Try, named, TryParts(17, 20, 20),
                    "8F 09 00 01 05 00 03 00 00 00 65 00"});

    pins.push_back({"waitForFrame: a frame and a skip in actions", 4, WaitForFrame, WaitForFrameOperands{3, 2}, Skip(2),
                    "8A 03 00 03 00 02"});
    // Only the skip byte is written, so the operand's frame stays 0.
    pins.push_back(
        {"waitForFrame2: the skip alone", 5, WaitForFrame2, WaitForFrameOperands{0, 1}, Skip(1), "8D 01 00 01"});
    // The body ends at the record's 5 bytes plus the 12-byte body.
    pins.push_back({"with: the body's size", 5, With, U16Operand{12}, Body(5 + 12), "94 02 00 0C 00"});

    // With a scene bias both flag bits are set and a 16-bit bias follows; without one the operands
    // are a single byte.
    pins.push_back({"gotoFrame2: play with a scene bias",
                    5,
                    GotoFrame2,
                    GotoFrame2Operands{true, true, 16},
                    {},
                    "9F 03 00 03 10 00"});
    pins.push_back(
        {"gotoFrame2: no scene bias", 5, GotoFrame2, GotoFrame2Operands{false, false, 0}, {}, "9F 01 00 00"});
    pins.push_back({"gotoFrame", 3, GotoFrame, U16Operand{5}, {}, "81 02 00 05 00"});
    pins.push_back({"storeRegister", 5, StoreRegister, RegisterOperand{2}, {}, "87 01 00 02"});
    // Even the empty target takes one byte, its NUL.
    pins.push_back({"setTarget: the empty target", 3, SetTarget, StringOperand{""}, {}, "8B 01 00 00"});
    return pins;
}

// Each pin is checked both ways: from bytes to record and operands, then from operands back to
// bytes.
TEST(ActionPins, ReadGivesTheRecordAndWriteGivesTheBytes) {
    for (const ActionPin& pin : Pins()) {
        SCOPED_TRACE(pin.name);
        const std::vector<uint8_t> bytes = PinBytes(pin.bytes);
        std::vector<uint8_t> list = bytes;
        // A zero byte ends the list; the count of 1 below shows it does not become a record.
        list.push_back(0); // the end action
        ActionList read;
        std::string error;
        ASSERT_TRUE(ReadActionList(list, read, error)) << error;
        ASSERT_EQ(read.Count(), 1u);
        const ActionRecord& rec = read.records[0];
        EXPECT_EQ(rec.code, pin.code);
        // Size() covers the code, the length field and the operands, so it matches the whole
        // pinned record.
        EXPECT_EQ(rec.Size(), bytes.size());
        EXPECT_TRUE(rec.branch == pin.branch);
        ActionOperands operands;
        // The version decides how strings decode, so the Latin-1 and UTF-8 pins read back to the
        // same text.
        EXPECT_TRUE(ReadActionOperands(rec.code, rec.operands, pin.version, operands));
        EXPECT_TRUE(operands == pin.operands);

        std::vector<uint8_t> written;
        ASSERT_TRUE(WriteActionOperands(pin.code, pin.operands, pin.version, written));
        // Rebuilding from the code and the operand bytes must also recompute the branch, since
        // made is compared whole with rec.
        const ActionRecord made = MakeActionRecord(pin.code, written);
        EXPECT_TRUE(made == rec);
        std::vector<uint8_t> out;
        AppendActionRecord(made, out);
        EXPECT_EQ(out, bytes);
    }
}

// Truncated operands still let the list read succeed; only the branch becomes None and the operand
// read fails.
TEST(ActionPins, BranchesOfCutOperandsAreNone) {
    // A jump with one offset byte, a with without its size, a try cut inside its sizes.
    for (const char* text : {"99 01 00 05", "94 00 00", "8F 03 00 01 05 00"}) {
        SCOPED_TRACE(text);
        std::vector<uint8_t> bytes = PinBytes(text);
        bytes.push_back(0);
        ActionList read;
        std::string error;
        ASSERT_TRUE(ReadActionList(bytes, read, error)) << error;
        ASSERT_EQ(read.Count(), 1u);
        EXPECT_EQ(read.records[0].branch.kind, Kind::None);
        ActionOperands operands;
        EXPECT_FALSE(ReadActionOperands(read.records[0].code, read.records[0].operands, 6, operands));
    }
}

// Operands of another alternative are refused, and so is a FunctionOperands that, like f1, leaves
// v2 unset when the code is DefineFunction2.
TEST(ActionPins, OperandsOfAnotherActionAreNotWritten) {
    std::vector<uint8_t> out;
    EXPECT_FALSE(WriteActionOperands(actioncode::Jump, U16Operand{1}, 6, out));
    FunctionOperands v1;
    EXPECT_FALSE(WriteActionOperands(actioncode::DefineFunction2, v1, 6, out));
}

} // namespace
} // namespace tarnel::test

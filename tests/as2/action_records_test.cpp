/*
 * Tests that action records read from bytes can be written back byte for byte and that their
 * operands decode. ReadActionList splits a block into records and reports a count and a block
 * length. WriteActionList rebuilds the input even when the read failed. The operand readers take
 * one record's operand bytes plus a number, which is 10 in most calls, and fill a value list, a
 * pool, function operands or try operands. The clip-action tests read the same blocks for SWF 5
 * and SWF 6, through both the event list and the block form. The block form must write back
 * unchanged for its version.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/clip_actions.h"
#include "engine/as2/action_names.h"
#include "engine/core/action_operands.h"
#include "engine/core/action_record.h"

namespace tarnel::as2 {
namespace {

using Bytes = std::vector<uint8_t>;

// From the first and third cases, the end byte counts in BlockLength but not in Count.
TEST(ActionList, ReadsRecordsAndWritesThemBack) {
    const struct {
        Bytes bytes;
        size_t count, blockLength;
    } cases[] = {
        {{0x06, 0x07, 0x00}, 2, 3},
        {{0x9E, 0x00, 0x00, 0x00}, 1, 4}, // a long action of length 0
        {{0x00}, 0, 1},
        {{0x06, 0x00, 0x07, 0x99, 0x02}, 1, 2}, // bytes after the end action are kept
    };
    // Each case also checks the round trip: writing the list yields exactly the input bytes,
    // trailing bytes included.
    for (const auto& c : cases) {
        ActionList list;
        std::string error;
        EXPECT_TRUE(ReadActionList(c.bytes, list, error)) << error;
        EXPECT_EQ(list.Count(), c.count);
        EXPECT_EQ(list.BlockLength(), c.blockLength);
        EXPECT_EQ(WriteActionList(list), c.bytes);
    }
}

TEST(ActionList, PushRecordHoldsAnIntegerAndANull) {
    const Bytes bytes{0x96, 0x06, 0x00, 0x07, 0x05, 0x00, 0x00, 0x00, 0x02, 0x00};
    ActionList list;
    std::string error;
    ASSERT_TRUE(ReadActionList(bytes, list, error));
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.records[0].length, 6);
    // Next() is the offset after the record: three header bytes plus six operand bytes from offset
    // 0 give 9.
    EXPECT_EQ(list.records[0].Next(), 9u);
    std::vector<PushValue> values;
    ASSERT_TRUE(ReadPushValues(list.records[0].operands, 10, values));
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].type, PushType::Integer);
    EXPECT_EQ(values[0].integer, 5);
    EXPECT_EQ(values[1].type, PushType::Null);
}

TEST(ActionList, ReadsStayInsideTheContainer) {
    const Bytes cases[] = {
        {0x96, 0x10, 0x00, 0x07}, // length past the end
        {0x96},                   // length field cut
        {0x06, 0x07},             // no end action
    };
    for (const Bytes& bytes : cases) {
        ActionList list;
        std::string error;
        EXPECT_FALSE(ReadActionList(bytes, list, error));
        EXPECT_FALSE(error.empty());
        // A failed read must still leave the list able to reproduce the original bytes.
        EXPECT_EQ(WriteActionList(list), bytes); // even a damaged list writes back unchanged
    }
}

TEST(ActionOperands, CutShortOperandsFail) {
    std::vector<PushValue> values;
    EXPECT_FALSE(ReadPushValues(Bytes{0x00, 'a', 'b'}, 10, values));   // string without its NUL
    EXPECT_FALSE(ReadPushValues(Bytes{0x07, 0x01, 0x02}, 10, values)); // integer cut short
    EXPECT_FALSE(ReadPushValues(Bytes{0x0A}, 10, values));             // unknown type
    std::vector<std::string> pool;
    EXPECT_FALSE(ReadConstantPool(Bytes{0xFF, 0xFF, 'a', 0}, 10, pool)); // count past the end
    // The pool read fails on its count, yet keeps the one string it did read.
    EXPECT_EQ(pool.size(), 1u);
    FunctionOperands f;
    EXPECT_FALSE(ReadDefineFunction(Bytes{'f', 0, 0x05, 0x00}, 10, f));
}

// With 5 the final byte is taken as Latin-1 and becomes two UTF-8 bytes; with 6 the byte is passed
// through unchanged.
TEST(ActionOperands, Latin1TextOfOldMoviesBecomesUtf8) {
    const Bytes raw{'c', 'a', 'f', 0xE9};
    EXPECT_EQ(ActionText(raw, 5), "caf\xC3\xA9");
    EXPECT_EQ(ActionText(raw, 6), std::string("caf\xE9"));
}

TEST(ActionOperands, DefineFunction2AndTry) {
    // name "f", 1 parameter, 3 registers, preloadThis + preloadGlobal, param in register 2 "a", code size 7
    const Bytes df2{'f', 0, 1, 0, 3, 0x01, 0x01, 2, 'a', 0, 7, 0};
    FunctionOperands f;
    ASSERT_TRUE(ReadDefineFunction2(df2, 10, f));
    EXPECT_EQ(f.name, "f");
    EXPECT_EQ(f.registerCount, 3);
    EXPECT_TRUE(f.PreloadThis());
    EXPECT_TRUE(f.preloadGlobal);
    EXPECT_FALSE(f.PreloadRoot());
    ASSERT_EQ(f.parameters.size(), 1u);
    EXPECT_EQ(f.parameters[0].reg, 2);
    EXPECT_EQ(f.codeSize, 7);
    TryOperands t;
    ASSERT_TRUE(ReadTry(Bytes{0x07, 1, 0, 2, 0, 3, 0, 4}, 10, t));
    EXPECT_TRUE(t.catchInRegister && t.hasFinally && t.hasCatch);
    // Only the sum of the three sizes is checked, so the order in which they are read is not
    // pinned here.
    EXPECT_EQ(t.trySize + t.catchSize + t.finallySize, 6);
    EXPECT_EQ(t.catchRegister, 4);
}

TEST(ActionNameTable, NamesAndUnnamedCodes) {
    // Text gives the name, or the code in hex when it has none; Name gives an empty string for an
    // unknown code.
    EXPECT_EQ(ActionNameTable::Text(0x45), "targetPath");
    EXPECT_EQ(ActionNameTable::Text(0x2D), "0x2D");
    EXPECT_EQ(ActionNameTable::Text(0x00), "end");
    EXPECT_EQ(ActionNameTable::Text(0x2B), "caseOp");
    EXPECT_EQ(ActionNameTable::Text(0x9F), "gotoFrame2");
    EXPECT_TRUE(ActionNameTable::Name(0xFF).empty());
}

TEST(ClipActions, FlagsAreTwoBytesBeforeSwf6AndFourFrom6) {
    // SWF 5: reserved, all events, one load record (bit 0 of the first flag byte), the end marker.
    const Bytes v5{0, 0, 0x01, 0x00, 0x01, 0x00, 2, 0, 0, 0, 0x06, 0x00, 0x00, 0x00};
    std::vector<ClipEvent> events;
    std::string error;
    ASSERT_TRUE(ReadClipActions(v5, 5, events, error)) << error;
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].events, clipevent::Load);
    // The count of 2 includes the end action of the handler's list.
    EXPECT_EQ(events[0].actions.size(), 2u);
    // SWF 6: 4-byte flags; keyPress carries a key code before the actions.
    const Bytes v6{0, 0, 0, 0, 0x02, 0, 0, 0, 0x02, 0, 3, 0, 0, 0, 13, 0x06, 0x00, 0, 0, 0, 0};
    events.clear();
    ASSERT_TRUE(ReadClipActions(v6, 6, events, error)) << error;
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].events, clipevent::KeyPress);
    EXPECT_EQ(events[0].keyCode, 13);
    EXPECT_EQ(events[0].actions.size(), 2u);
    ClipActionsBlock block;
    // The block form keeps whatever it needs to write each version back byte for byte.
    ASSERT_TRUE(ReadClipActionsBlock(v6, 6, block, error));
    EXPECT_EQ(WriteClipActions(block, 6), v6);
    ASSERT_TRUE(ReadClipActionsBlock(v5, 5, block, error));
    EXPECT_EQ(WriteClipActions(block, 5), v5);
}

// Three failures: a record size past the block, a header cut after its flags begin, and a block
// with no end marker.
TEST(ClipActions, SizesPastTheBlockAreErrors) {
    const Bytes bad{0, 0, 0x01, 0x00, 0x01, 0x00, 0xFF, 0, 0, 0, 0x06, 0x00};
    std::vector<ClipEvent> events;
    std::string error;
    EXPECT_FALSE(ReadClipActions(bad, 5, events, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(ReadClipActions(Bytes{0, 0, 1}, 5, events, error));
    EXPECT_FALSE(ReadClipActions(Bytes{0, 0, 1, 0, 1, 0}, 5, events, error)); // no end marker
}

} // namespace
} // namespace tarnel::as2

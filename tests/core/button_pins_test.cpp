// Button records pinned to bytes written out by hand: each read gives the
// record, each write gives the bytes back. The traps: DefineButton has no
// colour transform in its character records and its actions follow the
// records directly; DefineButton2 stores a bit-packed CXFORMWITHALPHA
// (add and mult flags first, terms as wide as the count says, mult before
// add) and a filter list when the record's flag says so; DefineButtonCxform
// has the form without alpha. DefineButton2's condition records end in one
// whose offset is 0 (its list runs to the end), and a key code shares its byte
// with the over-down-to-idle flag.
#include <gtest/gtest.h>

#include "core/pin_bits.h"
#include "engine/core/button_conditions.h"
#include "engine/core/record_read.h"
#include "engine/core/record_write.h"

namespace tarnel::test {
namespace {

// A whole record, with its code in the header and a typed body that ReadRecordBody must produce
// from bytes and EncodeRecordBody must turn back into them.
struct RecordPin {
    const char* name;
    Record record;
    std::string bytes;
};

// Wraps any body type into a Record under the given tag code.
template <typename T>
Record RecordOf(uint16_t code, T body) {
    Record rec;
    rec.header.code = code;
    rec.body = std::move(body);
    return rec;
}

std::vector<RecordPin> Pins() {
    std::vector<RecordPin> pins;

    ButtonDef one;
    one.id = 8;
    ButtonCharRecord all;
    all.flags = buttonstate::HitTest | buttonstate::Down | buttonstate::Over | buttonstate::Up;
    all.id = 9;
    all.depth = 1;
    one.records = {all};
    // DefineButton holds raw action bytes with no condition records.
    one.actions = {0x07, 0x00}; // stop, end
    // The layout is id 8, then the character record (flags 0F for all four states, id 9, depth 1)
    // with an empty matrix, then the 00 that ends the records, then the actions directly.
    pins.push_back({"DefineButton: no colour transform, the actions right after the records",
                    RecordOf(tag::DefineButton, one), "08 00 0F 09 00 01 00 b0 b0 b00000 | 00 07 00"});

    ButtonDef two;
    two.id = 5;
    ButtonCharRecord shown;
    shown.flags = buttonstate::HasFilterList | buttonstate::Over | buttonstate::Up;
    shown.id = 6;
    shown.depth = 1;
    shown.matrix.translateX = 20;
    shown.matrix.translateY = -20;
    shown.colorTransform.hasMult = shown.colorTransform.hasAdd = true;
    shown.colorTransform.multG = 128;
    shown.colorTransform.multB = 0;
    shown.colorTransform.addR = -1;
    shown.colorTransform.addB = 255;
    Filter blur;
    blur.kind = FilterKind::Blur;
    blur.blurX = blur.blurY = 1 << 16;
    blur.passes = 1;
    shown.filters = {blur};
    ButtonCharRecord hit;
    hit.flags = buttonstate::HitTest;
    hit.id = 7;
    hit.depth = 2;
    two.records = {shown, hit};
    // The first record has a matrix with 6-bit translate fields: 20 is 010100 and -20 is 101100.
    // Its colour transform is 10 bits wide (1010). The mult terms run R, G, B, A, with the unset R
    // and A written as 256, 0100000000. The add terms are R -1, G 0, B 255 and A 0. The hit record
    // gets an empty colour transform but no filter list, because its flag is not set. An action
    // offset of 0 means no actions.
    pins.push_back({"DefineButton2: a ten-bit colour transform with alpha, a filter list, no actions",
                    RecordOf(tag::DefineButton2, two),
                    "05 00 00 00 00 "
                    "13 06 00 01 00 "
                    "b0 b0 b00110 b010100 b101100 | " // translate (20, -20)
                    "b1 b1 b1010 b0100000000 b0010000000 b0000000000 b0100000000 "
                    "b1111111111 b0000000000 b0011111111 b0000000000 | "
                    "01 01 00 00 01 00 00 00 01 00 08 " // one blur, one pass
                    "08 07 00 02 00 b0 b0 b00000 | b0 b0 b0000 | "
                    "00"});

    ButtonDef withConditions;
    withConditions.id = 5;
    ButtonCharRecord up;
    up.flags = buttonstate::HitTest | buttonstate::Down | buttonstate::Over | buttonstate::Up;
    up.id = 6;
    up.depth = 1;
    withConditions.records = {up};
    // Here the actions field holds the raw condition list: offset 0 for the last record, the
    // condition, then stop and end.
    withConditions.actions = {0x00, 0x00, 0x08, 0x00, 0x07, 0x00}; // on release: stop, end
    // The offset 10 is its own 2 bytes, plus the 7-byte character record, plus the 00 that ends
    // the records.
    pins.push_back({"DefineButton2: the action offset counts from its own field to the conditions",
                    RecordOf(tag::DefineButton2, withConditions),
                    "05 00 00 0A 00 "
                    "0F 06 00 01 00 b0 b0 b00000 | b0 b0 b0000 | "
                    "00 "
                    "00 00 08 00 07 00"});

    ButtonCxformRec cx;
    cx.buttonId = 5;
    cx.colorTransform.hasMult = true;
    cx.colorTransform.multR = 128;
    cx.colorTransform.multG = 255;
    cx.colorTransform.multB = 0;
    // Without alpha there are three mult terms; 255 needs 9 signed bits, hence the 1001.
    pins.push_back({"DefineButtonCxform: the colour transform without alpha, mult terms only",
                    RecordOf(tag::DefineButtonCxform, cx), "05 00 b0 b1 b1001 b010000000 b011111111 b000000000 |"});
    return pins;
}

// The read must stop exactly on the last byte without raising the flag, and the read body must
// equal the pinned one.
TEST(ButtonPins, ReadGivesTheRecordAndWriteGivesTheBytes) {
    for (const RecordPin& pin : Pins()) {
        SCOPED_TRACE(pin.name);
        const std::vector<uint8_t> bytes = PinBytes(pin.bytes);
        BitReader r(bytes.data(), bytes.size());
        RecordBody read;
        EXPECT_TRUE(ReadRecordBody(pin.record.Code(), r, read));
        EXPECT_FALSE(r.Overrun());
        EXPECT_EQ(r.BytePos(), bytes.size());
        EXPECT_TRUE(read == pin.record.body);
        EXPECT_EQ(EncodeRecordBody(pin.record), bytes);
    }
}

// Decoded condition records together with the bytes of the list they come from.
struct ConditionPin {
    const char* name;
    std::vector<ButtonCondition> conditions;
    std::string bytes;
};

std::vector<ConditionPin> ConditionPins() {
    namespace bc = buttoncondition;
    // Key 13 shifted up one with the flag set gives 27 = 0x1B. In the case with several records,
    // the first offset 6 is the 4-byte header plus 2 action bytes, the second offset 5 is 4 + 1,
    // and key 127 with the flag clear gives 0xFE.
    return {
        {"one condition: the last record's offset is 0",
         {{bc::OverDownToOverUp, 0, false, {0x07, 0x00}}},
         "00 00 08 00 07 00"},
        {"a key code in the high seven bits, over-down-to-idle in the low one",
         {{bc::OverDownToOutDown, 13, true, {0x00}}},
         "00 00 10 1B 00"},
        {"several conditions: each offset reaches the next record, the last is 0",
         {{bc::OverUpToOverDown, 0, false, {0x07, 0x00}},
          {bc::IdleToOverDown | bc::OutDownToOverDown, 127, false, {0x00}},
          {bc::IdleToOverUp | bc::OverUpToIdle, 0, false, {0x06, 0x00}}},
         "06 00 04 00 07 00 "
         "05 00 A0 FE 00 "
         "00 00 03 00 06 00"},
        {"no conditions: no bytes", {}, ""},
    };
}

TEST(ButtonConditionPins, ReadGivesTheRecordsAndWriteGivesTheBytes) {
    for (const ConditionPin& pin : ConditionPins()) {
        SCOPED_TRACE(pin.name);
        const std::vector<uint8_t> bytes = PinBytes(pin.bytes);
        std::vector<ButtonCondition> read;
        std::string error;
        EXPECT_TRUE(ReadButtonConditions(bytes, read, error)) << error;
        EXPECT_TRUE(read == pin.conditions);
        EXPECT_EQ(WriteButtonConditions(pin.conditions), bytes);
    }
}

TEST(ButtonConditionPins, MalformedListsAreErrorsAndKeepTheRecordsBefore) {
    // Offset 28 00 points 40 bytes ahead in a 5-byte list, and 02 00 would land inside the
    // record's own 4-byte header. In the last case the first offset of 5 leaves only two bytes for
    // a second header, so one record is kept.
    const struct {
        const char* name;
        std::string bytes;
        size_t kept;
    } cases[] = {
        {"an offset past the end", "28 00 08 00 00", 0},
        {"an offset inside its own header", "02 00 08 00 00", 0},
        {"a header cut short", "05 00 08", 0},
        {"a second header cut short", "05 00 08 00 00 00 00", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ButtonCondition> read;
        std::string error;
        EXPECT_FALSE(ReadButtonConditions(PinBytes(c.bytes), read, error));
        // Every refusal comes with a message.
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(read.size(), c.kept);
    }
}

} // namespace
} // namespace tarnel::test

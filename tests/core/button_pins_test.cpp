// Button records pinned to bytes written out by hand: each read gives the
// record, each write gives the bytes back. The traps: DefineButton has no
// colour transform in its character records and its actions follow the
// records directly; DefineButton2 stores a bit-packed CXFORMWITHALPHA
// (add and mult flags first, terms as wide as the count says, mult before
// add) and a filter list when the record's flag says so; DefineButtonCxform
// has the form without alpha.
#include <gtest/gtest.h>

#include "core/pin_bits.h"
#include "engine/core/record_read.h"
#include "engine/core/record_write.h"

namespace tarnel::test {
namespace {

struct RecordPin {
    const char* name;
    Record record;
    std::string bytes;
};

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
    one.actions = {0x07, 0x00}; // stop, end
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

    ButtonCxformRec cx;
    cx.buttonId = 5;
    cx.colorTransform.hasMult = true;
    cx.colorTransform.multR = 128;
    cx.colorTransform.multG = 255;
    cx.colorTransform.multB = 0;
    pins.push_back({"DefineButtonCxform: the colour transform without alpha, mult terms only",
                    RecordOf(tag::DefineButtonCxform, cx), "05 00 b0 b1 b1001 b010000000 b011111111 b000000000 |"});
    return pins;
}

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

} // namespace
} // namespace tarnel::test

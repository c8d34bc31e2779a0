// Shape definitions pinned to bytes written out by hand, bit field by bit
// field: each read gives the record, each write gives the bytes back. The
// cases sit where the format has traps: RGB colours before DefineShape3 and
// RGBA from it, style indexes as wide as the bit counts say, vertical and
// general straight edges, and new styles (DefineShape2 on) that are
// byte-aligned in the middle of the bit-packed records and change the
// widths of the indexes after them.
#include <gtest/gtest.h>

#include "core/pin_bits.h"
#include "engine/core/shape_records.h"

namespace tarnel::test {
namespace {

FillStyle Solid(Rgba c) {
    FillStyle f;
    f.color = c;
    return f;
}

struct ShapePin {
    const char* name;
    DefineShapeRecord record;
    std::string bytes; // the body
};

std::vector<ShapePin> Pins() {
    std::vector<ShapePin> pins;

    DefineShapeRecord square;
    square.code = tag::DefineShape;
    square.characterId = 1;
    square.bounds = {0, 200, 0, 200};
    square.shape.fills.entries = {Solid({0xFF, 0, 0, 0xFF})};
    LineStyle blue;
    blue.width = 20;
    blue.color = {0, 0, 0xFF, 0xFF};
    square.shape.lines.entries = {blue};
    square.shape.numFillBits = square.shape.numLineBits = 1;
    StyleChangeRecord start;
    start.lineStyle = start.fillStyle1 = start.moveTo = true;
    start.moveBits = 6;
    start.moveX = 20;
    start.fill1 = start.line = 1;
    StraightEdgeRecord down{.numBits = 4, .generalLine = false, .vertical = true, .dx = 0, .dy = 20};
    StraightEdgeRecord back{.numBits = 4, .generalLine = true, .vertical = false, .dx = -20, .dy = -20};
    CurvedEdgeRecord curve{.numBits = 4, .controlDx = 10, .controlDy = 0, .anchorDx = 10, .anchorDy = 0};
    square.shape.records = {start, down, back, curve};
    pins.push_back({"DefineShape: RGB colours, one-bit style indexes, three kinds of edge", square,
                    "01 00 "
                    "b01001 b000000000 b011001000 b000000000 b011001000 | " // bounds, 9 bits each
                    "01 00 FF 00 00 "                                       // one solid red fill (RGB)
                    "01 14 00 00 00 FF "                                    // one line, 20 twips, blue (RGB)
                    "b0001 b0001 "                                          // index widths
                    "b0 b0 b1 b1 b0 b1 b00110 b010100 b000000 b1 b1 "       // move to (20, 0), fill 1, line 1
                    "b1 b1 b0100 b0 b1 b010100 "                            // vertical, dy 20
                    "b1 b1 b0100 b1 b101100 b101100 "                       // general, (-20, -20)
                    "b1 b0 b0100 b001010 b000000 b001010 b000000 "          // curve
                    "b0 b00000 |"});                                        // end

    DefineShapeRecord gradient;
    gradient.code = tag::DefineShape3;
    gradient.characterId = 2;
    gradient.bounds = {-20, 20, -20, 20};
    FillStyle linear;
    linear.type = fill::LinearGradient;
    linear.gradient.header = 2;
    linear.gradient.records = {{0x00, {0xFF, 0, 0, 0xFF}}, {0xFF, {0, 0, 0xFF, 0x80}}};
    gradient.shape.fills.entries = {linear};
    LineStyle translucent;
    translucent.width = 20;
    translucent.color = {0, 0, 0, 0x80};
    gradient.shape.lines.entries = {translucent};
    gradient.shape.numFillBits = gradient.shape.numLineBits = 1;
    StyleChangeRecord fill0;
    fill0.fillStyle0 = true;
    fill0.fill0 = 1;
    gradient.shape.records = {fill0};
    pins.push_back({"DefineShape3: RGBA colours, a gradient with an identity matrix", gradient,
                    "02 00 "
                    "b00110 b101100 b010100 b101100 b010100 | " // bounds, 6 bits each
                    "01 10 b0 b0 b00000 | 02 00 FF 00 00 FF FF 00 00 FF 80 "
                    "01 14 00 00 00 00 80 "
                    "b0001 b0001 "
                    "b0 b0 b0 b0 b1 b0 b1 " // fill 0 is style 1
                    "b0 b00000 |"});

    DefineShapeRecord restyled;
    restyled.code = tag::DefineShape2;
    restyled.characterId = 3;
    restyled.bounds = {0, 200, 0, 200};
    StyleChangeRecord fresh;
    fresh.newStyles = true;
    fresh.newFills.entries = {Solid({0, 0x80, 0, 0xFF})};
    fresh.newFillBits = 1;
    StyleChangeRecord use;
    use.fillStyle1 = true;
    use.fill1 = 1;
    restyled.shape.records = {fresh, use};
    pins.push_back({"DefineShape2: new styles aligned inside the records, widening the indexes", restyled,
                    "03 00 "
                    "b01001 b000000000 b011001000 b000000000 b011001000 | "
                    "00 00 b0000 b0000 " // no styles, zero-bit indexes
                    "b0 b1 b0 b0 b0 b0 | 01 00 00 80 00 00 b0001 b0000 "
                    "b0 b0 b0 b1 b0 b0 b1 " // fill 1 now takes one bit
                    "b0 b00000 |"});
    return pins;
}

TEST(ShapePins, ReadGivesTheRecordAndWriteGivesTheBytes) {
    for (const ShapePin& pin : Pins()) {
        SCOPED_TRACE(pin.name);
        const std::vector<uint8_t> bytes = PinBytes(pin.bytes);
        BitReader r(bytes.data(), bytes.size());
        DefineShapeRecord read;
        const ShapeReadResult result = ReadDefineShape(r, pin.record.code, read);
        EXPECT_TRUE(result.ok()) << ShapeReadStatusText(result.status);
        EXPECT_EQ(result.bytes, bytes.size());
        EXPECT_TRUE(read == pin.record);
        BitWriter w;
        EXPECT_TRUE(WriteDefineShapeBody(w, pin.record));
        EXPECT_EQ(w.Take(), bytes);
    }
}

} // namespace
} // namespace tarnel::test

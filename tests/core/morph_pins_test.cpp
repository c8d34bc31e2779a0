// Morph shapes pinned to bytes written out by hand: each read gives the
// record, each write gives the bytes back. The cases sit where the format
// has traps: the edge bounds and stroke flags of the second form, paired
// gradient records with a focal point per end, bitmap fills with a matrix
// per end, the second line style form with a miter limit and a fill, and
// the end-edges offset (followed when it points past the start edges, with
// the bytes it skips kept; ignored when it points back).
#include <gtest/gtest.h>

#include "core/pin_bits.h"
#include "engine/core/morph_records.h"

namespace tarnel::test {
namespace {

struct MorphPin {
    const char* name;
    DefineMorphShapeRecord record;
    std::string bytes; // the body
};

MorphFillStyle SolidPair(Rgba a, Rgba b) {
    MorphFillStyle f;
    f.start.color = a;
    f.end.color = b;
    return f;
}

std::vector<MorphPin> Pins() {
    std::vector<MorphPin> pins;

    DefineMorphShapeRecord grow;
    grow.code = tag::DefineMorphShape;
    grow.characterId = 1;
    grow.startBounds = {0, 200, 0, 200};
    grow.endBounds = {0, 400, 0, 400};
    grow.endEdgesOffset = 30;
    grow.fills.entries = {SolidPair({0xFF, 0, 0, 0xFF}, {0, 0, 0xFF, 0xFF})};
    MorphLineStyle widening;
    widening.start.width = 20;
    widening.end.width = 40;
    widening.start.color = {0, 0, 0, 0};
    widening.end.color = {0xFF, 0xFF, 0xFF, 0xFF};
    grow.lines.entries = {widening};
    StyleChangeRecord startMove;
    startMove.fillStyle1 = startMove.moveTo = true;
    startMove.moveBits = 6;
    startMove.moveX = 20;
    startMove.fill1 = 1;
    grow.startEdges = {1, 1, {startMove, StraightEdgeRecord{4, false, true, 0, 20}}};
    StyleChangeRecord endMove;
    endMove.moveTo = true;
    endMove.moveBits = 7;
    endMove.moveX = 40;
    grow.endEdges = {0, 0, {endMove, StraightEdgeRecord{5, false, true, 0, 40}}};
    pins.push_back({"DefineMorphShape: paired RGBA colours and widths, the offset right after the start edges", grow,
                    "01 00 "
                    "b01001 b000000000 b011001000 b000000000 b011001000 | "     // start bounds
                    "b01010 b0000000000 b0110010000 b0000000000 b0110010000 | " // end bounds
                    "1E 00 00 00 "                                              // end edges at 30
                    "01 00 FF 00 00 FF 00 00 FF FF "                            // red to blue
                    "01 14 00 28 00 00 00 00 00 FF FF FF FF "                   // 20 to 40 twips
                    "b0001 b0001 "
                    "b0 b0 b0 b1 b0 b1 b00110 b010100 b000000 b1 " // move to (20, 0), fill 1
                    "b1 b1 b0100 b0 b1 b010100 "                   // down 20
                    "b0 b00000 | "
                    "b0000 b0000 "
                    "b0 b0 b0 b0 b0 b1 b00111 b0101000 b0000000 " // move to (40, 0)
                    "b1 b1 b0101 b0 b1 b0101000 "                 // down 40
                    "b0 b00000 |"});

    DefineMorphShapeRecord second;
    second.code = tag::DefineMorphShape2;
    second.characterId = 2;
    second.startBounds = second.endBounds = {0, 20, 0, 20};
    second.flags2 = 0x01; // scaling strokes
    second.endEdgesOffset = 58;
    MorphFillStyle focal;
    focal.start.type = focal.end.type = fill::FocalRadialGradient;
    focal.end.matrix.translateX = 20;
    focal.end.matrix.translateY = -20;
    focal.start.gradient.header = focal.end.gradient.header = 0x12; // linear RGB interpolation, two records
    focal.start.gradient.records = {{0x00, {0xFF, 0, 0, 0xFF}}, {0xFF, {0, 0, 0xFF, 0xFF}}};
    focal.end.gradient.records = {{0x00, {0, 0xFF, 0, 0xFF}}, {0xFF, {0, 0, 0, 0x80}}};
    focal.start.gradient.focalPoint = 0x0080;
    focal.end.gradient.focalPoint = -0x0080;
    second.fills.entries = {focal};
    MorphLineStyle bitmapLine;
    bitmapLine.start.width = 20;
    bitmapLine.end.width = 40;
    bitmapLine.start.flags = bitmapLine.end.flags = 0x2800; // miter join, has fill
    bitmapLine.start.miterLimit = bitmapLine.end.miterLimit = 0x0300;
    FillStyle bitmap;
    bitmap.type = fill::ClippedBitmap;
    bitmap.bitmapId = 7;
    bitmap.matrix.hasScale = true;
    bitmapLine.start.fill = {bitmap};
    bitmap.matrix = Matrix{};
    bitmapLine.end.fill = {bitmap};
    second.lines.entries = {bitmapLine};
    StyleChangeRecord styles;
    styles.lineStyle = styles.fillStyle0 = true;
    styles.fill0 = styles.line = 1;
    second.startEdges = {1, 1, {styles, CurvedEdgeRecord{4, 10, 0, 10, 0}}};
    second.gap = {0xAB};
    second.endEdges = {0, 0, {CurvedEdgeRecord{5, 20, 0, 20, 0}}};
    pins.push_back(
        {"DefineMorphShape2: edge bounds, a focal gradient, a bitmap-filled line, a byte before the end edges", second,
         "02 00 "
         "b00110 b000000 b010100 b000000 b010100 | " // start bounds
         "b00110 b000000 b010100 b000000 b010100 | " // end bounds
         "00 00 01 "                                 // empty edge bounds, scaling strokes
         "3A 00 00 00 "                              // end edges at 58
         "01 13 "
         "00 b0 b0 b00110 b010100 b101100 | " // identity, then moved by (20, -20)
         "12 00 FF 00 00 FF 00 00 FF 00 FF FF 00 00 FF FF FF 00 00 00 80 "
         "80 00 80 FF " // focal points 0.5 and -0.5
         "01 14 00 28 00 b0010100000000000 00 03 "
         "41 07 00 b1 b10010 b010000000000000000 b010000000000000000 b0 b00000 | 00 "
         "b0001 b0001 "
         "b0 b0 b1 b0 b1 b0 b1 b1 "                     // fill 0 and line 1
         "b1 b0 b0100 b001010 b000000 b001010 b000000 " // curve
         "b0 b00000 | "
         "AB "          // skipped by the offset
         "b0000 b0000 " // the end edges
         "b1 b0 b0101 b0010100 b0000000 b0010100 b0000000 "
         "b0 b00000 |"});

    DefineMorphShapeRecord back;
    back.code = tag::DefineMorphShape;
    back.characterId = 3;
    back.endEdgesOffset = 0; // points back into the styles: the end edges follow the start edges
    pins.push_back({"DefineMorphShape: an offset that points back is kept but not followed", back,
                    "03 00 00 00 00 00 00 00 "
                    "00 00 "   // no styles
                    "00 00 "   // start edges: none
                    "00 00"}); // end edges: none
    return pins;
}

TEST(MorphPins, ReadGivesTheRecordAndWriteGivesTheBytes) {
    for (const MorphPin& pin : Pins()) {
        SCOPED_TRACE(pin.name);
        const std::vector<uint8_t> bytes = PinBytes(pin.bytes);
        BitReader r(bytes.data(), bytes.size());
        DefineMorphShapeRecord read;
        EXPECT_TRUE(ReadDefineMorphShape(r, pin.record.code, read).ok());
        EXPECT_EQ(r.BytePos(), bytes.size());
        EXPECT_TRUE(read == pin.record);
        BitWriter w;
        EXPECT_TRUE(WriteDefineMorphShapeBody(w, pin.record));
        EXPECT_EQ(w.Take(), bytes);
    }
}

// What the renderer and the exporters rely on when the data is bad: an
// unknown fill type stops the styles (those before it are kept, the edges
// are not read), and edges cut short are reported with what was read.
TEST(MorphPins, BadDataIsReportedWithWhatWasRead) {
    const std::vector<uint8_t> unknownFill = PinBytes(
        "01 00 00 00 00 00 00 00 02 "
        "40 05 00 00 00 " // bitmap 5, identity matrices
        "77 00 00");
    BitReader r1(unknownFill.data(), unknownFill.size());
    DefineMorphShapeRecord a;
    const MorphReadResult ra = ReadDefineMorphShape(r1, tag::DefineMorphShape, a);
    EXPECT_FALSE(ra.styles);
    ASSERT_EQ(a.fills.entries.size(), 1u);
    EXPECT_EQ(a.fills.entries[0].start.bitmapId, 5);

    const std::vector<uint8_t> cutShort = PinBytes(
        "01 00 00 00 00 00 00 00 00 00 "
        "b0000 b0000 b1 b1 b0100 b0 b1 b010100 "
        "b0 b00000 | "
        "b0000 b0000 b1 b1"); // end edges stop inside an edge
    BitReader r2(cutShort.data(), cutShort.size());
    DefineMorphShapeRecord b;
    const MorphReadResult rb = ReadDefineMorphShape(r2, tag::DefineMorphShape, b);
    EXPECT_TRUE(rb.styles);
    EXPECT_EQ(rb.startEdges, ShapeReadStatus::Ok);
    EXPECT_EQ(rb.endEdges, ShapeReadStatus::Overrun);
    EXPECT_EQ(b.startEdges.records.size(), 1u);
}

} // namespace
} // namespace tarnel::test

// Shape readers against bodies written field by field, and the writers
// against the readers.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "engine/core/shape_records.h"
#include "core/shape_test_util.h"

namespace tarnel {
namespace {

// Writes the character id and the bounds that open every shape body before its styles.
void Header(BitWriter& w, uint16_t id = 1, Rect bounds = {0, 2000, 0, 1000}) {
    w.UI16(id);
    WriteRect(w, bounds);
}

// Writes empty fill and line arrays and then the two 4-bit index widths, which share one byte
// after the line count.
void NoStyles(BitWriter& w, unsigned fillBits = 0, unsigned lineBits = 0) {
    w.UI8(0);
    w.UI8(0);
    w.UB(fillBits, 4);
    w.UB(lineBits, 4);
}

// Six zero bits, a non-edge flag and five clear style-change flags, end the records; the padding
// makes the body end on a byte.
void EndRecord(BitWriter& w) {
    w.UB(0, 6);
    w.Align();
}

// Writes an edge flag, a straight flag, a 4-bit width and a set general flag, then dx and dy in
// numBits + 2 bits each. For numBits 4 that is 6 bits, a range of -32..31.
void RawStraight(BitWriter& w, unsigned numBits, int32_t dx, int32_t dy) {
    w.UB(1, 1);
    w.UB(1, 1);
    w.UB(numBits, 4);
    w.UB(1, 1);
    w.SB(dx, numBits + 2);
    w.SB(dy, numBits + 2);
}

// The check runs even when a failing status is expected, so it can verify what the reader kept
// before stopping.
struct ReadCase {
    const char* name;
    uint16_t code;
    std::function<void(BitWriter&)> body;
    std::function<void(const DefineShapeRecord&)> check;
    ShapeReadStatus status = ShapeReadStatus::Ok;
};

std::vector<ReadCase> ReadCases() {
    std::vector<ReadCase> cases;
    // In DefineShape a count byte of 0xFF is a literal 255; each solid fill is a type byte and an
    // RGB colour, read back with alpha 255.
    cases.push_back({"DefineShape fill count 0xFF is 255 entries", tag::DefineShape,
                     [](BitWriter& w) {
                         Header(w);
                         w.UI8(0xFF);
                         for (int i = 0; i < 255; ++i) {
                             w.UI8(0x00);
                             w.UI8(static_cast<uint8_t>(i));
                             w.UI8(2);
                             w.UI8(3);
                         }
                         w.UI8(0);
                         // Eight fill-index bits, since indexes up to 255 need eight.
                         w.UB(8, 4);
                         w.UB(0, 4);
                         EndRecord(w);
                     },
                     [](const DefineShapeRecord& s) {
                         ASSERT_EQ(s.shape.fills.entries.size(), 255u);
                         EXPECT_FALSE(s.shape.fills.extendedCount);
                         EXPECT_EQ(s.shape.fills.entries[254].color, (Rgba{254, 2, 3, 255}));
                         EXPECT_EQ(s.shape.numFillBits, 8);
                         EXPECT_TRUE(s.shape.records.empty());
                     }});
    // From DefineShape2 on, 0xFF escapes to a following UI16 count, here 300.
    cases.push_back({"DefineShape2 fill count 0xFF takes a UI16 count", tag::DefineShape2,
                     [](BitWriter& w) {
                         Header(w);
                         w.UI8(0xFF);
                         w.UI16(300);
                         for (int i = 0; i < 300; ++i) {
                             w.UI8(0x00);
                             w.UI8(1);
                             w.UI8(static_cast<uint8_t>(i));
                             w.UI8(3);
                         }
                         w.UI8(0);
                         // Nine bits, since index 300 needs nine.
                         w.UB(9, 4);
                         w.UB(0, 4);
                         EndRecord(w);
                     },
                     [](const DefineShapeRecord& s) {
                         ASSERT_EQ(s.shape.fills.entries.size(), 300u);
                         EXPECT_TRUE(s.shape.fills.extendedCount);
                         // The writer stored the low byte of i, so entry 299 has green 299 & 0xFF,
                         // which is 43.
                         EXPECT_EQ(s.shape.fills.entries[299].color, (Rgba{1, 299 & 0xFF, 3, 255}));
                     }});
    // The line count takes the 0xFF escape even in DefineShape, unlike the fill count in the first
    // case.
    cases.push_back({"line count 0xFF takes a UI16 count even in DefineShape", tag::DefineShape,
                     [](BitWriter& w) {
                         Header(w);
                         w.UI8(0);
                         w.UI8(0xFF);
                         w.UI16(2);
                         for (int i = 0; i < 2; ++i) {
                             // Each line style is a UI16 width in twips followed by an RGB colour.
                             w.UI16(static_cast<uint16_t>(20 * (i + 1)));
                             w.UI8(9);
                             w.UI8(8);
                             w.UI8(7);
                         }
                         w.UB(0, 4);
                         w.UB(2, 4);
                         EndRecord(w);
                     },
                     [](const DefineShapeRecord& s) {
                         ASSERT_EQ(s.shape.lines.entries.size(), 2u);
                         EXPECT_TRUE(s.shape.lines.extendedCount);
                         EXPECT_EQ(s.shape.lines.entries[1].width, 40);
                         EXPECT_EQ(s.shape.lines.entries[1].color, (Rgba{9, 8, 7, 255}));
                     }});
    // In DefineShape3, fill and line colours take four bytes, the fourth being alpha.
    cases.push_back({"DefineShape3 colours carry alpha", tag::DefineShape3,
                     [](BitWriter& w) {
                         Header(w);
                         w.UI8(1);
                         w.UI8(0x00);
                         for (uint8_t b : {1, 2, 3, 4}) w.UI8(b);
                         w.UI8(1);
                         w.UI16(20);
                         for (uint8_t b : {5, 6, 7, 8}) w.UI8(b);
                         w.UB(1, 4);
                         w.UB(1, 4);
                         EndRecord(w);
                     },
                     [](const DefineShapeRecord& s) {
                         ASSERT_EQ(s.shape.fills.entries.size(), 1u);
                         EXPECT_EQ(s.shape.fills.entries[0].color, (Rgba{1, 2, 3, 4}));
                         ASSERT_EQ(s.shape.lines.entries.size(), 1u);
                         EXPECT_EQ(s.shape.lines.entries[0].color, (Rgba{5, 6, 7, 8}));
                     }});
    cases.push_back({"DefineShape gradient records are RGB", tag::DefineShape,
                     [](BitWriter& w) {
                         Header(w);
                         w.UI8(2);
                         // Gradient type 0x10, then its matrix, a record count and records of
                         // ratio plus RGB.
                         w.UI8(0x10);
                         WriteMatrix(w, test::MakeMatrix(0.5, 0, 0, 0.25, 100, -100));
                         w.UI8(2);
                         for (uint8_t b : {0, 255, 0, 0, 255, 0, 0, 255}) w.UI8(b);
                         // The second fill is solid, so the gradient must consume exactly its two
                         // 4-byte records.
                         w.UI8(0x00);
                         for (uint8_t b : {9, 9, 9}) w.UI8(b);
                         w.UI8(0);
                         w.UB(2, 4);
                         w.UB(0, 4);
                         EndRecord(w);
                     },
                     [](const DefineShapeRecord& s) {
                         ASSERT_EQ(s.shape.fills.entries.size(), 2u);
                         const FillStyle& g = s.shape.fills.entries[0];
                         EXPECT_EQ(g.matrix, test::MakeMatrix(0.5, 0, 0, 0.25, 100, -100));
                         ASSERT_EQ(g.gradient.records.size(), 2u);
                         EXPECT_EQ(g.gradient.records[1], (GradientRecord{255, {0, 0, 255, 255}}));
                         EXPECT_EQ(s.shape.fills.entries[1].color, (Rgba{9, 9, 9, 255}));
                     }});
    // Type 0x13 carries a focal point after its records.
    cases.push_back({"focal gradient reads its records and focal point", tag::DefineShape3,
                     [](BitWriter& w) {
                         Header(w);
                         w.UI8(2);
                         w.UI8(0x13);
                         WriteMatrix(w, test::MakeMatrix(0.1, 0.05, -0.05, 0.1, 0, 0));
                         // The header byte 0x42 yields two records, each a ratio and an RGBA
                         // colour, as the check below expects.
                         w.UI8(0x42);
                         for (uint8_t b : {0, 1, 2, 3, 4, 255, 5, 6, 7, 8}) w.UI8(b);
                         // The focal point is a signed 16-bit value after the records, here -128.
                         w.SI16(-128);
                         w.UI8(0x00);
                         for (uint8_t b : {9, 9, 9, 9}) w.UI8(b);
                         w.UI8(0);
                         w.UB(2, 4);
                         w.UB(0, 4);
                         EndRecord(w);
                     },
                     [](const DefineShapeRecord& s) {
                         ASSERT_EQ(s.shape.fills.entries.size(), 2u);
                         const FillStyle& g = s.shape.fills.entries[0];
                         EXPECT_EQ(g.gradient.header, 0x42);
                         ASSERT_EQ(g.gradient.records.size(), 2u);
                         EXPECT_EQ(g.gradient.records[1], (GradientRecord{255, {5, 6, 7, 8}}));
                         EXPECT_EQ(g.gradient.focalPoint, -128);
                         EXPECT_EQ(s.shape.fills.entries[1].color, (Rgba{9, 9, 9, 9}));
                     }});
    cases.push_back({"bitmap fill", tag::DefineShape2,
                     [](BitWriter& w) {
                         Header(w);
                         w.UI8(1);
                         // Type 0x41 is a clipped bitmap: a UI16 bitmap id and a matrix, with no
                         // colour.
                         w.UI8(0x41);
                         w.UI16(7);
                         WriteMatrix(w, test::MakeMatrix(20, 0, 0, 20, 40, 60));
                         w.UI8(0);
                         w.UB(1, 4);
                         w.UB(0, 4);
                         EndRecord(w);
                     },
                     [](const DefineShapeRecord& s) {
                         ASSERT_EQ(s.shape.fills.entries.size(), 1u);
                         EXPECT_EQ(s.shape.fills.entries[0].type, fill::ClippedBitmap);
                         EXPECT_EQ(s.shape.fills.entries[0].bitmapId, 7);
                         EXPECT_EQ(s.shape.fills.entries[0].matrix, test::MakeMatrix(20, 0, 0, 20, 40, 60));
                     }});
    // From DefineShape2 on, new styles in the middle of the records are byte-aligned and bring new
    // index widths that the later records use.
    cases.push_back({"new styles replace the index widths", tag::DefineShape2,
                     [](BitWriter& w) {
                         Header(w);
                         w.UI8(1);
                         w.UI8(0x00);
                         for (uint8_t b : {1, 1, 1}) w.UI8(b);
                         w.UI8(0);
                         w.UB(1, 4);
                         w.UB(0, 4);
                         // new styles + fill 0 = 1 (one bit)
                         for (unsigned bit : {0u, 1u, 0u, 0u, 1u, 0u}) w.UB(bit, 1);
                         // Fill 0 is index 1, written in the one bit that is in force before the
                         // new styles.
                         w.UB(1, 1);
                         // The new style arrays start on a byte boundary.
                         w.Align();
                         w.UI8(5);
                         for (int i = 0; i < 5; ++i) {
                             w.UI8(0x00);
                             for (uint8_t b : {uint8_t{2}, uint8_t{2}, static_cast<uint8_t>(i)}) w.UI8(b);
                         }
                         w.UI8(0);
                         // Three fill bits from here on, enough for the five new fills.
                         w.UB(3, 4);
                         w.UB(0, 4);
                         // fill 0 = 5, now in three bits
                         for (unsigned bit : {0u, 0u, 0u, 0u, 1u, 0u}) w.UB(bit, 1);
                         // Index 5 needs the three bits set by the new styles; at one bit it would
                         // not fit.
                         w.UB(5, 3);
                         // numBits 1 gives 3-bit deltas, a range of -4..3, so 3 and -4 sit at both
                         // ends.
                         RawStraight(w, 1, 3, -4);
                         EndRecord(w);
                     },
                     [](const DefineShapeRecord& s) {
                         ASSERT_EQ(s.shape.records.size(), 3u);
                         const auto& first = std::get<StyleChangeRecord>(s.shape.records[0]);
                         EXPECT_TRUE(first.newStyles);
                         EXPECT_EQ(first.fill0, 1u);
                         EXPECT_EQ(first.newFills.entries.size(), 5u);
                         EXPECT_EQ(first.newFillBits, 3);
                         EXPECT_EQ(std::get<StyleChangeRecord>(s.shape.records[1]).fill0, 5u);
                         const auto& e = std::get<StraightEdgeRecord>(s.shape.records[2]);
                         EXPECT_EQ(e.dx, 3);
                         EXPECT_EQ(e.dy, -4);
                     }});
    // In DefineShape the new-styles flag is kept, but no style arrays follow it.
    cases.push_back({"new styles flag in DefineShape reads no arrays", tag::DefineShape,
                     [](BitWriter& w) {
                         Header(w);
                         NoStyles(w);
                         // The flag bits are: a style change, new styles, and a move.
                         for (unsigned bit : {0u, 1u, 0u, 0u, 0u, 1u}) w.UB(bit, 1);
                         // A 5-bit move width, then two 5-bit signed values, a range of -16..15.
                         w.UB(5, 5);
                         w.SB(10, 5);
                         w.SB(-10, 5);
                         // horizontal edge of 50
                         w.UB(1, 1);
                         w.UB(1, 1);
                         // numBits 5 gives a 7-bit delta; with the general and vertical flags both
                         // clear, the delta is dx.
                         w.UB(5, 4);
                         w.UB(0, 1);
                         w.UB(0, 1);
                         w.SB(50, 7);
                         EndRecord(w);
                     },
                     [](const DefineShapeRecord& s) {
                         ASSERT_EQ(s.shape.records.size(), 2u);
                         const auto& sc = std::get<StyleChangeRecord>(s.shape.records[0]);
                         EXPECT_TRUE(sc.newStyles);
                         EXPECT_TRUE(sc.newFills.entries.empty());
                         EXPECT_EQ(sc.moveX, 10);
                         EXPECT_EQ(sc.moveY, -10);
                         const auto& e = std::get<StraightEdgeRecord>(s.shape.records[1]);
                         EXPECT_FALSE(e.generalLine);
                         EXPECT_FALSE(e.vertical);
                         EXPECT_EQ(e.dx, 50);
                         EXPECT_EQ(e.dy, 0);
                     }});
    cases.push_back({"vertical and curved edges", tag::DefineShape,
                     [](BitWriter& w) {
                         Header(w);
                         NoStyles(w);
                         w.UB(1, 1);
                         w.UB(1, 1);
                         // numBits 6 gives 8 bits, enough for -100; the set vertical flag makes
                         // the delta dy.
                         w.UB(6, 4);
                         w.UB(0, 1);
                         w.UB(1, 1);
                         w.SB(-100, 8);
                         w.UB(1, 1);
                         w.UB(0, 1);
                         // numBits 2 gives four 4-bit curve deltas: control dx and dy, then anchor
                         // dx and dy.
                         w.UB(2, 4);
                         for (int v : {1, 2, 3, -4}) w.SB(v, 4);
                         EndRecord(w);
                     },
                     [](const DefineShapeRecord& s) {
                         ASSERT_EQ(s.shape.records.size(), 2u);
                         const auto& v = std::get<StraightEdgeRecord>(s.shape.records[0]);
                         EXPECT_TRUE(v.vertical);
                         EXPECT_EQ(v.dx, 0);
                         EXPECT_EQ(v.dy, -100);
                         EXPECT_EQ(std::get<CurvedEdgeRecord>(s.shape.records[1]), (CurvedEdgeRecord{2, 1, 2, 3, -4}));
                     }});
    // The records stop with no end record, so the reader reports Overrun but keeps the two edges
    // it has read.
    cases.push_back({"data ending before the end record", tag::DefineShape,
                     [](BitWriter& w) {
                         Header(w);
                         NoStyles(w);
                         RawStraight(w, 4, 10, 10);
                         RawStraight(w, 4, -10, 10);
                         w.Align();
                     },
                     [](const DefineShapeRecord& s) { EXPECT_EQ(s.shape.records.size(), 2u); },
                     ShapeReadStatus::Overrun});
    cases.push_back({"data ending inside the style arrays", tag::DefineShape2,
                     [](BitWriter& w) {
                         Header(w);
                         w.UI8(0xFF);
                         // The count claims 60000 fills, but the body ends partway through the
                         // first one; the check expects no entries kept.
                         w.UI16(60000);
                         w.UI8(0x00);
                         w.UI8(1);
                     },
                     [](const DefineShapeRecord& s) { EXPECT_TRUE(s.shape.fills.entries.empty()); },
                     ShapeReadStatus::Overrun});
    cases.push_back({"100000 records are read", tag::DefineShape,
                     [](BitWriter& w) {
                         Header(w);
                         NoStyles(w);
                         // Exactly kMaxShapeRecords edges are accepted; numBits 0 gives 2-bit
                         // deltas, which hold 1.
                         for (size_t i = 0; i < kMaxShapeRecords; ++i) RawStraight(w, 0, 1, 1);
                         EndRecord(w);
                     },
                     [](const DefineShapeRecord& s) { EXPECT_EQ(s.shape.records.size(), kMaxShapeRecords); }});
    cases.push_back({"a shape of more than 100000 records stops there", tag::DefineShape,
                     [](BitWriter& w) {
                         Header(w);
                         NoStyles(w);
                         // Five records past the cap make the reader stop at the cap with
                         // TooManyRecords.
                         for (size_t i = 0; i < kMaxShapeRecords + 5; ++i) RawStraight(w, 0, 1, 1);
                         EndRecord(w);
                     },
                     [](const DefineShapeRecord& s) { EXPECT_EQ(s.shape.records.size(), kMaxShapeRecords); },
                     ShapeReadStatus::TooManyRecords});
    return cases;
}

TEST(ShapeRecords, ReadsBodiesWrittenFieldByField) {
    for (const ReadCase& c : ReadCases()) {
        SCOPED_TRACE(c.name);
        BitWriter w;
        c.body(w);
        // The body starts after the tag header, which is what ReadDefineShape expects.
        const std::vector<uint8_t> body = w.Take();
        BitReader r(body.data(), body.size());
        DefineShapeRecord shape;
        ShapeReadResult res = ReadDefineShape(r, c.code, shape);
        EXPECT_EQ(res.status, c.status) << ShapeReadStatusText(res.status);
        EXPECT_EQ(shape.code, c.code);
        c.check(shape);
        // Failing cases stop here, since a partial record is not expected to write back to the
        // same bytes.
        if (c.status != ShapeReadStatus::Ok) continue;
        // The result reports how many bytes were consumed, which must be the whole body.
        EXPECT_EQ(res.bytes, body.size());

        // Written back, the record has the same bytes and reads the same.
        BitWriter out;
        ASSERT_TRUE(WriteDefineShapeBody(out, shape));
        const std::vector<uint8_t> again = out.Take();
        // A byte-for-byte match means the reader must keep every choice the bytes make, such as
        // the escaped counts and the index widths.
        EXPECT_EQ(again, body);
        BitReader r2(again.data(), again.size());
        DefineShapeRecord reread;
        EXPECT_TRUE(ReadDefineShape(r2, c.code, reread).ok());
        EXPECT_EQ(reread, shape);
    }
}

TEST(ShapeRecords, RecordsBuiltInCodeRoundTrip) {
    test::ShapeSketch s(tag::DefineShape3, 9, {-400, 4000, -300, 3000});
    uint32_t red = s.AddFill(test::SolidFill(255, 0, 0, 128));
    uint32_t grad =
        s.AddFill(test::GradientFill(fill::RadialGradient, test::MakeMatrix(0.05, 0.01, -0.01, 0.05, 10, 20),
                                     {{0, {1, 2, 3, 4}}, {128, {5, 6, 7, 8}}, {255, {9, 10, 11, 12}}}));
    uint32_t bmp = s.AddFill(test::BitmapFill(fill::RepeatingBitmapHard, 3, test::MakeMatrix(20, 0, 0, 20, 0, 0)));
    uint32_t line = s.AddLine(test::MakeLine(40, 1, 2, 3, 4));
    // The curve deltas of 65000 need 17 signed bits, the widest that numBits + 2 can give with a
    // 4-bit numBits.
    s.Styles(red, grad, line).Rectangle(-400, -300, 1000, 1000).Curve(100, -65000, 100, 65000);
    s.Styles(bmp, 0, 0).Move(0, 0).Line(-65535, 65535).Line(0, 0);
    DefineShapeRecord shape = s.Build();

    BitWriter w;
    // Unlike WriteDefineShapeBody, this also writes the tag header.
    ASSERT_TRUE(WriteDefineShape(w, shape));
    const std::vector<uint8_t> bytes = w.Take();
    BitReader r(bytes.data(), bytes.size());
    TagRecord header;
    ASSERT_GT(ReadTagHeader(r, header), 0u);
    EXPECT_EQ(header.code, tag::DefineShape3);
    // The header's length field and its own size must add up to all the written bytes.
    EXPECT_EQ(header.length + header.headerSize, bytes.size());
    DefineShapeRecord back;
    ShapeReadResult res = ReadDefineShape(r, header.code, back);
    ASSERT_TRUE(res.ok());
    // The reader consumes exactly the length that the header gives.
    EXPECT_EQ(res.bytes, header.length);
    EXPECT_EQ(back, shape);
}

TEST(ShapeRecords, WritersRefuseValuesTheFormatCannotHold) {
    struct Case {
        const char* name;
        std::function<void(test::ShapeSketch&)> build;
    };
    const Case cases[] = {
        {"delta wider than 17 bits", [](test::ShapeSketch& s) { s.Line(70000, 1); }},
        {"curve delta wider than 17 bits", [](test::ShapeSketch& s) { s.Curve(1, 1, -70000, 1); }},
        {"style change without a flag", [](test::ShapeSketch& s) { s.Raw(StyleChangeRecord{}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ShapeSketch s(tag::DefineShape2, 1, {0, 100, 0, 100});
        c.build(s);
        BitWriter w;
        EXPECT_FALSE(WriteDefineShapeBody(w, s.Build()));
    }
    // An index wider than the bit count in force.
    DefineShapeRecord shape = test::ShapeSketch(tag::DefineShape2, 1, {0, 100, 0, 100}).Styles(4, 0, 0).Build();
    // Index 4 needs three bits, but two bits hold at most 3.
    shape.shape.numFillBits = 2;
    BitWriter w;
    EXPECT_FALSE(WriteDefineShapeBody(w, shape));
}

TEST(ShapeRecords, StoredShape4KeepsItsBytesAndItsStylesRead) {
    BitWriter rest;
    // One solid fill with an RGBA colour, then one line style.
    rest.UI8(1);
    rest.UI8(0x00);
    for (uint8_t b : {10, 20, 30, 40}) rest.UI8(b);
    rest.UI8(1);
    rest.UI16(60);
    // round start cap, miter join, has fill, square end cap
    const uint16_t flags = (1u << 14) | (2u << 12) | (1u << 11) | 2u;
    rest.UB(flags, 16);
    // A miter limit follows the flags because the flags pick a miter join.
    rest.UI16(3 << 8);
    // The line's fill: a solid type byte and an RGBA colour.
    rest.UI8(0x00);
    for (uint8_t b : {50, 60, 70, 80}) rest.UI8(b);
    rest.UB(1, 4);
    rest.UB(1, 4);
    // A style change that sets the line style and fill 0; the values then follow in field order,
    // fill 0 before line.
    for (unsigned bit : {0u, 0u, 1u, 0u, 1u, 0u}) rest.UB(bit, 1);
    rest.UB(1, 1);
    rest.UB(1, 1);
    RawStraight(rest, 4, 20, -20);
    EndRecord(rest);
    const std::vector<uint8_t> restBytes = rest.Take();

    BitWriter w;
    w.UI16(77);
    WriteRect(w, {0, 100, 0, 200});
    WriteRect(w, {10, 90, 10, 190});
    // Six reserved bits holding 1, then the non-scaling flag set and the scaling flag clear.
    w.UB(0b000001, 6);
    w.UB(1, 1);
    w.UB(0, 1);
    // Everything after the flags is the style and record data that is stored raw.
    w.Bytes(restBytes);
    const std::vector<uint8_t> body = w.Take();

    BitReader r(body.data(), body.size());
    StoredShape4 s4;
    // The body length is passed so that the bytes after the fixed fields can be copied as they
    // are.
    ShapeReadResult res = ReadStoredShape4(r, body.size(), s4);
    ASSERT_TRUE(res.ok());
    EXPECT_EQ(res.bytes, body.size());
    EXPECT_EQ(s4.characterId, 77);
    EXPECT_EQ(s4.edgeBounds, (Rect{10, 90, 10, 190}));
    EXPECT_EQ(s4.reserved, 1);
    EXPECT_TRUE(s4.usesNonScalingStrokes);
    EXPECT_FALSE(s4.usesScalingStrokes);
    // The rest is kept verbatim, so writing it back needs no reparse.
    EXPECT_EQ(s4.rest, restBytes);

    BitWriter out;
    WriteStoredShape4Body(out, s4);
    EXPECT_EQ(out.Take(), body);

    ShapeWithStyles styles;
    // The styles and records are parsed from the stored bytes on demand.
    ASSERT_TRUE(ParseShape4Styles(s4, styles).ok());
    ASSERT_EQ(styles.lines.entries.size(), 1u);
    const LineStyle& l = styles.lines.entries[0];
    EXPECT_EQ(l.flags, flags);
    EXPECT_EQ(l.miterLimit, 3 << 8);
    ASSERT_EQ(l.fill.size(), 1u);
    EXPECT_EQ(l.fill[0].color, (Rgba{50, 60, 70, 80}));
    // The style change and the edge; the end record is not stored.
    EXPECT_EQ(styles.records.size(), 2u);
    BitWriter again;
    ASSERT_TRUE(WriteShapeWithStyles(again, ShapeFormat::For(tag::DefineShape4), styles));
    // Written with the DefineShape4 format, the parsed styles reproduce the stored bytes exactly.
    EXPECT_EQ(again.Take(), restBytes);

    // A body too short for its fixed fields.
    BitReader shortReader(body.data(), 3);
    EXPECT_EQ(ReadStoredShape4(shortReader, 3, s4).status, ShapeReadStatus::Overrun);
}

} // namespace
} // namespace tarnel

// One small movie per drawing feature, checked at a few pixels whose colour
// follows from the feature alone.
#include <functional>
#include <gtest/gtest.h>
#include <tuple>

#include "core/shape_test_util.h"
#include "engine/export/morph_svg.h"
#include "engine/render/text_content.h"
#include "render/render_fixtures.h"
#include "support/test_support.h"

namespace tarnel::test {
namespace {

// Probe colours; the stage is white, so any pixel no feature paints reads as kWhite.
constexpr Rgba kWhite{255, 255, 255, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kBlack{0, 0, 0, 255};

// A pixel of the 100 × 100 picture, its expected colour, and the per-channel tolerance passed to
// PixelNear.
struct Probe {
    int32_t x, y;
    Rgba color;
    int tolerance = 8;
};

// One parameterised case: the records are built by a function at test time, and frame is the
// 1-based frame to render.
struct FeatureCase {
    const char* name;
    std::function<std::vector<RawRecord>()> records;
    uint32_t frame;
    std::vector<Probe> probes;
};

// A filled square of pixels [x, x + side) x [y, y + side).
DefineShapeRecord Square(uint16_t id, int32_t x, int32_t y, int32_t side, const FillStyle& f,
                         uint16_t code = tag::DefineShape3) {
    // Pixels become twips at 20 per pixel: Square(1, 20, 20, 60, ...) has bounds 400..1600 twips
    // on both axes.
    ShapeSketch s(code, id, {x * 20, (x + side) * 20, y * 20, (y + side) * 20});
    const uint32_t fi = s.AddFill(f);
    // The fill goes in the first style slot, with no second fill and no line.
    s.Styles(fi, 0, 0).Rectangle(x * 20, y * 20, side * 20, side * 20);
    return s.Build();
}

std::vector<RawRecord> OneShape(const DefineShapeRecord& shape, const Matrix* m = nullptr) {
    // Defines the shape, places it at depth 1 (with an optional matrix) and shows one frame.
    return {ShapeRecordOf(shape), PlaceRecord(Place(shape.characterId, 1, m)), ShowFrame()};
}

// A gradient matrix mapping the 32768-twip square onto the 100-pixel stage.
Matrix StageGradient() { return MakeMatrix(2000.0 / 32768, 0, 0, 2000.0 / 32768, 1000, 1000); }

// The bitmap is character 5, which the fill refers to.
std::vector<RawRecord> BitmapSquare(uint8_t type, int32_t side) {
    // 2 x 2 pixels: red, green / blue, white; each pixel 20 screen pixels.
    const std::vector<uint8_t> px = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    std::vector<RawRecord> r = {Lossless2Record(5, 2, 2, px)};
    // A bitmap matrix scale of 400 makes each bitmap pixel 400 twips, or 20 pixels, so the 2 × 2
    // image covers 40 × 40 pixels; when repeating, (50, 10) falls at (10, 10) of the next tile,
    // which is red, and (70, 70) at (30, 30), which is white.
    for (RawRecord& s : OneShape(Square(1, 0, 0, side, BitmapFill(type, 5, MakeMatrix(400, 0, 0, 400, 0, 0)))))
        r.push_back(std::move(s));
    return r;
}

// A horizontal line from (10, 50) to (90, 50) pixels, 10 pixels wide.
std::vector<RawRecord> Stroke(uint16_t flags, const Matrix* m = nullptr) {
    // The bounds of 800..1200 twips (40..60 pixels) vertically hold the 10-pixel line centred on y
    // = 50.
    ShapeSketch s(tag::DefineShape4, 1, {0, 2000, 800, 1200});
    // 200 twips gives a 10-pixel width; the cap and scaling flags come from the case.
    LineStyle l = MakeLine(200, 0, 0, 0);
    l.flags = flags;
    const uint32_t li = s.AddLine(l);
    // Starts at (200, 1000) twips, that is (10, 50) pixels, and runs 1600 twips to x = 90; a cap
    // reaches half the width (5 pixels) past each end, so round caps cover (7, 50).
    s.Styles(0, 0, li).Move(200, 1000).Line(1600, 0);
    return OneShape(s.Build(), m);
}

// Square 40 px moving from (0,0) red to (60,60) blue.
std::vector<RawRecord> Morph(uint16_t ratio) {
    // A square starting at (x, x) twips with four 400-twip edges, 20 pixels on a side.
    auto square = [](int32_t x) {
        std::vector<ShapeRecord> recs;
        StyleChangeRecord sc;
        sc.moveTo = sc.fillStyle0 = true;
        sc.moveBits = 14;
        sc.moveX = sc.moveY = x;
        sc.fill0 = 1;
        recs.push_back(sc);
        for (auto [dx, dy] : {std::pair{400, 0}, {0, 400}, {-400, 0}, {0, -400}})
            recs.push_back(StraightEdgeRecord::Make(dx, dy));
        return recs;
    };
    // The end square starts at 1200 twips (60 pixels): the shape moves from 0..20 to 60..80 pixels
    // and from red to blue, so at ratio 32768 it is near 30..50, and (40, 40) is an even mix.
    std::vector<ShapeRecord> end = square(1200);
    // End edges carry only moves: no style bits.
    std::get<StyleChangeRecord>(end[0]).fillStyle0 = false;
    // The ratio picks the point between start (0) and end (65535).
    PlaceObject2Rec p = Place(1, 1);
    p.flags |= place::HasRatio;
    p.ratio = ratio;
    return {
        MorphRecord(1, square(0), end, {0, 400, 0, 400}, {1200, 1600, 1200, 1600}, {255, 0, 0, 255}, {0, 0, 255, 255}),
        PlaceRecord(p), ShowFrame()};
}

// A sprite showing red, green, blue in its frames 1-3 at depth 1; placed
// in frame 1 of a main timeline of three frames.
std::vector<RawRecord> NestedSprite(uint16_t spriteFrames) {
    // Characters 1-3 each cover the whole 100-pixel stage.
    std::vector<RawRecord> r = {ShapeRecordOf(Square(1, 0, 0, 100, SolidFill(255, 0, 0))),
                                ShapeRecordOf(Square(2, 0, 0, 100, SolidFill(0, 255, 0))),
                                ShapeRecordOf(Square(3, 0, 0, 100, SolidFill(0, 0, 255)))};
    std::vector<RawRecord> children;
    for (uint16_t f = 0; f < spriteFrames; ++f) {
        // Sprite frame f places character 1 + f at depth 1; from the second frame on, Move
        // replaces what is at that depth instead of adding to it.
        PlaceObject2Rec p = Place(uint16_t(1 + f), 1);
        if (f > 0) p.flags |= place::Move;
        children.push_back(PlaceRecord(p));
        children.push_back(ShowFrame());
    }
    children.push_back({tag::End, {}});
    // Sprite 10, holding its frame count and its child records, which end with End.
    r.push_back({tag::DefineSprite, EncodeSpriteBody(10, spriteFrames, children)});
    r.push_back(PlaceRecord(Place(10, 1)));
    // The sprite is placed only in main frame 1 and stays for all three frames; with two sprite
    // frames, main frame 3 wraps back to sprite frame 1, which is red.
    for (int i = 0; i < 3; ++i) r.push_back(ShowFrame());
    return r;
}

// A one-glyph font (a square on the em box above the baseline) and a
// green text of that glyph 20 pixels high at (50, 50).
std::vector<RawRecord> GlyphText() {
    // Glyph outlines use a 1024-unit em: the square spans 0..1024 across and -1024..0 vertically,
    // so it sits above the baseline.
    ShapeSketch glyph(tag::DefineShape, 0, {});
    glyph.AddFill(SolidFill(0, 0, 0));
    glyph.Styles(1, 0, 0).Rectangle(0, -1024, 1024, 1024);
    DefineShapeRecord g = glyph.Build();
    // The glyph's shape records are written as raw bits after two 4-bit fields and become the
    // font's glyph table, with its one glyph at offset 0.
    BitWriter gw;
    gw.UB(1, 4);
    gw.UB(0, 4);
    WriteShapeRecords(gw, ShapeFormat::For(tag::DefineShape), 1, 0, g.shape.records);
    FontDef font;
    font.id = 4;
    font.glyphOffsets = {0};
    font.glyphShapes = gw.Take();
    StaticTextDef text;
    text.id = 6;
    text.bounds = {0, 800, -400, 0};
    // The text origin is moved 1000 twips (50 pixels) and the height of 400 twips makes the glyph
    // 20 pixels, so it covers x 50..70 and y 30..50: (60, 40) is green, while (40, 40) and (60,
    // 55) are white.
    text.matrix = MakeMatrix(1, 0, 0, 1, 1000, 1000);
    TextRun run;
    run.flags = 0x80 | 0x08 | 0x04 | 0x01 | 0x02;
    run.fontId = 4;
    run.color = {0, 255, 0, 255};
    run.height = 400;
    // Glyph index 0 with an advance of 400.
    run.glyphs = {{0, 400}};
    text.runs = {run};
    return {RecordOf(tag::DefineFont, font), RecordOf(tag::DefineText, text), PlaceRecord(Place(6, 1)), ShowFrame()};
}

void Fixed(std::vector<uint8_t>& b, double v) {
    // 16.16 fixed point, low byte first: 10 becomes 655360, written as 00 00 0A 00.
    const auto raw = static_cast<uint32_t>(static_cast<int32_t>(v * 65536));
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(raw >> (8 * i)));
}

// A black square 40 pixels wide at (20, 20) placed by PlaceObject3 with one filter.
std::vector<RawRecord> Filtered(const std::vector<uint8_t>& filter) {
    // The filter list is sent only with a PlaceObject3 record, as the return below shows.
    PlaceObject2Rec p = Place(1, 1);
    p.flags2 = place::HasFilterList;
    // The leading 1 is the number of filters that follow.
    std::vector<uint8_t> list = {1};
    list.insert(list.end(), filter.begin(), filter.end());
    BitReader r(list.data(), list.size());
    // The bytes are parsed back into the placement's filter list; EXPECT rather than ASSERT
    // because this helper returns a value.
    EXPECT_TRUE(ReadFilterList(r, p.filters));
    return {ShapeRecordOf(Square(1, 20, 20, 40, SolidFill(0, 0, 0))), PlaceRecord(p, tag::PlaceObject3), ShowFrame()};
}

// The shadow is offset 10 pixels at angle 0: beside the square's right edge at 60 pixels, (65, 40)
// is red, while (75, 40) is past the shadow and white; the inner variant instead shows red just
// inside the left edge.
std::vector<uint8_t> DropShadowFilter(bool inner = false) {
    std::vector<uint8_t> f = {0, 255, 0, 0, 255}; // drop shadow, red
    Fixed(f, 1);                                  // blur x
    Fixed(f, 1);                                  // blur y
    Fixed(f, 0);                                  // angle
    Fixed(f, 10);                                 // distance
    f.push_back(0);
    f.push_back(1);                                      // strength 1.0
    // 0x80 is set only for the inner-shadow case.
    f.push_back(uint8_t((inner ? 0x80 : 0) | 0x20 | 1)); // composite source, one pass
    return f;
}

// A 9 × 9 blur: the square's left edge at 20 pixels turns about half grey, and (14, 40) stays
// white.
std::vector<uint8_t> BlurFilter() {
    std::vector<uint8_t> f = {1};
    Fixed(f, 9);
    Fixed(f, 9);
    f.push_back(1 << 3); // one pass
    return f;
}

// A button whose up state shows red and whose over state shows green.
std::vector<RawRecord> Button() {
    // Character 1 draws at depth 1 for the up state, and character 2 at depth 2 for over and down;
    // with no pointer over it, only the up state (red) draws.
    ButtonDef b;
    b.id = 5;
    ButtonCharRecord up, over;
    up.flags = buttonstate::Up;
    up.id = 1;
    up.depth = 1;
    over.flags = buttonstate::Over | buttonstate::Down;
    over.id = 2;
    over.depth = 2;
    b.records = {up, over};
    return {ShapeRecordOf(Square(1, 0, 0, 100, SolidFill(255, 0, 0))),
            ShapeRecordOf(Square(2, 0, 0, 100, SolidFill(0, 255, 0))), RecordOf(tag::DefineButton2, b),
            PlaceRecord(Place(5, 1)), ShowFrame()};
}

// A square over the left half of the white stage, in a blend mode.
std::vector<RawRecord> Blended(uint8_t mode, const FillStyle& f) {
    // The mode travels in a PlaceObject3 record; the 50-pixel square covers the top-left quarter,
    // and (75, 75) stays white stage. Against white, subtracting green gives (255, 0, 255), and
    // the difference from red gives (0, 255, 255).
    PlaceObject2Rec p = Place(1, 1);
    p.flags2 = place::HasBlendMode;
    p.blendMode = mode;
    return {ShapeRecordOf(Square(1, 0, 0, 50, f)), PlaceRecord(p, tag::PlaceObject3), ShowFrame()};
}

// Each probe's colour follows from its feature alone; the tolerances allow for antialiasing and
// interpolation.
const FeatureCase kCases[] = {
    {"solid",
     [] { return OneShape(Square(1, 20, 20, 60, SolidFill(255, 0, 0))); },
     1,
     {{50, 50, kRed}, {10, 10, kWhite}, {21, 79, kRed}, {81, 50, kWhite}}},
    {"solid_alpha_over_white",
     [] { return OneShape(Square(1, 0, 0, 100, SolidFill(0, 0, 0, 128))); },
     1,
     {{50, 50, {127, 127, 127, 255}, 3}}},
    {"linear_gradient",
     [] {
         // StageGradient spreads the gradient over the 100-pixel stage: red at the left, blue at
         // the right, and an even mix in the middle.
         return OneShape(Square(
             1, 0, 0, 100,
             GradientFill(fill::LinearGradient, StageGradient(), {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}})));
     },
     1,
     {{1, 50, kRed, 10}, {98, 50, kBlue, 10}, {50, 10, {128, 0, 127, 255}, 10}}},
    {"linear_gradient_in_linear_rgb",
     [] {
         FillStyle f =
             GradientFill(fill::LinearGradient, StageGradient(), {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}});
         // The case sets this header bit; the middle is expected at 188 instead of the 128 of the
         // plain case.
         f.gradient.header |= 0x10;
         return OneShape(Square(1, 0, 0, 100, f, tag::DefineShape4));
     },
     1,
     {{50, 10, {188, 0, 188, 255}, 10}}},
    {"radial_gradient",
     [] {
         // White at the centre to black at radius 50 pixels: (75, 50) is halfway along the radius,
         // and the corner beyond the radius is black.
         return OneShape(Square(
             1, 0, 0, 100,
             GradientFill(fill::RadialGradient, StageGradient(), {{0, {255, 255, 255, 255}}, {255, {0, 0, 0, 255}}})));
     },
     1,
     {{50, 50, kWhite, 10}, {75, 50, {128, 128, 128, 255}, 12}, {98, 98, kBlack, 4}}},
    {"radial_gradient_small_far_from_origin",
     [] {
         // Offsets this large overflow a pattern transform kept in twips.
         return OneShape(Square(1, 0, 0, 100,
                                GradientFill(fill::RadialGradient, MakeMatrix(0.02, 0, 0, 0.02, 1000, 1000),
                                             {{0, {255, 255, 255, 255}}, {255, {0, 0, 0, 255}}})));
     },
     1,
     {{50, 50, kWhite, 16}, {80, 50, kBlack, 4}}},
    {"focal_gradient",
     [] {
         // The focal value is 0.75 × 256 = 192; the probes expect the bright end near (87, 50) and
         // the dark side at (13, 50).
         FillStyle f = GradientFill(fill::FocalRadialGradient, StageGradient(),
                                    {{0, {255, 255, 255, 255}}, {255, {0, 0, 0, 255}}}, int16_t(0.75 * 256));
         return OneShape(Square(1, 0, 0, 100, f, tag::DefineShape4));
     },
     1,
     {{87, 50, kWhite, 40}, {50, 50, {150, 150, 150, 255}, 60}, {13, 50, {40, 40, 40, 255}, 40}}},
    {"gradient_reflect",
     [] {
         // An x scale of 1000/32768 squeezes the gradient to 1000 twips (50 pixels), centred at
         // 500 twips (25 pixels), so 0..50 runs from red to blue; the bit set below makes 50..100
         // run back to red.
         FillStyle f = GradientFill(fill::LinearGradient, MakeMatrix(1000.0 / 32768, 0, 0, 1, 500, 0),
                                    {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}});
         f.gradient.header |= 0x40;
         return OneShape(Square(1, 0, 0, 100, f, tag::DefineShape4));
     },
     1,
     {{1, 50, kRed, 12}, {49, 50, kBlue, 12}, {98, 50, kRed, 12}}},
    {"bitmap_clipped_hard",
     [] { return BitmapSquare(fill::ClippedBitmapHard, 80); },
     1,
     {{10, 10, kRed, 0}, {30, 10, kGreen, 0}, {10, 30, kBlue, 0}, {30, 30, kWhite, 0}, {70, 10, kGreen, 0}}},
    {"bitmap_repeating_hard",
     [] { return BitmapSquare(fill::RepeatingBitmapHard, 80); },
     1,
     {{50, 10, kRed, 0}, {70, 70, kWhite, 0}, {50, 50, kRed, 0}, {90, 50, kWhite, 0}}},
    {"bitmap_smoothed",
     [] { return BitmapSquare(fill::ClippedBitmap, 40); },
     1,
     {{5, 5, kRed, 10}, {20, 5, {128, 128, 0, 255}, 20}}},
    {"line_round_caps",
     [] { return Stroke(0); },
     1,
     {{50, 50, kBlack, 0}, {50, 58, kWhite, 0}, {7, 50, kBlack, 20}, {50, 53, kBlack, 0}}},
    {"line_no_caps", [] { return Stroke(0x4001); }, 1, {{50, 50, kBlack, 0}, {7, 50, kWhite, 0}}},
    {"line_square_caps", [] { return Stroke(0x8002); }, 1, {{7, 46, kBlack, 0}, {93, 54, kBlack, 0}}},
    {"line_scaled_3x",
     [] {
         // A y scale of 3, then -2000 twips: the line's y of 1000 becomes 3000 - 2000 = 1000, so
         // it stays at 50 pixels while its width grows from 10 to 30 pixels, and (50, 62) falls
         // inside it.
         static const Matrix m = MakeMatrix(1, 0, 0, 3, 0, -2000);
         return Stroke(0, &m);
     },
     1,
     {{50, 50, kBlack, 0}, {50, 62, kBlack, 0}}},
    {"line_not_scaled",
     [] {
         // Same transform, but with these flags the width stays 10 pixels, so (50, 62) is white.
         static const Matrix m = MakeMatrix(1, 0, 0, 3, 0, -2000);
         return Stroke(0x0600, &m);
     },
     1,
     {{50, 50, kBlack, 0}, {50, 62, kWhite, 0}}},
    {"line_scaled_vertically_only",
     [] {
         static const Matrix m = MakeMatrix(1, 0, 0, 3, 0, -2000);
         return Stroke(0x0400, &m); // no horizontal scaling: the vertical scale counts
     },
     1,
     {{50, 50, kBlack, 0}, {50, 62, kBlack, 0}}},
    {"line_scaled_horizontally_only",
     [] {
         static const Matrix m = MakeMatrix(1, 0, 0, 3, 0, -2000);
         // With only this flag set, the expected white at (50, 62) means the vertical scale does
         // not widen the line.
         return Stroke(0x0200, &m);
     },
     1,
     {{50, 50, kBlack, 0}, {50, 62, kWhite, 0}}},
    {"mask",
     [] {
         // The mask at depth 1 clips depths up to 2, so the red square at depth 2 shows only
         // inside the mask's 40..60-pixel square; the mask's own colour and alpha are not drawn.
         PlaceObject2Rec mask = Place(2, 1);
         mask.flags |= place::HasClipDepth;
         mask.clipDepth = 2;
         return std::vector<RawRecord>{ShapeRecordOf(Square(1, 0, 0, 100, SolidFill(255, 0, 0))),
                                       ShapeRecordOf(Square(2, 40, 40, 20, SolidFill(0, 0, 255, 10))),
                                       PlaceRecord(mask), PlaceRecord(Place(1, 2)), ShowFrame()};
     },
     1,
     {{50, 50, kRed, 0}, {20, 20, kWhite, 0}, {70, 50, kWhite, 0}}},
    {"color_transform",
     [] {
         // Red 255 times 0 gives 0, green 0 plus 255 gives 255, and alpha multiplied by 128 is
         // about half; drawn over white this gives (127, 255, 127).
         PlaceObject2Rec p = Place(1, 1);
         p.flags |= place::HasColorTransform;
         p.colorTransform.hasMult = p.colorTransform.hasAdd = true;
         p.colorTransform.multR = 0;
         p.colorTransform.addG = 255;
         p.colorTransform.multA = 128;
         return std::vector<RawRecord>{ShapeRecordOf(Square(1, 0, 0, 100, SolidFill(255, 0, 0))), PlaceRecord(p),
                                       ShowFrame()};
     },
     1,
     {{50, 50, {127, 255, 127, 255}, 3}}},
    {"matrix_rotation",
     [] {
         // 90 degrees about the origin, then moved right by the square's side.
         static const Matrix m = MakeMatrix(0, 1, -1, 0, 2000, 0);
         // The probes put the rotated square at 50..100 pixels across, with the left half of the
         // stage left white.
         return OneShape(Square(1, 0, 0, 50, SolidFill(255, 0, 0)), &m);
     },
     1,
     {{75, 25, kRed, 0}, {25, 25, kWhite, 0}}},
    {"morph_start", [] { return Morph(0); }, 1, {{10, 10, kRed, 0}, {70, 70, kWhite, 0}}},
    {"morph_half",
     [] { return Morph(32768); },
     1,
     {{40, 40, {128, 0, 127, 255}, 3}, {10, 10, kWhite, 0}, {70, 70, kWhite, 0}}},
    {"morph_end", [] { return Morph(65535); }, 1, {{70, 70, kBlue, 0}, {10, 10, kWhite, 0}}},
    {"sprite_at_frame_3", [] { return NestedSprite(3); }, 3, {{50, 50, kBlue, 0}}},
    {"sprite_at_frame_2", [] { return NestedSprite(3); }, 2, {{50, 50, kGreen, 0}}},
    {"sprite_loops", [] { return NestedSprite(2); }, 3, {{50, 50, kRed, 0}}},
    {"drop_shadow_filter",
     [] { return Filtered(DropShadowFilter()); },
     1,
     {{40, 40, kBlack, 0}, {65, 40, kRed, 8}, {75, 40, kWhite, 0}, {40, 15, kWhite, 0}}},
    {"inner_shadow_filter",
     [] { return Filtered(DropShadowFilter(true)); },
     1,
     {{23, 40, kRed, 8}, {45, 40, kBlack, 0}, {65, 40, kWhite, 0}}},
    {"blur_filter",
     [] { return Filtered(BlurFilter()); },
     1,
     {{40, 40, kBlack, 0}, {20, 40, {128, 128, 128, 255}, 30}, {14, 40, kWhite, 0}}},
    {"blend_multiply", [] { return Blended(3, SolidFill(0, 255, 0)); }, 1, {{25, 25, kGreen, 0}, {75, 75, kWhite, 0}}},
    {"blend_subtract",
     [] { return Blended(9, SolidFill(0, 255, 0)); },
     1,
     {{25, 25, {255, 0, 255, 255}, 0}, {75, 75, kWhite, 0}}},
    {"blend_invert", [] { return Blended(10, SolidFill(0, 255, 0)); }, 1, {{25, 25, kBlack, 0}, {75, 75, kWhite, 0}}},
    {"blend_difference", [] { return Blended(7, SolidFill(255, 0, 0)); }, 1, {{25, 25, {0, 255, 255, 255}, 0}}},
    {"button_up_state", Button, 1, {{50, 50, kRed, 0}}},
    {"glyph_text", GlyphText, 1, {{60, 40, kGreen, 0}, {40, 40, kWhite, 0}, {60, 55, kWhite, 0}}},
};

// gtest prints the case name instead of a byte dump of the parameter.
void PrintTo(const FeatureCase& c, std::ostream* os) { *os << c.name; }

class RenderFeature : public ::testing::TestWithParam<FeatureCase> {};

TEST_P(RenderFeature, KnownPixels) {
    const FeatureCase& c = GetParam();
    // The records are rebuilt for each test, so no state is shared between cases.
    auto doc = LoadMovie(c.records());
    ASSERT_TRUE(doc);
    const render::RenderResult r = render::RenderFrame(*doc->parser, 0, c.frame, {});
    ASSERT_TRUE(r.ok) << r.error;
    // A warning fails the case, so every feature must render fully.
    EXPECT_EQ(r.warning, "");
    ASSERT_EQ(r.picture.width, 100);
    ASSERT_EQ(r.picture.height, 100);
    for (const Probe& p : c.probes)
        EXPECT_TRUE(PixelNear(r.picture, p.x, p.y, p.color, p.tolerance))
            << "(" << p.x << "," << p.y << ") is " << PixelText(r.picture, p.x, p.y);
}

// Rendering timeline 10 renders the sprite alone, sized by its own bounds (the 100-pixel squares),
// at its own frame numbers.
TEST(RenderTimelines, ASpritesOwnFrameOnItsBounds) {
    auto doc = LoadMovie(NestedSprite(3));
    ASSERT_TRUE(doc);
    EXPECT_EQ(render::TimelineFrameCount(*doc->parser, 10), 3u);
    const render::RenderResult r = render::RenderFrame(*doc->parser, 10, 2, {});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.picture.width, 100);
    EXPECT_TRUE(PixelNear(r.picture, 50, 50, kGreen, 0)) << PixelText(r.picture, 50, 50);
    // Frame 4 is past the sprite's three frames and must fail.
    EXPECT_FALSE(render::RenderFrame(*doc->parser, 10, 4, {}).ok);
}

// A font's glyphs in a grid of cells: the glyph black on 70% of its cell
// above the baseline, white around it; what is no font, or sizes out of
// range, fail with a reason.
TEST(RenderGlyphs, GridDrawsEachGlyphInItsCell) {
    auto doc = LoadMovie(GlyphText());
    ASSERT_TRUE(doc);
    // Font 4, 40-pixel cells, up to 8 columns.
    const render::RenderResult r = render::RenderGlyphGrid(*doc->parser, 4, 40, 8, {});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.picture.width, 40); // one glyph: one cell, not a row of eight
    EXPECT_EQ(r.picture.height, 40);
    const Rgba black{0, 0, 0, 255}, white{255, 255, 255, 255};
    EXPECT_TRUE(PixelNear(r.picture, 20, 20, black, 0)) << PixelText(r.picture, 20, 20);
    EXPECT_TRUE(PixelNear(r.picture, 36, 20, white, 0)) << PixelText(r.picture, 36, 20);
    EXPECT_TRUE(PixelNear(r.picture, 20, 36, white, 0)) << PixelText(r.picture, 20, 36);
    // The leftmost column is not white, which shows a border is drawn around the cell.
    EXPECT_FALSE(PixelNear(r.picture, 0, 20, white, 0)) << "the cell has a border";
    // Id 6 is a text rather than a font, 99 is not defined, a 4-pixel cell is too small, and zero
    // columns cannot hold a glyph; each must fail with a message.
    for (const auto& [id, cell, columns] : {std::tuple{6, 40, 8}, {99, 40, 8}, {4, 4, 8}, {4, 40, 0}}) {
        const render::RenderResult bad = render::RenderGlyphGrid(*doc->parser, id, cell, columns, {});
        EXPECT_FALSE(bad.ok) << id << " " << cell << " " << columns;
        EXPECT_FALSE(bad.error.empty());
    }
}

// A morph as SVG at a ratio: the view box is where the morph is then, the
// fill its colour then; what is no morph is refused.
TEST(RenderMorphSvg, TheShapeAtTheRatio) {
    auto doc = LoadMovie(Morph(0));
    ASSERT_TRUE(doc);
    // Character 1 is the morph.
    const Record* morph = doc->parser->catalog.Lookup(1);
    ASSERT_TRUE(morph);
    TempDir dir;
    const std::string path = (dir / "m.svg").string();
    // At ratio 65535 the square sits at its end position, 60..80 pixels, and is blue.
    Status st = render::WriteMorphSvg(*morph, 65535, path);
    ASSERT_TRUE(st) << st.message;
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    const std::string svg(bytes.begin(), bytes.end());
    EXPECT_NE(svg.find("viewBox=\"60.00 60.00 20.00 20.00\""), std::string::npos) << svg;
    EXPECT_NE(svg.find("#0000FF"), std::string::npos) << svg;
    st = render::WriteMorphSvg(*morph, 0, path);
    ASSERT_TRUE(st) << st.message;
    const std::vector<uint8_t> start = ReadFileBytes(path);
    EXPECT_NE(std::string(start.begin(), start.end()).find("#FF0000"), std::string::npos);
    // Index 1 of the main tags is the placement, as index 0 holds the morph definition.
    const Record* placement = doc->parser->catalog.mainTags.at(1).get();
    st = render::WriteMorphSvg(*placement, 0, (dir / "p.svg").string());
    EXPECT_FALSE(st);
    EXPECT_EQ(st.message, "not a morph shape");
}

TEST(RenderText, WordWrapBreaksBetweenWords) {
    // Each character one unit wide.
    const auto width = [](const std::u32string& s) { return double(s.size()); };
    // With a width of 8, "one two" (7 units) fits but adding "three" does not; the empty paragraph
    // stays as an empty line; "abcdefgh" fits at exactly 8, and "ij" goes to the next line.
    const std::vector<std::u32string> lines = render::WrapLines({U"one two three", U"", U"abcdefgh ij"}, 8, width);
    EXPECT_EQ(lines, (std::vector<std::u32string>{U"one two", U"three", U"", U"abcdefgh", U"ij"}));
}

// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(Features, RenderFeature, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tarnel::test

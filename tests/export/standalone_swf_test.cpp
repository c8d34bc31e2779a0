// Single-item SWF files made from a movie built in code: the records each
// kind writes, headers, placements, dependencies and the files themselves.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/record_write.h"
#include "engine/core/tag_record.h"
#include "engine/core/shape_records.h"
#include "engine/export/standalone_movie.h"
#include "engine/export/standalone_swf.h"
#include "export/image_test_support.h"
#include "export/standalone_test_support.h"
#include "support/test_support.h"

namespace tarnel {
namespace {

using test::ReadBack;
using Codes = std::vector<uint16_t>;

using test::Raw;

// Fill style that paints the given bitmap id; the type defaults to clipped and the matrix stays at
// its default.
FillStyle BitmapFill(uint16_t id, uint8_t type = fill::ClippedBitmap) {
    FillStyle f;
    f.type = type;
    f.bitmapId = id;
    return f;
}

// A rectangle's outline filled with the given fills, one edge each.
ByteVec ShapeData(uint16_t code, const std::vector<FillStyle>& fills) {
    // Two fill bits hold indices 0 to 3, which is enough for the one or two fills the callers
    // pass.
    ShapeWithStyles s;
    s.fills.entries = fills;
    s.numFillBits = 2;
    for (size_t i = 0; i < fills.size(); ++i) {
        StyleChangeRecord sc;
        sc.fillStyle1 = true;
        // Fill indices count from 1, because 0 would mean no fill.
        sc.fill1 = static_cast<uint32_t>(i + 1);
        s.records.emplace_back(sc);
        s.records.emplace_back(StraightEdgeRecord::Make(100, 0));
    }
    BitWriter w;
    // The shape format comes from the tag code, so one set of records serves DefineShape2, 3 and
    // 4. A write failure fails the test, but the bytes are still returned.
    EXPECT_TRUE(WriteShapeWithStyles(w, ShapeFormat::For(code), s));
    return w.Take();
}

RawRecord Shape(uint16_t code, uint16_t id, Rect bounds, const std::vector<FillStyle>& fills) {
    ShapeDef d;
    d.id = id;
    d.bounds = bounds;
    d.edgeBounds = bounds;
    d.shapeData = ShapeData(code, fills);
    return Raw(code, d);
}

// Morph fills: one clipped bitmap; no lines; empty start and end edges.
RawRecord Morph(uint16_t id, uint16_t bitmapId) {
    // The morph data is written by hand: fill count 1, the fill type, the bitmap id and a start
    // and an end matrix, then the two edge lists.
    BitWriter w;
    w.UI8(1);
    w.UI8(fill::ClippedBitmap);
    w.UI16(bitmapId);
    WriteMatrix(w, Matrix{});
    WriteMatrix(w, Matrix{});
    w.UI8(0);    // line styles
    // 0x10 means one fill bit and no line bits, the same as each glyph of Font below.
    w.UI8(0x10); // start edges: bit counts
    w.UI8(0);    // end record
    // The end edges start here; the offset is stored so the parser can find them inside morphData.
    const size_t endEdges = w.BytePos();
    w.UI8(0x10);
    w.UI8(0);
    MorphShapeDef m;
    m.id = id;
    m.startBounds = {0, 100, 0, 100};
    // Start {0,100,0,100} and end {50,300,-20,80} join to {0,300,-20,100}, which is the frame the
    // morph case expects.
    m.endBounds = {50, 300, -20, 80};
    m.morphData = w.Take();
    m.endEdgesOffset = static_cast<uint32_t>(endEdges);
    return Raw(tag::DefineMorphShape, m);
}

RawRecord Font(uint16_t code, uint16_t id, size_t glyphs) {
    FontDef f;
    f.id = id;
    f.name = "Sans";
    for (size_t i = 0; i < glyphs; ++i) {
        // Each glyph takes two bytes of glyphShapes, so glyph i starts at byte 2i; its code is 'A'
        // + i.
        f.glyphOffsets.push_back(static_cast<uint32_t>(2 * i));
        f.glyphShapes.push_back(0x10); // one fill bit, no line bits
        f.glyphShapes.push_back(0x00); // end record
        f.codeTable.push_back(static_cast<uint16_t>('A' + i));
    }
    return Raw(code, f);
}

RawRecord Place(uint16_t id, uint16_t depth) {
    PlaceObject2Rec p;
    // Only character and matrix are set; the matrix is left at its default.
    p.flags = place::HasCharacter | place::HasMatrix;
    p.id = id;
    p.depth = depth;
    return Raw(tag::PlaceObject2, p);
}

ButtonCharRecord ButtonChar(uint16_t id, uint16_t depth) {
    ButtonCharRecord b;
    // The character is shown in all four button states.
    b.flags = buttonstate::Up | buttonstate::Over | buttonstate::Down | buttonstate::HitTest;
    b.id = id;
    b.depth = depth;
    return b;
}

RawRecord Video(uint16_t stream, uint16_t frameNum) {
    // Each frame carries three payload bytes; the stream id ties it to DefineVideoStream 15.
    return Raw(tag::VideoFrame, VideoFrameRec{stream, frameNum, {1, 2, 3}});
}

// Ids: 1 DefineBits, 2 lossless 4 x 3, 3 DefineShape3 with two fills of 1,
// 4 DefineShape4 filled by 2, 5 morph filled by 2, 6 DefineFont2 of 300
// glyphs, 7 DefineFont with its info, 8 DefineText in font 7, 9 edit text in
// font 6, 10 DefineShape2 filled by 2, 11 DefineButton2 of 10 and 9, 12
// DefineButton of 3 with a colour transform, 13 sprite placing 8 then 4,
// 14 DefineSound, 15 video of 10 frames with 12 frames stored.
std::vector<RawRecord> RichMovie() {
    // Definitions come before the frame records, so each character is defined before the sprite,
    // sound and video records that use it.
    std::vector<RawRecord> v;
    v.push_back(Raw(tag::FileAttributes, FileAttributesRec{0}));
    v.push_back(Raw(tag::SetBackgroundColor, SetBackgroundColorRec{10, 20, 30}));
    // JPEGTables comes before DefineBits 1, so the exports of DefineBits and of shape 3 carry code
    // 8 before code 6.
    v.push_back(RawRecord{tag::JPEGTables, {0xFF, 0xD8, 0xFF, 0xD9}});
    v.push_back(Raw(tag::DefineBits, JpegImageDef{1, {0xFF, 0xD8, 0xFF, 0xD9}, {}}));
    LosslessImageDef img;
    img.id = 2;
    img.format = 5;
    img.width = 4;
    img.height = 3;
    img.zlibData = {0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};
    v.push_back(Raw(tag::DefineBitsLossless, img));
    v.push_back(Shape(tag::DefineShape3, 3, {-100, 500, -100, 300}, {BitmapFill(1), BitmapFill(1)}));
    v.push_back(Shape(tag::DefineShape4, 4, {0, 200, 0, 200}, {BitmapFill(2)}));
    v.push_back(Morph(5, 2));
    v.push_back(Font(tag::DefineFont2, 6, 300));
    v.push_back(Font(tag::DefineFont, 7, 1));
    v.push_back(Raw(tag::DefineFontInfo, FontInfoDef{7, "Sans", 0, 0, {'A'}}));
    StaticTextDef text;
    text.id = 8;
    text.bounds = {10, 900, 20, 300};
    TextRun run;
    // 0x80 marks a style record, and 0x08 says that it names a font.
    run.flags = 0x80 | 0x08;
    run.fontId = 7;
    run.height = 240;
    run.glyphs = {TextGlyph{0, 100}};
    text.runs = {run};
    v.push_back(Raw(tag::DefineText, text));
    EditTextDef edit;
    edit.id = 9;
    edit.bounds = {0, 2000, 0, 400};
    edit.flags = editflag::HasFont | editflag::Border;
    edit.fontId = 6;
    edit.fontHeight = 240;
    v.push_back(Raw(tag::DefineEditText, edit));
    v.push_back(Shape(tag::DefineShape2, 10, {0, 100, 0, 100}, {BitmapFill(2)}));
    ButtonDef b2;
    b2.id = 11;
    b2.records = {ButtonChar(10, 1), ButtonChar(9, 2)};
    v.push_back(Raw(tag::DefineButton2, b2));
    ButtonDef b1;
    b1.id = 12;
    b1.records = {ButtonChar(3, 1)};
    // The action list is a single zero byte.
    b1.actions = {0};
    v.push_back(Raw(tag::DefineButton, b1));
    // This colour transform for button 12 is why the button's export holds code 23.
    v.push_back(Raw(tag::DefineButtonCxform, ButtonCxformRec{12, CxForm{}}));
    // Sprite 13 has two frames: text 8 at depth 1, then shape 4 at depth 2.
    v.push_back(
        RawRecord{tag::DefineSprite,
                  EncodeSpriteBody(
                      13, 2, {Place(8, 1), {tag::ShowFrame, {}}, Place(4, 2), {tag::ShowFrame, {}}, {tag::End, {}}})});
    v.push_back(Raw(tag::DefineSound, SoundDef{14, 2, 3, 1, 0, 100, {9, 9, 9}}));
    // The stream declares 10 frames of 32 x 24 pixels, while 12 VideoFrame records are stored
    // below. 32 x 24 pixels are 640 x 480 twips, and the video case's 740 x 580 frame adds 50 on
    // each side, matching its placement at (50, 50).
    v.push_back(Raw(tag::DefineVideoStream, VideoStreamDef{15, 10, 32, 24, 0, 2}));
    v.push_back(Raw(tag::ExportAssets, AssetListRec{{AssetEntry{13, "clip"}}}));
    // Frame 1.
    v.push_back(Place(13, 1));
    v.push_back(Raw(tag::StartSound, StartSoundRec{14, {}}));
    // A SoundStreamHead on the main timeline makes a stream sound. The catalog lists it as
    // sounds[1], and its two blocks become two frames in the sound test.
    v.push_back(Raw(tag::SoundStreamHead, SoundStreamHeadRec{0x0A, 0x2A, 100}));
    v.push_back(RawRecord{tag::SoundStreamBlock, {1, 2, 3, 4}});
    v.push_back(RawRecord{tag::ShowFrame, {}});
    // Frame 2: six video frames and a sound block.
    for (uint16_t i = 0; i < 6; ++i) v.push_back(Video(15, i));
    v.push_back(RawRecord{tag::SoundStreamBlock, {5, 6, 7, 8}});
    v.push_back(RawRecord{tag::ShowFrame, {}});
    // Frame 3: six more.
    for (uint16_t i = 6; i < 12; ++i) v.push_back(Video(15, i));
    v.push_back(RawRecord{tag::ShowFrame, {}});
    v.push_back(RawRecord{tag::End, {}});
    return v;
}

// Half of 11000 x 8001 in each direction gives the button frames {-5500, 5500, -4000, 4000}.
MovieLayout RichLayout() {
    MovieLayout layout;
    layout.version = 9;
    layout.frameSize = {0, 11000, 0, 8001}; // odd height: halves are cut
    // The frame rate is 8.8 fixed point: 24 << 8 is 6144, which means 24 frames a second.
    layout.frameRate = 24 << 8;
    layout.frameCount = 3;
    return layout;
}

class StandaloneSwf : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // release moves the document out of its owner into the static pointer, and
        // TearDownTestSuite deletes it.
        movie_ = test::LoadBytes(BuildMovie(RichLayout(), RichMovie())).release();
        ASSERT_NE(movie_, nullptr);
        // The walk must reach the End record; otherwise later tests would see a partial catalog.
        ASSERT_EQ(movie_->parser->catalog.stop, WalkStop::End);
    }
    static void TearDownTestSuite() {
        delete movie_;
        movie_ = nullptr;
    }
    static const MovieParser& P() { return *movie_->parser; }
    static const Catalog& C() { return movie_->parser->catalog; }

    // Linear search for the item whose character id matches. A missing id gives the list's size,
    // and lists the switch does not handle give 0.
    static size_t IndexOf(int list, uint32_t id) {
        auto find = [id](const auto& items) {
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i].characterId == id) return i;
            return items.size();
        };
        switch (list) {
            case KindImage: return find(C().images);
            case KindShape: return find(C().shapes);
            case KindMorph: return find(C().morphs);
            case KindFont: return find(C().fonts);
            case KindText: return find(C().texts);
            case KindButton: return find(C().buttons);
            case KindSprite: return find(C().sprites);
            case KindVideo: return find(C().videos);
            default: return 0;
        }
    }

    // Builds, reads back and checks the layout of its kind.
    static void Export(int list, size_t index, ReadBack& out) {
        std::vector<uint8_t> bytes;
        Status r = BuildItemSwf(P(), list, index, bytes);
        ASSERT_TRUE(r) << r.message;
        ASSERT_EQ(test::Reload(bytes, out), "");
        EXPECT_EQ(test::CheckLayout(out, list, C(), index), "");
        EXPECT_EQ(test::DanglingIds(out, C(), list != kSwfFrameList), std::set<uint16_t>{});
    }

    // inline lets the static member be defined inside the class.
    static inline MovieDocument* movie_ = nullptr;
};

// Returns the first PlaceObject2 of the read-back file, or null when there is none.
const PlaceObject2Rec* FirstPlacement(const ReadBack& f) {
    auto all = f.All(tag::PlaceObject2);
    return all.empty() ? nullptr : all.front()->As<PlaceObject2Rec>();
}

// Holds the expected record codes, header version, frame size, rate and frame count for one
// exported item.
struct KindCase {
    const char* name;
    int list;
    uint32_t id; // character id of the item (index found by it)
    Codes codes;
    uint8_t version;
    Rect frame;
    uint16_t frameRate, frameCount;
};

TEST_F(StandaloneSwf, EachKindWritesItsRecordsAndHeader) {
    const uint16_t rate = 24 << 8;
    // The expected codes are background 9, JPEGTables 8, lossless bitmap 20 and morph 46, then 100
    // frames of PlaceObject2 26 and ShowFrame 1, then End 0.
    Codes morphCodes = {9, 8, 20, 46};
    for (int i = 0; i < 100; ++i) morphCodes.insert(morphCodes.end(), {26, 1});
    morphCodes.push_back(0);
    // The video file keeps the stream sound. It has head 18, stream 60, then a block 19 with its
    // own frame, six frames each placing (26) one VideoFrame (61), the second block, then four
    // more. That makes 1 + 6 + 1 + 4 = 12 ShowFrames, and 10 video frames, the declared count.
    Codes videoCodes = {9, 18, 60, 19, 1};
    for (int i = 0; i < 6; ++i) videoCodes.insert(videoCodes.end(), {26, 61, 1});
    videoCodes.insert(videoCodes.end(), {19, 1});
    for (int i = 0; i < 4; ++i) videoCodes.insert(videoCodes.end(), {26, 61, 1}); // 10 frames at most
    videoCodes.push_back(0);

    // Frame sizes follow the item. Lossless 4 x 3 pixels at 20 twips each gives 80 x 60. Shape 3
    // spans -100..500 by -100..300, so 600 x 400. Buttons take half of the 11000 x 8001 stage
    // either way, with 8001 halving to 4000. Font 7 runs at 768, which is 3 frames a second.
    const KindCase cases[] = {
        // JPEG data that does not decode gives a 0 x 0 picture.
        {"DefineBits", KindImage, 1, {9, 8, 6, 22, 26, 1, 0}, 9, {0, 0, 0, 0}, rate, 1},
        {"lossless", KindImage, 2, {9, 20, 22, 26, 1, 0}, 9, {0, 80, 0, 60}, rate, 1},
        // Two fills of one DefineBits: the tables and the bitmap once; the
        // frame starts at 0 although the bounds start at -100.
        {"DefineShape3", KindShape, 3, {9, 8, 6, 32, 26, 1, 0}, 9, {0, 600, 0, 400}, rate, 1},
        {"DefineShape4 with its bitmap", KindShape, 4, {9, 20, 83, 26, 1, 0}, 9, {0, 200, 0, 200}, rate, 1},
        {"morph", KindMorph, 5, morphCodes, 6, {0, 300, -20, 100}, 2 * rate, 100},
        {"DefineFont with its info", KindFont, 7, {9, 10, 13, 56, 11, 26, 1, 0}, 9, {0, 1600, 0, 1600}, 768, 1},
        {"text with its font", KindText, 8, {9, 10, 13, 11, 26, 1, 0}, 9, {10, 900, 20, 300}, rate, 1},
        // Border: the width is the field's own height; halves of 8001 are 4000.
        {"edit text", KindText, 9, {9, 48, 37, 26, 1, 0}, 9, {0, 400, -4000, 8000}, rate, 1},
        // The shape's bitmap (DefineShape2) and the edit text's font come along.
        {"DefineButton2", KindButton, 11, {9, 8, 20, 22, 48, 37, 34, 26, 1, 0}, 6, {-5500, 5500, -4000, 4000}, rate, 1},
        {"DefineButton with cxform",
         KindButton,
         12,
         {9, 8, 6, 32, 7, 23, 26, 1, 0},
         6,
         {-5500, 5500, -4000, 4000},
         rate,
         1},
        // The text inside the sprite brings its font.
        {"sprite", KindSprite, 13, {9, 8, 10, 13, 11, 20, 83, 26, 1, 26, 1, 0}, 9, {}, rate, 2},
        {"video", KindVideo, 15, videoCodes, 6, {0, 740, 0, 580}, rate, 12},
    };
    for (const KindCase& k : cases) {
        SCOPED_TRACE(k.name);
        ReadBack f;
        Export(k.list, IndexOf(k.list, k.id), f);
        EXPECT_EQ(test::CodesText(f.Codes()), test::CodesText(k.codes));
        const MovieParser& out = *f.doc->parser;
        EXPECT_EQ(out.image.version, k.version);
        // A sprite's frame size is not compared.
        if (k.list != KindSprite) {
            EXPECT_EQ(out.frame.frameSize, k.frame);
        }
        EXPECT_EQ(out.frame.frameRate, k.frameRate);
        EXPECT_EQ(out.frame.frameCount, k.frameCount);
    }
}

TEST_F(StandaloneSwf, PlacementsCarryTheirFlagBytesAndTranslations) {
    // PlaceObject2 flag bits are 0x02 character, 0x04 matrix, 0x10 ratio and 0x40 clip depth. So
    // 0x46 adds a clip depth, 0x06 has none, and 0x56 adds a ratio as well.
    struct Case {
        int list;
        uint32_t id;
        uint8_t flags;
        int32_t x, y;
        uint16_t placedId;
    } cases[] = {
        {KindImage, 2, 0x46, 1, 1, 3},     // the picture's shape, id + 1
        {KindShape, 3, 0x46, 100, 100, 3}, // bounds start at (-100, -100): all of it on the stage
        {KindShape, 4, 0x06, 0, 0, 4},           {KindMorph, 5, 0x56, 20, 20, 5}, {KindText, 8, 0x06, 0, 0, 8},
        {KindButton, 11, 0x46, -1000, -200, 11}, // shows (0, 2000, 0, 400): its middle at the origin
        {KindVideo, 15, 0x56, 50, 50, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "list " << c.list << " id " << c.id);
        ReadBack f;
        Export(c.list, IndexOf(c.list, c.id), f);
        const PlaceObject2Rec* p = FirstPlacement(f);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->flags, c.flags);
        EXPECT_EQ(p->depth, 1);
        EXPECT_EQ(p->id, c.placedId);
        EXPECT_EQ(p->matrix.translateX, c.x);
        EXPECT_EQ(p->matrix.translateY, c.y);
        // Only a translation is written, with no scale or rotation.
        EXPECT_FALSE(p->matrix.hasScale || p->matrix.hasRotate);
        // When a clip depth is written, it is 0.
        if (p->Has(place::HasClipDepth)) {
            EXPECT_EQ(p->clipDepth, 0);
        }
    }
}

// The picture becomes shape 3, one past its bitmap id 2.
TEST_F(StandaloneSwf, ImageShapeDrawsThePictureAtOneBitmapPixelPerPixel) {
    ReadBack f;
    Export(KindImage, IndexOf(KindImage, 2), f);
    const auto* shape = f.All(tag::DefineShape2).front()->As<ShapeDef>();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->id, 3);
    EXPECT_EQ(shape->bounds, (Rect{0, 80, 0, 60}));
    BitReader r(shape->shapeData.data(), shape->shapeData.size());
    ShapeWithStyles s;
    ASSERT_TRUE(ReadShapeWithStyles(r, ShapeFormat::For(tag::DefineShape2), s).ok());
    ASSERT_EQ(s.fills.entries.size(), 1u);
    EXPECT_EQ(s.fills.entries[0].type, fill::RepeatingBitmap);
    EXPECT_EQ(s.fills.entries[0].bitmapId, 2);
    // 0x140000 is 20.0 in 16.16 fixed point. That is 20 twips per bitmap pixel, so 4 x 3 pixels
    // fill 80 x 60.
    EXPECT_EQ(s.fills.entries[0].matrix.scaleX, 0x140000);
    EXPECT_EQ(s.fills.entries[0].matrix.scaleY, 0x140000);
    EXPECT_TRUE(s.lines.entries.empty());
    // One style change, then four edges tracing the rectangle.
    ASSERT_EQ(s.records.size(), 5u);
    const auto& select = std::get<StyleChangeRecord>(s.records[0]);
    EXPECT_TRUE(select.fillStyle1 && !select.moveTo && !select.fillStyle0 && !select.lineStyle);
    const int32_t deltas[4][2] = {{80, 0}, {0, 60}, {-80, 0}, {0, -60}};
    for (int i = 0; i < 4; ++i) {
        const auto& e = std::get<StraightEdgeRecord>(s.records[i + 1]);
        EXPECT_FALSE(e.generalLine);
        EXPECT_EQ(e.dx, deltas[i][0]);
        EXPECT_EQ(e.dy, deltas[i][1]);
        // numBits stores the bit count less 2, so numBits + 2 is the signed bit size of the
        // non-zero delta.
        EXPECT_EQ(e.numBits + 2u, SignedBitCount(e.dx != 0 ? e.dx : e.dy));
    }
}

// There are 100 placements, and ratio 655 * i reaches 64845 at i = 99, below 65535. After the
// first, each one moves the same depth with a new ratio: 0x51 is move, ratio and clip depth.
TEST_F(StandaloneSwf, MorphRunsItsRatioUpTo655Times99) {
    ReadBack f;
    Export(KindMorph, 0, f);
    auto places = f.All(tag::PlaceObject2);
    ASSERT_EQ(places.size(), 100u);
    for (size_t i = 0; i < places.size(); ++i) {
        const auto* p = places[i]->As<PlaceObject2Rec>();
        EXPECT_EQ(p->ratio, 655 * i);
        if (i > 0) {
            EXPECT_EQ(p->flags, 0x51);
        }
    }
}

// Font 6 gets one frame per glyph: 300 texts with ids 7 to 306. Each shows glyph index i modulo
// 256, so the text for glyph 299 shows index 43.
TEST_F(StandaloneSwf, FontFramesShowEachGlyphModulo256) {
    ReadBack f;
    Export(KindFont, IndexOf(KindFont, 6), f);
    EXPECT_EQ(f.doc->parser->frame.frameCount, 300);
    auto texts = f.All(tag::DefineText);
    ASSERT_EQ(texts.size(), 300u);
    for (size_t i = 0; i < texts.size(); ++i) {
        const auto* t = texts[i]->As<StaticTextDef>();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->id, 6 + 1 + i);
        ASSERT_EQ(t->runs.size(), 1u);
        const TextRun& run = t->runs[0];
        EXPECT_EQ(run.fontId, 6);
        EXPECT_EQ(run.height, 750);
        EXPECT_EQ(run.yOffset, 36);
        EXPECT_EQ(run.color, (Rgba{0, 0, 0, 255}));
        ASSERT_EQ(run.glyphs.size(), 1u);
        EXPECT_EQ(run.glyphs[0].index, i % 256);
        EXPECT_EQ(t->glyphBits, 32);
        EXPECT_EQ(t->matrix.translateY, 720);
    }
    const auto* exported = f.All(tag::ExportAssets).front()->As<AssetListRec>();
    ASSERT_EQ(exported->assets.size(), 1u);
    EXPECT_EQ(exported->assets[0].id, 6);
    EXPECT_EQ(exported->assets[0].name, "");
}

TEST_F(StandaloneSwf, SoundsAndStreams) {
    ReadBack event, stream;
    Export(KindSound, 0, event);
    // The expected codes are background, stream head 18, DefineSound 14, StartSound 15, one frame,
    // then End.
    EXPECT_EQ(test::CodesText(event.Codes()), "9 18 14 15 1 0");
    const auto* start = event.All(tag::StartSound).front()->As<StartSoundRec>();
    EXPECT_EQ(start->soundId, 14);
    EXPECT_EQ(start->info.flags, 0x10);
    EXPECT_EQ(event.doc->parser->frame.frameSize, (Rect{0, 5000, 0, 2000}));

    // sounds[1] is the main timeline's stream sound.
    ASSERT_TRUE(C().sounds.at(1).isStreamSound);
    Export(KindSound, 1, stream);
    // Each of the two blocks gets a frame of its own.
    EXPECT_EQ(test::CodesText(stream.Codes()), "9 18 19 1 19 1 0");
    EXPECT_EQ(stream.doc->parser->frame.frameCount, 2); // every block plays

    // A timeline without blocks: no file, a failure.
    std::vector<uint8_t> bytes;
    // Timeline 13 is sprite 13, which holds no stream blocks. Building fails, and the export
    // writes no file.
    EXPECT_FALSE(BuildSoundSwf(P(), tag::SoundStreamBlock, 13, bytes));
    test::TempDir dir;
    EXPECT_FALSE(ExportSoundSwf(*movie_, tag::SoundStreamBlock, 13, (dir / "s.swf").string()));
    EXPECT_FALSE(std::filesystem::exists(dir / "s.swf"));
}

TEST_F(StandaloneSwf, MainTimelineFramesLeaveSoundsOut) {
    // Frames 1, 2 and 3 hold 0, 6 and 12 video frames. Frames 4 and 1000 lie past the last frame
    // and give the whole movie. Each file holds one placement, of sprite 13.
    struct Case {
        uint32_t frame;
        size_t videoFrames;
        size_t places;
    } cases[] = {{1, 0, 1}, {2, 6, 1}, {3, 12, 1}, {4, 12, 1}, {1000, 12, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(BuildFrameSwf(P(), 0, c.frame, bytes));
        ReadBack f;
        ASSERT_EQ(test::Reload(bytes, f), "");
        EXPECT_EQ(test::CheckLayout(f, kSwfFrameList, C(), 0), "");
        const Codes codes = f.Codes();
        // In frame files, the background record comes before FileAttributes.
        EXPECT_EQ(codes[0], tag::SetBackgroundColor);
        EXPECT_EQ(codes[1], tag::FileAttributes);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), tag::End), 1);
        EXPECT_EQ(f.All(tag::VideoFrame).size(), c.videoFrames);
        EXPECT_EQ(f.All(tag::PlaceObject2).size(), c.places);
        // However many source frames it gathers, a frame file holds a single frame.
        EXPECT_EQ(f.doc->parser->frame.frameCount, 1);
        EXPECT_EQ(f.doc->parser->frame.frameSize, RichLayout().frameSize);
        EXPECT_EQ(f.doc->parser->image.version, 9);
        // Sounds are left out on purpose; everything else placed is there.
        EXPECT_EQ(test::DanglingIds(f, C(), false), std::set<uint16_t>{});
    }
    std::vector<uint8_t> bytes;
    // Frame numbers count from 1, so frame 0 fails.
    EXPECT_FALSE(BuildFrameSwf(P(), 0, 0, bytes));
}

TEST_F(StandaloneSwf, SpriteFramesStopAtTheirShowFrame) {
    // Sprite 13's first frame ends after its first placement; frame 2, and any later number such
    // as 9, holds both placements.
    struct Case {
        uint32_t frame;
        Codes control; // after the dependencies
    } cases[] = {{1, {26, 1, 0}}, {2, {26, 26, 1, 0}}, {9, {26, 26, 1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(BuildFrameSwf(P(), 13, c.frame, bytes));
        ReadBack f;
        ASSERT_EQ(test::Reload(bytes, f), "");
        Codes codes = f.Codes();
        // Only the tail after the dependencies is compared.
        Codes tail(codes.end() - static_cast<std::ptrdiff_t>(c.control.size()), codes.end());
        EXPECT_EQ(tail, c.control);
        EXPECT_EQ(f.doc->parser->frame.frameCount, 1);
        EXPECT_EQ(test::DanglingIds(f, C()), std::set<uint16_t>{});
    }
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(BuildFrameSwf(P(), 12, 1, bytes)); // a button, not a sprite
}

TEST_F(StandaloneSwf, EveryItemOfTheMovieReadsBackWhole) {
    const struct {
        int list;
        size_t count;
    } lists[] = {
        {KindImage, C().images.size()},     {KindShape, C().shapes.size()},    {KindMorph, C().morphs.size()},
        {KindSound, C().sounds.size()},     {KindVideo, C().videos.size()},    {KindFont, C().fonts.size()},
        {KindText, C().texts.size()},       {KindButton, C().buttons.size()},  {KindSprite, C().sprites.size()},
        {kSwfFrameList, C().frames.size()}, {kSwfOtherList, C().others.size()}};
    for (const auto& l : lists) {
        for (size_t i = 0; i < l.count; ++i) {
            SCOPED_TRACE(testing::Message() << "list " << l.list << " index " << i);
            ReadBack f;
            Export(l.list, i, f);
        }
    }
}

TEST_F(StandaloneSwf, BadRequestsFailWithoutAFile) {
    test::TempDir dir;
    const std::string path = (dir / "x.swf").string();
    // Indices 99 and 7 lie past their lists, 5 lies past the others list, and lists 10 and 0 name
    // no kind. Each request must fail and leave no file.
    struct Case {
        int list;
        size_t index;
    } cases[] = {{KindImage, 99}, {KindShape, 99}, {kSwfOtherList, 5}, {10, 0}, {0, 0}, {KindSound, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "list " << c.list << " index " << c.index);
        EXPECT_FALSE(ExportItemSwf(*movie_, c.list, c.index, path));
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // A document that is created but never loaded fails for both items and frames; an empty path
    // fails too.
    auto empty = CreateDocument("none.swf", SourceKind::Swf);
    EXPECT_FALSE(ExportItemSwf(*empty, KindShape, 0, path));
    EXPECT_FALSE(ExportFrameSwf(*empty, 0, 1, path));
    EXPECT_FALSE(ExportItemSwf(*movie_, KindShape, 0, ""));
}

TEST_F(StandaloneSwf, ExportWritesThePathCreatingItsFolders) {
    test::TempDir dir;
    // Folders a and b do not exist yet, so the export has to create them.
    const auto path = dir / "a" / "b" / "shape.swf";
    ASSERT_TRUE(ExportItemSwf(*movie_, KindShape, 0, path.string()));
    std::vector<uint8_t> built;
    ASSERT_TRUE(BuildItemSwf(P(), KindShape, 0, built));
    // The file must hold exactly the bytes that BuildItemSwf gives.
    EXPECT_EQ(test::ReadFileBytes(path), built);
    ASSERT_TRUE(ExportFrameSwf(*movie_, 13, 1, (dir / "f.swf").string()));
    EXPECT_TRUE(std::filesystem::exists(dir / "f.swf"));
    // A file in the way of a folder: a failure, nothing written elsewhere.
    test::WriteFileBytes(dir / "file", {1});
    // Because file is a regular file, no folder can be made under it, so the export fails.
    EXPECT_FALSE(ExportItemSwf(*movie_, KindShape, 0, (dir / "file" / "x.swf").string()));
}

// The appending rule on its own: characters once, in first order; id 0 and
// non-defining records always; JPEGTables remembered.
TEST(StandaloneMovie, AppendsEachCharacterOnce) {
    auto make = [](uint16_t code, RecordBody body) {
        auto r = std::make_unique<Record>();
        r->header.code = code;
        r->body = std::move(body);
        return r;
    };
    auto shape = [](uint16_t id) {
        ShapeDef d;
        d.id = id;
        return d;
    };
    StandaloneMovie m;
    // A null record is refused.
    EXPECT_FALSE(m.Append(static_cast<const Record*>(nullptr)));
    EXPECT_TRUE(m.Append(make(tag::DefineShape, shape(5))));
    // Id 5 is already defined, so a second definition is refused even under another shape code.
    EXPECT_FALSE(m.Append(make(tag::DefineShape2, shape(5))));
    // Id 0 is not tracked as a character, so it is appended every time.
    EXPECT_TRUE(m.Append(make(tag::DefineShape, shape(0))));
    EXPECT_TRUE(m.Append(make(tag::DefineShape, shape(0))));
    EXPECT_FALSE(m.HasJpegTables());
    // JPEGTables and ShowFrame are appended every time as well.
    EXPECT_TRUE(m.Append(make(tag::JPEGTables, GenericTag{})));
    EXPECT_TRUE(m.Append(make(tag::JPEGTables, GenericTag{})));
    EXPECT_TRUE(m.HasJpegTables());
    EXPECT_TRUE(m.Append(MakeShowFrameRecord()));
    EXPECT_TRUE(m.Append(MakeShowFrameRecord()));
    EXPECT_TRUE(m.IsDefined(5));
    EXPECT_FALSE(m.IsDefined(0));
    // The records are shape 5, shape 0 twice, JPEGTables twice and ShowFrame twice, 7 in all.
    EXPECT_EQ(m.Records().size(), 7u);
}

// Multi-byte fields are little-endian: RemoveObject2 depth 1 is written 1 0, and character 0x102
// is written 2 1.
TEST(StandaloneMovie, OccasionRecordsEncodeAsDocumented) {
    struct Case {
        const char* name;
        RecordPtr rec;
        std::vector<uint8_t> body;
    } cases[] = {
        {"background", MakeBackgroundRecord(1, 2, 3), {1, 2, 3}},
        {"show frame", MakeShowFrameRecord(), {}},
        {"end", MakeEndRecord(), {}},
        {"remove", MakeRemoveObject2Record(1), {1, 0}},
        // 0x46: clip depth, matrix, character; empty matrix byte; clip depth 0 kept.
        {"place 0x46", MakePlaceObject2Record({.flags = 0x46, .depth = 1, .id = 7}), {0x46, 1, 0, 7, 0, 0x00, 0, 0}},
        {"place 0x06", MakePlaceObject2Record({.flags = 0x06, .depth = 1, .id = 0x102}), {0x06, 1, 0, 2, 1, 0x00}},
        {"start sound", MakeStartSoundRecord(14), {14, 0, 0x10}},
        {"export", MakeExportAssetsRecord(6), {1, 0, 6, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EncodeRecordBody(*c.rec), c.body);
    }
}

// The header is FWS, then the version byte, then a 32-bit little-endian length at bytes 4 to 7
// that must equal the size of the whole file.
TEST(StandaloneMovie, LengthFieldIsTheFileSize) {
    StandaloneMovie m;
    m.version = 7;
    m.frameSize = {0, 1600, 0, 1600};
    m.frameRate = 768;
    m.frameCount = 3;
    m.Append(MakeBackgroundRecord(128, 128, 128));
    for (int i = 0; i < 3; ++i) m.Append(MakeShowFrameRecord());
    m.Append(MakeEndRecord());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(m.Encode(bytes));
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "FWS");
    EXPECT_EQ(bytes[3], 7);
    EXPECT_EQ(bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (bytes[7] << 24), static_cast<int>(bytes.size()));
    ReadBack f;
    EXPECT_EQ(test::Reload(bytes, f), "");
    EXPECT_EQ(f.doc->parser->frame.frameRate, 768);
    EXPECT_EQ(f.doc->parser->frame.frameCount, 3);
}

} // namespace
} // namespace tarnel

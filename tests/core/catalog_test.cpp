// The catalog walk on movies built in code: item lists, bounds rules,
// scripts, stream sounds, limits, progress and cancellation.
#include <gtest/gtest.h>

#include "core/catalog_helpers.h"
#include "engine/core/timeline_walk.h"

namespace tarnel::test {
namespace {

using Bytes = std::vector<uint8_t>;

// The catalog only reads the id and the bounds rect from this body; the three zero bytes make the
// shape empty.
Bytes ShapeBody(uint16_t id, Rect r) {
    return Body([&](BitWriter& w) {
        w.UI16(id);
        WriteRect(w, r);
        w.UI8(0); // no fills
        w.UI8(0); // no lines
        w.UI8(0); // bits, end of shape
    });
}

// The flags byte always sets HasCharacter, adds HasMatrix when a matrix is given, and ORs in
// extra. Depth comes before the character id.
Bytes Place2(uint16_t id, uint16_t depth, const Matrix* m = nullptr, uint8_t extra = 0) {
    return Body([&](BitWriter& w) {
        w.UI8(static_cast<uint8_t>(place::HasCharacter | (m ? place::HasMatrix : 0) | extra));
        w.UI16(depth);
        w.UI16(id);
        if (m) WriteMatrix(w, *m);
        // When extra asks for clip actions, six zero bytes follow as the clip-action block.
        if (extra & place::HasClipActions) w.Bytes(Bytes{0, 0, 0, 0, 0, 0});
    });
}

// Start and end bounds come first; the closing zero UI32 is the rest of the body.
Bytes MorphBody(uint16_t id, Rect start, Rect end) {
    return Body([&](BitWriter& w) {
        w.UI16(id);
        WriteRect(w, start);
        WriteRect(w, end);
        w.UI32(0);
    });
}

// Width and height are in pixels. The bounds test below expects 40 by 30 to become 800 by 600,
// which is 20 units per pixel.
Bytes LosslessBody(uint16_t id, uint16_t width, uint16_t height) {
    return Body([&](BitWriter& w) {
        w.UI16(id);
        w.UI8(5);
        w.UI16(width);
        w.UI16(height);
        w.Bytes(Bytes{0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}); // empty zlib stream
    });
}

Bytes StreamHead() { return {0x0e, 0x2e, 0x40, 0x02}; } // ADPCM, 44 kHz, 16-bit stereo, 576 samples

// Shorthand for a raw record; the body is empty when omitted, as ShowFrame and End need.
RawRecord R(uint16_t code, Bytes body = {}) { return {code, std::move(body)}; }

// Both definitions of id 1 get a list entry, but Lookup and KindOf answer from the later one. An
// id that was never defined reports KindMissing.
TEST(Catalog, TwoShapesWithOneIdAreBothListedAndTheTableHoldsTheSecond) {
    auto doc = LoadRecords({R(tag::DefineShape, ShapeBody(1, {0, 10, 0, 10})),
                            R(tag::DefineShape3, ShapeBody(1, {0, 99, 0, 99})), R(tag::ShowFrame), R(tag::End)});
    ASSERT_TRUE(doc);
    const Catalog& c = doc->parser->catalog;
    ASSERT_EQ(c.shapes.size(), 2u);
    EXPECT_EQ(c.Lookup(1)->Code(), tag::DefineShape3);
    EXPECT_EQ(c.shapes[1].bounds, (Rect{0, 99, 0, 99}));
    EXPECT_EQ(c.KindOf(1), KindShape);
    EXPECT_EQ(c.KindOf(2), KindMissing);
    EXPECT_EQ(c.FileStem(1), "shape1");
    EXPECT_EQ(c.stop, WalkStop::End);
}

TEST(Catalog, BoundsOfMorphsAndLosslessImages) {
    auto doc = LoadRecords({R(tag::DefineMorphShape, MorphBody(3, {0, 100, 0, 100}, {50, 300, -20, 80})),
                            R(tag::DefineBitsLossless, LosslessBody(4, 40, 30)), R(tag::End)});
    ASSERT_TRUE(doc);
    const Catalog& c = doc->parser->catalog;
    ASSERT_EQ(c.morphs.size(), 1u);
    // The morph bounds are the union of its start and end rects: x runs from min(0,50)=0 to
    // max(100,300)=300, and y from min(0,-20)=-20 to max(100,80)=100.
    EXPECT_EQ(c.morphs[0].bounds, (Rect{0, 300, -20, 100}));
    ASSERT_EQ(c.images.size(), 1u);
    // 40 by 30 pixels at 20 units each gives 800 by 600.
    EXPECT_EQ(c.images[0].bounds, (Rect{0, 800, 0, 600}));
    EXPECT_EQ(c.images[0].format, 0);
    // The image data offset is the offset of the image's own record.
    EXPECT_EQ(c.images[0].dataOffset, c.images[0].record->offset);
}

TEST(Catalog, ScriptRegistrationOrder) {
    struct Case {
        const char* name;
        std::vector<RawRecord> records;
        std::vector<std::pair<uint32_t, uint8_t>> expected; // owner id, owner kind
    };
    const Bytes doAction = {0x00};
    // The first two bytes are the little-endian sprite id, 7, which is the owner id the cases
    // below expect.
    const Bytes initAction = {7, 0, 0x00};
    // Each case lists the expected scripts as pairs of owner id and owner kind, in the order the
    // walk registers them. This order can differ from record order: in the first case the
    // placement with clip actions puts the main item ahead of the earlier DoInitAction.
    std::vector<Case> cases = {
        {"clip actions before the first DoAction: one main item, first",
         {R(tag::DoInitAction, initAction), R(tag::PlaceObject2, Place2(1, 1, nullptr, place::HasClipActions)),
          R(tag::DoAction, doAction), R(tag::ShowFrame), R(tag::End)},
         {{0, 26}, {7, 9}}},
        {"a DoAction registers the main item once",
         {R(tag::DoAction, doAction), R(tag::DoAction, doAction), R(tag::End)},
         {{0, 12}}},
        {"DoInitAction of one sprite twice: one item",
         {R(tag::DoInitAction, initAction), R(tag::DoInitAction, initAction), R(tag::End)},
         {{7, 9}}},
        {"a sprite with actions, a button with actions",
         {R(tag::DefineSprite, EncodeSpriteBody(5, 1, {R(tag::DoAction, doAction), R(tag::ShowFrame), R(tag::End)})),
          R(tag::DefineButton, Body([](BitWriter& w) {
                w.UI16(6);
                w.UI8(0);                   // no button records
                w.Bytes(Bytes{0x07, 0x00}); // Stop, end of actions
            })),
          R(tag::End)},
         {{5, 9}, {6, 8}}},
        {"a sprite whose only code is a clip event",
         {R(tag::DefineSprite, EncodeSpriteBody(4, 1,
                                                {R(tag::PlaceObject2, Place2(1, 1, nullptr, place::HasClipActions)),
                                                 R(tag::ShowFrame), R(tag::End)})),
          R(tag::End)},
         {{4, 9}}},
    };
    for (const Case& c : cases) {
        // Failures are labelled with the case name, so a broken case can be named in a single run.
        SCOPED_TRACE(c.name);
        auto doc = LoadRecords(c.records);
        ASSERT_TRUE(doc);
        const auto& scripts = doc->parser->catalog.scripts;
        ASSERT_EQ(scripts.size(), c.expected.size());
        for (size_t i = 0; i < scripts.size(); ++i) {
            EXPECT_EQ(scripts[i].ownerId, c.expected[i].first);
            EXPECT_EQ(scripts[i].ownerKind, c.expected[i].second);
        }
    }
}

// The init action for sprite 5 joins the item that sprite 5's DoAction created, so only one script
// is listed and it carries initSpriteId 5. Sprite 6 has no code and gets no item.
TEST(Catalog, TopLevelInitActionMarksItsSpriteItem) {
    const Bytes initAction = {5, 0, 0x07, 0x00};
    auto doc = LoadRecords(
        {R(tag::DefineSprite, EncodeSpriteBody(5, 1, {R(tag::DoAction, {0x06, 0x00}), R(tag::ShowFrame), R(tag::End)})),
         R(tag::DefineSprite, EncodeSpriteBody(6, 1, {R(tag::ShowFrame), R(tag::End)})),
         R(tag::DoInitAction, initAction), R(tag::ShowFrame), R(tag::End)});
    ASSERT_TRUE(doc);
    const auto& scripts = doc->parser->catalog.scripts;
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0].ownerId, 5u);
    EXPECT_EQ(scripts[0].initSpriteId, 5u);
}

// A stand-in for the ABC reader: every block lists two classes named after
// its first byte, or fails when that byte is 0xFF.
AbcListing FakeAbcLister(const DoAbcRec& abc) {
    AbcListing out;
    if (abc.abc.empty() || abc.abc[0] == 0xFF) {
        out.error = "unreadable block";
        return out;
    }
    // The first byte becomes a one-character stem, so a block starting with 'p' lists "p.A" and
    // "p.B".
    const std::string stem(1, static_cast<char>(abc.abc[0]));
    out.names = {stem + ".A", stem + ".B"};
    return out;
}

TEST(Catalog, EveryClassOfEveryAbcBlockIsAnItemOfItsOwn) {
    // A flags word, the null-terminated name "f1", then the block bytes that the lister reads,
    // starting with 'p'.
    const Bytes block82 = Body([](BitWriter& w) {
        w.UI32(1);
        w.Bytes(Bytes{'f', '1', 0});
        w.Bytes(Bytes{'p', 0x10});
    });
    auto doc = CreateDocument("m.swf", SourceKind::Swf);
    const Bytes movie = BuildMovie(
        MovieLayout{},
        {R(tag::DefineSprite, EncodeSpriteBody(1, 1, {R(tag::DoAction, {0x06, 0x00}), R(tag::ShowFrame), R(tag::End)})),
         R(tag::DoABC, block82), R(tag::DoABCDefine, Bytes{'q', 0x10}), R(tag::DoABCDefine, Bytes{0xFF}),
         R(tag::ShowFrame), R(tag::End)});
    // The lister is passed as the fourth argument, so class names and failures come from
    // FakeAbcLister.
    ASSERT_TRUE(LoadDocumentFrom(*doc, MemorySource(movie.data(), movie.size()), nullptr, FakeAbcLister));
    const Catalog& c = doc->parser->catalog;
    // Five scripts: sprite 1's DoAction, then two classes each from the 'p' and 'q' blocks. The
    // 0xFF block adds no script and only shows up in abcFaults.
    ASSERT_EQ(c.scripts.size(), 5u);
    EXPECT_EQ(c.scripts[0].ownerKind, KindSprite);
    const char* names[] = {"p.A", "p.B", "q.A", "q.B"};
    for (size_t i = 0; i < 4; ++i) {
        const ScriptItem& s = c.scripts[i + 1];
        EXPECT_EQ(s.ownerKind, 13);
        EXPECT_EQ(s.name, names[i]);
        EXPECT_EQ(s.ownerId, i % 2); // numbered per block
        EXPECT_EQ(s.abcTrait, i % 2);
        ASSERT_NE(s.abcRecord, nullptr);
        EXPECT_EQ(s.abcRecord->Code(), i < 2 ? tag::DoABC : tag::DoABCDefine);
    }
    ASSERT_EQ(c.abcFaults.size(), 1u);
    EXPECT_EQ(c.abcFaults[0].second, "unreadable block");
    // The older block form keeps no flags or name and saves back unchanged.
    const auto* old = c.scripts[3].abcRecord->As<DoAbcRec>();
    ASSERT_NE(old, nullptr);
    EXPECT_FALSE(old->hasFlagsAndName);
    EXPECT_EQ(old->abc, (Bytes{'q', 0x10}));
}

TEST(Catalog, StreamSoundOncePerHeadAndOnlyWithBlocks) {
    // Head, block, frame, block, second head, frame. Only the first head has a block after it, so
    // only it yields a sound item.
    auto doc = LoadRecords({R(tag::SoundStreamHead, StreamHead()), R(tag::SoundStreamBlock, {1, 2}), R(tag::ShowFrame),
                            R(tag::SoundStreamBlock, {3, 4}), R(tag::SoundStreamHead2, StreamHead()), R(tag::ShowFrame),
                            R(tag::End)});
    ASSERT_TRUE(doc);
    const Catalog& c = doc->parser->catalog;
    ASSERT_EQ(c.sounds.size(), 1u);
    const SoundItem& s = c.sounds[0];
    EXPECT_TRUE(s.isStreamSound);
    // The item takes its code from the block but its type name and data offset from the head.
    EXPECT_EQ(s.tagCode, tag::SoundStreamBlock);
    EXPECT_EQ(s.tagTypeName, "SoundStreamHead");
    EXPECT_EQ(s.characterId, 0u);
    EXPECT_EQ(s.format, 2);
    EXPECT_EQ(s.sampleRate, 3);
    EXPECT_EQ(s.sampleSize, 1);
    EXPECT_EQ(s.sampleType, 0);
    EXPECT_EQ(s.sampleCount, 576u);
    EXPECT_EQ(s.dataOffset, c.mainTags[0]->offset);
    // Index 4 is the SoundStreamHead2 record. It is remembered as the last head even though no
    // block follows it.
    EXPECT_EQ(c.lastStreamHead, c.mainTags[4].get());
    EXPECT_TRUE(c.HasSoundStreamBlock(0));
}

// The sprite header claims 9 frames, but frameCount counts the three ShowFrames. The bounds cover
// only the first two frames, so the shape at x 100 gives {100,120,0,20} and the placement at x
// 5000 in frame three is left out.
TEST(Catalog, SpriteFrameCountFollowsItsShowFramesAndBoundsItsFirstTwoFrames) {
    Matrix at100;
    at100.translateX = 100;
    Matrix at5000;
    at5000.translateX = 5000;
    auto doc = LoadRecords(
        {R(tag::DefineShape, ShapeBody(1, {0, 20, 0, 20})),
         R(tag::DefineSprite,
           EncodeSpriteBody(2, 9,
                            {R(tag::PlaceObject2, Place2(1, 1, &at100)), R(tag::ShowFrame), R(tag::ShowFrame),
                             R(tag::PlaceObject2, Place2(1, 2, &at5000)), R(tag::ShowFrame), R(tag::End)})),
         R(tag::End)});
    ASSERT_TRUE(doc);
    const Catalog& c = doc->parser->catalog;
    ASSERT_EQ(c.sprites.size(), 1u);
    EXPECT_EQ(c.sprites[0].frameCount, 3);
    EXPECT_EQ(c.sprites[0].bounds, (Rect{100, 120, 0, 20}));
    ASSERT_EQ(c.sprites[0].subFrames.size(), 3u);
    // Frame three holds the depth-1 placement carried over from earlier frames plus the new depth
    // 2, so it has two rows.
    EXPECT_EQ(c.sprites[0].subFrames[2].RowCount(), 2u);
    EXPECT_EQ(c.sprites[0].subFrames[2].ownerId, 2);
    // The sprite's timeline holds all six records, End included. A shape has no timeline, so
    // TimelineOf returns null.
    EXPECT_EQ(c.TimelineOf(2)->size(), 6u);
    EXPECT_EQ(c.TimelineOf(1), nullptr);
}

TEST(Catalog, ButtonBoundsFollowTheStateRule) {
    Matrix scaled;
    scaled.hasScale = true;
    scaled.scaleX = scaled.scaleY = 0x20000; // twice the size
    Matrix far;
    far.translateX = 10000;
    auto button = Body([&](BitWriter& w) {
        w.UI16(9);
        auto rec = [&](uint8_t states, uint16_t id, const Matrix& m) {
            w.UI8(states);
            w.UI16(id);
            w.UI16(1);
            WriteMatrix(w, m);
        };
        rec(buttonstate::Up, 1, scaled);     // included
        rec(buttonstate::Over, 1, Matrix{}); // included, ends the walk
        rec(buttonstate::Up, 1, far);        // not reached
        w.UI8(0);
        w.UI8(0); // no actions
    });
    auto doc =
        LoadRecords({R(tag::DefineShape, ShapeBody(1, {-10, 10, 0, 30})), R(tag::DefineButton, button), R(tag::End)});
    ASSERT_TRUE(doc);
    const Catalog& c = doc->parser->catalog;
    ASSERT_EQ(c.buttons.size(), 1u);
    // The shape {-10,10,0,30} at twice the size gives {-20,20,0,60}. The Over record at identity
    // adds {-10,10,0,30}, which lies inside that rect, so the union is unchanged.
    EXPECT_EQ(c.buttons[0].bounds, (Rect{-20, 20, 0, 60}));
    EXPECT_TRUE(c.scripts.empty()); // a lone end-of-actions byte is no action
}

TEST(Catalog, FontsEditTextsAndAssets) {
    // Font id 4, flags, language code, a name of length 3, no glyphs, then the code table offset.
    auto font2 = Body([](BitWriter& w) {
        w.UI16(4);
        w.UI8(fontflag::Ansi | fontflag::Bold);
        w.UI8(1); // language code
        w.UI8(3);
        w.Bytes(Bytes{'A', 'r', 'l'});
        w.UI16(0); // no glyphs
        w.UI16(2); // code table offset
    });
    // The font info refers to font 4, which is why fonts[0].info is set.
    auto info = Body([](BitWriter& w) {
        w.UI16(4);
        w.UI8(0);
        w.UI8(0);
    });
    // Id 5 and bounds, two flag bytes, font 4 at height 240, RGBA colour 1,2,3,4, then the
    // variable name "v" and the initial text "hello".
    auto edit = Body([](BitWriter& w) {
        w.UI16(5);
        WriteRect(w, {0, 2000, 0, 400});
        w.UI8(0x85); // HasText, HasTextColor, HasFont
        w.UI8(0x00);
        w.UI16(4);
        w.UI16(240);
        w.Bytes(Bytes{1, 2, 3, 4});
        w.String("v");
        w.String("hello");
    });
    auto exports = [](uint16_t id) {
        return Body([id](BitWriter& w) {
            w.UI16(1);
            w.UI16(id);
            w.String("x");
        });
    };
    auto imports = Body([](BitWriter& w) {
        w.String("lib.swf");
        w.UI16(1);
        w.UI16(30);
        w.String("y");
    });
    auto doc = LoadRecords({R(tag::DefineFont2, font2), R(tag::DefineFontInfo, info), R(tag::DefineEditText, edit),
                            R(tag::ExportAssets, exports(5)), R(tag::ExportAssets, exports(5)),
                            R(tag::ExportAssets, exports(4)), R(tag::ImportAssets, imports), R(tag::End)});
    ASSERT_TRUE(doc);
    const Catalog& c = doc->parser->catalog;
    ASSERT_EQ(c.fonts.size(), 1u);
    EXPECT_EQ(c.fonts[0].fontName, "Arl");
    EXPECT_EQ(c.fonts[0].encoding, 1);
    EXPECT_EQ(c.fonts[0].languageCode, 1);
    EXPECT_TRUE(c.fonts[0].isBold);
    EXPECT_FALSE(c.fonts[0].isItalic);
    EXPECT_NE(c.fonts[0].info, nullptr);
    ASSERT_EQ(c.texts.size(), 1u);
    EXPECT_EQ(c.texts[0].initialText, "hello");
    EXPECT_EQ(c.texts[0].fontId, 4);
    EXPECT_EQ(c.texts[0].color, (Rgba{1, 2, 3, 4}));
    EXPECT_EQ(c.texts[0].bounds, (Rect{0, 2000, 0, 400}));
    // The two exports of id 5 count once, the export of id 4 adds one, and the import of id 30 is
    // the third entry.
    ASSERT_EQ(c.others.size(), 3u); // the repeated export of id 5 is listed once
    EXPECT_EQ(c.others[2].characterId, 30u);
    EXPECT_EQ(c.KindOf(30), KindImported);
}

// Records every progress value. StopRequested turns true once the number of values reaches
// stopAfter; the default of -1 never stops the walk.
class Recorder : public EventChannel {
public:
    explicit Recorder(int stopAfter = -1) : stopAfter_(stopAfter) {}
    void ParseProgress(uint8_t p) override { progress.push_back(p); }
    bool StopRequested() const override { return stopAfter_ >= 0 && static_cast<int>(progress.size()) >= stopAfter_; }
    std::vector<uint8_t> progress;

private:
    int stopAfter_;
};

TEST(Catalog, ProgressStaysBelow100AndCancelStopsAfterTheRecord) {
    std::vector<RawRecord> recs;
    // Fifty ShowFrames plus End make 51 records, and each one produces one progress report.
    for (int i = 0; i < 50; ++i) recs.push_back(R(tag::ShowFrame));
    recs.push_back(R(tag::End));
    const Bytes movie = BuildMovie(MovieLayout{}, recs);

    Recorder all;
    auto doc = LoadMovieBytes(movie, &all);
    ASSERT_TRUE(doc);
    ASSERT_EQ(all.progress.size(), 51u);
    for (size_t i = 1; i < all.progress.size(); ++i) EXPECT_GE(all.progress[i], all.progress[i - 1]);
    EXPECT_LT(all.progress.back(), 100);

    // Cancelling still returns a loaded document rather than null, marked Cancelled, with the
    // frames it had already catalogued.
    Recorder stopping(3);
    auto cancelled = LoadMovieBytes(movie, &stopping);
    ASSERT_TRUE(cancelled);
    const Catalog& c = cancelled->parser->catalog;
    EXPECT_EQ(c.stop, WalkStop::Cancelled);
    EXPECT_TRUE(WalkCancelled(*cancelled->parser));
    EXPECT_EQ(c.frames.size(), 4u); // the items found so far stay
}

TEST(Catalog, LimitsStopTheWalkAndSayWhy) {
    struct Case {
        const char* name;
        std::vector<RawRecord> records;
        CatalogLimits limits;
        WalkStop expected;
    };
    std::vector<RawRecord> nested = {R(tag::ShowFrame), R(tag::End)};
    // Each pass wraps the previous timeline in a new sprite, giving six nested levels against a
    // depth limit of 3.
    for (int i = 0; i < 6; ++i)
        nested = {R(tag::DefineSprite, EncodeSpriteBody(static_cast<uint16_t>(i + 1), 1, nested)), R(tag::End)};
    // Twenty ShowFrames are more than maxRecordsPerTimeline of 10.
    std::vector<RawRecord> many(20, R(tag::ShowFrame));
    many.push_back(R(tag::End));
    CatalogLimits shallow;
    shallow.maxSpriteDepth = 3;
    CatalogLimits few;
    few.maxRecordsPerTimeline = 10;
    CatalogLimits fewRows;
    fewRows.maxFrameRows = 2;
    std::vector<RawRecord> placed = {R(tag::PlaceObject2, Place2(1, 1)),
                                     R(tag::PlaceObject2, Place2(1, 2)),
                                     R(tag::ShowFrame),
                                     R(tag::PlaceObject2, Place2(1, 3)),
                                     R(tag::ShowFrame),
                                     R(tag::End)};
    std::vector<Case> cases = {
        {"nesting", nested, shallow, WalkStop::TooDeep},
        {"records", many, few, WalkStop::TooManyRecords},
        {"frame rows", placed, fewRows, WalkStop::TooManyRecords},
        {"no End", {R(tag::FrameLabel, Bytes(12, 'a')), R(tag::ShowFrame)}, CatalogLimits{}, WalkStop::NoEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The walk runs by hand instead of through LoadDocument so that the limits reach
        // WalkOptions. The image is loaded and the frame header read first. The reader is built
        // over the image body and moved to the first record offset before WalkMainTimeline starts.
        auto doc = CreateDocument("m.swf", SourceKind::Swf);
        const Bytes movie = BuildMovie(MovieLayout{}, c.records);
        MovieParser& p = *doc->parser;
        ASSERT_TRUE(LoadMovieImage(MemorySource(movie.data(), movie.size()), SourceKind::Swf, p.image));
        ASSERT_TRUE(ReadFrameHeader(p.image, p.frame));
        p.reader = BitReader(p.image.Body(), p.image.BodySize());
        p.reader.SeekByte(p.frame.firstRecordOffset);
        WalkOptions opts;
        opts.limits = c.limits;
        WalkMainTimeline(p, opts);
        EXPECT_EQ(p.catalog.stop, c.expected);
        // Every stop cause must come with a non-empty detail text, not just the enum value.
        EXPECT_FALSE(p.catalog.stopDetail.empty());
    }
}

} // namespace
} // namespace tarnel::test

// Hostile movies: counts, lengths and offsets past their bodies, deep
// nesting, duplicate ids, very many frames. Each must end cleanly.
#include <gtest/gtest.h>

#include "engine/core/record_read.h"

#include "core/catalog_helpers.h"
#include "engine/core/movie_save.h"

namespace tarnel::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Pairs a record code with its raw body, empty by default.
RawRecord R(uint16_t code, Bytes body = {}) { return {code, std::move(body)}; }

// Each case wraps one malformed record with ShowFrame and End; the walk must reach End with all
// three records listed, and saving must return the exact bytes built, whatever the parser made of
// the body.
TEST(HostileCatalog, CountsAndOffsetsPastTheirBodyKeepTheRecordWhole) {
    struct Case {
        const char* name;
        RawRecord record;
    };
    const std::vector<Case> cases = {
        {"font with 65535 glyphs in 10 bytes", R(tag::DefineFont2, {1, 0, 0, 0, 0, 0xff, 0xff, 2, 0, 0})},
        {"font offsets beyond the body", R(tag::DefineFont, {1, 0, 4, 0, 0xff, 0x7f})},
        {"JPEG3 alpha offset beyond the body", R(tag::DefineBitsJPEG3, {1, 0, 0xff, 0xff, 0xff, 0x0f, 1})},
        {"button2 action offset elsewhere", R(tag::DefineButton2, {1, 0, 0, 0x40, 0, 0})},
        {"text without its end byte", R(tag::DefineText, {1, 0, 0, 0, 1, 1, 0x88, 1, 0})},
        {"exports claiming 65535 names", R(tag::ExportAssets, {0xff, 0xff, 1, 0, 'a'})},
        {"scene data claiming 2^32 scenes", R(tag::DefineSceneAndFrameLabelData, {0xff, 0xff, 0xff, 0xff, 0x0f, 0})},
        {"edit text cut in its rectangle", R(tag::DefineEditText, {1, 0, 0xff})},
        {"place3 with an unknown filter", R(tag::PlaceObject3, {0, 1, 1, 0, 1, 99, 0, 0})},
        {"lossless 65535 x 65535 from 8 bytes",
         R(tag::DefineBitsLossless2,
           {1, 0, 5, 0xff, 0xff, 0xff, 0xff, 0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01})},
        {"sprite shorter than its id and frame count", R(tag::DefineSprite, {1, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes movie = BuildMovie(MovieLayout{}, {c.record, R(tag::ShowFrame), R(tag::End)});
        auto doc = LoadMovieBytes(movie);
        ASSERT_TRUE(doc);
        const Catalog& cat = doc->parser->catalog;
        EXPECT_EQ(cat.stop, WalkStop::End);
        ASSERT_EQ(cat.mainTags.size(), 3u);
        // Whatever was understood, saving gives the record back unchanged.
        Result<Bytes> saved = EncodeSwf(*doc->parser);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved.value(), movie);
        // When the first record parses as a lossless image, inflating it must stay below 1 MiB
        // although its header claims 65535 by 65535.
        if (const auto* img = cat.mainTags[0]->As<LosslessImageDef>()) {
            EXPECT_LT(InflateLosslessData(*img, true).size(), 1u << 20);
        }
    }
}

TEST(HostileCatalog, DeepSpriteNestingStopsCleanly) {
    Bytes inner = EncodeRecords({R(tag::ShowFrame), R(tag::End)});
    // Each pass wraps the previous bytes in a DefineSprite with id i+1 and one frame, then follows
    // it with an End, so 2000 sprites nest one inside the next.
    for (int i = 0; i < 2000; ++i) {
        BitWriter w;
        w.UI16(static_cast<uint16_t>(i + 1));
        w.UI16(1);
        w.Bytes(inner);
        Bytes body = w.Take();
        BitWriter rec;
        WriteTagHeader(rec, tag::DefineSprite, static_cast<uint32_t>(body.size()));
        rec.Bytes(body);
        rec.Bytes(EncodeRecords({R(tag::End)}));
        inner = rec.Take();
    }
    auto doc = LoadMovieBytes(BuildMovie(MovieLayout{}, inner));
    ASSERT_TRUE(doc);
    // The walk must stop with TooDeep, and EncodeSwf must refuse the partial catalog rather than
    // write it.
    EXPECT_EQ(doc->parser->catalog.stop, WalkStop::TooDeep);
    EXPECT_FALSE(EncodeSwf(*doc->parser)); // a partial movie is never saved
}

TEST(HostileCatalog, DuplicateIdsAndSelfReferences) {
    // A sprite that places itself, buttons that show each other: bounds
    // come from earlier definitions only, so nothing loops.
    auto button = [](uint16_t id, uint16_t shows) {
        // Button body: id, an Up state showing character shows at depth 1 with a default matrix,
        // then two zero bytes.
        return Body([=](BitWriter& w) {
            w.UI16(id);
            w.UI8(buttonstate::Up);
            w.UI16(shows);
            w.UI16(1);
            WriteMatrix(w, Matrix{});
            w.UI8(0);
            w.UI8(0);
        });
    };
    auto selfPlacing = EncodeSpriteBody(3, 1,
                                        {R(tag::PlaceObject2, Body([](BitWriter& w) {
                                               w.UI8(place::HasCharacter);
                                               w.UI16(1);
                                               w.UI16(3);
                                           })),
                                         R(tag::ShowFrame), R(tag::End)});
    std::vector<RawRecord> recs;
    // Three copies of each definition, so ids 1, 2 and 3 each occur three times; the catalog keeps
    // every copy, two buttons a pass giving six and one sprite giving three.
    for (int i = 0; i < 3; ++i) {
        recs.push_back(R(tag::DefineButton, button(1, 2)));
        recs.push_back(R(tag::DefineButton, button(2, 1)));
        recs.push_back(R(tag::DefineSprite, selfPlacing));
    }
    recs.push_back(R(tag::End));
    auto doc = LoadRecords(recs);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->parser->catalog.buttons.size(), 6u);
    EXPECT_EQ(doc->parser->catalog.sprites.size(), 3u);
}

// One placement, then 200000 ShowFrame records; with nothing changing after the first frame, the
// first and last frames must hold the same rows value, and the last index is 199999.
TEST(HostileCatalog, TwoHundredThousandFramesShareTheirRows) {
    std::vector<RawRecord> recs = {R(tag::PlaceObject2, Body([](BitWriter& w) {
                                         w.UI8(place::HasCharacter);
                                         w.UI16(1);
                                         w.UI16(1);
                                     }))};
    recs.insert(recs.end(), 200000, R(tag::ShowFrame));
    recs.push_back(R(tag::End));
    auto doc = LoadRecords(recs);
    ASSERT_TRUE(doc);
    const Catalog& c = doc->parser->catalog;
    EXPECT_EQ(c.stop, WalkStop::End);
    ASSERT_EQ(c.frames.size(), 200000u);
    EXPECT_EQ(c.frames.front().rows, c.frames.back().rows);
    EXPECT_EQ(c.frames.back().index, 199999u);
}

} // namespace
} // namespace tarnel::test

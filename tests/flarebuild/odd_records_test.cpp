// Records the timeline cannot carry (two placements at one depth in a
// frame, an imported character, an empty label, a sprite without frames)
// skip their element, are reported, and the rest of the timeline is made.
#include <gtest/gtest.h>

#include "flarebuild/rebuild_test_support.h"

namespace tarnel {
namespace {

using namespace test;

// Only the character flag is set, so the placement carries a depth and an id and no matrix. Each
// call puts a new character at that depth.
RawRecord PlaceAt(uint16_t depth, uint16_t id) {
    PlaceObject2Rec p;
    p.flags = place::HasCharacter;
    p.depth = depth;
    p.id = id;
    return Raw(tag::PlaceObject2, p);
}

// One movie mixes four odd records with ordinary ones. The rebuild must still succeed and name
// each odd record in its notes, and the replay must show what was kept.
TEST(OddRecords, SkipTheirElementAndReportIt) {
    ImportAssetsRec imported;
    imported.url = "lib.swf";
    imported.assets = {{50, "Thing"}};
    // Depth 1 is placed twice before any frame, character 50 exists only as an import, and sprite
    // 3 is encoded with a frame count of 0 and only an End record. The label is empty. Depths 3
    // and 4 are ordinary placements that must survive.
    const std::vector<RawRecord> v = {
        ShapeDefRecord(1),
        Raw(tag::ImportAssets, imported),
        RawRecord{tag::DefineSprite, EncodeSpriteBody(3, 0, {{tag::End, {}}})},
        Raw(tag::FrameLabel, FrameLabelRec{"", false, 0}),
        PlaceAt(1, 1),
        PlaceAt(1, 1),
        PlaceAt(2, 50),
        PlaceAt(3, 3),
        PlaceAt(4, 1),
        Frame(),
        Frame(),
        RawRecord{tag::End, {}},
    };
    const Movie m = LoadMovie(v, "/movies/odd.swf");
    ASSERT_TRUE(m.doc);
    TempDir dir;
    const FlaRebuildResult r = Rebuild(*m.doc, dir.path() / "out");
    ASSERT_TRUE(r.ok) << r.error;
    std::string notes;
    // The notes are joined one per line so that each expected phrase can be searched across all of
    // them.
    for (const std::string& n : r.notes) notes += n + "\n";
    for (const char* want : {"2 placements at depth 1", "character 50 has no library symbol", "an empty label",
                             "sprite3: a sprite without frames became an empty symbol"})
        EXPECT_NE(notes.find(want), std::string::npos) << want << " not in\n" << notes;
    // The notes checks above run without Node. From here on, the test needs the replay.
    REQUIRE_NODE();
    const Json j = Replay(dir.path() / "out");
    ExpectCleanReplay(j);
    const Json& doc = j["documents"][0];
    EXPECT_NE(FindByName(doc["library"], "sprite3"), nullptr);
    const Json& layers = doc["timeline"]["layers"];
    // The two ShowFrame records give two frames, even though some records of the first frame were
    // skipped.
    EXPECT_EQ(doc["timeline"]["frameCount"], 2);
    const Json* d3 = FindByName(layers, "d3");
    const Json* d4 = FindByName(layers, "d4");
    ASSERT_TRUE(d3 && d4);
    EXPECT_EQ((*d3)["keyframes"][0]["elements"][0]["item"], "sprite3");
    EXPECT_EQ((*d4)["keyframes"][0]["elements"][0]["item"], "shape1");
    // The empty label makes no label layer at all.
    EXPECT_EQ(FindByName(layers, "dlabel"), nullptr);
    const Json* d1 = FindByName(layers, "d1");
    ASSERT_NE(d1, nullptr);
    // Both placements at depth 1 are dropped. Its layer still exists, but its first keyframe holds
    // neither copy.
    EXPECT_EQ((*d1)["keyframes"][0]["elements"].size(), 0u);
}

} // namespace
} // namespace tarnel

namespace tarnel {
namespace {

using namespace test;

// A sprite that places one defined after it, and a button that shows an
// edit text: the first finds its symbol, the second skips that state.
TEST(OddRecords, ForwardReferencesAndButtonTexts) {
    // Every check reads the replay, so without Node the test stops before any movie is built.
    REQUIRE_NODE();
    EditTextDef edit;
    edit.id = 5;
    edit.bounds = {0, 2000, 0, 400};
    ButtonDef b;
    b.id = 6;
    ButtonCharRecord text;
    text.flags = buttonstate::Up;
    text.id = 5;
    text.depth = 1;
    ButtonCharRecord shape;
    shape.flags = buttonstate::Up | buttonstate::HitTest;
    shape.id = 1;
    shape.depth = 2;
    // Depth 1 shows the edit text in the up state only. Depth 2 shows shape 1 in the up and hit
    // states.
    b.records = {text, shape};
    PlaceObject2Rec later;
    later.flags = place::HasCharacter;
    later.depth = 1;
    later.id = 4;
    // Sprite 3 places character 4, whose DefineSprite comes after it. The rebuild must therefore
    // resolve ids once all definitions are read.
    const std::vector<RawRecord> v = {
        ShapeDefRecord(1),
        Raw(tag::DefineEditText, edit),
        Raw(tag::DefineButton2, b),
        RawRecord{tag::DefineSprite, EncodeSpriteBody(3, 1, {Raw(tag::PlaceObject2, later), Frame(), {tag::End, {}}})},
        RawRecord{tag::DefineSprite, EncodeSpriteBody(4, 1, {Frame(), {tag::End, {}}})},
        Frame(),
        RawRecord{tag::End, {}},
    };
    const Movie m = LoadMovie(v, "/movies/forward.swf");
    ASSERT_TRUE(m.doc);
    TempDir dir;
    const FlaRebuildResult r = Rebuild(*m.doc, dir.path() / "out");
    ASSERT_TRUE(r.ok) << r.error;
    const Json j = Replay(dir.path() / "out");
    ExpectCleanReplay(j);
    const Json* sprite3 = FindByName(j["documents"][0]["library"], "sprite3");
    ASSERT_NE(sprite3, nullptr);
    EXPECT_EQ((*sprite3)["timeline"]["layers"][0]["keyframes"][0]["elements"][0]["item"], "sprite4");
    const Json* button = FindByName(j["documents"][0]["library"], "button6");
    ASSERT_NE(button, nullptr);
    // Only the layer named for depth 2 is asserted to exist. Nothing is checked for depth 1.
    EXPECT_NE(FindByName((*button)["timeline"]["layers"], "L2"), nullptr);
}

} // namespace
} // namespace tarnel

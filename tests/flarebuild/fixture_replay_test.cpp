// A movie built in code with every kind of element the rebuild handles,
// rebuilt and replayed in the fake authoring tool: the document it gives
// must be the one the catalog and its display lists describe.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/SWF/timeline/rebuild_records.h"
#include "engine/as2/script_text.h"
#include "flarebuild/rebuild_test_support.h"

namespace tarnel {
namespace {

using namespace test;

// Builds a translation-only matrix in twentieths of a pixel, since ExpectMatrix divides tx and ty
// by 20; Translate(2000, 1000) is expected back as tx 100, ty 50.
Matrix Translate(int32_t x, int32_t y) {
    Matrix m;
    m.translateX = x;
    m.translateY = y;
    return m;
}

// Builds a PlaceObject2 and sets a flag only for each optional field actually given. An id of 0
// places no character, a null matrix sends no matrix, a clipDepth of 0 makes no mask and an empty
// name sends no name.
RawRecord Place2(uint16_t depth, uint16_t id, const Matrix* m, uint8_t extraFlags = 0, uint16_t clipDepth = 0,
                 const std::string& name = {}, uint16_t ratio = 0) {
    PlaceObject2Rec p;
    p.flags = extraFlags;
    p.depth = depth;
    if (id) {
        p.flags |= place::HasCharacter;
        p.id = id;
    }
    if (m) {
        p.flags |= place::HasMatrix;
        p.matrix = *m;
    }
    if (clipDepth) {
        p.flags |= place::HasClipDepth;
        p.clipDepth = clipDepth;
    }
    if (!name.empty()) {
        p.flags |= place::HasName;
        p.name = name;
    }
    // The ratio argument is used only when the caller passes place::HasRatio in extraFlags, as the
    // morph placement at depth 8 does; otherwise it is dropped.
    if (p.flags & place::HasRatio) p.ratio = ratio;
    return Raw(tag::PlaceObject2, p);
}

// Builds a PlaceObject2 with place::Move and no character, so it changes whatever already sits at
// depth. The ratio has its own bool so that a ratio of 0 can still be sent.
RawRecord Move(uint16_t depth, const Matrix* m, const CxForm* cx = nullptr, bool ratio = false, uint16_t r = 0) {
    PlaceObject2Rec p;
    p.flags = place::Move;
    p.depth = depth;
    if (m) {
        p.flags |= place::HasMatrix;
        p.matrix = *m;
    }
    if (cx) {
        p.flags |= place::HasColorTransform;
        p.colorTransform = *cx;
    }
    if (ratio) {
        p.flags |= place::HasRatio;
        p.ratio = r;
    }
    return Raw(tag::PlaceObject2, p);
}

// Writes a filter list by hand and parses it back with the engine's own ReadFilterList, so the
// fixture places exactly what that reader makes of these bytes. A failed parse fails the test but
// still returns whatever was read.
std::vector<Filter> ThreeFilters() {
    BitWriter w;
    // Filter count: three filters follow.
    w.UI8(3);
    // drop shadow: colour, blur x/y, angle, distance, strength, flags
    w.UI8(0);
    for (uint8_t b : {0x10, 0x20, 0x30, 0xFF}) w.UI8(b);
    // Blur x and y are 16.16 fixed point, so 4 << 16 is 4.0.
    w.UI32(4 << 16);
    w.UI32(4 << 16);
    // The angle is 16.16 radians: -51472 / 65536 is about -0.7854, or -45 degrees, which the test
    // expects as 315.
    w.UI32(static_cast<uint32_t>(-51472));
    w.UI32(5 << 16);
    // Strength is 8.8 fixed point: 384 / 256 is 1.5, which the test expects as 150.
    w.UI16(384);
    w.UI8(0x80 | 0x40 | 0x01); // inner, knockout, 1 pass
    // blur
    w.UI8(1);
    w.UI32(2 << 16);
    w.UI32(3 << 16);
    // The pass count sits above three low bits, so 3 << 3 means 3 passes, which the test expects
    // as quality "high".
    w.UI8(3 << 3);
    // bevel: shadow, highlight, blur x/y, angle, distance, strength, flags with on-top
    w.UI8(3);
    // An opaque black shadow colour, then an opaque white highlight, expected as "#ffffffff".
    for (uint8_t b : {0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}) w.UI8(b);
    w.UI32(1 << 16);
    w.UI32(1 << 16);
    w.UI32(0);
    w.UI32(2 << 16);
    // A strength of 256 / 256 is 1.0.
    w.UI16(256);
    w.UI8(0x10 | 0x02); // on top, 2 passes
    const std::vector<uint8_t> bytes = w.Take();
    BitReader r(bytes.data(), bytes.size());
    std::vector<Filter> filters;
    EXPECT_TRUE(ReadFilterList(r, filters));
    return filters;
}

// Ids: 1 and 2 shapes, 3 morph, 4 sprite (a moving shape), 5 sprite holding
// sprite 4, 6 a four-state button with a sound, 7 an MP3 sound, 8 an edit
// text in font 9.
std::vector<RawRecord> Fixture(Matrix& rotated, Matrix& skewed, Matrix& zero, CxForm& half) {
    // rotated, skewed, zero and half are written back through the reference parameters so the
    // tests can compare the replayed matrices and colour with the exact values placed.
    std::vector<RawRecord> v;
    // Expected back as backgroundColor "#112233".
    v.push_back(Raw(tag::SetBackgroundColor, SetBackgroundColorRec{0x11, 0x22, 0x33}));
    v.push_back(ShapeDefRecord(1));
    v.push_back(ShapeDefRecord(2, 400));
    v.push_back(MorphRecord(3));
    const Matrix t10 = Translate(200, 0);
    // Sprite 4 places shape 1 in its first frame and moves it to x 200 in its second, which gives
    // two keyframes, with tx 10 on the second.
    v.push_back(
        RawRecord{tag::DefineSprite,
                  EncodeSpriteBody(4, 2, {Place2(1, 1, nullptr), Frame(), Move(1, &t10), Frame(), {tag::End, {}}})});
    v.push_back(RawRecord{tag::DefineSprite, EncodeSpriteBody(5, 1, {Place2(1, 4, nullptr), Frame(), {tag::End, {}}})});
    v.push_back(Raw(tag::DefineSound, SoundDef{7, 2, 1, 1, 0, 1152, {0, 0, 0xFF, 0xFB, 0x90, 0x00}}));
    ButtonDef b;
    b.id = 6;
    ButtonCharRecord all;
    // Record `all` shows shape 1 in every state. Record `over` shows shape 2 only in the over
    // state, so layer L2 must be blank in the up and down frames.
    all.flags = buttonstate::Up | buttonstate::Over | buttonstate::Down | buttonstate::HitTest;
    all.id = 1;
    all.depth = 1;
    ButtonCharRecord over;
    over.flags = buttonstate::Over;
    over.id = 2;
    over.depth = 2;
    b.records = {all, over};
    v.push_back(Raw(tag::DefineButton2, b));
    ButtonSoundDef bs;
    bs.buttonId = 6;
    // Only the second slot holds sound 7, and the test expects it on frame 1 of the "button
    // sounds" layer.
    bs.soundIds = {0, 7, 0, 0};
    v.push_back(Raw(tag::DefineButtonSound, bs));
    FontDef font;
    font.id = 9;
    font.flags = fontflag::Bold;
    font.name = "Sans";
    // A single glyph, mapped to 'A'.
    font.glyphOffsets = {0};
    font.glyphShapes = {0x10, 0x00};
    font.codeTable = {'A'};
    v.push_back(Raw(tag::DefineFont2, font));
    EditTextDef edit;
    edit.id = 8;
    edit.bounds = {0, 2000, 0, 400};
    // HasLayout is what carries indent and leftMargin. Html is expected back as renderAsHTML true.
    edit.flags = editflag::HasText | editflag::HasFont | editflag::Html | editflag::ReadOnly | editflag::HasLayout;
    edit.fontId = 9;
    // These twip values are divided by 20 in the replay: 240 gives size 12, indent 40 gives 2, and
    // leftMargin 60 gives 3.
    edit.fontHeight = 240;
    edit.indent = 40;
    edit.leftMargin = 60;
    // The markup must be stripped, each paragraph ended by "\r" and "&amp;" decoded, giving
    // "Hi\rthere & you".
    edit.initialText = "<p><font>Hi</font></p><p>there &amp; <b>you</b></p>";
    edit.variableName = "score";
    v.push_back(Raw(tag::DefineEditText, edit));

    // Frame 0
    v.push_back(Raw(tag::FrameLabel, FrameLabelRec{"start", false, 0}));
    // The frame 0 script traces "one".
    v.push_back(RawRecord{tag::DoAction, TraceActions("one")});
    const Matrix t1 = Translate(2000, 1000);
    v.push_back(Place2(1, 1, &t1));
    v.push_back(Place2(2, 2, nullptr, 0, 3)); // the mask of depth 3
    v.push_back(Place2(3, 1, nullptr));
    v.push_back(Place2(4, 6, nullptr));
    // The instance name is expected back as "kid" on the sprite5 element.
    v.push_back(Place2(5, 5, nullptr, 0, 0, "kid"));
    v.push_back(Place2(6, 8, nullptr));
    PlaceObject2Rec filtered;
    filtered.flags = place::HasCharacter;
    // PlaceObject3 carries the filter list and the blend mode; blend mode 3 is expected back as
    // "multiply".
    filtered.flags2 = place::HasFilterList | place::HasBlendMode;
    filtered.depth = 7;
    filtered.id = 1;
    filtered.filters = ThreeFilters();
    filtered.blendMode = 3;
    v.push_back(Raw(tag::PlaceObject3, filtered));
    // The morph starts at ratio 0 in frame 0.
    v.push_back(Place2(8, 3, nullptr, place::HasRatio, 0, {}, 0));
    // Expected back as soundName "sound7" on the dsound layer at frame 0.
    v.push_back(Raw(tag::StartSound, StartSoundRec{7, {}}));
    v.push_back(Frame());
    // Frames 1 to 4: depth 1 rotates, skews, scales to 0; the morph runs.
    rotated = t1;
    // A scale of 0 together with rotate/skew terms of ±1.0 gives a = d = 0, b = 1 and c = -1, a
    // pure rotation.
    rotated.hasScale = rotated.hasRotate = true;
    rotated.scaleX = rotated.scaleY = 0;
    rotated.rotateSkew0 = 65536;
    rotated.rotateSkew1 = -65536;
    skewed = t1;
    skewed.hasRotate = true;
    // b becomes 0.5 and c stays 0, and translateX moves to 3000 (tx 150).
    skewed.rotateSkew0 = 32768;
    skewed.translateX = 3000;
    // All four linear terms are 0, a degenerate matrix that must still be kept as an element.
    zero = skewed;
    zero.hasScale = true;
    zero.scaleX = zero.scaleY = 0;
    zero.hasRotate = false;
    // multR 128 / 256 is 50 percent and addB adds 20, expected as
    // [[50,0],[100,0],[100,20],[100,0]].
    half.hasMult = true;
    half.multR = 128;
    half.hasAdd = true;
    half.addB = 20;
    v.push_back(Move(1, &rotated));
    // The ratio climbs by a quarter each frame, 16384, 32768, 49152, and ends at 65535 in frame 4,
    // so the morph runs through frames 0 to 4.
    v.push_back(Move(8, nullptr, nullptr, true, 16384));
    v.push_back(Frame());
    v.push_back(Move(1, &skewed));
    v.push_back(Move(8, nullptr, nullptr, true, 32768));
    v.push_back(Frame());
    v.push_back(Move(1, &zero, &half));
    v.push_back(Move(8, nullptr, nullptr, true, 49152));
    v.push_back(Frame());
    v.push_back(Move(8, nullptr, nullptr, true, 65535));
    v.push_back(Raw(tag::FrameLabel, FrameLabelRec{"end", false, 0}));
    // Removes depth 4, the button, so it is absent in frame 4.
    v.push_back(Raw(tag::RemoveObject2, RemoveObjectRec{0, 4}));
    // Two scripts in one frame must be joined into one keyframe script, "two" before "three".
    v.push_back(RawRecord{tag::DoAction, TraceActions("two")});
    v.push_back(RawRecord{tag::DoAction, TraceActions("three")});
    v.push_back(Frame());
    v.push_back(RawRecord{tag::End, {}});
    return v;
}

// Returns a static empty object when the layer is missing, so callers keep going after the
// recorded failure.
const Json& Layer(const Json& timeline, const std::string& name) {
    static const Json none = Json::object();
    const Json* l = FindByName(timeline.at("layers"), name);
    EXPECT_NE(l, nullptr) << "no layer " << name;
    return l ? *l : none;
}

// The keyframe that shows frame f.
const Json& KeyframeAt(const Json& layer, int f) {
    static const Json none = Json::object();
    // A layer with no keyframes gives an empty object and no failure.
    if (!layer.contains("keyframes")) return none;
    for (const Json& k : layer.at("keyframes"))
        if (f >= k["start"].get<int>() && f < k["start"].get<int>() + k["duration"].get<int>()) return k;
    ADD_FAILURE() << "no frame " << f << " in " << layer.value("name", std::string());
    return none;
}

// The start frame of each keyframe, in stored order.
std::vector<int> Starts(const Json& layer) {
    std::vector<int> out;
    for (const Json& k : layer.value("keyframes", Json::array())) out.push_back(k["start"].get<int>());
    return out;
}

// Converts the 16.16 fields to floats, using 1 for absent scale and 0 for absent rotate/skew, and
// twips to pixels by dividing by 20. Each value must match within 1e-5.
void ExpectMatrix(const Json& element, const Matrix& m) {
    const Json& j = element.at("matrix");
    const double a = m.hasScale ? m.scaleX / 65536.0 : 1, d = m.hasScale ? m.scaleY / 65536.0 : 1;
    const double b = m.hasRotate ? m.rotateSkew0 / 65536.0 : 0, c = m.hasRotate ? m.rotateSkew1 / 65536.0 : 0;
    EXPECT_NEAR(j["a"].get<double>(), a, 1e-5);
    EXPECT_NEAR(j["b"].get<double>(), b, 1e-5);
    EXPECT_NEAR(j["c"].get<double>(), c, 1e-5);
    EXPECT_NEAR(j["d"].get<double>(), d, 1e-5);
    EXPECT_NEAR(j["tx"].get<double>(), m.translateX / 20.0, 1e-5);
    EXPECT_NEAR(j["ty"].get<double>(), m.translateY / 20.0, 1e-5);
}

class FixtureReplay : public ::testing::Test {
protected:
    // Runs before every test, so each test gets a freshly loaded fixture and freshly filled matrix
    // members.
    void SetUp() override {
        REQUIRE_NODE();
        // The path's base name "fixture" is what the saved file "fixture_flash_finish.fla" is
        // built from.
        movie_ = LoadMovie(Fixture(rotated_, skewed_, zero_, half_), "/movies/fixture.swf");
        ASSERT_TRUE(movie_.doc);
    }
    Json RebuildAndReplay() {
        const FlaRebuildResult r = Rebuild(*movie_.doc, dir_.path() / "out");
        EXPECT_TRUE(r.ok) << r.error;
        // Any note fails the test: the fixture is meant to rebuild every element without notes.
        for (const std::string& n : r.notes) ADD_FAILURE() << "note: " << n;
        return Replay(dir_.path() / "out");
    }
    Movie movie_;
    Matrix rotated_, skewed_, zero_;
    CxForm half_;
    // Both rebuilds in one test write into this same folder.
    TempDir dir_;
};

TEST_F(FixtureReplay, DocumentMatchesTheMovie) {
    const Json j = RebuildAndReplay();
    ExpectCleanReplay(j);
    ASSERT_EQ(j["documents"].size(), 1u);
    const Json& doc = j["documents"][0];
    EXPECT_EQ(j["saved"], Json::array({"fixture_flash_finish.fla"}));
    EXPECT_EQ(doc["asVersion"], 2);
    EXPECT_NEAR(doc["frameRate"].get<double>(), 0x1DF8 / 256.0, 1e-4); // the fraction stays
    EXPECT_EQ(doc["backgroundColor"], "#112233");
    EXPECT_EQ(doc["width"], 550);
    EXPECT_EQ(doc["editing"], nullptr);

    // Every placed character of the display lists is a library symbol.
    const Catalog& cat = movie_.doc->parser->catalog;
    for (const FrameItem& f : cat.frames)
        for (size_t i = 0; i < f.RowCount(); ++i) {
            const uint32_t id = f.Row(i)->characterId;
            if (id == 8) continue; // an edit text is made on the stage
            const LibraryName lib = LibraryNameOf(cat, id);
            EXPECT_NE(FindByName(doc["library"], lib.name), nullptr) << lib.name;
        }
    const Json& tl = doc["timeline"];
    // Five Frame() records give five frames.
    EXPECT_EQ(tl["frameCount"], 5);

    // Depth 1 moves, rotates, skews and scales to 0: keyframes with the exact matrices.
    const Json& d1 = Layer(tl, "d1");
    // Depth 1 changes in each of frames 0 to 3; frame 4 changes nothing, so keyframe 3 must extend
    // over it, as checked below.
    EXPECT_EQ(Starts(d1), (std::vector<int>{0, 1, 2, 3}));
    ExpectMatrix(KeyframeAt(d1, 0)["elements"][0], Translate(2000, 1000));
    ExpectMatrix(KeyframeAt(d1, 1)["elements"][0], rotated_);
    ExpectMatrix(KeyframeAt(d1, 2)["elements"][0], skewed_);
    const Json& last = KeyframeAt(d1, 3)["elements"][0];
    ExpectMatrix(last, zero_);
    EXPECT_EQ(last["item"], "shape1");
    EXPECT_EQ(last["colorMode"], "advanced");
    EXPECT_EQ(last["color"], Json::parse("[[50,0],[100,0],[100,20],[100,0]]"));
    EXPECT_EQ(KeyframeAt(d1, 4)["elements"].size(), 1u); // still shown in the last frame

    // The mask of depth 2 covers depth 3.
    const Json& mask = Layer(tl, "d2$1");
    EXPECT_EQ(mask["layerType"], "mask");
    EXPECT_EQ(KeyframeAt(mask, 0)["elements"][0]["item"], "shape2");
    // The masking shape lives on layer "d2$1", which leaves layer d2 itself empty.
    EXPECT_EQ(KeyframeAt(Layer(tl, "d2"), 0)["elements"].size(), 0u);
    EXPECT_EQ(Layer(tl, "d3")["layerType"], "masked");
    EXPECT_EQ(Layer(tl, "d3")["parent"], "d2$1");

    // The button is removed in frame 4.
    const Json& d4 = Layer(tl, "d4");
    EXPECT_EQ(KeyframeAt(d4, 3)["elements"][0]["item"], "button6");
    EXPECT_EQ(KeyframeAt(d4, 4)["elements"].size(), 0u);

    // The nested sprite and its name.
    const Json& kid = KeyframeAt(Layer(tl, "d5"), 0)["elements"][0];
    EXPECT_EQ(kid["item"], "sprite5");
    EXPECT_EQ(kid["name"], "kid");
    const Json* sprite5 = FindByName(doc["library"], "sprite5");
    ASSERT_NE(sprite5, nullptr);
    // Sprite 5's own timeline must hold sprite 4, so the nesting survives.
    EXPECT_EQ(KeyframeAt(Layer((*sprite5)["timeline"], "d1"), 0)["elements"][0]["item"], "sprite4");
    const Json* sprite4 = FindByName(doc["library"], "sprite4");
    ASSERT_NE(sprite4, nullptr);
    const Json& s4 = Layer((*sprite4)["timeline"], "d1");
    // Two keyframes, from sprite 4's place and its move.
    EXPECT_EQ(Starts(s4), (std::vector<int>{0, 1}));
    ExpectMatrix(KeyframeAt(s4, 1)["elements"][0], Translate(200, 0));

    // The edit text: its attributes and its text without markup.
    const Json& text = KeyframeAt(Layer(tl, "d6"), 0)["elements"][0];
    EXPECT_EQ(text["type"], "text");
    EXPECT_EQ(text["text"]["characters"], "Hi\rthere & you");
    EXPECT_EQ(text["text"]["textType"], "dynamic");
    EXPECT_EQ(text["text"]["renderAsHTML"], true);
    EXPECT_EQ(text["text"]["variableName"], "score");
    EXPECT_EQ(text["text"]["attrs"]["face"], "Sans");
    EXPECT_EQ(text["text"]["attrs"]["bold"], true);
    EXPECT_EQ(text["text"]["attrs"]["size"], 12);
    EXPECT_EQ(text["text"]["attrs"]["indent"], 2);
    EXPECT_EQ(text["text"]["attrs"]["leftMargin"], 3);

    // Three filters numbered by how many were added, and the blend mode.
    const Json& f = KeyframeAt(Layer(tl, "d7"), 0)["elements"][0];
    ASSERT_EQ(f["filters"].size(), 3u);
    EXPECT_EQ(f["filters"][0]["name"], "dropShadowFilter");
    EXPECT_EQ(f["filters"][0]["strength"], 150);
    EXPECT_EQ(f["filters"][0]["angle"], 315);
    EXPECT_EQ(f["filters"][0]["inner"], true);
    EXPECT_EQ(f["filters"][0]["quality"], "low");
    EXPECT_EQ(f["filters"][0]["color"], "#102030ff");
    EXPECT_EQ(f["filters"][1]["name"], "blurFilter");
    EXPECT_EQ(f["filters"][1]["blurY"], 3);
    EXPECT_EQ(f["filters"][1]["quality"], "high");
    EXPECT_EQ(f["filters"][2]["name"], "bevelFilter");
    EXPECT_EQ(f["filters"][2]["type"], "full");
    EXPECT_EQ(f["filters"][2]["highlightColor"], "#ffffffff");
    EXPECT_EQ(f["blendMode"], "multiply");

    // The five-frame morph is one shape tween from frame 0 to frame 4.
    const Json& d8 = Layer(tl, "d8");
    // The intermediate ratios produce no keyframes; only the start and the end frame are
    // keyframes.
    EXPECT_EQ(Starts(d8), (std::vector<int>{0, 4}));
    EXPECT_EQ(KeyframeAt(d8, 0)["tweenType"], "shape");
    EXPECT_EQ(KeyframeAt(d8, 0)["elements"][0]["type"], "shape");
    EXPECT_EQ(KeyframeAt(d8, 4)["elements"][0]["type"], "shape");
    EXPECT_EQ(KeyframeAt(d8, 4)["elements"][0]["item"], "morph3");

    // Labels, scripts (two in one frame, in order) and the sound.
    const Json& labels = Layer(tl, "dlabel");
    EXPECT_EQ(KeyframeAt(labels, 0)["name"], "start");
    EXPECT_EQ(KeyframeAt(labels, 4)["name"], "end");
    // Frame 2 has no label of its own but falls inside the "start" keyframe.
    EXPECT_EQ(KeyframeAt(labels, 2)["name"], "start"); // a label spans its keyframe
    const Json& actions = Layer(tl, "daction");
    EXPECT_NE(KeyframeAt(actions, 0)["actionScript"].get<std::string>().find("trace(\"one\")"), std::string::npos);
    const std::string both = KeyframeAt(actions, 4)["actionScript"];
    EXPECT_LT(both.find("\"two\""), both.find("\"three\""));
    EXPECT_NE(both.find("\"two\""), std::string::npos);
    EXPECT_EQ(KeyframeAt(Layer(tl, "dsound"), 0)["soundName"], "sound7");

    // The button symbol: one layer per record, the over-only record blank
    // elsewhere, and its sound on the over frame.
    const Json* button = FindByName(doc["library"], "button6");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ((*button)["itemType"], "button");
    const Json& bt = (*button)["timeline"];
    const Json& l1 = Layer(bt, "L1");
    // One keyframe for each button state: up, over, down and hit test.
    EXPECT_EQ(Starts(l1), (std::vector<int>{0, 1, 2, 3}));
    for (int s = 0; s < 4; ++s) EXPECT_EQ(KeyframeAt(l1, s)["elements"][0]["item"], "shape1") << s;
    const Json& l2 = Layer(bt, "L2");
    EXPECT_EQ(KeyframeAt(l2, 0)["elements"].size(), 0u);
    EXPECT_EQ(KeyframeAt(l2, 1)["elements"][0]["item"], "shape2");
    EXPECT_EQ(KeyframeAt(l2, 2)["elements"].size(), 0u);
    EXPECT_EQ(KeyframeAt(Layer(bt, "button sounds"), 1)["soundName"], "sound7");
}

TEST_F(FixtureReplay, SecondRebuildIntoTheSameFolderIsIdentical) {
    const Json first = RebuildAndReplay();
    std::map<std::string, std::vector<uint8_t>> bytes;
    // Snapshots every file under out, byte by byte, so the second rebuild must rewrite them
    // identically and leave no different files behind.
    for (const std::string& f : FilesBelow(dir_.path() / "out")) bytes[f] = ReadFileBytes(dir_.path() / "out" / f);
    const Json second = RebuildAndReplay();
    std::map<std::string, std::vector<uint8_t>> again;
    for (const std::string& f : FilesBelow(dir_.path() / "out")) again[f] = ReadFileBytes(dir_.path() / "out" / f);
    EXPECT_EQ(bytes, again);
    EXPECT_EQ(first["documents"], second["documents"]);
    // One script folder, in lower case.
    EXPECT_TRUE(fs::is_directory(dir_.path() / "out/jsfl"));
    EXPECT_FALSE(fs::exists(dir_.path() / "out/JSFL"));
}

// The typings of the tool's API, installed into the build folder on first
// use; empty when they cannot be had.
fs::path ApiTypings() {
    // The typings are cached in the build folder, so npm runs only while the index file is absent.
    // npm is looked for next to the node program. The install's own result is ignored; success is
    // judged only by whether the file now exists.
    const fs::path prefix = fs::path(TARNEL_BINARY_DIR) / "flarebuild-typings";
    const fs::path file = prefix / "node_modules/types-for-adobe/Animate/22.0/index.d.ts";
    if (fs::exists(file)) return file;
    const fs::path npm = fs::path(NodeProgram()).parent_path() / "npm";
    if (!fs::exists(npm)) return {};
    fs::create_directories(prefix);
    RunProgram({npm.string(), "install", "--prefix", prefix.string(), "--no-audit", "--no-fund", "--ignore-scripts",
                "--no-save", "types-for-adobe@7.2.6"});
    return fs::exists(file) ? file : fs::path();
}

TEST_F(FixtureReplay, FakeKnowsOnlyMembersOfTheApi) {
    const fs::path typings = ApiTypings();
    if (typings.empty()) {
        // When an oracle is required, missing typings fail the test instead of skipping it.
        if (OracleRequired()) FAIL() << "the types-for-adobe typings could not be installed";
        GTEST_SKIP() << "the types-for-adobe typings could not be installed (npm)";
    }
    ASSERT_TRUE(Rebuild(*movie_.doc, dir_.path() / "out").ok);
    // The typings path is passed as an extra argument; the replay then reports each API member the
    // fake used that the typings lack, and that list must be empty.
    const RunResult r =
        RunProgram({NodeProgram(), (fs::path(TARNEL_SOURCE_DIR) / "tests/flarebuild/fake/replay.js").string(),
                    (dir_.path() / "out").string(), typings.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const Json j = Json::parse(r.out);
    ExpectCleanReplay(j);
    EXPECT_EQ(j["typingsMissing"], Json::array());
}

} // namespace
} // namespace tarnel

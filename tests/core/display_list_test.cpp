// Display list rules and the frame rows built from it.
#include <gtest/gtest.h>

#include "core/catalog_helpers.h"
#include "engine/core/display_list.h"

namespace tarnel::test {
namespace {

using RecordRef = std::shared_ptr<Record>;

// Builds a heap-held PlaceObject2 record with only flags, depth, character id and name set,
// leaving every other field at its default, so each case states just the flags it tests.
RecordRef Place2(uint8_t flags, uint16_t depth, uint16_t id, const std::string& name = {}) {
    auto rp = std::make_shared<Record>();
    Record& r = *rp;
    r.header.code = tag::PlaceObject2;
    PlaceObject2Rec p;
    p.flags = flags;
    p.depth = depth;
    p.id = id;
    p.name = name;
    r.body = p;
    return rp;
}

// Builds a removal record whose header code picks RemoveObject or RemoveObject2, while the body
// always carries both an id and a depth, so one case can show which of the two the display list
// heeds.
RecordRef Remove(uint16_t code, uint16_t id, uint16_t depth) {
    auto rp = std::make_shared<Record>();
    rp->header.code = code;
    rp->body = RemoveObjectRec{id, depth};
    return rp;
}

// Each case applies its records in order to a fresh list and compares the whole list, entry by
// entry, with the expected depth and id pairs; the size assert comes first so the loop never
// indexes past either vector.
TEST(DisplayList, ApplyRules) {
    using namespace place;
    struct Case {
        const char* name;
        std::vector<RecordRef> records;
        std::vector<std::pair<uint16_t, uint16_t>> expected; // depth, id
    };
    std::vector<Case> cases;
    cases.push_back({"two placements at one depth are both listed",
                     {Place2(HasCharacter, 1, 5), Place2(HasCharacter, 1, 6)},
                     {{1, 5}, {1, 6}}});
    cases.push_back({"a move at an empty depth changes nothing",
                     {Place2(HasCharacter, 1, 5), Place2(Move | HasCharacter, 2, 9)},
                     {{1, 5}}});
    // Depth 1 holds ids 5 then 6; the move with id 9 rewrites only the first of them, so the list
    // reads {1,9},{1,6} and keeps its order.
    cases.push_back({"a move replaces the first entry at its depth",
                     {Place2(HasCharacter, 1, 5), Place2(HasCharacter, 1, 6), Place2(Move | HasCharacter, 1, 9)},
                     {{1, 9}, {1, 6}}});
    // Both placements use id 5; the earlier one at depth 7 goes although the record names depth 3,
    // so the entry at depth 3 is what remains.
    cases.push_back({"RemoveObject goes by character id, not depth",
                     {Place2(HasCharacter, 7, 5), Place2(HasCharacter, 3, 5), Remove(tag::RemoveObject, 5, 3)},
                     {{3, 5}}});
    cases.push_back({"RemoveObject2 goes by depth",
                     {Place2(HasCharacter, 7, 5), Place2(HasCharacter, 3, 5), Remove(tag::RemoveObject2, 0, 3)},
                     {{7, 5}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayList list;
        for (const RecordRef& r : c.records) ApplyToDisplayList(*r, list);
        ASSERT_EQ(list.size(), c.expected.size());
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].depth, c.expected[i].first);
            EXPECT_EQ(list[i].characterId, c.expected[i].second);
        }
    }
}

// The move sets only HasRatio, so id 5 and name "a" from the first placement survive, while the
// entry's flags become the move's flags exactly, losing HasCharacter and HasName.
TEST(DisplayList, MoveTakesOverFlagsAndKeepsUnsetFields) {
    using namespace place;
    DisplayList list;
    ApplyToDisplayList(*Place2(HasCharacter | HasName, 1, 5, "a"), list);
    ApplyToDisplayList(*Place2(Move | HasRatio, 1, 0), list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].characterId, 5);
    EXPECT_EQ(list[0].name, "a");
    EXPECT_EQ(list[0].flags, Move | HasRatio);
}

// Scale and rotate terms are given as real numbers and stored as 16.16 fixed point by multiplying
// by 65536, so 0.5 becomes 32768; the cast truncates toward zero.
Matrix M(bool scale, double sx, double sy, bool rotate, double r0, double r1) {
    Matrix m;
    m.hasScale = scale;
    m.scaleX = static_cast<int32_t>(sx * 65536);
    m.scaleY = static_cast<int32_t>(sy * 65536);
    m.hasRotate = rotate;
    m.rotateSkew0 = static_cast<int32_t>(r0 * 65536);
    m.rotateSkew1 = static_cast<int32_t>(r1 * 65536);
    return m;
}

// Decompose gives two scales and two angles in degrees; a negative scale comes back as a positive
// scale with a 180-degree angle, as the mirrored cases expect, and a matrix without a scale part
// reads as scale 1. Scale terms 0 with rotate terms 1 and -1 give scale 1 and both angles 90.
TEST(DisplayList, DecomposedMatrix) {
    struct Case {
        const char* name;
        Matrix m;
        float sx, sy, a1, a2;
    };
    const std::vector<Case> cases = {
        {"identity scale", M(true, 1, 1, false, 0, 0), 1, 1, 0, 0},
        {"no scale part", M(false, 0, 0, false, 0, 0), 1, 1, 0, 0},
        {"mirrored x", M(true, -1, 1, false, 0, 0), 1, 1, 180, 0},
        {"mirrored y", M(true, 1, -1, false, 0, 0), 1, 1, 0, 180},
        {"double size", M(true, 2, 3, false, 0, 0), 2, 3, 0, 0},
        {"rotated 90 degrees", M(true, 0, 0, true, 1, -1), 1, 1, 90, 90},
        {"rotated 30 degrees", M(true, 0.8660254, 0.8660254, true, 0.5, -0.5), 1, 1, 30, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecomposedMatrix d = Decompose(c.m);
        EXPECT_NEAR(d.scaleX, c.sx, 1e-4);
        EXPECT_NEAR(d.scaleY, c.sy, 1e-4);
        EXPECT_NEAR(d.rotateSkew1th, c.a1, 1e-3);
        EXPECT_NEAR(d.rotateSkew2nd, c.a2, 1e-3);
    }
}

// multR 128 out of 256 prints as 50.0%, and add terms print with their sign after the plus, so
// addG -10 appears as "+-10".
TEST(DisplayList, ColourTransformText) {
    CxForm identity;
    EXPECT_EQ(FormatColorTransform(identity), "R: *100.0% +0, G: *100.0%+0, B: *100.0% +0, A: *100.0% +0\n");
    CxForm half;
    half.multR = 128;
    half.addG = -10;
    half.addA = 255;
    EXPECT_EQ(FormatColorTransform(half), "R: *50.0% +0, G: *100.0%+-10, B: *100.0% +0, A: *100.0% +255\n");
}

TEST(DisplayList, FrameRowsOfAMovie) {
    // PlaceObject without a colour transform, PlaceObject2 with name and
    // matrix; the frame rectangle starts at (100, 200) twips.
    auto place1 = Body([](BitWriter& w) {
        // PlaceObject body: character id 1, depth 4, then the matrix, with no colour transform
        // after it.
        w.UI16(1);
        w.UI16(4);
        Matrix m;
        m.translateX = 500;
        WriteMatrix(w, m);
    });
    auto place2 = Body([](BitWriter& w) {
        // PlaceObject2 body: flags, depth 2, character id 1, then matrix, colour transform and
        // name in the order the flags call for.
        w.UI8(place::HasCharacter | place::HasMatrix | place::HasName | place::HasColorTransform);
        w.UI16(2);
        w.UI16(1);
        Matrix m;
        m.translateX = 100;
        m.translateY = 260;
        WriteMatrix(w, m);
        CxForm cx;
        cx.hasAlpha = true;
        WriteCxForm(w, cx);
        w.String("inst");
    });
    auto shape = Body([](BitWriter& w) {
        // DefineShape body for character id 1: its bounds, then three zero bytes as the rest of
        // the body; this is what gives the placed rows the shape kind.
        w.UI16(1);
        WriteRect(w, {0, 10, 0, 10});
        w.Bytes(std::vector<uint8_t>{0, 0, 0});
    });
    MovieLayout layout;
    // The frame rectangle is xmin 100, xmax 11000, ymin 200, ymax 8000, and rows report
    // translations relative to (100, 200): the PlaceObject at (500, 0) reads (400, -200), and the
    // PlaceObject2 at (100, 260) reads (0, 60).
    layout.frameSize = {100, 11000, 200, 8000};
    auto doc = LoadRecords({{tag::DefineShape, shape},
                            {tag::PlaceObject, place1},
                            {tag::ShowFrame, {}},
                            {tag::PlaceObject2, place2},
                            {tag::ShowFrame, {}},
                            {tag::ShowFrame, {}},
                            {tag::End, {}}},
                           layout);
    ASSERT_TRUE(doc);
    const Catalog& c = doc->parser->catalog;
    ASSERT_EQ(c.frames.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(c.frames[i].index, i);
    const FrameRow& r0 = *c.frames[0].Row(0);
    EXPECT_EQ(r0.depth, 4);
    EXPECT_EQ(r0.characterType, KindShape);
    EXPECT_EQ(r0.translateX, 400);
    EXPECT_EQ(r0.translateY, -200);
    // A row placed without a colour transform reports every term as 0.0% +0, unlike the identity
    // text the PlaceObject2 row gives below.
    EXPECT_EQ(r0.ColorTransformText(), "R: *0.0% +0, G: *0.0%+0, B: *0.0% +0, A: *0.0% +0\n");
    // Frame 1 holds both placements, and Row(1) is the named PlaceObject2 instance.
    ASSERT_EQ(c.frames[1].RowCount(), 2u);
    const FrameRow& r1 = *c.frames[1].Row(1);
    EXPECT_EQ(r1.characterName, "inst");
    EXPECT_EQ(r1.translateX, 0);
    EXPECT_EQ(r1.translateY, 60);
    EXPECT_EQ(r1.ColorTransformText(), "R: *100.0% +0, G: *100.0%+0, B: *100.0% +0, A: *100.0% +0\n");
    // The comparison is on the rows member itself, so frames 1 and 2 must hold the same value; Row
    // past the last index gives null rather than failing.
    EXPECT_EQ(c.frames[2].rows, c.frames[1].rows); // unchanged frames share their rows
    EXPECT_EQ(c.frames[1].Row(2), nullptr);
}

} // namespace
} // namespace tarnel::test

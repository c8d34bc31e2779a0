// How a record walk ends: End, data ending without End, a record running past
// the data, and the limits on sprite nesting and record count.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

#include "core/movie_fixtures.h"
#include "engine/core/byte_source.h"
#include "engine/core/movie_file.h"
#include "engine/core/record_cursor.h"
#include "engine/core/record_listing.h"

namespace tarnel {
namespace {

using test::Bytes;
using test::Rec;

// Loads a plain movie built from record bytes and lists it.
RecordListing List(const Bytes& recordBytes, const WalkLimits& limits = {}, MovieImage* keep = nullptr) {
    // Builds a movie with the default layout around the given record bytes, loads it, and lists
    // records from the first record offset. Moving the image into keep lets a caller hold on to it
    // after the listing returns.
    const Bytes movie = BuildMovie(MovieLayout{}, recordBytes);
    MovieImage image;
    MemorySource src(movie.data(), movie.size());
    EXPECT_TRUE(LoadMovieImage(src, SourceKind::Swf, image));
    FrameHeader fh;
    EXPECT_TRUE(ReadFrameHeader(image, fh));
    RecordListing listing = ListRecords(image, fh.firstRecordOffset, limits);
    if (keep) *keep = std::move(image);
    return listing;
}

constexpr size_t kFirst = 8 + 13; // image offset of the first record with the default frame header

// A Protect record with a 20-byte body fits a two-byte short header, so the whole record is 22
// bytes. That is why the later offsets start at kFirst + 22.
Bytes Padding() { return EncodeRecords({Rec(tag::Protect, Bytes(20, 0))}); }

// The offsets trace the record sizes. Protect takes 22 bytes and ShowFrame and End two each, so
// End starts at kFirst + 24 and the walk stops at kFirst + 26. The ShowFrame after End is never
// listed.
TEST(RecordWalk, EndClosesTheTimelineAndNothingAfterItIsRead) {
    Bytes recs =
        EncodeRecords({Rec(tag::Protect, Bytes(20, 0)), Rec(tag::ShowFrame), Rec(tag::End), Rec(tag::ShowFrame)});
    const RecordListing l = List(recs);
    EXPECT_EQ(l.stop, WalkStop::End);
    ASSERT_EQ(l.records.size(), 3u);
    EXPECT_EQ(l.records[0].offset, kFirst);
    EXPECT_EQ(l.records[0].header.length, 20u);
    EXPECT_EQ(l.records[1].offset, kFirst + 22);
    EXPECT_EQ(l.records[2].offset, kFirst + 24);
    EXPECT_EQ(l.records[2].header.code, tag::End);
    EXPECT_EQ(l.stopOffset, kFirst + 26);
    EXPECT_TRUE(l.Complete());
}

// Without End, the walk stops with NoEnd at the end of the data and the listing is not complete.
TEST(RecordWalk, DataEndingOnARecordBoundaryWithoutEnd) {
    const RecordListing l = List(EncodeRecords({Rec(tag::Protect, Bytes(20, 0)), Rec(tag::ShowFrame)}));
    EXPECT_EQ(l.stop, WalkStop::NoEnd);
    EXPECT_EQ(l.records.size(), 2u);
    EXPECT_EQ(l.stopOffset, kFirst + 22 + 2);
    EXPECT_FALSE(l.Complete());
}

struct CutCase {
    const char* name;
    Bytes tail;    // bytes after one good padding record
    size_t listed; // records listed before the stop
};

class CutRecords : public ::testing::TestWithParam<CutCase> {};

// Only the padding record is listed. stopOffset points at the start of the broken record, not at
// the end of the data.
TEST_P(CutRecords, StopAtTheRecordThatRunsPastTheData) {
    const CutCase& c = GetParam();
    Bytes recs = Padding();
    recs.insert(recs.end(), c.tail.begin(), c.tail.end());
    const RecordListing l = List(recs);
    EXPECT_EQ(l.stop, WalkStop::Truncated);
    EXPECT_EQ(l.records.size(), c.listed);
    EXPECT_EQ(l.stopOffset, kFirst + 22); // where the unreadable record starts
}

// The tails are cut short in the header, in the four length bytes of a long header, or in the
// body. The last two claim lengths far beyond the data, so adding the length to the offset must
// not wrap to a readable position.
INSTANTIATE_TEST_SUITE_P(
    Cases, CutRecords,
    ::testing::Values(CutCase{"half_a_header", {0x40}, 1},
                      CutCase{"long_header_without_its_length", {0x7F, 0x00, 10, 0}, 1},
                      CutCase{"body_one_byte_short", {0x45, 0x00, 1, 2, 3, 4}, 1},
                      CutCase{"long_length_far_past_the_end", {0x7F, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}, 1},
                      CutCase{"length_0xffffffff_wraps_nothing", {0x7F, 0x00, 0xF0, 0xFF, 0xFF, 0xFF}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordWalk, SpriteChildrenFollowTheSpriteOneLevelDeeper) {
    const Bytes recs = EncodeRecords({
        Rec(tag::DefineSprite, EncodeSpriteBody(5, 2, {Rec(tag::ShowFrame), Rec(tag::ShowFrame), Rec(tag::End)})),
        Rec(tag::ShowFrame),
        Rec(tag::End),
    });
    const RecordListing l = List(recs);
    EXPECT_EQ(l.stop, WalkStop::End);
    ASSERT_EQ(l.records.size(), 6u);
    // The sprite and its three children come first, then the main ShowFrame and End.
    const int depths[] = {0, 1, 1, 1, 0, 0};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(l.records[i].depth, depths[i]) << i;
    // The sprite's long header (6) and its id and frame count (4) come first.
    EXPECT_EQ(l.records[1].offset, kFirst + 6 + 4);
    // The main timeline resumes right after the sprite's whole body, past its children.
    EXPECT_EQ(l.records[4].offset, l.records[0].offset + 6 + l.records[0].header.length);
    EXPECT_TRUE(l.spriteFaults.empty());
}

// The first sprite's body is an id and frame count followed by the bad child. Its fault carries
// the sprite's own offset and the child's offset as the stop. The second sprite's missing End
// gives a NoEnd fault, and the main walk still reaches End.
TEST(RecordWalk, AFaultInsideASpriteIsNotedAndTheMainTimelineGoesOn) {
    // Children: a record whose length runs past the sprite's own end.
    Bytes body = {1, 0, 1, 0};
    const Bytes bad = {0x45, 0x00, 1, 2}; // ShowFrame claiming 5 bytes, 2 present
    body.insert(body.end(), bad.begin(), bad.end());
    const Bytes recs = EncodeRecords({
        Rec(tag::DefineSprite, body),
        Rec(tag::DefineSprite, EncodeSpriteBody(2, 1, {Rec(tag::ShowFrame)})), // no End
        Rec(tag::ShowFrame),
        Rec(tag::End),
    });
    const RecordListing l = List(recs);
    EXPECT_EQ(l.stop, WalkStop::End);
    ASSERT_EQ(l.spriteFaults.size(), 2u);
    EXPECT_EQ(l.spriteFaults[0].timelineOffset, kFirst);
    EXPECT_EQ(l.spriteFaults[0].stop, WalkStop::Truncated);
    EXPECT_EQ(l.spriteFaults[0].stopOffset, kFirst + 6 + 4);
    EXPECT_EQ(l.spriteFaults[1].stop, WalkStop::NoEnd);
    // Five records are listed: both sprites, the second sprite's ShowFrame, and the main ShowFrame
    // and End. The bad child is not listed.
    EXPECT_EQ(l.records.size(), 5u);
}

// Each round wraps the previous list in a sprite followed by End, so depth counts the sprite
// levels.
Bytes NestedSprites(int depth) {
    std::vector<RawRecord> inner = {Rec(tag::ShowFrame), Rec(tag::End)};
    for (int i = 0; i < depth; ++i) inner = {Rec(tag::DefineSprite, EncodeSpriteBody(1, 1, inner)), Rec(tag::End)};
    Bytes recs = EncodeRecords(inner);
    return recs;
}

TEST(RecordWalk, SpriteNestingIsLimited) {
    WalkLimits limits;
    limits.maxDepth = 3;
    EXPECT_EQ(List(NestedSprites(3), limits).stop, WalkStop::End);
    const RecordListing deep = List(NestedSprites(4), limits);
    EXPECT_EQ(deep.stop, WalkStop::TooDeep);
    // The default limit holds against hostile nesting well beyond it.
    const RecordListing hostile = List(NestedSprites(500));
    EXPECT_EQ(hostile.stop, WalkStop::TooDeep);
    // Stopping at TooDeep keeps the listing small instead of covering all 500 levels.
    EXPECT_LE(hostile.records.size(), 40u);
}

TEST(RecordWalk, RecordCountIsLimited) {
    WalkLimits limits;
    limits.maxRecords = 5;
    std::vector<RawRecord> recs(10, Rec(tag::ShowFrame));
    recs.push_back(Rec(tag::End));
    const RecordListing l = List(EncodeRecords(recs), limits);
    EXPECT_EQ(l.stop, WalkStop::TooManyRecords);
    EXPECT_EQ(l.records.size(), 5u);
    // Five two-byte ShowFrames are listed, and the walk stops at kFirst + 10, where the sixth
    // begins.
    EXPECT_EQ(l.stopOffset, kFirst + 10);
}

TEST(RecordCursor, StaysInsideItsRange) {
    // Two timelines side by side in one buffer: the cursor over the first
    // never looks at the second.
    const Bytes b = EncodeRecords({Rec(tag::ShowFrame), Rec(tag::ShowFrame), Rec(tag::End)});
    // The range covers bytes 0 to 4 only, the two ShowFrames. The End at offset 4 is never read,
    // so the stop is NoEnd rather than End.
    RecordCursor c(b.data(), 0, 4);
    RecordSpan s;
    ASSERT_TRUE(c.Next(s));
    ASSERT_TRUE(c.Next(s));
    EXPECT_EQ(s.NextOffset(), 4u);
    EXPECT_FALSE(c.Next(s));
    EXPECT_EQ(c.Stop(), WalkStop::NoEnd);
    EXPECT_EQ(c.StopOffset(), 4u);
    EXPECT_FALSE(c.Next(s)); // stays stopped

    // An empty range stops at once with NoEnd.
    RecordCursor empty(b.data(), 3, 3);
    EXPECT_FALSE(empty.Next(s));
    EXPECT_EQ(empty.Stop(), WalkStop::NoEnd);
}

TEST(RecordWalk, StopTextsAreDistinct) {
    const WalkStop all[] = {WalkStop::End,     WalkStop::NoEnd,    WalkStop::Truncated, WalkStop::TooManyRecords,
                            WalkStop::TooDeep, WalkStop::Cancelled};
    std::set<std::string> texts;
    // Six stop kinds must give six different texts, so each one adds an entry to the set.
    for (WalkStop s : all) texts.insert(WalkStopText(s));
    EXPECT_EQ(texts.size(), std::size(all));
}

} // namespace
} // namespace tarnel

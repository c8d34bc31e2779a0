// FLV of a video stream built in code: tags, timestamps from the movie's
// frame rate, frame types, the stream sound's tags and the header flags.
#include <gtest/gtest.h>

#include "engine/core/bit_writer.h"
#include "engine/core/tag_record.h"
#include "engine/export/video_flv.h"
#include "image_test_support.h"
#include "sound_test_support.h"
#include "support/test_support.h"

namespace tarnel {
namespace {

using test::Bytes;

// DefineVideoStream body: id, frame count, 160 and 120, a zero byte, then the codec (2 unless
// given).
RawRecord VideoStream(uint16_t id, uint16_t frames, uint8_t codec = 2) {
    BitWriter w;
    w.UI16(id);
    w.UI16(frames);
    w.UI16(160);
    w.UI16(120);
    w.UI8(0);
    w.UI8(codec);
    return {tag::DefineVideoStream, w.Take()};
}

// VideoFrame body: stream id, frame number, then the frame's data.
RawRecord VideoFrame(uint16_t stream, uint16_t num, const Bytes& data) {
    BitWriter w;
    w.UI16(stream);
    w.UI16(num);
    w.Bytes(data);
    return {tag::VideoFrame, w.Take()};
}

// rate88 is the frame rate in 8.8 fixed point; End is appended, but no ShowFrame is added.
std::unique_ptr<MovieDocument> Load(uint16_t rate88, const std::vector<RawRecord>& records) {
    MovieLayout layout;
    layout.frameRate = rate88;
    std::vector<RawRecord> all = records;
    all.push_back({tag::End, {}});
    return test::LoadBytes(BuildMovie(layout, all));
}

// One FLV tag as written.
struct Tag {
    uint8_t type = 0;
    uint32_t time = 0;
    uint8_t first = 0;
    Bytes payload;
};

// Splits an FLV into header flags and tags, checking every size field.
bool ReadFlv(const Bytes& flv, uint8_t& flags, std::vector<Tag>& tags) {
    // Reads n bytes at `at` as a big-endian number.
    auto be = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = v << 8 | flv[at + i];
        return v;
    };
    // A valid header is "FLV", version 1, a header size of 9, and a zero first previous-tag size.
    if (flv.size() < 13 || flv[0] != 'F' || flv[1] != 'L' || flv[2] != 'V' || flv[3] != 1 || be(5, 4) != 9 ||
        be(9, 4) != 0)
        return false;
    flags = flv[4];
    size_t at = 13;
    while (at < flv.size()) {
        if (at + 11 > flv.size()) return false;
        const uint32_t size = be(at + 1, 3);
        // Each tag needs a non-zero size that fits the file, a back size of 11 + size after it,
        // and a zero stream id.
        if (size == 0 || at + 11 + size + 4 > flv.size() || be(at + 11 + size, 4) != 11 + size || be(at + 8, 3) != 0)
            return false;
        Tag t;
        t.type = flv[at];
        // The low 24 bits of the time come first, and the extended byte supplies the top 8.
        t.time = be(at + 4, 3) | uint32_t(flv[at + 7]) << 24;
        t.first = flv[at + 11];
        t.payload.assign(flv.begin() + long(at + 12), flv.begin() + long(at + 11 + size));
        tags.push_back(std::move(t));
        at += 11 + size + 4;
    }
    return true;
}

TEST(Flv, TwoFramesWithoutSound) {
    auto doc = Load(12 << 8, {VideoStream(1, 2),
                              VideoFrame(1, 0, {1, 2, 3}),
                              {tag::ShowFrame, {}},
                              VideoFrame(1, 1, {4, 5}),
                              {tag::ShowFrame, {}}});
    ASSERT_TRUE(doc);
    Bytes flv;
    ASSERT_TRUE(EncodeFlv(*doc->parser, 1, flv));
    // Header with flags 0x01 (video only); then a type 9 tag of size 4 at time 0 with 0x12 (frame
    // type 1, codec 2) and data 1 2 3, back size 15 = 11 + 4; then a size 3 tag at 83 ms with 0x22
    // (frame type 2) and data 4 5, back size 14.
    const Bytes want = {'F', 'L', 'V', 1, 0x01, 0, 0,  0, 9, 0, 0, 0, 0, 9,  0, 0, 4, 0, 0,    0, 0, 0, 0, 0, 0x12,
                        1,   2,   3,   0, 0,    0, 15, 9, 0, 0, 3, 0, 0, 83, 0, 0, 0, 0, 0x22, 4, 5, 0, 0, 0, 14};
    EXPECT_EQ(flv, want);
}

struct RateCase {
    uint16_t rate88;
    uint32_t frame;
    uint32_t ms;
};

class FlvTimestampTest : public ::testing::TestWithParam<RateCase> {};

TEST_P(FlvTimestampTest, FollowsTheFrameRate) {
    EXPECT_EQ(FlvTimestamp(GetParam().frame, GetParam().rate88), GetParam().ms);
}

// Times are frame × 1000 × 256 / rate, rounded: 12 fps gives 83 for frame 1 and 250 for frame 3;
// 30 fps gives 67 for frame 2, rounded up from 66.7; 0x0C80 is 12.5 fps, so 80.
INSTANTIATE_TEST_SUITE_P(Rates, FlvTimestampTest,
                         ::testing::Values(RateCase{12 << 8, 1, 83}, RateCase{12 << 8, 3, 250},
                                           RateCase{25 << 8, 1, 40}, RateCase{30 << 8, 2, 67},
                                           RateCase{0x0C80, 1, 80}, // 12.5 fps
                                           RateCase{0, 6, 500},     // rate 0 counts as 12
                                           RateCase{1 << 8, 20000, 20000000}));

TEST(Flv, StreamSoundTagsTakeTheHeadFormat) {
    Bytes block = {0xAA, 0xBB, 0xCC, 0xDD, 0xFF, 0xFB, 0x90}; // SampleCount, SeekSamples, MP3 bytes
    // The head's format byte 0x2A becomes the first byte of each audio tag.
    auto doc = Load(25 << 8, {test::StreamHeadRecord(0x2A),
                              VideoStream(1, 3),
                              {tag::SoundStreamBlock, block},
                              VideoFrame(1, 0, {1}),
                              {tag::ShowFrame, {}},
                              {tag::SoundStreamBlock, block},
                              VideoFrame(1, 1, {2}),
                              {tag::ShowFrame, {}},
                              VideoFrame(7, 0, {9}),
                              VideoFrame(1, 3, {3}),
                              VideoFrame(1, 4, {4})});
    ASSERT_TRUE(doc);
    Bytes flv;
    ASSERT_TRUE(EncodeFlv(*doc->parser, 1, flv));
    uint8_t flags = 0;
    std::vector<Tag> tags;
    ASSERT_TRUE(ReadFlv(flv, flags, tags));
    // 0x05 sets both the audio and the video bits of the FLV header.
    EXPECT_EQ(flags, 0x05);
    // The other stream's frame is left out; the walk ends at FrameNum 3.
    ASSERT_EQ(tags.size(), 5u);
    // At 25 fps each frame lasts 40 ms; each audio tag precedes the video tag at the same time,
    // and FrameNum 3, the third frame written, gets 80 ms, not 120.
    const std::vector<std::pair<uint8_t, uint32_t>> typeTime = {{8, 0}, {9, 0}, {8, 40}, {9, 40}, {9, 80}};
    for (size_t i = 0; i < tags.size(); ++i) {
        EXPECT_EQ(tags[i].type, typeTime[i].first) << i;
        EXPECT_EQ(tags[i].time, typeTime[i].second) << i;
    }
    EXPECT_EQ(tags[0].first, 0x2A);
    // The block's first four bytes are dropped, leaving only the MP3 bytes.
    EXPECT_EQ(tags[0].payload, (Bytes{0xFF, 0xFB, 0x90}));
    EXPECT_EQ(tags[1].first, 0x12);
    EXPECT_EQ(tags[3].first, 0x22);
    EXPECT_EQ(tags[4].payload, Bytes{3});
}

TEST(Flv, BlocksWithoutAHeadGiveNoAudio) {
    // Without a stream head the sound block is skipped, so the header has the video bit alone and
    // there is one tag.
    auto doc = Load(12 << 8, {VideoStream(1, 1), {tag::SoundStreamBlock, {1, 2, 3, 4, 5, 6}}, VideoFrame(1, 0, {1})});
    ASSERT_TRUE(doc);
    Bytes flv;
    ASSERT_TRUE(EncodeFlv(*doc->parser, 1, flv));
    uint8_t flags = 0;
    std::vector<Tag> tags;
    ASSERT_TRUE(ReadFlv(flv, flags, tags));
    EXPECT_EQ(flags, 0x01);
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].type, 9);
}

// The block follows 70 frames of 256 s each: 70 × 256000 = 17,920,000 ms, above 2^24 = 16,777,216,
// so the time needs the extended byte. Unlike the MP3 case, no bytes are dropped from the block.
TEST(Flv, AdpcmBlocksStayWholeAndLateTimesUseTheExtendedByte) {
    std::vector<RawRecord> records = {test::StreamHeadRecord(0x16), VideoStream(1, 500)};
    for (uint16_t i = 0; i < 70; ++i) records.push_back(VideoFrame(1, i, {uint8_t(i)}));
    records.push_back({tag::SoundStreamBlock, {7, 7, 7}});
    auto doc = Load(1, records); // 1/256 fps: each frame lasts 256 seconds
    ASSERT_TRUE(doc);
    Bytes flv;
    ASSERT_TRUE(EncodeFlv(*doc->parser, 1, flv));
    uint8_t flags = 0;
    std::vector<Tag> tags;
    ASSERT_TRUE(ReadFlv(flv, flags, tags));
    EXPECT_EQ(flags, 0x05);
    ASSERT_EQ(tags.size(), 71u);
    EXPECT_EQ(tags.back().type, 8);
    EXPECT_EQ(tags.back().payload, (Bytes{7, 7, 7}));
    EXPECT_EQ(tags.back().time, 70u * 256000u); // beyond 24 bits
}

TEST(Flv, OnlyVideoStreamsGiveAFile) {
    // Id 2 is a shape, not a video stream.
    auto doc = Load(12 << 8, {VideoStream(1, 1), {tag::DefineShape, {2, 0, 0, 0, 0, 0}}});
    ASSERT_TRUE(doc);
    test::TempDir dir;
    // A shape id and an id that names nothing both fail and leave no file.
    EXPECT_FALSE(ExportFlvFile(*doc->parser, 2, (dir / "v.flv").string()));
    EXPECT_FALSE(ExportFlvFile(*doc->parser, 9, (dir / "v.flv").string()));
    EXPECT_FALSE(std::filesystem::exists(dir / "v.flv"));
    EXPECT_TRUE(ExportFlvFile(*doc->parser, 1, (dir / "v.flv").string()));
    // A stream with no frames gives the 13-byte header and no tags.
    EXPECT_EQ(test::ReadFileBytes(dir / "v.flv").size(), 13u);
}

} // namespace
} // namespace tarnel

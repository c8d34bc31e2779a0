// Event sounds (ADPCM as WAV, the rest as stored or as plain MP3), stream
// sounds of the main timeline and of sprites, and the ADPCM decoder checked
// sample for sample against libavcodec.
#include <gtest/gtest.h>

#include "engine/core/bit_writer.h"
#include "engine/core/tag_record.h"
#include "engine/export/sound_adpcm.h"
#include "engine/export/sound_export.h"
#include "engine/export/sound_wav.h"
#include "image_test_support.h"
#include "sound_test_support.h"
#include "support/test_support.h"

namespace tarnel {
namespace {

using test::Bytes;

uint32_t LE32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t LE16(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

std::unique_ptr<MovieDocument> Load(const std::vector<RawRecord>& records) {
    auto doc = test::LoadBuilt(records);
    EXPECT_TRUE(doc);
    return doc;
}

Bytes Export(const MovieParser& parser, uint32_t id, bool expectOk = true) {
    test::TempDir dir;
    const auto path = dir / "out.bin";
    const Status r = ExportSoundFile(parser, id, path.string());
    EXPECT_EQ(bool(r), expectOk) << r.message;
    if (!std::filesystem::exists(path)) return {};
    return test::ReadFileBytes(path);
}

struct WavCase {
    uint8_t type; // 0 mono, 1 stereo
    uint8_t rate;
    uint32_t frames;
    uint32_t wantRate;
};

class AdpcmWavTest : public ::testing::TestWithParam<WavCase> {};

TEST_P(AdpcmWavTest, HeaderFollowsTheSound) {
    const WavCase c = GetParam();
    const unsigned channels = c.type + 1u;
    const Bytes data = test::RandomAdpcm(4, channels, c.frames, 7);
    auto doc = Load({test::DefineSoundRecord(5, kSoundAdpcm, c.rate, 1, c.type, c.frames, data)});
    const Bytes wav = Export(*doc->parser, 5);
    const uint32_t dataBytes = c.frames * channels * 2;
    ASSERT_EQ(wav.size(), 44 + dataBytes);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(LE32(wav, 4), dataBytes + 36);
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(LE32(wav, 16), 16u);
    EXPECT_EQ(LE16(wav, 20), 1); // PCM
    EXPECT_EQ(LE16(wav, 22), channels);
    EXPECT_EQ(LE32(wav, 24), c.wantRate);
    EXPECT_EQ(LE32(wav, 28), c.wantRate * channels * 2);
    EXPECT_EQ(LE16(wav, 32), channels * 2);
    EXPECT_EQ(LE16(wav, 34), 16);
    EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
    EXPECT_EQ(LE32(wav, 40), dataBytes);
}

// The WAV rates are the true SWF rates (5512.5 written as 5512), so the
// sound plays at its own pitch.
INSTANTIATE_TEST_SUITE_P(Sounds, AdpcmWavTest,
                         ::testing::Values(WavCase{0, 1, 1000, 11025}, WavCase{1, 1, 1000, 11025},
                                           WavCase{0, 0, 10, 5512}, WavCase{0, 2, 10, 22050}, WavCase{1, 3, 10, 44100},
                                           WavCase{0, 3, 4097, 44100}));

TEST(AdpcmDecode, ReadsANewPacketHeaderAtFrame4096) {
    // Code size 2, a header (sample 100, index 0), 4095 codes, then a second
    // header whose sample must appear unchanged as frame 4096.
    BitWriter w;
    w.UB(0, 2);
    w.UB(100, 16);
    w.UB(0, 6);
    for (int i = 0; i < 4095; ++i) w.UB(1, 2);
    w.UB(uint16_t(-1234), 16);
    w.UB(20, 6);
    const Bytes data = w.Take();
    const std::vector<int16_t> s = DecodeSwfAdpcm(data.data(), data.size(), 1, 4097);
    ASSERT_EQ(s.size(), 4097u);
    EXPECT_EQ(s[0], 100);
    // Code 01 at index 0 (step 7): up 7 + (7 >> 1); the index moves to 2 (step 9).
    EXPECT_EQ(s[1], 110);
    EXPECT_EQ(s[2], 123);
    EXPECT_EQ(s[4096], -1234);
}

TEST(AdpcmDecode, StopsWhereTheDataEnds) {
    // A count far beyond the data yields only the frames the data holds.
    const Bytes data = test::RandomAdpcm(3, 2, 50, 3);
    const std::vector<int16_t> s = DecodeSwfAdpcm(data.data(), data.size(), 2, 0xFFFFFFFFu);
    EXPECT_GE(s.size(), 100u);
    EXPECT_LT(s.size(), 110u);
    EXPECT_TRUE(DecodeSwfAdpcm(data.data(), 2, 1, 100).empty()); // shorter than one header
    EXPECT_TRUE(DecodeSwfAdpcm(nullptr, 0, 1, 100).empty());
}

struct AdpcmCase {
    unsigned bits, channels;
    uint32_t frames;
    size_t extraBytes;
};

class AdpcmAgainstLibavcodec : public ::testing::TestWithParam<AdpcmCase> {};

// Sample for sample the same as an independent decoder, for every code size
// and channel count, across packet borders and with data left over.
TEST_P(AdpcmAgainstLibavcodec, SameSamples) {
    const AdpcmCase c = GetParam();
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        const Bytes data = test::RandomAdpcm(c.bits, c.channels, c.frames, seed * 31 + c.bits, c.extraBytes);
        const test::AvDecode ref = test::DecodeAdpcmWithLibavcodec(data, c.channels);
        ASSERT_TRUE(ref.ok) << ref.error;
        const std::vector<int16_t> ours = DecodeSwfAdpcm(data.data(), data.size(), c.channels, c.frames);
        ASSERT_EQ(ours.size(), size_t(c.frames) * c.channels);
        ASSERT_GE(ref.samples.size(), ours.size());
        for (size_t i = 0; i < ours.size(); ++i)
            ASSERT_EQ(ours[i], ref.samples[i]) << "sample " << i << " bits " << c.bits << " seed " << seed;
    }
}

std::vector<AdpcmCase> AllAdpcmCases() {
    std::vector<AdpcmCase> cases;
    for (unsigned bits = 2; bits <= 5; ++bits)
        for (unsigned ch = 1; ch <= 2; ++ch) {
            cases.push_back({bits, ch, 4096 * 2 + 700, 0});
            cases.push_back({bits, ch, 1, 0});
            cases.push_back({bits, ch, 300, 40});
        }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(CodeSizesAndChannels, AdpcmAgainstLibavcodec, ::testing::ValuesIn(AllAdpcmCases()));

struct StoredCase {
    uint8_t format;
    size_t dataBytes;
    size_t skipped; // leading bytes left out of the file
};

class StoredSoundTest : public ::testing::TestWithParam<StoredCase> {};

// MP3 loses only its SeekSamples field; uncompressed and Nellymoser data
// is written as stored (cutting two bytes would shift every sample).
TEST_P(StoredSoundTest, FileHoldsTheData) {
    const StoredCase c = GetParam();
    Bytes data(c.dataBytes);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + 1);
    auto doc = Load({test::DefineSoundRecord(9, c.format, 2, 1, 1, 100, data)});
    const Bytes file = Export(*doc->parser, 9);
    EXPECT_EQ(file, Bytes(data.begin() + long(c.skipped), data.end()));
}

INSTANTIATE_TEST_SUITE_P(Formats, StoredSoundTest,
                         ::testing::Values(StoredCase{kSoundMp3, 1002, 2}, StoredCase{kSoundMp3, 2, 2},
                                           StoredCase{0, 400, 0}, StoredCase{3, 400, 0}, StoredCase{4, 64, 0},
                                           StoredCase{5, 64, 0}, StoredCase{6, 64, 0}));

Bytes Block(size_t n, uint8_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i);
    return b;
}

TEST(StreamSound, MainTimelineBlocksJoinedWithoutTheirFields) {
    auto doc = Load({test::StreamHeadRecord(0x2A),
                     {tag::SoundStreamBlock, Block(104, 1)},
                     {tag::ShowFrame, {}},
                     {tag::SoundStreamBlock, Block(104, 2)},
                     {tag::ShowFrame, {}},
                     {tag::SoundStreamBlock, Block(104, 3)}});
    const Bytes file = Export(*doc->parser, 0);
    ASSERT_EQ(file.size(), 300u);
    const Bytes first = Block(104, 1), third = Block(104, 3);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 100), Bytes(first.begin() + 4, first.end()));
    EXPECT_EQ(Bytes(file.begin() + 200, file.end()), Bytes(third.begin() + 4, third.end()));
}

TEST(StreamSound, SpriteStreamIsItsOwn) {
    const std::vector<RawRecord> children = {
        test::StreamHeadRecord(0x2A), {tag::SoundStreamBlock, Block(10, 5)}, {tag::ShowFrame, {}}, {tag::End, {}}};
    auto doc = Load({{tag::SoundStreamBlock, Block(50, 9)}, {tag::DefineSprite, EncodeSpriteBody(4, 1, children)}});
    const Bytes block = Block(10, 5);
    EXPECT_EQ(Export(*doc->parser, 4), Bytes(block.begin() + 4, block.end()));
}

TEST(StreamSound, AdpcmBlocksStayWhole) {
    // ADPCM stream blocks carry no SampleCount field: nothing is cut.
    auto doc = Load(
        {test::StreamHeadRecord(0x16), {tag::SoundStreamBlock, Block(30, 1)}, {tag::SoundStreamBlock, Block(30, 2)}});
    Bytes want = Block(30, 1);
    const Bytes second = Block(30, 2);
    want.insert(want.end(), second.begin(), second.end());
    EXPECT_EQ(Export(*doc->parser, 0), want);
}

TEST(SoundExport, IdsWithoutASoundWriteNoFile) {
    const std::vector<RawRecord> children = {{tag::ShowFrame, {}}, {tag::End, {}}};
    auto doc = Load({{tag::DefineShape, {1, 0, 0, 0, 0}}, {tag::DefineSprite, EncodeSpriteBody(2, 1, children)}});
    EXPECT_TRUE(Export(*doc->parser, 1, false).empty());  // a shape
    EXPECT_TRUE(Export(*doc->parser, 2, false).empty());  // a sprite without stream
    EXPECT_TRUE(Export(*doc->parser, 0, false).empty());  // main timeline without stream
    EXPECT_TRUE(Export(*doc->parser, 77, false).empty()); // no record
}

TEST(SoundExport, WavRateTable) {
    EXPECT_EQ(WavSampleRate(0), 5512u);
    EXPECT_EQ(WavSampleRate(1), 11025u);
    EXPECT_EQ(WavSampleRate(2), 22050u);
    EXPECT_EQ(WavSampleRate(3), 44100u);
}

} // namespace
} // namespace tarnel

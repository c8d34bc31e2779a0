// Movies that ffmpeg makes at test time (flv1 video, MP3 stream sound, at
// several frame rates): the stream sound equals the MP3 ffmpeg extracts from
// the same movie, and ffprobe reads the FLV with the right streams, frame
// count and duration.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "engine/core/tag_record.h"
#include "engine/export/sound_export.h"
#include "engine/export/video_flv.h"
#include "image_test_support.h"
#include "sound_test_support.h"
#include "support/test_support.h"

namespace tarnel {
namespace {

using test::Bytes;

constexpr double kSeconds = 2.0;

// The MP3 frames of the audio stream of a file, as ffmpeg copies them out.
Bytes FfmpegMp3(const std::string& ffmpeg, const std::filesystem::path& in, const std::filesystem::path& out) {
    const test::RunResult r =
        test::RunProgram({ffmpeg, "-nostdin", "-v", "error", "-y", "-i", in.string(), "-map", "0:a", "-c:a", "copy",
                          "-f", "mp3", "-id3v2_version", "0", "-write_xing", "0", out.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    return std::filesystem::exists(out) ? test::ReadFileBytes(out) : Bytes{};
}

struct Probe {
    std::vector<std::string> types;
    std::map<std::string, long> frames; // by codec type
    double duration = 0;
};

Probe RunProbe(const std::string& ffprobe, const std::filesystem::path& file) {
    Probe p;
    const test::RunResult r =
        test::RunProgram({ffprobe, "-v", "error", "-count_frames", "-show_entries",
                          "stream=codec_type,nb_read_frames:format=duration", "-of", "default=nw=1", file.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line, type;
    while (std::getline(lines, line)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "codec_type") {
            type = value;
            p.types.push_back(value);
        } else if (key == "nb_read_frames") {
            p.frames[type] = std::atol(value.c_str());
        } else if (key == "duration") {
            p.duration = std::atof(value.c_str());
        }
    }
    return p;
}

class FfmpegMovieTest : public ::testing::TestWithParam<int> {};

TEST_P(FfmpegMovieTest, StreamSoundAndFlv) {
    const std::string ffmpeg = test::FindProgram("ffmpeg"), ffprobe = test::FindProgram("ffprobe");
    if (ffmpeg.empty() || ffprobe.empty()) GTEST_SKIP() << "ffmpeg or ffprobe is not installed";
    const int fps = GetParam();
    test::TempDir dir;
    std::string why;
    const auto swf = test::MakeFfmpegSwf(dir.path(), fps, kSeconds, true, why);
    ASSERT_FALSE(swf.empty()) << why;
    auto doc = test::LoadBytes(test::ReadFileBytes(swf));
    ASSERT_TRUE(doc);
    const Catalog& cat = doc->parser->catalog;
    ASSERT_EQ(cat.videos.size(), 1u);
    ASSERT_EQ(cat.sounds.size(), 1u);
    ASSERT_TRUE(cat.sounds[0].isStreamSound);

    // The stream sound is exactly the MP3 payload of the movie.
    ASSERT_TRUE(ExportSoundFile(*doc->parser, 0, (dir / "stream.mp3").string()));
    const Bytes ours = test::ReadFileBytes(dir / "stream.mp3");
    const Bytes theirs = FfmpegMp3(ffmpeg, swf, dir / "ffmpeg.mp3");
    ASSERT_FALSE(theirs.empty());
    EXPECT_TRUE(ours == theirs) << "ours " << ours.size() << " bytes, ffmpeg's " << theirs.size();

    long videoFrames = 0;
    for (const RecordPtr& r : cat.mainTags)
        if (r->Code() == tag::VideoFrame) ++videoFrames;
    EXPECT_NEAR(double(videoFrames), fps * kSeconds, 1.0);

    const auto flv = dir / "video.flv";
    ASSERT_TRUE(ExportFlvFile(*doc->parser, cat.videos[0].characterId, flv.string()));
    const Probe p = RunProbe(ffprobe, flv);
    ASSERT_EQ(p.types.size(), 2u);
    EXPECT_EQ(p.frames.count("video"), 1u);
    EXPECT_EQ(p.frames.count("audio"), 1u);
    EXPECT_EQ(p.frames.at("video"), videoFrames);
    // Frame n starts at n / fps seconds: the last one ends near the movie's length.
    EXPECT_NEAR(p.duration, kSeconds, 2.0 / fps + 0.1);
    // The audio tags carry the same MP3 frames.
    EXPECT_TRUE(FfmpegMp3(ffmpeg, flv, dir / "flv.mp3") == theirs);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, FfmpegMovieTest, ::testing::Values(8, 12, 15, 24, 30));

TEST(FfmpegMovie, VideoWithoutSoundHasOneStream) {
    const std::string ffprobe = test::FindProgram("ffprobe");
    if (test::FindProgram("ffmpeg").empty() || ffprobe.empty()) GTEST_SKIP() << "ffmpeg or ffprobe is not installed";
    test::TempDir dir;
    std::string why;
    const auto swf = test::MakeFfmpegSwf(dir.path(), 20, 1.0, false, why);
    ASSERT_FALSE(swf.empty()) << why;
    auto doc = test::LoadBytes(test::ReadFileBytes(swf));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->parser->catalog.videos.size(), 1u);
    ASSERT_TRUE(ExportFlvFile(*doc->parser, doc->parser->catalog.videos[0].characterId, (dir / "v.flv").string()));
    const Bytes flv = test::ReadFileBytes(dir / "v.flv");
    ASSERT_GE(flv.size(), 5u);
    EXPECT_EQ(flv[4], 0x01);
    const Probe p = RunProbe(ffprobe, dir / "v.flv");
    ASSERT_EQ(p.types, std::vector<std::string>{"video"});
    EXPECT_EQ(p.frames.at("video"), 20);
    EXPECT_NEAR(p.duration, 1.0, 0.2);
}

} // namespace
} // namespace tarnel

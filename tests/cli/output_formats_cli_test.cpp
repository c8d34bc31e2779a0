// What the writing commands write: the format the output file's extension
// names (converted where the engine stores another), or one line naming the
// format the item holds; the "wrote ..." line of every writing command; and
// movies whose records stop early (status 2, one warning line).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>
#include <zlib.h>

#include "engine/core/bit_writer.h"
#include "engine/core/movie_builder.h"
#include "engine/core/tag_record.h"
#include "platform/image_codec.h"
#include "support/test_support.h"

namespace tarnel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A 2 x 2 DefineBitsLossless of 24-bit pixels (the engine stores it as BMP).
RawRecord Lossless(uint16_t id) {
    // The compressed data goes into a 64-byte buffer; size starts at 64 and comes back from
    // compress2 as the real length before the resize.
    const Bytes raw(16, 0x40);
    Bytes packed(64);
    uLongf size = packed.size();
    compress2(packed.data(), &size, raw.data(), raw.size(), 6);
    packed.resize(size);
    BitWriter w;
    w.UI16(id);
    w.UI8(5);
    w.UI16(2);
    w.UI16(2);
    w.Bytes(packed);
    return {tag::DefineBitsLossless, w.Take()};
}

// An 8 x 6 JPEG in a DefineBitsJPEG2.
RawRecord Jpeg(uint16_t id) {
    // 8 x 6 pixels of four bytes each, 192 bytes all set to 200, encoded to a JPEG through the
    // platform codec; EXPECT_TRUE records a failure without stopping the build of the movie.
    RgbaImage img;
    img.width = 8;
    img.height = 6;
    img.pixels.assign(8 * 6 * 4, 200);
    Bytes jpeg;
    EXPECT_TRUE(EncodeImage(img, ImageType::Jpeg, jpeg).ok);
    BitWriter w;
    w.UI16(id);
    w.Bytes(jpeg);
    return {tag::DefineBitsJPEG2, w.Take()};
}

RawRecord Sound(uint16_t id, uint8_t format, uint8_t rate, bool sixteenBit, bool stereo, uint32_t samples,
                const Bytes& data) {
    BitWriter w;
    w.UI16(id);
    // Packs format into the top four bits, rate into bits 2 and 3, the 16-bit flag into bit 1 and
    // stereo into bit 0; Sound(10, 2, 3, true, true, ...) gives 0x20 | 0x0C | 2 | 1 = 0x2F.
    w.UI8(static_cast<uint8_t>(format << 4 | rate << 2 | (sixteenBit ? 2 : 0) | (stereo ? 1 : 0)));
    // The sample count sets the length the program reports: 22050 samples at 44100 Hz is the 0.5 s
    // expected for sound 0, and 100 samples at 11025 Hz rounds to 0.0 s.
    w.UI32(samples);
    w.Bytes(data);
    return {tag::DefineSound, w.Take()};
}

// Images: 0 lossless (BMP), 1 JPEG. Sounds: 0 MP3, 1 PCM (100 samples of
// 16-bit mono at 11025 Hz), 2 ADPCM, 3 Nellymoser. Script 0: stop().
Bytes FormatsMovie() {
    // The MP3 data starts with two zero bytes before 0xFF 0xFB; the .mp3 output must start with
    // 0xFF 0xFB, so those two bytes are not written.
    Bytes mp3 = {0, 0, 0xFF, 0xFB, 0x90, 0x00};
    mp3.resize(200, 0x55);
    return BuildMovie(MovieLayout{}, {Lossless(3),
                                      Jpeg(4),
                                      Sound(10, 2, 3, true, true, 22050, mp3),
                                      Sound(11, 3, 1, true, false, 100, Bytes(200, 0x10)),
                                      Sound(12, 1, 2, true, false, 64, Bytes(40, 0x3C)),
                                      Sound(13, 6, 1, true, false, 256, Bytes(64, 0x21)),
                                      {tag::DoAction, {0x07, 0x00}},
                                      {tag::ShowFrame, {}},
                                      {tag::End, {}}});
}

// Names a file's format by its leading bytes; WAV also needs "WAVE" at offsets 8 to 11, and
// anything unmatched, such as raw PCM, is "raw".
std::string KindOf(const Bytes& b) {
    auto starts = [&b](const std::string& magic) {
        return b.size() >= magic.size() &&
               std::equal(magic.begin(), magic.end(), b.begin(), [](char m, uint8_t x) { return uint8_t(m) == x; });
    };
    if (starts("\x89PNG")) return "PNG";
    if (starts("\xFF\xD8\xFF")) return "JPEG";
    if (starts("BM")) return "BMP";
    if (starts("RIFF") && b.size() > 12 && std::string(b.begin() + 8, b.begin() + 12) == "WAVE") return "WAV";
    if (starts("\xFF\xFB")) return "MP3";
    if (starts("FWS") || starts("CWS")) return "SWF";
    return "raw";
}

// Each test writes FormatsMovie into a fresh temporary folder; Run puts the program path before
// the arguments.
class OutputFormats : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(test::TarnelBinary())) GTEST_SKIP() << "tarnel not built";
        movie_ = (dir_ / "movie.swf").string();
        test::WriteFileBytes(movie_, FormatsMovie());
    }
    test::RunResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), test::TarnelBinary().string());
        return test::RunProgram(args);
    }
    test::TempDir dir_;
    std::string movie_;
};

// Each command that writes one image or sound, against the item's format.
TEST_F(OutputFormats, ExtensionChoosesTheFormatOrGivesOneLine) {
    // want names the format KindOf must find in the written file, or is empty when the command
    // must refuse the extension.
    struct Case {
        std::vector<std::string> args; // between FILE and OUT
        std::string out;
        std::string want; // format of the file, or "" for an error
        std::string said; // in the success line, or in the error
    };
    const Case cases[] = {
        {{"image", "0", "ExportImage"}, "lossless.png", "PNG", "(PNG, 2x2 px, "},
        {{"image", "0", "ExportImage"}, "lossless.jpg", "JPEG", "converted from BMP"},
        {{"image", "0", "ExportImage"}, "lossless.bmp", "BMP", "(BMP, 2x2 px"},
        {{"image", "0", "ExportImage"}, "lossless.gif", "", "holds BMP data"},
        {{"image", "1", "ExportImage"}, "jpeg.jpg", "JPEG", "(JPEG, 8x6 px"},
        {{"image", "1", "ExportImage"}, "jpeg.png", "PNG", "converted from JPEG"},
        {{"image", "1", "ExportBitmap"}, "jpeg-bitmap.bmp", "BMP", "(BMP, 8x6 px"},
        {{"image", "1", "ExportImage"}, "jpeg-stored", "JPEG", "(JPEG, 8x6 px"}, // no extension: as stored
        {{"image", "1", "ExportBitmap"}, "jpeg-bitmap", "BMP", "(BMP"},
        {{"item", "image", "1", "ExportImage"}, "item.png", "PNG", "converted from JPEG"},
        {{"sound", "0"}, "mp3.mp3", "MP3", "(MP3, 44100 Hz, stereo, 0.5 s)"},
        {{"sound", "0"}, "mp3.wav", "", "sound 0 holds MP3 data, which tarnel does not write as .wav; use .mp3"},
        {{"sound", "1"}, "pcm.wav", "WAV", "(WAV from PCM, 11025 Hz, mono, 0.0 s)"},
        {{"sound", "1"}, "pcm.raw", "raw", "(PCM (raw, 16 bit little-endian), 11025 Hz, mono"},
        {{"sound", "1"}, "pcm.mp3", "", "holds PCM data, which tarnel does not write as .mp3; use .wav or .raw"},
        {{"sound", "2"}, "adpcm.wav", "WAV", "(WAV from ADPCM, 22050 Hz, mono"},
        {{"sound", "2"}, "adpcm.mp3", "", "holds ADPCM data, which tarnel does not write as .mp3; use .wav"},
        {{"sound", "3"}, "nelly.wav", "", "holds Nellymoser data, which tarnel does not write as .wav; use .nel"},
        {{"item", "sound", "1", "ExportSound"}, "item.wav", "WAV", "(WAV from PCM"},
    };
    for (const Case& c : cases) {
        const std::string out = (dir_ / c.out).string();
        SCOPED_TRACE(c.out);
        // The command word goes first, then the movie, then the rest of c.args, then the output;
        // {"item", "image", "1", "ExportImage"} becomes item MOVIE image 1 ExportImage OUT.
        std::vector<std::string> args = {c.args[0], movie_};
        args.insert(args.end(), c.args.begin() + 1, c.args.end());
        args.push_back(out);
        const test::RunResult r = Run(args);
        // A refusal gives status 1, nothing on stdout, a single stderr line starting with "tarnel:
        // " and the output path, and no file.
        if (c.want.empty()) {
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err.rfind("tarnel: " + out + ": ", 0), 0u) << r.err;
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
            EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
            EXPECT_FALSE(fs::exists(out));
        } else {
            ASSERT_EQ(r.status, 0) << r.err;
            // Success prints "wrote OUT (" followed by the format details that c.said checks.
            EXPECT_EQ(r.out.rfind("wrote " + out + " (", 0), 0u) << r.out;
            EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
            const Bytes bytes = test::ReadFileBytes(out);
            EXPECT_EQ(KindOf(bytes), c.want);
            // Image outputs must also decode through the platform codec, not just start with the
            // right bytes.
            if (c.want == "PNG" || c.want == "BMP" || c.want == "JPEG") {
                RgbaImage decoded;
                EXPECT_TRUE(DecodeImage(bytes, ImageType::Unknown, decoded).ok);
            }
        }
        // No .tarnel-part file may remain next to the output, whether the command succeeded or
        // not.
        EXPECT_FALSE(fs::exists(out + ".tarnel-part"));
    }
    // PCM into WAV keeps the samples after a 44-byte header.
    const Bytes wav = test::ReadFileBytes(dir_ / "pcm.wav");
    // 100 samples of 16-bit mono are 200 bytes, copied unchanged after the header.
    ASSERT_EQ(wav.size(), 44u + 200u);
    EXPECT_EQ(Bytes(wav.begin() + 44, wav.end()), Bytes(200, 0x10));
    EXPECT_EQ(wav[22], 1);  // mono
    EXPECT_EQ(wav[34], 16); // bits per sample
}

// Every other writing command ends with its "wrote OUT" line.
TEST_F(OutputFormats, WritingCommandsSayWhatTheyWrote) {
    const std::string d = dir_.path().string();
    // Each case pairs full arguments with the text that must follow "wrote "; save and
    // ReplaceImage with --save both report an uncompressed SWF.
    const struct {
        std::vector<std::string> args;
        std::string wrote;
    } cases[] = {
        {{"save", movie_, d + "/saved.swf"}, d + "/saved.swf (SWF, uncompressed, "},
        {{"convert", movie_, d + "/movie.exe"}, d + "/movie.exe (projector, "},
        {{"swf", movie_, "image", "1", d + "/image.swf"}, d + "/image.swf (SWF of image 1, "},
        {{"swf", movie_, "frame", "1", d + "/frame.swf"}, d + "/frame.swf (SWF of frame 1, "},
        {{"script", movie_, "0", d + "/main.as"}, d + "/main.as (ActionScript source)"},
        {{"images", movie_, d + "/images"}, d + "/images (2 images)"},
        {{"export", movie_, d + "/export", "--kind", "sound"}, d + "/export (4 files)"},
        {{"image", movie_, "0", "ReplaceImage", d + "/lossless.bmp", "--save", d + "/replaced.swf"},
         d + "/replaced.swf (SWF, uncompressed, "},
        {{"item", movie_, "image", "1", "ExportSWF", d + "/item.swf"}, d + "/item.swf ("},
    };
    // Writes lossless.bmp first, since the ReplaceImage case reads it.
    ASSERT_EQ(Run({"image", movie_, "0", "ExportImage", d + "/lossless.bmp"}).status, 0);
    // Each case must print exactly one line; "(4 files)" for export --kind sound matches the four
    // sounds, and "(2 images)" the two images.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const test::RunResult r = Run(c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.rfind("wrote " + c.wrote, 0), 0u) << r.out;
        EXPECT_EQ(r.out.back(), '\n');
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    }
}

// An FWS header and random bytes: the listing commands show what they read,
// print one warning line and end with status 2.
TEST_F(OutputFormats, CorruptMovieIsPartialEverywhere) {
    // Fixed seeds make the random bytes the same on every run.
    for (const unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 random(seed);
        Bytes movie = {'F', 'W', 'S', 10, 0, 0, 0, 0};
        for (int i = 0; i < 400; ++i) movie.push_back(static_cast<uint8_t>(random()));
        // The length field holds the real file size, 8 + 400 = 408, stored low byte 152 then 1;
        // the upper two bytes stay 0.
        movie[4] = static_cast<uint8_t>(movie.size());
        movie[5] = static_cast<uint8_t>(movie.size() >> 8);
        const std::string path = (dir_ / ("corrupt" + std::to_string(seed) + ".swf")).string();
        test::WriteFileBytes(path, movie);
        // Both plain and --json forms are run, since each printer must handle the early stop.
        const std::vector<std::vector<std::string>> commands = {
            {"info", path},
            {"info", path, "--json"},
            {"tags", path},
            {"tags", path, "--json"},
            {"list", path},
            {"list", path, "--json"},
            {"frames", path},
            {"frames", path, "--json"},
            {"images", path, (dir_ / "images").string()},
        };
        // Every listing command, images included, must end with status 2 and a single warning line
        // naming the offset where the records stop.
        for (const auto& args : commands) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ": " + args[0] + (args.size() > 2 ? " " + args[2] : ""));
            const test::RunResult r = Run(args);
            EXPECT_EQ(r.status, 2) << r.err;
            EXPECT_EQ(r.err.rfind("tarnel: " + path + ": warning: records stop early at offset ", 0), 0u) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            // JSON output must still be well-formed even when the walk stopped early.
            if (args.size() > 2 && args[2] == "--json") {
                EXPECT_TRUE(nlohmann::json::accept(r.out)) << r.out;
            }
        }
    }
}

// The commands that write one item say so for a movie read in part too.
TEST_F(OutputFormats, ItemCommandsOnACutMovieWriteAndWarn) {
    // Each item command must still produce stdout output, with status 2 and exactly one warning
    // line.
    Bytes movie = FormatsMovie();
    movie.resize(movie.size() - 3); // inside the last ShowFrame
    const std::string path = (dir_ / "cut.swf").string(), d = dir_.path().string();
    // script is given no output path here; every command, with or without one, must print
    // something on stdout.
    const std::vector<std::vector<std::string>> commands = {
        {"image", path, "1", "ExportImage", d + "/cut.png"},
        {"sound", path, "0", d + "/cut.mp3"},
        {"swf", path, "image", "0", d + "/cut-image.swf"},
        {"script", path, "0"},
    };
    test::WriteFileBytes(path, movie);
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0]);
        const test::RunResult r = Run(args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.out, "");
        EXPECT_EQ(r.err.rfind("tarnel: " + path + ": warning: records stop early at offset ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

} // namespace
} // namespace tarnel

// tarnel swf and the ExportSWF members through tarnel item: one item as a
// small SWF file, written only where asked.
#include <gtest/gtest.h>

#include "engine/core/bit_writer.h"
#include "engine/core/movie_builder.h"
#include "engine/core/tag_record.h"
#include "support/test_support.h"

namespace tarnel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// An empty DefineShape: id, an empty RECT, no styles, the end record.
RawRecord EmptyShape(uint16_t id) { return {tag::DefineShape, {uint8_t(id), uint8_t(id >> 8), 0, 0, 0, 0, 0}}; }

RawRecord PlaceShape(uint16_t id, uint16_t depth) {
    BitWriter w;
    w.UI8(0x06); // matrix, character
    w.UI16(depth);
    w.UI16(id);
    w.UI8(0); // empty matrix
    return {tag::PlaceObject2, w.Take()};
}

fs::path WriteMovie(const test::TempDir& dir) {
    const fs::path movie = dir / "movie.swf";
    std::vector<RawRecord> sprite = {PlaceShape(1, 1), {tag::ShowFrame, {}}, {tag::End, {}}};
    test::WriteFileBytes(movie, BuildMovie(MovieLayout{}, {{tag::SetBackgroundColor, {1, 2, 3}},
                                                           EmptyShape(1),
                                                           {tag::DefineSprite, EncodeSpriteBody(2, 1, sprite)},
                                                           PlaceShape(2, 1),
                                                           {tag::ShowFrame, {}},
                                                           {tag::End, {}}}));
    return movie;
}

bool IsWholeSwf(const Bytes& b) {
    if (b.size() < 8 || b[0] != 'F' || b[1] != 'W' || b[2] != 'S') return false;
    const uint32_t declared = b[4] | (b[5] << 8) | (b[6] << 16) | (uint32_t(b[7]) << 24);
    return declared == b.size();
}

TEST(StandaloneSwfCli, SwfWritesEachKindWhereAsked) {
    test::TempDir dir;
    const fs::path movie = WriteMovie(dir);
    struct Case {
        std::vector<std::string> args; // after FILE
        const char* out;
    } cases[] = {
        {{"shape", "0"}, "a/b/shape.swf"}, // missing folders are made
        {{"sprite", "0"}, "sprite.swf"},
        {{"frame", "1"}, "frame.swf"}, // frames go by their number
        {{"frame", "1", "--sprite", "2"}, "subframe.swf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        std::vector<std::string> argv = {test::TarnelBinary().string(), "swf", movie.string()};
        argv.insert(argv.end(), c.args.begin(), c.args.begin() + 2);
        argv.push_back((dir / c.out).string());
        argv.insert(argv.end(), c.args.begin() + 2, c.args.end());
        test::RunResult r = test::RunProgram(argv);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(IsWholeSwf(test::ReadFileBytes(dir / c.out)));
    }
}

TEST(StandaloneSwfCli, BadRequestsWriteNothing) {
    test::TempDir dir;
    const fs::path movie = WriteMovie(dir);
    const std::string out = (dir / "x.swf").string();
    const std::vector<std::vector<std::string>> cases = {
        {"swf", movie.string(), "script", "0", out}, // no SWF of scripts
        {"swf", movie.string(), "shape", "5", out},  // past the list
        {"swf", movie.string(), "shape", "-1", out},
        {"swf", movie.string(), "sound", "0", out},                  // an empty list
        {"swf", movie.string(), "frame", "1", out, "--sprite", "1"}, // 1 is a shape
        {"swf", (dir / "none.swf").string(), "shape", "0", out},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[2] + " " + args[3]);
        std::vector<std::string> argv = {test::TarnelBinary().string()};
        argv.insert(argv.end(), args.begin(), args.end());
        test::RunResult r = test::RunProgram(argv);
        // A kind without SWF form and a negative index are usage errors.
        EXPECT_EQ(r.status, args[2] == "script" || args[3] == "-1" ? 64 : 1);
        EXPECT_NE(r.err.find("tarnel: "), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(out));
    }
}

// The item objects' ExportSWF writes the same file as tarnel swf; without
// the folder it reports error 13 and writes nothing.
TEST(StandaloneSwfCli, ItemExportSwfMatchesTheEngineWriter) {
    test::TempDir dir;
    const fs::path movie = WriteMovie(dir);
    for (const char* kind : {"shape", "sprite", "frame"}) {
        SCOPED_TRACE(kind);
        const fs::path viaItem = dir / (std::string(kind) + "-item.swf");
        const fs::path viaSwf = dir / (std::string(kind) + "-swf.swf");
        test::RunResult a = test::RunProgram(
            {test::TarnelBinary().string(), "item", movie.string(), kind, "0", "ExportSWF", viaItem.string()});
        ASSERT_EQ(a.status, 0) << a.err;
        test::RunResult b = test::RunProgram({test::TarnelBinary().string(), "swf", movie.string(), kind,
                                              std::string(kind) == "frame" ? "1" : "0", viaSwf.string()});
        ASSERT_EQ(b.status, 0) << b.err;
        EXPECT_EQ(test::ReadFileBytes(viaItem), test::ReadFileBytes(viaSwf));
    }
    const fs::path missing = dir / "nofolder" / "x.swf";
    test::RunResult r = test::RunProgram(
        {test::TarnelBinary().string(), "item", movie.string(), "shape", "0", "ExportSWF", missing.string()});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("13"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "nofolder"));
}

} // namespace
} // namespace tarnel

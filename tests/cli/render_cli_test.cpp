// tarnel render and tarnel thumbs: PNG files of frames and items, errors in
// words, nothing written through a link.
#include <gtest/gtest.h>

#include "engine/core/bit_writer.h"
#include "engine/core/geometry.h"
#include "engine/core/movie_builder.h"
#include "engine/core/tag_record.h"
#include "support/test_support.h"

namespace tarnel {
namespace {

namespace fs = std::filesystem;

// DefineShape: a red square of 50 x 50 pixels at the origin.
std::vector<uint8_t> SquareBody(uint16_t id) {
    // Shape bounds and edges are in twips, 20 to a pixel, so 1000 becomes the 50-pixel side.
    BitWriter w;
    w.UI16(id);
    WriteRect(w, {0, 1000, 0, 1000});
    for (uint8_t b : {1, 0x00, 255, 0, 0, 0}) w.UI8(b); // one red fill, no lines
    // Shape-with-style header: one fill-index bit and zero line-index bits, which is why the fill
    // index written below takes a single bit.
    w.UB(1, 4);
    w.UB(0, 4);
    for (unsigned bit : {0u, 0u, 0u, 0u, 1u, 1u}) w.UB(bit, 1); // move to (0, 0), fill 0 = 1
    // A move field width of 0 bits gives both move deltas 0, so the pen starts at (0, 0).
    w.UB(0, 5);
    w.UB(1, 1);
    for (auto [dx, dy] : {std::pair{1000, 0}, {0, 1000}, {-1000, 0}, {0, -1000}}) {
        // Straight edge of 12-bit deltas: the 4-bit field holds width minus 2, so 10 means 12; the
        // general-line bit allows dx and dy together; 12 signed bits span -2048..2047, which holds
        // ±1000.
        w.UB(3, 2);
        w.UB(10, 4);
        w.UB(1, 1);
        w.SB(dx, 12);
        w.SB(dy, 12);
    }
    // A zero type bit and five zero flags end the shape records; Align pads the last byte.
    w.UB(0, 6);
    w.Align();
    return w.Take();
}

fs::path WriteMovie(const test::TempDir& dir) {
    MovieLayout layout;
    // 2000 twips makes the stage 100 x 100 pixels, twice the square.
    layout.frameSize = {0, 2000, 0, 2000};
    // PlaceObject2 of character 1 at depth 1.
    const std::vector<RawRecord> records = {{tag::DefineShape, SquareBody(1)},
                                            {tag::PlaceObject2, {0x02, 1, 0, 1, 0}},
                                            {tag::ShowFrame, {}},
                                            {tag::ShowFrame, {}},
                                            {tag::End, {}}};
    fs::path p = dir / "movie.swf";
    test::WriteFileBytes(p, BuildMovie(layout, records));
    return p;
}

test::RunResult Tarnel(std::vector<std::string> args) {
    args.insert(args.begin(), test::TarnelBinary().string());
    return test::RunProgram(args);
}

// Byte 0 of the signature is not checked; a missing file counts as not a PNG.
bool IsPng(const fs::path& p) {
    std::error_code ec;
    if (!fs::exists(p, ec)) return false;
    const std::vector<uint8_t> b = test::ReadFileBytes(p);
    return b.size() > 8 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G';
}

TEST(RenderCommand, WritesOneFrameOrAll) {
    test::TempDir dir;
    const fs::path movie = WriteMovie(dir);
    test::RunResult run = Tarnel({"render", movie.string(), "--frame", "2", "--scale", "2", (dir / "f.png").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(IsPng(dir / "f.png"));
    run = Tarnel({"render", movie.string(), "--all", (dir / "all").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(IsPng(dir / "all" / "frame0001.png"));
    EXPECT_TRUE(IsPng(dir / "all" / "frame0002.png"));
    // The two ShowFrame records give the two numbered frames and the count in the message.
    EXPECT_NE(run.out.find("wrote " + (dir / "all").string() + " (2 frames)"), std::string::npos) << run.out;
}

TEST(RenderCommand, SaysWhyItCannot) {
    test::TempDir dir;
    const fs::path movie = WriteMovie(dir);
    test::RunResult run = Tarnel({"render", movie.string(), "--frame", "3", (dir / "f.png").string()});
    // A frame number outside the movie's range exits with 64, unlike the missing sprite below,
    // which exits with 1.
    EXPECT_EQ(run.status, 64);
    EXPECT_NE(run.err.find("frame 3 is outside 1..2"), std::string::npos) << run.err;
    run = Tarnel({"render", movie.string(), "--sprite", "1", (dir / "f.png").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no sprite 1"), std::string::npos) << run.err;
    // --frame and --all together are refused; only a nonzero status is required.
    run = Tarnel({"render", movie.string(), "--frame", "1", "--all", (dir / "f.png").string()});
    EXPECT_NE(run.status, 0);
}

TEST(ThumbsCommand, WritesAThumbnailPerItemAndFollowsNoLink) {
    test::TempDir dir;
    const fs::path movie = WriteMovie(dir);
    const fs::path out = dir / "thumbs";
    test::RunResult run = Tarnel({"thumbs", movie.string(), out.string(), "--size", "30"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(IsPng(out / "shape1.png"));
    EXPECT_NE(run.out.find("(1 thumbnails, 0 items without a picture)"), std::string::npos) << run.out;

    // The first run's thumbnail is replaced by a symlink to a file outside the output directory.
    fs::remove(out / "shape1.png");
    const fs::path outside = dir / "outside.txt";
    test::WriteFileBytes(outside, {'k', 'e', 'e', 'p'});
    fs::create_symlink(outside, out / "shape1.png");
    run = Tarnel({"thumbs", movie.string(), out.string()});
    // The second run's status is not checked; only the linked file must still hold its four bytes.
    EXPECT_EQ(test::ReadFileBytes(outside), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
}

} // namespace
} // namespace tarnel

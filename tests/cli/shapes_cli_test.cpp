// tarnel shapes: one SVG per shape, only inside the chosen folder.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/bit_writer.h"
#include "engine/core/geometry.h"
#include "engine/core/movie_builder.h"
#include "engine/core/tag_record.h"
#include "support/test_support.h"

namespace tarnel {
namespace {

namespace fs = std::filesystem;

// A DefineShape body: one red fill, a triangle; cut short when asked.
std::vector<uint8_t> TriangleBody(uint16_t id, bool complete = true) {
    BitWriter w;
    w.UI16(id);
    WriteRect(w, {0, 2000, 0, 2000});
    w.UI8(1);
    // Solid fill type, then red, green and blue; the SVG is expected to show this as #FF0000.
    w.UI8(0x00);
    w.UI8(255);
    w.UI8(0);
    w.UI8(0);
    // No line styles.
    w.UI8(0);
    // 1 fill bit and 0 line bits for the records below.
    w.UB(1, 4);
    w.UB(0, 4);
    // move to (0, 0) with fill 0 = 1
    for (unsigned bit : {0u, 0u, 0u, 0u, 1u, 1u}) w.UB(bit, 1);
    w.UB(0, 5);
    w.UB(1, 1);
    // Three edges go 1000 right, 1000 down, then diagonally back to (0, 0). 10 + 2 = 12 bits per
    // delta hold ±1000, since 12 signed bits reach -2048 to 2047.
    for (auto [dx, dy] : {std::pair{1000, 0}, std::pair{0, 1000}, std::pair{-1000, -1000}}) {
        w.UB(3, 2); // straight edge
        w.UB(10, 4);
        w.UB(1, 1);
        w.SB(dx, 12);
        w.SB(dy, 12);
    }
    // A shape cut short also leaves out the end record.
    if (complete) w.UB(0, 6);
    w.Align();
    std::vector<uint8_t> body = w.Take();
    // Dropping 3 more bytes ends the data inside the third edge. Of the 105 record bits after the
    // bits byte, 88 remain, and that edge starts at bit 74.
    if (!complete) body.resize(body.size() - 3);
    return body;
}

// Adds ShowFrame and End, so callers pass only their shape records.
fs::path WriteMovie(const test::TempDir& dir, const std::vector<RawRecord>& shapes) {
    std::vector<RawRecord> records = shapes;
    records.push_back({tag::ShowFrame, {}});
    records.push_back({tag::End, {}});
    fs::path p = dir / "movie.swf";
    test::WriteFileBytes(p, BuildMovie(MovieLayout{}, records));
    return p;
}

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ShapesCommand, WritesEveryShapeIntoTheFolder) {
    test::TempDir dir;
    fs::path movie = WriteMovie(dir, {{tag::DefineShape, TriangleBody(3)}, {tag::DefineShape, TriangleBody(7)}});
    // Two folder levels that do not exist yet; the command must create both.
    fs::path out = dir / "out" / "nested";
    test::RunResult run = test::RunProgram({test::TarnelBinary().string(), "shapes", movie.string(), out.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("(2 shapes)"), std::string::npos);
    const std::string svg3 = ReadText(out / "shape3.svg");
    EXPECT_NE(svg3.find("<g id=\"shape_3\""), std::string::npos);
    EXPECT_NE(svg3.find("fill: #FF0000;"), std::string::npos);
    EXPECT_TRUE(fs::exists(out / "shape7.svg"));
    // Exactly two entries: one SVG per shape and nothing else.
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 2);
}

TEST(ShapesCommand, DoesNotFollowALinkOutOfTheFolder) {
    test::TempDir dir;
    fs::path movie = WriteMovie(dir, {{tag::DefineShape, TriangleBody(3)}});
    fs::path out = dir / "out";
    fs::create_directories(out);
    fs::path outside = dir / "outside.txt";
    test::WriteFileBytes(outside, {'k', 'e', 'e', 'p'});
    // shape3.svg is a link to a file outside the folder. The command must fail rather than write
    // through it, and the outside file keeps its text.
    fs::create_symlink(outside, out / "shape3.svg");
    test::RunResult run = test::RunProgram({test::TarnelBinary().string(), "shapes", movie.string(), out.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(ReadText(outside), "keep");
}

TEST(ShapesCommand, ReportsAShapeCutShort) {
    test::TempDir dir;
    // Shape 4 is cut short: status 1, and stderr names the shape and says it ends early.
    fs::path movie = WriteMovie(dir, {{tag::DefineShape, TriangleBody(4, false)}});
    fs::path out = dir / "out";
    test::RunResult run = test::RunProgram({test::TarnelBinary().string(), "shapes", movie.string(), out.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("shape 4"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("ends early"), std::string::npos) << run.err;
    // What could be read is still written.
    EXPECT_TRUE(fs::exists(out / "shape4.svg"));
}

TEST(ShapesCommand, RefusesAnOutputPathThatIsAFile) {
    test::TempDir dir;
    fs::path movie = WriteMovie(dir, {{tag::DefineShape, TriangleBody(3)}});
    // The movie file itself is given as the output folder.
    test::RunResult run = test::RunProgram({test::TarnelBinary().string(), "shapes", movie.string(), movie.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("output folder"), std::string::npos) << run.err;
}

} // namespace
} // namespace tarnel

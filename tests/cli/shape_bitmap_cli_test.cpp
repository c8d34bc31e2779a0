// Bitmap fills of exported shapes: the image is written beside the SVG and
// the image element names it, by `tarnel shapes` and by ExportSVG of one item.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <zlib.h>

#include "engine/core/bit_writer.h"
#include "engine/core/geometry.h"
#include "engine/core/movie_builder.h"
#include "engine/core/tag_record.h"
#include "support/test_support.h"

namespace tarnel {
namespace {

namespace fs = std::filesystem;

// A 2 x 2 DefineBitsLossless (32-bit pixels) with character id `id`.
std::vector<uint8_t> LosslessBody(uint16_t id) {
    // Four pixels of four bytes each. The format byte written below marks them as 32-bit, and the
    // block is zlib-compressed before it is written.
    const uint8_t argb[16] = {255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255};
    // compressBound gives the largest size compress may need; the buffer is then cut to the size
    // compress reports back.
    uLongf packedSize = compressBound(sizeof argb);
    std::vector<uint8_t> packed(packedSize);
    compress(packed.data(), &packedSize, argb, sizeof argb);
    packed.resize(packedSize);
    BitWriter w;
    w.UI16(id);
    // Format byte, then a width and a height of 2 pixels each.
    w.UI8(5);
    w.UI16(2);
    w.UI16(2);
    w.Bytes(packed);
    return w.Take();
}

// A square shape filled with bitmap `bitmapId`, one pixel per 20 twips.
std::vector<uint8_t> BitmapSquare(uint16_t id, uint16_t bitmapId) {
    BitWriter w;
    w.UI16(id);
    WriteRect(w, {0, 40, 0, 40});
    // One fill style. Its type byte follows, then the bitmap's character id and the fill matrix.
    w.UI8(1);
    w.UI8(0x41); // clipped bitmap fill
    w.UI16(bitmapId);
    Matrix m;
    m.hasScale = true;
    // 20.0 in 16.16 fixed point, so each bitmap pixel spans 20 twips and the 2-pixel image covers
    // the 40-twip square.
    m.scaleX = m.scaleY = 20 << 16;
    WriteMatrix(w, m);
    // No line styles, then 1 fill bit and 0 line bits for the shape records.
    w.UI8(0);
    w.UB(1, 4);
    w.UB(0, 4);
    // Style-change record: the flags select fill style 0 and a move, the move uses 0 bits so it
    // goes to (0, 0), then fill 0 is set to 1.
    for (unsigned bit : {0u, 0u, 0u, 0u, 1u, 1u}) w.UB(bit, 1);
    w.UB(0, 5);
    w.UB(1, 1);
    // Four straight edges around the square. Each has 2 type bits, 4 bits giving 6 + 2 = 8 bits
    // per delta, the general-line flag, then dx and dy; ±40 fits in 8 signed bits.
    for (auto [dx, dy] : {std::pair{40, 0}, std::pair{0, 40}, std::pair{-40, 0}, std::pair{0, -40}}) {
        w.UB(3, 2);
        w.UB(6, 4);
        w.UB(1, 1);
        w.SB(dx, 8);
        w.SB(dy, 8);
    }
    // End record, then padding to a whole byte.
    w.UB(0, 6);
    w.Align();
    return w.Take();
}

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ShapeBitmaps : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(test::TarnelBinary())) GTEST_SKIP() << "tarnel not built";
        std::vector<RawRecord> records = {{tag::DefineBitsLossless, LosslessBody(1)},
                                          {tag::DefineShape, BitmapSquare(2, 1)},
                                          {tag::ShowFrame, {}},
                                          {tag::End, {}}};
        movie_ = dir_ / "movie.swf";
        test::WriteFileBytes(movie_, BuildMovie(MovieLayout{}, records));
    }
    test::RunResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), test::TarnelBinary().string());
        return test::RunProgram(args);
    }
    test::TempDir dir_;
    fs::path movie_;
};

TEST_F(ShapeBitmaps, ShapesCommandWritesTheBitmapBesideTheSvg) {
    const fs::path out = dir_ / "out";
    const test::RunResult run = Run({"shapes", movie_.string(), out.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The image file is named after both the shape id and the bitmap id.
    ASSERT_TRUE(fs::exists(out / "shape2_image1.png"));
    // The second byte of a PNG signature is 'P'.
    EXPECT_EQ(test::ReadFileBytes(out / "shape2_image1.png").at(1), 'P');
    // The SVG refers to the image by its bare file name, relative to the SVG's folder.
    EXPECT_NE(ReadText(out / "shape2.svg").find("xlink:href=\"shape2_image1.png\""), std::string::npos);
}

TEST_F(ShapeBitmaps, ExportSvgOfOneItemWritesTheSvgAndItsBitmap) {
    const fs::path svg = dir_ / "one" / "square.svg";
    fs::create_directories(svg.parent_path());
    // Index 0 picks the movie's only shape, id 2. The image lands in the SVG's own folder.
    const test::RunResult run = Run({"item", movie_.string(), "shape", "0", "ExportSVG", svg.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(dir_ / "one" / "shape2_image1.png"));
    EXPECT_NE(ReadText(svg).find("<g id=\"shape_2\""), std::string::npos);

    // A target inside a folder that does not exist fails with status 1, nothing on stdout, and
    // error 13 on stderr.
    const test::RunResult missing =
        Run({"item", movie_.string(), "shape", "0", "ExportSVG", (dir_ / "nowhere" / "x.svg").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("error 13"), std::string::npos) << missing.err;
}

} // namespace
} // namespace tarnel

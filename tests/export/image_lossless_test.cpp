// Lossless bitmaps through the catalog to BMP and PNG: every format of both
// tags, row padding, 5-bit expansion, premultiplied alpha, short data.
#include <gtest/gtest.h>

#include <array>

#include "engine/core/tag_record.h"
#include "engine/images/image_export.h"
#include "engine/images/image_lossless.h"
#include "image_test_support.h"

namespace tarnel {
namespace {

using test::Bytes;
using Px = std::array<uint8_t, 4>; // RGBA

// One lossless record and its expected BMP and PNG output. format goes straight into the record,
// and tableSizeMinusOne is written only for format 3. pngColorType uses the numbers ReadPngRgba
// reports: 3 palette, 2 RGB, 6 RGBA.
struct LosslessCase {
    const char* name;
    uint16_t code;
    uint8_t format;
    uint16_t width, height;
    uint8_t tableSizeMinusOne;
    Bytes data; // inflated
    int bmpBits;
    std::vector<Bytes> bmpRows; // stored bytes of each row (top first), padding left out
    int pngColorType;
    std::vector<Px> pngPixels; // RGBA, row by row
};

// White filler for missing data, and the opaque alpha of pixels without transparency.
const uint8_t W = 0xFF;

// Palette entry (100, 50, 0, 128) un-premultiplies to 100·255/128 = 199.2 → 199 and 50·255/128 =
// 99.6 → 100. The 15-bit word 0x0021 has red 0, green 1 and blue 1, which Expand5 makes (0, 8, 8),
// stored in the BMP as (8, 8, 0). The 32-bit pixel (128, 64, 32, 0), read alpha first, becomes
// straight (128, 64, 0) with 64·255/128 = 127.5 → 128, while the BMP keeps the premultiplied
// bytes.
std::vector<LosslessCase> Cases() {
    return {
        {"3x1 colour-mapped: three indices then one padding byte",
         tag::DefineBitsLossless,
         3,
         3,
         1,
         2,
         {10, 20, 30, 40, 50, 60, 70, 80, 90, /*row*/ 2, 0, 1, 0xEE},
         8,
         {{2, 0, 1}},
         3,
         {{70, 80, 90, W}, {10, 20, 30, W}, {40, 50, 60, W}}},
        {"colour-mapped with alpha (palette un-premultiplied, no transparency)",
         tag::DefineBitsLossless2,
         3,
         2,
         1,
         1,
         {100, 50, 0, 128, 1, 2, 3, 255, /*row*/ 0, 1, 0, 0},
         8,
         {{0, 1}},
         3,
         {{199, 100, 0, W}, {1, 2, 3, W}}},
        {"15-bit: high bits replicated, rows padded to 4 bytes",
         tag::DefineBitsLossless,
         4,
         1,
         2,
         0,
         {0x7C, 0x00, 0, 0, /*row 2*/ 0x00, 0x21, 0, 0},
         24,
         {{0, 0, 255}, {8, 8, 0}},
         2,
         {{255, 0, 0, W}, {0, 8, 8, W}}},
        {"24-bit of width 5 (a reserved byte before each pixel)",
         tag::DefineBitsLossless,
         5,
         5,
         1,
         0,
         {0, 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0, 13, 14, 15},
         24,
         {{3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 15, 14, 13}},
         2,
         {{1, 2, 3, W}, {4, 5, 6, W}, {7, 8, 9, W}, {10, 11, 12, W}, {13, 14, 15, W}}},
        {"32-bit premultiplied: BMP as stored, PNG RGBA straight",
         tag::DefineBitsLossless2,
         5,
         3,
         1,
         0,
         {255, 10, 20, 30, 128, 64, 32, 0, 0, 0, 0, 0},
         32,
         {{30, 20, 10, 255, 0, 32, 64, 128, 0, 0, 0, 0}},
         6,
         {{10, 20, 30, 255}, {128, 64, 0, 128}, {0, 0, 0, 0}}},
        {"short 32-bit data: missing pixels white",
         tag::DefineBitsLossless2,
         5,
         2,
         2,
         0,
         {255, 1, 2, 3, 255, 4},
         32,
         {{3, 2, 1, 255, W, W, W, W}, {W, W, W, W, W, W, W, W}},
         6,
         {{1, 2, 3, 255}, {W, W, W, W}, {W, W, W, W}, {W, W, W, W}}},
        {"short colour table: entries past it white",
         tag::DefineBitsLossless,
         3,
         2,
         1,
         3,
         {9, 9, 9, 8, 8},
         8,
         {{W, W}},
         3,
         {{W, W, W, W}, {W, W, W, W}}},
    };
}

// An 8-bit BMP carries a palette of 256 four-byte entries after the 54 header bytes, so its pixels
// start at 54 + 1024 = 1078. The size written in the header must equal the real file length.
void CheckBmp(const LosslessCase& c, const Bytes& file) {
    test::BmpPixels bmp = test::ReadBmp(file);
    ASSERT_TRUE(bmp.ok) << c.name;
    EXPECT_EQ(bmp.bits, c.bmpBits) << c.name;
    EXPECT_EQ(bmp.pixelOffset, c.bmpBits == 8 ? 1078u : 54u) << c.name;
    EXPECT_EQ(bmp.fileSize, file.size()) << c.name;
    EXPECT_EQ(bmp.rows, c.bmpRows) << c.name;
}

void CheckPng(const LosslessCase& c, const Bytes& file) {
    test::PngPixels png = test::ReadPngRgba(file);
    ASSERT_TRUE(png.ok) << c.name;
    EXPECT_EQ(png.colorType, c.pngColorType) << c.name;
    // Expected to be 256 entries even when the record's table held only 3 or 4.
    if (c.pngColorType == 3) {
        EXPECT_EQ(png.paletteEntries, 256) << c.name;
    }
    ASSERT_EQ(png.image.width, c.width);
    ASSERT_EQ(png.image.height, c.height);
    for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x) {
            const uint8_t* p = png.image.PixelAt(x, y);
            // pngPixels is flat, row by row, so pixel (x, y) is at y · width + x.
            EXPECT_EQ((Px{p[0], p[1], p[2], p[3]}), c.pngPixels[size_t(y * c.width + x)])
                << c.name << " at " << x << "," << y;
        }
}

// Each record is encoded twice from the same parser: first in the default BMP output, then as PNG
// after switching losslessImageFormat, a setting that stays on the parser.
TEST(ImageLossless, BmpAndPngOfEveryFormat) {
    for (const LosslessCase& c : Cases()) {
        auto doc = test::LoadBuilt(
            {test::LosslessRecord(c.code, 5, c.format, c.width, c.height, c.tableSizeMinusOne, c.data)});
        ASSERT_TRUE(doc) << c.name;
        MovieParser& p = *doc->parser;
        ASSERT_EQ(p.catalog.images.size(), 1u) << c.name;
        EncodedImage img;
        ASSERT_TRUE(EncodeImageOf(p, 5, img)) << c.name;
        EXPECT_EQ(img.type, ImageType::Bmp);
        CheckBmp(c, img.bytes);
        p.losslessImageFormat = kLosslessAsPng;
        ASSERT_TRUE(EncodeImageOf(p, 5, img)) << c.name;
        EXPECT_EQ(img.type, ImageType::Png);
        CheckPng(c, img.bytes);
    }
}

TEST(ImageLossless, FiveBitExpansion) {
    // The cases match copying the top bits into the low three: 16 is 10000, giving 10000100 = 132,
    // and 30 gives 11110111 = 247.
    const std::pair<unsigned, uint8_t> cases[] = {{0, 0}, {1, 8}, {16, 132}, {30, 247}, {31, 255}};
    for (auto [in, out] : cases) EXPECT_EQ(Expand5(in), out) << in;
}

// Every case holds only 16 inflated bytes. A zero side, an unknown format or a size far beyond
// that data must fail with a message and leave no output bytes.
TEST(ImageLossless, UnusableRecordsFailWithoutAllocating) {
    struct Case {
        const char* name;
        uint8_t format;
        uint16_t width, height;
    } cases[] = {
        {"zero width", 5, 0, 4},
        {"zero height", 3, 4, 0},
        {"unknown format", 7, 2, 2},
        {"65535 x 65535 from a few bytes", 5, 65535, 65535},
        // Within the bitmap limits, but no 16 bytes of data could fill it.
        {"1346 x 55928 from a few bytes", 5, 1346, 55928},
    };
    for (const Case& c : cases) {
        auto doc = test::LoadBuilt(
            {test::LosslessRecord(tag::DefineBitsLossless2, 3, c.format, c.width, c.height, 0, Bytes(16, 1))});
        ASSERT_TRUE(doc) << c.name;
        EncodedImage img;
        Status r = EncodeImageOf(*doc->parser, 3, img);
        EXPECT_FALSE(r) << c.name;
        EXPECT_FALSE(r.message.empty()) << c.name;
        EXPECT_TRUE(img.bytes.empty()) << c.name;
    }
}

} // namespace
} // namespace tarnel

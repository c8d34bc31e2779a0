// DibImage: layout, headers, pixel and palette stores.
#include <gtest/gtest.h>

#include "engine/images/dib_image.h"

namespace tarnel {
namespace {

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Stride is the width times the bytes per pixel, rounded up to a multiple of 4. For example, 5 × 3
// = 15 becomes 16, and 7 × 4 = 28 stays 28. Colour-mapped images carry 256 palette entries of 4
// bytes, so their pixels start at 54 + 1024 = 1078 instead of 54.
TEST(DibImage, LayoutAndHeadersFollowSizeAndDepth) {
    struct Case {
        int32_t w, h;
        int bits;
        uint32_t stride;
        int palette;
        uint32_t pixelOffset;
    };
    const Case cases[] = {
        {3, 1, 8, 4, 256, 1078}, // colour-mapped 3 x 1: one padding byte
        {5, 2, 24, 16, 0, 54},   // 15 bytes of pixels padded to 16
        {4, 3, 24, 12, 0, 54},   {1, 1, 32, 4, 0, 54}, {7, 3, 32, 28, 0, 54}, {8, 2, 8, 8, 256, 1078},
    };
    // SCOPED_TRACE labels each failure with the case's width, height and depth, because the loop
    // body has no per-case name.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << "x" << c.bits);
        DibImage dib;
        ASSERT_TRUE(dib.Create(c.w, c.h, c.bits));
        EXPECT_EQ(dib.Stride(), c.stride);
        EXPECT_EQ(dib.ImageSize(), c.stride * uint32_t(c.h));
        EXPECT_EQ(dib.Pixels().size(), dib.ImageSize());
        EXPECT_EQ(dib.PaletteCount(), c.palette);

        // The 14-byte file header stores its fields little-endian: the "BM" tag, the total file
        // size, four reserved zero bytes, then the offset to the pixels.
        const uint8_t* f = dib.FileHeader().data();
        EXPECT_EQ(f[0], 'B');
        EXPECT_EQ(f[1], 'M');
        // The total file size is the pixel offset plus the pixel bytes. For 3 × 1 at 8 bits this
        // is 1078 + 4 = 1082.
        EXPECT_EQ(Le32(f + 2), c.pixelOffset + dib.ImageSize());
        EXPECT_EQ(Le32(f + 6), 0u);
        EXPECT_EQ(Le32(f + 10), c.pixelOffset);

        // The 40-byte info header is expected to hold its size, width, height, planes, depth,
        // compression 0 and the image size. Everything from byte 24 on must be zero.
        const uint8_t* h = dib.InfoHeader().data();
        EXPECT_EQ(Le32(h), 40u);
        EXPECT_EQ(int32_t(Le32(h + 4)), c.w);
        EXPECT_EQ(int32_t(Le32(h + 8)), c.h); // positive: bottom-up
        EXPECT_EQ(Le16(h + 12), 1);
        EXPECT_EQ(Le16(h + 14), c.bits);
        EXPECT_EQ(Le32(h + 16), 0u);
        EXPECT_EQ(Le32(h + 20), dib.ImageSize());
        for (int i = 24; i < 40; ++i) EXPECT_EQ(h[i], 0) << "byte " << i;
    }
}

// Create fills both the pixels and whatever Palette() holds with 0xFF, so a fresh image of any
// accepted depth reads as white.
TEST(DibImage, StartsWhite) {
    for (int bits : {8, 24, 32}) {
        DibImage dib;
        ASSERT_TRUE(dib.Create(5, 3, bits));
        for (uint8_t b : dib.Pixels()) ASSERT_EQ(b, 0xFF);
        for (uint8_t b : dib.Palette()) ASSERT_EQ(b, 0xFF);
    }
}

// Zero or negative sides and depths other than 8, 24 and 32 are refused. The last two cases use
// accepted depths and are refused for their size alone.
TEST(DibImage, RefusesSizesAndDepthsItCannotHold) {
    struct Case {
        int32_t w, h;
        int bits;
    };
    const Case cases[] = {{0, 1, 24}, {1, 0, 24}, {-3, 2, 24},        {2, -2, 8},      {2, 2, 16},
                          {2, 2, 1},  {2, 2, 0},  {65535, 65535, 32}, {65535, 8192, 8}};
    for (const Case& c : cases) {
        DibImage dib;
        EXPECT_FALSE(dib.Create(c.w, c.h, c.bits)) << c.w << "x" << c.h << "x" << c.bits;
        // A refused Create must leave the object empty, with width and stride both zero.
        EXPECT_TRUE(dib.Empty());
        EXPECT_EQ(dib.Width(), 0);
        EXPECT_EQ(dib.Stride(), 0u);
    }
    // A failed Create leaves no trace of an earlier image.
    DibImage dib;
    ASSERT_TRUE(dib.Create(2, 2, 24));
    EXPECT_FALSE(dib.Create(0, 0, 24));
    EXPECT_TRUE(dib.Empty());
}

// In a 5 × 2 image at 24 bits the stride is 16. The bottom row (y = 1) occupies bytes 0–15 and the
// top row bytes 16–31. Each pixel is stored blue, green, red, so DibColor(1, 2, 3) lands as 3, 2,
// 1.
TEST(DibImage, PixelsAreStoredBottomUpInBlueGreenRedOrder) {
    DibImage dib;
    ASSERT_TRUE(dib.Create(5, 2, 24));
    dib.SetPixel(0, 0, DibColor(1, 2, 3)); // top row: stored last
    dib.SetPixel(4, 1, DibColor(4, 5, 6)); // bottom row: stored first
    const std::vector<uint8_t>& p = dib.Pixels();
    EXPECT_EQ(p[16], 3);
    EXPECT_EQ(p[17], 2);
    EXPECT_EQ(p[18], 1);
    EXPECT_EQ(p[12], 6);
    EXPECT_EQ(p[13], 5);
    EXPECT_EQ(p[14], 4);
    // Byte 15 is the padding at the end of the first stored row. SetPixel leaves it at Create's
    // 0xFF.
    EXPECT_EQ(p[15], 0xFF); // padding untouched
    EXPECT_EQ(dib.GetPixel(0, 0), DibColor(1, 2, 3));
    EXPECT_EQ(dib.GetPixel(4, 1), DibColor(4, 5, 6));

    // At 32 bits and 2 pixels wide the stride is 8. Pixel (1, 1) is in the bottom row, stored
    // first, at byte 4. The fourth DibColor argument is written as the fourth byte.
    DibImage wide;
    ASSERT_TRUE(wide.Create(2, 2, 32));
    wide.SetPixel(1, 1, DibColor(10, 20, 30, 40));
    EXPECT_EQ(wide.Pixels()[4], 30);
    EXPECT_EQ(wide.Pixels()[5], 20);
    EXPECT_EQ(wide.Pixels()[6], 10);
    EXPECT_EQ(wide.Pixels()[7], 40);

    // With a stride of 4, pixel (2, 0) in the top row lands at 4 + 2. Pixel (1, 1) lands at 1, and
    // only the low byte 0xFE of 0x1FE is kept.
    DibImage mapped;
    ASSERT_TRUE(mapped.Create(3, 2, 8));
    mapped.SetPixel(2, 0, 7);
    mapped.SetPixel(1, 1, 0x1FE); // the index byte only
    EXPECT_EQ(mapped.Pixels()[4 + 2], 7);
    EXPECT_EQ(mapped.Pixels()[1], 0xFE);
    EXPECT_EQ(mapped.GetPixel(2, 0), 7u);
}

TEST(DibImage, StoresOutsideTheImageAreIgnored) {
    for (int bits : {8, 24, 32}) {
        DibImage dib;
        ASSERT_TRUE(dib.Create(5, 2, bits));
        const std::vector<uint8_t> before = dib.Pixels();
        // The extreme coordinates check that the bounds test cannot wrap into the buffer.
        for (auto [x, y] : {std::pair{-1, 0}, {5, 0}, {0, 2}, {0, -1}, {INT32_MIN, INT32_MAX}}) dib.SetPixel(x, y, 0);
        EXPECT_EQ(dib.Pixels(), before) << bits << " bits";
        // GetPixel answers 0 for coordinates outside the image.
        EXPECT_EQ(dib.GetPixel(-1, 0), 0u);
    }
}

// Palette entries are 4 bytes each, so entry 3 starts at byte 12 and is stored blue, green, red,
// then the fourth component.
TEST(DibImage, PaletteEntriesOfEightBitImages) {
    DibImage dib;
    ASSERT_TRUE(dib.Create(2, 2, 8));
    dib.SetPaletteEntry(3, DibColor(10, 20, 30, 40));
    const uint8_t* e = dib.Palette().data() + 12;
    EXPECT_EQ(e[0], 30);
    EXPECT_EQ(e[1], 20);
    EXPECT_EQ(e[2], 10);
    EXPECT_EQ(e[3], 40);
    EXPECT_EQ(dib.PaletteEntry(3), DibColor(10, 20, 30, 40));
    const auto before = dib.Palette();
    // Indices outside 0..255 are ignored and leave the table unchanged.
    dib.SetPaletteEntry(256, 0);
    dib.SetPaletteEntry(-1, 0);
    EXPECT_EQ(dib.Palette(), before);

    // A 24-bit image ignores palette stores and reports opaque white for its entry.
    DibImage rgb;
    ASSERT_TRUE(rgb.Create(2, 2, 24));
    rgb.SetPaletteEntry(0, 0);
    EXPECT_EQ(rgb.PaletteEntry(0), DibColor(255, 255, 255, 255));
}

// The expected values are channel × 255 ÷ alpha rounded, with 0 when alpha is 0 and a cap of 255.
// For example, 64/128 gives 127.5 and the test expects 128; 255/128 would be about 508 and is
// capped.
TEST(DibImage, UnpremultiplyRestoresStraightColour) {
    struct Case {
        uint8_t channel, alpha, want;
    };
    const Case cases[] = {{0, 0, 0},       {100, 0, 0},     {128, 128, 255}, {64, 128, 128},
                          {200, 255, 200}, {255, 128, 255}, {10, 20, 128},   {1, 1, 255}};
    for (const Case& c : cases)
        EXPECT_EQ(UnpremultiplyChannel(c.channel, c.alpha), c.want) << int(c.channel) << "/" << int(c.alpha);
}

} // namespace
} // namespace tarnel

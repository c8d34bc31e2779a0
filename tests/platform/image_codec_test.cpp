// The image kit's entry points: type detection, resampling, encoding, files.
#include <gtest/gtest.h>

#include <cstdlib>

#include "image_fixtures.h"
#include "platform/image_codec.h"
#include "support/test_support.h"

namespace tarnel::test {
namespace {

// Builds a w by h picture from Gradient colours. With withAlpha, each alpha is x * 30 + y cut to a
// byte, so x = 9, y = 0 gives 270, stored as 14. Without it, Gradient's alpha is kept. The buffer
// size is multiplied in size_t, not int32_t.
RgbaImage Pattern(int32_t w, int32_t h, bool withAlpha) {
    RgbaImage image;
    image.width = w;
    image.height = h;
    image.pixels.resize(size_t(w) * size_t(h) * 4);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            Rgba p = Gradient(uint32_t(x), uint32_t(y));
            if (withAlpha) p[3] = uint8_t(x * 30 + y);
            std::copy(p.begin(), p.end(), image.PixelAt(x, y));
        }
    return image;
}

TEST(ImageCodec, DetectsTypeFromLeadingBytes) {
    struct Case {
        std::vector<uint8_t> bytes;
        ImageType type;
    };
    // A PNG signature one byte short and "GIF88a" must be Unknown, so detection compares each
    // whole signature. An empty buffer is Unknown too.
    const Case cases[] = {
        {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, ImageType::Png},
        {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A}, ImageType::Unknown},
        {{0xFF, 0xD8, 0xFF, 0xE0}, ImageType::Jpeg},
        {{0xFF, 0xD9, 0xFF, 0xD8}, ImageType::Unknown},
        {{'G', 'I', 'F', '8', '9', 'a'}, ImageType::Gif},
        {{'G', 'I', 'F', '8', '7', 'a'}, ImageType::Gif},
        {{'G', 'I', 'F', '8', '8', 'a'}, ImageType::Unknown},
        {{'B', 'M'}, ImageType::Bmp},
        {{'B'}, ImageType::Unknown},
        {{}, ImageType::Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectImageType(c.bytes.data(), c.bytes.size()), c.type) << ::testing::PrintToString(c.bytes);
}

TEST(ImageCodec, TypeFromExtensionIgnoresCase) {
    // Only the extension of the final path part counts, in any case. A dot in a directory name, a
    // second extension such as .gz, or a bare trailing dot all give Unknown.
    const std::pair<const char*, ImageType> cases[] = {
        {"a.bmp", ImageType::Bmp},
        {"A.BMP", ImageType::Bmp},
        {"x/y.Gif", ImageType::Gif},
        {"p.jpg", ImageType::Jpeg},
        {"p.JPEG", ImageType::Jpeg},
        {"pic.png", ImageType::Png},
        {"pic.tif", ImageType::Unknown},
        {"noextension", ImageType::Unknown},
        {"dir.png/file", ImageType::Unknown},
        {"archive.png.gz", ImageType::Unknown},
        {"trailing.", ImageType::Unknown},
    };
    for (const auto& [path, type] : cases) EXPECT_EQ(ImageTypeFromExtension(path), type) << path;
}

TEST(ImageCodec, GivenTypeMustMatchTheBytes) {
    PngLayout layout;
    const std::vector<uint8_t> png = MakePng(layout, [](uint32_t, uint32_t, int) { return uint16_t(3); });
    RgbaImage image;
    EXPECT_TRUE(DecodeImage(png, ImageType::Png, image).ok);
    // Naming the wrong type fails with an error that names that type, and image is emptied even
    // though the PNG decode above had filled it.
    for (ImageType other : {ImageType::Bmp, ImageType::Gif, ImageType::Jpeg}) {
        const ImageStatus st = DecodeImage(png, other, image);
        EXPECT_FALSE(st.ok);
        EXPECT_NE(st.error.find(ImageTypeName(other)), std::string::npos) << st.error;
        EXPECT_TRUE(image.Empty());
    }
    const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    // With Unknown the type comes from the bytes, so text that matches no signature fails, as does
    // a null buffer of length 0.
    EXPECT_FALSE(DecodeImage(text, ImageType::Unknown, image).ok);
    EXPECT_FALSE(DecodeImage(nullptr, 0, ImageType::Unknown, image).ok);
}

TEST(ImageCodec, ResampleTakesThePixelUnderEachCentre) {
    struct Case {
        int32_t srcW, srcH, dstW, dstH;
        std::vector<int32_t> columns; // source column of each target column
        std::vector<int32_t> rows;
    };
    // The tables match centre sampling: floor((x + 0.5) * src / dst). For 4 -> 2, column 1 gives
    // 1.5 * 4 / 2 = 3. For 3 -> 7, column 3 gives 3.5 * 3 / 7 = 1.5, so column 1.
    const Case cases[] = {
        {2, 2, 4, 4, {0, 0, 1, 1}, {0, 0, 1, 1}},
        {4, 4, 2, 2, {1, 3}, {1, 3}},
        {3, 1, 7, 1, {0, 0, 1, 1, 1, 2, 2}, {0}},
        {5, 3, 5, 3, {0, 1, 2, 3, 4}, {0, 1, 2}},
        {10, 6, 1, 1, {5}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.srcW << "x" << c.srcH << " -> " << c.dstW << "x" << c.dstH);
        // Alpha is on, so a dropped or moved alpha channel shows as a mismatch.
        const RgbaImage src = Pattern(c.srcW, c.srcH, true);
        RgbaImage dst;
        ASSERT_TRUE(ResampleNearest(src, c.dstW, c.dstH, dst).ok);
        ASSERT_EQ(dst.width, c.dstW);
        ASSERT_EQ(dst.height, c.dstH);
        for (int32_t y = 0; y < c.dstH; ++y)
            for (int32_t x = 0; x < c.dstW; ++x)
                EXPECT_EQ(PixelOf(dst, x, y), PixelOf(src, c.columns[size_t(x)], c.rows[size_t(y)]))
                    << "at " << x << "," << y;
    }
}

TEST(ImageCodec, ResampleRefusesEmptyAndOversizedPictures) {
    const RgbaImage src = Pattern(4, 4, false);
    RgbaImage out;
    // Zero or negative sizes, a side over kMaxImageDimension and an empty source all fail. A
    // square at the limit on both sides fails too, so the total area is bounded as well as each
    // side. out stays empty through every failure.
    EXPECT_FALSE(ResampleNearest(src, 0, 4, out).ok);
    EXPECT_FALSE(ResampleNearest(src, 4, -1, out).ok);
    EXPECT_FALSE(ResampleNearest(src, kMaxImageDimension + 1, 1, out).ok);
    EXPECT_FALSE(ResampleNearest(src, kMaxImageDimension, kMaxImageDimension, out).ok);
    EXPECT_FALSE(ResampleNearest(RgbaImage{}, 4, 4, out).ok);
    EXPECT_TRUE(out.Empty());
}

TEST(ImageCodec, BmpEncodingRoundTripsExactly) {
    struct Case {
        const char* name;
        int32_t w, h;
        bool alpha;
        uint16_t bits;
    };
    // Without alpha the BMP is written at 24 bits per pixel, with alpha at 32.
    const Case cases[] = {{"opaque", 5, 3, false, 24}, {"alpha", 5, 3, true, 32}, {"one_pixel", 1, 1, false, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RgbaImage src = Pattern(c.w, c.h, c.alpha);
        std::vector<uint8_t> bmp;
        ASSERT_TRUE(EncodeImage(src, ImageType::Bmp, bmp).ok);
        ASSERT_GE(bmp.size(), 54u);
        // Bits per pixel is the little-endian 16-bit field at file offset 28, inside the 40-byte
        // info header that follows the 14-byte file header.
        EXPECT_EQ(bmp[28] | bmp[29] << 8, c.bits);
        // Rows are padded to four bytes. For 5 pixels at 24 bits, (120 + 31) / 32 * 4 = 16, so the
        // 5x3 file is 54 + 48 = 102 bytes, with nothing between header and pixels.
        const size_t stride = ((size_t(c.w) * c.bits + 31) / 32) * 4;
        EXPECT_EQ(bmp.size(), 54 + stride * size_t(c.h));
        RgbaImage back;
        ASSERT_TRUE(DecodeImage(bmp, ImageType::Bmp, back).ok);
        EXPECT_EQ(back.width, c.w);
        EXPECT_EQ(back.height, c.h);
        EXPECT_EQ(back.pixels, src.pixels);
    }
}

// PNG keeps every pixel; an opaque picture goes without its alpha channel
// (colour type 2 at byte 25, else 6).
TEST(ImageCodec, PngEncodingRoundTripsExactly) {
    for (const bool alpha : {false, true}) {
        SCOPED_TRACE(alpha ? "alpha" : "opaque");
        const RgbaImage src = Pattern(9, 4, alpha);
        std::vector<uint8_t> png;
        ASSERT_TRUE(EncodeImage(src, ImageType::Png, png).ok);
        // 33 bytes cover the signature and the whole IHDR chunk, so byte 25 is inside it.
        ASSERT_GT(png.size(), 33u);
        EXPECT_EQ(DetectImageType(png.data(), png.size()), ImageType::Png);
        EXPECT_EQ(png[25], alpha ? 6 : 2);
        RgbaImage back;
        ASSERT_TRUE(DecodeImage(png, ImageType::Png, back).ok);
        EXPECT_EQ(back.width, 9);
        EXPECT_EQ(back.height, 4);
        EXPECT_EQ(back.pixels, src.pixels);
    }
}

// Quality must steer size: 10 gives fewer bytes than the default and 98 more, so the default lies
// strictly between them.
TEST(ImageCodec, JpegEncodingFollowsQuality) {
    const RgbaImage src = Pattern(32, 24, true);
    std::vector<uint8_t> low, standard, high;
    ASSERT_TRUE(EncodeImage(src, ImageType::Jpeg, low, 10).ok);
    ASSERT_TRUE(EncodeImage(src, ImageType::Jpeg, standard).ok);
    ASSERT_TRUE(EncodeImage(src, ImageType::Jpeg, high, 98).ok);
    EXPECT_LT(low.size(), standard.size());
    EXPECT_LT(standard.size(), high.size());

    RgbaImage back;
    ASSERT_TRUE(DecodeImage(high, ImageType::Jpeg, back).ok);
    ASSERT_EQ(back.width, 32);
    ASSERT_EQ(back.height, 24);
    // worst holds the largest colour-channel error over every pixel, which must stay within 12 at
    // quality 98.
    int worst = 0;
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            const Rgba a = PixelOf(src, x, y), b = PixelOf(back, x, y);
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(a[size_t(c)]) - int(b[size_t(c)])));
            EXPECT_EQ(b[3], 255); // JPEG has no alpha
        }
    EXPECT_LE(worst, 12);

    std::vector<uint8_t> out;
    // Quality 0 and 101 are refused, encoding to GIF fails, and an empty picture cannot be
    // encoded.
    EXPECT_FALSE(EncodeImage(src, ImageType::Jpeg, out, 0).ok);
    EXPECT_FALSE(EncodeImage(src, ImageType::Jpeg, out, 101).ok);
    EXPECT_FALSE(EncodeImage(src, ImageType::Gif, out).ok);
    EXPECT_FALSE(EncodeImage(RgbaImage{}, ImageType::Bmp, out).ok);
}

TEST(ImageCodec, SavedFilesDecodeBack) {
    TempDir dir;
    const RgbaImage src = Pattern(7, 5, false);
    // Each file is read back with ImageType::Unknown, so the type must come from the bytes, and
    // ProbeImage must report the type that was saved.
    for (ImageType type : {ImageType::Bmp, ImageType::Jpeg}) {
        SCOPED_TRACE(ImageTypeName(type));
        const std::string path = (dir / (std::string("out.") + ImageTypeName(type))).string();
        ASSERT_TRUE(SaveImageFile(src, path, type).ok);
        RgbaImage back;
        const ImageStatus st = DecodeImageFile(path, ImageType::Unknown, back);
        ASSERT_TRUE(st.ok) << st.error;
        EXPECT_EQ(back.width, 7);
        EXPECT_EQ(back.height, 5);
        ImageInfo info;
        const std::vector<uint8_t> bytes = ReadFileBytes(path);
        ASSERT_TRUE(ProbeImage(bytes.data(), bytes.size(), ImageType::Unknown, info).ok);
        EXPECT_EQ(info.type, type);
    }
    RgbaImage none;
    // A missing file fails with an error naming the path. Saving into a folder that does not exist
    // fails as well.
    const ImageStatus missing = DecodeImageFile((dir / "missing.png").string(), ImageType::Png, none);
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("missing.png"), std::string::npos);
    EXPECT_FALSE(SaveImageFile(src, (dir / "no" / "folder.bmp").string(), ImageType::Bmp).ok);
}

} // namespace
} // namespace tarnel::test

// Damaged pictures: cut short, bytes flipped, sizes that the data cannot
// hold. Each must give an error (or, for flipped bytes, at most a picture of
// a sane size), never a crash or a huge allocation.
#include <gtest/gtest.h>
#include <png.h>

#include "image_fixtures.h"
#include "platform/image_codec.h"

namespace tarnel::test {
namespace {

// One well-formed picture that every damage test starts from, with a name for traces.
struct Sample {
    const char* name;
    std::vector<uint8_t> bytes;
    size_t slack; // trailing bytes a decoder may do without (row padding, GIF trailer)
};

// Each BMP reuses the same BmpLayout, so later ones keep the 5x4 size set first. The 32-bit one
// adds a 108-byte header whose four masks include alpha in the top byte.
std::vector<Sample> Samples() {
    std::vector<Sample> s;
    {
        BmpLayout b;
        b.bits = 8;
        b.width = 5;
        b.height = 4;
        b.palette = TestPalette(256);
        // A 5-pixel row at 8 bits is 5 bytes padded to 8, hence 3 bytes of slack.
        s.push_back({"bmp8", MakeBmp(b, [](int32_t x, int32_t y) { return uint32_t(x * 9 + y); }), 3});
        b.bits = 24;
        b.palette.clear();
        // At 24 bits a row is 15 bytes padded to 16, hence 1 byte of slack. At 32 bits it is 20
        // bytes, so there is none.
        s.push_back({"bmp24", MakeBmp(b, [](int32_t x, int32_t y) { return uint32_t(x * 0x10203 + y); }), 1});
        b.bits = 32;
        b.headerSize = 108;
        b.compression = 3;
        b.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
        s.push_back(
            {"bmp32_bitfields", MakeBmp(b, [](int32_t x, int32_t y) { return uint32_t(x * 0x1020304 + y); }), 0});
    }
    {
        PngLayout p;
        p.width = 9;
        p.height = 6;
        p.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        s.push_back(
            {"png_rgba", MakePng(p, [](uint32_t x, uint32_t y, int c) { return uint16_t(x * 20 + y * c); }), 0});
        p.colorType = PNG_COLOR_TYPE_PALETTE;
        p.interlaced = true;
        p.palette = TestPalette(32);
        p.paletteAlpha = true;
        s.push_back({"png_palette_interlaced",
                     MakePng(p, [](uint32_t x, uint32_t y, int) { return uint16_t((x + y) % 32); }), 0});
    }
    {
        GifLayout g;
        g.screenWidth = g.width = 9;
        g.screenHeight = g.height = 11;
        g.interlaced = true;
        g.transparent = 1;
        g.palette = TestPalette(8);
        s.push_back({"gif_interlaced", MakeGif(g, [](int x, int y) { return uint8_t((x * y) % 8); }), 1});
    }
    {
        JpegLayout j;
        s.push_back({"jpeg_baseline", MakeJpeg(j, Gradient), 0});
        j.progressive = true;
        j.width = 12;
        s.push_back({"jpeg_progressive", MakeJpeg(j, Gradient), 0});
    }
    return s;
}

// Holds damaged input to its promise: a failure carries a message and leaves image empty. A
// success has sides from 1 to kMaxImageDimension and exactly four bytes per pixel.
void ExpectSane(const ImageStatus& st, const RgbaImage& image) {
    if (!st.ok) {
        EXPECT_FALSE(st.error.empty());
        EXPECT_TRUE(image.Empty());
        return;
    }
    EXPECT_GT(image.width, 0);
    EXPECT_GT(image.height, 0);
    EXPECT_LE(image.width, kMaxImageDimension);
    EXPECT_LE(image.height, kMaxImageDimension);
    EXPECT_EQ(image.pixels.size(), size_t(image.width) * size_t(image.height) * 4);
}

// Every untouched sample must decode, so a failure in the tests below comes from the damage and
// not from the fixture.
TEST(ImageCorrupt, SamplesDecodeWhole) {
    for (const Sample& s : Samples()) {
        RgbaImage image;
        const ImageStatus st = DecodeImage(s.bytes, ImageType::Unknown, image);
        EXPECT_TRUE(st.ok) << s.name << ": " << st.error;
    }
}

TEST(ImageCorrupt, EveryCutShortCopyFails) {
    for (const Sample& s : Samples()) {
        SCOPED_TRACE(s.name);
        // Each cut drops at least slack + 1 bytes: for bmp8 the longest copy tried is size - 4.
        for (size_t len = 0; len + s.slack < s.bytes.size(); ++len) {
            // A copy of exactly len bytes, so the sanitizers see any read past it.
            const std::vector<uint8_t> cut(s.bytes.begin(), s.bytes.begin() + std::ptrdiff_t(len));
            RgbaImage image;
            const ImageStatus st = DecodeImage(cut.data(), cut.size(), ImageType::Unknown, image);
            EXPECT_FALSE(st.ok) << "decoded from " << len << " of " << s.bytes.size() << " bytes";
            EXPECT_TRUE(image.Empty());
            // ProbeImage's result is ignored; it only has to get through a cut copy without
            // crashing.
            ImageInfo info;
            (void)ProbeImage(cut.data(), cut.size(), ImageType::Unknown, info);
        }
    }
}

TEST(ImageCorrupt, FlippedBytesNeverCrash) {
    for (const Sample& s : Samples()) {
        SCOPED_TRACE(s.name);
        for (size_t i = 0; i < s.bytes.size(); ++i) {
            // Each byte is inverted whole, then separately in its lowest and highest bit, giving
            // three damaged copies per position. Success is allowed here, so only ExpectSane
            // applies.
            for (uint8_t mask : {uint8_t(0xFF), uint8_t(0x01), uint8_t(0x80)}) {
                std::vector<uint8_t> bad = s.bytes;
                bad[i] ^= mask;
                RgbaImage image;
                const ImageStatus st = DecodeImage(bad, ImageType::Unknown, image);
                ExpectSane(st, image);
                ImageInfo info;
                (void)ProbeImage(bad.data(), bad.size(), ImageType::Unknown, info);
            }
        }
    }
}

// These write a header field in place in big- or little-endian order. The index at plus the
// field's width must lie inside b.
void PutBe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}
void PutBe16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}
void PutLe16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void PutLe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
// Returns the offset of the first 0xFF byte followed by second, or b.size() when there is none.
size_t FindMarker(const std::vector<uint8_t>& b, uint8_t second) {
    for (size_t i = 0; i + 1 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == second) return i;
    return b.size();
}

// A header patched to claim a size the file cannot hold, plus a fragment the error text must
// contain.
struct HugeCase {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
};

std::vector<HugeCase> HugeCases() {
    std::vector<HugeCase> cases;
    BmpLayout b;
    b.width = 2;
    b.height = 2;
    // A 2x2 BMP whose width and height fields, the little-endian words at offsets 18 and 22, are
    // rewritten below.
    const std::vector<uint8_t> bmp = MakeBmp(b, [](int32_t, int32_t) { return 0u; });
    {
        std::vector<uint8_t> x = bmp;
        PutLe32(x, 18, 8000);
        PutLe32(x, 22, 8000);
        // 8000 x 8000 claims 64 million pixels in the 70 bytes of this file. The error must
        // mention bytes, so the claim is weighed against the data present.
        cases.push_back({"bmp_8000_square_in_70_bytes", x, "bytes"});
        // x is edited in place, so each case starts from the fields of the one before it.
        PutLe32(x, 18, 70000);
        PutLe32(x, 22, 1);
        cases.push_back({"bmp_wider_than_limit", x, "limit"});
        PutLe32(x, 18, 1);
        // A negative height marks a top-down BMP. -70000 is stored in two's complement, and its
        // size must still meet the limit check.
        PutLe32(x, 22, uint32_t(-70000));
        cases.push_back({"bmp_top_down_taller_than_limit", x, "limit"});
        // 0x80000000 read as a signed height is INT32_MIN, whose magnitude has no int32_t value.
        // The expected error is the limit one.
        PutLe32(x, 22, 0x80000000u);
        cases.push_back({"bmp_height_int_min", x, "limit"});
        PutLe32(x, 18, 0);
        PutLe32(x, 22, 5);
        cases.push_back({"bmp_zero_width", x, "no pixels"});
    }
    {
        // 1-bit rows of a large square fit few bytes; the data still must exist.
        BmpLayout one;
        one.bits = 1;
        one.width = 2;
        one.height = 2;
        one.palette = TestPalette(2);
        std::vector<uint8_t> x = MakeBmp(one, [](int32_t, int32_t) { return 1u; });
        // At 1 bit a 4000-pixel row is 500 bytes, already a multiple of four, so 4000 rows need
        // 2,000,000 bytes that the file does not have.
        PutLe32(x, 18, 4000);
        PutLe32(x, 22, 4000);
        cases.push_back({"bmp_1bit_large_in_few_bytes", x, "bytes"});
    }
    PngLayout p;
    p.width = 4;
    p.height = 4;
    const std::vector<uint8_t> png = MakePng(p, [](uint32_t, uint32_t, int) { return uint16_t(7); });
    {
        std::vector<uint8_t> x = png;
        // IHDR's width and height are at offsets 16 and 20, after the 8-byte signature and the
        // chunk length. FixPngChunkCrc is given offset 12, where the chunk type begins, after each
        // edit.
        PutBe32(x, 16, 8000);
        PutBe32(x, 20, 8000);
        FixPngChunkCrc(x, 12);
        cases.push_back({"png_8000_square_in_tiny_idat", x, "bytes can hold"});
        PutBe32(x, 16, 100000);
        PutBe32(x, 20, 1);
        FixPngChunkCrc(x, 12);
        cases.push_back({"png_wider_than_limit", x, "IHDR"});
    }
    JpegLayout j;
    j.width = 8;
    j.height = 8;
    const std::vector<uint8_t> jpeg = MakeJpeg(j, Gradient);
    {
        std::vector<uint8_t> x = jpeg;
        // The 0xFFC0 frame header holds height at sof + 5 and width at sof + 7, after the marker,
        // the length and the precision byte.
        const size_t sof = FindMarker(x, 0xC0);
        PutBe16(x, sof + 5, 8000);
        PutBe16(x, sof + 7, 8000);
        cases.push_back({"jpeg_8000_square_in_tiny_data", x, "bytes"});
        PutBe16(x, sof + 5, 1);
        // Height 1 with width 65535 must fail with libjpeg's dimension error.
        PutBe16(x, sof + 7, 65535);
        cases.push_back({"jpeg_wider_than_libjpeg_allows", x, "dimension"});
    }
    GifLayout g;
    g.screenWidth = g.width = 2;
    g.screenHeight = g.height = 2;
    g.palette = TestPalette(2);
    const std::vector<uint8_t> gif = MakeGif(g, [](int, int) { return uint8_t(1); });
    {
        // 0x2C opens the image descriptor. The frame's left and top are at desc + 1 and + 3, its
        // width and height at + 5 and + 7. The screen size is at file offsets 6 and 8.
        const size_t desc = 13 + 3 * 2; // header, screen, 2-entry table
        EXPECT_EQ(gif[desc], 0x2C);
        std::vector<uint8_t> x = gif;
        PutLe16(x, desc + 5, 8000);
        PutLe16(x, desc + 7, 8000);
        cases.push_back({"gif_frame_8000_square", x, "bytes"});
        x = gif;
        PutLe16(x, 6, 16000);
        PutLe16(x, 8, 16000);
        cases.push_back({"gif_screen_16000_square", x, "limit"});
        // This edits the 16000-square copy further; x is only reset from gif where it is
        // reassigned.
        PutLe16(x, 6, 3000);
        PutLe16(x, 8, 3000);
        cases.push_back({"gif_screen_3000_square_in_tiny_file", x, "bytes"});
        x = gif;
        // A frame at left 65000 and 1000 wide ends at 66000, past the limit, though each field
        // alone fits 16 bits.
        PutLe16(x, desc + 1, 65000);
        PutLe16(x, desc + 5, 1000);
        cases.push_back({"gif_frame_placed_past_the_limit", x, "limit"});
        x = gif;
        PutLe16(x, desc + 5, 0);
        cases.push_back({"gif_frame_zero_width", x, "no pixels"});
    }
    return cases;
}

// Each case must fail with its message and leave pixels empty. ProbeImage must refuse it too and
// leave info.width at 0.
TEST(ImageCorrupt, SizesTheDataCannotHoldAreRefusedBeforeDecoding) {
    for (const HugeCase& c : HugeCases()) {
        SCOPED_TRACE(c.name);
        RgbaImage image;
        const ImageStatus st = DecodeImage(c.bytes, ImageType::Unknown, image);
        EXPECT_FALSE(st.ok);
        EXPECT_NE(st.error.find(c.message), std::string::npos) << st.error;
        EXPECT_TRUE(image.pixels.empty());
        ImageInfo info;
        EXPECT_FALSE(ProbeImage(c.bytes.data(), c.bytes.size(), ImageType::Unknown, info).ok);
        EXPECT_EQ(info.width, 0);
    }
}

} // namespace
} // namespace tarnel::test

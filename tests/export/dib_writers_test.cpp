// The BMP and PNG writers of DibImage, read back by our BMP reader and by
// libpng itself.
#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "engine/images/dib_bmp_writer.h"
#include "engine/images/dib_png_writer.h"
#include "platform/image_codec.h"
#include "support/test_support.h"

namespace tarnel {
namespace {

using test::ReadFileBytes;
using test::TempDir;

// A PNG as libpng reads it, with no transformations.
struct PngContents {
    // colorType starts at -1 so that a PNG that was never read is not mistaken for type 0.
    uint32_t width = 0, height = 0;
    int bitDepth = 0, colorType = -1;
    std::vector<png_color> palette;
    bool hasTrns = false;
    std::vector<std::vector<uint8_t>> rows;
};

// A cursor over the encoded bytes that ReadInput advances as libpng asks for data.
struct PngInput {
    const std::vector<uint8_t>* bytes;
    size_t pos;
};

// This is the libpng read callback. The check is written as n > size − pos so that it cannot
// overflow, since pos only moves after a read passes. png_error jumps back to ReadPng's setjmp.
void ReadInput(png_structp png, png_bytep dst, size_t n) {
    auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
    if (n > in->bytes->size() - in->pos) png_error(png, "short");
    std::memcpy(dst, in->bytes->data() + in->pos, n);
    in->pos += n;
}

// Plain locals only between setjmp and the library calls.
bool ReadPng(const std::vector<uint8_t>& bytes, PngContents& out) {
    PngInput input{&bytes, 0};
    // With no error handlers given, libpng reports errors by long-jumping to png_jmpbuf. The
    // setjmp below must therefore be armed before any call that can fail.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // A nonzero return means a png_error fired after this point. Both structs are freed and the
    // read counts as failed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // The read function has to be installed before png_read_info pulls the signature and header.
    png_set_read_fn(png, &input, ReadInput);
    png_read_info(png, info);
    out.width = png_get_image_width(png, info);
    out.height = png_get_image_height(png, info);
    out.bitDepth = png_get_bit_depth(png, info);
    out.colorType = png_get_color_type(png, info);
    png_colorp plte = nullptr;
    int count = 0;
    // Only palette images carry a PLTE chunk; for the others the palette stays empty.
    if (png_get_PLTE(png, info, &plte, &count)) out.palette.assign(plte, plte + count);
    out.hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // One buffer is made per row, sized by png_get_rowbytes. With no transformations requested
    // this is width × channels at 8 bits per channel.
    out.rows.assign(out.height, std::vector<uint8_t>(png_get_rowbytes(png, info)));
    for (auto& row : out.rows) png_read_row(png, row.data(), nullptr);
    // png_read_end consumes the chunks after the image data, so the whole stream is walked before
    // success is reported.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// At 8 bits each pixel gets its own index x + y × w, so a 3 × 2 image uses 0..5. Other depths get
// channel values derived from the coordinates, wrapped to a byte by the casts.
DibImage Filled(int32_t w, int32_t h, int bits) {
    DibImage dib;
    EXPECT_TRUE(dib.Create(w, h, bits));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            dib.SetPixel(x, y,
                         bits == 8 ? uint32_t(x + y * w)
                                   : DibColor(uint8_t(x * 40), uint8_t(y * 60), uint8_t(x + y), uint8_t(x * 50 + y)));
    return dib;
}

// A BMP is expected to be the file header, the info header at offset 14, 1024 palette bytes for
// 8-bit images starting at offset 54, then the pixels exactly as stored. A 3 × 2 image at 24 bits
// gives 54 + 24 = 78 bytes.
TEST(DibBmpWriter, FileIsHeadersPaletteAndRows) {
    for (int bits : {8, 24, 32}) {
        SCOPED_TRACE(bits);
        const DibImage dib = Filled(3, 2, bits);
        const std::vector<uint8_t> bmp = EncodeDibBmp(dib);
        const size_t paletteBytes = bits == 8 ? 1024 : 0;
        ASSERT_EQ(bmp.size(), 54 + paletteBytes + dib.ImageSize());
        EXPECT_TRUE(std::equal(dib.FileHeader().begin(), dib.FileHeader().end(), bmp.begin()));
        EXPECT_TRUE(std::equal(dib.InfoHeader().begin(), dib.InfoHeader().end(), bmp.begin() + 14));
        EXPECT_TRUE(
            std::equal(dib.Palette().begin(), dib.Palette().begin() + std::ptrdiff_t(paletteBytes), bmp.begin() + 54));
        EXPECT_TRUE(
            std::equal(dib.Pixels().begin(), dib.Pixels().end(), bmp.begin() + 54 + std::ptrdiff_t(paletteBytes)));
    }
}

TEST(DibBmpWriter, DecodesBackToTheStoredColours) {
    for (int bits : {8, 24, 32}) {
        SCOPED_TRACE(bits);
        DibImage dib = Filled(5, 3, bits);
        // A 5 × 3 colour-mapped image uses indices 0..14, so these 15 entries cover every pixel.
        // Their fourth byte is set to 0 on purpose.
        if (bits == 8)
            for (int i = 0; i < 15; ++i)
                dib.SetPaletteEntry(i, DibColor(uint8_t(i * 16), uint8_t(255 - i), uint8_t(i * 3), 0));
        RgbaImage image;
        const ImageStatus st = DecodeImage(EncodeDibBmp(dib), ImageType::Bmp, image);
        ASSERT_TRUE(st.ok) << st.error;
        ASSERT_EQ(image.width, 5);
        ASSERT_EQ(image.height, 3);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 5; ++x) {
                uint32_t c = dib.GetPixel(x, y);
                // The expectation forces alpha to 0xFF for palette and 24-bit images, so the
                // decoder must give full alpha whatever the palette's fourth byte is. Only 32-bit
                // images keep their stored alpha.
                if (bits == 8) c = dib.PaletteEntry(int(c)) | 0xFF000000u;
                else if (bits == 24) c |= 0xFF000000u;
                const uint8_t* p = image.PixelAt(x, y);
                EXPECT_EQ(DibColor(p[0], p[1], p[2], p[3]), c) << x << "," << y;
            }
    }
}

TEST(DibBmpWriter, ResultCodesAndMissingFolders) {
    TempDir dir;
    const DibImage dib = Filled(3, 1, 8);
    const std::string nested = (dir / "a" / "b" / "c" / "out.bmp").string();
    // The missing folders a/b/c are made first, and the file written holds exactly EncodeDibBmp's
    // bytes.
    EXPECT_EQ(WriteDibBmp(dib, nested), BmpWriteResult::Written);
    EXPECT_EQ(ReadFileBytes(nested), EncodeDibBmp(dib));

    test::WriteFileBytes(dir / "file", {1});
    // A path that passes through a regular file cannot be opened.
    EXPECT_EQ(WriteDibBmp(dib, (dir / "file" / "out.bmp").string()), BmpWriteResult::CannotOpen);
    // An empty image is refused before any file is created.
    EXPECT_EQ(WriteDibBmp(DibImage{}, (dir / "empty.bmp").string()), BmpWriteResult::CannotOpen);
    EXPECT_FALSE(std::filesystem::exists(dir / "empty.bmp"));
    // /dev/full opens but fails every write, which exercises the short-write result separately
    // from the open failure.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_EQ(WriteDibBmp(dib, "/dev/full"), BmpWriteResult::ShortWrite);
    }
}

TEST(DibPngWriter, ColourTypeAndRowsFollowTheDepth) {
    for (int bits : {8, 24, 32}) {
        SCOPED_TRACE(bits);
        DibImage dib = Filled(4, 3, bits);
        // Palette entries get an alpha of 77, yet the check below expects no tRNS chunk, so
        // palette alpha is not exported.
        for (int i = 0; i < 12 && bits == 8; ++i)
            dib.SetPaletteEntry(i, DibColor(uint8_t(i * 20), uint8_t(i), uint8_t(200 - i), 77));
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(EncodeDibPng(dib, bytes));
        PngContents png;
        ASSERT_TRUE(ReadPng(bytes, png));
        EXPECT_EQ(png.width, 4u);
        EXPECT_EQ(png.height, 3u);
        EXPECT_EQ(png.bitDepth, 8);
        EXPECT_EQ(png.colorType, bits == 8    ? PNG_COLOR_TYPE_PALETTE
                                 : bits == 24 ? PNG_COLOR_TYPE_RGB
                                              : PNG_COLOR_TYPE_RGB_ALPHA);
        EXPECT_FALSE(png.hasTrns);
        if (bits == 8) {
            // All 256 entries; those past the colour table stay white.
            ASSERT_EQ(png.palette.size(), 256u);
            // Entry 5 was set to (5 × 20, 5, 200 − 5), which gives red 100, green 5 and blue 195.
            EXPECT_EQ(png.palette[5].red, 100);
            EXPECT_EQ(png.palette[5].green, 5);
            EXPECT_EQ(png.palette[5].blue, 195);
            for (size_t i = 12; i < 256; ++i)
                ASSERT_TRUE(png.palette[i].red == 255 && png.palette[i].green == 255 && png.palette[i].blue == 255)
                    << i;
        }
        // A PNG row holds one index byte per pixel at 8 bits, 3 bytes for RGB and 4 for RGBA.
        const int channels = bits == 8 ? 1 : bits / 8;
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 4; ++x) {
                // PNG rows run top first, so row y must match GetPixel(x, y) even though the DIB
                // stores rows bottom-up.
                const uint8_t* p = png.rows[size_t(y)].data() + size_t(x) * size_t(channels);
                const uint32_t c = dib.GetPixel(x, y);
                if (bits == 8) {
                    EXPECT_EQ(p[0], c);
                } else {
                    // The low byte of a DibColor is red and the high byte alpha, matching the
                    // PNG's R, G, B, A order.
                    EXPECT_EQ(p[0], uint8_t(c));
                    EXPECT_EQ(p[1], uint8_t(c >> 8));
                    EXPECT_EQ(p[2], uint8_t(c >> 16));
                    if (bits == 32) {
                        EXPECT_EQ(p[3], uint8_t(c >> 24));
                    }
                }
            }
    }
}

// Without the premultiplied flag the bytes pass through unchanged. With it, each colour channel is
// divided by alpha: 64 at alpha 128 becomes 128, and 32 becomes 64. Alpha 0 turns the colour to 0,
// and alpha 255 changes nothing.
TEST(DibPngWriter, PremultipliedColoursAreUndone) {
    DibImage dib;
    ASSERT_TRUE(dib.Create(3, 1, 32));
    dib.SetPixel(0, 0, DibColor(64, 0, 32, 128));
    dib.SetPixel(1, 0, DibColor(9, 9, 9, 0));
    dib.SetPixel(2, 0, DibColor(10, 20, 30, 255));
    std::vector<uint8_t> straight, undone;
    ASSERT_TRUE(EncodeDibPng(dib, straight));
    dib.SetPremultipliedAlpha(true);
    ASSERT_TRUE(EncodeDibPng(dib, undone));

    PngContents a, b;
    ASSERT_TRUE(ReadPng(straight, a));
    ASSERT_TRUE(ReadPng(undone, b));
    EXPECT_EQ(a.rows[0], (std::vector<uint8_t>{64, 0, 32, 128, 9, 9, 9, 0, 10, 20, 30, 255}));
    EXPECT_EQ(b.rows[0], (std::vector<uint8_t>{128, 0, 64, 128, 0, 0, 0, 0, 10, 20, 30, 255}));

    // Palette entries are unpremultiplied too. 50/100 rounds 127.5 up to 128 and 100/100 gives
    // 255. No tRNS is written, so the entry's alpha is dropped.
    DibImage mapped;
    ASSERT_TRUE(mapped.Create(1, 1, 8));
    mapped.SetPaletteEntry(0, DibColor(50, 100, 0, 100));
    mapped.SetPremultipliedAlpha(true);
    ASSERT_TRUE(EncodeDibPng(mapped, undone));
    ASSERT_TRUE(ReadPng(undone, b));
    EXPECT_EQ(b.palette[0].red, 128);
    EXPECT_EQ(b.palette[0].green, 255);
    EXPECT_EQ(b.palette[0].blue, 0);
    EXPECT_FALSE(b.hasTrns);
}

TEST(DibPngWriter, WritesFilesIntoNewFoldersAndReportsFailure) {
    TempDir dir;
    const DibImage dib = Filled(6, 5, 32);
    const std::string nested = (dir / "x" / "y" / "out.png").string();
    ASSERT_TRUE(WriteDibPng(dib, nested));
    std::vector<uint8_t> inMemory;
    ASSERT_TRUE(EncodeDibPng(dib, inMemory));
    // The file written must hold the same bytes as encoding in memory.
    EXPECT_EQ(ReadFileBytes(nested), inMemory);
    RgbaImage decoded;
    ASSERT_TRUE(DecodeImageFile(nested, ImageType::Png, decoded).ok);
    EXPECT_EQ(decoded.width, 6);

    test::WriteFileBytes(dir / "file", {1});
    EXPECT_FALSE(WriteDibPng(dib, (dir / "file" / "out.png").string()));
    // An empty image fails both as a file and in memory, and a path under a regular file fails
    // too.
    EXPECT_FALSE(WriteDibPng(DibImage{}, (dir / "empty.png").string()));
    std::vector<uint8_t> none;
    EXPECT_FALSE(EncodeDibPng(DibImage{}, none));
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_FALSE(WriteDibPng(dib, "/dev/full"));
    }
}

} // namespace
} // namespace tarnel

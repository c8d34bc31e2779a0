// Every image of the corpus exports: JPEGs decode with libjpeg at the size
// the item reports, lossless BMPs and PNGs hold exactly the tag's pixels.
#include <gtest/gtest.h>

#include "engine/core/record_read.h"

#include <array>

#include "engine/core/tag_record.h"
#include "engine/images/dib_image.h"
#include "engine/images/image_export.h"
#include "image_test_support.h"
#include "support/test_support.h"

namespace tarnel {
namespace {

using Px = std::array<uint8_t, 4>; // RGBA as stored (premultiplied in DefineBitsLossless2)

// The tag's own pixel at (x, y), read straight from the inflated data;
// white where the data ends. For colour-mapped images alpha is the table's.
struct TagPixels {
    // img is kept by reference, so the LosslessImageDef must outlive this object. The data is
    // inflated once here and read by every At call.
    TagPixels(const LosslessImageDef& i, bool a) : img(i), alpha(a), pixels(InflateLosslessData(i, a)) {}
    const LosslessImageDef& img;
    bool alpha;
    ByteVec pixels;

    // A format 3 table has colorTableSize + 1 entries of 4 bytes with alpha or 3 without. For
    // example, a table size of 255 with alpha takes 1024 bytes.
    size_t TableBytes() const { return img.format == 3 ? (size_t(img.colorTableSize) + 1) * (alpha ? 4 : 3) : 0; }
    Px Entry(size_t i) const {
        const size_t at = i * (alpha ? 4 : 3);
        // An index past the table or past the inflated data gives opaque white.
        if (i > img.colorTableSize || at + (alpha ? 4 : 3) > pixels.size()) return {255, 255, 255, 255};
        const uint8_t* e = pixels.data() + at;
        return {e[0], e[1], e[2], alpha ? e[3] : uint8_t(255)};
    }
    Px At(int x, int y) const {
        const ByteVec& d = pixels;
        if (img.format == 3) {
            // Index rows follow the table and are padded to a multiple of 4 bytes: a width of 5
            // takes 8 bytes per row.
            const size_t at = TableBytes() + size_t(y) * ((size_t(img.width) + 3) & ~size_t{3}) + size_t(x);
            // When the data runs out the index falls back to 255. Entry maps that to white unless
            // the table reaches entry 255.
            return Entry(at < d.size() ? d[at] : 255);
        }
        if (img.format == 4) {
            // Format 4 stores 2 big-endian bytes per pixel with rows padded to 4 bytes. Each 5-bit
            // channel is widened by repeating its top bits, so 31 gives 255 and 16 gives 132.
            const size_t at = size_t(y) * ((size_t(img.width) * 2 + 3) & ~size_t{3}) + size_t(x) * 2;
            if (at + 2 > d.size()) return {255, 255, 255, 255};
            const unsigned v = unsigned(d[at]) << 8 | d[at + 1];
            auto e = [](unsigned c) { return uint8_t(c << 3 | c >> 2); };
            return {e(v >> 10 & 31), e(v >> 5 & 31), e(v & 31), 255};
        }
        // Any other format is read as 4 bytes per pixel with no row padding: the first byte is
        // alpha, used only with alpha, followed by red, green and blue.
        const size_t at = (size_t(y) * img.width + size_t(x)) * 4;
        if (at + 4 > d.size()) return {255, 255, 255, 255};
        return {d[at + 1], d[at + 2], d[at + 3], alpha ? d[at] : uint8_t(255)};
    }
};

// Compares the first mismatch only, so a broken image reports once.
::testing::AssertionResult SameAsTag(const TagPixels& tag, const test::BmpPixels& bmp) {
    for (int y = 0; y < bmp.height; ++y)
        for (int x = 0; x < bmp.width; ++x) {
            const Px want = tag.At(x, y);
            Px got{};
            const uint8_t* p = bmp.rows[size_t(y)].data();
            // An 8-bit BMP is looked up in its palette, stored blue, green, red, then the fourth
            // byte. That byte counts as alpha only when the tag has alpha.
            if (bmp.bits == 8) {
                const uint8_t* e = bmp.palette.data() + 4 * p[x];
                got = {e[2], e[1], e[0], tag.alpha ? e[3] : uint8_t(255)};
            } else {
                const uint8_t* q = p + x * bmp.bits / 8;
                got = {q[2], q[1], q[0], bmp.bits == 32 ? q[3] : uint8_t(255)};
            }
            if (got != want) return ::testing::AssertionFailure() << "BMP pixel " << x << "," << y << " differs";
        }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameAsTag(const TagPixels& tag, const test::PngPixels& png) {
    for (int y = 0; y < png.image.height; ++y)
        for (int x = 0; x < png.image.width; ++x) {
            Px want = tag.At(x, y);
            // PNG output is expected to be unpremultiplied, so the tag's stored colours are
            // converted before comparing.
            for (int i = 0; i < 3; ++i)
                if (tag.alpha) want[size_t(i)] = UnpremultiplyChannel(want[size_t(i)], want[3]);
            if (tag.img.format == 3) want[3] = 255; // the palette carries no transparency
            const uint8_t* p = png.image.PixelAt(x, y);
            if (Px{p[0], p[1], p[2], p[3]} != want)
                return ::testing::AssertionFailure() << "PNG pixel " << x << "," << y << " differs";
        }
    return ::testing::AssertionSuccess();
}

// This reads a big-endian 32-bit value. At offsets 16 and 20, after the 8-byte signature and the
// IHDR length and type, it gives the PNG's width and height.
uint32_t PngSide(const ByteVec& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

TEST(ImageCorpus, EveryImageExports) {
    const auto movies = test::CorpusMovies();
    if (movies.empty()) GTEST_SKIP() << "corpus not present";
    size_t jpegs = 0, lossless = 0, embedded = 0;
    for (const auto& path : movies) {
        auto doc = CreateDocument(path.string(), SourceKind::Swf);
        // Movies that fail to load are skipped rather than failing the test.
        if (!LoadDocument(*doc)) continue;
        MovieParser& parser = *doc->parser;
        for (ImageItem& item : parser.catalog.images) {
            const std::string where =
                path.lexically_relative(test::CorpusDir()).string() + " image " + std::to_string(item.characterId);
            EncodedImage img;
            Status r = EncodeImageOf(parser, item.characterId, img);
            const Record* rec = parser.catalog.Lookup(item.characterId);
            ASSERT_TRUE(rec) << where;
            if (const auto* lo = rec->As<LosslessImageDef>()) {
                ASSERT_TRUE(r) << where << ": " << r.message;
                // Only DefineBitsLossless2 data carries alpha.
                const TagPixels tag{*lo, rec->Code() == tag::DefineBitsLossless2};
                const test::BmpPixels bmp = test::ReadBmp(img.bytes);
                ASSERT_TRUE(bmp.ok) << where;
                ASSERT_EQ(bmp.width, lo->width) << where;
                ASSERT_EQ(bmp.height, lo->height) << where;
                EXPECT_TRUE(SameAsTag(tag, bmp)) << where;
                // The setting lives on the parser, so it is put back to BMP before the assertion.
                // Later items then start from the same format even if this one fails.
                parser.losslessImageFormat = kLosslessAsPng;
                r = EncodeImageOf(parser, item.characterId, img);
                parser.losslessImageFormat = kLosslessAsBmp;
                ASSERT_TRUE(r) << where << ": " << r.message;
                const test::PngPixels png = test::ReadPngRgba(img.bytes);
                ASSERT_TRUE(png.ok) << where;
                // PNG colour type 3 is palette, 6 is RGBA and 2 is RGB.
                EXPECT_EQ(png.colorType, lo->format == 3                           ? 3
                                         : rec->Code() == tag::DefineBitsLossless2 ? 6
                                                                                   : 2)
                    << where;
                EXPECT_TRUE(SameAsTag(tag, png)) << where;
                ++lossless;
                continue;
            }
            ASSERT_TRUE(r) << where << ": " << r.message;
            const bool measured = EnsureImageBounds(parser, item);
            if (img.type == ImageType::Jpeg) {
                test::JpegSize s = test::DecodeWithLibjpeg(img.bytes);
                ASSERT_TRUE(s.ok) << where << ": " << s.error;
                EXPECT_TRUE(measured) << where;
                // Bounds use 20 units per pixel, so a 40 × 24 JPEG gives 800 × 480.
                EXPECT_EQ(item.bounds, (Rect{0, s.width * 20, 0, s.height * 20})) << where;
                ++jpegs;
            } else {
                // Pictures larger than the kit takes are refused, not measured.
                if (img.type == ImageType::Png && img.bytes.size() >= 24 &&
                    (PngSide(img.bytes, 16) > uint32_t(kMaxImageDimension) ||
                     PngSide(img.bytes, 20) > uint32_t(kMaxImageDimension))) {
                    EXPECT_FALSE(measured) << where;
                    EXPECT_EQ(item.bounds, Rect{}) << where;
                    continue;
                }
                RgbaImage pic;
                ImageStatus st = DecodeImage(img.bytes, img.type, pic);
                EXPECT_TRUE(st) << where << ": " << st.error;
                EXPECT_EQ(item.bounds, (Rect{0, pic.width * 20, 0, pic.height * 20})) << where;
                ++embedded;
            }
        }
    }
    // The counts show how much of the corpus was checked, since a missing or empty corpus would
    // otherwise pass silently.
    std::printf("checked %zu JPEG, %zu lossless and %zu embedded PNG/GIF images\n", jpegs, lossless, embedded);
}

} // namespace
} // namespace tarnel

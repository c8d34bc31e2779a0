// Export of image items on movies built in code: DefineBits with and without
// tables, JPEG3 without its alpha, pictures inside JPEG2, the bitmap
// variant, bounds measured on request, and the files the writers make.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/tag_record.h"
#include "engine/images/image_export.h"
#include "engine/images/image_jpeg_data.h"
#include "image_test_support.h"
#include "support/test_support.h"

namespace tarnel {
namespace {

using test::Bytes;
namespace fs = std::filesystem;

class ImageExport : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture encodes a 40 × 24 pattern as JPEG and splits it into a tables part and an
        // image part, which the DefineBits cases store separately.
        jpeg_ = test::EncodeAs(test::Pattern(40, 24), ImageType::Jpeg);
        ASSERT_FALSE(jpeg_.empty());
        test::SplitJpeg(jpeg_, tables_, image_);
    }
    // A linear search of the catalog, returning null when the id is absent.
    const ImageItem* Item(const MovieDocument& doc, uint32_t id) {
        for (const ImageItem& it : doc.parser->catalog.images)
            if (it.characterId == id) return &it;
        return nullptr;
    }
    Bytes jpeg_, tables_, image_;
};

TEST_F(ImageExport, JpegTagsGiveTheirPicture) {
    // The alpha data is one byte per pixel of the 40 × 24 picture, zlib-compressed. The export is
    // expected to leave it out.
    const Bytes alpha = test::Zlib(Bytes(40 * 24, 0x80));
    const Bytes png = test::EncodeAs(test::Pattern(5, 3), ImageType::Png);
    Bytes prefixed = jpeg_;
    // These bytes are placed before the JPEG's own start. The export is expected to strip them and
    // return jpeg_ unchanged.
    const uint8_t stray[] = {0xFF, 0xD9, 0xFF, 0xD8};
    prefixed.insert(prefixed.begin(), std::begin(stray), std::end(stray));
    struct Case {
        const char* name;
        std::vector<RawRecord> records;
        Bytes expected;
        ImageType type;
    } cases[] = {
        {"DefineBits with shared tables",
         {{tag::JPEGTables, tables_}, test::JpegRecord(tag::DefineBits, 1, image_)},
         JoinJpegTables(&tables_, image_),
         ImageType::Jpeg},
        {"DefineBits with tables of 0 bytes: as stored",
         {{tag::JPEGTables, {}}, test::JpegRecord(tag::DefineBits, 1, jpeg_)},
         jpeg_,
         ImageType::Jpeg},
        {"DefineBits without a tables record: as stored",
         {test::JpegRecord(tag::DefineBits, 1, jpeg_)},
         jpeg_,
         ImageType::Jpeg},
        {"DefineBitsJPEG2 with a stray prefix",
         {test::JpegRecord(tag::DefineBitsJPEG2, 1, prefixed)},
         jpeg_,
         ImageType::Jpeg},
        {"DefineBitsJPEG3: no alpha bytes", {test::Jpeg3Record(1, jpeg_, alpha)}, jpeg_, ImageType::Jpeg},
        {"DefineBitsJPEG2 holding a PNG: unchanged",
         {test::JpegRecord(tag::DefineBitsJPEG2, 1, png)},
         png,
         ImageType::Png},
    };
    // Each case loads its own movie. Every JPEG result must also decode with libjpeg at the
    // original 40 × 24.
    for (const Case& c : cases) {
        auto doc = test::LoadBuilt(c.records);
        ASSERT_TRUE(doc) << c.name;
        EncodedImage img;
        ASSERT_TRUE(EncodeImageOf(*doc->parser, 1, img)) << c.name;
        EXPECT_EQ(img.bytes, c.expected) << c.name;
        EXPECT_EQ(img.type, c.type) << c.name;
        if (c.type == ImageType::Jpeg) {
            test::JpegSize s = test::DecodeWithLibjpeg(img.bytes);
            EXPECT_TRUE(s.ok) << c.name << ": " << s.error;
            EXPECT_EQ(s.width, 40) << c.name;
            EXPECT_EQ(s.height, 24) << c.name;
        }
    }
}

TEST_F(ImageExport, BoundsOfJpegImagesAreMeasuredOnRequest) {
    auto doc = test::LoadBuilt({{tag::JPEGTables, tables_},
                                test::JpegRecord(tag::DefineBits, 1, image_),
                                test::JpegRecord(tag::DefineBitsJPEG2, 2, {0xFF, 0xD8, 0xFF, 0xD9}),
                                test::LosslessRecord(tag::DefineBitsLossless, 3, 5, 2, 1, 0, Bytes(8, 0))});
    ASSERT_TRUE(doc);
    auto& images = doc->parser->catalog.images;
    ASSERT_EQ(images.size(), 3u);
    // Bounds stay empty until EnsureImageBounds measures them. Then 40 × 24 pixels become 800 ×
    // 480 at 20 units per pixel.
    EXPECT_EQ(images[0].bounds, Rect{});
    EXPECT_TRUE(EnsureImageBounds(*doc->parser, images[0]));
    EXPECT_EQ(images[0].bounds, (Rect{0, 800, 0, 480}));
    // A picture without a size keeps 0 and says so.
    EXPECT_FALSE(EnsureImageBounds(*doc->parser, images[1]));
    EXPECT_EQ(images[1].bounds, Rect{});
    // Lossless bounds come from the record and stay.
    EXPECT_TRUE(EnsureImageBounds(*doc->parser, images[2]));
    // The 2 × 1 lossless image gives 40 × 20.
    EXPECT_EQ(images[2].bounds, (Rect{0, 40, 0, 20}));
}

TEST_F(ImageExport, WritersCreateMissingFoldersAndKeepTheName) {
    auto doc = test::LoadBuilt({test::JpegRecord(tag::DefineBitsJPEG2, 4, jpeg_),
                                test::LosslessRecord(tag::DefineBitsLossless, 5, 5, 2, 2, 0, Bytes(16, 9))});
    ASSERT_TRUE(doc);
    test::TempDir dir;
    // The JPEG is written byte for byte under the name given, even with a .dat extension, and the
    // made folder holds only that file.
    const fs::path jpgOut = dir / "a/b/picture.dat";
    ASSERT_TRUE(ExportImageFile(*doc->parser, 4, jpgOut.string()));
    EXPECT_EQ(test::ReadFileBytes(jpgOut), jpeg_);
    EXPECT_EQ(fs::directory_iterator(dir / "a/b")->path().filename(), "picture.dat");

    const fs::path bmpOut = dir / "c/image5.bmp";
    // A lossless image exported natively comes out as a BMP.
    ASSERT_TRUE(ExportImageFile(*doc->parser, 5, bmpOut.string()));
    EXPECT_TRUE(test::ReadBmp(test::ReadFileBytes(bmpOut)).ok);

    // An unknown id fails without creating a file.
    EXPECT_FALSE(ExportImageFile(*doc->parser, 77, (dir / "none.jpg").string()));
    EXPECT_FALSE(fs::exists(dir / "none.jpg"));
    // A folder that cannot be made (a file stands in its place).
    test::WriteFileBytes(dir / "plain", {1});
    EXPECT_FALSE(ExportImageFile(*doc->parser, 4, (dir / "plain/x.jpg").string()));
}

TEST_F(ImageExport, ExportBitmapDecodesToBmp) {
    Bytes bad = {0xFF, 0xD8, 0xFF, 0xC0, 0, 3, 1};
    auto doc =
        test::LoadBuilt({test::JpegRecord(tag::DefineBitsJPEG2, 1, jpeg_),
                         test::LosslessRecord(tag::DefineBitsLossless2, 2, 5, 2, 1, 0, {128, 64, 32, 0, 255, 1, 2, 3}),
                         test::JpegRecord(tag::DefineBitsJPEG2, 3, bad)});
    ASSERT_TRUE(doc);
    test::TempDir dir;

    // A JPEG image becomes a BMP of its pixels.
    const fs::path out1 = dir / "one.bmp";
    // ExportBitmapFile decodes the JPEG and writes its 40 × 24 pixels as a BMP.
    ASSERT_TRUE(ExportBitmapFile(*doc->parser, 1, out1.string()));
    RgbaImage back;
    ASSERT_TRUE(DecodeImage(test::ReadFileBytes(out1), ImageType::Bmp, back));
    EXPECT_EQ(back.width, 40);
    EXPECT_EQ(back.height, 24);

    // Premultiplied colours come out straight, with their alpha.
    const fs::path out2 = dir / "two.bmp";
    ASSERT_TRUE(ExportBitmapFile(*doc->parser, 2, out2.string()));
    ASSERT_TRUE(DecodeImage(test::ReadFileBytes(out2), ImageType::Bmp, back));
    ASSERT_EQ(back.width, 2);
    // The stored pixel (alpha 128; 64, 32, 0) unpremultiplies to 128, 64, 0 with alpha 128. The
    // opaque pixel keeps 1, 2, 3.
    EXPECT_EQ((std::vector<uint8_t>(back.pixels.begin(), back.pixels.end())),
              (std::vector<uint8_t>{128, 64, 0, 128, 1, 2, 3, 255}));

    // What cannot be decoded is left as its native export, and fails.
    const fs::path out3 = dir / "three.bmp";
    // The truncated frame header cannot be decoded, so the stored bytes are written as they are
    // and the call still reports failure.
    EXPECT_FALSE(ExportBitmapFile(*doc->parser, 3, out3.string()));
    EXPECT_EQ(test::ReadFileBytes(out3), bad);

    // No folder: nothing is written.
    EXPECT_FALSE(ExportBitmapFile(*doc->parser, 1, (dir / "missing/x.bmp").string()));
    EXPECT_FALSE(fs::exists(dir / "missing"));
    // Id 0 fails.
    EXPECT_FALSE(ExportBitmapFile(*doc->parser, 0, out1.string()));
}

} // namespace
} // namespace tarnel

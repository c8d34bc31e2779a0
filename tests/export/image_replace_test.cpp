// Replacing an image with a picture file: the size a picture takes in the
// frame, the new record, saving and reopening, and the failures that leave
// the movie as it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/movie_save.h"
#include "engine/core/tag_names.h"
#include "engine/core/tag_record.h"
#include "engine/export/image_replace.h"
#include "image_test_support.h"
#include "support/test_support.h"

namespace tarnel {
namespace {

using test::Bytes;
namespace fs = std::filesystem;

// The cases expect truncation to two decimals rather than rounding: 550/2000 = 0.275 → 0.27, 2/3 →
// 0.66, 0.999999 → 0.99 and 1e-5 → 0.
TEST(ImageReplaceSize, CutToHundredths) {
    const std::pair<double, double> cases[] = {
        {550.0 / 2000, 0.27}, {400.0 / 1000, 0.4}, {0.29, 0.29}, {5.5, 5.5},
        {2.0 / 3, 0.66},      {0.999999, 0.99},    {1e-5, 0.0},  {12.0, 12.0},
    };
    for (auto [in, out] : cases) EXPECT_DOUBLE_EQ(CutToHundredths(in), out) << in;
}

// A picture larger than the frame is scaled by the smaller of the two cut ratios. 2000 x 1000 in
// 550 x 400 takes min(0.27, 0.4), giving 540 x 270, and 100 x 5000 takes 0.08, giving 8 x 400.
// Failure is expected when a side would drop to 0, as 3 · 0.27 = 0.81 does, or when the frame is
// empty.
TEST(ImageReplaceSize, FitToFrame) {
    struct Case {
        int32_t w, h, limitW, limitH;
        bool ok;
        int32_t outW, outH;
    } cases[] = {
        {2000, 1000, 550, 400, true, 540, 270}, // min(0.27, 0.4)
        {120, 80, 550, 400, true, 120, 80},     // fits: unchanged
        {550, 400, 550, 400, true, 550, 400},   // exactly the frame
        {100, 5000, 550, 400, true, 8, 400},    // min(5.5, 0.08)
        {2000, 3, 550, 400, false, 0, 0},       // the height would be cut to 0
        {100, 100, 0, 0, false, 0, 0},          // no frame
    };
    for (const Case& c : cases) {
        int32_t w = 0, h = 0;
        EXPECT_EQ(FitPictureToFrame(c.w, c.h, c.limitW, c.limitH, w, h), c.ok) << c.w << "x" << c.h;
        if (c.ok) {
            EXPECT_EQ(w, c.outW) << c.w << "x" << c.h;
            EXPECT_EQ(h, c.outH) << c.w << "x" << c.h;
        }
    }
}

class ImageReplace : public ::testing::Test {
protected:
    // One image of each tag, ids 1 to 5, in a 550 x 400 frame.
    std::vector<RawRecord> Records() {
        const Bytes jpeg = test::EncodeAs(test::Pattern(30, 20), ImageType::Jpeg);
        Bytes tables, image;
        test::SplitJpeg(jpeg, tables, image);
        return {{tag::JPEGTables, tables},
                test::JpegRecord(tag::DefineBits, 1, image),
                test::JpegRecord(tag::DefineBitsJPEG2, 2, jpeg),
                test::Jpeg3Record(3, jpeg, test::Zlib(Bytes(600, 0x40))),
                test::LosslessRecord(tag::DefineBitsLossless, 4, 5, 3, 2, 0, Bytes(24, 7)),
                test::LosslessRecord(tag::DefineBitsLossless2, 5, 5, 3, 2, 0, Bytes(24, 7))};
    }
    // On an encoding failure the expectation records it and empty bytes are returned, so the
    // caller's comparisons fail instead of reading a missing value.
    Bytes Saved(const MovieDocument& doc) {
        Result<Bytes> out = EncodeSwf(*doc.parser);
        EXPECT_TRUE(out);
        return out ? out.value() : Bytes{};
    }
    // A linear search by character id. A miss adds a test failure and returns the first image so
    // the test can go on, which needs at least one image in the catalog.
    const ImageItem& Item(const MovieDocument& doc, uint32_t id) {
        for (const ImageItem& it : doc.parser->catalog.images)
            if (it.characterId == id) return it;
        ADD_FAILURE() << "no item " << id;
        return doc.parser->catalog.images.front();
    }
    test::TempDir dir_;
};

// Every picture type, upper-case extensions included, must land in each of the five tags as a JPEG
// without alpha. DefineBitsJPEG3 keeps its tag and all others become DefineBitsJPEG2. Oversize
// pictures shrink to fit 550 x 400: 1100 x 100 goes by 0.5 to 550 x 50, and 300 x 800 by 0.5 to
// 150 x 400.
TEST_F(ImageReplace, EveryPictureTypeIntoEveryImageTag) {
    struct Picture {
        const char* file;
        ImageType type;
        int32_t w, h;       // picture
        int32_t outW, outH; // JPEG in the movie
    } pictures[] = {
        {"big.png", ImageType::Png, 2000, 1000, 540, 270},  {"small.PNG", ImageType::Png, 64, 48, 64, 48},
        {"small.bmp", ImageType::Bmp, 33, 17, 33, 17},      {"wide.gif", ImageType::Gif, 1100, 100, 550, 50},
        {"small.gif", ImageType::Gif, 20, 30, 20, 30},      {"small.jpg", ImageType::Jpeg, 70, 50, 70, 50},
        {"tall.jpeg", ImageType::Jpeg, 300, 800, 150, 400},
    };
    for (const Picture& pic : pictures) {
        const fs::path file = dir_ / pic.file;
        const Bytes picture = test::EncodeAs(test::Pattern(pic.w, pic.h), pic.type);
        ASSERT_FALSE(picture.empty()) << pic.file;
        test::WriteFileBytes(file, picture);
        for (uint16_t id = 1; id <= 5; ++id) {
            auto doc = test::LoadBuilt(Records());
            ASSERT_TRUE(doc);
            const uint16_t oldCode = Item(*doc, id).tagCode;
            const uint16_t newCode = oldCode == tag::DefineBitsJPEG3 ? tag::DefineBitsJPEG3 : tag::DefineBitsJPEG2;
            Status r = ReplaceImage(*doc, file.string(), id);
            ASSERT_TRUE(r) << pic.file << " into " << id << ": " << r.message;
            EXPECT_TRUE(doc->modified);
            const ImageItem& item = Item(*doc, id);
            EXPECT_EQ(item.tagCode, newCode);
            EXPECT_EQ(item.tagTypeName, TagName(newCode));
            EXPECT_EQ(item.format, 1);

            const Bytes saved = Saved(*doc);
            // The file length held in the parser's image must follow the new record and match what
            // a save writes.
            EXPECT_EQ(doc->parser->image.fileLength, saved.size()) << pic.file << " into " << id;
            auto reopened = test::LoadBytes(saved);
            ASSERT_TRUE(reopened);
            const Record* rec = reopened->parser->catalog.Lookup(id);
            ASSERT_TRUE(rec);
            EXPECT_EQ(rec->Code(), newCode);
            const auto* j = rec->As<JpegImageDef>();
            ASSERT_TRUE(j);
            EXPECT_TRUE(j->alphaData.empty());
            test::JpegSize s = test::DecodeWithLibjpeg(j->imageData);
            EXPECT_TRUE(s.ok) << s.error;
            EXPECT_EQ(s.width, pic.outW) << pic.file;
            EXPECT_EQ(s.height, pic.outH) << pic.file;
            // A JPEG that fits is kept byte for byte.
            if (pic.type == ImageType::Jpeg && pic.w == pic.outW) {
                EXPECT_EQ(j->imageData, picture);
            }
            // The other images are untouched, and the new bounds are measured.
            EXPECT_EQ(reopened->parser->catalog.images.size(), 5u);
            ImageItem again = item;
            EXPECT_TRUE(EnsureImageBounds(*doc->parser, again));
            // Bounds are in twips, 20 per pixel, in the x min, x max, y min, y max order that
            // LoadBuilt uses for frameSize.
            EXPECT_EQ(again.bounds, (Rect{0, pic.outW * 20, 0, pic.outH * 20}));
        }
    }
}

// Only an unsupported or missing extension reports BadPictureType. Truncated, mismatched or empty
// files, missing paths, an unknown id and id 0 fail with errc::None. Each case must leave the
// document unmodified, saving to the same bytes and length, with image 2 still DefineBitsJPEG2.
TEST_F(ImageReplace, FailuresLeaveTheMovieUnchanged) {
    const Bytes png = test::EncodeAs(test::Pattern(10, 10), ImageType::Png);
    test::WriteFileBytes(dir_ / "picture.tif", png);
    test::WriteFileBytes(dir_ / "noext", png);
    test::WriteFileBytes(dir_ / "corrupt.png", Bytes(png.begin(), png.begin() + 40));
    // BMP content under a .png name, which passes the extension check but must fail when decoded.
    test::WriteFileBytes(dir_ / "notapng.png", test::EncodeAs(test::Pattern(10, 10), ImageType::Bmp));
    test::WriteFileBytes(dir_ / "empty.jpg", {});
    test::WriteFileBytes(dir_ / "good.png", png);
    struct Case {
        const char* name;
        std::string path;
        uint32_t id;
        int errorCode;
    } cases[] = {
        {"tif extension", (dir_ / "picture.tif").string(), 2, errc::BadPictureType},
        {"no extension", (dir_ / "noext").string(), 2, errc::BadPictureType},
        {"cut-off PNG", (dir_ / "corrupt.png").string(), 2, errc::None},
        {"BMP bytes named png", (dir_ / "notapng.png").string(), 2, errc::None},
        {"empty file", (dir_ / "empty.jpg").string(), 2, errc::None},
        {"missing file", (dir_ / "gone.png").string(), 2, errc::None},
        {"missing folder", (dir_ / "nope/good.png").string(), 2, errc::None},
        {"no such image", (dir_ / "good.png").string(), 99, errc::None},
        {"id 0", (dir_ / "good.png").string(), 0, errc::None},
    };
    for (const Case& c : cases) {
        auto doc = test::LoadBuilt(Records());
        ASSERT_TRUE(doc);
        // Taken before the call, so a partial change would show up as different saved bytes.
        const Bytes before = Saved(*doc);
        const uint32_t lengthBefore = doc->parser->image.fileLength;
        Status r = ReplaceImage(*doc, c.path, c.id);
        EXPECT_FALSE(r) << c.name;
        EXPECT_EQ(r.errorCode, c.errorCode) << c.name;
        EXPECT_FALSE(doc->modified) << c.name;
        EXPECT_EQ(Saved(*doc), before) << c.name;
        EXPECT_EQ(doc->parser->image.fileLength, lengthBefore) << c.name;
        EXPECT_EQ(Item(*doc, 2).tagCode, tag::DefineBitsJPEG2) << c.name;
    }
}

// An image defined inside a sprite's body is still found by its id 6, and after saving and
// reopening that id holds a DefineBitsJPEG2 record.
TEST_F(ImageReplace, ImageInsideASpriteIsReplacedInPlace) {
    const Bytes bmp = test::EncodeAs(test::Pattern(12, 9), ImageType::Bmp);
    test::WriteFileBytes(dir_ / "p.bmp", bmp);
    auto doc =
        test::LoadBuilt({{tag::DefineSprite,
                          EncodeSpriteBody(7, 1,
                                           {test::LosslessRecord(tag::DefineBitsLossless, 6, 5, 2, 2, 0, Bytes(16, 1)),
                                            {tag::ShowFrame, {}},
                                            {tag::End, {}}})}});
    ASSERT_TRUE(doc);
    ASSERT_TRUE(ReplaceImage(*doc, (dir_ / "p.bmp").string(), 6));
    auto reopened = test::LoadBytes(Saved(*doc));
    ASSERT_TRUE(reopened);
    const Record* rec = reopened->parser->catalog.Lookup(6);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->Code(), tag::DefineBitsJPEG2);
}

} // namespace
} // namespace tarnel

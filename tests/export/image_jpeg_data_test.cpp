// The JPEG bytes of the JPEG image tags: tables joined for DefineBits, the
// prefix scan and the marker repair of DefineBitsJPEG2/3.
#include <gtest/gtest.h>

#include "engine/images/image_jpeg_data.h"
#include "image_test_support.h"

namespace tarnel {
namespace {

using test::Bytes;

// When hasTables is false the loop passes nullptr instead of the tables, so the tables field of
// such a case is never read.
struct JoinCase {
    const char* name;
    bool hasTables;
    Bytes tables, image, expected;
};

// The cases expect the tables' last two bytes and the image's first two bytes to be dropped before
// joining, so {FF D8 7 FF D9} and {FF D8 1 FF D9} give {FF D8 7 1 FF D9}. A part shorter than two
// bytes is dropped whole, as the one-byte and empty cases show. Empty or absent tables leave the
// image as it is.
TEST(ImageJpegData, JoinsTablesAndImage) {
    const JoinCase cases[] = {
        {"no tables record", false, {}, {0xFF, 0xD8, 1, 0xFF, 0xD9}, {0xFF, 0xD8, 1, 0xFF, 0xD9}},
        {"tables of 0 bytes", true, {}, {0xFF, 0xD8, 1, 0xFF, 0xD9}, {0xFF, 0xD8, 1, 0xFF, 0xD9}},
        {"both complete",
         true,
         {0xFF, 0xD8, 7, 0xFF, 0xD9},
         {0xFF, 0xD8, 1, 0xFF, 0xD9},
         {0xFF, 0xD8, 7, 1, 0xFF, 0xD9}},
        {"one-byte tables", true, {0xFF}, {0xFF, 0xD8, 1}, {1}},
        {"one-byte image", true, {0xFF, 0xD8, 7, 0xFF, 0xD9}, {9}, {0xFF, 0xD8, 7}},
        {"empty image", true, {0xFF, 0xD8, 7, 0xFF, 0xD9}, {}, {0xFF, 0xD8, 7}},
    };
    for (const JoinCase& c : cases)
        EXPECT_EQ(JoinJpegTables(c.hasTables ? &c.tables : nullptr, c.image), c.expected) << c.name;
}

struct CleanCase {
    const char* name;
    Bytes data, expected;
};

// Leading EOI and SOI pairs are skipped up to the last SOI, and an EOI or SOI inside the stream
// becomes FF 00 while the final EOI stays. Data under four bytes, or starting with the PNG or GIF
// signature, comes back unchanged even though it holds FF D8 or FF D9.
TEST(ImageJpegData, PrefixScanAndMarkerRepair) {
    const CleanCase cases[] = {
        {"EOI SOI SOI prefix starts at the last SOI",
         {0xFF, 0xD9, 0xFF, 0xD8, 0xFF, 0xD8, 0xFF, 0xDB, 5, 0xFF, 0xD9},
         {0xFF, 0xD8, 0xFF, 0xDB, 5, 0xFF, 0xD9}},
        {"plain stream unchanged",
         {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 0xFF, 0xD9},
         {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 0xFF, 0xD9}},
        {"SOI at offset 2 is prefix", {0xAA, 0xBB, 0xFF, 0xD8, 1, 2}, {0xFF, 0xD8, 1, 2}},
        {"EOI in the last two bytes survives", {0xFF, 0xD8, 1, 0xFF, 0xD9}, {0xFF, 0xD8, 1, 0xFF, 0xD9}},
        {"EOI before the end stuffed", {0xFF, 0xD8, 1, 0xFF, 0xD9, 0, 0}, {0xFF, 0xD8, 1, 0xFF, 0x00, 0, 0}},
        {"tables and image concatenated",
         {0xFF, 0xD8, 0xFF, 0xDB, 3, 0xFF, 0xD9, 0xFF, 0xD8, 0xFF, 0xC0, 4, 0xFF, 0xD9},
         {0xFF, 0xD8, 0xFF, 0xDB, 3, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xC0, 4, 0xFF, 0xD9}},
        {"under four bytes", {0xFF, 0xD8, 0xFF}, {0xFF, 0xD8, 0xFF}},
        {"only prefix pairs", {0xFF, 0xD8, 0xFF, 0xD8}, {0xFF, 0xD8}},
        {"empty", {}, {}},
        {"PNG data untouched",
         {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0xFF, 0xD8, 0xFF, 0xD9, 0},
         {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0xFF, 0xD8, 0xFF, 0xD9, 0}},
        {"GIF data untouched",
         {'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xD8, 0},
         {'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xD8, 0}},
    };
    for (const CleanCase& c : cases) EXPECT_EQ(CleanJpegData(c.data), c.expected) << c.name;
}

// RepairJpegMarkers alone, without the prefix scan. An SOI at offset 2 and an EOI three bytes from
// the end are stuffed. An FF D8 at offset 1, an EOI in the last two bytes, other markers and a
// trailing lone FF are kept.
TEST(ImageJpegData, RepairKeepsOnlyLeadingSoiAndClosingEoi) {
    const CleanCase cases[] = {
        {"SOI at offset 2", {0xAA, 0xBB, 0xFF, 0xD8, 1, 2}, {0xAA, 0xBB, 0xFF, 0x00, 1, 2}},
        {"SOI at offset 1", {0xFF, 0xFF, 0xD8, 1}, {0xFF, 0xFF, 0xD8, 1}},
        {"EOI at n - 2", {1, 2, 3, 0xFF, 0xD9}, {1, 2, 3, 0xFF, 0xD9}},
        {"EOI at n - 3", {1, 2, 0xFF, 0xD9, 3}, {1, 2, 0xFF, 0x00, 3}},
        {"other markers kept",
         {1, 0xFF, 0xDB, 0xFF, 0xC4, 0xFF, 0xDA, 0xFF, 0x00},
         {1, 0xFF, 0xDB, 0xFF, 0xC4, 0xFF, 0xDA, 0xFF, 0x00}},
        {"lone FF at the end", {1, 2, 0xFF}, {1, 2, 0xFF}},
    };
    for (const CleanCase& c : cases) {
        // A copy, because RepairJpegMarkers rewrites the buffer in place and the case data is
        // const.
        Bytes b = c.data;
        RepairJpegMarkers(b.data(), b.size());
        EXPECT_EQ(b, c.expected) << c.name;
    }
}

// Real pictures: a JPEG split into tables and image, stored both ways.
TEST(ImageJpegData, SplitPicturesDecodeAgain) {
    // A 37 x 21 pattern is split into DQT/DHT tables and the rest of the image, and it must decode
    // to the same size both when joined and when stored as two streams.
    const Bytes jpeg = test::EncodeAs(test::Pattern(37, 21), ImageType::Jpeg);
    ASSERT_FALSE(jpeg.empty());
    Bytes tables, image;
    test::SplitJpeg(jpeg, tables, image);

    const Bytes joined = JoinJpegTables(&tables, image);
    test::JpegSize s = test::DecodeWithLibjpeg(joined);
    EXPECT_TRUE(s.ok) << s.error;
    EXPECT_EQ(s.width, 37);
    EXPECT_EQ(s.height, 21);

    // What old encoders wrote into DefineBitsJPEG2: a stray EOI SOI first,
    // then tables and image as two streams.
    Bytes stored = {0xFF, 0xD9, 0xFF, 0xD8};
    // The tables end in EOI and the image starts with SOI, so decoding works only if CleanJpegData
    // drops the stray prefix and stuffs this inner EOI SOI pair.
    stored.insert(stored.end(), tables.begin(), tables.end());
    stored.insert(stored.end(), image.begin(), image.end());
    s = test::DecodeWithLibjpeg(CleanJpegData(stored));
    EXPECT_TRUE(s.ok) << s.error;
    EXPECT_EQ(s.width, 37);
    EXPECT_EQ(s.height, 21);
}

} // namespace
} // namespace tarnel

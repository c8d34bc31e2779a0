// The live header of a loaded movie and its setters: frame rate, size,
// background colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/movie_fixtures.h"
#include "engine/core/byte_source.h"
#include "engine/core/movie_document.h"
#include "support/test_support.h"

namespace tarnel {
namespace {

using test::Bytes;

// Loads the bytes through a memory source into a fresh document; a failed load is recorded as a
// test failure, but the document is still returned and the caller goes on with it.
std::unique_ptr<MovieDocument> Loaded(const Bytes& movie) {
    auto doc = CreateDocument("memory.swf", SourceKind::Swf);
    MemorySource src(movie.data(), movie.size());
    Status st = LoadDocumentFrom(*doc, src);
    EXPECT_TRUE(st) << st.message;
    return doc;
}

TEST(MovieHeader, GetHeaderOfALoadedMovie) {
    auto doc = Loaded(test::SmallMovie(Compression::Zlib));
    // The zlib movie reports its declared, uncompressed length, so it equals the plain movie's
    // size; pixel bounds are twips divided by 20 and the rate is 3200 / 256 = 12.5.
    const MovieHeaderInfo h = GetHeader(*doc->parser);
    EXPECT_EQ(h.version, 8);
    EXPECT_TRUE(h.isCompressed);
    EXPECT_EQ(h.fileLength, test::SmallMovie().size());
    EXPECT_EQ(h.backgroundR, 0x11);
    EXPECT_EQ(h.backgroundG, 0x22);
    EXPECT_EQ(h.backgroundB, 0x33);
    EXPECT_EQ(h.xmin, 1);
    EXPECT_EQ(h.xmax, 301);
    EXPECT_EQ(h.ymin, 2);
    EXPECT_EQ(h.ymax, 202);
    EXPECT_FLOAT_EQ(h.frameRate, 12.5f);
    EXPECT_EQ(h.frameCount, 1);
    // Five records on the main timeline; the two inside the sprite are not counted here.
    EXPECT_EQ(h.tagCount, 5);
    EXPECT_FALSE(doc->modified);
}

TEST(MovieHeader, FrameRateIsStoredTruncatedToEighthsOfAByte) {
    // The stored value is rate * 256 cut to a whole number: 29.97 * 256 = 7672.32 gives 7672, and
    // 1/512 * 256 = 0.5 gives 0.
    const std::pair<double, uint16_t> cases[] = {{12.5, 3200}, {24, 6144}, {29.97, 7672}, {0.5, 128}, {1.0 / 512, 0}};
    for (const auto& [rate, raw] : cases) {
        // A fresh document per case, so modified is seen to turn true each time.
        auto doc = Loaded(test::SmallMovie());
        SetMovieFrameRate(*doc, rate);
        EXPECT_EQ(doc->parser->frame.frameRate, raw) << rate;
        EXPECT_TRUE(doc->modified);
    }
}

TEST(MovieHeader, WidthAndHeightSettersMoveOnlyTheFarEdge) {
    auto doc = Loaded(test::SmallMovie());
    // xmin of 20 twips (1 px) stays, so xmax becomes (1 + 500) * 20 = 10020 twips and the width is
    // exactly 500 px.
    SetMovieWidth(*doc, 500);
    EXPECT_EQ(doc->parser->frame.frameSize.xmin, 20);
    EXPECT_EQ(doc->parser->frame.frameSize.xmax, (1 + 500) * 20);
    SetMovieHeight(*doc, 100);
    EXPECT_EQ(doc->parser->frame.frameSize.ymin, 40);
    EXPECT_EQ(doc->parser->frame.frameSize.ymax, (2 + 100) * 20);
    const MovieHeaderInfo h = GetHeader(*doc->parser);
    EXPECT_EQ(h.xmax - h.xmin, 500);
    EXPECT_EQ(h.ymax - h.ymin, 100);
    EXPECT_FLOAT_EQ(h.frameRate, 12.5f); // untouched by the size setters
}

TEST(MovieHeader, BackgroundSetterWritesTheRecordInPlace) {
    auto doc = Loaded(test::SmallMovie());
    // The lowest byte is red, so 0xAA must come back as R and as the first body byte.
    SetMovieBackground(*doc, 0x00CCBBAA); // 0x00BBGGRR
    const MovieHeaderInfo h = GetHeader(*doc->parser);
    EXPECT_EQ(h.backgroundR, 0xAA);
    EXPECT_EQ(h.backgroundG, 0xBB);
    EXPECT_EQ(h.backgroundB, 0xCC);
    // The SetBackgroundColor body follows the 12-byte frame header and its 2-byte header.
    const auto& img = doc->parser->image.bytes;
    // The 12 bytes are an 8-byte rectangle for these bounds plus rate and count; the colour is
    // written into the image bytes themselves.
    EXPECT_EQ(img[8 + 12 + 2], 0xAA);
    EXPECT_EQ(img[8 + 12 + 3], 0xBB);
    EXPECT_EQ(img[8 + 12 + 4], 0xCC);
    EXPECT_TRUE(doc->modified);
}

TEST(MovieHeader, WithoutABackgroundRecordTheColourIsBlackAndStaysSo) {
    const Bytes movie = BuildMovie(
        test::SmallLayout(), {test::Rec(tag::Protect, Bytes(10, 0)), test::Rec(tag::ShowFrame), test::Rec(tag::End)});
    auto doc = Loaded(movie);
    EXPECT_EQ(GetHeader(*doc->parser).backgroundR, 0);
    const std::vector<uint8_t> before = doc->parser->image.bytes;
    // With no SetBackgroundColor record the setter adds none: the image bytes stay identical and
    // the colour still reads back black.
    SetMovieBackground(*doc, 0x00FFFFFF);
    const MovieHeaderInfo h = GetHeader(*doc->parser);
    EXPECT_EQ(h.backgroundR, 0);
    EXPECT_EQ(h.backgroundG, 0);
    EXPECT_EQ(h.backgroundB, 0);
    EXPECT_EQ(doc->parser->image.bytes, before);
}

TEST(MovieHeader, SetHeaderDoesNotWriteTheFrameCount) {
    auto doc = Loaded(test::SmallMovie());
    MovieHeaderInfo h = GetHeader(*doc->parser);
    h.frameCount = 99;
    h.xmax = 640;
    // xmax is taken as a pixel position and stored as 640 * 20 = 12800 twips, while the frame
    // count of 99 is dropped and stays 1.
    SetHeader(*doc, h);
    EXPECT_EQ(doc->parser->frame.frameCount, 1);
    EXPECT_EQ(doc->parser->frame.frameSize.xmax, 640 * 20);
}

TEST(MovieDocumentLoad, CreateReadsNothingAndShortRelativePathsLoad) {
    test::TempDir dir;
    // Created before the file exists: creation reads nothing, so fileExists and loaded start
    // false, and the load succeeds once the file is written.
    auto missing = CreateDocument((dir / "later.swf").string(), SourceKind::Swf);
    EXPECT_FALSE(missing->fileExists);
    EXPECT_FALSE(missing->parser->loaded);
    test::WriteFileBytes(dir / "later.swf", test::SmallMovie());
    EXPECT_TRUE(LoadDocument(*missing)); // the file is read only now

    test::WriteFileBytes(dir / "m", test::SmallMovie(Compression::Zlib));
    const std::filesystem::path before = std::filesystem::current_path();
    // The relative name resolves against the working folder, which is restored before any
    // assertion so a failure cannot leave it changed.
    std::filesystem::current_path(dir.path());
    auto doc = CreateDocument("m", SourceKind::Swf);
    Status st = LoadDocument(*doc);
    std::filesystem::current_path(before);
    ASSERT_TRUE(st) << st.message;
    EXPECT_TRUE(doc->fileExists);
    EXPECT_EQ(doc->tagCount, 5);
    EXPECT_EQ(doc->shortName, "m");
    // A loaded document answers at once, without the file.
    EXPECT_TRUE(LoadDocument(*doc));
}

TEST(MovieDocumentLoad, AFailedLoadLeavesTheDocumentUnloaded) {
    auto doc = CreateDocument("x.swf", SourceKind::Swf);
    // A declared length of 1000 does not match what the zlib body inflates to, so the load fails;
    // the same document then loads from a good source.
    const Bytes bad = test::WithFileLength(test::SmallMovie(Compression::Zlib), 1000);
    MemorySource src(bad.data(), bad.size());
    EXPECT_FALSE(LoadDocumentFrom(*doc, src));
    EXPECT_FALSE(doc->parser->loaded);
    const Bytes good = test::SmallMovie();
    MemorySource again(good.data(), good.size());
    EXPECT_TRUE(LoadDocumentFrom(*doc, again));
    EXPECT_TRUE(doc->parser->loaded);
}

} // namespace
} // namespace tarnel

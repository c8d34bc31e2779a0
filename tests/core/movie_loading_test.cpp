// Loading movies: the storage forms (F, C, Z, projector), the header checks
// and their error codes, the header-only read and the file-kind check.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "core/movie_fixtures.h"
#include "engine/core/byte_source.h"
#include "engine/core/error_codes.h"
#include "engine/core/movie_file.h"
#include "engine/core/record_listing.h"
#include "support/test_support.h"

namespace tarnel {
namespace {

using test::Bytes;

// Wraps the bytes in a memory source for the stream overload of LoadMovieImage, with a plain movie
// as the default kind.
Status LoadBytes(const Bytes& b, MovieImage& image, SourceKind kind = SourceKind::Swf) {
    MemorySource src(b.data(), b.size());
    return LoadMovieImage(src, kind, image);
}

// Reads the frame header from the loaded image and walks its records from the first record offset;
// a header failure is recorded but the walk still runs.
RecordListing ListBytes(const MovieImage& image) {
    FrameHeader fh;
    EXPECT_TRUE(ReadFrameHeader(image, fh));
    return ListRecords(image, fh.firstRecordOffset);
}

// 300 bytes that BuildProjector puts in front of the movie; this size is why a trailer length of
// len + 301 is one more than stub and movie together.
Bytes Stub() {
    Bytes stub(300, 0x90);
    stub[0] = 'M';
    stub[1] = 'Z';
    return stub;
}

// The image keeps the stored signature byte, then the plain movie's bytes.
struct FormCase {
    const char* name;
    Compression compression;
    char signature; // stored signature byte
    // When true the stored movie is wrapped with the stub and a trailer and loaded as a projector.
    bool projector;
};

class StorageForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(StorageForms, ImageIsTheSignatureThenTheUncompressedMovie) {
    const FormCase& c = GetParam();
    const Bytes plain = test::SmallMovie();
    Bytes stored = test::SmallMovie(c.compression);
    // For the compressed forms this is the byte the builder already wrote; for 'X' and 'c' it
    // replaces the plain 'F'.
    stored[0] = static_cast<uint8_t>(c.signature);
    const SourceKind kind = c.projector ? SourceKind::Projector : SourceKind::Swf;
    // Wrapping happens after the signature change, so the embedded copy carries the chosen byte.
    if (c.projector) stored = BuildProjector(Stub(), stored);

    MovieImage image;
    Status st = LoadBytes(stored, image, kind);
    ASSERT_TRUE(st) << st.message;
    ASSERT_EQ(image.bytes.size(), plain.size());
    EXPECT_EQ(image.bytes[0], static_cast<uint8_t>(c.signature));
    // Byte 0 differs from the plain movie's 'F' in most cases, so only the rest is compared;
    // decompressed bodies must match byte for byte.
    EXPECT_TRUE(std::equal(plain.begin() + 1, plain.end(), image.bytes.begin() + 1));
    EXPECT_EQ(image.signature, c.signature);
    EXPECT_EQ(image.version, 8);
    EXPECT_EQ(image.fileLength, plain.size());
    EXPECT_FALSE(image.shortRead);

    const RecordListing listing = ListBytes(image);
    EXPECT_EQ(listing.stop, WalkStop::End);
    EXPECT_EQ(listing.records.size(), 7u); // five on the main timeline, two in the sprite
}

// Each case appears in the test output under its name field.
INSTANTIATE_TEST_SUITE_P(Cases, StorageForms,
                         ::testing::Values(FormCase{"plain", Compression::None, 'F', false},
                                           FormCase{"zlib", Compression::Zlib, 'C', false},
                                           FormCase{"lzma", Compression::Lzma, 'Z', false},
                                           // Only 'C' and 'Z' mean compressed; any other byte is a plain body.
                                           FormCase{"other_signature_byte_is_plain", Compression::None, 'X', false},
                                           FormCase{"lowercase_c_is_plain", Compression::None, 'c', false},
                                           FormCase{"projector_plain", Compression::None, 'F', true},
                                           FormCase{"projector_zlib", Compression::Zlib, 'C', true},
                                           FormCase{"projector_lzma", Compression::Lzma, 'Z', true}),
                         [](const auto& info) { return std::string(info.param.name); });

// errorCode is what both the full load and the header-only read must report for this file.
struct FailCase {
    const char* name;
    Bytes file;
    SourceKind kind;
    int errorCode;
};

// Overwrites the projector's last four bytes, its trailer length field, with len in little-endian
// order.
Bytes ProjectorWithLength(uint32_t len) {
    Bytes p = BuildProjector(Stub(), test::SmallMovie());
    test::PutLE32(p, p.size() - 4, len);
    return p;
}

// Takes the bytes by value, so the caller's fixture stays untouched and the copy comes back with
// one byte set.
Bytes Replace(Bytes b, size_t at, uint8_t v) {
    b[at] = v;
    return b;
}

std::vector<FailCase> FailCases() {
    const Bytes c = test::SmallMovie(Compression::Zlib);
    const Bytes z = test::SmallMovie(Compression::Lzma);
    // len is the plain, uncompressed length, which the compressed forms declare in their header.
    const uint32_t len = static_cast<uint32_t>(test::SmallMovie().size());
    // Most failures carry no specific code; only a missing "WS" and a bad projector trailer give
    // BadMovie. A compressed length off by one in either direction fails, so the declared length
    // must match the decoded size exactly.
    return {
        {"file_length_12", test::WithFileLength(test::SmallMovie(), 12), SourceKind::Swf, errc::None},
        {"file_length_0", test::WithFileLength(test::SmallMovie(), 0), SourceKind::Swf, errc::None},
        // The length check comes before the signature check: no event.
        {"no_signature_and_too_short", Replace(test::WithFileLength(test::SmallMovie(), 12), 2, 'X'), SourceKind::Swf,
         errc::None},
        {"lzma_length_one_less", test::WithFileLength(z, len - 1), SourceKind::Swf, errc::None},
        {"no_ws_signature", Replace(test::SmallMovie(), 2, 'X'), SourceKind::Swf, errc::BadMovie},
        {"header_cut", Bytes{'F', 'W', 'S', 8, 40, 0, 0}, SourceKind::Swf, errc::None},
        {"empty_file", Bytes{}, SourceKind::Swf, errc::None},
        {"zlib_length_one_more", test::WithFileLength(c, len + 1), SourceKind::Swf, errc::None},
        {"zlib_length_one_less", test::WithFileLength(c, len - 1), SourceKind::Swf, errc::None},
        {"zlib_body_cut", Bytes(c.begin(), c.end() - 6), SourceKind::Swf, errc::None},
        {"zlib_body_corrupt", Replace(c, 10, c[10] ^ 0xFF), SourceKind::Swf, errc::None},
        {"lzma_length_one_more", test::WithFileLength(z, len + 1), SourceKind::Swf, errc::None},
        {"lzma_body_cut", Bytes(z.begin(), z.end() - 10), SourceKind::Swf, errc::None},
        {"lzma_no_properties", Bytes(z.begin(), z.begin() + 14), SourceKind::Swf, errc::None},
        {"projector_length_0", ProjectorWithLength(0), SourceKind::Projector, errc::BadMovie},
        {"projector_length_8", ProjectorWithLength(8), SourceKind::Projector, errc::BadMovie},
        {"projector_length_past_start", ProjectorWithLength(len + 301), SourceKind::Projector, errc::BadMovie},
        {"projector_length_huge", ProjectorWithLength(0xFFFFFFFF), SourceKind::Projector, errc::BadMovie},
        {"projector_too_small_for_trailer", Bytes{1, 2, 3}, SourceKind::Projector, errc::BadMovie},
        // Nine bytes from the end of the movie: no "WS" there.
        {"projector_length_9_no_ws", ProjectorWithLength(9), SourceKind::Projector, errc::BadMovie},
    };
}

class LoadFailures : public ::testing::TestWithParam<FailCase> {};

TEST_P(LoadFailures, FailWithAReasonAndTheRightCode) {
    const FailCase& c = GetParam();
    MovieImage image;
    Status st = LoadBytes(c.file, image, c.kind);
    // The full load and the header-only read must reject the same files with the same code, so the
    // quick read never accepts what a full load refuses.
    EXPECT_FALSE(st);
    EXPECT_FALSE(st.message.empty());
    EXPECT_EQ(st.errorCode, c.errorCode) << st.message;
    // A failed load leaves no partial image behind.
    EXPECT_TRUE(image.bytes.empty());

    MemorySource src(c.file.data(), c.file.size());
    MovieHeaderInfo info;
    Status hs = ReadHeaderInfo(src, c.kind, info);
    EXPECT_FALSE(hs);
    EXPECT_EQ(hs.errorCode, c.errorCode);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadFailures, ::testing::ValuesIn(FailCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The smallest well-formed movie: header, a one-byte frame rectangle, rate
// and count, then records (none at all in the smallest).
Bytes TinyMovie(const Bytes& records, Compression c = Compression::None) {
    MovieLayout layout;
    // An all-zero rectangle takes one byte, so the smallest movie is 8 + 1 + 2 + 2 = 13 bytes with
    // no records.
    layout.frameSize = {0, 0, 0, 0};
    return BuildMovie(layout, records, c);
}

TEST(MovieLoading, TinyWellFormedMoviesLoad) {
    // background is a five-byte record with three colour bytes and end is the two-byte End record,
    // giving the 15- and 20-byte totals below.
    const Bytes background = {0x43, 0x02, 1, 2, 3}, end = {0, 0};
    const struct {
        const char* name;
        Bytes records;
        WalkStop stop;
    } cases[] = {
        {"13 bytes: no records", {}, WalkStop::NoEnd},
        {"15 bytes: End", end, WalkStop::End},
        {"20 bytes: background and End",
         [&] {
             Bytes b = background;
             b.insert(b.end(), end.begin(), end.end());
             return b;
         }(),
         WalkStop::End},
    };
    for (const auto& c : cases) {
        for (Compression comp : {Compression::None, Compression::Zlib, Compression::Lzma}) {
            SCOPED_TRACE(c.name);
            const Bytes movie = TinyMovie(c.records, comp);
            MovieImage image;
            Status st = LoadBytes(movie, image);
            ASSERT_TRUE(st) << st.message;
            // The declared length is always the uncompressed one, so it is 13 plus the records for
            // all three forms.
            EXPECT_EQ(image.fileLength, 13 + c.records.size());
            EXPECT_EQ(ListBytes(image).stop, c.stop);
        }
    }
    // MovieOfLength pads with a Protect record of length - 17 bytes, so 20 gives a 3-byte pad and
    // 29 a 12-byte one.
    for (uint32_t length = 20; length <= 29; ++length) {
        MovieImage image;
        EXPECT_TRUE(LoadBytes(test::MovieOfLength(length), image)) << length;
    }
}

TEST(MovieLoading, ShorterOrInconsistentTinyMoviesFail) {
    const struct {
        const char* name;
        Bytes file;
        const char* says;
    } cases[] = {
        {"length below 13", test::WithFileLength(TinyMovie({}), 12), "below the smallest movie (13 bytes)"},
        // A frame rectangle of 31-bit fields needs 17 bytes.
        {"rectangle longer than the body", Bytes{'F', 'W', 'S', 8, 13, 0, 0, 0, 0xF8, 0, 0, 0, 0},
         "too short for the frame header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MovieImage image;
        Status st = LoadBytes(c.file, image);
        // A load can succeed when the declared length is consistent, so the frame header read is
        // tried as well and the message comes from whichever step fails.
        if (st) {
            FrameHeader fh;
            st = ReadFrameHeader(image, fh);
        }
        ASSERT_FALSE(st);
        // Messages are matched by substring, so extra detail around the quoted words is allowed.
        EXPECT_NE(st.message.find(c.says), std::string::npos) << st.message;
    }
}

// The guards against lying lengths must not refuse real, very compressible
// movies: two MB of zeros pack close to the best ratio each codec reaches.
TEST(MovieLoading, HighlyCompressibleBodiesLoad) {
    // Two MiB of zeros in one record, which both codecs must load despite the length guards.
    const std::vector<RawRecord> recs = {test::Rec(tag::DefineBinaryData, Bytes(size_t{2} << 20, 0)),
                                         test::Rec(tag::End)};
    for (Compression c : {Compression::Zlib, Compression::Lzma}) {
        const Bytes movie = BuildMovie(MovieLayout{}, recs, c);
        MovieImage image;
        Status st = LoadBytes(movie, image);
        ASSERT_TRUE(st) << st.message;
        // Body plus 8 bytes of file header, 13 for the default layout's frame header, 6 for the
        // long record header a body this size needs, and 2 for End.
        EXPECT_EQ(image.bytes.size(), (size_t{2} << 20) + 8 + 13 + 6 + 2);
    }
}

TEST(MovieLoading, PlainFileShorterThanItsLengthKeepsWhatExistsAndReportsTruncation) {
    // The file stops at a record boundary: only the header length tells.
    const Bytes movie =
        test::WithFileLength(test::SmallMovie(), static_cast<uint32_t>(test::SmallMovie().size() + 100));
    MovieImage image;
    ASSERT_TRUE(LoadBytes(movie, image));
    // shortRead marks that the declared length was not reached; the bytes kept are exactly those
    // present.
    EXPECT_TRUE(image.shortRead);
    EXPECT_EQ(image.bytes.size(), movie.size());
    // The End record is there, so the walk is complete anyway.
    EXPECT_EQ(ListBytes(image).stop, WalkStop::End);

    // Without the End record the walk runs out of data, so it stops as Truncated at the last
    // offset of the data.
    Bytes noEnd(movie.begin(), movie.end() - 2);
    ASSERT_TRUE(LoadBytes(noEnd, image));
    const RecordListing listing = ListBytes(image);
    EXPECT_EQ(listing.stop, WalkStop::Truncated);
    EXPECT_EQ(listing.stopOffset, noEnd.size());
}

TEST(MovieLoading, BytesAfterTheDeclaredLengthAreNotPartOfTheMovie) {
    Bytes movie = test::SmallMovie();
    const size_t len = movie.size();
    // The 50 extra bytes past the declared length are dropped, and since the length was reached
    // shortRead stays false.
    movie.insert(movie.end(), 50, 0xEE);
    MovieImage image;
    ASSERT_TRUE(LoadBytes(movie, image));
    EXPECT_EQ(image.bytes.size(), len);
    EXPECT_FALSE(image.shortRead);
}

TEST(MovieLoading, FromAFile) {
    test::TempDir dir;
    test::WriteFileBytes(dir / "m.swf", test::SmallMovie(Compression::Zlib));
    MovieImage image;
    // The path overload of the load: a missing file and a folder both fail.
    ASSERT_TRUE(LoadMovieImage((dir / "m.swf").string(), SourceKind::Swf, image));
    EXPECT_EQ(image.signature, 'C');
    EXPECT_FALSE(LoadMovieImage((dir / "missing.swf").string(), SourceKind::Swf, image));
    EXPECT_FALSE(LoadMovieImage(dir.path().string(), SourceKind::Swf, image)); // a folder
}

// Header-only read.
struct HeaderCase {
    const char* name;
    std::vector<RawRecord> records;
    Compression compression;
    char signature;
    int compressed; // 1, 0, or -1 when not asserted
    // Expected background colour; 0, 0, 0 where no main-timeline record before End sets it.
    uint8_t r, g, b;
};

class HeaderOnlyRead : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderOnlyRead, FillsTheHeaderInfo) {
    const HeaderCase& c = GetParam();
    Bytes movie = BuildMovie(test::SmallLayout(), c.records, c.compression);
    // The signature is set after building, so 'c' yields a plain body marked with a lowercase
    // signature.
    movie[0] = static_cast<uint8_t>(c.signature);
    MemorySource src(movie.data(), movie.size());
    MovieHeaderInfo h;
    Status st = ReadHeaderInfo(src, SourceKind::Swf, h);
    ASSERT_TRUE(st) << st.message;
    EXPECT_EQ(h.version, 8);
    if (c.compressed >= 0) {
        EXPECT_EQ(h.isCompressed, c.compressed == 1);
    }
    EXPECT_EQ(h.signature, c.signature);
    // The expected length is that of the plain build, whatever the compression.
    EXPECT_EQ(h.fileLength, BuildMovie(test::SmallLayout(), c.records).size());
    EXPECT_EQ(h.backgroundR, c.r);
    EXPECT_EQ(h.backgroundG, c.g);
    EXPECT_EQ(h.backgroundB, c.b);
    EXPECT_EQ(h.xmin, 1);
    EXPECT_EQ(h.xmax, 301);
    EXPECT_EQ(h.ymin, 2);
    EXPECT_EQ(h.ymax, 202); // 4050 twips, cut to whole pixels
    EXPECT_FLOAT_EQ(h.frameRate, 12.5f);
    EXPECT_EQ(h.frameCount, 1);
    // The header-only read leaves the record count at zero, unlike a loaded document, which
    // reports five.
    EXPECT_EQ(h.tagCount, 0);
}

using test::Rec;
// The 'c' case counts as compressed here, though StorageForms loads the same byte as a plain body;
// the bool values fill the int field as 1 and 0, and the last four cases show only the first
// main-timeline background before End counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderOnlyRead,
    ::testing::Values(HeaderCase{"plain", test::SmallTimeline(), Compression::None, 'F', false, 0x11, 0x22, 0x33},
                      HeaderCase{"zlib", test::SmallTimeline(), Compression::Zlib, 'C', true, 0x11, 0x22, 0x33},
                      HeaderCase{"lowercase_c_counts_as_compressed", test::SmallTimeline(), Compression::None, 'c',
                                 true, 0x11, 0x22, 0x33},
                      HeaderCase{"lzma", test::SmallTimeline(), Compression::Lzma, 'Z', true, 0x11, 0x22, 0x33},
                      HeaderCase{"no_background_is_black",
                                 {Rec(tag::Protect, Bytes(10, 0)), Rec(tag::ShowFrame), Rec(tag::End)},
                                 Compression::None,
                                 'F',
                                 false,
                                 0,
                                 0,
                                 0},
                      HeaderCase{"first_background_wins",
                                 {Rec(tag::ShowFrame), Rec(tag::SetBackgroundColor, {1, 2, 3}),
                                  Rec(tag::SetBackgroundColor, {4, 5, 6}), Rec(tag::End)},
                                 Compression::None,
                                 'F',
                                 false,
                                 1,
                                 2,
                                 3},
                      HeaderCase{
                          "nothing_after_end_is_read",
                          {Rec(tag::Protect, Bytes(10, 0)), Rec(tag::End), Rec(tag::SetBackgroundColor, {4, 5, 6})},
                          Compression::None,
                          'F',
                          false,
                          0,
                          0,
                          0},
                      HeaderCase{"a_background_inside_a_sprite_does_not_count",
                                 {Rec(tag::DefineSprite,
                                      EncodeSpriteBody(1, 1, {Rec(tag::SetBackgroundColor, {7, 8, 9}), Rec(tag::End)})),
                                  Rec(tag::End)},
                                 Compression::None,
                                 'F',
                                 false,
                                 0,
                                 0,
                                 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HeaderOnlyReadProjector, ReadsTheEmbeddedMovie) {
    // The trailer leads to the embedded zlib movie, and the header read reports that movie's
    // uncompressed length and its background.
    const Bytes p = BuildProjector(Stub(), test::SmallMovie(Compression::Zlib));
    MemorySource src(p.data(), p.size());
    MovieHeaderInfo h;
    ASSERT_TRUE(ReadHeaderInfo(src, SourceKind::Projector, h));
    EXPECT_TRUE(h.isCompressed);
    EXPECT_EQ(h.backgroundB, 0x33);
    EXPECT_EQ(h.fileLength, test::SmallMovie().size());
}

// File-kind check, on files in a temporary folder.
class FileKind : public ::testing::Test {
protected:
    // Writes the bytes under the given name in the temporary folder and checks the file by path,
    // passing the optional code through.
    int Kind(const std::string& name, const Bytes& bytes, int* code = nullptr) {
        test::WriteFileBytes(dir_ / name, bytes);
        return CheckFileKind((dir_ / name).string(), code);
    }
    test::TempDir dir_;
};

// The kind is 1 for a movie, 2 for a projector and 0 otherwise, and every case here, non-movies
// included, leaves the code at None.
TEST_F(FileKind, TellsMoviesProjectorsAndEverythingElse) {
    struct C {
        const char* name;
        Bytes bytes;
        int kind;
    };
    // The two headers differ only in declared length: 9 passes the file-kind check and 8 does not,
    // though a full load needs at least 13.
    Bytes ws8 = {'F', 'W', 'S', 8, 8, 0, 0, 0};
    Bytes ws9 = {'F', 'W', 'S', 8, 9, 0, 0, 0};
    const C cases[] = {
        {"plain", test::SmallMovie(), 1},
        {"zlib", test::SmallMovie(Compression::Zlib), 1},
        {"lzma", test::SmallMovie(Compression::Lzma), 1},
        {"length_9_is_enough_here", ws9, 1},
        {"length_8_is_not", ws8, 0},
        {"projector", BuildProjector(Stub(), test::SmallMovie()), 2},
        {"projector_of_zlib", BuildProjector(Stub(), test::SmallMovie(Compression::Zlib)), 2},
        {"projector_length_8", ProjectorWithLength(8), 0},
        {"projector_length_outside", ProjectorWithLength(0x7FFFFFFF), 0},
        {"projector_no_ws", ProjectorWithLength(9), 0},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}, 0},
        {"empty", Bytes{}, 0},
        {"seven_bytes", Bytes{'F', 'W', 'S', 8, 40, 0, 0}, 0},
    };
    for (const C& c : cases) {
        // Reset to -1 each time so the check shows the code was written rather than left over.
        int code = -1;
        EXPECT_EQ(Kind(c.name, c.bytes, &code), c.kind) << c.name;
        EXPECT_EQ(code, errc::None) << c.name;
    }
}

TEST_F(FileKind, MissingFolderIsError13MissingFileIsNot) {
    int code = -1;
    // A path whose folder is missing gives kind 0 with FolderMissing, while a missing file in an
    // existing folder gives 0 with None.
    EXPECT_EQ(CheckFileKind((dir_ / "no-such-folder" / "m.swf").string(), &code), 0);
    EXPECT_EQ(code, errc::FolderMissing);
    EXPECT_FALSE(PathFolderExists((dir_ / "no-such-folder" / "m.swf").string()));

    code = -1;
    EXPECT_EQ(CheckFileKind((dir_ / "m.swf").string(), &code), 0);
    EXPECT_EQ(code, errc::None);
    EXPECT_EQ(CheckFileKind(dir_.path().string(), &code), 0); // a folder is no movie
    // The root folder exists, so a file directly under it passes the folder check.
    EXPECT_TRUE(PathFolderExists("/m.swf"));
}

TEST_F(FileKind, ShortRelativePathsAreValid) {
    const std::filesystem::path before = std::filesystem::current_path();
    test::WriteFileBytes(dir_ / "m", test::SmallMovie());
    test::WriteFileBytes(dir_ / "a.s", test::SmallMovie(Compression::Zlib));
    // The relative names resolve against the working folder; results are kept in locals and
    // checked only after the folder is restored.
    std::filesystem::current_path(dir_.path());
    int code = -1;
    const int k1 = CheckFileKind("m", &code);
    const int k2 = CheckFileKind("a.s", &code);
    MovieImage image;
    const bool loaded = static_cast<bool>(LoadMovieImage("m", SourceKind::Swf, image));
    MovieHeaderInfo h;
    const bool header = static_cast<bool>(ReadHeaderInfo("a.s", SourceKind::Swf, h));
    std::filesystem::current_path(before);
    EXPECT_EQ(k1, 1);
    EXPECT_EQ(k2, 1);
    // code holds only the result of the second call.
    EXPECT_EQ(code, errc::None);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(header);
}

} // namespace
} // namespace tarnel

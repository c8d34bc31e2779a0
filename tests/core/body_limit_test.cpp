// Decompression bombs: a body over the limit fails before anything is
// inflated, a stop request ends a long inflate, and header reads take only
// the start of the body whatever its size.
#include <gtest/gtest.h>

#include "core/movie_fixtures.h"
#include "engine/core/byte_source.h"
#include "engine/core/error_codes.h"
#include "engine/core/movie_builder.h"
#include "engine/core/movie_file.h"

namespace tarnel {
namespace {

using test::Bytes;

// A movie whose body is mostly zeros: one large record, then End.
Bytes ZeroMovie(size_t bodyBytes, Compression c) {
    return BuildMovie(MovieLayout{}, {test::Rec(tag::DefineBinaryData, Bytes(bodyBytes, 0)), test::Rec(tag::End)}, c);
}

Status Load(const Bytes& movie, MovieImage& image, const LoadLimits& limits) {
    MemorySource src(movie.data(), movie.size());
    return LoadMovieImage(src, SourceKind::Swf, image, limits);
}

TEST(BodyLimit, BodiesOverTheLimitFailBeforeInflating) {
    const Bytes zlib = ZeroMovie(4 << 20, Compression::Zlib), lzma = ZeroMovie(4 << 20, Compression::Lzma);
    const Bytes plain = ZeroMovie(4 << 20, Compression::None);
    const struct {
        const char* name;
        Bytes movie;
        uint64_t limit;
    } cases[] = {
        {"zlib, honest length", zlib, 1 << 20},
        {"lzma, honest length", lzma, 1 << 20},
        {"plain", plain, 1 << 20},
        // Lengths no real movie declares, whatever the data holds.
        {"zlib declaring 4 GB", test::WithFileLength(zlib, 0xFFFFFFF0u), kDefaultMaxBodyBytes},
        {"lzma declaring 4 GB", test::WithFileLength(lzma, 0xFFFFFFF0u), kDefaultMaxBodyBytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MovieImage image;
        LoadLimits limits;
        limits.maxBodyBytes = c.limit;
        const Status st = Load(c.movie, image, limits);
        ASSERT_FALSE(st);
        EXPECT_EQ(st.errorCode, errc::BodyTooLarge);
        EXPECT_NE(st.message.find("over the limit"), std::string::npos) << st.message;
        EXPECT_EQ(image.bytes.capacity(), 0u); // nothing was allocated for the body
    }
    // Under the limit the same movies load as ever.
    for (const Bytes* m : {&zlib, &lzma, &plain}) {
        MovieImage image;
        EXPECT_TRUE(Load(*m, image, {}));
        EXPECT_EQ(image.bytes.size(), image.fileLength);
    }
}

// Asks to stop from its nth question on.
class StopAfter final : public EventChannel {
public:
    explicit StopAfter(int n) : left_(n) {}
    bool StopRequested() const override { return --left_ < 0; }

private:
    mutable int left_;
};

TEST(BodyLimit, AStopRequestEndsALongInflate) {
    for (Compression c : {Compression::Zlib, Compression::Lzma}) {
        const Bytes movie = ZeroMovie(64 << 20, c);
        StopAfter stop(1);
        LoadLimits limits;
        limits.cancel = &stop;
        MovieImage image;
        const Status st = Load(movie, image, limits);
        ASSERT_FALSE(st);
        EXPECT_EQ(st.message, "cancelled");
        EXPECT_TRUE(image.bytes.empty());
    }
}

TEST(BodyLimit, HeaderReadsTakeOnlyTheStartOfTheBody) {
    for (Compression c : {Compression::Zlib, Compression::Lzma}) {
        // Background colour first, then 8 MB of zeros; the length then claims 4 GB.
        Bytes movie = BuildMovie(MovieLayout{},
                                 {test::Rec(tag::SetBackgroundColor, {1, 2, 3}),
                                  test::Rec(tag::DefineBinaryData, Bytes(8 << 20, 0)), test::Rec(tag::End)},
                                 c);
        for (const Bytes& m : {movie, test::WithFileLength(movie, 0xFFFFFFF0u)}) {
            MemorySource src(m.data(), m.size());
            MovieHeaderInfo info;
            const Status st = ReadHeaderInfo(src, SourceKind::Swf, info);
            ASSERT_TRUE(st) << st.message;
            EXPECT_TRUE(info.isCompressed);
            EXPECT_EQ(info.backgroundR, 1);
            EXPECT_EQ(info.backgroundB, 3);
        }
    }
}

} // namespace
} // namespace tarnel

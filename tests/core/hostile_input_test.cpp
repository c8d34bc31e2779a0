// Bad input of every kind: cut, flipped and random bytes, lying lengths and
// trailers. Each gives a clear error or a clean truncation report; never a
// crash, a hang, a read outside the data or a huge allocation.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sys/resource.h>

#include "core/movie_fixtures.h"
#include "engine/core/byte_source.h"
#include "engine/core/error_codes.h"
#include "engine/core/movie_file.h"
#include "engine/core/record_listing.h"
#include "support/test_support.h"

namespace tarnel {
namespace {

using test::Bytes;

struct Outcome {
    bool loaded = false;
    MovieImage image;
    RecordListing listing;
    bool listed = false;
};

// Runs the file-kind check, the header-only read, the load and the listing
// over the bytes (exactly sized on the heap, so a stray read is caught) and
// checks what every outcome must satisfy.
Outcome Survive(const Bytes& input, SourceKind kind, const std::string& what) {
    SCOPED_TRACE(what);
    auto heap = std::make_unique<uint8_t[]>(input.size());
    std::copy(input.begin(), input.end(), heap.get());
    MemorySource src(heap.get(), input.size());

    const int fileKind = CheckFileKind(src);
    EXPECT_TRUE(fileKind >= 0 && fileKind <= 2);

    MovieHeaderInfo info;
    Status hs = ReadHeaderInfo(src, kind, info);
    if (!hs) {
        EXPECT_FALSE(hs.message.empty());
    }

    Outcome out;
    Status ls = LoadMovieImage(src, kind, out.image);
    // A header read takes only the start of the body: whatever loads whole
    // has a header, and a movie without a readable header never loads.
    const bool loadsWithHeader = static_cast<bool>(ls) && [&] {
        FrameHeader fh;
        return static_cast<bool>(ReadFrameHeader(out.image, fh));
    }();
    if (loadsWithHeader) {
        EXPECT_TRUE(hs) << hs.message;
    }
    if (!hs) {
        EXPECT_FALSE(loadsWithHeader);
    }
    if (!ls) {
        EXPECT_FALSE(ls.message.empty());
        EXPECT_TRUE(ls.errorCode == errc::None || ls.errorCode == errc::BadMovie || ls.errorCode == errc::BodyTooLarge);
        EXPECT_TRUE(out.image.bytes.empty());
        return out;
    }
    out.loaded = true;
    EXPECT_LE(out.image.bytes.size(), out.image.fileLength);
    EXPECT_EQ(out.image.bytes.size() < out.image.fileLength, out.image.shortRead);
    FrameHeader fh;
    if (!ReadFrameHeader(out.image, fh)) return out;
    out.listing = ListRecords(out.image, fh.firstRecordOffset);
    out.listed = true;
    const size_t size = out.image.bytes.size();
    for (const ListedRecord& r : out.listing.records) EXPECT_LE(r.offset + r.header.headerSize + r.header.length, size);
    EXPECT_LE(out.listing.stopOffset, size);
    if (out.image.shortRead) {
        EXPECT_NE(out.listing.stop, WalkStop::NoEnd);
    }
    return out;
}

Bytes Stub() { return Bytes(64, 0xCC); }

struct BuiltMovie {
    const char* name;
    Bytes bytes;
    SourceKind kind;
};

std::vector<BuiltMovie> BuiltMovies() {
    return {
        {"plain", test::SmallMovie(), SourceKind::Swf},
        {"zlib", test::SmallMovie(Compression::Zlib), SourceKind::Swf},
        {"lzma", test::SmallMovie(Compression::Lzma), SourceKind::Swf},
        {"projector_plain", BuildProjector(Stub(), test::SmallMovie()), SourceKind::Projector},
        {"projector_zlib", BuildProjector(Stub(), test::SmallMovie(Compression::Zlib)), SourceKind::Projector},
    };
}

// A couple of small real movies of each signature, chosen by name order.
std::vector<std::filesystem::path> SomeCorpusMovies() {
    std::vector<std::filesystem::path> out;
    std::map<char, int> taken;
    for (const auto& p : test::CorpusMovies()) {
        const auto size = std::filesystem::file_size(p);
        if (size < 300 || size > 2500) continue;
        const Bytes b = test::ReadFileBytes(p);
        if (taken[static_cast<char>(b[0])]++ < 2) out.push_back(p);
    }
    return out;
}

TEST(HostileInput, EveryPrefixOfBuiltMovies) {
    for (const BuiltMovie& m : BuiltMovies()) {
        MovieImage full;
        MemorySource src(m.bytes.data(), m.bytes.size());
        ASSERT_TRUE(LoadMovieImage(src, m.kind, full)) << m.name;
        for (size_t n = 0; n < m.bytes.size(); ++n) {
            const Bytes prefix(m.bytes.begin(), m.bytes.begin() + static_cast<long>(n));
            const Outcome o = Survive(prefix, m.kind, std::string(m.name) + " prefix " + std::to_string(n));
            if (m.kind == SourceKind::Projector) {
                EXPECT_FALSE(o.loaded); // the trailer is what got cut
            } else if (m.bytes[0] == 'F') {
                // A plain body cut anywhere after the frame header loads and
                // reports the cut.
                if (n >= 8 + 13) {
                    ASSERT_TRUE(o.listed) << n;
                    EXPECT_EQ(o.listing.stop, WalkStop::Truncated) << n;
                }
            } else if (o.loaded) {
                // Only an LZMA stream missing its end marker may still decode whole.
                EXPECT_EQ(m.bytes[0], 'Z');
                EXPECT_EQ(o.image.bytes, full.bytes);
            }
        }
    }
}

TEST(HostileInput, EveryPrefixOfSomeCorpusMovies) {
    const auto movies = SomeCorpusMovies();
    if (movies.empty()) GTEST_SKIP() << "no corpus";
    for (const auto& p : movies) {
        const Bytes b = test::ReadFileBytes(p);
        for (size_t n = 0; n <= b.size(); ++n)
            Survive(Bytes(b.begin(), b.begin() + static_cast<long>(n)), SourceKind::Swf,
                    p.string() + " prefix " + std::to_string(n));
    }
}

TEST(HostileInput, FlippedBytes) {
    std::vector<BuiltMovie> movies = BuiltMovies();
    for (const auto& p : SomeCorpusMovies()) movies.push_back({"corpus", test::ReadFileBytes(p), SourceKind::Swf});
    for (const BuiltMovie& m : movies) {
        for (size_t i = 0; i < m.bytes.size(); ++i) {
            for (uint8_t v : {uint8_t(m.bytes[i] ^ 0xFF), uint8_t(m.bytes[i] ^ 0x01), uint8_t(0x3F), uint8_t(0)}) {
                Bytes b = m.bytes;
                b[i] = v;
                Survive(b, m.kind, std::string(m.name) + " byte " + std::to_string(i) + "=" + std::to_string(v));
            }
        }
    }
}

TEST(HostileInput, RandomBytes) {
    for (uint32_t seed = 1; seed <= 3000; ++seed) {
        std::mt19937 rng(seed);
        Bytes b(rng() % 700);
        for (auto& x : b) x = static_cast<uint8_t>(rng());
        // Most random files fail the first check; give two thirds of them a
        // believable header so the deeper code runs too.
        if (b.size() >= 12 && seed % 3 != 0) {
            const char sig[] = {'F', 'C', 'Z'};
            b[0] = static_cast<uint8_t>(sig[seed % 3 == 1 ? rng() % 3 : 0]);
            b[1] = 'W';
            b[2] = 'S';
            test::PutLE32(b, 4, seed % 2 ? static_cast<uint32_t>(b.size()) : static_cast<uint32_t>(rng()));
            if (b[0] == 'C') {
                b[8] = 0x78;
                b[9] = 0x9C;
            }
        }
        const SourceKind kind = seed % 7 == 0 ? SourceKind::Projector : SourceKind::Swf;
        if (kind == SourceKind::Projector && b.size() >= 4)
            test::PutLE32(b, b.size() - 4, static_cast<uint32_t>(rng() % (b.size() + 16)));
        Survive(b, kind, "seed " + std::to_string(seed));
    }
}

TEST(HostileInput, ProjectorTrailerPointingOutsideTheFile) {
    const Bytes movie = test::SmallMovie();
    const Bytes good = BuildProjector(Stub(), movie);
    for (uint32_t len : {static_cast<uint32_t>(good.size() - 7), static_cast<uint32_t>(good.size()),
                         static_cast<uint32_t>(good.size() + 1), 0x80000000u, 0xFFFFFFF8u, 0xFFFFFFFFu}) {
        Bytes b = good;
        test::PutLE32(b, b.size() - 4, len);
        MemorySource src(b.data(), b.size());
        EXPECT_EQ(CheckFileKind(src), 0) << len;
        MovieImage image;
        Status st = LoadMovieImage(src, SourceKind::Projector, image);
        EXPECT_FALSE(st);
        EXPECT_EQ(st.errorCode, errc::BadMovie) << len;
        Survive(b, SourceKind::Projector, "trailer " + std::to_string(len));
    }
}

TEST(HostileInput, CompressedBodiesThatDoNotMatchTheirLength) {
    const Bytes plain = test::SmallMovie();
    const uint32_t len = static_cast<uint32_t>(plain.size());
    const Bytes c = test::SmallMovie(Compression::Zlib);
    const Bytes z = test::SmallMovie(Compression::Lzma);
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"zlib_inflates_short", test::WithFileLength(c, len + 1000)},
        {"zlib_inflates_long", test::WithFileLength(c, len - 10)},
        {"zlib_stream_cut", Bytes(c.begin(), c.begin() + 20)},
        {"zlib_trailing_checksum_missing", Bytes(c.begin(), c.end() - 4)},
        {"lzma_decodes_short", test::WithFileLength(z, len + 1000)},
        {"lzma_stream_cut", Bytes(z.begin(), z.begin() + 25)},
    };
    for (const Case& k : cases) {
        MemorySource src(k.file.data(), k.file.size());
        MovieImage image;
        Status st = LoadMovieImage(src, SourceKind::Swf, image);
        EXPECT_FALSE(st) << k.name;
        EXPECT_EQ(st.errorCode, errc::None) << k.name;
        EXPECT_FALSE(st.message.empty()) << k.name;
    }
}

long MaxRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// A header that claims 4 GB over a body of a few bytes (or of a few MB) must
// not make the loader reserve anything near that.
TEST(HostileInput, HugeDeclaredLengthDoesNotAllocateIt) {
    const long before = MaxRssKb();

    Bytes plain = test::WithFileLength(test::SmallMovie(), 0xFFFFFFFF);
    const Outcome p = Survive(plain, SourceKind::Swf, "plain 4 GB");
    ASSERT_TRUE(p.loaded);
    EXPECT_TRUE(p.image.shortRead);
    EXPECT_EQ(p.image.bytes.size(), plain.size());
    EXPECT_LT(p.image.bytes.capacity(), size_t{1} << 20);

    for (Compression c : {Compression::Zlib, Compression::Lzma}) {
        const Outcome o =
            Survive(test::WithFileLength(test::SmallMovie(c), 0xFFFFFFFF), SourceKind::Swf, "packed 4 GB");
        EXPECT_FALSE(o.loaded);
    }

    // LZMA properties asking for a 4 GB dictionary as well.
    Bytes z = test::WithFileLength(test::SmallMovie(Compression::Lzma), 0xFFFFFFFF);
    for (int i = 13; i < 17; ++i) z[i] = 0xFF;
    EXPECT_FALSE(Survive(z, SourceKind::Swf, "lzma 4 GB dictionary").loaded);

    // A few MB of real deflate data that stops far short of 4 GB.
    std::mt19937 rng(3);
    std::vector<RawRecord> recs;
    for (int i = 0; i < 110; ++i) {
        Bytes body(40000);
        for (auto& x : body) x = static_cast<uint8_t>(rng());
        recs.push_back({tag::DefineBitsLossless, std::move(body)});
    }
    const Bytes big = test::WithFileLength(BuildMovie(MovieLayout{}, recs, Compression::Zlib), 0xFFFFFFFF);
    MemorySource src(big.data(), big.size());
    MovieImage image;
    Status st = LoadMovieImage(src, SourceKind::Swf, image);
    EXPECT_EQ(st.errorCode, errc::BodyTooLarge) << st.message;
    // With no limit, the body still grows only as the data arrives.
    LoadLimits unlimited;
    unlimited.maxBodyBytes = UINT64_MAX;
    st = LoadMovieImage(src, SourceKind::Swf, image, unlimited);
    EXPECT_FALSE(st);
    EXPECT_NE(st.message.find("fewer"), std::string::npos) << st.message;

    EXPECT_LT(MaxRssKb() - before, 400 * 1024) << "KB of peak memory growth";
}

} // namespace
} // namespace tarnel

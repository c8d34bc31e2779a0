// Loading and walking a large movie built here, stored plain and with zlib,
// against a bare one-shot zlib uncompress of the same body.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>
#include <zlib.h>

#include "engine/core/byte_source.h"
#include "engine/core/movie_builder.h"
#include "engine/core/movie_file.h"
#include "engine/core/record_listing.h"
#include "engine/core/tag_record.h"

namespace {

using namespace tarnel;

// About 48 MB of records shaped like a real movie: bitmap-sized bodies of
// half noise, half runs (so zlib gets a realistic 2-4x), shapes, placements
// and frames.
std::vector<RawRecord> LargeTimeline() {
    std::mt19937 rng(20240611);
    std::vector<RawRecord> recs;
    size_t total = 0;
    const size_t target = size_t{48} << 20;
    uint16_t id = 1;
    while (total < target) {
        RawRecord bitmap{tag::DefineBitsLossless, {}};
        const size_t n = 2000 + rng() % 60000;
        bitmap.body.resize(n);
        bitmap.body[0] = static_cast<uint8_t>(id);
        bitmap.body[1] = static_cast<uint8_t>(id >> 8);
        for (size_t i = 2; i < n; ++i)
            bitmap.body[i] = (i / 64) % 2 ? static_cast<uint8_t>(rng() & 0x3f) : static_cast<uint8_t>(i / 64);
        total += n + 6;
        recs.push_back(std::move(bitmap));
        for (int k = 0; k < 40; ++k) {
            RawRecord place{tag::PlaceObject2, std::vector<uint8_t>(8 + rng() % 40)};
            for (auto& b : place.body) b = static_cast<uint8_t>(rng());
            total += place.body.size() + 2;
            recs.push_back(std::move(place));
            recs.push_back({tag::ShowFrame, {}});
            total += 2;
        }
        ++id;
    }
    recs.push_back({tag::End, {}});
    return recs;
}

struct Movies {
    std::vector<uint8_t> plain, zlib;
    std::vector<uint8_t> body; // what the zlib stream inflates to
};

const Movies& TheMovies() {
    static const Movies m = [] {
        Movies out;
        const std::vector<uint8_t> records = EncodeRecords(LargeTimeline());
        out.plain = BuildMovie(MovieLayout{}, records, Compression::None);
        out.zlib = BuildMovie(MovieLayout{}, records, Compression::Zlib);
        out.body.assign(out.plain.begin() + 8, out.plain.end());
        return out;
    }();
    return m;
}

void LoadAndWalk(const std::vector<uint8_t>& file, benchmark::State& state) {
    MemorySource src(file.data(), file.size());
    MovieImage image;
    if (!LoadMovieImage(src, SourceKind::Swf, image)) throw std::runtime_error("load failed");
    FrameHeader fh;
    if (!ReadFrameHeader(image, fh)) throw std::runtime_error("frame header failed");
    RecordListing listing = ListRecords(image, fh.firstRecordOffset);
    if (!listing.Complete()) state.SkipWithError("walk did not reach End");
    benchmark::DoNotOptimize(listing.records.data());
}

void BM_LoadAndWalkPlain(benchmark::State& state) {
    const Movies& m = TheMovies();
    for (auto _ : state) LoadAndWalk(m.plain, state);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(m.plain.size()));
    state.counters["movie_MB"] = static_cast<double>(m.plain.size()) / 1e6;
}
BENCHMARK(BM_LoadAndWalkPlain)->Unit(benchmark::kMillisecond);

void BM_LoadAndWalkZlib(benchmark::State& state) {
    const Movies& m = TheMovies();
    for (auto _ : state) LoadAndWalk(m.zlib, state);
    // Throughput in uncompressed movie bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(m.plain.size()));
    state.counters["stored_MB"] = static_cast<double>(m.zlib.size()) / 1e6;
}
BENCHMARK(BM_LoadAndWalkZlib)->Unit(benchmark::kMillisecond);

// The reference: zlib's one-shot uncompress of the same stream into a buffer
// that is already there.
void BM_BareUncompress(benchmark::State& state) {
    const Movies& m = TheMovies();
    std::vector<uint8_t> out(m.body.size());
    for (auto _ : state) {
        uLongf size = static_cast<uLongf>(out.size());
        if (uncompress(out.data(), &size, m.zlib.data() + 8, static_cast<uLong>(m.zlib.size() - 8)) != Z_OK)
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(m.body.size()));
}
BENCHMARK(BM_BareUncompress)->Unit(benchmark::kMillisecond);

// The timings side by side in each iteration, so the ratios do not depend on
// which benchmark ran when. Best of the iterations on each side. load_ratio
// compares with uncompress into memory that is already mapped (the strict
// reference); load_vs_fresh_ratio with uncompress into a new buffer.
void BM_ZlibLoadVsUncompress(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const Movies& m = TheMovies();
    std::vector<uint8_t> out(m.body.size());
    double bestBare = 1e30, bestFresh = 1e30, bestLoad = 1e30, bestLoadWalk = 1e30;
    for (auto _ : state) {
        auto t0 = Clock::now();
        uLongf size = static_cast<uLongf>(out.size());
        if (uncompress(out.data(), &size, m.zlib.data() + 8, static_cast<uLong>(m.zlib.size() - 8)) != Z_OK)
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(out.data());
        auto t1 = Clock::now();
        {
            MemorySource src(m.zlib.data(), m.zlib.size());
            MovieImage image;
            if (!LoadMovieImage(src, SourceKind::Swf, image)) state.SkipWithError("load failed");
            benchmark::DoNotOptimize(image.bytes.data());
        }
        auto t2 = Clock::now();
        LoadAndWalk(m.zlib, state);
        auto t3 = Clock::now();
        {
            // The same uncompress into a buffer allocated for it, as any
            // loader has to.
            std::vector<uint8_t> fresh(m.body.size());
            uLongf size = static_cast<uLongf>(fresh.size());
            if (uncompress(fresh.data(), &size, m.zlib.data() + 8, static_cast<uLong>(m.zlib.size() - 8)) != Z_OK)
                state.SkipWithError("uncompress failed");
            benchmark::DoNotOptimize(fresh.data());
        }
        auto t4 = Clock::now();
        bestFresh = std::min(bestFresh, std::chrono::duration<double>(t4 - t3).count());
        bestBare = std::min(bestBare, std::chrono::duration<double>(t1 - t0).count());
        bestLoad = std::min(bestLoad, std::chrono::duration<double>(t2 - t1).count());
        bestLoadWalk = std::min(bestLoadWalk, std::chrono::duration<double>(t3 - t2).count());
    }
    state.counters["uncompress_ms"] = bestBare * 1e3;
    state.counters["load_ms"] = bestLoad * 1e3;
    state.counters["load_walk_ms"] = bestLoadWalk * 1e3;
    state.counters["load_ratio"] = bestLoad / bestBare;
    state.counters["load_walk_ratio"] = bestLoadWalk / bestBare;
    state.counters["uncompress_fresh_ms"] = bestFresh * 1e3;
    state.counters["load_vs_fresh_ratio"] = bestLoad / bestFresh;
}
BENCHMARK(BM_ZlibLoadVsUncompress)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

// The catalog of the largest compressed corpus movies against a bare one-shot
// inflate of the same bodies in this process: MB/s of body for both, and the
// ratio, taken side by side in each iteration (best of the iterations).
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>

#include "engine/core/byte_source.h"
#include "engine/core/movie_document.h"
#include "support/test_support.h"

namespace {

using namespace tarnel;

// bodyLength is the 32-bit little-endian value from header bytes 4 to 7; both the inflate buffer
// and the MB figures are sized from it.
struct CorpusMovie {
    std::vector<uint8_t> bytes;
    uint32_t bodyLength = 0;
};

// The largest "CWS" movies of the corpus, read once.
const std::vector<CorpusMovie>& LargestCompressed() {
    // Built once: files are sorted by size, largest first, and up to 10 that start with 'C' are
    // read, so the largest files that do not start with 'C' are passed over.
    static const std::vector<CorpusMovie> movies = [] {
        std::vector<std::pair<uintmax_t, std::filesystem::path>> sized;
        for (const auto& p : test::CorpusMovies()) {
            std::error_code ec;
            const auto size = std::filesystem::file_size(p, ec);
            // Files whose size cannot be read are left out of the ranking.
            if (!ec) sized.emplace_back(size, p);
        }
        std::sort(sized.begin(), sized.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<CorpusMovie> out;
        for (const auto& [size, path] : sized) {
            std::ifstream in(path, std::ios::binary);
            CorpusMovie m;
            m.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            // Files shorter than 8 bytes, or whose first byte is not 'C', are skipped after being
            // read.
            if (m.bytes.size() < 8 || m.bytes[0] != 'C') continue;
            // Header bytes 00 10 00 00 give 4096.
            m.bodyLength = uint32_t(m.bytes[4] | m.bytes[5] << 8 | m.bytes[6] << 16 | uint32_t(m.bytes[7]) << 24);
            out.push_back(std::move(m));
            if (out.size() == 10) break;
        }
        return out;
    }();
    return movies;
}

void BM_CorpusCatalogVsInflate(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const auto& movies = LargestCompressed();
    if (movies.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    double bestInflate = 1e30, bestCatalog = 1e30;
    double body = 0;
    for (const auto& m : movies) body += m.bodyLength;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (const auto& m : movies) {
            // The output buffer is allocated inside the timed region for each movie, so allocation
            // counts toward the inflate time.
            std::vector<uint8_t> out(m.bodyLength);
            uLongf size = static_cast<uLongf>(out.size());
            // The return value of uncompress is not checked, so the inflate side has no skip path.
            uncompress(out.data(), &size, m.bytes.data() + 8, static_cast<uLong>(m.bytes.size() - 8));
            benchmark::DoNotOptimize(out.data());
        }
        const auto t1 = Clock::now();
        for (const auto& m : movies) {
            auto doc = CreateDocument("corpus.swf", SourceKind::Swf);
            MemorySource src(m.bytes.data(), m.bytes.size());
            LoadDocumentFrom(*doc, src);
            benchmark::DoNotOptimize(doc->parser.get());
        }
        const auto t2 = Clock::now();
        // Both sides are timed within the same iteration and the best of each is kept, so the
        // ratio reflects one set of machine conditions.
        bestInflate = std::min(bestInflate, std::chrono::duration<double>(t1 - t0).count());
        bestCatalog = std::min(bestCatalog, std::chrono::duration<double>(t2 - t1).count());
    }
    state.counters["movies"] = double(movies.size());
    state.counters["body_MB"] = body / 1e6;
    state.counters["inflate_MB_s"] = body / 1e6 / bestInflate;
    state.counters["catalog_MB_s"] = body / 1e6 / bestCatalog;
    // A value above 1 means the catalog took longer than the bare inflate of the same bodies.
    state.counters["catalog_over_inflate"] = bestCatalog / bestInflate;
}
// A fixed count of 5 iterations bounds the run, since every iteration covers up to 10 of the
// largest movies twice.
BENCHMARK(BM_CorpusCatalogVsInflate)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

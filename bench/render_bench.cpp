// Frames per second of drawing the busiest corpus movie at 1x: the movie
// whose main timeline places the most objects over its frames, among the
// largest files of the corpus. Each iteration draws the next frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>

#include "engine/render/render_frame.h"
#include "support/test_support.h"

namespace tarnel {
namespace {

namespace fs = std::filesystem;

size_t Placements(const MovieParser& p) {
    size_t n = 0;
    for (const RecordPtr& r : p.catalog.mainTags)
        if (r && (r->Code() == tag::PlaceObject || r->Code() == tag::PlaceObject2 || r->Code() == tag::PlaceObject3))
            ++n;
    return n;
}

std::unique_ptr<MovieDocument> Busiest(std::string& name) {
    std::vector<fs::path> movies = test::CorpusMovies();
    std::error_code ec;
    std::sort(movies.begin(), movies.end(),
              [&](const fs::path& a, const fs::path& b) { return fs::file_size(a, ec) > fs::file_size(b, ec); });
    if (movies.size() > 60) movies.resize(60);
    std::unique_ptr<MovieDocument> best;
    size_t most = 0;
    for (const fs::path& m : movies) {
        auto doc = CreateDocument(m.string(), SourceKind::Swf);
        if (!LoadDocument(*doc)) continue;
        const size_t n = Placements(*doc->parser);
        render::RenderOptions o;
        if (n > most && render::RenderFrame(*doc->parser, 0, 1, o).ok) {
            most = n;
            best = std::move(doc);
            name = m.string();
        }
    }
    return best;
}

void BM_RenderBusiestMovieFrames(benchmark::State& state) {
    std::string name;
    const std::unique_ptr<MovieDocument> doc = Busiest(name);
    if (!doc) {
        state.SkipWithError("no corpus");
        return;
    }
    const uint32_t frames = std::max<uint32_t>(1, render::TimelineFrameCount(*doc->parser, 0));
    // One renderer for the run, as a frame slider keeps one: bitmaps are decoded once.
    render::MovieRenderer renderer(*doc->parser);
    uint32_t frame = 0;
    for (auto _ : state) {
        render::RenderResult r = renderer.Frame(0, frame % frames + 1, {});
        benchmark::DoNotOptimize(r.picture.pixels.data());
        ++frame;
    }
    state.SetItemsProcessed(state.iterations()); // items per second = frames per second
    state.SetLabel(fs::path(name).parent_path().filename().string() + ", " + std::to_string(frames) + " frames");
}
BENCHMARK(BM_RenderBusiestMovieFrames)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tarnel

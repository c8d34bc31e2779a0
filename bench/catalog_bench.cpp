// Full catalog walk of a generated movie rich in sprites, placements, texts
// and fonts. Reports MB/s of uncompressed body and the peak resident size.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include "engine/core/bit_writer.h"
#include "engine/core/byte_source.h"
#include "engine/core/movie_builder.h"
#include "engine/core/movie_document.h"
#include "engine/core/tag_record.h"

namespace {

using namespace tarnel;
using Bytes = std::vector<uint8_t>;

// Each font is 96 glyphs of 40 filler shape bytes with a 16-bit offset table, so one DefineFont2
// body is several kilobytes.
Bytes FontBody(uint16_t id) {
    BitWriter w;
    w.UI16(id);
    w.UI8(0x84); // layout, wide codes
    w.UI8(0);
    w.UI8(4);
    w.Bytes(Bytes{'S', 'a', 'n', 's'});
    const int glyphs = 96;
    w.UI16(glyphs);
    const int shape = 40;
    // The table holds 97 16-bit offsets, 96 glyphs plus one end offset, so the first shape starts
    // (96 + 1) * 2 = 194 bytes in and glyph i starts at 194 + 40 * i.
    for (int i = 0; i < glyphs; ++i) w.UI16(static_cast<uint16_t>((glyphs + 1) * 2 + i * shape));
    // The end offset is 194 + 96 * 40 = 4034, which fits in 16 bits.
    w.UI16(static_cast<uint16_t>((glyphs + 1) * 2 + glyphs * shape));
    for (int i = 0; i < glyphs * shape; ++i) w.UI8(static_cast<uint8_t>(i * 7));
    // The code table maps glyph i to code 32 + i, covering 32 to 127.
    for (int i = 0; i < glyphs; ++i) w.UI16(static_cast<uint16_t>(32 + i));
    w.SI16(900);
    w.SI16(200);
    w.SI16(0);
    for (int i = 0; i < glyphs; ++i) w.SI16(500);
    for (int i = 0; i < glyphs; ++i) WriteRect(w, {0, 400, -700, 100});
    w.UI16(0);
    return w.Take();
}

Bytes TextBody(uint16_t id, uint16_t font) {
    BitWriter w;
    w.UI16(id);
    WriteRect(w, {0, 4000, 0, 400});
    WriteMatrix(w, Matrix{});
    w.UI8(7);
    w.UI8(10);
    w.UI8(0x8d);
    w.UI16(font);
    w.Bytes(Bytes{0, 0, 0});
    w.SI16(20);
    w.UI16(240);
    w.UI8(40);
    // Forty glyph entries, each a 7-bit index i % 96 into the font's 96 glyphs (at most 95, which
    // fits in 7 bits) followed by a 10-bit signed value.
    for (int i = 0; i < 40; ++i) {
        w.UB(static_cast<uint32_t>(i % 96), 7);
        w.SB(100, 10);
    }
    // Align pads the bit stream out to a byte boundary before the closing byte is written.
    w.Align();
    w.UI8(0);
    return w.Take();
}

Bytes Place(uint16_t id, uint16_t depth, int i) {
    BitWriter w;
    w.UI8(0x2e); // name, colour transform, matrix, character
    w.UI16(depth);
    w.UI16(id);
    Matrix m;
    m.hasScale = true;
    m.scaleX = 0x10000 + i;
    m.scaleY = 0x10000;
    m.translateX = i * 20;
    m.translateY = 400;
    WriteMatrix(w, m);
    CxForm cx;
    cx.hasAlpha = true;
    cx.hasMult = true;
    cx.multA = 200;
    WriteCxForm(w, cx);
    w.String("inst");
    return w.Take();
}

// Built once: 40 fonts with 20 texts each take ids 1 to 840, then 1500 sprites take ids 841 to
// 2340, and after them come 500 root frames of 4 placements.
const Bytes& RichMovie() {
    static const Bytes movie = [] {
        std::vector<RawRecord> recs;
        uint16_t next = 1;
        for (int f = 0; f < 40; ++f) {
            const uint16_t font = next++;
            recs.push_back({tag::DefineFont2, FontBody(font)});
            for (int t = 0; t < 20; ++t) recs.push_back({tag::DefineText, TextBody(next++, font)});
        }
        for (int s = 0; s < 1500; ++s) {
            std::vector<RawRecord> kids;
            for (int frame = 0; frame < 6; ++frame) {
                for (int d = 1; d <= 5; ++d)
                    kids.push_back(
                        {frame == 0 ? tag::PlaceObject2 : tag::PlaceObject2,
                         frame == 0 ? Place(static_cast<uint16_t>(2 + d), static_cast<uint16_t>(d), s)
                                    : Place(static_cast<uint16_t>(2 + d), static_cast<uint16_t>(d + frame * 5), s)});
                kids.push_back({tag::ShowFrame, {}});
            }
            kids.push_back({tag::End, {}});
            // The frame count 6 matches the six ShowFrame records pushed into kids.
            recs.push_back({tag::DefineSprite, EncodeSpriteBody(next++, 6, kids)});
        }
        for (int frame = 0; frame < 500; ++frame) {
            for (int d = 1; d <= 4; ++d)
                recs.push_back({tag::PlaceObject2,
                                Place(static_cast<uint16_t>(900 + d), static_cast<uint16_t>(frame * 4 + d), frame)});
            recs.push_back({tag::ShowFrame, {}});
        }
        recs.push_back({tag::End, {}});
        return BuildMovie(MovieLayout{}, recs);
    }();
    return movie;
}

void BM_CatalogWalk(benchmark::State& state) {
    const Bytes& movie = RichMovie();
    for (auto _ : state) {
        // A new document is created in every iteration, so the whole load and catalog is timed
        // each time.
        auto doc = CreateDocument("bench.swf", SourceKind::Swf);
        MemorySource src(movie.data(), movie.size());
        Status st = LoadDocumentFrom(*doc, src);
        if (!st) state.SkipWithError(st.message.c_str());
        benchmark::DoNotOptimize(doc->parser->catalog.frames.size());
    }
    // Counts the movie minus its first 8 bytes, the body that follows the header.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(movie.size() - 8));
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    state.counters["body_MB"] = static_cast<double>(movie.size() - 8) / 1e6;
    // Read after the loop, this is the peak for the whole process, movie building included;
    // ru_maxrss is taken as kilobytes, as Linux reports it.
    state.counters["peak_RSS_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_CatalogWalk)->Unit(benchmark::kMillisecond);

} // namespace

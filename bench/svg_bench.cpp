// SVG export of shapes: how the time grows with the number of edges in a
// shape. Each generated shape is many closed polygons of straight and curved
// edges over a palette of solid and gradient fills; a third of them also
// carry a second fill (split into two edges), and each polygon is written in
// two runs out of order so that chaining has work to do.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/movie_builder.h"
#include "engine/core/movie_file.h"
#include "engine/core/record_listing.h"
#include "engine/export/svg_writer.h"

namespace tarnel {
namespace {

// Vertices, and so edges, per polygon: an edge budget becomes budget / kSides polygons, so 1,000
// edges give 15 polygons, or 960 edges.
constexpr int kSides = 64;

// Starts a subpath at (x, y) and sets both fills and the line; moveBits is the signed bit count of
// the wider coordinate, the width both are written in.
StyleChangeRecord MoveWithStyles(int32_t x, int32_t y, uint32_t fill0, uint32_t fill1, uint32_t line) {
    StyleChangeRecord s;
    s.moveTo = true;
    s.moveBits = static_cast<uint8_t>(std::max(SignedBitCount(x), SignedBitCount(y)));
    s.moveX = x;
    s.moveY = y;
    s.fillStyle0 = s.fillStyle1 = s.lineStyle = true;
    s.fill0 = fill0;
    s.fill1 = fill1;
    s.line = line;
    return s;
}

// Moves the pen without changing styles, so the following edges keep those of the last
// MoveWithStyles.
StyleChangeRecord MoveOnly(int32_t x, int32_t y) {
    StyleChangeRecord s;
    s.moveTo = true;
    s.moveBits = static_cast<uint8_t>(std::max(SignedBitCount(x), SignedBitCount(y)));
    s.moveX = x;
    s.moveY = y;
    return s;
}

// Fill indices are 1-based into the 36 styles built below, 32 solid then 4 gradients, which six
// fill bits can address; line index 1 is the one 20-wide line.
DefineShapeRecord MakeShape(uint16_t id, int edges) {
    DefineShapeRecord shape;
    shape.code = tag::DefineShape3;
    shape.characterId = id;
    FillStyleArray& fills = shape.shape.fills;
    for (int i = 0; i < 32; ++i) {
        FillStyle f;
        f.color = {static_cast<uint8_t>(i * 8), static_cast<uint8_t>(255 - i * 8), static_cast<uint8_t>(i * 3), 255};
        fills.entries.push_back(f);
    }
    // Odd i gives a radial gradient and even i a linear one, each scaled a little more and shifted
    // 1000 further along x, with the same two stops.
    for (int i = 0; i < 4; ++i) {
        FillStyle f;
        f.type = i % 2 ? fill::RadialGradient : fill::LinearGradient;
        f.matrix.hasScale = true;
        f.matrix.scaleX = f.matrix.scaleY = 0x1000 + i * 0x100;
        f.matrix.translateX = 1000 * i;
        f.gradient.header = 2;
        f.gradient.records = {{0, {255, 0, 0, 255}}, {255, {0, 0, static_cast<uint8_t>(64 * i), 255}}};
        fills.entries.push_back(f);
    }
    LineStyle line;
    line.width = 20;
    shape.shape.lines.entries.push_back(line);
    shape.shape.numFillBits = 6;
    shape.shape.numLineBits = 1;

    // Polygons sit on a square grid of 600-unit cells, and radius 250 leaves a gap between
    // neighbours; 96,000 edges give 1,500 polygons in rows of 39.
    const int polygons = std::max(1, edges / kSides);
    const int perRow = static_cast<int>(std::ceil(std::sqrt(polygons)));
    const int32_t cell = 600, radius = 250;
    auto vertex = [&](int p, int k) {
        const double a = 2 * M_PI * k / kSides;
        const int32_t cx = (p % perRow) * cell + cell / 2, cy = (p / perRow) * cell + cell / 2;
        return std::pair<int32_t, int32_t>{cx + static_cast<int32_t>(std::lround(radius * std::cos(a))),
                                           cy + static_cast<int32_t>(std::lround(radius * std::sin(a)))};
    };
    // Edge k joins vertex k to k + 1 as deltas, curved for odd k and straight for even k; at k + 1
    // == kSides the angle is 2π, which closes on vertex 0.
    auto addEdge = [&](int p, int k) {
        auto [x0, y0] = vertex(p, k);
        auto [x1, y1] = vertex(p, k + 1);
        if (k % 2) {
            // Bulge the curve outwards a little.
            const int32_t cx = (x0 + x1) / 2 + (x1 - x0) / 8, cy = (y0 + y1) / 2 + (y1 - y0) / 8;
            shape.shape.records.push_back(CurvedEdgeRecord::Make(cx - x0, cy - y0, x1 - cx, y1 - cy));
        } else {
            shape.shape.records.push_back(StraightEdgeRecord::Make(x1 - x0, y1 - y0));
        }
    };
    for (int p = 0; p < polygons; ++p) {
        // fill0 cycles through all 36 styles; every third polygon adds fill1 = 1 + 7p mod 36, so p
        // = 3 gives 4 and 22; every fifth polygon has the line.
        const uint32_t fill0 = 1 + static_cast<uint32_t>(p % 36);
        const uint32_t fill1 = p % 3 == 0 ? 1 + static_cast<uint32_t>((p * 7) % 36) : 0;
        const uint32_t ln = p % 5 == 0 ? 1 : 0;
        // Second half first, then the first half.
        auto [mx, my] = vertex(p, kSides / 2);
        // Only this move sets styles, and the MoveOnly keeps them; this half ends on vertex 0,
        // where the first half starts, and the first half ends on vertex 32, where this run began.
        shape.shape.records.push_back(MoveWithStyles(mx, my, fill0, fill1, ln));
        for (int k = kSides / 2; k < kSides; ++k) addEdge(p, k);
        auto [sx, sy] = vertex(p, 0);
        shape.shape.records.push_back(MoveOnly(sx, sy));
        for (int k = 0; k < kSides / 2; ++k) addEdge(p, k);
    }
    // For 1,500 polygons in rows of 39 this is 39 rows, 23,400 units square.
    shape.bounds = {0, perRow * cell, 0, ((polygons + perRow - 1) / perRow) * cell};
    return shape;
}

// A movie of shapes holding about 200,000 edges in all.
MovieImage MakeMovie(int edgesPerShape) {
    // At least one shape: 1,000 edges each give 200 shapes, and 96,000 give 2, so 192,000 edges.
    const int shapes = std::max(1, 200'000 / edgesPerShape);
    std::vector<RawRecord> records;
    for (int i = 0; i < shapes; ++i) {
        BitWriter w;
        WriteDefineShapeBody(w, MakeShape(static_cast<uint16_t>(i + 1), edgesPerShape));
        records.push_back({tag::DefineShape3, w.Take()});
    }
    records.push_back({tag::ShowFrame, {}});
    records.push_back({tag::End, {}});
    MovieImage image;
    image.bytes = BuildMovie(MovieLayout{}, records);
    // Header fields come from the built bytes: 'F' is the uncompressed signature letter, byte 3
    // the version, and the length the whole buffer, so ReadFrameHeader accepts it.
    image.signature = 'F';
    image.version = image.bytes[3];
    image.fileLength = static_cast<uint32_t>(image.bytes.size());
    return image;
}

// Reads and writes as SVG every shape of the movie.
void BM_WriteEveryShapeOfAMovie(benchmark::State& state) {
    // Built once outside the loop; each iteration lists, parses and exports every DefineShape3, so
    // reading is timed too.
    const MovieImage image = MakeMovie(static_cast<int>(state.range(0)));
    FrameHeader fh;
    if (!ReadFrameHeader(image, fh)) {
        state.SkipWithError("bad movie");
        return;
    }
    size_t shapes = 0, bytes = 0;
    for (auto _ : state) {
        RecordListing listing = ListRecords(image, fh.firstRecordOffset);
        // Reset each pass so the counter shows one pass's count.
        shapes = 0;
        for (const ListedRecord& rec : listing.records) {
            if (rec.header.code != tag::DefineShape3) continue;
            BitReader r(image.bytes.data() + rec.offset + rec.header.headerSize, rec.header.length);
            DefineShapeRecord shape;
            if (!ReadDefineShape(r, rec.header.code, shape).ok()) {
                state.SkipWithError("shape did not parse");
                return;
            }
            std::string svg;
            if (ShapeToSvg(shape, {}, svg) != SvgStatus::Ok) {
                state.SkipWithError("shape did not export");
                return;
            }
            bytes += svg.size();
            ++shapes;
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["shapes"] = static_cast<double>(shapes);
    // Inverted iteration-invariant rate: seconds per shape instead of shapes per second.
    state.counters["time_per_shape"] = benchmark::Counter(
        static_cast<double>(shapes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Items are edges, iterations × shapes × edges per shape, so the sizes compare directly.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * shapes * state.range(0));
}
BENCHMARK(BM_WriteEveryShapeOfAMovie)->Arg(1'000)->Arg(10'000)->Arg(96'000)->Unit(benchmark::kMillisecond);

// One shape, growing: the fitted complexity says how time grows with edges.
void BM_WriteOneShape(benchmark::State& state) {
    // Built outside the loop, so only ShapeToSvg is timed.
    const DefineShapeRecord shape = MakeShape(1, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string svg;
        ShapeToSvg(shape, {}, svg);
        benchmark::DoNotOptimize(svg.data());
    }
    // N is the edge count the O(N) fit uses.
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_WriteOneShape)
    ->Arg(1'000)
    ->Arg(4'000)
    ->Arg(16'000)
    ->Arg(48'000)
    ->Arg(96'000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tarnel

// Every DefineShape, DefineShape2 and DefineShape3 of the corpus: it parses,
// survives a rewrite unchanged, and becomes an SVG that is well-formed and
// that rsvg-convert renders.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/movie_file.h"
#include "engine/core/record_listing.h"
#include "engine/export/svg_writer.h"
#include "export/svg_test_tools.h"
#include "support/test_support.h"

namespace tarnel {
namespace {

// One shape record taken out of a corpus movie: its record code and its body without the record
// header, so it can be parsed on its own.
struct CorpusShape {
    std::string where; // movie and record offset
    uint16_t code = 0;
    std::vector<uint8_t> body;
};

// Calls visit for every DefineShape/2/3 record of every corpus movie.
template <typename Visit>
size_t ForEachCorpusShape(Visit visit) {
    size_t count = 0;
    for (const auto& path : test::CorpusMovies()) {
        // Kind 0 files are passed over; kind 2 is loaded as a projector and any other kind as a
        // plain movie.
        const int kind = CheckFileKind(path.string());
        if (kind == 0) continue;
        MovieImage image;
        if (!LoadMovieImage(path.string(), kind == 2 ? SourceKind::Projector : SourceKind::Swf, image)) continue;
        FrameHeader fh;
        if (!ReadFrameHeader(image, fh)) continue;
        RecordListing listing = ListRecords(image, fh.firstRecordOffset);
        for (const ListedRecord& rec : listing.records) {
            const uint16_t code = rec.header.code;
            if (code != tag::DefineShape && code != tag::DefineShape2 && code != tag::DefineShape3) continue;
            const size_t start = rec.offset + rec.header.headerSize;
            // The first test keeps the subtraction in the second from wrapping, so a record whose
            // stated length runs past the file's end is skipped rather than read.
            if (start > image.bytes.size() || rec.header.length > image.bytes.size() - start) continue;
            CorpusShape s;
            // Tags the shape with its relative path and record offset, for example dir/m.swf@1234,
            // so a failure names where to look.
            s.where = std::filesystem::relative(path, test::CorpusDir()).string() + "@" + std::to_string(rec.offset);
            s.code = code;
            s.body.assign(image.bytes.begin() + static_cast<std::ptrdiff_t>(start),
                          image.bytes.begin() + static_cast<std::ptrdiff_t>(start + rec.header.length));
            // count grows for every shape handed to visit, including the ones visit then reports
            // as failures.
            visit(s);
            ++count;
        }
    }
    return count;
}

TEST(ShapeCorpus, EveryShapeParsesRoundTripsAndRendersAsSvg) {
    if (test::CorpusMovies().empty()) GTEST_SKIP() << "corpus not present";
    ASSERT_FALSE(test::RsvgConvert().empty()) << "rsvg-convert is needed (librsvg2-bin)";
    test::TempDir dir;
    // Bitmap fills get a small stand-in picture so their image elements are
    // rendered too.
    test::RgbaImage stand{2, 2, std::vector<uint8_t>(16, 200)};
    ASSERT_TRUE(test::WritePng(dir / "bitmap.png", stand));
    // Every bitmap id maps to the same 2 by 2 PNG, and the SVGs are written into the same
    // directory that the relative name bitmap.png points into.
    SvgBitmapSource bitmaps = [](uint16_t) { return SvgBitmap{"bitmap.png", 2, 2}; };

    std::vector<std::string> failures;
    std::vector<std::filesystem::path> files;
    size_t bitmapFills = 0, gradientFills = 0;
    const size_t count = ForEachCorpusShape([&](const CorpusShape& s) {
        // Only the first 50 failure messages are kept so a broken reader cannot flood the output,
        // but checking goes on for every shape.
        auto fail = [&](const std::string& what) {
            if (failures.size() < 50) failures.push_back(s.where + ": " + what);
        };
        BitReader r(s.body.data(), s.body.size());
        DefineShapeRecord shape;
        ShapeReadResult res = ReadDefineShape(r, s.code, shape);
        if (!res.ok()) return fail(ShapeReadStatusText(res.status));
        for (const FillStyle& f : shape.shape.fills.entries) {
            // The bools add as 0 or 1, counting fills by kind for the summary line.
            bitmapFills += fill::IsBitmap(f.type);
            gradientFills += fill::IsGradient(f.type);
        }

        BitWriter w;
        if (!WriteDefineShapeBody(w, shape)) return fail("cannot be written back");
        const std::vector<uint8_t> again = w.Take();
        BitReader r2(again.data(), again.size());
        DefineShapeRecord reread;
        // The round trip compares parsed records, not bytes: the rewritten body must read back
        // equal to the first reading.
        if (!ReadDefineShape(r2, s.code, reread).ok() || !(reread == shape)) return fail("differs after a rewrite");

        std::string svg;
        if (SvgStatus st = ShapeToSvg(shape, bitmaps, svg); st != SvgStatus::Ok) return fail(SvgStatusText(st));
        if (std::string why = test::XmlProblem(svg); !why.empty()) return fail(why);
        // Files are numbered by how many were written before, so names stay unique; only shapes
        // that passed every earlier check get a file.
        files.push_back(dir / ("shape" + std::to_string(files.size()) + ".svg"));
        std::ofstream(files.back(), std::ios::binary) << svg;
    });
    EXPECT_GT(count, 0u);
    for (const std::string& f : failures) ADD_FAILURE() << f;
    RecordProperty("shapes", static_cast<int>(count));
    std::printf("%zu shapes, %zu bitmap fills, %zu gradient fills\n", count, bitmapFills, gradientFills);

    // Rendering runs once over all written files after the walk, and each file rsvg-convert
    // rejects becomes its own failure.
    for (const std::string& f : test::RenderFailures(files)) ADD_FAILURE() << f;
}

} // namespace
} // namespace tarnel

/*
 * Writes shapes of a movie as SVG files: RunShapes takes every DefineShape, DefineShape2 and
 * DefineShape3 record found by a raw walk of the movie image, while RunShapeSvg takes one
 * catalogued shape by index. Both decode a record with ReadDefineShape and pass it to ShapeToSvg
 * with a BitmapsBeside callback. That callback encodes each image a bitmap fill names and writes
 * it into the same folder for the SVG to link to. RunShapes needs the catalog only for those
 * images, so when the catalog cannot load, shapes are still written and their bitmap fills have no
 * images. Every file is written through WriteNoFollow.
 */
#include "cli/commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "cli/cli_common.h"
#include "engine/core/movie_document.h"
#include "engine/core/record_listing.h"
#include "engine/export/image_export.h"
#include "engine/export/svg_paint.h"
#include "engine/export/svg_writer.h"
#include "platform/image_codec.h"

namespace tarnel::cli {
namespace {

// Views the bytes as characters so images share WriteNoFollow with the SVG text; why receives the
// reason on failure.
bool WriteBytesInside(const std::filesystem::path& file, const std::vector<uint8_t>& bytes, std::string& why) {
    return WriteNoFollow(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), why);
}

// Writes the bitmaps of a shape's fills beside its SVG (PNG for lossless
// images, the JPEG bytes for JPEG images) and names them for the href.
class BitmapsBeside {
public:
    // A null parser is allowed: every lookup then yields no bitmap.
    BitmapsBeside(const MovieParser* parser, std::filesystem::path folder)
        : parser_(parser), folder_(std::move(folder)) {}

    // Each call gives a callback bound to one shape id, so bitmap file names carry both ids; the
    // callback captures this, so the BitmapsBeside must outlive ShapeToSvg's use of it.
    SvgBitmapSource For(uint16_t shapeId) {
        return [this, shapeId](uint16_t bitmapId) -> std::optional<SvgBitmap> {
            if (!parser_) return std::nullopt;
            EncodedImage enc;
            const Record* rec = parser_->catalog.Lookup(bitmapId);
            // An unknown id, or a record that is not an image, gives no bitmap.
            if (!rec || !IsImageCode(rec->Code())) return std::nullopt;
            if (!EncodeImageRecord(*rec, parser_->catalog.jpegTables, kLosslessAsPng, enc)) return std::nullopt;
            ImageInfo info;
            // The probe supplies the width and height the SVG needs; if it fails the bitmap is
            // dropped rather than given a guessed size.
            if (!ProbeImage(enc.bytes.data(), enc.bytes.size(), ImageType::Unknown, info)) return std::nullopt;
            const std::string name = ShapeBitmapFileName(shapeId, bitmapId, ImageFileExtension(enc.type));
            std::string why;
            // Every failure returns nullopt and the reason in why is dropped, so a missing image
            // leaves the shape's SVG still written.
            if (!WriteBytesInside(folder_ / name, enc.bytes, why)) return std::nullopt;
            return SvgBitmap{HrefForFileName(name), info.width, info.height};
        };
    }

private:
    const MovieParser* parser_;
    std::filesystem::path folder_;
};

// Checks the initial fill table and each fill table a style-change record brings in, because a
// bitmap fill can appear in either.
bool HasBitmapFill(const DefineShapeRecord& shape) {
    auto any = [](const std::vector<FillStyle>& fills) {
        for (const FillStyle& f : fills)
            if (fill::IsBitmap(f.type)) return true;
        return false;
    };
    if (any(shape.shape.fills.entries)) return true;
    for (const ShapeRecord& rec : shape.shape.records)
        if (const auto* s = std::get_if<StyleChangeRecord>(&rec); s && any(s->newFills.entries)) return true;
    return false;
}

} // namespace

int RunShapes(const std::string& path, const std::string& outDir) {
    namespace fs = std::filesystem;
    SourceKind kind = DetectKind(path);
    MovieImage image;
    if (LoadStatus st = LoadMovieImage(path, kind, image); !st) throw CommandError{path + ": " + st.reason};
    FrameHeader fh;
    if (LoadStatus st = ReadFrameHeader(image, fh); !st) throw CommandError{path + ": " + st.reason};

    std::error_code ec;
    // The error_code overload keeps a failure from throwing; the is_directory test below decides.
    fs::create_directories(outDir, ec);
    if (!fs::is_directory(outDir, ec)) throw CommandError{outDir + ": cannot create the output folder"};

    // The walk works on the raw image and not the catalog, so a movie the catalog cannot load
    // still gets its shapes written.
    RecordListing listing = ListRecords(image, fh.firstRecordOffset);
    if (!listing.Complete())
        std::fprintf(stderr, "tarnel: %s: warning: %s at offset %zu; shapes before it are written\n", path.c_str(),
                     WalkStopText(listing.stop), listing.stopOffset);

    // The catalog finds the images that bitmap fills name.
    auto doc = CreateDocument(path, kind);
    // A failed catalog load is not fatal; it only leaves bitmap fills without images.
    const bool catalogued = static_cast<bool>(LoadDocument(*doc));
    BitmapsBeside bitmaps(catalogued ? doc->parser.get() : nullptr, outDir);

    int written = 0, problems = 0;
    bool bitmapsLeftOut = false;
    for (const ListedRecord& rec : listing.records) {
        const uint16_t code = rec.header.code;
        // Only these three codes are read; every other record, DefineShape4 included, is passed
        // over.
        if (code != tag::DefineShape && code != tag::DefineShape2 && code != tag::DefineShape3) continue;
        const size_t start = rec.offset + rec.header.headerSize;
        // Written as length > size - start so the sum cannot overflow; with a 100-byte image,
        // start 90 and length 20, 20 > 10 skips the record.
        if (start > image.bytes.size() || rec.header.length > image.bytes.size() - start) continue;
        BitReader r(image.bytes.data() + start, rec.header.length);
        DefineShapeRecord shape;
        ShapeReadResult res = ReadDefineShape(r, code, shape);
        if (!res.ok()) {
            // What was read is still written, but the run does not count as clean.
            std::fprintf(stderr, "tarnel: %s: shape %u at offset %zu: %s\n", path.c_str(), shape.characterId,
                         rec.offset, ShapeReadStatusText(res.status));
            ++problems;
        }
        std::string svg;
        // If SVG conversion fails, no file is written and the shape counts as a problem.
        if (SvgStatus st = ShapeToSvg(shape, bitmaps.For(shape.characterId), svg); st != SvgStatus::Ok) {
            std::fprintf(stderr, "tarnel: %s: shape %u: %s\n", path.c_str(), shape.characterId, SvgStatusText(st));
            ++problems;
            continue;
        }
        // The name is built from the id alone, so it cannot leave the folder.
        const fs::path file = fs::path(outDir) / ("shape" + std::to_string(shape.characterId) + ".svg");
        std::string why;
        if (!WriteNoFollow(file, svg, why)) {
            std::fprintf(stderr, "tarnel: %s: %s\n", file.c_str(), why.c_str());
            ++problems;
            continue;
        }
        // Only shapes actually written can set this, and only when there was no catalog to find
        // their images.
        bitmapsLeftOut = bitmapsLeftOut || (!catalogued && HasBitmapFill(shape));
        ++written;
    }
    if (bitmapsLeftOut)
        std::fprintf(stderr, "tarnel: %s: note: the movie could not be catalogued; bitmap fills are written without their images\n", path.c_str());
    std::printf("%d shape%s written to %s\n", written, written == 1 ? "" : "s", outDir.c_str());
    // Exit status 1 when any shape had a problem, even if others were written.
    return problems ? 1 : 0;
}

// Takes the shape from the catalog's shape list and writes its bitmap fills into the folder of
// OUT.
int RunShapeSvg(const std::string& path, long index, const std::string& out) {
    namespace fs = std::filesystem;
    const SourceKind kind = DetectKind(path);
    auto doc = CreateDocument(path, kind);
    if (LoadStatus st = LoadDocument(*doc); !st) throw CommandError{path + ": " + st.reason};
    const MovieParser& parser = *doc->parser;
    const auto& shapes = parser.catalog.shapes;
    if (index < 0 || static_cast<size_t>(index) >= shapes.size())
        throw CommandError{path + ": no shape at index " + std::to_string(index)};
    const CatalogItem& item = shapes[static_cast<size_t>(index)];
    const uint16_t code = item.tagCode;
    // A catalogued DefineShape4 is refused here.
    if (code != tag::DefineShape && code != tag::DefineShape2 && code != tag::DefineShape3)
        throw CommandError{path + ": shape " + std::to_string(item.characterId) + " is a DefineShape4, which has no SVG form"};

    // The record as stored in the movie image.
    const auto& bytes = parser.image.bytes;
    // Re-reads the tag header at dataOffset to learn its size; the length test uses the bytes left
    // after the header, so a record running past the end is refused.
    if (item.dataOffset >= bytes.size()) throw CommandError{path + ": the shape's record lies outside the movie"};
    BitReader header(bytes.data() + item.dataOffset, bytes.size() - item.dataOffset);
    TagRecord tr;
    if (ReadTagHeader(header, tr) == 0 || tr.length > bytes.size() - item.dataOffset - tr.headerSize)
        throw CommandError{path + ": the shape's record is cut short"};
    BitReader r(bytes.data() + item.dataOffset + tr.headerSize, tr.length);
    DefineShapeRecord shape;
    ShapeReadResult res = ReadDefineShape(r, code, shape);
    // A read problem is only reported: the SVG of what was read is still written, and the exit
    // status becomes 1.
    if (!res.ok())
        std::fprintf(stderr, "tarnel: %s: shape %u: %s\n", path.c_str(), shape.characterId,
                     ShapeReadStatusText(res.status));

    fs::path target(out);
    // A bare file name puts the SVG and its bitmaps in the current folder.
    fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) throw CommandError{out + ": error 13: the folder does not exist"};
    BitmapsBeside bitmaps(&parser, folder);
    std::string svg;
    if (SvgStatus st = ShapeToSvg(shape, bitmaps.For(shape.characterId), svg); st != SvgStatus::Ok)
        throw CommandError{path + ": shape " + std::to_string(shape.characterId) + ": " + SvgStatusText(st)};
    std::string why;
    if (!WriteNoFollow(target, svg, why)) throw CommandError{out + ": " + why};
    return res.ok() ? 0 : 1;
}

} // namespace tarnel::cli

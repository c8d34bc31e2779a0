/*
 * Builds the SVG text of a DefineShape, DefineShape2 or DefineShape3 record. The record body is
 * encoded again and parsed into a DefineShapeRecord. A read that stops early is marked incomplete
 * and sets an error, but the code still goes on to produce SVG. Bitmap fills are resolved on
 * demand: the image record is looked up, encoded, and probed for its size. It is then handed to
 * writeBeside under a name made from the shape and bitmap ids, and the SVG refers to that name.
 */
#include "engine/export/shape_svg_export.h"

#include "engine/core/bit_reader.h"
#include "engine/core/record_write.h"
#include "engine/core/tag_record.h"
#include "engine/images/image_export.h"
#include "engine/core/shape_records.h"
#include "engine/export/svg_paint.h"
#include "engine/export/svg_writer.h"
#include "platform/image_codec.h"

namespace tarnel {

ShapeSvgResult BuildShapeSvg(const MovieParser& parser, const Record& rec, const BesideWriter& writeBeside) {
    ShapeSvgResult result;
    const uint16_t code = rec.Code();
    if (code != tag::DefineShape && code != tag::DefineShape2 && code != tag::DefineShape3) {
        result.error = "tag code " + std::to_string(code) + " has no SVG form";
        return result;
    }
    // Read back from the record's own bytes, so a record built in memory works too.
    const ByteVec body = EncodeRecordBody(rec);
    BitReader r(body.data(), body.size());
    DefineShapeRecord shape;
    const ShapeReadResult read = ReadDefineShape(r, code, shape);
    // complete and ok are separate: a shape that was only partly read can still end with ok true,
    // complete false and the read error kept.
    result.complete = read.ok();
    if (!result.complete)
        result.error = "shape " + std::to_string(shape.characterId) + ": " + ShapeReadStatusText(read.status);

    const Catalog& catalog = parser.catalog;
    SvgBitmapSource bitmaps = [&](uint16_t bitmapId) -> std::optional<SvgBitmap> {
        const Record* image = catalog.Lookup(bitmapId);
        // Any failure along the way gives nullopt for this bitmap. Nothing is written beside the
        // SVG when encoding or probing fails.
        if (!image || !IsImageCode(image->Code())) return std::nullopt;
        EncodedImage enc;
        if (!EncodeImageRecord(*image, catalog.jpegTables, kLosslessAsPng, enc)) return std::nullopt;
        ImageInfo info;
        if (!ProbeImage(enc.bytes.data(), enc.bytes.size(), ImageType::Unknown, info)) return std::nullopt;
        const std::string name = ShapeBitmapFileName(shape.characterId, bitmapId, ImageFileExtension(enc.type));
        if (!writeBeside(name, enc.bytes)) return std::nullopt;
        return SvgBitmap{HrefForFileName(name), info.width, info.height};
    };
    if (SvgStatus st = ShapeToSvg(shape, bitmaps, result.svg); st != SvgStatus::Ok) {
        result.error = "shape " + std::to_string(shape.characterId) + ": " + SvgStatusText(st);
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace tarnel

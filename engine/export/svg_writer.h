#pragma once
// DefineShape, DefineShape2 and DefineShape3 as SVG: one g element holding,
// per fill group, the fill paths and then the line paths of the shape.
#include <string>

#include "engine/core/shape_records.h"
#include "engine/export/svg_paint.h"

namespace tarnel {

enum class SvgStatus {
    Ok,
    TooManyGroups, // more than kMaxFillGroups distinct fills
    CannotWrite,   // the output file could not be written
};
const char* SvgStatusText(SvgStatus s);

// Appends the shape's g element. Nothing is appended when it fails.
SvgStatus WriteShapeGroup(SvgText& out, const DefineShapeRecord& shape, const SvgBitmapSource& bitmaps);

// The whole SVG document of a shape.
SvgStatus ShapeToSvg(const DefineShapeRecord& shape, const SvgBitmapSource& bitmaps, std::string& out);

// Writes the SVG document to path (replacing the file). No file is left
// behind when the shape cannot be exported.
SvgStatus WriteShapeSvgFile(const DefineShapeRecord& shape, const std::string& path, const SvgBitmapSource& bitmaps);

} // namespace tarnel

#pragma once
// The SVG of one DefineShape, DefineShape2 or DefineShape3 record with the
// bitmaps of its fills: each bitmap is handed to the caller to be written
// beside the SVG (PNG for lossless images, the JPEG bytes for JPEG images)
// and the SVG names it by that file.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/movie_document.h"

namespace tarnel {

// Writes one bitmap file beside the SVG; false when it could not.
using BesideWriter = std::function<bool(const std::string& fileName, const std::vector<uint8_t>& bytes)>;

struct ShapeSvgResult {
    bool ok = false;
    bool complete = true; // false when the shape records were cut short (what was read is drawn)
    std::string error;    // why it failed, or what was cut short
    std::string svg;
};

// Fails for records that are not DefineShape/2/3 (a DefineShape4 has no SVG form).
ShapeSvgResult BuildShapeSvg(const MovieParser& parser, const Record& rec, const BesideWriter& writeBeside);

} // namespace tarnel

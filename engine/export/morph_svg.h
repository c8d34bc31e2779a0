#pragma once
// A morph shape as SVG: the shape the morph is at a ratio (0 its start,
// 65535 its end), written as a shape's SVG is.
#include <cstdint>
#include <string>

#include "engine/core/movie_document.h"
#include "engine/core/result.h"

namespace tarnel::render {

// Writes the SVG of morph `rec` at `ratio` to path; fails with the reason
// when the record is no morph or the file cannot be written. Bitmap fills
// are left out (no bitmap files are written beside it).
Status WriteMorphSvg(const Record& rec, uint16_t ratio, const std::string& path);

} // namespace tarnel::render

#pragma once
// Paint servers of the SVG writer: gradient definitions and the image element
// of a bitmap fill, both placed by the fill's matrix so that they land where
// the movie draws them.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/shape_records.h"
#include "engine/export/svg_text.h"

namespace tarnel {

// A bitmap written for the SVG: the href (relative to the SVG file) and the
// bitmap's size in pixels.
struct SvgBitmap {
    std::string href;
    int width = 0, height = 0;
};
// Gives the file of a bitmap character, or nothing when there is none (the
// fill's image is then left out).
using SvgBitmapSource = std::function<std::optional<SvgBitmap>(uint16_t bitmapId)>;

// Half the side of the square a gradient is defined on, in twips.
inline constexpr double kGradientHalfSquare = 16384.0;

// Writes the linearGradient or radialGradient element of a gradient fill.
void WriteGradientDefinition(SvgText& out, const FillStyle& fill, uint32_t id);

// Writes the image of a bitmap fill, clipped by the clip path clipId.
void WriteBitmapImage(SvgText& out, const FillStyle& fill, uint32_t clipId, const SvgBitmap& bitmap);

// An href that names a file literally: bytes other than letters, digits and
// - . _ ~ / are percent-encoded.
std::string HrefForFileName(const std::string& name);

// The file name of a fill's bitmap beside the SVG, e.g. "shape12_image7.png".
std::string ShapeBitmapFileName(uint16_t shapeId, uint16_t bitmapId, const std::string& extension);

} // namespace tarnel

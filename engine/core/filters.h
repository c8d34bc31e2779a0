#pragma once
// Display filters (the FILTERLIST of PlaceObject3 and of DefineButton2
// character records): one plain model for every kind, read once here and
// written back bit for bit.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/bit_reader.h"
#include "engine/core/bit_writer.h"
#include "engine/core/color.h"

namespace tarnel {

enum class FilterKind : uint8_t {
    DropShadow = 0,
    Blur = 1,
    Glow = 2,
    Bevel = 3,
    GradientGlow = 4,
    Convolution = 5,
    ColorMatrix = 6,
    GradientBevel = 7,
};

// One filter. The fields a kind does not store stay at their defaults; the
// writer stores exactly the fields of the kind, so reserved bits are kept.
struct Filter {
    FilterKind kind = FilterKind::Blur;
    // Drop shadow, glow: color. Bevel: color is the shadow, highlight the light.
    // Convolution: color is the default colour.
    Rgba color, highlight;
    std::vector<Rgba> gradientColors;                      // gradient glow and bevel (at most 255)
    std::vector<uint8_t> gradientRatios;                   // as many as the colours
    int32_t blurX = 0, blurY = 0, angle = 0, distance = 0; // 16.16; angle in radians
    int16_t strength = 0;                                  // 8.8
    bool inner = false, knockout = false, compositeSource = false, onTop = false;
    uint8_t passes = 0;   // 5 bits (4 in the bevel forms, which have onTop)
    uint8_t reserved = 0; // blur: the 3 low bits; convolution: the 6 high bits of its flags
    // Convolution.
    uint8_t matrixX = 0, matrixY = 0;
    float divisor = 0, bias = 0;
    std::vector<float> convolution; // matrixX * matrixY values, row by row
    bool clamp = false, preserveAlpha = false;
    // Colour matrix: four rows of five (r, g, b, a, offset).
    std::array<float, 20> colorMatrix{};

    bool operator==(const Filter&) const = default;
};

// A FILTERLIST (count byte first) at the reader's byte-aligned position.
// False, with the reader marked overrun, when a filter runs past the data or
// has an unknown kind (its length cannot be known); out then holds the
// filters read before it.
bool ReadFilterList(BitReader& r, std::vector<Filter>& out);

// The mirror of ReadFilterList: the count (an empty list gives a count of 0)
// and each filter. False when a filter cannot be stored (more than 255 in the
// list or in a gradient, ratios and colours of unequal counts, a convolution
// matrix of another size than matrixX * matrixY); nothing is written then.
bool WriteFilterList(BitWriter& w, const std::vector<Filter>& filters);

} // namespace tarnel

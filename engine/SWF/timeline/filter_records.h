#pragma once
// The filters of PlaceObject3 and DefineButton2 records, read from the
// FILTERLIST bytes the catalog keeps, and the script lines that give an
// element those filters.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/records.h"

namespace tarnel {

struct FilterRecord {
    uint8_t type = 0;  // 0 drop shadow, 1 blur, 2 glow, 3 bevel, 4 gradient glow, 5 convolution, 6 colour matrix, 7 gradient bevel
    Rgba color, highlight;  // drop shadow, glow: color; bevel: color = shadow, highlight
    std::vector<Rgba> gradientColors;
    std::vector<uint8_t> gradientRatios;
    int32_t blurX = 0, blurY = 0, angle = 0, distance = 0;  // 16.16
    int16_t strength = 0;                                    // 8.8
    bool inner = false, knockout = false, onTop = false;
    uint8_t passes = 0;
};

// The filters of a FILTERLIST (count byte first). Reading stops at the
// first filter that runs past the bytes; what was read before stays.
std::vector<FilterRecord> ReadFilterList(const ByteVec& bytes);

// Lines (each ending with lineEnd) that replace the selection's filters
// with these: one removeAllFilters, one addFilter per filter the tool knows
// (convolution has no counterpart), then their properties on fs[k], where k
// counts the filters added, and one setFilters. The tool's filter objects
// have no gradient colours, so gradient filters keep the tool's own.
std::string FilterLines(const std::vector<FilterRecord>& filters, const char* lineEnd);

// Degrees of a 16.16 angle in radians, rounded and brought into 0..359.
int FilterAngleDegrees(int32_t radians16);

} // namespace tarnel

#pragma once
// The script lines that give an element the filters of its PlaceObject3 or
// DefineButton2 record.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/filters.h"

namespace tarnel {

// Lines (each ending with lineEnd) that replace the selection's filters
// with these: one removeAllFilters, one addFilter per filter the tool knows
// (convolution has no counterpart), then their properties on fs[k], where k
// counts the filters added, and one setFilters. The tool's filter objects
// have no gradient colours, so gradient filters keep the tool's own.
std::string FilterLines(const std::vector<Filter>& filters, const char* lineEnd);

// Degrees of a 16.16 angle in radians, rounded and brought into 0..359.
int FilterAngleDegrees(int32_t radians16);

} // namespace tarnel

#pragma once
// Script lines that style the selected element, shared by the timeline and
// the button generators.
#include <cstdint>
#include <string>

#include "engine/core/geometry.h"

namespace tarnel {

// All eight colour terms of newSel[0] (advanced colour mode): a missing
// multiplier is 100 percent, a missing add term 0.
std::string ColorTransformLines(const CxForm& cx, const char* lineEnd);
// doc.setBlendMode for SWF blend modes 0 to 14; "" for other values.
std::string BlendModeLine(uint8_t mode, const char* lineEnd);

} // namespace tarnel

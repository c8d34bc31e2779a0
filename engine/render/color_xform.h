#pragma once
// A colour transform as the renderer composes it down the display tree:
// multipliers and offsets per channel in 0-255 units.
#include <algorithm>
#include <array>

#include "engine/core/geometry.h"

namespace tarnel::render {

struct ColorXf {
    std::array<double, 4> mul{1, 1, 1, 1}; // r, g, b, a
    std::array<double, 4> add{0, 0, 0, 0};

    static ColorXf From(const CxForm& cx) {
        ColorXf x;
        x.mul = {cx.multR / 256.0, cx.multG / 256.0, cx.multB / 256.0, cx.multA / 256.0};
        x.add = {double(cx.addR), double(cx.addG), double(cx.addB), double(cx.addA)};
        return x;
    }
    // This transform applied first, then the parent's.
    ColorXf Then(const ColorXf& parent) const {
        ColorXf x;
        for (int i = 0; i < 4; ++i) {
            x.mul[i] = parent.mul[i] * mul[i];
            x.add[i] = parent.mul[i] * add[i] + parent.add[i];
        }
        return x;
    }
    bool Identity() const {
        return mul == std::array<double, 4>{1, 1, 1, 1} && add == std::array<double, 4>{0, 0, 0, 0};
    }
    // One channel (0-255 in and out).
    double Channel(int i, double v) const { return std::clamp(v * mul[i] + add[i], 0.0, 255.0); }
};

} // namespace tarnel::render

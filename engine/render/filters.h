#pragma once
// Display filters of a placement (the filters of PlaceObject3) in stage
// units, and applied to a drawn layer. Drop shadow and glow (outer, inner,
// knockout), blur and colour matrix are drawn; the other kinds are left out.
#include <array>
#include <cairo.h>
#include <cstdint>
#include <vector>

#include "engine/core/filters.h"

namespace tarnel::render {

struct DisplayFilter {
    enum Kind : uint8_t {
        DropShadow = 0,
        Blur = 1,
        Glow = 2,
        Bevel = 3,
        GradientGlow = 4,
        Convolution = 5,
        ColorMatrix = 6,
        GradientBevel = 7
    };
    Kind kind = Blur;
    Rgba color;
    double blurX = 0, blurY = 0;    // stage pixels
    double angle = 0, distance = 0; // radians, stage pixels
    double strength = 1;
    bool inner = false, knockout = false;
    int passes = 1;
    std::array<float, 20> matrix{}; // colour matrix
};

// The filters of a placement in stage units.
std::vector<DisplayFilter> DisplayFilters(const std::vector<Filter>& filters);

// Applies the filters in order to a premultiplied ARGB32 image surface in
// place; pixelScale is device pixels per stage pixel. False when a kind was
// left out.
bool ApplyFilters(cairo_surface_t* surface, const std::vector<DisplayFilter>& filters, double pixelScale);

} // namespace tarnel::render

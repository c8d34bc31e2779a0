#pragma once
// What every drawing step of one render shares: the Cairo context, the
// bitmaps, the work budget and whether a mask is being drawn.
#include <cairo.h>
#include <cstdint>

#include "engine/render/bitmap_cache.h"
#include "engine/render/color_xform.h"

namespace tarnel::render {

struct PaintContext {
    cairo_t* cr = nullptr;
    BitmapCache* bitmaps = nullptr;
    // Device pixels per twip of the stage (non-scaling strokes keep this).
    double stageScale = 1.0 / 20.0;
    // Masks draw their shapes opaque: only coverage counts.
    bool maskMode = false;
    // Edges left to draw; once spent, drawing stops and the result is marked
    // incomplete, so a hostile movie cannot take unbounded time.
    uint64_t edgeBudget = 0;
    // Objects (placements, glyphs, button parts) left to draw, likewise.
    uint64_t objectBudget = 0;
    bool budgetSpent = false;

    bool SpendObject() {
        if (objectBudget == 0) {
            budgetSpent = true;
            return false;
        }
        --objectBudget;
        return true;
    }

    bool Spend(uint64_t edges) {
        if (edges > edgeBudget) {
            edgeBudget = 0;
            budgetSpent = true;
            return false;
        }
        edgeBudget -= edges;
        return true;
    }
};

} // namespace tarnel::render

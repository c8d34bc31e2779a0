#pragma once
// Draws a parsed shape: fills (solid, gradients, bitmaps) and lines, layer by
// layer in the order its style arrays were introduced, in the current user
// space of the context (twips).
#include "engine/core/shape_records.h"
#include "engine/render/paint_context.h"

namespace tarnel::render {

// The edge walk starts its pen at the bounds' corner; players start it at the
// origin, so shapes meant for drawing are loaded with zero bounds (shape_load.h).
void PaintShape(PaintContext& pc, const DefineShapeRecord& shape, const ColorXf& xf);

// The quadratic edge (x0,y0)-(cx,cy)-(x1,y1) appended as Cairo's cubic.
void CurveTo(cairo_t* cr, double x0, double y0, double cx, double cy, double x1, double y1);

} // namespace tarnel::render

/*
 * Draws a parsed shape with Cairo. PaintShape turns the records into a list of edges, charges them
 * to the edge budget, and sorts the edges by the style array they use. Each array set by a style
 * change forms a layer drawn over the earlier ones. In each layer, fills are grouped and chained
 * into closed paths and filled even-odd; then lines are grouped by style, joined into runs and
 * stroked. A fill becomes a solid colour, a gradient on a unit square or a bitmap pattern, passed
 * through the colour transform, or opaque black when a mask is drawn.
 */
#include "engine/render/shape_paint.h"

#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/core/shape_edges.h"

namespace tarnel::render {
namespace {

// The style arrays of a shape in the order they came into force; each one
// starts a layer that is drawn over the earlier ones.
struct StyleLayers {
    // Pointer ranges into the shape's own style vectors; they stay valid only while that shape is
    // alive and unchanged.
    struct Span {
        const FillStyle* fillBegin;
        const FillStyle* fillEnd;
        const LineStyle* lineBegin;
        const LineStyle* lineEnd;
    };
    std::vector<Span> spans;

    // The first span holds the shape's initial arrays; each style change that sets new styles adds
    // one more span, in record order.
    explicit StyleLayers(const ShapeWithStyles& s) {
        Add(s.fills.entries, s.lines.entries);
        for (const ShapeRecord& rec : s.records)
            if (const auto* sc = std::get_if<StyleChangeRecord>(&rec); sc && sc->newStyles)
                Add(sc->newFills.entries, sc->newLines.entries);
    }
    void Add(const std::vector<FillStyle>& f, const std::vector<LineStyle>& l) {
        spans.push_back({f.data(), f.data() + f.size(), l.data(), l.data() + l.size()});
    }
    // An edge belongs to the first span that holds any of its fill or line styles, found by
    // pointer range. With no match the result is spans.size(), and PaintShape drops the edge.
    size_t Of(const ShapeEdge& e) const {
        for (size_t i = 0; i < spans.size(); ++i) {
            const Span& s = spans[i];
            for (const FillStyle* f : {e.fill0, e.fill1})
                if (f && f >= s.fillBegin && f < s.fillEnd) return i;
            if (e.line && e.line >= s.lineBegin && e.line < s.lineEnd) return i;
        }
        return spans.size();
    }
};

// Each channel goes through the colour transform before it is scaled to 0..1.
void SetColor(cairo_t* cr, const Rgba& c, const ColorXf& xf) {
    cairo_set_source_rgba(cr, xf.Channel(0, c.r) / 255.0, xf.Channel(1, c.g) / 255.0, xf.Channel(2, c.b) / 255.0,
                          xf.Channel(3, c.a) / 255.0);
}

// Scale and skew are 16.16 fixed point; translation stays in twips, the unit the shape coordinates
// use.
cairo_matrix_t CairoMatrix(const Matrix& m) {
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, Fixed16ToDouble(m.scaleX), Fixed16ToDouble(m.rotateSkew0), Fixed16ToDouble(m.rotateSkew1),
                      Fixed16ToDouble(m.scaleY), m.translateX, m.translateY);
    return cm;
}

struct PatternDeleter {
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using PatternPtr = std::unique_ptr<cairo_pattern_t, PatternDeleter>;

// The sRGB transfer functions, applied to channel values in 0..1.
double ToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double ToSrgb(double c) { return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055; }

// The stops of a gradient, colour-transformed. Linear-RGB gradients get
// extra stops between each pair, mixed in linear light, since Cairo mixes
// in sRGB only.
void AddStops(cairo_pattern_t* p, const Gradient& g, const ColorXf& xf) {
    auto color = [&](const GradientRecord& r, int i) {
        const uint8_t c[4] = {r.color.r, r.color.g, r.color.b, r.color.a};
        return xf.Channel(i, c[i]) / 255.0;
    };
    // Bits 4-5 of the header pick the interpolation mode; a value of 1 means linear RGB.
    const bool linear = ((g.header >> 4) & 3u) == 1;
    for (size_t k = 0; k < g.records.size(); ++k) {
        const GradientRecord& r = g.records[k];
        // Ratios 0..255 map to pattern offsets 0..1.
        cairo_pattern_add_color_stop_rgba(p, r.ratio / 255.0, color(r, 0), color(r, 1), color(r, 2), color(r, 3));
        if (!linear || k + 1 == g.records.size()) continue;
        const GradientRecord& n = g.records[k + 1];
        // Seven extra stops per pair, at t = 1/8 to 7/8; between ratios 0 and 255 the first sits
        // at 31.875 / 255. Alpha is mixed linearly, not through the transfer curve.
        constexpr int kSteps = 8;
        for (int s = 1; s < kSteps; ++s) {
            const double t = double(s) / kSteps;
            double mixed[3];
            for (int i = 0; i < 3; ++i) mixed[i] = ToSrgb(ToLinear(color(r, i)) * (1 - t) + ToLinear(color(n, i)) * t);
            cairo_pattern_add_color_stop_rgba(p, (r.ratio + (n.ratio - r.ratio) * t) / 255.0, mixed[0], mixed[1],
                                              mixed[2], color(r, 3) * (1 - t) + color(n, 3) * t);
        }
    }
}

// Gradients are defined on a square of 32768 twips around the origin and
// placed by their matrix. The pattern works on the unit square instead:
// Cairo's fixed-point pattern transforms overflow on twip-sized offsets.
bool SetGradient(cairo_t* cr, const FillStyle& f, const ColorXf& xf) {
    const Gradient& g = f.gradient;
    if (g.records.empty()) return false;
    cairo_matrix_t m = CairoMatrix(f.matrix);
    // Scaling by 16384 maps the pattern's -1..1 square onto the 32768-twip gradient square;
    // inverting gives the user-to-pattern matrix Cairo expects.
    cairo_matrix_scale(&m, 16384, 16384);
    if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) {
        // A collapsed gradient shows its last colour.
        SetColor(cr, g.records.back().color, xf);
        return true;
    }
    PatternPtr p;
    if (f.type == fill::LinearGradient) {
        p.reset(cairo_pattern_create_linear(-1, 0, 1, 0));
    } else {
        // The focal point is 8.8 fixed point, from -1 to 1 along x. It is clamped short of the
        // edge so the focal circle stays inside the outer circle.
        const double focal = f.type == fill::FocalRadialGradient ? std::clamp(g.focalPoint / 256.0, -0.98, 0.98) : 0.0;
        p.reset(cairo_pattern_create_radial(focal, 0, 0, 0, 0, 1));
    }
    AddStops(p.get(), g, xf);
    // Bits 6-7 of the header pick the spread: 1 reflect, 2 repeat, anything else pad.
    const unsigned spread = (g.header >> 6) & 3u;
    cairo_pattern_set_extend(p.get(), spread == 1   ? CAIRO_EXTEND_REFLECT
                                      : spread == 2 ? CAIRO_EXTEND_REPEAT
                                                    : CAIRO_EXTEND_PAD);
    cairo_pattern_set_matrix(p.get(), &m);
    cairo_set_source(cr, p.get());
    return true;
}

bool SetBitmap(PaintContext& pc, const FillStyle& f, const ColorXf& xf) {
    if (!pc.bitmaps) return false;
    SurfacePtr owned;
    cairo_surface_t* s = nullptr;
    // An identity transform uses the cached bitmap; otherwise a transformed copy is made for this
    // fill alone.
    if (xf.Identity()) {
        s = pc.bitmaps->Get(f.bitmapId);
    } else {
        owned = pc.bitmaps->Transformed(f.bitmapId, xf);
        s = owned.get();
    }
    if (!s) return false;
    cairo_matrix_t m = CairoMatrix(f.matrix);
    // A bitmap matrix that cannot be inverted draws nothing.
    if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) return false;
    PatternPtr p(cairo_pattern_create_for_surface(s));
    // Repeating kinds tile and clipped kinds pad with their edge pixels. RepeatingBitmap and
    // ClippedBitmap are smoothed; every other bitmap kind is sampled nearest.
    const bool repeat = f.type == fill::RepeatingBitmap || f.type == fill::RepeatingBitmapHard;
    const bool smooth = f.type == fill::RepeatingBitmap || f.type == fill::ClippedBitmap;
    cairo_pattern_set_extend(p.get(), repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(p.get(), smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    cairo_pattern_set_matrix(p.get(), &m);
    cairo_set_source(pc.cr, p.get());
    return true;
}

// Sets the paint of a fill; false when it draws nothing.
bool SetFillSource(PaintContext& pc, const FillStyle& f, const ColorXf& xf) {
    // Masks need only coverage, so every fill paints opaque black.
    if (pc.maskMode) {
        cairo_set_source_rgba(pc.cr, 0, 0, 0, 1);
        return true;
    }
    if (f.type == fill::Solid) {
        SetColor(pc.cr, f.color, xf);
        return true;
    }
    if (fill::IsGradient(f.type)) return SetGradient(pc.cr, f, xf);
    if (fill::IsBitmap(f.type)) return SetBitmap(pc, f, xf);
    // Unknown fill kinds paint nothing, and their area is left unfilled.
    return false;
}

void AppendEdge(cairo_t* cr, const ShapeEdge& e, double& lastX, double& lastY, bool& open) {
    const double sx = double(e.startX), sy = double(e.startY);
    // A new subpath starts only when the edge does not begin where the previous edge ended, so
    // chained edges form one connected outline.
    if (!open || sx != lastX || sy != lastY) cairo_move_to(cr, sx, sy);
    if (e.curve) CurveTo(cr, sx, sy, double(e.controlX), double(e.controlY), double(e.endX), double(e.endY));
    else cairo_line_to(cr, double(e.endX), double(e.endY));
    lastX = double(e.endX);
    lastY = double(e.endY);
    open = true;
}

// Takes the edges by value, since splitting and chaining change and reorder them.
void PaintFills(PaintContext& pc, std::vector<ShapeEdge> edges, const ColorXf& xf) {
    SplitTwoFillEdges(edges);
    std::vector<std::vector<uint32_t>> groups;
    if (!GroupByFill(edges, groups)) return;
    for (std::vector<uint32_t>& group : groups) {
        // Each group is filled with the fill0 of its first edge; a group without one is skipped.
        if (group.empty() || !edges[group.front()].fill0) continue;
        ChainGroup(edges, group);
        cairo_new_path(pc.cr);
        double lastX = 0, lastY = 0;
        bool open = false;
        for (uint32_t i : group) AppendEdge(pc.cr, edges[i], lastX, lastY, open);
        if (SetFillSource(pc, *edges[group.front()].fill0, xf)) {
            // Even-odd lets inner outlines of the same fill cut holes.
            cairo_set_fill_rule(pc.cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_fill(pc.cr);
        }
        // Clears the path even when the fill drew nothing, so it cannot leak into the next group.
        cairo_new_path(pc.cr);
    }
}

cairo_line_cap_t CapOf(unsigned v) {
    // Cap bits: 1 butt, 2 square, and 0 or 3 round.
    return v == 1 ? CAIRO_LINE_CAP_BUTT : v == 2 ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_ROUND;
}

void StrokeLine(PaintContext& pc, const LineStyle& ls, bool styles2, const ColorXf& xf) {
    cairo_t* cr = pc.cr;
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    // The absolute determinant of the current transform; its square root is the average device
    // scale, used to size the line in pixels.
    const double det = std::fabs(ctm.xx * ctm.yy - ctm.xy * ctm.yx);
    // Scaling lines are stroked in user space so that the placement stretches
    // them; lines that would come out thinner than a pixel, and lines that
    // keep their width against a scale, are stroked in device space: not
    // scaled at all, or only by the vertical (no horizontal scaling) or the
    // horizontal (no vertical scaling) scale.
    const bool noH = styles2 && (ls.flags & 0x0400u) != 0, noV = styles2 && (ls.flags & 0x0200u) != 0;
    // At scale 1 the transform is 0.05 both ways, so a 20-twip line is 20 * sqrt(0.0025) = 1
    // pixel, while a 10-twip line comes out at 0.5 and is drawn in device space at 1 pixel.
    double deviceWidth = ls.width * std::sqrt(det);
    // With both no-scale flags the line keeps its stage width, whatever the placement does.
    if (noH && noV) deviceWidth = ls.width * pc.stageScale;
    else if (noH) deviceWidth = ls.width * std::hypot(ctm.xy, ctm.yy);
    else if (noV) deviceWidth = ls.width * std::hypot(ctm.xx, ctm.yx);
    const bool inDevice = noH || noV || deviceWidth < 1.0;
    bool painted;
    // Only DefineShape4 lines can carry a fill; a fill that paints nothing leaves the line
    // undrawn.
    if (styles2 && ls.HasFill() && !ls.fill.empty()) painted = SetFillSource(pc, ls.fill.front(), xf);
    else if (pc.maskMode) painted = (cairo_set_source_rgba(cr, 0, 0, 0, 1), true);
    else painted = (SetColor(cr, ls.color, xf), true);
    if (!painted) {
        cairo_new_path(cr);
        return;
    }
    if (styles2) {
        // The cap comes from bits 14-15 and the join from JoinStyle; the miter limit is 8.8 fixed
        // point and never below 1.
        cairo_set_line_cap(cr, CapOf((ls.flags >> 14) & 3u));
        const unsigned join = ls.JoinStyle();
        cairo_set_line_join(cr, join == 1   ? CAIRO_LINE_JOIN_BEVEL
                                : join == 2 ? CAIRO_LINE_JOIN_MITER
                                            : CAIRO_LINE_JOIN_ROUND);
        if (join == 2) cairo_set_miter_limit(cr, std::max(1.0, ls.miterLimit / 256.0));
    } else {
        // Older shapes always get round caps and joins.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    }
    cairo_save(cr);
    if (inDevice) {
        // Cairo has already stored the path in device coordinates, so resetting the matrix only
        // changes how the width is read: in pixels, and at least one pixel.
        cairo_identity_matrix(cr);
        cairo_set_line_width(cr, std::max(deviceWidth, 1.0));
    } else {
        cairo_set_line_width(cr, ls.width);
    }
    cairo_stroke(cr);
    // Restore undoes the matrix change; the stroke has already cleared the path.
    cairo_restore(cr);
}

void PaintLines(PaintContext& pc, const std::vector<ShapeEdge>& edges, bool styles2, const ColorXf& xf) {
    // Edges per line style in the order the styles first appear.
    std::vector<const LineStyle*> order;
    std::unordered_map<const LineStyle*, std::vector<const ShapeEdge*>> byLine;
    for (const ShapeEdge& e : edges) {
        if (!e.line) continue;
        auto& list = byLine[e.line];
        if (list.empty()) order.push_back(e.line);
        list.push_back(&e);
    }
    for (const LineStyle* ls : order) {
        cairo_t* cr = pc.cr;
        cairo_new_path(cr);
        double lastX = 0, lastY = 0, firstX = 0, firstY = 0;
        bool open = false;
        size_t run = 0;
        // In DefineShape4, flag 0x0004 keeps runs open even when they end where they began.
        const bool noClose = styles2 && (ls->flags & 0x0004u) != 0;
        // A run of two or more edges that ends at its start point is closed, so Cairo joins its
        // ends instead of capping them.
        auto closeRun = [&] {
            if (open && run > 1 && !noClose && lastX == firstX && lastY == firstY) cairo_close_path(cr);
        };
        for (const ShapeEdge* e : byLine[ls]) {
            // An edge that does not continue the current run closes that run and starts a new one.
            if (!open || double(e->startX) != lastX || double(e->startY) != lastY) {
                closeRun();
                firstX = double(e->startX);
                firstY = double(e->startY);
                run = 0;
                open = false;
            }
            AppendEdge(cr, *e, lastX, lastY, open);
            ++run;
        }
        closeRun();
        StrokeLine(pc, *ls, styles2, xf);
    }
}

} // namespace

void CurveTo(cairo_t* cr, double x0, double y0, double cx, double cy, double x1, double y1) {
    // A quadratic curve becomes a cubic whose control points lie two thirds of the way from each
    // end towards the quadratic control: from (0, 0) over (30, 60) to (90, 0) they are (20, 40)
    // and (50, 40).
    cairo_curve_to(cr, x0 + 2.0 / 3.0 * (cx - x0), y0 + 2.0 / 3.0 * (cy - y0), x1 + 2.0 / 3.0 * (cx - x1),
                   y1 + 2.0 / 3.0 * (cy - y1), x1, y1);
}

void PaintShape(PaintContext& pc, const DefineShapeRecord& shape, const ColorXf& xf) {
    const std::vector<ShapeEdge> edges = BuildEdgeList(shape);
    // Costs one unit per edge plus one, so even an empty shape spends something. If the budget
    // would be overdrawn, the whole shape is skipped and the budget is set to zero.
    if (!pc.Spend(edges.size() + 1)) return;
    const StyleLayers layers(shape.shape);
    // Only DefineShape4 reads the newer line flags for caps, joins, fill, scaling and closing.
    const bool styles2 = shape.code == tag::DefineShape4;
    std::vector<std::vector<ShapeEdge>> perLayer(layers.spans.size());
    for (const ShapeEdge& e : edges) {
        const size_t l = layers.Of(e);
        // Edges whose styles lie in no span are dropped.
        if (l < perLayer.size()) perLayer[l].push_back(e);
    }
    // Each layer's fills are drawn before its lines, and each layer over the ones before it.
    for (std::vector<ShapeEdge>& layer : perLayer) {
        if (layer.empty()) continue;
        PaintFills(pc, layer, xf);
        PaintLines(pc, layer, styles2, xf);
    }
}

} // namespace tarnel::render

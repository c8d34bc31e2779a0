/*
 * Builds drawable DefineShapeRecords from three sources: a shape definition, one glyph of a font,
 * and a morph shape at a ratio. Shapes and glyphs are parsed from their bytes as they stand.
 * Morphs are parsed into start and end styles and edges; Lerp blends every style, and a
 * pen-tracking walk blends both edge lists into one list of relative edges. Shapes and morphs
 * report whether their records were cut short, while keeping whatever was read.
 */
#include "engine/render/shape_load.h"

#include <cmath>

#include "engine/core/morph_records.h"

namespace tarnel::render {

std::optional<LoadedShape> LoadShape(const Record& rec) {
    const auto* def = rec.As<ShapeDef>();
    if (!def) return std::nullopt;
    LoadedShape out;
    // The record's own code is kept so that reading and later painting use the style format of the
    // right DefineShape version.
    out.shape.code = rec.Code();
    out.shape.characterId = def->id;
    out.bounds = def->bounds;
    BitReader r(def->shapeData.data(), def->shapeData.size());
    // A failed read still returns the shape, with complete cleared and the records read so far.
    out.complete = ReadShapeWithStyles(r, ShapeFormat::For(rec.Code()), out.shape.shape).ok();
    return out;
}

std::optional<DefineShapeRecord> LoadGlyph(const FontDef& font, size_t index, const Rgba& color) {
    if (index >= font.glyphOffsets.size()) return std::nullopt;
    const size_t begin = font.glyphOffsets[index];
    // Glyph i runs from its offset to the next offset, or to the end of the shape bytes for the
    // last glyph: offsets {0, 40, 95} over 120 bytes make glyph 2 bytes 95 to 120.
    const size_t end = index + 1 < font.glyphOffsets.size() ? font.glyphOffsets[index + 1] : font.glyphShapes.size();
    // Empty, reversed or overlong spans give no glyph.
    if (begin >= end || end > font.glyphShapes.size()) return std::nullopt;
    DefineShapeRecord out;
    out.code = tag::DefineShape3;
    FillStyle f;
    // This single solid entry is fill style 1, the colour the glyph is filled with.
    f.color = color;
    out.shape.fills.entries.push_back(f);
    BitReader r(font.glyphShapes.data() + begin, end - begin);
    // Each glyph starts with its own 4-bit widths for fill and line indices, ahead of its records.
    out.shape.numFillBits = static_cast<uint8_t>(r.UB(4));
    out.shape.numLineBits = static_cast<uint8_t>(r.UB(4));
    // A cut-short glyph keeps the records read so far.
    ReadShapeRecords(r, ShapeFormat::For(tag::DefineShape), out.shape.numFillBits, out.shape.numLineBits,
                     out.shape.records);
    return out;
}

namespace {

struct Lerp {
    // 0 at ratio 0 and 1 at ratio 65535.
    double t;
    double operator()(double a, double b) const { return a + (b - a) * t; }
    // An integer blend rounded to the nearest value; the inputs are widened to int64 so the
    // difference cannot overflow.
    int32_t I(int64_t a, int64_t b) const { return static_cast<int32_t>(std::lround((*this)(double(a), double(b)))); }
    uint8_t U8(uint8_t a, uint8_t b) const { return static_cast<uint8_t>(std::lround((*this)(a, b))); }
    Rgba C(const Rgba& a, const Rgba& b) const { return {U8(a.r, b.r), U8(a.g, b.g), U8(a.b, b.b), U8(a.a, b.a)}; }
    Matrix M(const Matrix& a, const Matrix& b) const {
        Matrix m;
        // Both flags are set so that the blended scale and skew are always used, whatever the two
        // sides had.
        m.hasScale = m.hasRotate = true;
        m.scaleX = I(a.scaleX, b.scaleX);
        m.scaleY = I(a.scaleY, b.scaleY);
        m.rotateSkew0 = I(a.rotateSkew0, b.rotateSkew0);
        m.rotateSkew1 = I(a.rotateSkew1, b.rotateSkew1);
        m.translateX = I(a.translateX, b.translateX);
        m.translateY = I(a.translateY, b.translateY);
        return m;
    }
    FillStyle F(const FillStyle& a, const FillStyle& b) const {
        // Type, bitmap and all other fields come from the start style; only colour, matrix,
        // gradient stops and focal point are blended.
        FillStyle f = a;
        f.color = C(a.color, b.color);
        f.matrix = M(a.matrix, b.matrix);
        // Stops are paired by index up to the shorter list; any extra start stops keep their start
        // values.
        for (size_t i = 0; i < f.gradient.records.size() && i < b.gradient.records.size(); ++i) {
            f.gradient.records[i].ratio = U8(a.gradient.records[i].ratio, b.gradient.records[i].ratio);
            f.gradient.records[i].color = C(a.gradient.records[i].color, b.gradient.records[i].color);
        }
        f.gradient.focalPoint = static_cast<int16_t>(I(a.gradient.focalPoint, b.gradient.focalPoint));
        return f;
    }
};

struct Pen {
    // 64-bit, so summing many edge deltas cannot overflow before the result is rounded.
    int64_t x = 0, y = 0;
};

// The absolute control and anchor of an edge from a pen (a straight edge
// gets its midpoint as control).
void EdgePoints(const ShapeRecord& rec, const Pen& pen, Pen& control, Pen& anchor, bool& curve) {
    if (const auto* s = std::get_if<StraightEdgeRecord>(&rec)) {
        anchor = {pen.x + s->dx, pen.y + s->dy};
        // A straight edge gets its midpoint as control so it can blend with a curve: from (0, 0)
        // by (100, 40), the control is (50, 20).
        control = {(pen.x + anchor.x) / 2, (pen.y + anchor.y) / 2};
        curve = false;
    } else if (const auto* c = std::get_if<CurvedEdgeRecord>(&rec)) {
        control = {pen.x + c->controlDx, pen.y + c->controlDy};
        anchor = {control.x + c->anchorDx, control.y + c->anchorDy};
        // Any other record leaves control, anchor and curve unchanged.
        curve = true;
    }
}

} // namespace

std::optional<LoadedShape> LoadMorph(const Record& rec, uint16_t ratio) {
    const auto* def = rec.As<MorphShapeDef>();
    if (!def) return std::nullopt;
    DefineMorphShapeRecord morph;
    const MorphReadResult read = ParseMorphShape(rec.Code(), *def, morph);
    // Without styles there is nothing to draw. Edges that were cut short still give a shape, with
    // complete cleared.
    if (!read.styles) return std::nullopt;
    const Lerp lerp{ratio / 65535.0};

    LoadedShape out;
    // The second morph kind becomes DefineShape4, so the painter reads its newer line flags; the
    // first morph kind becomes DefineShape3.
    out.shape.code = rec.Code() == tag::DefineMorphShape2 ? tag::DefineShape4 : tag::DefineShape3;
    out.shape.characterId = def->id;
    out.bounds = {
        lerp.I(def->startBounds.xmin, def->endBounds.xmin), lerp.I(def->startBounds.xmax, def->endBounds.xmax),
        lerp.I(def->startBounds.ymin, def->endBounds.ymin), lerp.I(def->startBounds.ymax, def->endBounds.ymax)};
    for (const MorphFillStyle& f : morph.fills.entries) out.shape.shape.fills.entries.push_back(lerp.F(f.start, f.end));
    for (const MorphLineStyle& l : morph.lines.entries) {
        LineStyle ls = l.start;
        ls.width = static_cast<uint16_t>(lerp.I(l.start.width, l.end.width));
        ls.color = lerp.C(l.start.color, l.end.color);
        if (!ls.fill.empty() && !l.end.fill.empty()) ls.fill.front() = lerp.F(l.start.fill.front(), l.end.fill.front());
        out.shape.shape.lines.entries.push_back(ls);
    }
    out.complete = read.edgesComplete();
    // The fill and line index widths come from the start edges.
    out.shape.shape.numFillBits = morph.startEdges.numFillBits;
    out.shape.shape.numLineBits = morph.startEdges.numLineBits;
    const std::vector<ShapeRecord>& start = morph.startEdges.records;
    const std::vector<ShapeRecord>& end = morph.endEdges.records;

    // Walk both edge lists side by side; style changes come from the start
    // shape, moves from both.
    Pen penS, penE, emitted;
    size_t j = 0;
    auto& recs = out.shape.shape.records;
    for (const ShapeRecord& sr : start) {
        if (const auto* sc = std::get_if<StyleChangeRecord>(&sr)) {
            StyleChangeRecord o = *sc;
            // Style arrays are never replaced mid-shape: the blended arrays above are the only
            // ones.
            o.newStyles = false;
            bool moved = sc->moveTo;
            // A start move resets both pens, so an end list without a matching move continues from
            // the same point.
            if (sc->moveTo) penS = penE = {sc->moveX, sc->moveY};
            if (j < end.size()) {
                // A matching end style change is consumed only for its move; its style indices are
                // ignored.
                if (const auto* ec = std::get_if<StyleChangeRecord>(&end[j])) {
                    if (ec->moveTo) {
                        penE = {ec->moveX, ec->moveY};
                        moved = true;
                    }
                    ++j;
                }
            }
            if (moved) {
                o.moveTo = true;
                // The move target is blended: at ratio 32768, a start of (0, 0) and an end of
                // (200, 100) give (100, 50).
                o.moveX = lerp.I(penS.x, penE.x);
                o.moveY = lerp.I(penS.y, penE.y);
                emitted = {o.moveX, o.moveY};
            }
            recs.push_back(o);
            continue;
        }
        // Style changes in the end list that have no partner in the start list only move the end
        // pen.
        while (j < end.size() && std::holds_alternative<StyleChangeRecord>(end[j])) {
            const auto& ec = std::get<StyleChangeRecord>(end[j]);
            if (ec.moveTo) penE = {ec.moveX, ec.moveY};
            ++j;
        }
        // When the end list runs out, the start edge is reused and drawn from the end pen.
        const ShapeRecord& er = j < end.size() ? end[j] : sr;
        ++j;
        Pen cS, aS, cE, aE;
        bool curveS = false, curveE = false;
        EdgePoints(sr, penS, cS, aS, curveS);
        EdgePoints(er, penE, cE, aE, curveE);
        // Both pens move to their own anchors; at t = 0.5, anchors at 100 and 200 blend to 150.
        penS = aS;
        penE = aE;
        const Pen anchor{lerp.I(aS.x, aE.x), lerp.I(aS.y, aE.y)};
        // The edge stays straight only when both sides are straight. A curve on either side gives
        // a curve, and the straight side uses its midpoint as control.
        if (!curveS && !curveE) {
            recs.push_back(StraightEdgeRecord::Make(static_cast<int32_t>(anchor.x - emitted.x),
                                                    static_cast<int32_t>(anchor.y - emitted.y)));
        } else {
            const Pen control{lerp.I(cS.x, cE.x), lerp.I(cS.y, cE.y)};
            recs.push_back(CurvedEdgeRecord::Make(
                static_cast<int32_t>(control.x - emitted.x), static_cast<int32_t>(control.y - emitted.y),
                static_cast<int32_t>(anchor.x - control.x), static_cast<int32_t>(anchor.y - control.y)));
        }
        emitted = anchor;
    }
    return out;
}

} // namespace tarnel::render

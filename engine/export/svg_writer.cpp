/*
 * Turns one DefineShape record into SVG text or an SVG file. WriteShapeSvgFile calls ShapeToSvg,
 * which writes the document header and a viewBox taken from the shape bounds. WriteShapeGroup then
 * passes the edge list through SplitTwoFillEdges, GroupByFill and ChainGroup. A single GroupWriter
 * writes each group twice, fills first and then lines. That writer keeps the fill ids, the bitmap
 * cache, any open clip path and the last fill opacity across all groups, so a group's output can
 * depend on the groups before it.
 */
#include "engine/export/svg_writer.h"

#include <cstdio>
#include <unordered_map>

#include "engine/core/shape_edges.h"

namespace tarnel {
namespace {

// Twips to SVG pixels at 20 per pixel, e.g. 30 twips gives 1.5.
double Px(int64_t twips) { return static_cast<double>(twips) / 20.0; }

// Numbers that name each fill style entry of the shape in element ids, in the
// order the entries appear in the record.
std::unordered_map<const FillStyle*, uint32_t> NumberFillStyles(const DefineShapeRecord& shape) {
    std::unordered_map<const FillStyle*, uint32_t> ids;
    uint32_t next = 1;
    // Keys are entry addresses in this record, so only pointers into this same shape get an id.
    // Numbering starts at 1 and runs on across style changes, e.g. 3 initial fills and a change
    // adding 2 give ids 1 to 5.
    for (const FillStyle& f : shape.shape.fills.entries) ids[&f] = next++;
    for (const ShapeRecord& rec : shape.shape.records) {
        if (const auto* s = std::get_if<StyleChangeRecord>(&rec))
            for (const FillStyle& f : s->newFills.entries) ids[&f] = next++;
    }
    return ids;
}

class GroupWriter {
public:
    GroupWriter(SvgText& out, const DefineShapeRecord& shape, const SvgBitmapSource& bitmaps)
        : out_(out), bitmaps_(bitmaps), ids_(NumberFillStyles(shape)) {}

    // Starts a new path element whenever fill0 changes, or in line mode when the line style
    // changes. An edge with no fill0 (or no line in line mode) still opens its own path but adds
    // no drawing to it.
    void WriteGroup(const std::vector<ShapeEdge>& edges, const std::vector<uint32_t>& group, bool lineMode) {
        out_.Add(lineMode ? "<!-- Path Lines -->\n\n" : "<!-- Path Fills -->\n\n");
        // `none` gives prev something to point at before the first edge; `first` keeps that edge
        // from counting as part of the same path.
        const ShapeEdge none{};
        const ShapeEdge* prev = &none;
        bool first = true;
        for (uint32_t index : group) {
            const ShapeEdge& c = edges[index];
            const bool samePath =
                !first && FillEqual(c.fill0, prev->fill0) && (!lineMode || LineEqual(c.line, prev->line));
            if (!samePath) {
                // The path is closed before CloseClip because a bitmap path must sit inside its
                // clipPath, and the clip and image must end before the next path begins.
                if (!first) out_.Add("\" />\n\n");
                CloseClip();
                StartPath(c, lineMode);
            }
            if (lineMode ? c.line != nullptr : c.fill0 != nullptr) {
                // A path just opened already stands at C's start.
                const bool continues =
                    prev->endX == c.startX && prev->endY == c.startY && FillEqual(prev->fill0, c.fill0);
                // A gap needs an absolute move. For example, if the previous edge ends at (200,0)
                // twips and this one starts at (400,0), this writes "M 20.00,0.00 ".
                if (samePath && !continues) out_.Add("M %0.2f,%0.2f ", Px(c.startX), Px(c.startY));
                if (c.curve) {
                    // Offsets are relative to the edge start. For example, start (20,40), control
                    // (60,40) and end (60,80) twips give "q 2.00,0.00 2.00,2.00".
                    out_.Add("q %0.2f,%0.2f %0.2f,%0.2f ", Px(c.controlX - c.startX), Px(c.controlY - c.startY),
                             Px(c.endX - c.startX), Px(c.endY - c.startY));
                } else {
                    out_.Add("l %0.2f,%0.2f ", Px(c.endX - c.startX), Px(c.endY - c.startY));
                }
            }
            prev = &c;
            first = false;
        }
        // Ends the group's last path and closes any bitmap clip, so no clip runs into the next
        // group or pass.
        if (!first) out_.Add("\"/>\n\n");
        CloseClip();
    }

private:
    uint32_t IdOf(const FillStyle* f) const {
        auto it = ids_.find(f);
        // 0 for a fill that is not an entry of this shape.
        return it == ids_.end() ? 0 : it->second;
    }

    // Fill paint is set only in the fill pass and stroke only in the line pass, so each path draws
    // one of them. A gradient's definition is written just before its path. A bitmap fill opens a
    // clipPath whose shape is this path, and CloseClip later adds the image. A fill of another
    // type keeps the text "none".
    void StartPath(const ShapeEdge& c, bool lineMode) {
        char stroke[16] = "none";
        char fillText[40] = "none";
        double strokeOpacity = 0, strokeWidth = 0, fillOpacity = 0;
        if (!lineMode && c.fill0) {
            const FillStyle& f = *c.fill0;
            if (f.type == fill::Solid) {
                std::snprintf(fillText, sizeof fillText, "#%02X%02X%02X", f.color.r, f.color.g, f.color.b);
                fillOpacity = f.color.a / 255.0;
            } else if (fill::IsGradient(f.type)) {
                WriteGradientDefinition(out_, f, IdOf(&f));
                std::snprintf(fillText, sizeof fillText, "url(#gradient_%08X)", IdOf(&f));
                fillOpacity = 1;
            } else if (fill::IsBitmap(f.type)) {
                std::snprintf(fillText, sizeof fillText, "#000000");
                fillOpacity = 1;
                out_.Add("<clipPath id=\"clip_%08X\">\n\n", IdOf(&f));
                clipFill_ = &f;
            } else {
                fillOpacity = lastFillOpacity_;
            }
        } else if (lineMode && c.line) {
            std::snprintf(stroke, sizeof stroke, "#%02X%02X%02X", c.line->color.r, c.line->color.g, c.line->color.b);
            strokeOpacity = c.line->color.a / 255.0;
            // Line width is in twips, e.g. 40 gives 2.00.
            strokeWidth = c.line->width / 20.0;
        }
        lastFillOpacity_ = fillOpacity;
        out_.Add("<path style=\"");
        out_.Add("stroke: %s; ", stroke);
        out_.Add("stroke-opacity: %0.3f; ", strokeOpacity);
        out_.Add("stroke-width: %0.2f; ", strokeWidth);
        out_.Add("fill: %s; ", fillText);
        out_.Add("fill-opacity: %0.3f; ", fillOpacity);
        out_.Add("\" d=\"M %0.2f,%0.2f ", Px(c.startX), Px(c.startY));
    }

    // Only a bitmap path leaves a clip open. The image reuses the fill's id, so its url(#clip_…)
    // names the clipPath just closed.
    void CloseClip() {
        if (!clipFill_) return;
        const FillStyle& f = *clipFill_;
        clipFill_ = nullptr;
        out_.Add("</clipPath>\n\n");
        std::optional<SvgBitmap> bitmap = BitmapFor(f.bitmapId);
        // A bitmap id with no image behind it leaves its region empty.
        if (bitmap) WriteBitmapImage(out_, f, IdOf(&f), *bitmap);
    }

    // The source is asked at most once per bitmap id, and misses are cached too. A missing source,
    // or a width or height that is zero or less, counts as no bitmap.
    std::optional<SvgBitmap> BitmapFor(uint16_t id) {
        auto it = bitmapCache_.find(id);
        if (it != bitmapCache_.end()) return it->second;
        std::optional<SvgBitmap> b;
        if (bitmaps_) b = bitmaps_(id);
        if (b && (b->width <= 0 || b->height <= 0)) b.reset();
        bitmapCache_.emplace(id, b);
        return b;
    }

    SvgText& out_;
    const SvgBitmapSource& bitmaps_;
    std::unordered_map<const FillStyle*, uint32_t> ids_;
    std::unordered_map<uint16_t, std::optional<SvgBitmap>> bitmapCache_;
    const FillStyle* clipFill_ = nullptr;
    // A fill of a type with no paint repeats the opacity of the path before.
    double lastFillOpacity_ = 0;
};

} // namespace

const char* SvgStatusText(SvgStatus s) {
    switch (s) {
        case SvgStatus::Ok: return "ok";
        case SvgStatus::TooManyGroups: return "more than 65536 distinct fills";
        case SvgStatus::CannotWrite: return "cannot write the file";
    }
    // For values outside the enumerators.
    return "?";
}

SvgStatus WriteShapeGroup(SvgText& out, const DefineShapeRecord& shape, const SvgBitmapSource& bitmaps) {
    std::vector<ShapeEdge> edges = BuildEdgeList(shape);
    SplitTwoFillEdges(edges);
    std::vector<std::vector<uint32_t>> groups;
    // The failure comes before anything is added to out for this shape.
    if (!GroupByFill(edges, groups)) return SvgStatus::TooManyGroups;
    for (std::vector<uint32_t>& g : groups) ChainGroup(edges, g);

    out.Add("<!-- Shape %i -->\n\n", shape.characterId);
    out.Add("<g id=\"shape_%i\"", shape.characterId);
    out.Add(" style=\"stroke-linecap: round; stroke-linejoin: round;\">\n\n");
    // A single writer for every group, so the fill ids, the bitmap cache and the carried fill
    // opacity are shared between them.
    GroupWriter writer(out, shape, bitmaps);
    for (const std::vector<uint32_t>& g : groups) {
        writer.WriteGroup(edges, g, false);
        writer.WriteGroup(edges, g, true);
    }
    out.Add("</g>\n\n");
    return SvgStatus::Ok;
}

SvgStatus ShapeToSvg(const DefineShapeRecord& shape, const SvgBitmapSource& bitmaps, std::string& out) {
    SvgText text;
    // The viewBox starts at the bounds minimum, so paths keep shape coordinates. For example, x
    // bounds of -200..600 twips give x0 -10 and w 40.
    const double x0 = shape.bounds.xmin / 20.0, y0 = shape.bounds.ymin / 20.0;
    double w = shape.bounds.xmax / 20.0 - x0, h = shape.bounds.ymax / 20.0 - y0;
    // Empty or inverted bounds would make an SVG that viewers refuse (zero
    // or negative size); such a shape gets a canvas of one twip instead.
    if (w < 0.05) w = 0.05;
    if (h < 0.05) h = 0.05;
    text.Add("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    text.Add("<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\"\n");
    text.Add("\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n\n");
    text.Add("<!-- Generated by Dunvic -->\n\n");
    // The namespaces make the elements SVG and xlink:href well-formed for
    // readers that do not load the DTD.
    text.Add("<svg width=\"%0.2f\" height=\"%0.2f\" viewBox=\"%0.2f %0.2f %0.2f %0.2f\"", w, h, x0, y0, w, h);
    text.Add(" xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n\n");
    if (SvgStatus st = WriteShapeGroup(text, shape, bitmaps); st != SvgStatus::Ok) return st;
    text.Add("</svg>");
    // out is set only on success.
    out = text.Take();
    return SvgStatus::Ok;
}

SvgStatus WriteShapeSvgFile(const DefineShapeRecord& shape, const std::string& path, const SvgBitmapSource& bitmaps) {
    std::string text;
    if (SvgStatus st = ShapeToSvg(shape, bitmaps, text); st != SvgStatus::Ok) return st;
    // Binary mode writes the CR LF line ends of SvgText unchanged.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return SvgStatus::CannotWrite;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // The close is checked because buffered data can still fail to flush. On either failure the
    // partial file is removed.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        std::remove(path.c_str());
        return SvgStatus::CannotWrite;
    }
    return SvgStatus::Ok;
}

} // namespace tarnel

/*
 * Paints movie characters with Cairo. Draw dispatches one character id by its tag to shapes,
 * morphs, sprites, buttons, texts and bitmaps, and sprites recurse through DrawTimeline, DrawList
 * and DrawObject as nesting grows. DrawObject applies each placement's matrix, colour transform,
 * filters and blend mode, drawing into pushed groups counted against kMaxOpenGroups. DrawList
 * turns clip-depth objects into masks over the objects that follow. Loaded shapes, sprite frame
 * counts, replayed display lists and glyphs are cached in maps for the painter's life. The
 * nesting, group and filter limits set the nestingCut_, groupsCut_ and filtersCut_ flags instead
 * of failing, and pc_.SpendObject stops drawing once its budget is spent.
 */
#include "engine/render/character_painter.h"

#include <algorithm>
#include <cmath>

#include "engine/render/filters.h"
#include "engine/render/shape_paint.h"
#include "engine/render/text_content.h"

namespace tarnel::render {
namespace {

// Groups (masks, blends) open at once; each holds a canvas-sized surface, so
// beyond this content is drawn without its mask or blend.
constexpr int kMaxOpenGroups = 8;
// Display lists kept per (timeline, frame) for the life of one picture.
constexpr size_t kMaxReplays = 4096;

void ApplyMatrix(cairo_t* cr, const Matrix& m) {
    cairo_matrix_t cm;
    // Scale and skew are 16.16 fixed point; the translation is used as stored.
    cairo_matrix_init(&cm, Fixed16ToDouble(m.scaleX), Fixed16ToDouble(m.rotateSkew0), Fixed16ToDouble(m.rotateSkew1),
                      Fixed16ToDouble(m.scaleY), m.translateX, m.translateY);
    // A collapsed matrix would put the context in an error state.
    if (std::fabs(cm.xx * cm.yy - cm.xy * cm.yx) < 1e-12) {
        cairo_scale(cr, 1e-6, 1e-6);
        return;
    }
    cairo_transform(cr, &cm);
}

Rgba ToShapeColor(const Rgba& c) { return {c.r, c.g, c.b, c.a}; }

// Subtract (9) and invert (10) have no Cairo operator: they are worked out
// on the pixels of the layer and of what lies under it.
bool IsPixelBlend(uint8_t mode) { return mode == 9 || mode == 10; }

// Works only when both the layer and the group target are image surfaces; otherwise it returns
// without painting the layer at all.
void BlendPixels(cairo_t* cr, cairo_pattern_t* layer, uint8_t mode) {
    cairo_surface_t* src = nullptr;
    cairo_surface_t* dst = cairo_get_group_target(cr);
    double sx = 0, sy = 0, dx = 0, dy = 0;
    if (cairo_pattern_get_surface(layer, &src) != CAIRO_STATUS_SUCCESS || !src ||
        cairo_surface_get_type(src) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_surface_get_type(dst) != CAIRO_SURFACE_TYPE_IMAGE)
        return;
    cairo_surface_get_device_offset(src, &sx, &sy);
    cairo_surface_get_device_offset(dst, &dx, &dy);
    const int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
    // When the sizes or device offsets differ the pixels do not line up, so the layer is painted
    // normally.
    if (w != cairo_image_surface_get_width(dst) || h != cairo_image_surface_get_height(dst) || sx != dx || sy != dy) {
        cairo_set_source(cr, layer);
        cairo_paint(cr);
        return;
    }
    cairo_surface_flush(src);
    cairo_surface_flush(dst);
    const uint8_t* s = cairo_image_surface_get_data(src);
    uint8_t* d = cairo_image_surface_get_data(dst);
    const int ss = cairo_image_surface_get_stride(src), ds = cairo_image_surface_get_stride(dst);
    for (int y = 0; y < h; ++y) {
        auto* sr = reinterpret_cast<const uint32_t*>(s + size_t(y) * size_t(ss));
        auto* dr = reinterpret_cast<uint32_t*>(d + size_t(y) * size_t(ds));
        for (int x = 0; x < w; ++x) {
            const uint32_t sp = sr[x], dp = dr[x];
            const unsigned sa = sp >> 24, da = dp >> 24;
            // A transparent layer pixel leaves the destination as it is.
            if (sa == 0) continue;
            uint32_t out = 0;
            // Shifts 0, 8 and 16 cover the three colour bytes; alpha at bit 24 is taken from the
            // destination at the end.
            for (int shift = 0; shift < 24; shift += 8) {
                const int sc = int((sp >> shift) & 0xFF), dc = int((dp >> shift) & 0xFF);
                // Premultiplied: the layer's colour is spread over what it covers.
                const int blended = mode == 9 ? std::max(0, dc - sc) : int(da) - dc;
                // The blended value is weighted by the layer's alpha. For subtract with sa = 255,
                // dc = 200 and sc = 50: (200·0 + 150·255) / 255 = 150. The result is clamped to da
                // so it stays a valid premultiplied value.
                const int v = (dc * int(255 - sa) + blended * int(sa)) / 255;
                out |= uint32_t(std::clamp(v, 0, int(da))) << shift;
            }
            dr[x] = out | (dp & 0xFF000000u);
        }
    }
    cairo_surface_mark_dirty(dst);
}

} // namespace

// Modes not listed here, subtract (9) and invert (10) included, map to OVER; those two are then
// handled by BlendPixels.
cairo_operator_t BlendOperator(uint8_t mode) {
    switch (mode) {
        case 3: return CAIRO_OPERATOR_MULTIPLY;
        case 4: return CAIRO_OPERATOR_SCREEN;
        case 5: return CAIRO_OPERATOR_LIGHTEN;
        case 6: return CAIRO_OPERATOR_DARKEN;
        case 7: return CAIRO_OPERATOR_DIFFERENCE;
        case 8: return CAIRO_OPERATOR_ADD;
        case 13: return CAIRO_OPERATOR_OVERLAY;
        case 14: return CAIRO_OPERATOR_HARD_LIGHT;
        default: return CAIRO_OPERATOR_OVER;
    }
}

CharacterPainter::CharacterPainter(const MovieParser& parser, PaintContext& pc, int maxNesting)
    : parser_(parser), pc_(pc), maxNesting_(maxNesting) {}

// A false return means no group was pushed and the caller draws without one. Each successful push
// must be followed by cairo_pop_group and PopGroupCount, so that openGroups_ stays balanced.
bool CharacterPainter::PushGroup() {
    if (openGroups_ >= kMaxOpenGroups) {
        groupsCut_ = true;
        return false;
    }
    ++openGroups_;
    cairo_push_group(pc_.cr);
    return true;
}

const LoadedShape* CharacterPainter::Shape(const Record& rec) {
    // Keyed by record address. A shape that fails to load is cached as null, so it is not loaded
    // again.
    auto it = shapes_.find(&rec);
    if (it == shapes_.end()) {
        std::optional<LoadedShape> loaded = LoadShape(rec);
        it = shapes_.emplace(&rec, loaded ? std::make_unique<LoadedShape>(std::move(*loaded)) : nullptr).first;
    }
    return it->second.get();
}

uint32_t CharacterPainter::SpriteFrames(uint16_t id, const SpriteDef& s) {
    auto it = spriteFrames_.find(id);
    // The frame count of a sprite is computed once per id.
    if (it == spriteFrames_.end()) it = spriteFrames_.emplace(id, CountFrames(s.children)).first;
    return it->second;
}

void CharacterPainter::Draw(uint16_t id, const ColorXf& xf, uint16_t ratio, uint32_t frame, int nesting) {
    // Nesting is checked before the object budget, so a call cut for depth spends nothing.
    if (nesting > maxNesting_) {
        nestingCut_ = true;
        return;
    }
    if (!pc_.SpendObject()) return;
    const Record* rec = parser_.catalog.Lookup(id);
    if (!rec) return;
    switch (rec->Code()) {
        case tag::DefineShape:
        case tag::DefineShape2:
        case tag::DefineShape3:
        case tag::DefineShape4:
            if (const LoadedShape* s = Shape(*rec)) PaintShape(pc_, s->shape, xf);
            break;
        case tag::DefineMorphShape:
        case tag::DefineMorphShape2:
            // Morphs are loaded afresh on every draw, because the shape depends on ratio.
            if (std::optional<LoadedShape> m = LoadMorph(*rec, ratio)) PaintShape(pc_, m->shape, xf);
            break;
        case tag::DefineSprite:
            if (const auto* s = rec->As<SpriteDef>()) {
                const uint32_t n = SpriteFrames(id, *s);
                // Sprites loop: with n = 10, frame 23 shows frame 3. A sprite with no frames shows
                // frame 0.
                DrawTimeline(s->children, n ? frame % n : 0, xf, nesting + 1);
            }
            break;
        case tag::DefineButton:
        case tag::DefineButton2:
            if (const auto* b = rec->As<ButtonDef>()) DrawButton(*b, xf, nesting);
            break;
        case tag::DefineText:
        case tag::DefineText2:
            if (const auto* t = rec->As<StaticTextDef>()) DrawStaticText(*t, xf);
            break;
        case tag::DefineEditText:
            if (const auto* t = rec->As<EditTextDef>()) DrawEditText(*t, xf);
            break;
        case tag::DefineBits:
        case tag::DefineBitsJPEG2:
        case tag::DefineBitsJPEG3:
        case tag::DefineBitsLossless:
        case tag::DefineBitsLossless2: DrawBitmap(id, xf); break;
        default: break;
    }
}

void CharacterPainter::DrawTimeline(const std::vector<RecordPtr>& records, uint32_t frame, const ColorXf& xf,
                                    int nesting) {
    if (nesting > maxNesting_) {
        nestingCut_ = true;
        return;
    }
    // A sprite shown many times replays its records once per frame.
    const auto key = std::make_pair(static_cast<const void*>(&records), frame);
    auto it = replays_.find(key);
    if (it == replays_.end()) {
        auto list = std::make_shared<const std::map<uint16_t, PlacedObject>>(ReplayTimeline(records, frame));
        // Once the map is full, a new list is drawn but not stored.
        if (replays_.size() >= kMaxReplays) {
            DrawList(*list, frame, xf, nesting);
            return;
        }
        it = replays_.emplace(key, std::move(list)).first;
    }
    // The shared_ptr copy keeps its own reference to the list while it is drawn.
    const std::shared_ptr<const std::map<uint16_t, PlacedObject>> list = it->second;
    DrawList(*list, frame, xf, nesting);
}

// A mask object, and whether a group was actually pushed for the content it covers.
struct CharacterPainter::OpenMask {
    const PlacedObject* mask;
    bool grouped;
};

void CharacterPainter::DrawList(const std::map<uint16_t, PlacedObject>& list, uint32_t frame, const ColorXf& xf,
                                int nesting) {
    cairo_t* cr = pc_.cr;
    std::vector<OpenMask> masks;
    // Pops the covered content, then draws the mask object in mask mode into a second group that
    // is not counted by PushGroup, and paints the content through that coverage. When no group was
    // pushed, the mask is dropped and its content has already been drawn unmasked.
    auto closeMask = [&] {
        const OpenMask m = masks.back();
        masks.pop_back();
        if (!m.grouped) return;
        cairo_pattern_t* content = cairo_pop_group(cr);
        PopGroupCount();
        // The mask's own shapes give the coverage; their colours do not count.
        cairo_push_group(cr);
        const bool saved = pc_.maskMode;
        pc_.maskMode = true;
        DrawObject(*m.mask, frame, xf, nesting);
        pc_.maskMode = saved;
        cairo_pattern_t* coverage = cairo_pop_group(cr);
        cairo_set_source(cr, content);
        cairo_mask(cr, coverage);
        cairo_pattern_destroy(coverage);
        cairo_pattern_destroy(content);
    };
    for (const auto& [depth, obj] : list) {
        while (!masks.empty() && depth > masks.back().mask->clipDepth) closeMask();
        if (obj.clipDepth > 0) {
            // Masks are never drawn themselves; what they cover waits in a group.
            masks.push_back({&obj, PushGroup()});
            continue;
        }
        if (!obj.visible) continue;
        DrawObject(obj, frame, xf, nesting);
    }
    while (!masks.empty()) closeMask();
}

void CharacterPainter::DrawObject(const PlacedObject& o, uint32_t parentFrame, const ColorXf& xf, int nesting) {
    cairo_t* cr = pc_.cr;
    cairo_save(cr);
    ApplyMatrix(cr, o.matrix);
    // The object's own transform comes first, then the parent's.
    const ColorXf own = o.hasColorTransform ? ColorXf::From(o.colorTransform).Then(xf) : xf;
    // The frame is counted from placement: parent frame 12 with placedFrame 4 gives 8, and a
    // parent frame before placement gives 0.
    const uint32_t frame = parentFrame >= o.placedFrame ? parentFrame - o.placedFrame : 0;
    // In mask mode only coverage matters, so blend modes and filters are ignored.
    const cairo_operator_t op = pc_.maskMode ? CAIRO_OPERATOR_OVER : BlendOperator(o.blendMode);
    const std::vector<DisplayFilter> filters =
        pc_.maskMode || o.filters.empty() ? std::vector<DisplayFilter>{} : DisplayFilters(o.filters);
    // When no group can be pushed, the else-if's PushGroup fails too, and the object is drawn
    // directly without its filters or blend.
    if (!filters.empty() && PushGroup()) {
        // Filters work on the drawn layer in device pixels.
        Draw(o.characterId, own, o.ratio, frame, nesting);
        cairo_pattern_t* layer = cairo_pop_group(cr);
        PopGroupCount();
        cairo_surface_t* surface = nullptr;
        if (cairo_pattern_get_surface(layer, &surface) == CAIRO_STATUS_SUCCESS && surface)
            if (!ApplyFilters(surface, filters, pc_.stageScale * 20)) filtersCut_ = true;
        cairo_set_source(cr, layer);
        cairo_set_operator(cr, op);
        cairo_paint(cr);
        cairo_pattern_destroy(layer);
    } else if ((op != CAIRO_OPERATOR_OVER || IsPixelBlend(o.blendMode)) && PushGroup()) {
        Draw(o.characterId, own, o.ratio, frame, nesting);
        cairo_pattern_t* layer = cairo_pop_group(cr);
        PopGroupCount();
        if (IsPixelBlend(o.blendMode)) {
            BlendPixels(cr, layer, o.blendMode);
        } else {
            cairo_set_source(cr, layer);
            cairo_set_operator(cr, op);
            cairo_paint(cr);
        }
        cairo_pattern_destroy(layer);
    } else {
        Draw(o.characterId, own, o.ratio, frame, nesting);
    }
    cairo_restore(cr);
}

void CharacterPainter::DrawButton(const ButtonDef& b, const ColorXf& xf, int nesting) {
    std::vector<const ButtonCharRecord*> up;
    // Only the records flagged for the Up state are drawn; the stable sort keeps their stored
    // order among equal depths.
    for (const ButtonCharRecord& r : b.records)
        if (r.flags & buttonstate::Up) up.push_back(&r);
    std::stable_sort(up.begin(), up.end(), [](auto* a, auto* c) { return a->depth < c->depth; });
    for (const ButtonCharRecord* r : up) {
        cairo_save(pc_.cr);
        ApplyMatrix(pc_.cr, r->matrix);
        // Button children always get ratio 0 and frame 0, one nesting level deeper.
        Draw(r->id, ColorXf::From(r->colorTransform).Then(xf), 0, 0, nesting + 1);
        cairo_restore(pc_.cr);
    }
}

void CharacterPainter::DrawGlyph(const FontDef& font, uint16_t fontId, uint32_t index, const Rgba& color,
                                 const ColorXf& xf) {
    // Keyed by font id and glyph index. A glyph that fails to load is cached as null and skipped.
    auto key = std::make_pair(fontId, index);
    auto it = glyphs_.find(key);
    if (it == glyphs_.end()) {
        std::optional<DefineShapeRecord> g = LoadGlyph(font, index, color);
        it = glyphs_.emplace(key, g ? std::make_unique<DefineShapeRecord>(std::move(*g)) : nullptr).first;
    }
    if (!it->second) return;
    // The cached shape is shared across colours, so its first fill is recoloured before every
    // paint.
    it->second->shape.fills.entries.front().color = color;
    PaintShape(pc_, *it->second, xf);
}

namespace {
// Glyphs are drawn on a 1024-unit em square (DefineFont3: 20 times finer).
double EmSquare(const Record* fontRec) { return fontRec && fontRec->Code() == tag::DefineFont3 ? 20480.0 : 1024.0; }
} // namespace

void CharacterPainter::DrawGlyphGrid(uint16_t fontId, double cell, uint32_t columns, double line) {
    const Record* rec = parser_.catalog.Lookup(fontId);
    const FontDef* font = rec ? rec->As<FontDef>() : nullptr;
    if (!font || columns == 0 || cell <= 0) return;
    cairo_t* cr = pc_.cr;
    // Each glyph is scaled to 70% of its cell; with cell 1000 and a 1024 em square the scale is
    // about 0.684. Its baseline lies at 80% down the cell and 15% in from the left.
    const double scale = cell * 0.7 / EmSquare(rec);
    const Rgba black{0, 0, 0, 255};
    // Stops as soon as the paint budget is spent.
    for (size_t i = 0; i < font->GlyphCount() && !pc_.budgetSpent; ++i) {
        const double x = double(i % columns) * cell, y = double(i / columns) * cell;
        cairo_save(cr);
        cairo_rectangle(cr, x + line / 2, y + line / 2, cell - line, cell - line);
        cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
        cairo_set_line_width(cr, line);
        cairo_stroke(cr);
        cairo_translate(cr, x + cell * 0.15, y + cell * 0.8);
        cairo_scale(cr, scale, scale);
        if (pc_.SpendObject()) DrawGlyph(*font, fontId, static_cast<uint32_t>(i), black, ColorXf{});
        cairo_restore(cr);
    }
}

void CharacterPainter::DrawStaticText(const StaticTextDef& t, const ColorXf& xf) {
    cairo_t* cr = pc_.cr;
    cairo_save(cr);
    ApplyMatrix(cr, t.matrix);
    const Record* fontRec = nullptr;
    const FontDef* font = nullptr;
    uint16_t fontId = 0;
    double height = 0, x = 0, y = 0;
    Rgba color;
    for (const TextRun& run : t.runs) {
        // Flag 0x08 sets font and height, 0x04 colour, 0x01 x and 0x02 y. Each value carries over
        // into later runs until it is set again.
        if (run.flags & 0x08) {
            fontId = run.fontId;
            fontRec = parser_.catalog.Lookup(run.fontId);
            font = fontRec ? fontRec->As<FontDef>() : nullptr;
            height = run.height;
        }
        if (run.flags & 0x04) color = ToShapeColor(run.color);
        if (run.flags & 0x01) x = run.xOffset;
        if (run.flags & 0x02) y = run.yOffset;
        // Until a run sets a font, font is null, so glyphs are skipped but their advances still
        // move x.
        const double scale = height / EmSquare(fontRec);
        for (const TextGlyph& g : run.glyphs) {
            if (font && scale > 0) {
                cairo_save(cr);
                cairo_translate(cr, x, y);
                cairo_scale(cr, scale, scale);
                DrawGlyph(*font, fontId, g.index, color, xf);
                cairo_restore(cr);
            }
            x += g.advance;
        }
    }
    cairo_restore(cr);
}

void CharacterPainter::DrawEditText(const EditTextDef& t, const ColorXf& xf) {
    cairo_t* cr = pc_.cr;
    const Rect& b = t.bounds;
    // Empty or inverted bounds draw nothing, not even the border.
    if (b.xmax <= b.xmin || b.ymax <= b.ymin) return;
    cairo_save(cr);
    cairo_rectangle(cr, b.xmin, b.ymin, b.xmax - b.xmin, b.ymax - b.ymin);
    // The border fills the field with transformed white and strokes it with transformed black, 20
    // twips wide; in mask mode both are opaque black.
    if (t.Has(editflag::Border)) {
        const bool m = pc_.maskMode;
        cairo_set_source_rgba(cr, m ? 0 : xf.Channel(0, 255) / 255, m ? 0 : xf.Channel(1, 255) / 255,
                              m ? 0 : xf.Channel(2, 255) / 255, m ? 1 : xf.Channel(3, 255) / 255);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, m ? 0 : xf.Channel(0, 0) / 255, m ? 0 : xf.Channel(1, 0) / 255,
                              m ? 0 : xf.Channel(2, 0) / 255, m ? 1 : xf.Channel(3, 255) / 255);
        cairo_set_line_width(cr, 20);
        cairo_stroke_preserve(cr);
    }
    // Text is clipped to the field's rectangle.
    cairo_clip(cr);
    if (!t.Has(editflag::HasText) || t.initialText.empty()) {
        cairo_restore(cr);
        return;
    }
    const Record* fontRec = t.Has(editflag::HasFont) ? parser_.catalog.Lookup(t.fontId) : nullptr;
    const FontDef* font = fontRec ? fontRec->As<FontDef>() : nullptr;
    // Outline drawing needs glyphs and a code table; otherwise the text is drawn with a system
    // font.
    const bool outlines = font && font->GlyphCount() > 0 && !font->codeTable.empty();
    // Without a font flag the height is 240 twips.
    const double height = t.Has(editflag::HasFont) ? t.fontHeight : 240;
    const double scale = height / EmSquare(fontRec);
    const Rgba color = t.Has(editflag::HasTextColor) ? ToShapeColor(t.color) : Rgba{0, 0, 0, 255};
    // Ascent and descent come from the font's layout when it has one, else from 0.9 and 0.22 of
    // the height.
    const double ascent = outlines && (font->flags & fontflag::HasLayout) ? font->ascent * scale : height * 0.9;
    const double descent = outlines && (font->flags & fontflag::HasLayout) ? font->descent * scale : height * 0.22;
    // The text is inset 40 twips from each side, plus the margins and the indent.
    const double left = b.xmin + 40 + t.leftMargin + t.indent, right = b.xmax - 40 - t.rightMargin;
    double baseline = b.ymin + 40 + ascent;
    if (!outlines) {
        // Device fonts: the system's sans serif stands in.
        cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, height);
        cairo_set_source_rgba(
            cr, pc_.maskMode ? 0 : xf.Channel(0, color.r) / 255, pc_.maskMode ? 0 : xf.Channel(1, color.g) / 255,
            pc_.maskMode ? 0 : xf.Channel(2, color.b) / 255, pc_.maskMode ? 1 : xf.Channel(3, color.a) / 255);
    }
    auto glyphOf = [&](char32_t c) {
        // The glyph index is the character's position in the code table. A missing character gets
        // index -1 and an advance of half the height, so it leaves a gap.
        const auto it = std::find(font->codeTable.begin(), font->codeTable.end(), static_cast<uint16_t>(c));
        const int index = it == font->codeTable.end() ? -1 : int(it - font->codeTable.begin());
        double adv = height * 0.5;
        if (index >= 0 && size_t(index) < font->advances.size()) adv = font->advances[size_t(index)] * scale;
        return std::make_pair(index, adv);
    };
    auto utf8Of = [](const std::u32string& line) {
        std::string utf8;
        for (char32_t c : line) {
            // Control characters, surrogates and characters at or above 0x10000 are dropped. For
            // example 0xE9 becomes C3 A9.
            if (c < 0x20) continue; // control characters show nothing
            if (c < 0x80) {
                utf8 += static_cast<char>(c);
            } else if (c < 0x800) {
                utf8 += static_cast<char>(0xC0 | (c >> 6));
                utf8 += static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000 && (c < 0xD800 || c > 0xDFFF)) {
                utf8 += static_cast<char>(0xE0 | (c >> 12));
                utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                utf8 += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return utf8;
    };
    // Wrapping measures text with the same advances that drawing will use.
    auto widthOf = [&](const std::u32string& text) {
        if (outlines) {
            double w = 0;
            for (char32_t c : text) w += glyphOf(c).second;
            return w;
        }
        cairo_text_extents_t ext;
        cairo_text_extents(cr, utf8Of(text).c_str(), &ext);
        return ext.x_advance;
    };
    std::vector<std::u32string> lines = EditTextLines(t.initialText, t.Has(editflag::Html));
    if (t.Has(editflag::WordWrap)) lines = WrapLines(lines, right - left, widthOf);
    for (const std::u32string& line : lines) {
        // Drawing stops once a line's top falls below the field.
        if (baseline - ascent > b.ymax) break;
        // Glyph indices and advances of the line first, for the alignment.
        std::vector<std::pair<int, double>> glyphs;
        const std::string utf8 = outlines ? std::string() : utf8Of(line);
        double width = 0;
        if (outlines) {
            for (char32_t c : line) {
                glyphs.push_back(glyphOf(c));
                width += glyphs.back().second;
            }
        } else {
            width = widthOf(line);
        }
        // Align 1 is right, 2 is centre and anything else is left. Centring a 400-wide line
        // between 40 and 1960 puts x at 780.
        double x = t.align == 1 ? right - width : t.align == 2 ? (left + right - width) / 2 : left;
        if (outlines) {
            for (const auto& [index, adv] : glyphs) {
                if (index >= 0) {
                    cairo_save(cr);
                    cairo_translate(cr, x, baseline);
                    cairo_scale(cr, scale, scale);
                    DrawGlyph(*font, t.fontId, uint32_t(index), color, xf);
                    cairo_restore(cr);
                }
                x += adv;
            }
        } else {
            cairo_move_to(cr, x, baseline);
            cairo_show_text(cr, utf8.c_str());
        }
        // Lines are spaced by ascent + descent + leading.
        baseline += ascent + descent + t.leading;
    }
    cairo_restore(cr);
}

void CharacterPainter::DrawBitmap(uint16_t id, const ColorXf& xf) {
    if (!pc_.bitmaps) return;
    cairo_surface_t* s = pc_.bitmaps->Get(id);
    if (!s) return;
    cairo_t* cr = pc_.cr;
    cairo_save(cr);
    // Bitmap pixels are 20 twips each, so the rectangle is given in pixels after this scale.
    cairo_scale(cr, 20, 20);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    cairo_rectangle(cr, 0, 0, w, h);
    if (pc_.maskMode) {
        // In mask mode the whole bitmap rectangle counts as opaque coverage.
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        cairo_fill(cr);
    } else if (xf.Identity()) {
        cairo_set_source_surface(cr, s, 0, 0);
        cairo_fill(cr);
    } else if (SurfacePtr t = pc_.bitmaps->Transformed(id, xf)) {
        cairo_set_source_surface(cr, t.get(), 0, 0);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

} // namespace tarnel::render

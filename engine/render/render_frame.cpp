/*
 * Turns a movie's timelines and characters into pictures. Each entry point checks its ids and
 * finds a rectangle in twips. Paint then sizes a canvas from that rectangle and sets up a Cairo
 * context that maps the rectangle onto the pixels. It hands a CharacterPainter to a drawing
 * callback, then converts the premultiplied result to straight RGBA and collects any warnings.
 * MovieRenderer keeps one BitmapCache across its calls, while the free Render functions build a
 * fresh renderer for each call. WritePng reverses the conversion and encodes the picture as PNG.
 */
#include "engine/render/render_frame.h"

#include <cairo.h>
#include <cmath>
#include <filesystem>

#include "engine/core/output_files.h"
#include "engine/render/character_painter.h"

namespace tarnel::render {
namespace {

// Lets unique_ptr destroy the Cairo context on every return path of Paint.
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// Zero-width, zero-height or inverted rectangles count as empty; Rect fields run xmin, xmax, ymin,
// ymax.
bool EmptyRect(const Rect& r) { return r.xmax <= r.xmin || r.ymax <= r.ymin; }

// Checks the canvas a rectangle of twips gives at a scale.
bool CanvasSize(const Rect& r, double scale, const RenderOptions& o, int32_t& w, int32_t& h, std::string& error) {
    // NaN fails every comparison, so without the isfinite check it would pass both scale <= 0 and
    // scale > 1000.
    if (!std::isfinite(scale) || scale <= 0 || scale > 1000) {
        error = "scale must be above 0 and at most 1000";
        return false;
    }
    if (EmptyRect(r)) {
        error = "nothing to draw: the bounds are empty";
        return false;
    }
    // Twips become pixels by dividing by 20 and multiplying by scale, rounded up so a partial
    // pixel is kept: 11000 twips at scale 2 give 1100 pixels. The subtraction is done in double,
    // so wide int32 spans cannot overflow.
    const double wd = std::ceil((double(r.xmax) - r.xmin) / 20.0 * scale);
    const double hd = std::ceil((double(r.ymax) - r.ymin) / 20.0 * scale);
    // Each side is capped at 32767 and the area at maxPixels; the product is taken in double, so
    // it cannot wrap.
    if (wd > 32767 || hd > 32767 || wd * hd > double(o.maxPixels)) {
        error = "canvas of " + std::to_string(uint64_t(wd)) + " x " + std::to_string(uint64_t(hd)) +
                " pixels is above the limit of " + std::to_string(o.maxPixels) + " pixels; use a smaller scale";
        return false;
    }
    // The floor of one pixel keeps a side that came out as zero drawable.
    w = std::max<int32_t>(1, int32_t(wd));
    h = std::max<int32_t>(1, int32_t(hd));
    return true;
}

// Draws through `draw` onto a canvas covering `area` (twips).
template <typename Draw>
RenderResult Paint(const MovieParser& parser, BitmapCache& bitmaps, const Rect& area, double scale,
                   const RenderOptions& o, const Rgba* background, Draw&& draw) {
    RenderResult res;
    int32_t w = 0, h = 0;
    if (!CanvasSize(area, scale, o, w, h, res.error)) return res;
    // Image surfaces start fully transparent, which is what sprite and item pictures keep around
    // their content.
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        res.error = "cannot make a canvas of " + std::to_string(w) + " x " + std::to_string(h) + " pixels";
        return res;
    }
    std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
    if (background) {
        // The background is painted before any transform, so it fills the whole canvas; its alpha
        // is ignored.
        cairo_set_source_rgb(cr.get(), background->r / 255.0, background->g / 255.0, background->b / 255.0);
        cairo_paint(cr.get());
    }
    // Scaling comes first so that the translation below is in twips: an area whose top-left corner
    // is (200, 400) twips lands on device pixel (0, 0).
    cairo_scale(cr.get(), scale / 20.0, scale / 20.0);
    cairo_translate(cr.get(), -area.xmin, -area.ymin);

    PaintContext pc;
    pc.cr = cr.get();
    pc.bitmaps = &bitmaps;
    // Non-scaling strokes use this device-pixels-per-twip factor; at scale 1 it is 0.05.
    pc.stageScale = scale / 20.0;
    pc.edgeBudget = o.maxEdges;
    pc.objectBudget = o.maxObjects;
    CharacterPainter painter(parser, pc, o.maxNesting);
    // The painter draws everything through pc; its budgets and cut flags are read only after it
    // returns.
    draw(painter);
    // Flushing makes Cairo finish its writes before the raw pixel data is read below.
    cairo_surface_flush(surface.get());
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
        res.error = std::string("drawing failed: ") + cairo_status_to_string(cairo_status(cr.get()));
        return res;
    }
    // Warnings accumulate, each ending in a semicolon and a space, so several can appear together.
    if (pc.budgetSpent)
        res.warning += "the picture was cut short after " + std::to_string(o.maxEdges) + " edges or " +
                       std::to_string(o.maxObjects) + " objects; ";
    if (painter.NestingCut())
        res.warning += "sprites nested deeper than " + std::to_string(o.maxNesting) + " were left out; ";
    if (painter.FiltersCut())
        res.warning +=
            "some filters were not drawn (bevel, gradient and convolution filters, or a layer above 8 megapixels); ";
    if (painter.GroupsCut()) res.warning += "some masks or blends were too deeply nested and were drawn without; ";

    res.picture.width = w;
    res.picture.height = h;
    // Output rows are packed without padding, unlike the Cairo surface, whose stride may be wider
    // than 4 * w.
    res.picture.pixels.resize(size_t(w) * size_t(h) * 4);
    const uint8_t* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int32_t y = 0; y < h; ++y) {
        // Each pixel is a native-endian 32-bit word with alpha in the top byte and premultiplied
        // red, green and blue below it.
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        uint8_t* out = res.picture.pixels.data() + size_t(y) * size_t(w) * 4;
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            const unsigned a = p >> 24;
            const unsigned c[3] = {(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF};
            // Un-premultiplies with rounding: alpha 128 and a stored 64 give (64 * 255 + 64) / 128
            // = 128. The min clamps channels stored above their alpha, and fully transparent
            // pixels get zero colour.
            for (int i = 0; i < 3; ++i) out[4 * x + i] = a ? uint8_t(std::min(255u, (c[i] * 255 + a / 2) / a)) : 0;
            out[4 * x + 3] = uint8_t(a);
        }
    }
    res.ok = true;
    return res;
}

// The bounding box of both rectangles, in Rect's xmin, xmax, ymin, ymax order.
Rect Union(const Rect& a, const Rect& b) {
    return {std::min(a.xmin, b.xmin), std::max(a.xmax, b.xmax), std::min(a.ymin, b.ymin), std::max(a.ymax, b.ymax)};
}

// The bounds a character is drawn on, or false when it has none.
bool ItemBounds(const MovieParser& parser, const Record& rec, uint16_t ratio, Rect& out) {
    if (const auto* s = rec.As<ShapeDef>()) out = s->bounds;
    else if (const auto* m = rec.As<MorphShapeDef>()) {
        // A morph is measured at the requested ratio; when it cannot be loaded, the union of its
        // start and end bounds is used instead.
        const std::optional<LoadedShape> at = LoadMorph(rec, ratio);
        out = at ? at->bounds : Union(m->startBounds, m->endBounds);
    } else if (const auto* t = rec.As<StaticTextDef>()) out = t->bounds;
    else if (const auto* e = rec.As<EditTextDef>()) out = e->bounds;
    else if (const auto* b = rec.As<ButtonDef>()) out = b->measuredBounds;
    else if (const auto* sp = rec.As<SpriteDef>()) out = sp->measuredBounds;
    else if (const auto* l = rec.As<LosslessImageDef>()) out = {0, l->width * 20, 0, l->height * 20};
    else if (rec.As<JpegImageDef>()) {
        // A JPEG's size is known only after decoding, so a short-lived cache decodes it; a JPEG
        // that does not decode has no bounds.
        BitmapCache cache(parser);
        cairo_surface_t* s = cache.Get(CharacterIdOf(rec));
        if (!s) return false;
        out = {0, cairo_image_surface_get_width(s) * 20, 0, cairo_image_surface_get_height(s) * 20};
    } else return false;
    // Degenerate bounds of any kind also count as nothing to draw.
    return !EmptyRect(out);
}

} // namespace

uint32_t TimelineFrameCount(const MovieParser& parser, uint32_t timelineId) {
    const std::vector<RecordPtr>* records = parser.catalog.TimelineOf(timelineId);
    return records ? CountFrames(*records) : 0;
}

// The renderer owns its cache, so decoded bitmaps survive from one call to the next for as long as
// the renderer lives.
MovieRenderer::MovieRenderer(const MovieParser& parser)
    : parser_(parser), bitmaps_(std::make_unique<BitmapCache>(parser)) {}
MovieRenderer::~MovieRenderer() = default;

RenderResult RenderFrame(const MovieParser& parser, uint32_t timelineId, uint32_t frame, const RenderOptions& options) {
    // Each call builds a throwaway renderer, so nothing decoded is kept between calls.
    return MovieRenderer(parser).Frame(timelineId, frame, options);
}

RenderResult RenderItem(const MovieParser& parser, uint32_t characterId, const RenderOptions& options, uint16_t ratio) {
    return MovieRenderer(parser).Item(characterId, options, ratio);
}

RenderResult MovieRenderer::Frame(uint32_t timelineId, uint32_t frame, const RenderOptions& options) {
    const MovieParser& parser = parser_;
    RenderResult res;
    const std::vector<RecordPtr>* records = parser.catalog.TimelineOf(timelineId);
    if (!records) {
        res.error = "no timeline " + std::to_string(timelineId) + " (not a sprite)";
        return res;
    }
    // A timeline with no counted frames is still treated as having one, so frame 1 can always be
    // requested.
    const uint32_t count = std::max<uint32_t>(1, CountFrames(*records));
    if (frame < 1 || frame > count) {
        res.error = "frame " + std::to_string(frame) + " is outside 1.." + std::to_string(count);
        return res;
    }
    // Id 0 is the main timeline. It is drawn on the stage rectangle over the movie's background
    // colour, or over white when the movie sets none.
    if (timelineId == 0) {
        Rgba background{255, 255, 255, 255};
        if (parser.catalog.backgroundColor)
            if (const auto* bg = parser.catalog.backgroundColor->As<SetBackgroundColorRec>())
                background = {bg->r, bg->g, bg->b, 255};
        return Paint(parser, *bitmaps_, parser.frame.frameSize, options.scale, options, &background,
                     [&](CharacterPainter& p) { p.DrawTimeline(*records, frame - 1, ColorXf{}, 0); });
    }
    // A sprite is drawn on its own measured bounds at ratio 0, with no background, so its canvas
    // stays transparent around it.
    const Record* rec = parser.catalog.Lookup(timelineId);
    Rect area;
    if (!rec || !ItemBounds(parser, *rec, 0, area)) {
        res.error = "sprite " + std::to_string(timelineId) + " has empty bounds";
        return res;
    }
    return Paint(parser, *bitmaps_, area, options.scale, options, nullptr,
                 [&](CharacterPainter& p) { p.DrawTimeline(*records, frame - 1, ColorXf{}, 1); });
}

RenderResult MovieRenderer::Item(uint32_t characterId, const RenderOptions& options, uint16_t ratio) {
    const MovieParser& parser = parser_;
    RenderResult res;
    // Character ids are 16-bit; larger values are refused before lookup, which also keeps the cast
    // below lossless.
    const Record* rec = characterId <= 0xFFFF ? parser.catalog.Lookup(characterId) : nullptr;
    if (!rec) {
        res.error = "no character " + std::to_string(characterId);
        return res;
    }
    Rect area;
    if (!ItemBounds(parser, *rec, ratio, area)) {
        res.error =
            "character " + std::to_string(characterId) + " has nothing to draw (no bounds, or not a drawable kind)";
        return res;
    }
    return Paint(parser, *bitmaps_, area, options.scale, options, nullptr,
                 [&](CharacterPainter& p) { p.Draw(static_cast<uint16_t>(characterId), ColorXf{}, ratio, 0, 0); });
}

RenderResult MovieRenderer::GlyphGrid(uint32_t fontId, int32_t cellSize, int32_t columns,
                                      const RenderOptions& options) {
    RenderResult res;
    const Record* rec = fontId <= 0xFFFF ? parser_.catalog.Lookup(fontId) : nullptr;
    const FontDef* font = rec ? rec->As<FontDef>() : nullptr;
    if (!font) {
        res.error = "no font " + std::to_string(fontId);
        return res;
    }
    // A font without glyph outlines has nothing to put in the grid.
    if (font->GlyphCount() == 0) {
        res.error = "font " + std::to_string(fontId) + " has no glyphs (its text uses device fonts)";
        return res;
    }
    if (cellSize < 8 || cellSize > 512 || columns < 1 || columns > 64) {
        res.error = "cells must be 8 to 512 pixels, 1 to 64 to a row";
        return res;
    }
    // The cell count is taken in 64-bit. With 100 glyphs and 16 columns the grid is 16 cells wide
    // and (100 + 15) / 16 = 7 rows; a font with fewer glyphs than columns gets a grid only as wide
    // as its glyph count.
    const auto count = static_cast<int64_t>(font->GlyphCount());
    const int64_t shown = std::min<int64_t>(columns, count), rows = (count + columns - 1) / columns;
    const int64_t cell = int64_t(cellSize) * 20;
    // The height in twips must fit Rect's int32; the width is at most 64 * 512 * 20 and always
    // fits. CanvasSize still applies the pixel limits afterwards.
    if (rows * cell > INT32_MAX) {
        res.error = "font " + std::to_string(fontId) + " has too many glyphs for one picture";
        return res;
    }
    const Rect area{0, static_cast<int32_t>(shown * cell), 0, static_cast<int32_t>(rows * cell)};
    const Rgba white{255, 255, 255, 255};
    // Scale is fixed at 1, so each cell of cellSize * 20 twips becomes exactly cellSize pixels;
    // options.scale is not used here.
    return Paint(parser_, *bitmaps_, area, 1.0, options, &white, [&](CharacterPainter& p) {
        p.DrawGlyphGrid(static_cast<uint16_t>(fontId), double(cell), static_cast<uint32_t>(columns), 20.0);
    });
}

RenderResult RenderGlyphGrid(const MovieParser& parser, uint32_t fontId, int32_t cellSize, int32_t columns,
                             const RenderOptions& options) {
    return MovieRenderer(parser).GlyphGrid(fontId, cellSize, columns, options);
}

RenderResult RenderThumbnail(const MovieParser& parser, uint32_t characterId, int32_t size) {
    RenderResult res;
    const Record* rec = characterId <= 0xFFFF ? parser.catalog.Lookup(characterId) : nullptr;
    Rect area;
    if (size < 1 || size > 4096) {
        res.error = "thumbnail size must be 1 to 4096";
        return res;
    }
    if (!rec || !ItemBounds(parser, *rec, 0, area)) {
        res.error = "character " + std::to_string(characterId) + " has nothing to draw";
        return res;
    }
    // The longer side in pixels sets the scale. A 200 x 100 pixel character with size 64 gets
    // scale 0.32 and a 64 x 32 picture, while a 10-pixel character with size 100 is held at scale
    // 4, giving 40 pixels.
    const double side = std::max(double(area.xmax) - area.xmin, double(area.ymax) - area.ymin) / 20.0;
    // All other limits keep their defaults.
    RenderOptions o;
    o.scale = std::min(4.0, size / side);
    return RenderItem(parser, characterId, o);
}

bool WritePng(const RgbaPicture& picture, const std::string& path, std::string& error) {
    const std::filesystem::path p(path);
    std::error_code ec;
    // Checked first so that a missing folder gets its own message rather than a generic write
    // failure.
    if (p.has_parent_path() && !std::filesystem::is_directory(p.parent_path(), ec)) {
        error = path + ": its folder does not exist";
        return false;
    }
    SurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height));
    // The buffer must hold width * height * 4 bytes for the loop below to read from.
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS ||
        picture.pixels.size() < size_t(picture.width) * size_t(picture.height) * 4) {
        error = "empty picture";
        return false;
    }
    // Flushing before writing into the surface's memory directly, and marking it dirty afterwards,
    // is what Cairo requires for direct pixel access.
    cairo_surface_flush(s.get());
    uint8_t* data = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    for (int32_t y = 0; y < picture.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int32_t x = 0; x < picture.width; ++x) {
            const uint8_t* q = picture.At(x, y);
            const unsigned a = q[3];
            // Premultiplies with rounding back into Cairo's layout: red 255 at alpha 128 becomes
            // (255 * 128 + 127) / 255 = 128.
            row[x] =
                a << 24 | ((q[0] * a + 127) / 255) << 16 | ((q[1] * a + 127) / 255) << 8 | ((q[2] * a + 127) / 255);
        }
    }
    cairo_surface_mark_dirty(s.get());
    std::string bytes;
    // The PNG is encoded into memory first, so an encoding failure leaves no file behind.
    const cairo_status_t st = cairo_surface_write_to_png_stream(
        s.get(),
        [](void* closure, const unsigned char* data, unsigned int length) {
            // The lambda captures nothing, so it converts to the C callback; the closure pointer
            // carries the target string.
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    if (st != CAIRO_STATUS_SUCCESS) {
        error = path + ": " + cairo_status_to_string(st);
        return false;
    }
    // A link planted at the name is refused, not followed.
    if (!WriteFileNoFollow(p, bytes, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

} // namespace tarnel::render

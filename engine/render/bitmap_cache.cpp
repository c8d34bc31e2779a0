/*
 * Decodes bitmap characters through DecodeImageOf into premultiplied Cairo ARGB32 surfaces keyed
 * by id, and keeps them until adding one would pass kMaxBytes, at which point the whole map is
 * emptied. Ids that fail to decode are stored as null, so they are not decoded again. Transformed
 * calls Get, so it builds its colour-transformed copy from the cached surface.
 */
#include "engine/render/bitmap_cache.h"

#include <cmath>

#include "engine/images/image_export.h"
#include "platform/image_codec.h"

namespace tarnel::render {
namespace {

// Straight RGBA rows into a premultiplied ARGB32 surface.
SurfacePtr SurfaceFromRgba(const RgbaImage& img) {
    SurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.width, img.height));
    // Cairo signals a failed create through the surface status rather than a null pointer.
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_surface_flush(s.get());
    uint8_t* data = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    for (int32_t y = 0; y < img.height; ++y) {
        // Rows are addressed by the surface stride, which may be larger than width × 4.
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int32_t x = 0; x < img.width; ++x) {
            const uint8_t* p = img.PixelAt(x, y);
            const unsigned a = p[3];
            // Premultiplies with rounding: with a = 128, a channel of 255 becomes (255·128 + 127)
            // / 255 = 128.
            const unsigned r = (p[0] * a + 127) / 255, g = (p[1] * a + 127) / 255, b = (p[2] * a + 127) / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(s.get());
    return s;
}

} // namespace

cairo_surface_t* BitmapCache::Get(uint16_t id) {
    // A hit returns the stored pointer even when it is null from an earlier failed decode.
    if (auto it = surfaces_.find(id); it != surfaces_.end()) return it->second.get();
    RgbaImage img;
    SurfacePtr s;
    // Cairo refuses sides beyond 32767 pixels.
    if (DecodeImageOf(parser_, id, img) && !img.Empty() && img.width <= 32767 && img.height <= 32767)
        s = SurfaceFromRgba(img);
    cairo_surface_t* raw = s.get();
    // A failed decode adds 0 bytes but is still stored as null.
    const uint64_t size = s ? uint64_t(img.width) * uint64_t(img.height) * 4 : 0;
    // When the new surface would pass the limit, every cached surface is released and the count
    // restarts; the new surface is still stored, even if it alone exceeds kMaxBytes.
    if (bytes_ + size > kMaxBytes) {
        surfaces_.clear();
        bytes_ = 0;
    }
    bytes_ += size;
    surfaces_[id] = std::move(s);
    // raw was taken before the move, and the map now owns the surface.
    return raw;
}

SurfacePtr BitmapCache::Transformed(uint16_t id, const ColorXf& xf) {
    cairo_surface_t* src = Get(id);
    if (!src) return nullptr;
    const int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
    SurfacePtr out(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    if (cairo_surface_status(out.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_surface_flush(out.get());
    const uint8_t* in = cairo_image_surface_get_data(src);
    uint8_t* dst = cairo_image_surface_get_data(out.get());
    const int sin = cairo_image_surface_get_stride(src), sout = cairo_image_surface_get_stride(out.get());
    for (int y = 0; y < h; ++y) {
        auto* rin = reinterpret_cast<const uint32_t*>(in + size_t(y) * size_t(sin));
        auto* rout = reinterpret_cast<uint32_t*>(dst + size_t(y) * size_t(sout));
        for (int x = 0; x < w; ++x) {
            const uint32_t p = rin[x];
            // Each pixel is un-premultiplied, the transform is applied to the straight colour, and
            // the result is premultiplied again by the new alpha. With identity, alpha 128 and red
            // 64: 64·255/128 = 127.5, then lround(127.5·128/255) = 64.
            const double a = p >> 24;
            double c[3] = {double((p >> 16) & 0xFF), double((p >> 8) & 0xFF), double(p & 0xFF)};
            // A fully transparent pixel gets colour 0 before the transform.
            for (double& v : c) v = a > 0 ? v * 255.0 / a : 0;
            const double na = xf.Channel(3, a);
            uint32_t q = uint32_t(std::lround(na)) << 24;
            for (int i = 0; i < 3; ++i) q |= uint32_t(std::lround(xf.Channel(i, c[i]) * na / 255.0)) << (16 - 8 * i);
            rout[x] = q;
        }
    }
    cairo_surface_mark_dirty(out.get());
    return out;
}

} // namespace tarnel::render

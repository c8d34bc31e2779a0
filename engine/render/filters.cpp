/*
 * Turns parsed filter records into display filters and runs them on an ARGB32 Cairo image surface
 * in place. DisplayFilters converts fixed-point fields into doubles, copying only the fields a
 * kind uses. ApplyFilters reads the surface into premultiplied float pixels and runs each filter
 * on the previous one's output through Blur, Shadow or ColorMatrix. It then writes the pixels back
 * and reports whether every filter was drawn. Blur sizes and shadow distances are multiplied by
 * the pixel scale.
 */
#include "engine/render/filters.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tarnel::render {
namespace {

// 8,388,608 pixels; ApplyFilters leaves any larger layer unfiltered and returns false.
constexpr uint64_t kMaxFilterPixels = 8ull * 1024 * 1024;

// 16.16 fixed point: 98304 gives 1.5.
double Fixed(int32_t v) { return v / 65536.0; }
// 8.8 fixed point: 512 gives 2.0.
double Fixed8(int16_t v) { return v / 256.0; }

// One box-blur pass along rows (horizontal) or columns of premultiplied
// pixels, radius r pixels each side.
void BoxPass(std::vector<float>& px, int w, int h, int radius, bool horizontal) {
    // A radius of zero leaves the pixels as they are.
    if (radius <= 0) return;
    const int len = horizontal ? w : h, lines = horizontal ? h : w;
    // Each line is copied out first, so the running sum reads only unblurred values while results
    // go to out.
    std::vector<float> line(size_t(len) * 4), out(size_t(len) * 4);
    // Each output is the mean of 2r+1 slots, and slots past either end count as zero, so edges
    // fade. With r = 1 each pixel gets a third of itself and of each neighbour.
    const float norm = 1.0f / float(2 * radius + 1);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> float* {
            return &px[(horizontal ? size_t(l) * size_t(w) + size_t(i) : size_t(i) * size_t(w) + size_t(l)) * 4];
        };
        for (int i = 0; i < len; ++i) std::memcpy(&line[size_t(i) * 4], at(i), 4 * sizeof(float));
        float sum[4] = {0, 0, 0, 0};
        // Primes the sum with the window for index 0, which holds only indices 0 to r.
        for (int i = -radius; i <= radius; ++i)
            if (i >= 0 && i < len)
                for (int c = 0; c < 4; ++c) sum[c] += line[size_t(i) * 4 + size_t(c)];
        for (int i = 0; i < len; ++i) {
            for (int c = 0; c < 4; ++c) out[size_t(i) * 4 + size_t(c)] = sum[c] * norm;
            // After writing i, adding i+r+1 and dropping i-r leaves the window of i+1. With r = 2
            // and i = 0, index 3 is added and -2 is skipped.
            const int add = i + radius + 1, drop = i - radius;
            for (int c = 0; c < 4; ++c) {
                if (add < len) sum[c] += line[size_t(add) * 4 + size_t(c)];
                if (drop >= 0) sum[c] -= line[size_t(drop) * 4 + size_t(c)];
            }
        }
        for (int i = 0; i < len; ++i) std::memcpy(at(i), &out[size_t(i) * 4], 4 * sizeof(float));
    }
}

// Box width 5 gives radius 2, and width 4 gives lround(1.5) = 2. Radii are clamped to 0-255 and
// passes to 1-15, so zero passes still blur once, rows then columns.
void Blur(std::vector<float>& px, int w, int h, double bx, double by, int passes) {
    // A box of width b has radius (b - 1) / 2.
    const int rx = std::clamp(int(std::lround((bx - 1) / 2)), 0, 255),
              ry = std::clamp(int(std::lround((by - 1) / 2)), 0, 255);
    for (int p = 0; p < std::clamp(passes, 1, 15); ++p) {
        BoxPass(px, w, h, rx, true);
        BoxPass(px, w, h, ry, false);
    }
}

// Premultiplied r, g, b, a floats (0-255) of a surface, and back.
std::vector<float> Load(cairo_surface_t* s, int w, int h) {
    std::vector<float> px(size_t(w) * size_t(h) * 4);
    const uint8_t* d = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(d + size_t(y) * size_t(stride));
        for (int x = 0; x < w; ++x) {
            float* q = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            // Each ARGB32 pixel is one native 32-bit word with alpha in the top byte.
            q[0] = float((row[x] >> 16) & 0xFF);
            q[1] = float((row[x] >> 8) & 0xFF);
            q[2] = float(row[x] & 0xFF);
            q[3] = float(row[x] >> 24);
        }
    }
    return px;
}

void Store(const std::vector<float>& px, cairo_surface_t* s, int w, int h) {
    uint8_t* d = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(d + size_t(y) * size_t(stride));
        for (int x = 0; x < w; ++x) {
            const float* q = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            // Each colour is capped at the alpha, so the stored pixel stays valid premultiplied
            // data.
            const uint32_t a = uint32_t(std::clamp(std::lround(q[3]), 0l, 255l));
            auto ch = [&](float v) { return std::min<uint32_t>(a, uint32_t(std::clamp(std::lround(v), 0l, 255l))); };
            row[x] = a << 24 | ch(q[0]) << 16 | ch(q[1]) << 8 | ch(q[2]);
        }
    }
}

// A shadow or glow: the layer's alpha (or, inside, its complement), blurred,
// coloured and moved; under the layer, or on top of it within its shape.
void Shadow(std::vector<float>& px, int w, int h, const DisplayFilter& f, double scale) {
    // Only the alpha of sh is set; its colour comes later from the filter.
    std::vector<float> sh(px.size());
    // With angle 0, distance 4 and scale 2, the shadow moves 8 pixels right.
    const int dx = int(std::lround(std::cos(f.angle) * f.distance * scale));
    const int dy = int(std::lround(std::sin(f.angle) * f.distance * scale));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Each shadow pixel reads the source dx, dy back. Reads outside the layer give alpha
            // 0, which an inner shadow turns into 255.
            const int sx = x - dx, sy = y - dy;
            const bool in = sx >= 0 && sy >= 0 && sx < w && sy < h;
            const float a = in ? px[(size_t(sy) * size_t(w) + size_t(sx)) * 4 + 3] : 0;
            float* q = &sh[(size_t(y) * size_t(w) + size_t(x)) * 4];
            q[0] = q[1] = q[2] = 0;
            q[3] = f.inner ? 255 - a : a;
        }
    Blur(sh, w, h, f.blurX * scale, f.blurY * scale, f.passes);
    const float ca = f.color.a / 255.0f;
    for (size_t i = 0; i < px.size(); i += 4) {
        // With blurred alpha 100, strength 2 and an opaque colour, s = 200/255 ≈ 0.78.
        const float s = std::min(255.0f, sh[i + 3] * float(f.strength)) * ca / 255.0f; // 0..1
        const float src = px[i + 3] / 255.0f;
        const float color[3] = {float(f.color.r), float(f.color.g), float(f.color.b)};
        if (f.inner) {
            // Within the shape: the shadow over the layer (a knockout drops the layer).
            const float keep = f.knockout ? 0.0f : 1 - s;
            // Weighting by src keeps the inner colour within the layer's own coverage.
            for (int c = 0; c < 3; ++c) px[i + size_t(c)] = px[i + size_t(c)] * keep + color[c] * s * src;
            px[i + 3] = f.knockout ? 255 * s * src : px[i + 3];
        } else {
            // The layer over its shadow; a knockout keeps only the shadow outside it.
            const float under = f.knockout ? 0.0f : 1.0f;
            // Source-over: the shadow only shows where the layer leaves coverage, s times (1 -
            // src).
            const float a = s * (1 - src);
            for (int c = 0; c < 3; ++c) px[i + size_t(c)] = px[i + size_t(c)] * under + color[c] * a;
            px[i + 3] = px[i + 3] * under + 255 * a;
        }
    }
}

// A 4x5 row-major matrix on straight (unpremultiplied) 0-255 values; the fifth column is an
// offset. A pixel with zero alpha enters as transparent black.
void ColorMatrix(std::vector<float>& px, const std::array<float, 20>& m) {
    for (size_t i = 0; i < px.size(); i += 4) {
        const float a = px[i + 3];
        float c[4] = {a > 0 ? px[i] * 255 / a : 0, a > 0 ? px[i + 1] * 255 / a : 0, a > 0 ? px[i + 2] * 255 / a : 0, a};
        float o[4];
        for (int k = 0; k < 4; ++k)
            o[k] = std::clamp(m[size_t(k) * 5] * c[0] + m[size_t(k) * 5 + 1] * c[1] + m[size_t(k) * 5 + 2] * c[2] +
                                  m[size_t(k) * 5 + 3] * c[3] + m[size_t(k) * 5 + 4],
                              0.0f, 255.0f);
        // Premultiplies the result by the new alpha.
        for (int k = 0; k < 3; ++k) px[i + size_t(k)] = o[k] * o[3] / 255;
        px[i + 3] = o[3];
    }
}

} // namespace

// Gives one display filter for each input, in the same order. Kinds that are not drawn keep
// default fields.
std::vector<DisplayFilter> DisplayFilters(const std::vector<Filter>& filters) {
    std::vector<DisplayFilter> out;
    out.reserve(filters.size());
    for (const Filter& f : filters) {
        DisplayFilter d;
        // The kind is cast by value, so both enums must number their kinds alike.
        d.kind = static_cast<DisplayFilter::Kind>(f.kind);
        switch (f.kind) {
            case FilterKind::DropShadow:
            case FilterKind::Glow:
                d.color = f.color;
                d.blurX = Fixed(f.blurX);
                d.blurY = Fixed(f.blurY);
                d.angle = Fixed(f.angle);
                d.distance = Fixed(f.distance);
                d.strength = Fixed8(f.strength);
                d.inner = f.inner;
                d.knockout = f.knockout;
                d.passes = f.passes;
                break;
            case FilterKind::Blur:
                d.blurX = Fixed(f.blurX);
                d.blurY = Fixed(f.blurY);
                d.passes = f.passes;
                break;
            case FilterKind::ColorMatrix: d.matrix = f.colorMatrix; break;
            default: break; // not drawn
        }
        out.push_back(d);
    }
    return out;
}

bool ApplyFilters(cairo_surface_t* surface, const std::vector<DisplayFilter>& filters, double pixelScale) {
    // An empty list returns true without touching the surface. A surface that is not an ARGB32
    // image leaves the filters undone and returns false.
    if (filters.empty() || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return filters.empty();
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    // The work buffers take 32 bytes a pixel: larger layers go unfiltered.
    if (uint64_t(w) * uint64_t(h) > kMaxFilterPixels) return false;
    // Cairo needs a flush before its raw data is read and mark_dirty after it is written.
    cairo_surface_flush(surface);
    std::vector<float> px = Load(surface, w, h);
    bool all = true;
    for (const DisplayFilter& f : filters) {
        switch (f.kind) {
            case DisplayFilter::Blur: Blur(px, w, h, f.blurX * pixelScale, f.blurY * pixelScale, f.passes); break;
            case DisplayFilter::DropShadow:
            case DisplayFilter::Glow: Shadow(px, w, h, f, pixelScale); break;
            case DisplayFilter::ColorMatrix: ColorMatrix(px, f.matrix); break;
            // Other kinds leave the pixels untouched but make the result false.
            default: all = false; break;
        }
    }
    Store(px, surface, w, h);
    cairo_surface_mark_dirty(surface);
    return all;
}

} // namespace tarnel::render

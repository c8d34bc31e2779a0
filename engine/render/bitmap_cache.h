#pragma once
// Bitmap characters decoded once per render into Cairo surfaces.
#include <cairo.h>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/core/movie_document.h"
#include "engine/render/color_xform.h"

namespace tarnel::render {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

class BitmapCache {
public:
    explicit BitmapCache(const MovieParser& parser) : parser_(parser) {}
    // The picture of a bitmap id, or null when it is missing or undecodable.
    // Owned by the cache; valid for its life.
    cairo_surface_t* Get(uint16_t id);
    // A copy of the picture with a colour transform applied (the caller owns it).
    SurfacePtr Transformed(uint16_t id, const ColorXf& xf);

    // Decoded pictures kept at most; past it the cache starts over (Cairo
    // holds its own reference to a picture while drawing it).
    static constexpr uint64_t kMaxBytes = 512ull * 1024 * 1024;

private:
    const MovieParser& parser_;
    std::unordered_map<uint16_t, SurfacePtr> surfaces_;
    uint64_t bytes_ = 0;
};

} // namespace tarnel::render

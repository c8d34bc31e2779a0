#pragma once
// Pictures of a movie: any frame of the main timeline or of a sprite, and
// any single character, as straight RGBA pixels or a PNG file.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/movie_document.h"

namespace tarnel::render {

struct RenderOptions {
    double scale = 1.0; // device pixels per movie pixel
    // The largest canvas drawn; bigger sizes fail with a clear error.
    uint64_t maxPixels = 4096ull * 4096ull;
    int maxNesting = 64;            // sprites inside sprites
    uint64_t maxEdges = 20'000'000; // edges drawn per picture
    uint64_t maxObjects = 500'000;  // characters drawn per picture
};

struct RgbaPicture {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels; // straight RGBA, top row first, 4 * width bytes per row
    const uint8_t* At(int32_t x, int32_t y) const {
        return pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
    }
};

struct RenderResult {
    bool ok = false;
    std::string error;   // why nothing was drawn
    std::string warning; // what was left out of a picture that was drawn
    RgbaPicture picture;
};

class BitmapCache;

// Draws many pictures of one movie, keeping its decoded bitmaps between
// them (a player's frame slider, a benchmark). The parser must outlive it.
class MovieRenderer {
public:
    explicit MovieRenderer(const MovieParser& parser);
    ~MovieRenderer();
    MovieRenderer(const MovieRenderer&) = delete;
    MovieRenderer& operator=(const MovieRenderer&) = delete;

    const MovieParser& Parser() const { return parser_; }
    // As RenderFrame and RenderItem below.
    RenderResult Frame(uint32_t timelineId, uint32_t frame, const RenderOptions& options);
    RenderResult Item(uint32_t characterId, const RenderOptions& options, uint16_t ratio = 0);
    // As RenderGlyphGrid below.
    RenderResult GlyphGrid(uint32_t fontId, int32_t cellSize, int32_t columns, const RenderOptions& options);

private:
    const MovieParser& parser_;
    std::unique_ptr<BitmapCache> bitmaps_;
};

// Frames of a timeline (0 = the main timeline, else a sprite id); 0 when
// the id names no timeline.
uint32_t TimelineFrameCount(const MovieParser& parser, uint32_t timelineId);

// Frame `frame` (from 1) of a timeline. The main timeline fills the stage
// with its background colour; a sprite's frame is drawn on its bounds with
// a transparent background.
RenderResult RenderFrame(const MovieParser& parser, uint32_t timelineId, uint32_t frame, const RenderOptions& options);

// One character (shape, morph at `ratio`, text, button, sprite at its first
// frame, bitmap) on its own bounds, transparent around it.
RenderResult RenderItem(const MovieParser& parser, uint32_t characterId, const RenderOptions& options,
                        uint16_t ratio = 0);

// Every glyph of a font in black on white, cellSize x cellSize pixels each
// (8 to 512), `columns` to a row (1 to 64) in glyph order, grey cell borders.
// Fails for an id that is no font, or a font without glyphs.
RenderResult RenderGlyphGrid(const MovieParser& parser, uint32_t fontId, int32_t cellSize, int32_t columns,
                             const RenderOptions& options);

// A character scaled to fit a size x size square (never enlarged beyond 4x).
RenderResult RenderThumbnail(const MovieParser& parser, uint32_t characterId, int32_t size);

// Writes a picture as PNG; false with the reason when the file cannot be written.
bool WritePng(const RgbaPicture& picture, const std::string& path, std::string& error);

} // namespace tarnel::render

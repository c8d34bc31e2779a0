#pragma once
// Movies built in code for the renderer tests: records of shapes, placements,
// sprites, fonts and texts, a loader, and pixel checks.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/movie_builder.h"
#include "engine/core/movie_document.h"
#include "engine/core/shape_records.h"
#include "engine/render/render_frame.h"

namespace tarnel::test {

RawRecord RecordOf(uint16_t code, RecordBody body);
// DefineShape 1-3 from a built record; DefineShape4 with its stroke flags.
RawRecord ShapeRecordOf(const DefineShapeRecord& shape);
// PlaceObject2 of a new character at a depth.
PlaceObject2Rec Place(uint16_t id, uint16_t depth, const Matrix* m = nullptr);
RawRecord PlaceRecord(const PlaceObject2Rec& p, uint16_t code = tag::PlaceObject2);
RawRecord ShowFrame();
// A DefineBitsLossless2 of straight RGBA pixels.
RawRecord Lossless2Record(uint16_t id, uint16_t width, uint16_t height, const std::vector<uint8_t>& rgba);
// DefineMorphShape: one solid fill from startColor to endColor, the start
// and end shapes made of the same edges.
RawRecord MorphRecord(uint16_t id, const std::vector<ShapeRecord>& start, const std::vector<ShapeRecord>& end,
                      Rect startBounds, Rect endBounds, Rgba startColor, Rgba endColor);

// Loads the records (End appended) as a movie of w x h pixels.
std::unique_ptr<MovieDocument> LoadMovie(std::vector<RawRecord> records, int32_t w = 100, int32_t h = 100,
                                         uint8_t version = 10);

// "r,g,b,a" of a pixel, for messages.
std::string PixelText(const render::RgbaPicture& p, int32_t x, int32_t y);
// Whether a pixel is within tolerance of a colour on every channel.
bool PixelNear(const render::RgbaPicture& p, int32_t x, int32_t y, const Rgba& c, int tolerance);

} // namespace tarnel::test

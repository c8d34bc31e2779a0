#pragma once
// Shapes made ready for drawing: shape records, font glyphs and morphs at a
// ratio, each as a DefineShapeRecord whose bounds are zero (the pen starts at
// the origin) and the character's real bounds beside it.
#include <optional>
#include <string>

#include "engine/core/records.h"
#include "engine/core/shape_records.h"

namespace tarnel::render {

struct LoadedShape {
    DefineShapeRecord shape; // bounds zero
    Rect bounds;             // the character's bounds
    bool complete = true;    // false when the records were cut short (what was read is kept)
};

// DefineShape 1 to 4.
std::optional<LoadedShape> LoadShape(const Record& rec);

// Glyph i of a font, filled with one solid colour (style 1).
std::optional<DefineShapeRecord> LoadGlyph(const FontDef& font, size_t index, const Rgba& color);

// A morph shape at ratio 0..65535 (0 = start, 65535 = end).
std::optional<LoadedShape> LoadMorph(const Record& rec, uint16_t ratio);

} // namespace tarnel::render

#pragma once
// The one colour type of the movie model (RGB fields read as opaque), with
// its readers and writers.
#include <cstdint>

#include "engine/core/bit_reader.h"
#include "engine/core/bit_writer.h"

namespace tarnel {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

// RGB (alpha 255) or RGBA, as the record's form says.
Rgba ReadColor(BitReader& r, bool alpha);
inline Rgba ReadRgb(BitReader& r) { return ReadColor(r, false); }
inline Rgba ReadRgba(BitReader& r) { return ReadColor(r, true); }

// The mirror: the alpha byte only in the RGBA form.
void WriteColor(BitWriter& w, const Rgba& c, bool alpha);
inline void WriteRgb(BitWriter& w, const Rgba& c) { WriteColor(w, c, false); }
inline void WriteRgba(BitWriter& w, const Rgba& c) { WriteColor(w, c, true); }

} // namespace tarnel

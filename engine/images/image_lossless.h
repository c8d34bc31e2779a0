#pragma once
// Lossless bitmaps (DefineBitsLossless and DefineBitsLossless2) decoded into
// the engine's bitmap.
#include <cstdint>
#include <string>

#include "engine/core/records.h"
#include "engine/images/dib_image.h"

namespace tarnel {

// 5-bit component to 8 bits by repeating its high bits (31 -> 255).
constexpr uint8_t Expand5(unsigned v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }

// Decodes the inflated data of a lossless record into out: 8 bits with a
// palette for format 3, otherwise 32 bits for DefineBitsLossless2 (colours
// premultiplied by alpha, as stored) and 24 bits for DefineBitsLossless.
// Data shorter than the image leaves the missing pixels and palette entries
// white. False, with the reason, for a record that is not lossless, a size of
// 0 or a bitmap too large to hold.
bool DecodeLossless(uint16_t code, const LosslessImageDef& img, DibImage& out, std::string& why);

} // namespace tarnel

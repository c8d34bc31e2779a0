#pragma once
// PNG encoding of a DibImage with libpng: 8-bit images as a 256-entry
// palette (colour type 3, no transparency chunk), 24-bit images as RGB
// (type 2), 32-bit images as RGBA (type 6). Images with premultiplied alpha
// are un-premultiplied, palette entries included, so the colours are right.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/images/dib_image.h"

namespace tarnel {

bool EncodeDibPng(const DibImage& image, std::vector<uint8_t>& out);

// Writes the file at path, creating missing folders first. On a libpng
// failure the file is left as far as it was written and false comes back.
bool WriteDibPng(const DibImage& image, const std::string& path);

} // namespace tarnel

#pragma once
// BMP encoding of a DibImage: its file and info headers, the palette of
// images below 16 bits, then the pixel rows as stored.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/images/dib_image.h"

namespace tarnel {

enum class BmpWriteResult : int {
    Written = 0,
    CannotOpen = 7, // also for an empty image, which has nothing to write
    ShortWrite = 10,
};

// The whole file in memory (empty for an empty image).
std::vector<uint8_t> EncodeDibBmp(const DibImage& image);

// Writes the file at path, creating missing folders first.
BmpWriteResult WriteDibBmp(const DibImage& image, const std::string& path);

} // namespace tarnel

#pragma once
// Image records, movies and pictures made in code for the image export and
// replacement tests, and independent readers of what the exports write.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/movie_builder.h"
#include "engine/core/movie_document.h"
#include "platform/image_codec.h"

namespace tarnel::test {

using Bytes = std::vector<uint8_t>;

Bytes Zlib(const Bytes& raw);

// DefineBitsLossless/2 body: id, format, size, table size (format 3), then
// the given inflated data compressed.
RawRecord LosslessRecord(uint16_t code, uint16_t id, uint8_t format, uint16_t width, uint16_t height,
                         uint8_t tableSizeMinusOne, const Bytes& inflated);
// DefineBits or DefineBitsJPEG2 body: id and the bytes.
RawRecord JpegRecord(uint16_t code, uint16_t id, const Bytes& jpeg);
// DefineBitsJPEG3 body: id, JPEG byte count, JPEG bytes, alpha bytes.
RawRecord Jpeg3Record(uint16_t id, const Bytes& jpeg, const Bytes& alpha);

// A movie of the given records (End appended) in a frame of w x h pixels,
// loaded and catalogued from memory.
std::unique_ptr<MovieDocument> LoadBuilt(const std::vector<RawRecord>& records, int32_t frameW = 550,
                                         int32_t frameH = 400);
std::unique_ptr<MovieDocument> LoadBytes(const Bytes& movie);

// A picture with a recognisable pattern: red rising to the right, green
// downwards, blue from their sum.
RgbaImage Pattern(int32_t width, int32_t height);
Bytes EncodeAs(const RgbaImage& image, ImageType type); // BMP, JPEG (kit), PNG (libpng), GIF (giflib)

// A JPEG split the way DefineBits stores it: the tables (SOI, DQT, DHT,
// EOI) and the image (SOI, SOF, SOS, data, EOI).
void SplitJpeg(const Bytes& jpeg, Bytes& tables, Bytes& image);

// What libjpeg itself makes of a JPEG (warnings allowed, as a viewer does).
struct JpegSize {
    bool ok = false;
    int width = 0, height = 0;
    std::string error;
};
JpegSize DecodeWithLibjpeg(const Bytes& jpeg);

// A PNG read back with libpng, expanded to RGBA, with its colour type.
struct PngPixels {
    bool ok = false;
    int colorType = -1;
    int paletteEntries = 0;
    RgbaImage image;
};
PngPixels ReadPngRgba(const Bytes& png);

// A BMP read field by field: the headers, the palette as BGRA, the rows
// top row first without their padding.
struct BmpPixels {
    bool ok = false;
    uint32_t pixelOffset = 0, fileSize = 0;
    int32_t width = 0, height = 0;
    int bits = 0;
    uint32_t stride = 0;
    Bytes palette;
    std::vector<Bytes> rows;
};
BmpPixels ReadBmp(const Bytes& bmp);

} // namespace tarnel::test

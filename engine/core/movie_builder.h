#pragma once
// Assembles a complete movie file from a frame header and record bodies.
// Saving writes plain movies; compressed forms serve conversions and tests.
#include <cstdint>
#include <vector>

#include "engine/core/geometry.h"

namespace tarnel {

struct RawRecord {
    uint16_t code = 0;
    std::vector<uint8_t> body;
};

enum class Compression { None, Zlib, Lzma };

struct MovieLayout {
    uint8_t version = 10;
    Rect frameSize{0, 11000, 0, 8000};
    uint16_t frameRate = 12 << 8; // 8.8
    uint16_t frameCount = 1;
};

// Body bytes of the records in order (headers by the writer's form rule).
std::vector<uint8_t> EncodeRecords(const std::vector<RawRecord>& records);
// A DefineSprite body: id, frame count, then the child records.
std::vector<uint8_t> EncodeSpriteBody(uint16_t id, uint16_t frameCount, const std::vector<RawRecord>& children);

// The whole file: header, frame header, then recordBytes as given (nothing is
// appended; callers include the End record).
std::vector<uint8_t> BuildMovie(const MovieLayout& layout, const std::vector<uint8_t>& recordBytes,
                                Compression compression = Compression::None);
std::vector<uint8_t> BuildMovie(const MovieLayout& layout, const std::vector<RawRecord>& records,
                                Compression compression = Compression::None);

// Appends the projector trailer: stub, movie, marker, movie length.
std::vector<uint8_t> BuildProjector(const std::vector<uint8_t>& stub, const std::vector<uint8_t>& movie);

} // namespace tarnel

#pragma once
// Plain types describing a movie file and its header.
#include <cstdint>

namespace tarnel {

enum class SourceKind : int { Swf = 1, Projector = 2 };

// Bytes that end a projector: the embedded SWF, this marker, then its length.
inline constexpr uint8_t kProjectorMarker[4] = {0x56, 0x34, 0x12, 0xFA};
inline constexpr unsigned kProjectorTrailerSize = 8;

struct ProjectorTrailer {
    uint8_t marker[4] = {0, 0, 0, 0};
    uint32_t swfLength = 0;
};

struct MovieHeaderInfo {
    uint8_t version = 0;
    bool isCompressed = false;
    uint32_t fileLength = 0;
    uint8_t backgroundR = 0, backgroundG = 0, backgroundB = 0;
    int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0; // pixels
    float frameRate = 0;
    uint16_t frameCount = 0;
    int32_t tagCount = 0;
    char signature = 0; // 'F', 'C' or 'Z' as stored (not part of the COM surface)
};

} // namespace tarnel

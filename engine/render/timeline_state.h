#pragma once
// The display list of a timeline at one frame, replayed from its records the
// way a player keeps it: one object per depth, placed, moved, replaced or
// removed, with the frame it was placed in (its own timeline counts from there).
#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/records.h"

namespace tarnel::render {

struct PlacedObject {
    uint16_t depth = 0;
    uint16_t characterId = 0;
    Matrix matrix;
    bool hasColorTransform = false;
    CxForm colorTransform;
    uint16_t ratio = 0;
    uint16_t clipDepth = 0;
    uint8_t blendMode = 0; // 0 or 1 normal
    bool visible = true;
    std::vector<Filter> filters; // when the placement has a filter list
    uint32_t placedFrame = 0;    // 0-based frame of the parent timeline
};

// Objects by depth after the records of frames 0..frame (0-based) ran; a
// frame past the end gives the last frame.
std::map<uint16_t, PlacedObject> ReplayTimeline(const std::vector<RecordPtr>& records, uint32_t frame);

// Number of ShowFrame records (at least 1 for a timeline with records).
uint32_t CountFrames(const std::vector<RecordPtr>& records);

} // namespace tarnel::render

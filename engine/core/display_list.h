#pragma once
// The display list of one timeline while it is walked, and the rows a frame
// keeps of it at each ShowFrame.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/records.h"

namespace tarnel {

struct DisplayEntry {
    uint8_t flags = 0; // PlaceObject2 flag byte: HasClipActions 0x80 ... Move 0x01
    uint16_t depth = 0;
    uint16_t characterId = 0;
    Matrix matrix;
    CxForm colorTransform;
    uint16_t ratio = 0;
    std::string name;
    uint16_t clipDepth = 0;
    bool Has(uint8_t f) const { return (flags & f) != 0; }

    // The row of this entry as the last snapshot made it, shared by every
    // frame in which the entry did not change. Any change clears it.
    std::shared_ptr<const struct FrameRow> row;
    int rowKind = -2; // the character kind the row was made with
};

using DisplayList = std::vector<DisplayEntry>;

// Applies a placing or removing record; other records leave the list alone.
// Returns true when the list changed.
bool ApplyToDisplayList(const Record& rec, DisplayList& list);

// A matrix taken apart into scales and the two skew angles, in degrees.
struct DecomposedMatrix {
    float scaleX = 1.0f, scaleY = 1.0f;
    float rotateSkew1th = 0.0f, rotateSkew2nd = 0.0f;
};
DecomposedMatrix Decompose(const Matrix& m);

// "R: *100.0% +0, G: *100.0%+0, B: *100.0% +0, A: *100.0% +0\n"
std::string FormatColorTransform(const CxForm& cx);

struct FrameRow {
    uint16_t depth = 0;
    int characterType = -1; // ItemKind of the id, 12 for an imported id
    uint32_t characterId = 0;
    std::string characterName;
    int32_t translateX = 0, translateY = 0; // twips, relative to the frame origin
    float scaleX = 1.0f, scaleY = 1.0f;
    float rotateSkew1th = 0.0f, rotateSkew2nd = 0.0f;
    bool hasColorTransform = false;
    CxForm colorTransform;
    // The formatted colour transform, or "" without one.
    std::string ColorTransformText() const { return hasColorTransform ? FormatColorTransform(colorTransform) : ""; }
};

// One row of a snapshot; originX/Y is the FrameSize Xmin/Ymin.
FrameRow MakeFrameRow(const DisplayEntry& e, int characterType, int32_t originX, int32_t originY);

} // namespace tarnel

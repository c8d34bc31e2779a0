#pragma once
// The clip actions of PlaceObject2/3: a reserved field, the union of the
// events of all records, then the records, each with its events, a size, a
// key code when it handles keyPress and its action list, up to a record whose
// events are 0. The event fields are 2 bytes below SWF 6 and 4 from 6 on.
// The reader is bounded by each record's size; the writer rebuilds the sizes.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarnel {

// One clip action record. events: the stored flag bytes big-endian: bit 31
// keyUp ... bit 24 load, bit 23 dragOver ... bit 16 data, then (SWF 6+) bits
// 15..8: 5 reserved, construct (bit 10), keyPress (bit 9), dragOut (bit 8).
struct ClipEvent {
    uint32_t events = 0;
    uint8_t keyCode = 0;          // only with keyPress
    std::vector<uint8_t> actions; // the record's action list as stored
    bool operator==(const ClipEvent&) const = default;
};

namespace clipevent {
enum : uint32_t {
    KeyUp = 1u << 31,
    KeyDown = 1u << 30,
    MouseUp = 1u << 29,
    MouseDown = 1u << 28,
    MouseMove = 1u << 27,
    Unload = 1u << 26,
    EnterFrame = 1u << 25,
    Load = 1u << 24,
    DragOver = 1u << 23,
    RollOut = 1u << 22,
    RollOver = 1u << 21,
    ReleaseOutside = 1u << 20,
    Release = 1u << 19,
    Press = 1u << 18,
    Initialize = 1u << 17,
    Data = 1u << 16,
    Construct = 1u << 10,
    KeyPress = 1u << 9,
    DragOut = 1u << 8,
};
}

// PlaceObject2/3 CLIPACTIONS block (PlaceObject2Rec::clipActions); the flags are 2 bytes below SWF 6, else 4.
bool ReadClipActions(std::span<const uint8_t> bytes, uint8_t swfVersion, std::vector<ClipEvent>& out,
                     std::string& error);

// The whole block: the reserved field, the union of all events, the records
// and whatever follows the end marker.
struct ClipActionsBlock {
    uint16_t reserved = 0;
    uint32_t allEvents = 0;
    std::vector<ClipEvent> events;
    std::vector<uint8_t> trailing; // after the end marker
    bool operator==(const ClipActionsBlock&) const = default;
};
bool ReadClipActionsBlock(std::span<const uint8_t> bytes, uint8_t swfVersion, ClipActionsBlock& out,
                          std::string& error);
// The block with each record's size rebuilt from its key code and actions.
std::vector<uint8_t> WriteClipActions(const ClipActionsBlock& block, uint8_t swfVersion);

} // namespace tarnel

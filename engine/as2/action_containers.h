#pragma once
// The containers that hold several action lists: DefineButton2's condition
// records and the clip-actions block of PlaceObject2/3. Readers are bounded by
// each record's size; writers rebuild the sizes from the action lists.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarnel::as2 {

struct ButtonCondition {
    uint8_t transitions = 0; // first flag byte as stored: 0x80 idle-to-over-down ... 0x01 idle-to-over-up
    uint8_t keyCode = 0;     // 0 = none
    bool overDownToIdle = false;
    std::span<const uint8_t> actions; // this record's action list (bytes up to the record's end)
};

// DefineButton2's condition list (ButtonDef::actions). False + error on malformed input (what was read stays in out).
bool ReadButtonConditions(std::span<const uint8_t> bytes, std::vector<ButtonCondition>& out, std::string& error);
// The condition list with each record's size rebuilt (0 in the last one).
std::vector<uint8_t> WriteButtonConditions(const std::vector<ButtonCondition>& conditions);

struct ClipEvent {
    uint32_t events =
        0; // the stored flag bytes big-endian: bit 31 keyUp ... bit 24 load, bit 23 dragOver ... bit 16 data,
           // then (SWF 6+) bits 15..8: 5 reserved, construct (bit 10), keyPress (bit 9), dragOut (bit 8)
    uint8_t keyCode = 0; // only with keyPress
    std::span<const uint8_t> actions;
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
    std::span<const uint8_t> trailing; // after the end marker
};
bool ReadClipActionsBlock(std::span<const uint8_t> bytes, uint8_t swfVersion, ClipActionsBlock& out,
                          std::string& error);
// The block with each record's size rebuilt from its key code and actions.
std::vector<uint8_t> WriteClipActions(const ClipActionsBlock& block, uint8_t swfVersion);

} // namespace tarnel::as2

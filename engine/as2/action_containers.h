#pragma once
// DefineButton2's condition records, each holding an action list. The reader
// is bounded by each record's size; the writer rebuilds the sizes from the
// action lists. (The clip actions of PlaceObject2/3 are read in the core.)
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

} // namespace tarnel::as2

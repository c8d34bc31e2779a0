#pragma once
// DefineButton2's condition records: each holds the offset to the next record
// (0 in the last, whose action list runs to the end), a byte of state
// transitions, a byte with a 7-bit key code and the over-down-to-idle flag,
// and an action list. The reader is bounded by each record's offset; the
// writer rebuilds the offsets from the action lists.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarnel {

// One condition record (ButtonDef::actions of a DefineButton2 holds a list).
struct ButtonCondition {
    uint8_t transitions = 0;      // the first flag byte as stored (buttoncondition::)
    uint8_t keyCode = 0;          // 0 = no key; 7 bits
    bool overDownToIdle = false;  // the low bit of the second flag byte
    std::vector<uint8_t> actions; // the record's action list as stored
    bool operator==(const ButtonCondition&) const = default;
};

namespace buttoncondition {
enum : uint8_t {
    IdleToOverDown = 0x80,
    OutDownToIdle = 0x40,
    OutDownToOverDown = 0x20,
    OverDownToOutDown = 0x10,
    OverDownToOverUp = 0x08,
    OverUpToOverDown = 0x04,
    OverUpToIdle = 0x02,
    IdleToOverUp = 0x01,
};
}

// Appends the records of a condition list to out. False + error on malformed
// input (the records read before the fault stay in out).
bool ReadButtonConditions(std::span<const uint8_t> bytes, std::vector<ButtonCondition>& out, std::string& error);
// The condition list with each record's offset rebuilt (0 in the last one).
std::vector<uint8_t> WriteButtonConditions(const std::vector<ButtonCondition>& conditions);

} // namespace tarnel

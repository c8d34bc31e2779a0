#pragma once
// State shared by every FlashMain of the process. Workers and clients run on
// different threads, so every field is atomic.
#include <atomic>
#include <cstdint>

namespace tarnel::com {

struct ProcessState {
    std::atomic<int> parseWorkers{0};       // parse workers running now
    std::atomic<bool> exportBusy{false};    // an export worker runs
    std::atomic<bool> stopRequested{false}; // the export worker should stop
    std::atomic<uint8_t> lastParseProgress{0};
    std::atomic<uint32_t> eventTarget{0}; // the FlashMain created last

    bool ParseBusy() const { return parseWorkers.load() > 0; }
};

ProcessState& Process();

} // namespace tarnel::com

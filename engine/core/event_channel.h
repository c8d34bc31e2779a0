#pragma once
// How the core tells its host about progress and failures, and how the host
// asks a running parse to stop. The engine object turns these calls into its
// client events; the command line and the tests implement them directly.
#include <cstdint>

namespace tarnel {

class EventChannel {
public:
    virtual ~EventChannel() = default;
    // Parse progress 0-100 (the walk itself never reports 100).
    virtual void ParseProgress(uint8_t /*percent*/) {}
    // An error code (engine/core/error_codes.h).
    virtual void Error(uint32_t /*code*/) {}
    // Polled after each record of the main timeline.
    virtual bool StopRequested() const { return false; }
};

} // namespace tarnel

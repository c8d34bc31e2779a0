#pragma once
// Optional plain-text trace of the main timeline's placements, written only
// when TARNEL_TRACE_FILE names a file. It serves diagnosis only.
#include <cstdint>
#include <cstdio>

#include "engine/core/display_list.h"

namespace tarnel {

class ParseTrace {
public:
    // Opens the file named by TARNEL_TRACE_FILE, if set and creatable.
    ParseTrace();
    ~ParseTrace();
    ParseTrace(const ParseTrace&) = delete;
    ParseTrace& operator=(const ParseTrace&) = delete;

    bool On() const { return file_ != nullptr; }
    void Frame(uint32_t frameNumber, const DisplayList& list);
    void Remove(uint16_t depth, uint16_t id);
    void Place(const PlaceObject2Rec& p);

private:
    std::FILE* file_ = nullptr;
};

} // namespace tarnel

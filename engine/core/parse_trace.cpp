/*
 * Writes a plain-text trace to the file opened at construction: each frame lists its display
 * entries, and each removal or placement gets its own line. Every method returns at once when no
 * file was opened, so callers need not check On() first.
 */
#include "engine/core/parse_trace.h"

#include <cstdlib>

namespace tarnel {

ParseTrace::ParseTrace() {
    const char* path = std::getenv("TARNEL_TRACE_FILE");
    // An empty variable counts as unset. The "w" mode truncates an existing file. A failed open
    // leaves file_ null, which keeps tracing off.
    if (path && *path) file_ = std::fopen(path, "w");
}

ParseTrace::~ParseTrace() {
    if (file_) std::fclose(file_);
}

void ParseTrace::Frame(uint32_t frameNumber, const DisplayList& list) {
    if (!file_) return;
    std::fprintf(file_, "$ FmCnt=%u\n", frameNumber);
    for (const DisplayEntry& e : list)
        std::fprintf(file_, "    Dph=%u ID=%u Name=%s\n", e.depth, e.characterId, e.name.c_str());
}

void ParseTrace::Remove(uint16_t depth, uint16_t id) {
    if (file_) std::fprintf(file_, "&   Dph=%u ID=%u\n", depth, id);
}

void ParseTrace::Place(const PlaceObject2Rec& p) {
    if (!file_) return;
    std::fprintf(file_, "+   Dph=%u ID=%u Flags=0x%02x Move=%d\n", p.depth, p.id, p.flags, p.Has(place::Move) ? 1 : 0);
    std::fprintf(file_, "    Tx=%d Ty=%d Name=%s\n", p.matrix.translateX, p.matrix.translateY, p.name.c_str());
}

} // namespace tarnel

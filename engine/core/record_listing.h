#pragma once
// Flat list of every record header of a movie: the main timeline in file
// order, each DefineSprite followed by its own records one level deeper.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/movie_file.h"
#include "engine/core/record_cursor.h"

namespace tarnel {

struct WalkLimits {
    size_t maxRecords = 4'000'000; // over the whole movie
    int maxDepth = 32;             // sprite nesting
};

struct ListedRecord {
    size_t offset = 0; // of the record header, in the movie image
    TagRecord header;
    int depth = 0; // 0 main timeline, 1 inside a sprite, ...
};

// A timeline that did not close with End.
struct TimelineFault {
    size_t timelineOffset = 0; // image offset of the DefineSprite, or 0 for the main timeline
    WalkStop stop = WalkStop::End;
    size_t stopOffset = 0; // image offset where reading stopped
};

struct RecordListing {
    std::vector<ListedRecord> records;
    // How the main timeline ended. Truncated also when the data ran out at a
    // record boundary but the file is shorter than its header says.
    WalkStop stop = WalkStop::End;
    size_t stopOffset = 0; // image offset where it ended
    std::vector<TimelineFault> spriteFaults;
    bool Complete() const { return stop == WalkStop::End; }
};

RecordListing ListRecords(const MovieImage& image, size_t firstRecordOffset, const WalkLimits& limits = {});

} // namespace tarnel

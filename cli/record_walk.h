#pragma once
// The record listing of a movie file (IFlashMainExt::RecordList) read into
// rows, and whether its walk reached the end of every timeline.
#include <string>
#include <vector>

#include "cli/cli_common.h"
#include "cli/engine_client.h"

namespace tarnel::cli {

struct ListedRecord {
    int depth = 0; // 0 main timeline, 1 inside a sprite, ...
    size_t offset = 0;
    unsigned headerSize = 0, length = 0, code = 0;
    std::string name;
};

// The listing's reason for a timeline that ends with its data, without End.
inline constexpr const char* kNoEndReason = "the data ends without an End record";

struct RecordWalk {
    std::vector<ListedRecord> records;
    std::string stop = "End"; // End, NoEnd (data ends at a record boundary) or Cut
    size_t stopOffset = 0;
    std::string stopReason;
    struct Fault {
        size_t spriteOffset = 0, stopOffset = 0;
        std::string reason;
    };
    std::vector<Fault> spriteFaults;

    // A movie without its final End record is whole; a cut record or a
    // sprite cut short is not.
    WalkEnd End() const;
};

// Throws CommandError when the file cannot be read at all.
RecordWalk WalkRecords(EngineClient& engine, const std::string& path);

// The status a command ends with after its work on the movie at path: kDone,
// or kPartial with the one warning line when the records stop early. A file
// whose records cannot be walked at all (over the load limit) is only noted.
int WalkStatus(EngineClient& engine, const std::string& path);

} // namespace tarnel::cli

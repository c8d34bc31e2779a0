#pragma once
// Steps over the records of one timeline inside a movie body, one header at a
// time, never reading outside [begin, end). It says how the sequence ended:
// at an End record, at the end of the data without End, or at a record that
// runs past the data (a truncated movie).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/tag_record.h"

namespace tarnel {

enum class WalkStop {
    End,       // an End record closed the timeline
    NoEnd,     // the data ended exactly at a record boundary, with no End
    Truncated, // a record header or body runs past the data
    TooManyRecords,
    TooDeep,
    Cancelled,
};

const char* WalkStopText(WalkStop stop);

struct RecordSpan {
    size_t offset = 0; // of the record header, in the body
    TagRecord header;
    size_t BodyOffset() const { return offset + header.headerSize; }
    size_t NextOffset() const { return offset + header.headerSize + header.length; }
};

class RecordCursor {
public:
    RecordCursor(const uint8_t* body, size_t begin, size_t end) : body_(body), pos_(begin), end_(end) {}

    // Yields the next record (End included) and returns true; returns false
    // once the timeline is over, with Stop() telling why.
    bool Next(RecordSpan& out);
    WalkStop Stop() const { return stop_; }
    // Offset of the record that could not be read, or the end reached.
    size_t StopOffset() const { return pos_; }

private:
    const uint8_t* body_;
    size_t pos_;
    size_t end_;
    bool done_ = false;
    WalkStop stop_ = WalkStop::End;
};

} // namespace tarnel

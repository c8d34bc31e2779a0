/*
 * Turns a WalkStop into a short message for reports. It also advances a RecordCursor by one record
 * header, recording why and where the walk ended.
 */
#include "engine/core/record_cursor.h"

namespace tarnel {

const char* WalkStopText(WalkStop stop) {
    switch (stop) {
        case WalkStop::End: return "complete";
        case WalkStop::NoEnd: return "the data ends without an End record";
        case WalkStop::Truncated: return "a record runs past the end of the data";
        case WalkStop::TooManyRecords: return "too many records in one timeline";
        case WalkStop::TooDeep: return "sprites nested too deeply";
        case WalkStop::Cancelled: return "cancelled";
    }
    return "unknown";
}

bool RecordCursor::Next(RecordSpan& out) {
    // Once stopped, every later call returns false without touching pos_ or stop_.
    if (done_) return false;
    if (pos_ >= end_) {
        done_ = true;
        stop_ = WalkStop::NoEnd;
        return false;
    }
    BitReader r(body_, end_);
    r.SeekByte(pos_);
    TagRecord h;
    // An unreadable header, or a body whose end would pass end_, stops the walk as Truncated with
    // pos_ still at that record. The sum is taken in 64 bits so a huge length cannot wrap past the
    // check.
    if (ReadTagHeader(r, h) == 0 || uint64_t{pos_} + h.headerSize + h.length > end_) {
        done_ = true;
        stop_ = WalkStop::Truncated;
        return false;
    }
    out.offset = pos_;
    out.header = h;
    pos_ = out.NextOffset();
    // The End record is still yielded; only the next call returns false.
    if (h.code == tag::End) {
        done_ = true;
        stop_ = WalkStop::End;
    }
    return true;
}

} // namespace tarnel

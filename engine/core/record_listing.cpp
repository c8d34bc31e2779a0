#include "engine/core/record_listing.h"

namespace tarnel {
namespace {

struct Lister {
    const MovieImage& image;
    const WalkLimits& limits;
    RecordListing& out;

    // Returns how this timeline ended and where.
    WalkStop Walk(size_t begin, size_t end, int depth, size_t& stopAt) {
        RecordCursor cursor(image.Body(), begin, end);
        RecordSpan rec;
        while (cursor.Next(rec)) {
            if (out.records.size() >= limits.maxRecords) {
                stopAt = rec.offset + 8;
                return WalkStop::TooManyRecords;
            }
            out.records.push_back({rec.offset + 8, rec.header, depth});
            if (rec.header.code == tag::DefineSprite && rec.header.length >= 4) {
                if (depth + 1 > limits.maxDepth) {
                    stopAt = rec.offset + 8;
                    return WalkStop::TooDeep;
                }
                size_t innerStop = 0;
                WalkStop inner = Walk(rec.BodyOffset() + 4, rec.NextOffset(), depth + 1, innerStop);
                if (inner == WalkStop::TooManyRecords || inner == WalkStop::TooDeep) {
                    stopAt = innerStop;
                    return inner;
                }
                if (inner != WalkStop::End) out.spriteFaults.push_back({rec.offset + 8, inner, innerStop});
            }
        }
        stopAt = cursor.StopOffset() + 8;
        return cursor.Stop();
    }
};

} // namespace

RecordListing ListRecords(const MovieImage& image, size_t firstRecordOffset, const WalkLimits& limits) {
    RecordListing out;
    Lister lister{image, limits, out};
    out.stop = lister.Walk(firstRecordOffset, image.BodySize(), 0, out.stopOffset);
    // A plain file shorter than its header's length ends where the data
    // stops, so running out at a record boundary is still a cut movie.
    if (out.stop == WalkStop::NoEnd && image.shortRead) out.stop = WalkStop::Truncated;
    return out;
}

} // namespace tarnel

#include "engine/core/timeline_walk.h"

namespace tarnel {

void WalkMainTimeline(MovieParser& p) {
    RecordCursor cursor(p.image.Body(), p.reader.BytePos(), p.image.BodySize());
    RecordSpan rec;
    int32_t count = 0;
    while (cursor.Next(rec)) {
        ++count;
        if (rec.header.code == tag::SetBackgroundColor && !p.backgroundBody && rec.header.length >= 3)
            p.backgroundBody = rec.BodyOffset();
    }
    p.topLevelTagCount = count;
    p.walkStop = cursor.Stop();
    p.walkStopOffset = cursor.StopOffset() + 8;
}

} // namespace tarnel

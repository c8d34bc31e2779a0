#pragma once
// The parse worker ParseSWF starts: load the movie and walk its catalog,
// reporting progress 0 ... 99 and then 100 (after any error), or nothing
// more once cancelled.
#include <atomic>

#include "engine/com/event_messenger.h"
#include "engine/com/flash_items.h"

namespace tarnel::com {

struct ParseRequest {
    DocumentRef doc;
    EventTargetId target = 0;
    const std::atomic<bool>* stop = nullptr; // set by CloseFile
    std::atomic<bool>* running = nullptr;    // cleared when the worker ends
};

void RunParseWorker(ParseRequest request);

} // namespace tarnel::com

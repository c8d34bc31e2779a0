#pragma once
// The worker ExportFLA starts: runs the FLA rebuild into the output folder,
// posting OnExportProcess from 0 to 100, and error 22 when a script could
// not be written (then no command script exists).
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "engine/com/event_messenger.h"
#include "engine/com/flash_items.h"

namespace tarnel::com {

// What the last rebuild did; shared by the worker and the client's objects.
class RebuildReport {
public:
    void Set(std::string text);
    std::string Text() const;

private:
    mutable std::mutex mutex_;
    std::string text_;
};

struct FlaExportRequest {
    DocumentRef doc;
    EventTargetId target = 0;
    std::string outputDir;
    std::string templateDoc;
    uint8_t level = 1;
    std::shared_ptr<RebuildReport> report;
};

void FlaExportWorker(FlaExportRequest request);

} // namespace tarnel::com

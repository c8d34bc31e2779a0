#pragma once
// The export worker ExportBatch, ExportGroup and ExportAllRes start: writes
// the entries of a queue or a group into the output folder, posting
// OnExportProcess 0, one value per entry, and 100; stops between entries
// when CloseFile asks. Failed entries are counted and reported (error 23
// before the 100) with their names kept for the client to read.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/com/event_messenger.h"
#include "engine/com/flash_items.h"
#include "engine/export/batch_export.h"

namespace tarnel::com {

// What the last export could not write; shared by the worker and FlashMain.
class ExportReport {
public:
    void Finish(size_t total, size_t written, std::vector<std::string> failures);
    // "k of N failed" and one line per failure; "" when none failed.
    std::string Text() const;
    // Files written for the entries (bitmaps beside an SVG not counted).
    size_t Written() const;

private:
    mutable std::mutex mutex_;
    size_t total_ = 0, written_ = 0;
    std::vector<std::string> failures_;
};

struct ExportRequest {
    DocumentRef doc;
    EventTargetId target = 0;
    std::string outputDir;
    bool group = false; // a group (groupCode) or the queue (ids, kinds)
    uint8_t groupCode = 0;
    std::vector<uint32_t> ids;
    std::vector<uint8_t> kinds;
    ExportCodes codes; // the IConfig codes when the export was asked for
    BatchOptions options;
    std::shared_ptr<ExportReport> report;
};

// The output folder as given, one trailing separator removed.
std::string OutputFolderOf(const std::string& dir);

void RunExportWorker(ExportRequest request);

} // namespace tarnel::com

/*
 * Runs one export on its own thread and keeps a mutex-guarded ExportReport that FlashMain reads
 * afterwards. The worker posts progress 0 and picks the entries from a group or from the queue. It
 * creates the output folder and exports each entry, posting progress per entry and collecting
 * failures. When the loop completes, it posts an error if any entry failed, clears exportBusy and
 * posts 100. On a stop request it records the report and returns without clearing exportBusy and
 * without posting 100.
 */
#include "engine/com/export_worker.h"

#include <algorithm>
#include <filesystem>

#include "engine/com/process_state.h"

namespace tarnel::com {

void ExportReport::Finish(size_t total, size_t written, std::vector<std::string> failures) {
    std::lock_guard lock(mutex_);
    total_ = total;
    written_ = written;
    failures_ = std::move(failures);
}

std::string ExportReport::Text() const {
    std::lock_guard lock(mutex_);
    if (failures_.empty()) return {};
    std::string text = std::to_string(failures_.size()) + " of " + std::to_string(total_) + " failed\n";
    for (const std::string& f : failures_) text += f + "\n";
    return text;
}

size_t ExportReport::Written() const {
    std::lock_guard lock(mutex_);
    return written_;
}

std::string OutputFolderOf(const std::string& dir) {
    // Example: "C:\out\" becomes "C:\out". A lone "/" is kept because the size must be greater
    // than 1.
    if (dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/')) return dir.substr(0, dir.size() - 1);
    return dir;
}

void RunExportWorker(ExportRequest request) {
    ProcessState& process = Process();
    auto post = [&](uint32_t message, uint32_t value) { PostEvent(request.target, message, value); };
    post(kMsgExportProgress, 0);
    auto finish = [&] {
        process.exportBusy.store(false);
        post(kMsgExportProgress, 100);
    };
    // Without a loaded movie, no report is written; the error is posted before the closing 100.
    if (!request.doc || !request.doc->parser || !request.doc->parser->loaded) {
        post(kMsgErrorEvent, error_code::NoMovieForExport);
        finish();
        return;
    }
    const MovieDocument& doc = *request.doc;
    const Catalog& catalog = doc.parser->catalog;
    const std::vector<BatchEntry> entries =
        request.group ? GroupEntries(catalog, request.groupCode) : QueueEntries(catalog, request.ids, request.kinds);
    const std::filesystem::path folder = OutputFolderOf(request.outputDir);
    std::error_code ec;
    // A failure to create the folder is ignored here; it shows up instead as failures of the
    // single entries.
    std::filesystem::create_directories(folder, ec);

    std::vector<std::string> failures;
    size_t written = 0;
    BatchExporter exporter(doc, folder, request.codes, request.options);
    const size_t n = entries.size();
    for (size_t k = 0; k < n; ++k) {
        // CloseFile and CancelExport wait for this worker: it stops between
        // entries, keeping count of what it wrote so far.
        if (process.stopRequested.load()) {
            if (request.report) request.report->Finish(n, written, std::move(failures));
            return;
        }
        const BatchItemOutcome out = exporter.Export(entries[k]);
        if (out.status == BatchItemOutcome::Failed) failures.push_back(out.name + ": " + out.error);
        // The bool adds 1 only for entries that were written. Entries that neither failed nor were
        // written are not counted.
        written += out.status == BatchItemOutcome::Written;
        // With n = 4, the progress values are 0, 25, 50 and 75. The cap at 99 keeps 100 for
        // finish().
        post(kMsgExportProgress, static_cast<uint32_t>(std::min<size_t>(100 * k / n, 99)));
    }
    // A stop that arrives after the last entry still skips the error event and finish.
    if (process.stopRequested.load()) {
        if (request.report) request.report->Finish(n, written, std::move(failures));
        return;
    }
    // Read before failures is moved into the report.
    const bool failed = !failures.empty();
    if (request.report) request.report->Finish(n, written, std::move(failures));
    if (failed) post(kMsgErrorEvent, error_code::ExportItemsFailed);
    finish();
}

} // namespace tarnel::com

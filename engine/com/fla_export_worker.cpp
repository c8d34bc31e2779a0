/*
 * Runs the FLA rebuild on the export thread and keeps its text report behind a mutex in
 * RebuildReport. The worker passes RunFlaRebuild the output folder, template settings and level.
 * It forwards rebuild progress only when the percentage changes. It writes the outcome as
 * tab-separated "key\tvalue" lines. It then posts an error on failure, and 100 unless a stop was
 * requested.
 */
#include "engine/com/fla_export_worker.h"

#include "engine/com/export_worker.h"
#include "engine/com/process_state.h"
#include "engine/flarebuild/fla_rebuild.h"

namespace tarnel::com {

void RebuildReport::Set(std::string text) {
    std::lock_guard lock(mutex_);
    text_ = std::move(text);
}

std::string RebuildReport::Text() const {
    std::lock_guard lock(mutex_);
    return text_;
}

void FlaExportWorker(FlaExportRequest request) {
    ProcessState& process = Process();
    auto post = [&](uint32_t message, uint32_t value) { PostEvent(request.target, message, value); };
    // Starts at 0 to match the first post, so a rebuild that reports 0 first does not post 0
    // again.
    uint32_t last = 0;
    post(kMsgExportProgress, 0);
    auto finish = [&] {
        process.exportBusy.store(false);
        post(kMsgExportProgress, 100);
    };
    if (!request.doc || !request.doc->parser || !request.doc->parser->loaded) {
        if (request.report) request.report->Set("error\tno movie is open\n");
        post(kMsgErrorEvent, error_code::NoMovieForExport);
        finish();
        return;
    }
    FlaRebuildOptions options;
    options.outDir = OutputFolderOf(request.outputDir);
    options.templateDoc = request.templateDoc;
    options.templateFolders = TemplateFoldersFromEnvironment();
    options.level = request.level;
    options.progress = [&](int percent) {
        const uint32_t p = static_cast<uint32_t>(percent);
        // Repeated percentages are dropped, so the client sees each value once in a row.
        if (p != last) post(kMsgExportProgress, p);
        last = p;
    };
    const FlaRebuildResult r = RunFlaRebuild(*request.doc, options);
    // The first line is "document\tcreated" when no template was used. Otherwise it is
    // "template\t" followed by the template's path.
    std::string text = r.templateUsed.empty() ? "document\tcreated\n" : "template\t" + r.templateUsed.string() + "\n";
    if (!r.ok) text += "error\t" + r.error + "\n";
    for (const std::string& n : r.notes) text += "note\t" + n + "\n";
    if (request.report) request.report->Set(std::move(text));
    // On a stop the report is still stored, but no error is posted and exportBusy is left set.
    if (process.stopRequested.load()) return;
    // Any failed rebuild is reported with this single error code; r.error only goes into the
    // report text.
    if (!r.ok) post(kMsgErrorEvent, error_code::LibraryNotPrepared);
    finish();
}

} // namespace tarnel::com

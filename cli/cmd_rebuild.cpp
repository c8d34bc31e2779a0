// tarnel rebuild: ExportFLA with a progress bar, then what the rebuild
// could not carry over.
#include "cli/cmd_rebuild.h"

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

#include "cli/cli_common.h"
#include "cli/engine_client.h"
#include "cli/record_walk.h"
#include "engine/com/rebuild_interfaces.h"

namespace tarnel::cli {

using namespace tarnel::com;

// The template is checked before the engine is opened, so a missing file fails early. After the
// export, the report is scanned line by line for an error reason, a "document created" marker and
// skipped-element notes.
int RunRebuild(const std::string& path, const std::string& outDir, const std::string& templateDoc) {
    std::error_code ec;
    std::string templ;
    if (!templateDoc.empty()) {
        struct stat st {};
        // A path that is missing or is not a regular file (a folder, for example) is refused.
        if (::stat(templateDoc.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            throw CommandError{"--template: " + templateDoc + " does not exist"};
        templ = std::filesystem::absolute(templateDoc, ec).string();
    }
    // The folder is made absolute and normalized for the engine; for example, "out/../x" run from
    // /work becomes /work/x.
    const std::string folder = std::filesystem::absolute(outDir, ec).lexically_normal().string();
    EngineClient engine;
    engine.Open(path);
    ComPtr<IFlashRebuild> rebuild;
    // A successful query that still yields a null pointer is treated as a failure too.
    if (FAILED(engine.Get()->QueryInterface(kIidFlashRebuild, reinterpret_cast<void**>(rebuild.Put()))) || !rebuild)
        throw CommandError{"the Tarnel server cannot rebuild"};
    Bstr t = Bstr::FromUtf8(templ);
    // Set before ExportFLA runs; an empty path is passed when no --template was given.
    rebuild->put_TemplateDocument(t.Get());
    Bstr dir = Bstr::FromUtf8(folder);
    const std::vector<uint32_t> errors = engine.RunExport(engine->ExportFLA(dir.Get(), 1));
    Bstr report;
    rebuild->get_RebuildReport(report.Put());
    const std::string text = report.ToUtf8();
    std::string reason;
    bool created = false;
    size_t notes = 0;
    // When no newline remains, find returns npos and end clamps to the size. For "a\nb", the lines
    // are "a" and "b", and pos then passes the end, which stops the loop.
    for (size_t pos = 0; pos < text.size();) {
        const size_t end = std::min(text.find('\n', pos), text.size());
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        // A later error line overwrites an earlier one, so the last reason wins.
        if (line.rfind("error\t", 0) == 0) reason = line.substr(6);
        else if (line == "document\tcreated") created = true;
        else if (line.rfind("note\t", 0) == 0) {
            std::fprintf(stderr, "tarnel: note: %s\n", line.substr(5).c_str());
            ++notes;
        }
    }
    if (!errors.empty()) {
        // Only the first error code is reported, with the report's reason appended when there is
        // one.
        std::string message = path + ": error " + std::to_string(errors.front()) + ": " + ErrorMeaning(errors.front());
        if (!reason.empty()) message += " (" + reason + ")";
        throw CommandError{message};
    }
    if (created) std::fprintf(stderr, "tarnel: no template document found: the scripts create a new document\n");
    // For example, one note gives "1 element skipped" and three give "3 elements skipped".
    PrintWrote(folder, "rebuild scripts: run rebuildcommand.jsfl; " + std::to_string(notes) +
                           (notes == 1 ? " element" : " elements") + " skipped");
    return WalkStatus(engine, path);
}

} // namespace tarnel::cli

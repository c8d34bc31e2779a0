/*
 * Writes an output folder of JSFL scripts that rebuild the open movie as a document: a copy of a
 * template document, import.jsfl, numbered rebuildpartN.jsfl parts, and rebuildcommand.jsfl, which
 * runs them in order and saves the result. RunFlaRebuild checks the paths and picks the template
 * before it writes anything, removes the old command script before any part is written, and writes
 * the new command script last, only after every script file has been written.
 */
#include "engine/flarebuild/fla_rebuild.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/SWF/timeline/script_string.h"
#include "engine/SWF/timeline/timeline.h"
#include "engine/as2/script_files.h"
#include "engine/flarebuild/library_pass.h"

namespace tarnel {
namespace {

// A result that carries only the error message.
FlaRebuildResult Fail(std::string why) {
    FlaRebuildResult r;
    r.error = std::move(why);
    return r;
}

// A folder at path, made when missing; a link or a file there is refused.
bool FolderAt(const std::filesystem::path& path, std::string& error) {
    // lstat does not follow a link, so a link to a folder counts as "not a folder".
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        error = "not a folder: " + path.string();
        return false;
    }
    // Makes one level only; RunFlaRebuild has already checked that the output folder's parent
    // exists.
    if (::mkdir(path.c_str(), 0755) != 0) {
        error = "cannot create folder " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Copies the template unless the destination exists; never through a link.
bool CopyTemplate(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = "cannot read the template " + from.string() + ": " + std::strerror(errno);
        return false;
    }
    // With O_CREAT and O_EXCL any existing name, a link included, fails with EEXIST, so nothing is
    // ever copied over it.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        if (e == EEXIST) return true; // an existing document is kept
        error = "cannot create " + to.string() + ": " + std::strerror(e);
        return false;
    }
    char buf[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n == 0) break;
        // A short write counts as a failure, as does a read error.
        if (n < 0 || ::write(out, buf, static_cast<size_t>(n)) != n) {
            ok = false;
            error = "cannot copy the template to " + to.string();
            break;
        }
    }
    ::close(in);
    // A failed close also fails the copy.
    if (::close(out) != 0) ok = false;
    return ok;
}

// stat follows links, so a link to a regular file passes.
bool IsRegularFile(const std::filesystem::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsAs3(const Catalog& c) {
    const Record* fa = c.fileAttributes;
    const auto* attrs = fa ? fa->As<FileAttributesRec>() : nullptr;
    // Bit 0x08 of the FileAttributes flags; false when the catalog has no FileAttributes record.
    return attrs && (attrs->flags & 0x08);
}

} // namespace

std::string TemplateFileName(const MovieParser& parser) {
    const Record* fa = parser.catalog.fileAttributes;
    // Version 8 or older, or no FileAttributes record, always gives astemp82.dat.
    if (parser.image.version <= 8 || !fa) return "astemp82.dat";
    return IsAs3(parser.catalog) ? "astemp93.dat" : "astemp92.dat";
}

std::vector<std::filesystem::path> TemplateFoldersFromEnvironment() {
    std::vector<std::filesystem::path> out;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // The user's data folder comes first; HOME is used only when XDG_DATA_HOME is not an absolute
    // path.
    if (dataHome && *dataHome == '/') out.push_back(std::filesystem::path(dataHome) / "tarnel/templates");
    else if (home && *home == '/') out.push_back(std::filesystem::path(home) / ".local/share/tarnel/templates");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    // i runs to size inclusive so the last entry is read; "/a::/b" gives /a and /b, the empty and
    // relative entries being dropped.
    for (size_t i = 0; i <= list.size();) {
        const size_t colon = std::min(list.find(':', i), list.size());
        const std::string dir = list.substr(i, colon - i);
        if (!dir.empty() && dir[0] == '/') out.push_back(std::filesystem::path(dir) / "tarnel/templates");
        i = colon + 1;
    }
    return out;
}

std::string MovieBaseName(const MovieDocument& doc) {
    std::string stem = std::filesystem::path(doc.path).stem().string();
    // A path without a usable stem falls back to "movie".
    if (stem.empty() || stem == "." || stem == "..") stem = "movie";
    return stem;
}

FlaRebuildResult RunFlaRebuild(const MovieDocument& doc, const FlaRebuildOptions& options) {
    if (!doc.parser || !doc.parser->loaded) return Fail("no movie is open");
    const MovieParser& parser = *doc.parser;
    const Catalog& catalog = parser.catalog;
    const std::filesystem::path out = options.outDir.lexically_normal();
    if (!out.is_absolute()) return Fail("the output folder must be an absolute path");
    // Normalising keeps a trailing slash as an empty filename: "/x/y/" checks "/x" and "/x/y"
    // checks "/x".
    std::filesystem::path parent = out.has_filename() ? out.parent_path() : out.parent_path().parent_path();
    if (!std::filesystem::is_directory(parent)) return Fail("the folder " + parent.string() + " does not exist");
    // The longest script path must fit; a path is never cut.
    if ((out / "jsfl" / "rebuildpart1000.jsfl").native().size() >= PATH_MAX ||
        (out / (MovieBaseName(doc) + "_flash_finish.fla")).native().size() >= PATH_MAX)
        return Fail("the output folder's path is too long");

    // The template first: a chosen one that is missing writes nothing.
    std::filesystem::path templ;
    // A named template must exist; otherwise the folders are searched in order and the first hit
    // wins. When no folder has it, templ stays empty and the import script creates a new document.
    if (!options.templateDoc.empty()) {
        if (!IsRegularFile(options.templateDoc))
            return Fail("the template " + options.templateDoc.string() + " does not exist");
        templ = options.templateDoc;
    } else {
        const std::string name = TemplateFileName(parser);
        for (const auto& folder : options.templateFolders)
            if (IsRegularFile(folder / name)) {
                templ = folder / name;
                break;
            }
    }

    std::string error;
    if (!FolderAt(out, error)) return Fail(error);
    // A command script of an earlier run must not run this run's parts half-written.
    const std::filesystem::path command = out / "rebuildcommand.jsfl";
    // A missing command script is fine; any other unlink failure stops before parts are written.
    if (::unlink(command.c_str()) != 0 && errno != ENOENT) return Fail("cannot replace " + command.string());
    if (!FolderAt(out / "jsfl", error)) return Fail(error);

    FlaRebuildResult result;
    const std::string base = MovieBaseName(doc);
    if (!templ.empty()) {
        if (!CopyTemplate(templ, out / (base + "_flash.fla"), error)) return Fail(error);
        result.templateUsed = templ;
    }

    OutputFolderRun jsflRun(out / "jsfl");
    OutputFolderRun folderRun(out);
    ScriptFile importFile(&jsflRun, "import.jsfl");
    std::vector<std::unique_ptr<ScriptFile>> parts;
    // Parts are numbered by creation order, the first being rebuildpart1.jsfl; the command script
    // relies on that numbering.
    auto newPart = [&]() -> ScriptFile& {
        parts.push_back(
            std::make_unique<ScriptFile>(&jsflRun, "rebuildpart" + std::to_string(parts.size() + 1) + ".jsfl"));
        return *parts.back();
    };
    auto progress = [&](int p) {
        if (options.progress) options.progress(p);
    };

    // The import script: a function the command script calls with its folder.
    CJsflWriter importWriter;
    importWriter.SetTargetFile(&importFile);
    std::string opening = "function rebuildImport(base){\n";
    // The template copy is opened relative to the folder the command script passes in as base.
    if (!templ.empty()) {
        opening += "fl.openDocument(base+" + JsString(UriSegment(base + "_flash.fla")) + ");\n";
    } else {
        opening += "fl.createDocument(\"timeline\");\n";
        // A new document for a movie that is not ActionScript 3 is set to ActionScript 2.
        if (!IsAs3(catalog)) opening += "fl.getDocumentDOM().asVersion=2;\n";
    }
    importWriter.Reset(opening);

    // Part 1: document settings.
    CJsflWriter partWriter;
    partWriter.SetTargetFile(&newPart());
    partWriter.ResetWithHeaderA();
    // Frame bounds are in twentieths of a pixel and the frame rate is 8.8 fixed point, so both are
    // scaled down here.
    partWriter.DocumentSize((parser.frame.frameSize.xmax - parser.frame.frameSize.xmin) / 20,
                            (parser.frame.frameSize.ymax - parser.frame.frameSize.ymin) / 20);
    partWriter.FrameRate(parser.frame.frameRate / 256.0);
    if (const Record* bg = catalog.backgroundColor)
        if (const auto* c = bg->As<SetBackgroundColorRec>()) partWriter.BackgroundColor(c->r, c->g, c->b);
    partWriter.Flush();

    // Part 2: library naming, buttons and sprites.
    ScriptFile& part2 = newPart();
    partWriter.SetTargetFile(&part2);
    partWriter.ResetWithHeaderB();
    partWriter.DeclareSymbols(catalog);
    ExportCodes codes;
    codes.shape = 1;
    codes.text = 1;
    codes.morph = 1;
    codes.sound = 4;
    codes.video = 5;
    BatchExporter exporter(doc, out, codes, BatchOptions{});
    CTimeline spriteTimeline;
    ExportList exports;
    LibraryPassContext ctx{doc,   exporter,       folderRun, importWriter, partWriter,
                           part2, spriteTimeline, exports,   result.notes, progress};
    ExportLibraryFiles(ctx);
    TimelineRecords main;
    // Collects the main timeline's frames and removals into main, which the main part uses later.
    LibraryPass(ctx, catalog.mainTags, main, 0);
    // Closes the rebuildImport function opened above.
    importWriter.Append("}\n");
    importWriter.Flush();
    partWriter.Flush();

    // Linkage of exported symbols, and the ActionScript 2 classes they name.
    if (!exports.Empty()) {
        partWriter.SetTargetFile(&newPart());
        partWriter.ResetWithHeaderA();
        for (const AssetListRec* rec : exports.Records())
            for (const AssetEntry& e : rec->assets) {
                const LibraryName lib = LibraryNameOf(catalog, e.id);
                if (!lib.name.empty()) partWriter.Linkage(lib.name, e.name);
                // Flushed while the loop is still running, into the same part file, once the
                // buffer passes 19967.
                if (partWriter.Size() > 19967) partWriter.Flush();
                static constexpr std::string_view kPackages = "__Packages.";
                // A name under "__Packages." also gets a class file for the rest of the name; a
                // failure there only becomes a note.
                if (e.name.starts_with(kPackages)) {
                    const as2::PackageClass cls{e.id, e.name.substr(kPackages.size())};
                    if (!as2::WritePackageClassFile(folderRun, catalog, cls, parser.image.version, error))
                        result.notes.push_back(e.name + ": " + error);
                }
            }
        partWriter.Flush();
    }

    // The main timeline: its part is always written, so no stale one survives.
    progress(0);
    ScriptFile& mainPart = newPart();
    CTimelinePtr timeline;
    timeline->SetFullMode(options.level);
    timeline->ResetFrames(std::move(main.frames));
    timeline->ResetRemoveObject(std::move(main.removes));
    timeline->SetSymbolId(0);
    timeline->SetProgress(progress);
    bool mainWritten = false;
    timeline->FlushToFile([&](std::string_view text) {
        mainWritten = true;
        return mainPart.Append(text);
    });
    // Appending an empty text when the timeline wrote nothing, so that the main part is still
    // written.
    if (!mainWritten) mainPart.Append("");
    for (const std::string& n : timeline->Notes()) result.notes.push_back(n);

    // Counts every part, the main timeline's included, in the order the command script runs them.
    result.partCount = static_cast<int>(parts.size());
    // Write failures are checked only here, after every part has been written to.
    if (importFile.failed) return Fail("cannot write " + importFile.relative.string() + ": " + importFile.error);
    for (const auto& p : parts)
        if (p->failed) return Fail("cannot write " + p->relative.string() + ": " + p->error);

    // The command script finds its own folder at run time, so the output folder can be moved
    // before it runs.
    std::string text = "var base=fl.scriptURI.substring(0,fl.scriptURI.lastIndexOf(\"/\")+1);\r\n";
    text += "fl.runScript(base+\"jsfl/import.jsfl\",\"rebuildImport\",base);\r\n";
    for (int n = 1; n <= result.partCount; ++n)
        text += "fl.runScript(base+\"jsfl/rebuildpart" + std::to_string(n) + ".jsfl\");\r\n";
    text += "fl.saveDocument(fl.getDocumentDOM(),base+" + JsString(UriSegment(base + "_flash_finish.fla")) + ");\r\n";
    // Written last, so a command script is present only when every part was written.
    if (!WriteFileNoFollow(command, text, error)) return Fail(error);
    progress(99);
    result.ok = true;
    return result;
}

} // namespace tarnel

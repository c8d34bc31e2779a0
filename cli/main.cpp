// tarnel: the command-line face of the engine.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "cli/cli_common.h"
#include "cli/cmd_render.h"
#include "cli/cmd_rebuild.h"
#include "cli/commands.h"
#include "cli/scan_commands.h"

// Builds one CLI11 parser whose subcommands bind their arguments to the locals below, parses, then
// runs the chosen command through the if-chain and turns its exceptions into a message on stderr
// and an exit status.
int main(int argc, char** argv) {
    using namespace tarnel::cli;
    CLI::App app{"tarnel: open Flash movies and take them apart"};
    // Exactly one subcommand per run, so the locals that several subcommands share (file, json,
    // outDir, savedPath, mediaIndex) only ever hold one command's arguments.
    app.require_subcommand(1);
    app.set_version_flag("--version", "tarnel " TARNEL_VERSION);
    // Stays 0 unless --max-body is given: its range starts at 1, so 0 marks the default. The scan
    // subcommand's own --max-body writes this same variable.
    unsigned maxBodyMB = 0;
    app.add_option("--max-body", maxBodyMB, "Refuse movies whose body inflates to more than this many MB (default 512)")
        ->check(CLI::Range(1u, 4095u));

    // Shared by every subcommand that reads a movie; the catch handlers below also print it, so it
    // names the movie in a failure message.
    std::string file;
    bool json = false;
    // info and tags share the json flag with list, frames, scripts and search.
    auto* info = app.add_subcommand("info", "Print what the movie header says");
    info->add_option("FILE", file, "SWF file or projector")->required();
    info->add_flag("--json", json, "Machine-readable output");
    auto* tags = app.add_subcommand("tags", "List every record of the movie");
    tags->add_option("FILE", file, "SWF file or projector")->required();
    tags->add_flag("--json", json, "Machine-readable output");
    std::string outDir;
    // Filled directly by the export options; its formats list is filled later from the raw
    // --format strings, once parsing is done.
    ExportSettings exportSettings;
    // Raw KIND=CODE texts, checked and split only after parsing, in the export branch.
    std::vector<std::string> formats;
    auto* exportCmd = app.add_subcommand("export", "Write the items of the movie into a folder per kind");
    exportCmd->add_option("FILE", file, "SWF file or projector")->required();
    exportCmd->add_option("OUTDIR", outDir, "Output folder")->required();
    // --kind and --ids go straight into exportSettings; by its help, --ids applies to a single
    // --kind.
    exportCmd->add_option("--kind", exportSettings.kinds,
                          "Only these kinds: image, shape, morph, sound, video, font, text, button, sprite, script, "
                          "frame, other, abc");
    exportCmd->add_option("--ids", exportSettings.ids, "Only these ids of the one --kind (frame numbers for frame)");
    exportCmd->add_option("--format", formats,
                          "KIND=CODE: the export code of a kind (1 SWF, 2 picture, 3 SVG, "
                          "4 sound file, 5 FLV, 6 text file, 7 ActionScript)");
    exportCmd->add_flag("--png", exportSettings.png, "Lossless images as PNG instead of BMP");
    exportCmd->add_flag("--svg", exportSettings.svg, "Shapes as SVG instead of SWF");
    auto* shapes = app.add_subcommand("shapes", "Write every shape of the movie as SVG");
    shapes->add_option("FILE", file, "SWF file or projector")->required();
    shapes->add_option("OUTDIR", outDir, "Folder for the shape<ID>.svg files")->required();
    auto* images = app.add_subcommand("images", "Write every image of the movie as JPEG, BMP, PNG or GIF");
    images->add_option("FILE", file, "SWF file or projector")->required();
    images->add_option("OUTDIR", outDir, "Folder for the image<ID>.<ext> files")->required();
    // The indexes start at -1, but each is a required option, so a command that runs has
    // overwritten it.
    long imageIndex = -1;
    // savedPath serves the --save of both image and text; with one subcommand per run they cannot
    // clash.
    std::string imageMethod, imagePath, savedPath;
    auto* image = app.add_subcommand("image", "Export or replace one image (the index counts from 0)");
    image->add_option("FILE", file, "SWF file or projector")->required();
    image->add_option("INDEX", imageIndex, "Index in the image list")->required();
    image->add_option("METHOD", imageMethod, "ExportImage, ExportBitmap or ReplaceImage")->required();
    image->add_option("PATH", imagePath, "Output file, or the picture that replaces the image")->required();
    image->add_option("--save", savedPath,
                      "Save the changed movie here (uncompressed; a projector when it ends in .exe)");

    long mediaIndex = -1;
    std::string mediaOut;
    auto* sound = app.add_subcommand("sound", "Write one sound as MP3, WAV or its stored data (index from 0)");
    sound->add_option("FILE", file, "SWF file or projector")->required();
    sound->add_option("INDEX", mediaIndex, "Index in the sound list")->required();
    sound->add_option("OUT", mediaOut, "Output file")->required();
    // Holds either one OUT or ReplaceText and its four values, as the help says; all are passed on
    // unparsed to RunText.
    std::vector<std::string> textArgs;
    auto* text = app.add_subcommand("text", "Write one text as a text file, or replace an edit text's text");
    text->add_option("FILE", file, "SWF file or projector")->required();
    text->add_option("INDEX", mediaIndex, "Index in the text list")->required();
    text->add_option("ARGS", textArgs, "OUT, or ReplaceText TEXT FONTID COLOR ALPHA")->required();
    text->add_option("--save", savedPath,
                     "Save the changed movie here (uncompressed; a projector when it ends in .exe)");
    auto* video = app.add_subcommand("video", "Write one video stream as FLV (index from 0)");
    video->add_option("FILE", file, "SWF file or projector")->required();
    video->add_option("INDEX", mediaIndex, "Index in the video list")->required();
    video->add_option("OUT", mediaOut, "Output .flv file")->required();

    std::string kind, out;
    // -1 unless --sprite is given; passed to RunFrames as it stands.
    long spriteId = -1;
    auto* list = app.add_subcommand("list", "Print the item lists of the catalog");
    list->add_option("FILE", file, "SWF file or projector")->required();
    list->add_option("--kind", kind, "Only this list (image, shape, ..., other)");
    list->add_flag("--json", json, "Machine-readable output");
    auto* frames = app.add_subcommand("frames", "Print each frame's placed objects");
    frames->add_option("FILE", file, "SWF file or projector")->required();
    frames->add_option("--sprite", spriteId, "The frames of this sprite instead of the main timeline");
    frames->add_flag("--json", json, "Machine-readable output");
    // save and convert both fill file and out; they differ only in the runner they reach.
    auto* save = app.add_subcommand("save", "Write the movie uncompressed (a projector when OUT ends in .exe)");
    save->add_option("IN", file, "SWF file or projector")->required();
    save->add_option("OUT", out, "Output file")->required();
    auto* convert = app.add_subcommand("convert", "SWF to projector or projector to SWF, by the extensions");
    convert->add_option("IN", file, "Input file")->required();
    convert->add_option("OUT", out, "Output file")->required();

    auto* scripts = app.add_subcommand("scripts", "List the script items (frame scripts, handlers, classes)");
    scripts->add_option("FILE", file, "SWF file or projector")->required();
    scripts->add_flag("--json", json, "Machine-readable output");
    long scriptIndex = -1;
    std::string scriptOut;
    auto* script = app.add_subcommand("script", "Print one script's decompiled source, or write it to OUT");
    script->add_option("FILE", file, "SWF file or projector")->required();
    script->add_option("INDEX", scriptIndex, "Index in the script list (from 0)")->required();
    script->add_option("OUT", scriptOut, "Output file (default: standard output)");
    // A non-empty --replace switches the script command from printing to replacing, in the
    // dispatch below.
    std::string scriptSource, scriptSave;
    script->add_option("--replace", scriptSource, "Compile this ActionScript 1/2 source in place of the script");
    script->add_option("--save", scriptSave,
                       "Save the movie afterwards (uncompressed; a projector when it ends in .exe)");

    // Neither takes arguments; both reach RunRegister, with true meaning unregister.
    auto* reg = app.add_subcommand("register", "Register the Tarnel server for this user");
    auto* unreg = app.add_subcommand("unregister", "Remove the Tarnel server's registration");
    std::string itemKind, member;
    long itemIndex = -1;
    std::vector<std::string> memberArgs;
    auto* item = app.add_subcommand("item", "Call a member of one item by name");
    item->add_option("FILE", file, "SWF file or projector")->required();
    item->add_option("KIND", itemKind,
                     "image, shape, morph, sound, video, font, text, button, sprite, frame, "
                     "script or other")
        ->required();
    item->add_option("INDEX", itemIndex, "Index in that list (from 0)")->required();
    item->add_option("METHOD", member, "Member name, e.g. TagTypeName")->required();
    item->add_option("ARGS", memberArgs, "Arguments of the member");
    std::string itemSave;
    item->add_option("--save", itemSave, "Save the movie afterwards (uncompressed; a projector when it ends in .exe)");

    // swfIndex counts from 0 for item kinds but from 1 when KIND is frame, as the help states.
    std::string swfKind, swfOut;
    long swfIndex = -1, swfSprite = -1;
    auto* swf = app.add_subcommand("swf", "Write one item (or frame) as a small playable SWF");
    swf->add_option("FILE", file, "SWF file or projector")->required();
    swf->add_option("KIND", swfKind, "image, shape, morph, sound, video, font, text, button, sprite, frame or other")
        ->required();
    swf->add_option("INDEX", swfIndex, "Index in that list (from 0); for frame, the frame number (from 1)")->required();
    swf->add_option("OUT", swfOut, "Output SWF file")->required();
    swf->add_option("--sprite", swfSprite, "With frame: a frame of this sprite instead of the main timeline");

    // RenderCommands adds its own subcommands and options to app here, so this must run before
    // parse; Chosen() later tells whether one of them was picked.
    RenderCommands renderCommands;
    renderCommands.Register(app);
    std::string rebuildTemplate;
    auto* rebuild =
        app.add_subcommand("rebuild", "Write library files and JSFL scripts that rebuild an authoring document");
    rebuild->add_option("FILE", file, "SWF file or projector")->required();
    rebuild->add_option("OUTDIR", outDir, "Output folder")->required();
    rebuild->add_option("--template", rebuildTemplate, "Starting authoring document to copy");

    // ScanSettings keeps its own jobs and time limit unless these options are given.
    ScanSettings scanSettings;
    std::vector<std::string> importFiles;
    auto* scan = app.add_subcommand("scan", "Index every movie under files and folders into an SQLite file");
    scan->add_option("PATH", scanSettings.paths, "Files and folders to walk (movies are found by content)");
    scan->add_option("--db", scanSettings.db, "The index file (made when missing; a second scan goes on from it)")
        ->required();
    scan->add_option("--jobs", scanSettings.jobs, "Movies read at once (default: one per core)")
        ->check(CLI::Range(1u, 256u));
    scan->add_option("--time-limit", scanSettings.timeLimitSeconds,
                     "Seconds one movie may take before it gets an error row (default 120)")
        ->check(CLI::Range(1, 86400));
    // Writes the same maxBodyMB as the top-level option, so either spelling sets the environment
    // variable below.
    scan->add_option("--max-body", maxBodyMB, "Movies whose body inflates to more MB get an error row (default 512)")
        ->check(CLI::Range(1u, 4095u));
    // Import mode is only legal without PATHs; that check is made after parsing.
    scan->add_option("--import", importFiles, "Merge rows from these JSON Lines files instead of walking");
    // The reader process of a scan; not for people.
    auto* scanWorker = app.add_subcommand("scan-worker", "")->group("");
    std::string searchDb, searchQuery, searchAsset, searchCalls;
    auto* search = app.add_subcommand("search", "Search an index: script text, an asset's hash, or call arguments");
    search->add_option("INDEX", searchDb, "The index file of tarnel scan")->required();
    search->add_option("QUERY", searchQuery, "Full-text query over the scripts (words, \"phrases\", prefix*, OR, NOT)");
    search->add_option("--asset", searchAsset, "Items whose exported bytes have this SHA-256");
    search->add_option("--calls", searchCalls,
                       "Calls (getURL, URLRequest, ExternalInterface.call, ...) whose "
                       "argument or name holds this text");
    search->add_flag("--json", json, "Machine-readable output");

    try {
        // Parse errors, including the help and version requests that CLI11 raises as exceptions,
        // leave here before any engine work.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version end well; every other parse error is a usage error.
        const int status = app.exit(e);
        // app.exit prints the help, version or error text and returns CLI11's status, which is 0
        // only for help and version.
        return status == 0 ? 0 : exit_status::kUsage;
    }
    // The engine object reads its load limit when it is made.
    if (maxBodyMB != 0) ::setenv("TARNEL_MAX_BODY_MB", std::to_string(maxBodyMB).c_str(), 1);
    // Each branch tests whether its subcommand was chosen; with exactly one chosen, only the three
    // script branches depend on their order.
    try {
        if (*scanWorker) return RunScanWorker();
        if (*scan) {
            // --import and PATHs exclude each other: an import merges rows into --db without
            // walking any folder.
            if (!importFiles.empty()) {
                if (!scanSettings.paths.empty()) throw UsageError("scan takes PATHs or --import FILES, not both");
                return RunImport(importFiles, scanSettings.db);
            }
            // Without --import the walk needs a PATH, since PATH is not marked required.
            if (scanSettings.paths.empty()) throw UsageError("scan needs at least one PATH (or --import FILES)");
            return RunScan(scanSettings);
        }
        if (*search) {
            // Each non-empty string adds 1, so given counts the search forms used; for example,
            // QUERY plus --asset gives 2 and is refused, as is none at all.
            const int given = !searchQuery.empty() + !searchAsset.empty() + !searchCalls.empty();
            if (given != 1) throw UsageError("search takes one of QUERY, --asset HASH or --calls TEXT");
            // With exactly one given, a non-empty asset or calls text picks its search, else QUERY
            // is the full-text search.
            if (!searchAsset.empty()) return RunSearch(searchDb, SearchKind::Asset, searchAsset, json);
            if (!searchCalls.empty()) return RunSearch(searchDb, SearchKind::Calls, searchCalls, json);
            return RunSearch(searchDb, SearchKind::Scripts, searchQuery, json);
        }
        if (*rebuild) return RunRebuild(file, outDir, rebuildTemplate);
        if (*info) return RunInfo(file, json);
        if (*tags) return RunTags(file, json);
        if (*exportCmd) {
            // Each --format is KIND=CODE: "shape=3" splits at eq 5 into kind "shape" and code 3;
            // "shape=" has nothing after the '=' and is refused.
            for (const std::string& f : formats) {
                const size_t eq = f.find('=');
                if (eq == std::string::npos || eq + 1 == f.size())
                    throw UsageError("--format takes KIND=CODE, not \"" + f + "\"");
                char* end = nullptr;
                // end must reach the string's end, so "shape=3x" stops at 'x' and is refused;
                // codes outside 0..255 are refused too.
                const long code = std::strtol(f.c_str() + eq + 1, &end, 10);
                if (*end != 0 || code < 0 || code > 255) throw UsageError("--format: bad code in \"" + f + "\"");
                // The kind name is not checked here; it goes on as typed, beside the code.
                exportSettings.formats.emplace_back(f.substr(0, eq), static_cast<int32_t>(code));
            }
            return RunExport(file, outDir, exportSettings);
        }
        // The render subcommands are tested through the registrar, since their subcommand pointers
        // live inside it.
        if (renderCommands.Chosen()) return renderCommands.Run();
        if (*shapes) return RunShapes(file, outDir);
        if (*images) return RunImages(file, outDir);
        if (*image) return RunImageMethod(file, imageIndex, imageMethod, imagePath, savedPath);
        if (*sound) return RunSound(file, mediaIndex, mediaOut);
        if (*text) return RunText(file, mediaIndex, textArgs, savedPath);
        if (*video) return RunVideo(file, mediaIndex, mediaOut);
        if (*list) return RunList(file, kind, json);
        if (*frames) return RunFrames(file, spriteId, json);
        if (*save) return RunSave(file, out);
        if (*convert) return RunConvert(file, out);
        if (*scripts) return RunScripts(file, json);
        // The script command has three forms: --replace compiles new source and forbids OUT;
        // --save without --replace is refused; otherwise the source is printed or written to OUT.
        if (*script && !scriptSource.empty()) {
            if (!scriptOut.empty()) throw UsageError("--replace takes no OUT; save with --save");
            return RunScriptReplace(file, scriptIndex, scriptSource, scriptSave);
        }
        if (*script && !scriptSave.empty()) throw UsageError("--save goes with --replace");
        if (*script) return RunScript(file, scriptIndex, scriptOut);
        if (*reg) return RunRegister(false);
        if (*unreg) return RunRegister(true);
        if (*swf) return RunSwf(file, swfKind, swfIndex, swfOut, swfSprite);
        if (*item) return RunItem(file, itemKind, itemIndex, member, memberArgs, itemSave);
    } catch (const CommandError& e) {
        std::fprintf(stderr, "tarnel: %s\n", e.message.c_str());
        return e.status;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "tarnel: %s: out of memory\n", file.c_str());
        return exit_status::kError;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarnel: %s: %s\n", file.c_str(), e.what());
        return exit_status::kError;
    }
    // Reached when no branch above matched the chosen subcommand.
    return 0;
}

// tarnel export, and its thin forms tarnel images and tarnel shapes: the
// engine's export worker writes the files, the command shows its progress
// and lists what failed.
#include <cstdio>
#include <cstdlib>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/engine_client.h"
#include "cli/record_walk.h"

namespace tarnel::cli {
namespace {

using namespace tarnel::com;

// Kind codes of the resource tree, as AddExport and ExportGroup take them.
const char* const kKindNames[] = {"all",  "image",  "shape",  "morph",  "sound", "video", "font",
                                  "text", "button", "sprite", "script", "frame", "other", "abc"};

// The code is the name's index in kKindNames, so "all" is 0 and "abc" is 13; an unknown name is a
// usage error.
uint8_t KindCode(const std::string& name) {
    for (uint8_t k = 0; k < std::size(kKindNames); ++k)
        if (name == kKindNames[k]) return k;
    throw UsageError("unknown kind \"" + name +
                     "\" (image, shape, morph, sound, video, font, text, button, "
                     "sprite, script, frame, other, abc)");
}

// The IConfig kinds whose export code --format sets.
IConfig::Kind ConfigKind(const std::string& name) {
    // Like KindCode but without "all": the position in this list, up to IConfig::KindCount, is
    // taken as the IConfig::Kind value.
    static const char* const kNames[] = {"image", "shape",  "morph",  "sound",  "video", "font",
                                         "text",  "button", "sprite", "script", "frame"};
    for (int k = 0; k < IConfig::KindCount; ++k)
        if (name == kNames[k]) return static_cast<IConfig::Kind>(k);
    throw UsageError("--format: unknown kind \"" + name + "\" (image ... frame)");
}

// Base 0, so "0x10" reads as 16 and "010" as 8; empty text, a leading minus, trailing characters
// or a value over max are usage errors.
uint32_t Number(const std::string& what, const std::string& text, uint32_t max) {
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    if (text.empty() || text[0] == '-' || *end != '\0' || v > max)
        throw UsageError(what + " must be a number from 0 to " + std::to_string(max) + ", not \"" + text + "\"");
    return static_cast<uint32_t>(v);
}

void SetCode(IConfig* config, IConfig::Kind kind, int32_t code) {
    if (config->put_CurExportType(kind, code) != S_OK) throw CommandError{"cannot set the export code"};
}

// Totals over every run of one command: files written, the entry count for the "k of N" line, and
// each failure line.
struct Tally {
    int32_t written = 0;
    size_t entries = 0; // of the runs that failed somewhere, else the files written
    std::vector<std::string> failures;
};

// Runs one export the call starts and adds what it wrote and what failed.
void RunOne(EngineClient& engine, HRESULT started, const std::string& what, Tally& tally) {
    // The engine's error codes are examined before the start status: ExportItemsFailed is left to
    // the failure list read below, and any other code throws with its meaning.
    const std::vector<uint32_t> errors = engine.RunExport(started);
    for (uint32_t e : errors) {
        if (e == error_code::ExportItemsFailed) continue;
        throw CommandError{what + ": error " + std::to_string(e) + ": " + ErrorMeaning(e)};
    }
    if (started != S_OK) throw CommandError{what + ": the export did not start"};
    Bstr text;
    engine.Ext()->get_ExportFailures(text.Put());
    const std::string all = text.ToUtf8();
    int32_t written = 0;
    engine.Ext()->get_ExportWritten(&written);
    tally.written += written;
    // "k of N failed", then one line per item.
    size_t pos = all.find('\n');
    // Without a newline there are no item lines, so the written count stands in for the entry
    // count.
    if (pos == std::string::npos) {
        tally.entries += static_cast<size_t>(written);
        return;
    }
    // "2 of 10 failed\nA\nB" adds 10 entries and the failures A and B; the number after " of " is
    // read only when it lies on the first line.
    const size_t of = all.find(" of ");
    if (of != std::string::npos && of < pos) tally.entries += std::strtoull(all.c_str() + of + 4, nullptr, 10);
    // A trailing newline ends the loop without adding an empty failure.
    while (pos + 1 < all.size()) {
        const size_t next = all.find('\n', pos + 1);
        tally.failures.push_back(all.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1));
        if (next == std::string::npos) break;
        pos = next;
    }
}

int Export(const std::string& path, const std::string& outDir, const ExportSettings& settings, const char* noun) {
    MakeOutputFolder(outDir);
    EngineClient engine;
    engine.Open(path);
    ComPtr<IConfig> config;
    if (engine->get_Config(config.Put()) != S_OK || !config) throw CommandError{"the engine has no Config object"};
    // Per-kind --format codes are set first, so --svg then overrides any shape code they gave.
    for (const auto& [kind, code] : settings.formats) SetCode(config.Get(), ConfigKind(kind), code);
    if (settings.svg) SetCode(config.Get(), IConfig::Shape, export_code::Svg);
    if (settings.png) engine.Ext()->put_LosslessImageFormat(2);
    engine.Ext()->put_FlatExport(ToVariantBool(settings.flat));

    std::vector<uint8_t> kinds;
    for (const std::string& k : settings.kinds) kinds.push_back(KindCode(k));
    Bstr dir = Bstr::FromUtf8(outDir);
    Tally tally;
    if (!settings.ids.empty()) {
        // Ids apply to one concrete kind; code 0 ("all") cannot select by id.
        if (kinds.size() != 1 || kinds[0] == 0) throw UsageError("--ids needs exactly one --kind (not all)");
        for (const std::string& id : settings.ids) engine->AddExport(Number("an id", id, 0xFFFFFFFFu), kinds[0]);
        RunOne(engine, engine->ExportBatch(dir.Get()), outDir, tally);
    } else {
        // With no --kind the whole tree is exported as kind 0 through ExportAllRes; each listed
        // kind is a separate run added to the same tally.
        if (kinds.empty()) kinds.push_back(0);
        for (uint8_t k : kinds)
            RunOne(engine, k == 0 ? engine->ExportAllRes(dir.Get()) : engine->ExportGroup(dir.Get(), k), outDir, tally);
    }
    for (const std::string& f : tally.failures) std::fprintf(stderr, "tarnel: %s\n", f.c_str());
    if (!tally.failures.empty())
        std::fprintf(stderr, "tarnel: %s: %zu of %zu failed\n", path.c_str(), tally.failures.size(), tally.entries);
    // The success line is printed even when some items failed.
    PrintWrote(outDir, std::to_string(tally.written) + " " + noun + (tally.written == 1 ? "" : "s"));
    const int walked = WalkStatus(engine, path);
    // Any failed item gives kError, which overrides the walk's status; otherwise the status comes
    // from WalkStatus, which is called either way.
    return tally.failures.empty() ? walked : exit_status::kError;
}

} // namespace

int RunExport(const std::string& path, const std::string& outDir, const ExportSettings& settings) {
    return Export(path, outDir, settings, "file");
}

// Images only, written flat with the image export code.
int RunImages(const std::string& path, const std::string& outDir) {
    ExportSettings s;
    s.kinds = {"image"};
    s.flat = true;
    s.formats = {{"image", export_code::Image}};
    return Export(path, outDir, s, "image");
}

// Shapes only, written flat as SVG.
int RunShapes(const std::string& path, const std::string& outDir) {
    ExportSettings s;
    s.kinds = {"shape"};
    s.flat = true;
    s.svg = true;
    return Export(path, outDir, s, "shape");
}

} // namespace tarnel::cli

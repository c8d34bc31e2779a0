/*
 * Implements save and convert. save opens a movie and writes it back through the engine, as a SWF
 * or, when the output ends in .exe, as a projector. convert turns a SWF into a projector, or back,
 * without opening the movie. Both commands check the engine's collected errors before its return
 * code, then report the written file along with its size.
 */
#include <cstring>
#include <filesystem>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/engine_client.h"

namespace tarnel::cli {
namespace {

// Compares the suffix case-insensitively against an ext given in lower case, so "Movie.EXE"
// matches ".exe".
bool HasExtension(const std::string& path, const char* ext) {
    const size_t n = std::strlen(ext);
    if (path.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) != ext[i]) return false;
    return true;
}

std::string Described(const std::string& path, const char* what) {
    std::error_code ec;
    const auto n = std::filesystem::file_size(path, ec);
    // If the size cannot be read, only the description is shown.
    return std::string(what) + (ec ? "" : ", " + SizeText(n));
}

} // namespace

int RunSave(const std::string& in, const std::string& out) {
    EngineClient engine;
    engine.Open(in);
    Bstr target = Bstr::FromUtf8(out);
    const HRESULT hr =
        HasExtension(out, ".exe") ? engine->SaveFileAsEXE(target.Get(), 0) : engine->SaveFileAsSWF(target.Get(), 0);
    // The save runs on a worker; closing waits for it, and a failure has
    // been raised as an error event by then.
    engine->CloseFile();
    engine.ThrowIfErrors(out);
    // The error events are checked first, so their message takes precedence over this generic one.
    if (hr != S_OK) throw CommandError{out + ": save failed"};
    PrintWrote(out, Described(out, HasExtension(out, ".exe") ? "projector" : "SWF, uncompressed"));
    return 0;
}

int RunConvert(const std::string& in, const std::string& out) {
    EngineClient engine;
    Bstr from = Bstr::FromUtf8(in), to = Bstr::FromUtf8(out);
    HRESULT hr;
    // The two extensions decide the direction; every other pair is a usage error.
    if (HasExtension(in, ".swf") && HasExtension(out, ".exe")) {
        hr = engine->SWF2EXE(from.Get(), to.Get());
    } else if (HasExtension(in, ".exe") && HasExtension(out, ".swf")) {
        hr = engine->EXE2SWF(from.Get(), to.Get());
    } else {
        throw UsageError("convert needs IN.swf OUT.exe or IN.exe OUT.swf");
    }
    engine.ThrowIfErrors(out);
    if (hr != S_OK) throw CommandError{out + ": conversion failed"};
    PrintWrote(out, Described(out, HasExtension(out, ".exe") ? "projector" : "SWF"));
    return 0;
}

} // namespace tarnel::cli

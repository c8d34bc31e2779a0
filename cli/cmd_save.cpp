#include <cstring>

#include "cli/catalog_load.h"
#include "cli/cli_common.h"
#include "cli/commands.h"
#include "engine/core/movie_save.h"

namespace tarnel::cli {
namespace {

bool HasExtension(const std::string& path, const char* ext) {
    const size_t n = std::strlen(ext);
    if (path.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) != ext[i]) return false;
    return true;
}

} // namespace

int RunSave(const std::string& in, const std::string& out) {
    auto doc = LoadCatalog(in);
    if (SaveStatus st = SaveMovie(*doc, out, HasExtension(out, ".exe")); !st)
        throw CommandError{out + ": save failed: " + st.reason};
    return 0;
}

int RunConvert(const std::string& in, const std::string& out) {
    SaveStatus st;
    if (HasExtension(in, ".swf") && HasExtension(out, ".exe")) {
        st = SwfToProjector(in, out);
    } else if (HasExtension(in, ".exe") && HasExtension(out, ".swf")) {
        st = ProjectorToSwf(in, out);
    } else {
        throw CommandError{"convert needs IN.swf OUT.exe or IN.exe OUT.swf"};
    }
    if (!st) throw CommandError{out + ": conversion failed: " + st.reason};
    return 0;
}

} // namespace tarnel::cli

// The rebuild scripts: a record input is loaded and rebuilt into one scratch
// folder of this process (each run truncates what the last one wrote); the
// rebuild must end with a result, and every script it wrote must be ASCII.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/flarebuild/fla_rebuild.h"
#include "fuzz/fuzz_support.h"
#include "support/test_support.h"

using namespace tarnel;
namespace fs = std::filesystem;

namespace {

// Removed when the process exits.
const fs::path& Scratch() {
    static const test::TempDir dir;
    return dir.path();
}

void CheckAscii(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    for (std::istreambuf_iterator<char> it(in), end; it != end; ++it)
        if (static_cast<unsigned char>(*it) > 0x7F) std::abort();
}

void CheckScriptsAreAscii(const fs::path& out) {
    CheckAscii(out / "rebuildcommand.jsfl");
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(out / "jsfl", ec)) CheckAscii(entry.path());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto doc = fuzz::LoadRecordInput(fuzz::Bytes(data, size));
    if (!doc) return 0;
    FlaRebuildOptions options;
    options.outDir = Scratch() / "out";
    const FlaRebuildResult r = RunFlaRebuild(*doc, options);
    if (r.ok) CheckScriptsAreAscii(options.outDir);
    return 0;
}

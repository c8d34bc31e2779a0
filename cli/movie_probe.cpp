/*
 * Reads facts the engine object does not report straight from the file through the core loader:
 * the header's signature and frame origin, and which fonts carry info.
 */
#include "cli/movie_probe.h"

#include "cli/catalog_load.h"
#include "cli/cli_common.h"
#include "engine/core/movie_file.h"

namespace tarnel::cli {

HeaderProbe ProbeHeader(const std::string& path, SourceKind kind) {
    MovieHeaderInfo h;
    // A failed read becomes one CommandError prefixed with the path.
    if (LoadStatus st = ReadHeaderInfo(path, kind, h); !st) throw CommandError{path + ": " + st.reason};
    return {h.signature, h.xmin, h.ymin};
}

std::set<uint32_t> FontsWithInfo(const std::string& path) {
    std::set<uint32_t> ids;
    auto doc = LoadCatalog(path, /*warn=*/false);
    for (const FontItem& f : doc->parser->catalog.fonts)
        if (f.info) ids.insert(f.characterId);
    return ids;
}

} // namespace tarnel::cli

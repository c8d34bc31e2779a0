/*
 * Opens a movie by its detected kind and loads it; a failed load throws with the path and reason.
 * When warn is set, it prints to stderr where the record walk stopped early and each sprite whose
 * timeline failed, then returns the document either way.
 */
#include "cli/catalog_load.h"

#include <cstdio>

#include "cli/cli_common.h"

namespace tarnel::cli {

std::unique_ptr<MovieDocument> LoadCatalog(const std::string& path, bool warn) {
    SourceKind kind = DetectKind(path);
    auto doc = CreateDocument(path, kind);
    if (LoadStatus st = LoadDocument(*doc); !st) throw CommandError{path + ": " + st.reason};
    const Catalog& c = doc->parser->catalog;
    if (!warn) return doc;
    if (c.stop != WalkStop::End) {
        std::fprintf(stderr, "tarnel: %s: warning: %s at offset %zu\n", path.c_str(),
                     c.stopDetail.empty() ? WalkStopText(c.stop) : c.stopDetail.c_str(), c.stopOffset);
    }
    for (const auto& [offset, stop] : c.spriteFaults)
        std::fprintf(stderr, "tarnel: %s: warning: sprite at offset %zu: %s\n", path.c_str(), offset, WalkStopText(stop));
    return doc;
}

} // namespace tarnel::cli

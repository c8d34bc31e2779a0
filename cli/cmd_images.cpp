/*
 * Exports every image of a catalog-loaded movie into one folder. Each distinct character id is
 * encoded with EncodeImageOf, named from its id and the encoded type's extension, and written with
 * WriteNoFollow. A failure at either step is reported on stderr and counted, and the loop goes on.
 * The exit code is 1 when any failure was counted, else 0.
 */
#include "cli/commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <unistd.h>

#include "cli/catalog_load.h"
#include "cli/cli_common.h"
#include "engine/export/image_export.h"

namespace tarnel::cli {
int RunImages(const std::string& path, const std::string& outDir) {
    namespace fs = std::filesystem;
    auto doc = LoadCatalog(path);
    std::error_code ec;
    fs::create_directories(outDir, ec);
    // Errors from create_directories are not checked; only the is_directory test decides whether
    // the run can go on.
    if (!fs::is_directory(outDir, ec)) throw CommandError{outDir + ": cannot create the output folder"};

    const MovieParser& parser = *doc->parser;
    std::set<uint32_t> done;  // an id defined twice is exported once, as its last definition
    int written = 0, problems = 0;
    for (const ImageItem& item : parser.catalog.images) {
        if (!done.insert(item.characterId).second) continue;
        EncodedImage img;
        if (ImageOpResult r = EncodeImageOf(parser, item.characterId, img); !r) {
            std::fprintf(stderr, "tarnel: %s: %s\n", path.c_str(), r.message.c_str());
            ++problems;
            continue;
        }
        // The name is built from the id alone, so it cannot leave the folder.
        const fs::path file = fs::path(outDir) / ("image" + std::to_string(item.characterId) + "." +
                                                  ImageFileExtension(img.type));
        std::string why;
        if (!WriteNoFollow(file, std::string_view(reinterpret_cast<const char*>(img.bytes.data()), img.bytes.size()), why)) {
            std::fprintf(stderr, "tarnel: %s: %s\n", file.c_str(), why.c_str());
            ++problems;
            continue;
        }
        ++written;
    }
    std::printf("%d image%s written to %s\n", written, written == 1 ? "" : "s", outDir.c_str());
    return problems ? 1 : 0;
}

} // namespace tarnel::cli

/*
 * Runs one image method on the catalog-loaded movie. The 0-based index picks an image record, and
 * that record's character id goes to the export or replace routine. A failed result becomes a
 * CommandError. A replaced movie is written out only when a save path is given, through SaveMovie.
 */
#include "cli/commands.h"

#include <cstdio>

#include "cli/catalog_load.h"
#include "cli/cli_common.h"
#include "engine/core/movie_save.h"
#include "engine/export/image_export.h"
#include "engine/export/image_replace.h"

namespace tarnel::cli {

int RunImageMethod(const std::string& path, long index, const std::string& method, const std::string& target,
                   const std::string& savedPath) {
    auto doc = LoadCatalog(path);
    auto& images = doc->parser->catalog.images;
    // The index is checked against the catalog's image list before the cast, so a negative or
    // too-large index is reported with the list size instead of being used.
    if (index < 0 || static_cast<size_t>(index) >= images.size())
        throw CommandError{path + ": no image at index " + std::to_string(index) + " (the movie has " +
                           std::to_string(images.size()) + ")"};
    const uint32_t id = images[static_cast<size_t>(index)].characterId;

    ImageOpResult r;
    if (method == "ExportImage") {
        r = ExportImageFile(*doc->parser, id, target);
    } else if (method == "ExportBitmap") {
        r = ExportBitmapFile(*doc->parser, id, target);
    } else if (method == "ReplaceImage") {
        r = ReplaceImage(*doc, target, id);
    } else {
        throw CommandError{method + ": not an image method (ExportImage, ExportBitmap, ReplaceImage)"};
    }
    if (!r) {
        std::string why = r.message;
        // errc::None means the result carries no code, so a code is appended only when there is
        // one.
        if (r.errorCode != errc::None) why += " (error " + std::to_string(r.errorCode) + ")";
        throw CommandError{why};
    }
    if (!savedPath.empty()) {
        if (SaveStatus st = SaveMovie(*doc, savedPath, false); !st)
            throw CommandError{savedPath + ": save failed: " + st.reason};
    } else if (method == "ReplaceImage") {
        std::fprintf(stderr, "tarnel: note: the replaced movie is not saved without --out\n");
    }
    return 0;
}

} // namespace tarnel::cli

/*
 * Writes one video of a movie's catalog, chosen by its 0-based place in the video list, as an FLV
 * file through ExportFlvFile. An out-of-range index is refused with the list's size, and an export
 * failure becomes a command error.
 */
#include "cli/catalog_load.h"
#include "cli/cli_common.h"
#include "cli/commands.h"
#include "engine/export/video_flv.h"

namespace tarnel::cli {

int RunVideo(const std::string& path, long index, const std::string& out) {
    auto doc = LoadCatalog(path);
    const auto& videos = doc->parser->catalog.videos;
    if (index < 0 || static_cast<size_t>(index) >= videos.size())
        throw CommandError{path + ": no video at index " + std::to_string(index) + " (the movie has " +
                           std::to_string(videos.size()) + ")"};
    if (ImageOpResult r = ExportFlvFile(*doc->parser, videos[static_cast<size_t>(index)].characterId, out); !r)
        throw CommandError{r.message};
    return 0;
}

} // namespace tarnel::cli

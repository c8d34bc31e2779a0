/*
 * Writes one sound from a movie's catalog, chosen by its index in the sound list, to a file
 * through ExportSoundFile. An index outside the list is refused with the list's size, and an
 * export failure becomes a command error carrying the exporter's message.
 */
#include "cli/catalog_load.h"
#include "cli/cli_common.h"
#include "cli/commands.h"
#include "engine/export/sound_export.h"

namespace tarnel::cli {

int RunSound(const std::string& path, long index, const std::string& out) {
    auto doc = LoadCatalog(path);
    const auto& sounds = doc->parser->catalog.sounds;
    if (index < 0 || static_cast<size_t>(index) >= sounds.size())
        throw CommandError{path + ": no sound at index " + std::to_string(index) + " (the movie has " +
                           std::to_string(sounds.size()) + ")"};
    // A stream sound's id is 0: the main timeline's stream.
    const uint32_t id = sounds[static_cast<size_t>(index)].characterId;
    if (ImageOpResult r = ExportSoundFile(*doc->parser, id, out); !r)
        throw CommandError{r.message};
    return 0;
}

} // namespace tarnel::cli

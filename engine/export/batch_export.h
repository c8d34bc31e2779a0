#pragma once
// Exports of many items into one folder: the entries a queue or a group
// stands for, and the batch item exporter that writes one entry into the
// folder layout of its kind (image/, shape/, sound/, ..., actions/).
//
// Every file goes through an output-folder run: names built from movie data
// are sanitised, nothing is written outside the folder or through a link, a
// file is truncated on its first write of the run, and a path written once
// in a run is not written again (a second export into the same folder gives
// the same bytes).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/movie_document.h"
#include "engine/core/output_files.h"

namespace tarnel {

// The current export code of every kind (1 SWF, 2 picture, 3 SVG, 4 sound
// file, 5 FLV, 6 text file, 7 ActionScript file), as the client chose them.
struct ExportCodes {
    int32_t image = 2, shape = 1, morph = 1, sound = 4, video = 5, font = 1, text = 6, button = 1, sprite = 1,
            script = 7, frame = 1;
};

// Output settings beside the codes.
struct BatchOptions {
    uint8_t losslessImageFormat = 0; // 0 BMP, 2 PNG
    bool flat = false;               // every file directly in the folder, no kind folders
};

// Pseudo tag codes the batch uses for what is not a character.
namespace batch_code {
constexpr uint16_t Frame = 1, Script = 12, InitScript = 59, StreamSound = 19, Other = 56, Abc = 82;
}

// One unit of work: a tag code that chooses the kind and an index (a
// character id, a frame number, a list index).
struct BatchEntry {
    uint16_t tagCode = 0;
    uint32_t index = 0;
    bool operator==(const BatchEntry&) const = default;
};

// The entries of a queue filled by AddExport (ids and kind codes of the
// resource tree, the two lists of equal length). Entries that stand for
// nothing (kind 0 or above 13) are left out; an id without a record is
// kept, so that the exporter counts it as failed.
std::vector<BatchEntry> QueueEntries(const Catalog& catalog, const std::vector<uint32_t>& ids,
                                     const std::vector<uint8_t>& kinds);

// The entries of a group: 0 everything, 1 images, 2 shapes, 3 morphs,
// 4 sounds, 5 videos, 6 fonts, 7 texts, 8 buttons, 9 sprites, 10 scripts,
// 11 frames, 12 other items, 13 ActionScript 3 classes; any other code none.
std::vector<BatchEntry> GroupEntries(const Catalog& catalog, uint8_t group);

struct BatchItemOutcome {
    enum Status { Written, AlreadyWritten, Nothing, Failed };
    Status status = Nothing;
    std::string name;  // the file (relative to the folder) or what the entry is
    std::string error; // why it failed
};

// Writes entries of one movie into one folder, one run.
class BatchExporter {
public:
    BatchExporter(const MovieDocument& doc, std::filesystem::path folder, ExportCodes codes, BatchOptions options);
    BatchItemOutcome Export(const BatchEntry& entry);

private:
    BatchItemOutcome WriteFile(const std::string& kindFolder, const std::string& name,
                               const std::vector<uint8_t>& bytes);
    BatchItemOutcome Character(uint16_t code, uint32_t id);
    BatchItemOutcome Image(uint32_t id, const Record& rec);
    BatchItemOutcome Shape(uint32_t id, const Record& rec);
    BatchItemOutcome Sound(uint32_t id, const Record& rec);
    BatchItemOutcome StreamSound();
    BatchItemOutcome Text(uint32_t id, const Record& rec);
    BatchItemOutcome Video(uint32_t id, const Record& rec);
    BatchItemOutcome Scripts(uint32_t id, bool initAction);
    BatchItemOutcome SpriteOrOwnerScripts(OutputFolderRun& run, uint32_t id, bool initAction, const std::string& stem,
                                          const std::string& name, const std::string& shown);
    BatchItemOutcome AbcClass(uint32_t index);
    BatchItemOutcome Frame(uint32_t number);
    BatchItemOutcome Other(uint32_t index);
    bool FolderReady(const std::filesystem::path& relative, std::string& error);
    // The run that script files are written through (actions/ or the folder).
    OutputFolderRun* ScriptRun(std::string& error);

    const MovieParser& parser_;
    const std::filesystem::path folder_;
    const ExportCodes codes_;
    const BatchOptions options_;
    OutputFolderRun run_;
    std::unique_ptr<OutputFolderRun> scriptRun_;
    std::set<std::string> written_; // relative paths written in this run
    std::set<std::string> packagesWritten_;
};

// The file extension of a sound by its SoundFormat: "wav" (ADPCM, decoded),
// "mp3", "raw" (uncompressed PCM), "nel" (Nellymoser), "spx" (Speex).
const char* SoundFileExtension(uint8_t format, bool decodedAdpcm);

} // namespace tarnel

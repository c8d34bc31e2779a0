#pragma once
// CJsflWriter: the buffer of one rebuild script and the generators of every
// line that is not part of a timeline: headers, imports, document settings,
// library naming, linkage and whole button symbols. The text is appended to
// its script file in chunks, so memory stays small whatever the movie.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/SWF/timeline/rebuild_records.h"
#include "engine/core/output_files.h"

namespace tarnel {

// One script file of a run: written through the run (first write
// truncates, links refused); a failed write is remembered.
struct ScriptFile {
    ScriptFile(OutputFolderRun* r, std::filesystem::path rel) : run(r), relative(std::move(rel)) {}
    OutputFolderRun* run = nullptr;
    std::filesystem::path relative;
    bool failed = false;
    std::string error;
    bool Append(std::string_view text);
};

class CJsflWriter {
public:
    static constexpr size_t kCapacity = 20480;

    void Reset(std::string_view initialText = {});
    size_t Size() const { return buffer_.size(); }
    const std::string& Text() const { return buffer_; }
    void SetTargetFile(ScriptFile* file) { target_ = file; }
    // Appends the buffer to the target; false without one or when it fails.
    bool AppendToFile();
    // AppendToFile, then Reset.
    bool Flush();
    void Append(std::string_view text) { buffer_ += text; }

    void ResetWithHeaderA();
    void ResetWithHeaderB();
    // An import line: the file's path relative to the rebuild folder,
    // resolved against the folder the command script hands over.
    void ImportFile(const std::string& relativePath);
    void DocumentSize(int32_t width, int32_t height);
    void FrameRate(double rate);
    void BackgroundColor(uint8_t r, uint8_t g, uint8_t b);
    void NameItem(const std::string& fileName, const std::string& libraryName, int kind);
    void Linkage(const std::string& libraryName, const std::string& identifier);
    // Sound settings of frame `frame` of the current layer (button sounds).
    void SoundSettings(const SoundInfo& info, int frame);
    // A button symbol with one layer per record; "" for nothing written.
    // Returns the notes of records it skipped.
    // declared: the symbol was made ahead and is only filled.
    std::vector<std::string> ButtonSymbol(const std::vector<ButtonLayerRecord>& records, const std::string& libraryName,
                                          const Catalog& catalog, bool declared = false);
    // Empty button and sprite symbols for every one the movie defines, so
    // that a timeline may place one defined after it.
    void DeclareSymbols(const Catalog& catalog);

private:
    std::string buffer_;
    ScriptFile* target_ = nullptr;
};

// The button generator's position of a character: the centre of its bounds
// moved by the whole matrix, in pixels.
void InstanceCentre(const PixelBounds& bounds, const Matrix& m, double& x, double& y);

} // namespace tarnel

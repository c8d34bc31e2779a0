#pragma once
// The FLA rebuild driver: turns an open movie into a folder from which an
// authoring tool rebuilds an editable document. Library files go to their
// kind folders (shape/, text/, morph/, sound/, video/), every script to
// jsfl/, and rebuildcommand.jsfl runs them in order. The scripts find the
// files relative to the command script, so the folder can be moved.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/movie_document.h"

namespace tarnel {

struct FlaRebuildOptions {
    std::filesystem::path outDir;                       // absolute; its parent must exist
    std::filesystem::path templateDoc;                  // a chosen starting document, or empty
    std::vector<std::filesystem::path> templateFolders; // searched when none is chosen
    uint8_t level = 1;
    std::function<void(int)> progress; // percent, as the rebuild goes
};

struct FlaRebuildResult {
    bool ok = false;
    std::string error;                  // why it failed
    std::vector<std::string> notes;     // elements skipped, files not imported
    std::filesystem::path templateUsed; // empty: the scripts create the document
    int partCount = 0;
};

// "astemp82.dat", "astemp92.dat" or "astemp93.dat" by the movie's version
// and its ActionScript 3 flag.
std::string TemplateFileName(const MovieParser& parser);
// The XDG data folders' "tarnel/templates", most personal first.
std::vector<std::filesystem::path> TemplateFoldersFromEnvironment();
// The base name the document files are named after.
std::string MovieBaseName(const MovieDocument& doc);

// Runs the whole rebuild into options.outDir; rebuildcommand.jsfl is
// written last and only when every script was written.
FlaRebuildResult RunFlaRebuild(const MovieDocument& doc, const FlaRebuildOptions& options);

} // namespace tarnel

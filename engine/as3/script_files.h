#pragma once
// Script files of a whole movie in one folder: ActionScript 3 classes and
// ActionScript 2 classes under their package folders, the other scripts as
// MainMovie.as, sprite<ID>.as and button<ID>.as.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/movie_document.h"
#include "engine/core/output_files.h"

namespace tarnel::as3 {

// One class item's package file under the run's folder; a name another
// file of the run took (also by case) gets a suffix. `written` is relative;
// `complete` tells whether the text needed no marker.
bool WriteClassFile(OutputFolderRun& run, const ScriptItem& item, std::filesystem::path& written, bool& complete,
                    std::string& error);

struct ScriptFilesResult {
    std::vector<std::filesystem::path> written; // relative to the folder, in order
    std::vector<std::string> errors;            // one line per script that could not be written
    bool incomplete = false;                    // some text carries a marker for what could not be decompiled
};

// Every script item of a loaded movie, and the ActionScript 2 classes of
// its "__Packages" exports, into folder (which must exist).
ScriptFilesResult WriteScriptFiles(const MovieDocument& doc, const std::filesystem::path& folder);

} // namespace tarnel::as3

#pragma once
// Helpers shared by the tarnel sub-commands.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/movie_file.h"

namespace tarnel::cli {

// Thrown by a command to end with a one-line error on stderr and exit status 1.
struct CommandError {
    std::string message;
};

// Tells SWF from projector; throws CommandError for anything else.
SourceKind DetectKind(const std::string& path);

std::string SignatureName(char signature);

// Creates or truncates a file inside an output folder without following a
// link that already stands at its name, so nothing lands outside the folder.
bool WriteNoFollow(const std::filesystem::path& file, std::string_view bytes, std::string& why);

} // namespace tarnel::cli

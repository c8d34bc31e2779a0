#pragma once
// Helpers shared by the tarnel sub-commands.
#include <string>

#include "engine/core/movie_file.h"

namespace tarnel::cli {

// Thrown by a command to end with a one-line error on stderr and exit status 1.
struct CommandError {
    std::string message;
};

// Tells SWF from projector; throws CommandError for anything else.
SourceKind DetectKind(const std::string& path);

std::string SignatureName(char signature);

} // namespace tarnel::cli

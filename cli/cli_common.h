#pragma once
// Helpers shared by the tarnel sub-commands.
#include <string>

namespace tarnel::cli {

// Thrown by a command to end with a one-line error on stderr and exit status 1.
struct CommandError {
    std::string message;
};

// "none", "zlib" or "lzma" for the CompressionMethod codes 0, 1 and 2.
std::string CompressionName(int method);

// Makes the output folder (and the folders above it); throws CommandError
// when it cannot be had.
void MakeOutputFolder(const std::string& folder);

} // namespace tarnel::cli

#include "cli/cli_common.h"

#include <filesystem>

namespace tarnel::cli {

std::string CompressionName(int method) {
    switch (method) {
        case 1: return "zlib";
        case 2: return "lzma";
        default: return "none";
    }
}

void MakeOutputFolder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec)) throw CommandError{folder + ": cannot create the output folder"};
}

} // namespace tarnel::cli

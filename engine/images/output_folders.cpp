/*
 * Creates the parent folders of an output path with std::filesystem, using the error_code
 * overloads so failure comes back as false rather than as an exception.
 */
#include "engine/images/output_folders.h"

#include <filesystem>
#include <system_error>

namespace tarnel {

bool CreateMissingFolders(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (parent.empty()) return true;
    std::error_code ec;
    // A folder that already exists succeeds without any create call.
    if (std::filesystem::is_directory(parent, ec)) return true;
    std::filesystem::create_directories(parent, ec);
    // Success is judged by the folder existing afterwards, not by create_directories reporting
    // that it made something.
    return !ec && std::filesystem::is_directory(parent, ec);
}

} // namespace tarnel

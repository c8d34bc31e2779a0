#pragma once
// Folders the program works with: the temporary folder, the folder of the
// running executable, the per-user configuration folder; and temporary files
// and folders with unique names.
#include <optional>
#include <string>
#include <string_view>

namespace tarnel {

// $TMPDIR when it names an existing folder by an absolute path, else "/tmp".
std::string TempFolder();

struct TempFile {
    std::string path;
    int fd = -1; // open for reading and writing; the caller closes it
};
// A new file "<prefix>XXXXXX<suffix>" in the temporary folder, readable and
// writable by the user only. Slashes in prefix or suffix become '_', so the
// file is always created directly in that folder.
std::optional<TempFile> CreateUniqueTempFile(std::string_view prefix, std::string_view suffix = {});
// A new folder "<prefix>XXXXXX" in the temporary folder, private to the user.
std::optional<std::string> CreateUniqueTempFolder(std::string_view prefix);

// Folder of the running executable (from /proc/self/exe), or "" if unknown.
std::string ExecutableFolder();

// "$XDG_CONFIG_HOME/tarnel" ($XDG_CONFIG_HOME only when absolute), else
// "$HOME/.config/tarnel"; "" when neither is known. Not created here.
std::string UserConfigFolder();

} // namespace tarnel

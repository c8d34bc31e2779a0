#pragma once
// Writing files whose names come from a movie (class and package names) into
// a folder the user chose, so that no name can reach outside that folder.
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace tarnel {

// The relative path a dotted name becomes: one folder per part but the last,
// the last part plus `extension` as the file. Parts that are empty, "." or
// ".." refuse the name; '/', '\\', ':', NUL and control characters become
// '_'; each part is cut to 255 bytes (the file's part with its extension)
// without splitting a UTF-8 character. Returns false with the reason.
bool DottedNamePath(std::string_view dottedName, std::string_view extension, std::filesystem::path& out,
                    std::string& error);

// The path of a class file for any name, never refused: DottedNamePath's
// path when it takes the name; otherwise the part after the last dot is the
// file and the part before it one folder (none when nothing is left of it),
// each reduced to letters, digits, '_', '$', '-' and non-ASCII characters.
// `plain` tells whether the name itself gave the path.
std::filesystem::path SafeDottedNamePath(std::string_view dottedName, std::string_view extension, bool& plain);

// A run of writes into one folder (an export of several scripts).
// - Append: the first write of a file in the run truncates it, later writes
//   add to it (a second export gives the same bytes, not a doubled file).
// - WriteUnique: a name that an earlier write of the run took, also when it
//   differs only in case, gets "_2", "_3", ... before its extension.
// Folders are made as needed; a link standing where a folder or the file
// should be is refused rather than followed.
class OutputFolderRun {
public:
    explicit OutputFolderRun(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // relative must be a plain relative path (as DottedNamePath makes).
    bool Append(const std::filesystem::path& relative, std::string_view bytes, std::string& error);
    // The path written (relative to the folder) goes to `written`.
    bool WriteUnique(const std::filesystem::path& relative, std::string_view bytes, std::filesystem::path& written,
                     std::string& error);
    const std::filesystem::path& folder() const { return folder_; }

private:
    bool Write(const std::filesystem::path& relative, std::string_view bytes, bool append, std::string& error);

    std::filesystem::path folder_;
    std::set<std::string> written_; // relative paths as written
    std::set<std::string> folded_;  // the same, lower-cased
};

// Writes (creates or truncates) one file without following a link at its
// name. The folder of the path must exist.
bool WriteFileNoFollow(const std::filesystem::path& file, std::string_view bytes, std::string& error);

} // namespace tarnel

#pragma once
// Helpers shared by the tarnel sub-commands: exit statuses, the lines a
// command prints when it wrote something or read a movie only in part, and
// the file-name and file-content checks of the writing commands.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarnel::cli {

// The exit statuses of every command.
namespace exit_status {
constexpr int kDone = 0;
constexpr int kError = 1;   // nothing (or not everything asked for) was done
constexpr int kPartial = 2; // done, over a movie whose records stop early
constexpr int kUsage = 64;  // the command line itself is wrong
} // namespace exit_status

// Thrown by a command to end with a one-line error on stderr ("tarnel:
// MESSAGE") and the status.
struct CommandError {
    std::string message;
    int status = exit_status::kError;
};

// A CommandError with the usage status.
CommandError UsageError(std::string message);

// "none", "zlib" or "lzma" for the CompressionMethod codes 0, 1 and 2.
std::string CompressionName(int method);

// Makes the output folder (and the folders above it); throws CommandError
// when it cannot be had.
void MakeOutputFolder(const std::string& folder);
// The same for the folder a file is to be written into ("." for none).
void MakeFolderOf(const std::string& file);

// The success line of a writing command on stdout: "wrote PATH" or
// "wrote PATH (DETAIL)".
void PrintWrote(const std::string& path, const std::string& detail = {});
// "tarnel: PATH: warning: TEXT" on stderr.
void PrintWarning(const std::string& path, const std::string& text);

// How the walk over a movie's records ended.
struct WalkEnd {
    bool partial = false;  // a timeline (main or a sprite's) stopped before its end
    size_t offset = 0;     // where the first such stop happened
    std::string reason;    // why, for a person
    size_t moreFaults = 0; // further timelines that stopped early
};
// The one warning line of a partial walk; returns kPartial (kDone when the
// walk was whole, and then prints nothing).
int WarnIfPartial(const std::string& path, const WalkEnd& walk);

// The extension of a path, lower case, without the dot ("" for none).
std::string ExtensionOf(const std::string& path);
// What a file holds, from its first bytes: "PNG", "JPEG", "BMP", "GIF", "WAV",
// "MP3", "FLV", "SWF", or "" when unknown.
std::string ContentKind(const std::vector<uint8_t>& head);
// The first bytes of a file (none when it cannot be read).
std::vector<uint8_t> FileHead(const std::string& path, size_t count = 16);
// "12.3 KB" style sizes for success lines.
std::string SizeText(uint64_t bytes);

} // namespace tarnel::cli

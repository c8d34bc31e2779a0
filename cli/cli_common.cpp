/*
 * Shared command helpers: error values, output folders, the stdout and stderr message lines, and
 * guessing a file's kind from its extension or first bytes. The folder helpers throw CommandError,
 * while WarnIfPartial reports through the exit status it returns.
 */
#include "cli/cli_common.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace tarnel::cli {

CommandError UsageError(std::string message) { return {std::move(message), exit_status::kUsage}; }

std::string CompressionName(int method) {
    switch (method) {
        case 1: return "zlib";
        case 2: return "lzma";
        default: return "none";
    }
}

// The creation error is ignored and is_directory decides: an existing folder passes, and a path
// held by a plain file throws.
void MakeOutputFolder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec)) throw CommandError{folder + ": cannot create the output folder"};
}

void MakeFolderOf(const std::string& file) {
    const std::filesystem::path p(file);
    // A bare name like "out.svg" has no parent, so the current folder is checked.
    MakeOutputFolder(p.has_parent_path() ? p.parent_path().string() : ".");
}

void PrintWrote(const std::string& path, const std::string& detail) {
    if (detail.empty()) std::printf("wrote %s\n", path.c_str());
    else std::printf("wrote %s (%s)\n", path.c_str(), detail.c_str());
}

void PrintWarning(const std::string& path, const std::string& text) {
    std::fprintf(stderr, "tarnel: %s: warning: %s\n", path.c_str(), text.c_str());
}

// Offset 120, reason "bad tag" and two more faults give "records stop early at offset 120: bad tag
// (and 2 more timelines cut short)" plus the exit-status note.
int WarnIfPartial(const std::string& path, const WalkEnd& walk) {
    if (!walk.partial) return exit_status::kDone;
    std::string text = "records stop early at offset " + std::to_string(walk.offset) + ": " + walk.reason;
    if (walk.moreFaults > 0) text += " (and " + std::to_string(walk.moreFaults) + " more timelines cut short)";
    PrintWarning(path, text + "; the output covers what was read (exit status 2)");
    return exit_status::kPartial;
}

// Lower-cased without the dot: "Pic.PNG" gives "png" and "a.tar.gz" gives "gz".
std::string ExtensionOf(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    if (!ext.empty()) ext.erase(0, 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

std::string ContentKind(const std::vector<uint8_t>& h) {
    auto starts = [&h](std::initializer_list<uint8_t> magic) {
        if (h.size() < magic.size()) return false;
        size_t i = 0;
        for (uint8_t b : magic)
            if (h[i++] != b) return false;
        return true;
    };
    if (starts({0x89, 'P', 'N', 'G'})) return "PNG";
    if (starts({0xFF, 0xD8, 0xFF})) return "JPEG";
    if (starts({'B', 'M'})) return "BMP";
    if (starts({'G', 'I', 'F', '8'})) return "GIF";
    if (starts({'R', 'I', 'F', 'F'}) && h.size() >= 12 && h[8] == 'W' && h[9] == 'A' && h[10] == 'V' && h[11] == 'E')
        return "WAV";
    // An ID3 tag, or an MPEG frame sync (0xFF, then a byte whose three high bits are set).
    if (starts({'I', 'D', '3'}) || (h.size() >= 2 && h[0] == 0xFF && (h[1] & 0xE0) == 0xE0)) return "MP3";
    if (starts({'F', 'L', 'V'})) return "FLV";
    // F, C and Z open uncompressed, zlib and lzma movies; all three count as SWF.
    if (h.size() >= 3 && (h[0] == 'F' || h[0] == 'C' || h[0] == 'Z') && h[1] == 'W' && h[2] == 'S') return "SWF";
    return "";
}

std::vector<uint8_t> FileHead(const std::string& path, size_t count) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> head(count);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(count));
    // Shrunk to what was read: a short file gives fewer bytes, and an unreadable one gives none.
    head.resize(static_cast<size_t>(in.gcount()));
    return head;
}

// Binary units: 1536 gives "1.5 KB", 1024 gives "1.0 KB", and 1023 gives "1023 bytes".
std::string SizeText(uint64_t bytes) {
    char buf[32];
    if (bytes < 1024) std::snprintf(buf, sizeof buf, "%llu bytes", static_cast<unsigned long long>(bytes));
    else if (bytes < 1024 * 1024) std::snprintf(buf, sizeof buf, "%.1f KB", static_cast<double>(bytes) / 1024);
    else std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / (1024 * 1024));
    return buf;
}

} // namespace tarnel::cli

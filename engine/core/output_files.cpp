/*
 * Turns dotted names into relative file paths and writes files below one output folder without
 * following links or leaving that folder. DottedNamePath makes each dot-separated part a folder,
 * and SafeDottedNamePath falls back to a stricter two-level form when it fails. OutputFolderRun
 * checks every relative path, creates its folders, then writes. It records what this run wrote,
 * both exactly and lower-cased, so Append can keep adding to a file it created and WriteUnique can
 * avoid names that differ only in case.
 */
#include "engine/core/output_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnel {
namespace {

// The per-name byte limit of common file systems, applied to each path component.
constexpr size_t kMaxNameBytes = 255;

// Cuts text to at most `limit` bytes without leaving half a UTF-8 character.
std::string CutUtf8(std::string text, size_t limit) {
    if (text.size() <= limit) return text;
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

std::string CleanPart(std::string_view part) {
    std::string out;
    out.reserve(part.size());
    for (unsigned char c : part) {
        // Each byte maps to exactly one output byte, so the length stays the same; separators,
        // colons, control bytes and DEL become '_'.
        const bool bad = c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7F;
        out += bad ? '_' : static_cast<char>(c);
    }
    return out;
}

// Letters, digits, '_', '$', '-' and non-ASCII bytes kept, every other run
// of bytes one '_', none at either end: a name no file system reads as a path.
std::string SafePart(std::string_view part) {
    std::string out;
    for (unsigned char c : part) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                          c == '$' || c == '-' || c >= 0x80;
        if (keep) out += static_cast<char>(c);
        else if (!out.empty() && out.back() != '_') out += '_';
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out;
}

std::string Lower(std::string s) {
    for (char& c : s) {
        // ASCII only; non-ASCII bytes stay unchanged.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

bool IsPlainRelative(const std::filesystem::path& p) {
    // Refuses empty and absolute paths and any "." or ".." or empty component, such as the one a
    // trailing slash leaves.
    if (p.empty() || p.is_absolute()) return false;
    for (const auto& part : p) {
        if (part == ".." || part == "." || part.empty()) return false;
    }
    return true;
}

// Makes each folder of `relative` below `root`, refusing anything that is
// not a real folder (a link included).
bool MakeFolders(const std::filesystem::path& root, const std::filesystem::path& relative, std::string& error) {
    std::filesystem::path at = root;
    for (const auto& part : relative.parent_path()) {
        at /= part;
        struct stat st {};
        // lstat does not follow links, so an existing link is refused even when it leads to a
        // folder. EEXIST is tolerated for a folder made between the check and mkdir.
        if (::lstat(at.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) {
                error = "not a folder: " + at.string();
                return false;
            }
            continue;
        }
        if (::mkdir(at.c_str(), 0755) != 0 && errno != EEXIST) {
            error = "cannot create folder " + at.string() + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

bool WriteFd(const std::filesystem::path& file, std::string_view bytes, int flags, std::string& error) {
    // O_NOFOLLOW makes the open fail when the final component is a link; flags adds O_TRUNC or
    // O_APPEND.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | flags, 0644);
    if (fd < 0) {
        error = "cannot write " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "cannot write " + file.string() + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) {
        error = "cannot write " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

bool DottedNamePath(std::string_view dottedName, std::string_view extension, std::filesystem::path& out,
                    std::string& error) {
    // Cleared first so that a failure returns an empty path.
    out.clear();
    std::filesystem::path result;
    size_t start = 0;
    while (true) {
        const size_t dot = dottedName.find('.', start);
        const bool last = dot == std::string_view::npos;
        const std::string_view part = dottedName.substr(start, last ? std::string_view::npos : dot - start);
        // A leading, trailing or doubled dot gives an empty part and fails, for example "a..b".
        if (part.empty()) {
            error = "empty part in the name \"" + std::string(dottedName) + "\"";
            return false;
        }
        std::string clean = CleanPart(part);
        if (last) {
            // Leaves room for the extension: ".as" allows 252 bytes for the name. The min keeps
            // the budget at 1 byte or more, however long the extension is.
            clean = CutUtf8(std::move(clean), kMaxNameBytes - std::min(extension.size(), kMaxNameBytes - 1));
            clean += extension;
        } else {
            clean = CutUtf8(std::move(clean), kMaxNameBytes);
        }
        result /= clean;
        if (last) break;
        start = dot + 1;
    }
    out = std::move(result);
    return true;
}

std::filesystem::path SafeDottedNamePath(std::string_view dottedName, std::string_view extension, bool& plain) {
    std::filesystem::path out;
    std::string error;
    // plain tells the caller whether the strict form worked.
    plain = DottedNamePath(dottedName, extension, out, error);
    if (plain) return out;
    // The fallback splits only at the last dot: "a..b.C" gives package "a..b", folder "a_b", and
    // file "C" plus the extension.
    const size_t dot = dottedName.rfind('.');
    const std::string_view package = dot == std::string_view::npos ? std::string_view() : dottedName.substr(0, dot);
    const std::string_view name = dot == std::string_view::npos ? dottedName : dottedName.substr(dot + 1);
    const std::string folder = SafePart(package);
    if (!folder.empty()) out /= CutUtf8(folder, kMaxNameBytes);
    std::string file = SafePart(name);
    // A name with no usable bytes still gets a file name.
    if (file.empty()) file = "_";
    out /= CutUtf8(std::move(file), kMaxNameBytes - std::min(extension.size(), kMaxNameBytes - 1)) +
           std::string(extension);
    return out;
}

bool WriteFileNoFollow(const std::filesystem::path& file, std::string_view bytes, std::string& error) {
    return WriteFd(file, bytes, O_TRUNC, error);
}

bool OutputFolderRun::Write(const std::filesystem::path& relative, std::string_view bytes, bool append,
                            std::string& error) {
    if (!IsPlainRelative(relative)) {
        error = "refused path outside the output folder: " + relative.string();
        return false;
    }
    struct stat st {};
    // stat follows links for the output folder itself; only the parts below it are refused as
    // links.
    if (::stat(folder_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "output folder missing: " + folder_.string();
        return false;
    }
    if (!MakeFolders(folder_, relative, error)) return false;
    return WriteFd(folder_ / relative, bytes, append ? O_APPEND : O_TRUNC, error);
}

bool OutputFolderRun::Append(const std::filesystem::path& relative, std::string_view bytes, std::string& error) {
    const std::string key = relative.generic_string();
    // The first write in this run truncates and later ones append. The key is the generic form so
    // separators compare the same, and it is recorded only after a successful write.
    const bool first = written_.count(key) == 0;
    if (!Write(relative, bytes, !first, error)) return false;
    written_.insert(key);
    folded_.insert(Lower(key));
    return true;
}

bool OutputFolderRun::WriteUnique(const std::filesystem::path& relative, std::string_view bytes,
                                  std::filesystem::path& written, std::string& error) {
    std::filesystem::path candidate = relative;
    const std::string stem = relative.stem().string(), ext = relative.extension().string();
    // Tries _2, _3 and so on until the lower-cased name is unseen: with "foo.as" written, "Foo.as"
    // becomes "Foo_2.as". Only names this run recorded are checked, and the stem is cut to leave
    // 12 bytes for the "_" and the number.
    for (int n = 2; folded_.count(Lower(candidate.generic_string())) != 0; ++n) {
        candidate =
            relative.parent_path() / (CutUtf8(stem, kMaxNameBytes - ext.size() - 12) + "_" + std::to_string(n) + ext);
    }
    if (!Write(candidate, bytes, false, error)) return false;
    written_.insert(candidate.generic_string());
    folded_.insert(Lower(candidate.generic_string()));
    written = candidate;
    return true;
}

} // namespace tarnel

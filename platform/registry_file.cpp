/*
 * Keeps the per-user registry in memory as keys holding named string values, and reads and writes
 * it as an INI-like text file. Load parses section headers into keys and unescapes each value,
 * while Save escapes values and writes the whole map to a temporary file that is synced and then
 * renamed over the target. Keys and value names are ordered and matched through CaseLess, so
 * lookups ignore ASCII letter case. RegistryLock serializes editors with an exclusive flock on a
 * ".lock" file beside the registry, and an editor holds it from Load through Save.
 */
#include "platform/registry_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system_paths.h"

namespace tarnel {
namespace {

// Load refuses larger files before reading them: 16 << 20 is 16,777,216 bytes.
constexpr uintmax_t kMaxFileSize = 16u << 20;

// Only A to Z are folded, so the bytes of UTF-8 sequences compare unchanged.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Doubling backslashes first lets Unescape tell a literal backslash from an escape, so C:\x is
// stored as C:\\x and a line break becomes backslash followed by n, keeping each value on one
// line.
std::string Escape(std::string_view v) {
    std::string out;
    for (char c : v) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

// Reverses Escape and returns false for a lone trailing backslash or for any escape other than \\,
// \n or \r; Load reports that as a malformed line.
bool Unescape(std::string_view v, std::string& out) {
    out.clear();
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '\\') {
            out += v[i];
            continue;
        }
        if (++i == v.size()) return false;
        switch (v[i]) {
            case '\\': out += '\\'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            default: return false;
        }
    }
    return true;
}

// Creates each missing folder of an absolute path, private to the user.
bool MakeFolders(const std::string& folder) {
    // Stops at every '/' after the first character and at the end, so for "/a/b" it runs mkdir on
    // "/a" and then on "/a/b"; a part that already exists (EEXIST) is accepted.
    for (size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos != folder.size() && folder[pos] != '/') continue;
        std::string part = folder.substr(0, pos);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    // EEXIST is also returned when a file of that name exists, so the final stat confirms the path
    // is a folder.
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A path directly under the root, such as "/x", yields "/".
std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

// Compares case-folded characters up to the shorter length and then puts the shorter string first,
// so "clsid" equals "CLSID" and "ab" sorts before "ABC". is_transparent lets find take a
// string_view without building a std::string.
bool RegistryFile::CaseLess::operator()(std::string_view a, std::string_view b) const {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char x = LowerAscii(a[i]), y = LowerAscii(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

std::string RegistryFile::DefaultPath() {
    std::string folder = UserConfigFolder();
    // An empty result means no config folder is known, and callers must check for it.
    return folder.empty() ? std::string() : folder + "/registry.ini";
}

bool RegistryFile::Load(const std::string& path, std::string* error) {
    // Clearing first means a successful Load never merges into earlier content.
    keys_.clear();
    auto fail = [&](const std::string& why) {
        keys_.clear();
        if (error) *error = path + ": " + why;
        return false;
    };
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        // A missing file is an empty registry, not an error.
        if (errno == ENOENT) return true;
        return fail(std::strerror(errno));
    }
    if (!S_ISREG(st.st_mode)) return fail("not a regular file");
    if (static_cast<uintmax_t>(st.st_size) > kMaxFileSize) return fail("file too large");
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot be read");
    std::string line, value;
    Values* current = nullptr;
    for (int number = 1; std::getline(in, line); ++number) {
        // Dropping a trailing CR makes files with CRLF line ends parse the same as LF files.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // A header needs at least one character between the brackets; "[]" falls through and fails
        // as a malformed line.
        if (line.front() == '[' && line.back() == ']' && line.size() > 2) {
            // operator[] creates the key, so a header with no values still makes a key, and a
            // repeated header (in any letter case) adds to the same key.
            current = &keys_[line.substr(1, line.size() - 2)];
            continue;
        }
        // Splits at the first '=', so values may contain '=' but names cannot. A value line before
        // any header, a line without '=', or an empty name fails. A later duplicate name
        // overwrites the earlier one.
        size_t eq = line.find('=');
        if (!current || eq == std::string::npos || eq == 0 || !Unescape(std::string_view(line).substr(eq + 1), value))
            return fail("malformed line " + std::to_string(number));
        (*current)[line.substr(0, eq)] = value;
    }
    // Only bad() counts as a failure; the eof and fail state left after the last line is the
    // normal end of the loop.
    if (in.bad()) return fail("read error");
    return true;
}

bool RegistryFile::Save(const std::string& path, std::string* error) const {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    if (keys_.empty()) {
        // When there is nothing to save the file is deleted, and a file that is already missing
        // counts as success.
        if (unlink(path.c_str()) != 0 && errno != ENOENT) return fail(std::strerror(errno));
        return true;
    }
    std::ostringstream text;
    // Load skips this header line because it starts with '#'.
    text << "# Per-user class registry of Tarnel servers, written by their registration.\n";
    for (const auto& [key, values] : keys_) {
        text << '[' << key << "]\n";
        // Keys and names are written unescaped; SetValue already refused the characters that would
        // break them on reading back.
        for (const auto& [name, value] : values) text << name << '=' << Escape(value) << '\n';
        text << '\n';
    }
    const std::string folder = FolderOf(path);
    if (!MakeFolders(folder)) return fail("cannot create its folder");
    // mkostemp replaces XXXXXX with a unique suffix and creates the file with owner-only
    // permissions in the target's own folder, so the rename stays on one filesystem.
    std::string temp = path + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    const std::string data = text.str();
    size_t done = 0;
    // Loops because write may store only part of the data. EINTR retries, while zero or any other
    // error stops with done short of the size.
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // fsync runs before the rename so the new content is on disk before it replaces the old file.
    bool ok = done == data.size() && fsync(fd) == 0;
    // close always runs, and a close failure also fails the save.
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
        // On any failure the temporary file is removed and the old file stays as it was.
        unlink(temp.c_str());
        return fail("cannot be written");
    }
    return true;
}

std::optional<std::string> RegistryFile::Value(std::string_view key, std::string_view name) const {
    auto k = keys_.find(key);
    if (k == keys_.end()) return std::nullopt;
    auto v = k->second.find(name);
    if (v == k->second.end()) return std::nullopt;
    return v->second;
}

bool RegistryFile::SetValue(std::string_view key, std::string_view name, std::string_view value) {
    // These refusals match what Load can parse back: a key with brackets or line breaks could not
    // be read again as a section header.
    if (key.empty() || HasLineBreak(key) || key.find_first_of("[]") != std::string_view::npos) return false;
    // A name starting with '#' or '[' would be read back as a comment or a header.
    if (name.empty() || HasLineBreak(name) || name.find('=') != std::string_view::npos || name[0] == '#' ||
        name[0] == '[')
        return false;
    // Creates the key if it is missing. A name that already exists in another letter case keeps
    // its stored spelling and takes the new value.
    keys_[std::string(key)][std::string(name)] = std::string(value);
    return true;
}

bool RegistryFile::HasKey(std::string_view key) const { return keys_.find(key) != keys_.end(); }

void RegistryFile::RemoveKey(std::string_view key) {
    auto k = keys_.find(key);
    // Removing a key that is not there does nothing.
    if (k != keys_.end()) keys_.erase(k);
}

RegistryLock::RegistryLock(const std::string& registryPath) {
    // With no path, or a folder that cannot be made, fd_ stays -1 and Held() reports false.
    if (registryPath.empty() || !MakeFolders(FolderOf(registryPath))) return;
    // O_CREAT makes the lock file the first time; flock with LOCK_EX then blocks until any other
    // holder releases the lock.
    fd_ = open((registryPath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
        close(fd_);
        fd_ = -1;
    }
}

RegistryLock::~RegistryLock() {
    if (fd_ >= 0) close(fd_); // closing lets the lock go
}

} // namespace tarnel

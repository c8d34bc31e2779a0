/*
 * Derives the program's folders from environment variables and /proc/self/exe, and creates
 * uniquely named temporary files and folders with mkostemps and mkdtemp inside TempFolder().
 */
#include "platform/system_paths.h"

#include <climits>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnel {
namespace {

bool IsAbsoluteFolder(const char* path) {
    struct stat st;
    return path && path[0] == '/' && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Replaces '/' and NUL so a name part can neither add folder levels nor end the C string early;
// "a/b" becomes "a_b".
std::string SafeNamePart(std::string_view part) {
    std::string s(part);
    for (char& c : s)
        if (c == '/' || c == '\0') c = '_';
    return s;
}

} // namespace

std::string TempFolder() {
    const char* env = std::getenv("TMPDIR");
    std::string folder = IsAbsoluteFolder(env) ? env : "/tmp";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::optional<TempFile> CreateUniqueTempFile(std::string_view prefix, std::string_view suffix) {
    std::string safeSuffix = SafeNamePart(suffix);
    std::string path = TempFolder() + "/" + SafeNamePart(prefix) + "XXXXXX" + safeSuffix;
    // Passing the suffix length tells mkostemps where the XXXXXX end, so the suffix stays after
    // the random part.
    int fd = mkostemps(path.data(), static_cast<int>(safeSuffix.size()), O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    return TempFile{path, fd};
}

std::optional<std::string> CreateUniqueTempFolder(std::string_view prefix) {
    std::string path = TempFolder() + "/" + SafeNamePart(prefix) + "XXXXXX";
    if (!mkdtemp(path.data())) return std::nullopt;
    return path;
}

std::string ExecutableFolder() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string path(buf, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    // An executable directly under the root gives "/".
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string UserConfigFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored and HOME is used instead.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/tarnel";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config/tarnel";
    return {};
}

} // namespace tarnel

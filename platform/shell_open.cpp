/*
 * Opens a target with xdg-open. The target is checked as an allowed URL or resolved as an existing
 * path, the opener is found on PATH, and a double fork lets the caller wait only for an
 * intermediate child that exits at once.
 */
#include "platform/shell_open.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnel {
namespace {

bool IsAllowedUrl(std::string_view s) {
    for (std::string_view scheme : {"http://", "https://", "file://", "mailto:"}) {
        if (s.size() > scheme.size()) {
            bool same = true;
            for (size_t i = 0; i < scheme.size() && same; ++i) same = (s[i] | 0x20) == scheme[i] || s[i] == scheme[i];
            if (same) return true;
        }
    }
    return false;
}

// Looked up before forking: between fork and exec only async-signal-safe
// calls are allowed in a threaded program.
std::string FindOnPath(const char* program) {
    const char* path = std::getenv("PATH");
    // Uses a fixed list when PATH is unset or empty.
    std::string_view dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty()) {
        size_t colon = dirs.find(':');
        std::string_view dir = dirs.substr(0, colon);
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        // Empty entries, which would mean the current folder, and relative entries are skipped.
        if (dir.empty() || dir[0] != '/') continue;
        std::string candidate = std::string(dir) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

} // namespace

bool OpenInDesktopShell(const std::string& target) {
    // An embedded NUL would cut short the C string that realpath and execv see.
    if (target.empty() || target.find('\0') != std::string::npos) return false;
    std::string argument;
    if (IsAllowedUrl(target)) {
        argument = target;
    } else {
        char resolved[PATH_MAX];
        // realpath fails for a path that does not exist, which refuses the target.
        if (!realpath(target.c_str(), resolved)) return false;
        argument = resolved; // absolute, so it can never read as an option
    }
    const std::string opener = FindOnPath("xdg-open");
    if (opener.empty()) return false;
    // argv is built before forking so the children do no allocation.
    std::vector<char*> argv = {const_cast<char*>(opener.c_str()), const_cast<char*>(argument.c_str()), nullptr};

    // Fork twice so the opener is adopted by init and never left a zombie.
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        pid_t grandchild = fork();
        if (grandchild == 0) {
            execv(argv[0], argv.data());
            _exit(127);
        }
        // The intermediate child's status reports only whether the second fork worked; whether
        // exec succeeded is never seen here.
        _exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    // True means the opener process was started, not that it opened the target.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace tarnel

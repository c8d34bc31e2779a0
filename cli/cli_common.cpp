#include "cli/cli_common.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnel::cli {

SourceKind DetectKind(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw CommandError{path + ": no such file"};
    if (!S_ISREG(st.st_mode)) throw CommandError{path + ": not a regular file"};
    int err = 0;
    switch (CheckFileKind(path, &err)) {
        case 1: return SourceKind::Swf;
        case 2: return SourceKind::Projector;
        default: break;
    }
    // Say why a file that looks like a movie is still refused.
    MovieImage image;
    LoadStatus load = LoadMovieImage(path, SourceKind::Swf, image);
    if (!load && load.reason.find("file length") != std::string::npos) throw CommandError{path + ": " + load.reason};
    throw CommandError{path + ": not a movie (no SWF header and no projector trailer)"};
}

std::string SignatureName(char signature) {
    switch (signature) {
        case 'C': return "zlib";
        case 'Z': return "lzma";
        default: return "none";
    }
}

bool WriteNoFollow(const std::filesystem::path& file, std::string_view bytes, std::string& why) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why = std::strerror(errno);
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace tarnel::cli

#include "cli/cli_common.h"

#include <sys/stat.h>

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

} // namespace tarnel::cli

// The projector stub: a movie appended to this program (followed by the
// marker and its length) is what it carries. Until a player exists it tells
// what it holds, or writes the movie out.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/byte_source.h"
#include "engine/core/movie_file.h"
#include "engine/core/movie_save.h"

using namespace tarnel;

int main(int argc, char** argv) {
    // Only two forms are accepted: no arguments, which prints the header, or --extract with one
    // output path. Anything else exits with code 2.
    const bool extract = argc == 3 && std::strcmp(argv[1], "--extract") == 0;
    if (!(argc == 1 || extract)) {
        std::fprintf(stderr, "usage: %s [--extract OUT.swf]\n", argv[0]);
        return 2;
    }
    std::vector<uint8_t> self;
    // The program reads its own file through the Linux /proc link, since the movie is appended to
    // it.
    if (!ReadWholeFile("/proc/self/exe", self)) {
        std::fprintf(stderr, "cannot read the program file\n");
        return 1;
    }
    MemorySource src(self.data(), self.size());
    SwfLocation loc;
    // Every failure after the usage check exits with code 1.
    if (Status st = LocateSwf(src, SourceKind::Projector, loc); !st) {
        std::fprintf(stderr, "no movie is attached to this program: %s\n", st.message.c_str());
        return 1;
    }
    if (extract) {
        // The movie's bytes are copied exactly as stored, loc.storedSize bytes from loc.offset,
        // without reading its header.
        std::vector<uint8_t> swf(self.begin() + static_cast<std::ptrdiff_t>(loc.offset),
                                 self.begin() + static_cast<std::ptrdiff_t>(loc.offset + loc.storedSize));
        if (Status st = WriteFileReplacing(argv[2], swf); !st) {
            std::fprintf(stderr, "%s\n", st.message.c_str());
            return 1;
        }
        return 0;
    }
    MovieHeaderInfo info;
    // Without --extract, the header is read from the same in-memory copy of the program.
    if (Status st = ReadHeaderInfo(src, SourceKind::Projector, info); !st) {
        std::fprintf(stderr, "the attached movie cannot be read: %s\n", st.message.c_str());
        return 1;
    }
    // Width and height are printed as the differences between the frame rectangle's bounds.
    std::printf(
        "signature   %c\nversion     %u\nfile length %u\nframe size  %d x %d pixels\nframe rate  %g\n"
        "frame count %u\nbackground  #%02X%02X%02X\n",
        info.signature, info.version, info.fileLength, info.xmax - info.xmin, info.ymax - info.ymin,
        static_cast<double>(info.frameRate), info.frameCount, info.backgroundR, info.backgroundG, info.backgroundB);
    return 0;
}

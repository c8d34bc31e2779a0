#include "cli/commands.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/cli_common.h"

namespace tarnel::cli {

int RunInfo(const std::string& path, bool json) {
    SourceKind kind = DetectKind(path);
    MovieHeaderInfo h;
    if (LoadStatus st = ReadHeaderInfo(path, kind, h); !st) throw CommandError{path + ": " + st.reason};
    char bg[8];
    std::snprintf(bg, sizeof bg, "#%02X%02X%02X", h.backgroundR, h.backgroundG, h.backgroundB);
    if (json) {
        nlohmann::json j = {
            {"source", kind == SourceKind::Projector ? "projector" : "swf"},
            {"version", h.version},
            {"compression", SignatureName(h.signature)},
            {"fileLength", h.fileLength},
            {"frameSize", {{"xmin", h.xmin}, {"xmax", h.xmax}, {"ymin", h.ymin}, {"ymax", h.ymax},
                           {"width", h.xmax - h.xmin}, {"height", h.ymax - h.ymin}}},
            {"frameRate", h.frameRate},
            {"frameCount", h.frameCount},
            {"background", bg},
        };
        std::printf("%s\n", j.dump(2).c_str());
        return 0;
    }
    std::printf("source:      %s\n", kind == SourceKind::Projector ? "projector" : "swf");
    std::printf("version:     %u\n", h.version);
    std::printf("compression: %s\n", SignatureName(h.signature).c_str());
    std::printf("file length: %u\n", h.fileLength);
    std::printf("frame size:  %d x %d px (x %d..%d, y %d..%d)\n", h.xmax - h.xmin, h.ymax - h.ymin,
                h.xmin, h.xmax, h.ymin, h.ymax);
    std::printf("frame rate:  %g\n", h.frameRate);
    std::printf("frame count: %u\n", h.frameCount);
    std::printf("background:  %s\n", bg);
    return 0;
}

} // namespace tarnel::cli

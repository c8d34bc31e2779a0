/*
 * Prints a movie's header fields, as indented JSON or as aligned text, from the engine's header
 * read and its extension interface. The getters are called after ReadHeaderInfo without checking
 * each result. ThrowIfErrors afterwards turns any error event they raised into the command's
 * error. Both output paths end with WalkStatus, whose result is the exit code.
 */
#include "cli/commands.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/cli_common.h"
#include "cli/engine_client.h"
#include "cli/record_walk.h"

namespace tarnel::cli {

int RunInfo(const std::string& path, bool json) {
    EngineClient engine;
    // A MovieKind of 2 is reported as a projector; any other value is reported as a plain swf.
    const bool projector = engine.MovieKind(path) == 2;
    Bstr bpath = Bstr::FromUtf8(path);
    if (engine->ReadHeaderInfo(bpath.Get()) != S_OK) engine.ThrowIfErrors(path);
    uint8_t version = 0;
    uint32_t fileLength = 0, background = 0;
    int32_t width = 0, height = 0, frameCount = 0;
    float frameRate = 0;
    engine->get_SWFVersion(&version);
    engine->get_SWFDataSize(&fileLength);
    engine->get_MovieWidth(&width);
    engine->get_MovieHeight(&height);
    engine->get_FrameRate(&frameRate);
    engine->get_FrameCount(&frameCount);
    engine->get_BackgroundColor(&background);
    uint8_t compression = 0;
    int32_t xmin = 0, ymin = 0;
    engine.Ext()->get_CompressionMethod(&compression);
    engine.Ext()->get_MovieXmin(&xmin);
    engine.Ext()->get_MovieYmin(&ymin);
    engine.ThrowIfErrors(path);
    // The frame size comes back as an origin plus width and height, so the far edges are derived:
    // xmin 0 and width 550 give xmax 550.
    const int32_t xmax = xmin + width, ymax = ymin + height;
    char bg[8];
    // The low byte is printed first, as red, so 0x00336699 prints as #996633. bg holds those 7
    // characters plus the terminator.
    std::snprintf(bg, sizeof bg, "#%02X%02X%02X", background & 0xff, (background >> 8) & 0xff,
                  (background >> 16) & 0xff);
    if (json) {
        nlohmann::json j = {
            {"source", projector ? "projector" : "swf"},
            {"version", version},
            {"compression", CompressionName(compression)},
            {"fileLength", fileLength},
            {"frameSize",
             {{"xmin", xmin}, {"xmax", xmax}, {"ymin", ymin}, {"ymax", ymax}, {"width", width}, {"height", height}}},
            {"frameRate", frameRate},
            {"frameCount", frameCount},
            {"background", bg},
        };
        std::printf("%s\n", j.dump(2).c_str());
        return WalkStatus(engine, path);
    }
    std::printf("source:      %s\n", projector ? "projector" : "swf");
    std::printf("version:     %u\n", version);
    std::printf("compression: %s\n", CompressionName(compression).c_str());
    std::printf("file length: %u bytes (uncompressed)\n", fileLength);
    std::printf("frame size:  %d x %d px (x %d..%d, y %d..%d)\n", width, height, xmin, xmax, ymin, ymax);
    std::printf("frame rate:  %g per second\n", frameRate);
    std::printf("frame count: %d\n", frameCount);
    std::printf("background:  %s\n", bg);
    // The records are walked too, so a movie cut short says so here.
    return WalkStatus(engine, path);
}

} // namespace tarnel::cli

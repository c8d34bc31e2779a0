// tarnel swf: one item of a movie as a small playable SWF file.
#include <cstdio>

#include "cli/catalog_load.h"
#include "cli/cli_common.h"
#include "cli/commands.h"
#include "engine/export/standalone_swf.h"

namespace tarnel::cli {

// Maps the kind word to a list number and checks the flags, then builds the SWF either from one
// frame of a sprite or from one item of a list.
int RunSwf(const std::string& path, const std::string& kind, long index, const std::string& out, long spriteId) {
    static const struct {
        const char* name;
        int list;
    } kLists[] = {{"image", KindImage}, {"shape", KindShape},   {"morph", KindMorph},   {"sound", KindSound},
                  {"video", KindVideo}, {"font", KindFont},     {"text", KindText},     {"button", KindButton},
                  {"sprite", KindSprite}, {"frame", kSwfFrameList}, {"other", kSwfOtherList}};
    int list = -1;
    // There is no break, but the names differ, so at most one entry matches; list stays -1 when
    // none does.
    for (const auto& l : kLists)
        if (kind == l.name) list = l.list;
    if (list < 0) throw CommandError{"unknown kind \"" + kind + "\" (image, shape, morph, sound, video, font, text, "
                                     "button, sprite, frame or other)"};
    if (index < 0) throw CommandError{"index must be 0 or more"};
    // --sprite is accepted only with kind frame.
    if (spriteId >= 0 && list != kSwfFrameList) throw CommandError{"--sprite goes with the kind frame"};
    if (spriteId > 0xffff) throw CommandError{"--sprite must be a character id (0 to 65535)"};

    std::unique_ptr<MovieDocument> doc = LoadCatalog(path);
    SwfExportResult r;
    if (spriteId >= 0) {
        // index + 1 is passed as the frame number, so the test keeps that sum within 16 bits:
        // index 65534 gives frame 65535.
        if (index >= 0xffff) throw CommandError{"frame index out of range"};
        r = ExportFrameSwf(*doc, static_cast<uint16_t>(spriteId), static_cast<uint32_t>(index + 1), out);
    } else {
        // Without --sprite, kind frame also comes here, with kSwfFrameList as the list.
        r = ExportItemSwf(*doc, list, static_cast<size_t>(index), out);
    }
    if (!r) throw CommandError{path + ": " + kind + " " + std::to_string(index) + ": " + r.message};
    // On success only the output path is printed.
    std::printf("%s\n", out.c_str());
    return 0;
}

} // namespace tarnel::cli

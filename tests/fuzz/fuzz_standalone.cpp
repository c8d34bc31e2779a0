// Single-item SWF files: a record input, each of whose items (and frames of
// the main timeline and of sprites) becomes a small movie. What the writer
// makes must load again.
#include "engine/export/standalone_swf.h"
#include "fuzz/fuzz_support.h"

using namespace tarnel;

namespace {

// Enough items of each list to reach every writer without making one input slow.
constexpr size_t kItemsPerList = 8;

size_t ListSize(const Catalog& c, int list) {
    switch (list) {
        case KindImage: return c.images.size();
        case KindShape: return c.shapes.size();
        case KindMorph: return c.morphs.size();
        case KindSound: return c.sounds.size();
        case KindVideo: return c.videos.size();
        case KindFont: return c.fonts.size();
        case KindText: return c.texts.size();
        case KindButton: return c.buttons.size();
        case KindSprite: return c.sprites.size();
        case kSwfFrameList: return c.frames.size();
        case kSwfOtherList: return c.others.size();
        default: return 0;
    }
}

void MustLoad(const std::vector<uint8_t>& swf) {
    if (!fuzz::LoadMovieBytes(swf, SourceKind::Swf)) __builtin_trap(); // a written movie that does not load
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto doc = fuzz::LoadRecordInput(fuzz::Bytes(data, size));
    if (!doc) return 0;
    const MovieParser& p = *doc->parser;
    const Catalog& c = p.catalog;
    std::vector<uint8_t> out;
    for (int list : {1, 2, 3, 4, 5, 6, 7, 8, 9, int{kSwfFrameList}, int{kSwfOtherList}}) {
        const size_t n = std::min(ListSize(c, list), kItemsPerList);
        for (size_t i = 0; i < n; ++i) {
            out.clear();
            if (BuildItemSwf(p, list, i, out) && !out.empty()) MustLoad(out);
        }
    }
    for (size_t s = 0; s < std::min(c.sprites.size(), kItemsPerList); ++s) {
        out.clear();
        if (BuildFrameSwf(p, static_cast<uint16_t>(c.sprites[s].characterId), 1, out) && !out.empty()) MustLoad(out);
    }
    out.clear();
    if (BuildFrameSwf(p, 0, c.mainFrameCount + 1, out) && !out.empty()) MustLoad(out);
    return 0;
}

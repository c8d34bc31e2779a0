// The frame renderer: a record input is loaded, and the first frames of the
// main timeline, the first frame of a few sprites and a few single items are
// drawn on small canvases, so every input stays quick.
#include "engine/render/render_frame.h"
#include "fuzz/fuzz_support.h"

using namespace tarnel;

namespace {

constexpr uint32_t kFrames = 3;
constexpr size_t kItemsPerList = 4;

render::RenderOptions SmallCanvas() {
    render::RenderOptions o;
    o.scale = 0.25;
    o.maxPixels = 256 * 256;
    o.maxEdges = 200'000;
    o.maxObjects = 5'000;
    o.maxNesting = 16;
    return o;
}

template <typename List>
void DrawItems(render::MovieRenderer& r, const List& items, const render::RenderOptions& o) {
    for (size_t i = 0; i < items.size() && i < kItemsPerList; ++i) (void)r.Item(items[i].characterId, o, 0x8000);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto doc = fuzz::LoadRecordInput(fuzz::Bytes(data, size));
    if (!doc) return 0;
    const MovieParser& p = *doc->parser;
    const render::RenderOptions o = SmallCanvas();
    render::MovieRenderer r(p);
    const uint32_t frames = render::TimelineFrameCount(p, 0);
    for (uint32_t f = 1; f <= frames && f <= kFrames; ++f) (void)r.Frame(0, f, o);
    for (size_t i = 0; i < p.catalog.sprites.size() && i < kItemsPerList; ++i)
        (void)r.Frame(p.catalog.sprites[i].characterId, 1, o);
    const Catalog& c = p.catalog;
    DrawItems(r, c.shapes, o);
    DrawItems(r, c.morphs, o);
    DrawItems(r, c.texts, o);
    DrawItems(r, c.buttons, o);
    DrawItems(r, c.images, o);
    (void)render::RenderThumbnail(p, c.shapes.empty() ? 1 : c.shapes.front().characterId, 24);
    return 0;
}

// Device fonts are found through fontconfig once; it keeps what it loaded for
// the life of the process, which the leak checker would report at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// Movie loading and the catalog walk: the input is a whole file, opened as a
// SWF (F, C or Z) and as a projector, with DoABC blocks listed as scripts.
#include "fuzz/fuzz_support.h"

using namespace tarnel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (SourceKind kind : {SourceKind::Swf, SourceKind::Projector}) {
        auto doc = fuzz::LoadMovieBytes(fuzz::Bytes(data, size), kind);
        if (!doc) continue;
        const Catalog& c = doc->parser->catalog;
        (void)GetHeader(*doc->parser);
        for (const SpriteItem& s : c.sprites) (void)c.HasActions(s.characterId);
        for (const CatalogItem& b : c.buttons) (void)c.HasActions(b.characterId);
        for (const ScriptItem& s : c.scripts) (void)c.FileStem(s.ReportedId());
    }
    return 0;
}

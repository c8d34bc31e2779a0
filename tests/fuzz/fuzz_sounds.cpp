// Sounds and video: a record input whose event sounds, stream sounds (main
// timeline and sprites) and video streams are encoded as files.
#include "engine/export/sound_export.h"
#include "engine/export/video_flv.h"
#include "fuzz/fuzz_support.h"

using namespace tarnel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto doc = fuzz::LoadRecordInput(fuzz::Bytes(data, size));
    if (!doc) return 0;
    const MovieParser& p = *doc->parser;
    const Catalog& c = p.catalog;
    std::vector<uint8_t> out;
    for (const SoundItem& item : c.sounds)
        if (const SoundDef* sound = item.record ? item.record->As<SoundDef>() : nullptr) (void)EncodeEventSound(*sound);
    (void)EncodeStreamSound(c, 0, out);
    for (const SpriteItem& sprite : c.sprites) (void)EncodeStreamSound(c, sprite.characterId, out);
    for (const CatalogItem& video : c.videos) (void)EncodeFlv(p, video.characterId, out);
    return 0;
}

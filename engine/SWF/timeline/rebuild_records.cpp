/*
 * Helpers for the library pass: taking a pair off the stage table, collecting export records,
 * naming library items and measuring a character's defining record in pixels.
 */
#include "engine/SWF/timeline/rebuild_records.h"

#include <algorithm>

namespace tarnel {

// Erases only the first pair found at the depth; a depth that is not on the stage leaves the table
// unchanged.
void PlacedTable::Remove(uint16_t depth) {
    auto it = std::find_if(pairs_.begin(), pairs_.end(), [&](const auto& p) { return p.second == depth; });
    if (it != pairs_.end()) pairs_.erase(it);
}

// Keeps a pointer to rec, so rec must outlive the list; a record with no entries is dropped.
void ExportList::Add(const AssetListRec& rec) {
    if (rec.assets.empty()) return;
    for (const AssetListRec* r : records_)
        if (!r->assets.empty() && r->assets.front().id == rec.assets.front().id) return;
    records_.push_back(&rec);
}

LibraryName LibraryNameOf(const Catalog& catalog, uint32_t id) {
    const int kind = catalog.KindOf(id);
    return {DefaultFileStem(kind, id), kind};
}

PixelBounds CharacterBounds(const Catalog& catalog, uint32_t id) {
    Rect r;
    if (const Record* rec = catalog.Lookup(id)) {
        if (const auto* s = rec->As<ShapeDef>()) r = s->bounds;
        else if (const auto* m = rec->As<MorphShapeDef>()) r = m->startBounds;
        else if (const auto* t = rec->As<StaticTextDef>()) r = t->bounds;
        else if (const auto* e = rec->As<EditTextDef>()) r = e->bounds;
        else if (const auto* b = rec->As<ButtonDef>()) r = b->measuredBounds;
        else if (const auto* sp = rec->As<SpriteDef>()) r = sp->measuredBounds;
        else if (const auto* v = rec->As<VideoStreamDef>()) r = {0, v->width * 20, 0, v->height * 20};
    }
    // Twips divide by 20 with truncation toward zero (xmin -30 gives -1); an unknown id or kind
    // gives all zeros.
    return {r.xmin / 20, r.xmax / 20, r.ymin / 20, r.ymax / 20};
}

} // namespace tarnel

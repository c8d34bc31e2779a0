/*
 * Classifies characters by their defining tag code and answers the Catalog's queries by id. Lookup
 * indexes the character table, and KindOf and FileStem build on it. TimelineOf picks the main
 * records for id 0 or a sprite's children. HasSoundStreamBlock and HasActions scan those records
 * in file order.
 */
#include "engine/core/catalog.h"

namespace tarnel {

int ItemKindOfCode(uint16_t code) {
    switch (code) {
        case 6:
        case 20:
        case 21:
        case 35:
        case 36: return KindImage;
        case 2:
        case 22:
        case 32:
        case 83: return KindShape;
        case 46:
        case 84: return KindMorph;
        case 14: return KindSound;
        case 60: return KindVideo;
        case 10:
        case 48:
        case 75: return KindFont;
        case 11:
        case 33:
        case 37: return KindText;
        case 7:
        case 34: return KindButton;
        case 39: return KindSprite;
        case 57: return KindImported;
        default: return KindOther;
    }
}

std::string DefaultFileStem(int kind, uint32_t id) {
    static const char* const stems[] = {nullptr, "image", "shape", "morph",  "sound",
                                        "video", "font",  "text",  "button", "sprite"};
    // Stems cover kinds 1 to 9, so other, missing and imported ids get an empty stem. Example:
    // kind 2 with id 7 gives "shape7".
    if (kind < 1 || kind > 9) return "";
    return stems[kind] + std::to_string(id);
}

bool ButtonHasActions(const Record& rec) {
    const auto* b = rec.As<ButtonDef>();
    // A record that is not a ButtonDef, or that has no action bytes, has no actions.
    if (!b || b->actions.empty()) return false;
    // DefineButton ends its action list with a 0 byte: a lone 0 is no action.
    return rec.Code() == tag::DefineButton2 || b->actions[0] != 0;
}

const Record* Catalog::Lookup(uint32_t id) const { return id < characters.size() ? characters[id] : nullptr; }

int Catalog::KindOf(uint32_t id) const {
    if (const Record* r = Lookup(id)) return ItemKindOfCode(r->Code());
    // An id without a record counts as imported only when it fits the set's 16-bit key.
    if (id <= 0xffff && importedIds.count(static_cast<uint16_t>(id))) return KindImported;
    return KindMissing;
}

std::string Catalog::FileStem(uint32_t id) const { return DefaultFileStem(KindOf(id), id); }

const std::vector<RecordPtr>* Catalog::TimelineOf(uint32_t id) const {
    // Id 0 always means the main timeline. An id whose record is not a sprite has no timeline.
    if (id == 0) return &mainTags;
    const Record* r = Lookup(id);
    if (!r) return nullptr;
    const auto* s = r->As<SpriteDef>();
    return s ? &s->children : nullptr;
}

bool Catalog::HasSoundStreamBlock(uint32_t timelineId) const {
    const auto* t = TimelineOf(timelineId);
    if (!t) return false;
    for (const RecordPtr& r : *t)
        if (r->Code() == tag::SoundStreamBlock) return true;
    return false;
}

bool Catalog::HasActions(uint32_t id) const {
    // Id 0 is the main timeline, so only other ids are looked up as buttons. A button answers from
    // its action bytes and never reaches the timeline scan.
    if (id != 0) {
        const Record* r = Lookup(id);
        if (r && (r->Code() == tag::DefineButton || r->Code() == tag::DefineButton2)) return ButtonHasActions(*r);
    }
    const auto* t = TimelineOf(id);
    // Ids that are neither buttons nor timelines report no actions.
    if (!t) return false;
    for (const RecordPtr& r : *t) {
        if (r->Code() == tag::DoAction || r->Code() == tag::DoInitAction) return true;
        if (const auto* p = r->As<PlaceObject2Rec>(); p && p->Has(place::HasClipActions)) return true;
    }
    return false;
}

const ScriptItem* Catalog::FindScript(uint32_t ownerId) const {
    // The first script with a matching owner wins, so later ones with the same owner are never
    // returned.
    for (const ScriptItem& s : scripts)
        if (s.ownerId == ownerId) return &s;
    return nullptr;
}

} // namespace tarnel

/*
 * Rebuilds the display list of a timeline at one frame by replaying its records from the start.
 * ReplayTimeline walks the records in order and counts ShowFrame records as frames. A PlaceObject
 * record replaces its depth outright, PlaceObject2 and PlaceObject3 records are merged by
 * ApplyPlace2, and remove records erase their depth. CountFrames counts ShowFrame records on its
 * own.
 */
#include "engine/render/timeline_state.h"

namespace tarnel::render {
namespace {

// With the Move flag the object already at the depth is updated in place, and only the fields
// whose flags are set change. Without Move a fresh object replaces the depth, and a Move into an
// empty depth is treated the same way.
void ApplyPlace2(const PlaceObject2Rec& p, uint16_t code, uint32_t frame, std::map<uint16_t, PlacedObject>& list) {
    auto it = list.find(p.depth);
    const bool move = p.Has(place::Move);
    if (!move || it == list.end()) {
        // A new object needs a character; without one there is nothing to place.
        if (!p.Has(place::HasCharacter)) return;
        PlacedObject o;
        o.depth = p.depth;
        o.placedFrame = frame;
        it = list.insert_or_assign(p.depth, o).first;
    }
    PlacedObject& o = it->second;
    // The character is set on a new placement, or on a move that changes it. A move that keeps the
    // same id keeps placedFrame, so the object's own timeline is not restarted.
    if (p.Has(place::HasCharacter) && (o.characterId != p.id || !move)) {
        // For example, an object placed in frame 2 and moved in frame 5 with the same id keeps
        // placedFrame 2; with a different id it gets 5.
        if (move && o.characterId != p.id) o.placedFrame = frame;
        o.characterId = p.id;
    }
    if (p.Has(place::HasMatrix)) o.matrix = p.matrix;
    if (p.Has(place::HasColorTransform)) {
        o.hasColorTransform = true;
        o.colorTransform = p.colorTransform;
    }
    if (p.Has(place::HasRatio)) o.ratio = p.ratio;
    if (p.Has(place::HasClipDepth)) o.clipDepth = p.clipDepth;
    // Blend mode, visibility and filters are read only for PlaceObject3, even though both codes
    // share the PlaceObject2Rec type.
    if (code == tag::PlaceObject3) {
        if (p.Has2(place::HasBlendMode)) o.blendMode = p.blendMode;
        if (p.Has2(place::HasVisible)) o.visible = p.visible != 0;
        if (p.Has2(place::HasFilterList)) o.filters = p.filters;
    }
}

} // namespace

// Returns at the ShowFrame that ends the target frame, so frame 0 stops at the first ShowFrame. A
// frame past the end runs every record, including any records after the last ShowFrame.
std::map<uint16_t, PlacedObject> ReplayTimeline(const std::vector<RecordPtr>& records, uint32_t frame) {
    std::map<uint16_t, PlacedObject> list;
    uint32_t current = 0;
    for (const RecordPtr& rec : records) {
        // Null records are skipped and do not count as frames.
        if (!rec) continue;
        switch (rec->Code()) {
            case tag::ShowFrame:
                if (current == frame) return list;
                ++current;
                break;
            case tag::PlaceObject:
                // A record that does not cast to the expected type is ignored.
                if (const auto* p = rec->As<PlaceObjectRec>()) {
                    PlacedObject o;
                    o.depth = p->depth;
                    o.characterId = p->id;
                    o.matrix = p->matrix;
                    o.hasColorTransform = p->hasColorTransform;
                    o.colorTransform = p->colorTransform;
                    o.placedFrame = current;
                    list.insert_or_assign(p->depth, o);
                }
                break;
            case tag::PlaceObject2:
            case tag::PlaceObject3:
                if (const auto* p = rec->As<PlaceObject2Rec>()) ApplyPlace2(*p, rec->Code(), current, list);
                break;
            case tag::RemoveObject:
            case tag::RemoveObject2:
                // Both remove codes erase by depth alone, and erasing an empty depth does nothing.
                if (const auto* r = rec->As<RemoveObjectRec>()) list.erase(r->depth);
                break;
            default: break;
        }
    }
    return list;
}

// Returns 0 when there is no ShowFrame record.
uint32_t CountFrames(const std::vector<RecordPtr>& records) {
    uint32_t n = 0;
    for (const RecordPtr& rec : records)
        if (rec && rec->Code() == tag::ShowFrame) ++n;
    return n;
}

} // namespace tarnel::render

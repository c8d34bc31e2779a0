/*
 * Compiles the ActionScript 1/2 source of a script item and writes the resulting action bytes back
 * into the records the item came from. ItemSlots lists those records as slots in text order: frame
 * scripts from DoAction and DoInitAction records, and handler groups from placements with clip
 * actions and from buttons. ReplaceScriptSource compiles the source, splits its parts into frame
 * scripts and handlers, and checks their counts and frame headers against the slots, building one
 * Change per slot. Only after every slot has its new bytes does SetRecordBytes apply them,
 * rewriting each record's header and the parser's file length. A failure before that point
 * therefore leaves every record as it was.
 */
#include "engine/export/script_replace.h"

#include <algorithm>

#include "engine/core/button_conditions.h"
#include "engine/core/clip_actions.h"
#include "engine/as2/compile/script_compiler.h"
#include "engine/core/record_write.h"
#include "engine/core/tag_record.h"

namespace tarnel {
namespace {

using as2::compile::CompiledPart;
using as2::compile::SourcePos;

// One place the item's text comes from, in the order the text shows it.
struct Slot {
    enum class Kind { Frame, Placement, Button } kind = Kind::Frame;
    Record* record = nullptr;
    // For Frame slots, the 1-based frame of the record on its timeline; 0 for the other kinds.
    uint32_t frame = 0;
    // For Frame slots, true when the record is a DoInitAction.
    bool init = false;
    size_t handlers = 0; // Placement, Button: how many handlers the text shows
};

// Each of these events is printed as its own handler, so each set bit counts once.
constexpr uint32_t kClipEventBits[] = {
    clipevent::KeyUp,      clipevent::KeyDown, clipevent::MouseUp,    clipevent::MouseDown,
    clipevent::MouseMove,  clipevent::Unload,  clipevent::EnterFrame, clipevent::Load,
    clipevent::Initialize, clipevent::Data,    clipevent::Construct,
};
// These button-style events share one on (...) handler, so any number of them together counts
// once.
constexpr uint32_t kClipButtonBits = clipevent::Release | clipevent::ReleaseOutside | clipevent::Press |
                                     clipevent::DragOver | clipevent::DragOut | clipevent::RollOver |
                                     clipevent::RollOut;

// Handlers the script view prints for one placement's clip actions.
size_t HandlerCount(const PlaceObject2Rec& p, uint8_t version) {
    std::vector<ClipEvent> events;
    std::string error;
    // The read's error text is not used; the count covers whatever events are present afterwards.
    ReadClipActions(p.clipActions, version, events, error);
    size_t n = 0;
    for (const ClipEvent& e : events) {
        for (uint32_t bit : kClipEventBits) n += (e.events & bit) ? 1 : 0;
        // Example: EnterFrame|Load counts 2, and Press|Release counts 1. KeyPress with key code 0
        // and no other bit counts 0.
        const bool key = (e.events & clipevent::KeyPress) && e.keyCode != 0;
        if ((e.events & kClipButtonBits) || key) ++n;
    }
    return n;
}

void TimelineSlots(std::vector<RecordPtr>& records, bool mainTimeline, uint8_t version, std::vector<Slot>& out) {
    // Frames count from 1 and advance at each ShowFrame. So a DoAction before the first ShowFrame
    // is frame 1, and one after it is frame 2.
    uint32_t frame = 1;
    for (RecordPtr& r : records) {
        switch (r->Code()) {
            case tag::ShowFrame: ++frame; break;
            case tag::DoAction:
            case tag::DoInitAction:
                // On the main timeline DoInitAction records are skipped, because ItemSlots adds a
                // sprite's DoInitAction to that sprite's item instead.
                if (mainTimeline && r->Code() == tag::DoInitAction) break;
                // A record whose body is not a DoActionRec gives no slot.
                if (r->As<DoActionRec>())
                    out.push_back({Slot::Kind::Frame, r.get(), frame, r->Code() == tag::DoInitAction});
                break;
            case tag::PlaceObject2:
            case tag::PlaceObject3:
                if (auto* p = r->As<PlaceObject2Rec>(); p && p->Has(place::HasClipActions))
                    out.push_back({Slot::Kind::Placement, r.get(), 0, false, HandlerCount(*p, version)});
                break;
            default: break;
        }
    }
}

// Searches only the given list, not sprite children; the first match wins.
Record* FindById(std::vector<RecordPtr>& records, uint32_t id) {
    for (RecordPtr& r : records) {
        if (DefinesCharacter(r->Code()) && CharacterIdOf(*r) == id) return r.get();
    }
    return nullptr;
}

// The slots of a script item, as ScriptItemText walks it.
std::vector<Slot> ItemSlots(Catalog& catalog, const ScriptItem& item, uint8_t version) {
    std::vector<Slot> out;
    // Owner id 0 stands for the main timeline.
    if (item.ownerId == 0) {
        TimelineSlots(catalog.mainTags, true, version, out);
        return out;
    }
    Record* owner = FindById(catalog.mainTags, item.ownerId);
    if (!owner) return out;
    if (auto* s = owner->As<SpriteDef>()) TimelineSlots(s->children, false, version, out);
    if (auto* b = owner->As<ButtonDef>()) {
        // A DefineButton prints one handler; a DefineButton2 prints one per stored condition.
        size_t n = 1;
        if (owner->Code() == tag::DefineButton2) {
            std::vector<ButtonCondition> conds;
            std::string error;
            ReadButtonConditions(b->actions, conds, error);
            n = conds.size();
        }
        out.push_back({Slot::Kind::Button, owner, 0, false, n});
    }
    // The first DoInitAction on the main timeline that names this sprite adds an init Frame slot
    // after the sprite's own slots. Its frame is counted on the main timeline, the same way
    // TimelineSlots counts.
    if (item.initSpriteId != 0) {
        uint32_t frame = 1;
        for (RecordPtr& r : catalog.mainTags) {
            if (r->Code() == tag::ShowFrame) ++frame;
            const auto* d = r->As<DoActionRec>();
            if (r->Code() != tag::DoInitAction || !d || d->spriteId != item.ownerId) continue;
            out.push_back({Slot::Kind::Frame, r.get(), frame, true});
            break;
        }
    }
    return out;
}

std::string At(SourcePos pos, const std::string& message) {
    return std::to_string(pos.line) + ":" + std::to_string(pos.column) + ": " + message;
}

// An unknown name gives 0 and so adds no event bit.
uint32_t ClipEventBit(const std::string& name) {
    static constexpr struct {
        const char* name;
        uint32_t bit;
    } kNames[] = {
        {"keyUp", clipevent::KeyUp},
        {"keyDown", clipevent::KeyDown},
        {"mouseUp", clipevent::MouseUp},
        {"mouseDown", clipevent::MouseDown},
        {"mouseMove", clipevent::MouseMove},
        {"unload", clipevent::Unload},
        {"enterFrame", clipevent::EnterFrame},
        {"load", clipevent::Load},
        {"initialize", clipevent::Initialize},
        {"data", clipevent::Data},
        {"construct", clipevent::Construct},
        {"release", clipevent::Release},
        {"releaseOutside", clipevent::ReleaseOutside},
        {"press", clipevent::Press},
        {"dragOver", clipevent::DragOver},
        {"dragOut", clipevent::DragOut},
        {"rollOver", clipevent::RollOver},
        {"rollOut", clipevent::RollOut},
        {"keyPress", clipevent::KeyPress},
    };
    for (const auto& n : kNames)
        if (name == n.name) return n.bit;
    return 0;
}

// The button condition of an on (...) handler.
bool ConditionOf(const CompiledPart& h, ButtonCondition& out, std::string& error) {
    namespace bc = buttoncondition;
    out = {};
    // Names outside the seven button events set no transition, and dragOut also sets
    // overDownToIdle. A handler written as onClipEvent then fails, with its source position in the
    // message.
    for (const std::string& e : h.handler.events) {
        if (e == "release") out.transitions |= bc::OverDownToOverUp;
        else if (e == "releaseOutside") out.transitions |= bc::OutDownToIdle;
        else if (e == "press") out.transitions |= bc::OverUpToOverDown;
        else if (e == "dragOver") out.transitions |= bc::IdleToOverDown | bc::OutDownToOverDown;
        else if (e == "dragOut") out.transitions |= bc::OverDownToOutDown, out.overDownToIdle = true;
        else if (e == "rollOver") out.transitions |= bc::IdleToOverUp;
        else if (e == "rollOut") out.transitions |= bc::OverUpToIdle;
    }
    out.keyCode = h.handler.keyCode;
    if (h.handler.clipEvent) {
        error = At(h.pos, "a button takes on (...) handlers, not onClipEvent");
        return false;
    }
    out.actions = h.actions;
    return true;
}

// Changes are collected for all slots before any record is touched; this is what keeps the movie
// unchanged when a later slot fails.
struct Change {
    Record* record;
    ByteVec bytes; // the new DoAction list, clip actions or button conditions
};

void SetRecordBytes(MovieParser& parser, Record& rec, ByteVec bytes) {
    // Only the field that matches the record's body type takes the bytes.
    if (auto* d = rec.As<DoActionRec>()) d->actions = std::move(bytes);
    else if (auto* p = rec.As<PlaceObject2Rec>()) p->clipActions = std::move(bytes);
    else if (auto* b = rec.As<ButtonDef>()) b->actions = std::move(bytes);
    // Read before the header fields below are rewritten.
    const uint32_t oldSize = rec.DataSize();
    const auto length = static_cast<uint32_t>(EncodeRecordBody(rec).size());
    rec.header.length = length;
    rec.header.headerSize = static_cast<uint8_t>(TagHeaderSize(rec.Code(), length));
    // Lengths below 63 fit in the low six bits of the raw word, and 0x3F there marks the long
    // form. Example: length 40 gives code << 6 | 40, while length 200 gives code << 6 | 0x3F.
    rec.header.raw = static_cast<uint16_t>(rec.Code() << 6 | (length < 63 ? length : 0x3F));
    const int64_t change = int64_t(rec.DataSize()) - int64_t(oldSize);
    // Clamped to the 32-bit range that the stored file length can hold.
    parser.image.fileLength =
        static_cast<uint32_t>(std::clamp<int64_t>(int64_t(parser.image.fileLength) + change, 0, 0xFFFFFFFF));
}

} // namespace

Status ReplaceScriptSource(MovieDocument& doc, size_t itemIndex, std::string_view source) {
    if (!doc.parser || !doc.parser->loaded) {
        return Status::Fail("no movie is open");
    }
    MovieParser& parser = *doc.parser;
    Catalog& catalog = parser.catalog;
    if (itemIndex >= catalog.scripts.size()) {
        return Status::Fail("no script item " + std::to_string(itemIndex));
    }
    const ScriptItem& item = catalog.scripts[itemIndex];
    // Items with owner kind 13, and items that have an abc record, are refused.
    if (item.ownerKind == 13 || item.abcRecord) {
        return Status::Fail("script item " + std::to_string(itemIndex) +
                            " is ActionScript 3, which is not compiled here");
    }
    const uint8_t version = parser.image.version;
    std::vector<CompiledPart> parts;
    as2::compile::CompileError cerror;
    if (!as2::compile::CompileScript(source, {.swfVersion = version}, parts, cerror)) {
        return Status::Fail(cerror.Text());
    }
    std::vector<Slot> slots = ItemSlots(catalog, item, version);

    // Frame scripts go to the frame slots in order, handlers to the placements and buttons in order.
    std::vector<const CompiledPart*> frames, handlers;
    // Handler parts go to handlers. Frame parts, and any other part that has actions, count as
    // frame scripts, so a part of another kind with no actions is dropped.
    for (const CompiledPart& p : parts) {
        if (p.kind == CompiledPart::Kind::Handler) handlers.push_back(&p);
        else if (p.kind == CompiledPart::Kind::Frame || !p.actions.empty()) frames.push_back(&p);
    }
    size_t frameSlots = 0, handlerSlots = 0;
    for (const Slot& s : slots) {
        if (s.kind == Slot::Kind::Frame) ++frameSlots;
        else handlerSlots += s.handlers;
    }
    const SourcePos start{1, 1};
    if (frames.size() != frameSlots) {
        // When the source has too many parts, the error points at the first surplus one; when it
        // has too few, it points at 1:1. Example: 2 frame slots and 3 frame parts report the
        // position of frames[2].
        const SourcePos pos = frames.size() > frameSlots ? frames[frameSlots]->pos : start;
        return Status::Fail(At(pos, "the script has " + std::to_string(frames.size()) +
                                        " frame scripts where the item has " + std::to_string(frameSlots)));
    }
    if (handlers.size() != handlerSlots) {
        const SourcePos pos = handlers.size() > handlerSlots ? handlers[handlerSlots]->pos : start;
        return Status::Fail(At(pos, "the script has " + std::to_string(handlers.size()) +
                                        " handlers where the item has " + std::to_string(handlerSlots) +
                                        "; handlers can change but not come or go"));
    }

    std::vector<Change> changes;
    size_t nextFrame = 0, nextHandler = 0;
    for (const Slot& s : slots) {
        if (s.kind == Slot::Kind::Frame) {
            const CompiledPart& p = *frames[nextFrame++];
            // Only a part that came with a frame header is checked against the slot's frame number
            // and init kind; any other frame script simply takes the next slot.
            if (p.kind == CompiledPart::Kind::Frame && (p.frame != s.frame || p.init != s.init)) {
                return Status::Fail(At(p.pos, "expected the header of frame " + std::to_string(s.frame) +
                                                  (s.init ? " (DOINITACTION)" : " (DOACTION)") + " here"));
            }
            changes.push_back({s.record, p.actions});
            continue;
        }
        // The count check above makes the sum of every slot's handlers equal handlers.size(), so
        // this slice always stays in range.
        std::vector<const CompiledPart*> mine(handlers.begin() + static_cast<std::ptrdiff_t>(nextHandler),
                                              handlers.begin() + static_cast<std::ptrdiff_t>(nextHandler + s.handlers));
        nextHandler += s.handlers;
        if (s.kind == Slot::Kind::Button) {
            if (s.record->Code() == tag::DefineButton) {
                // A DefineButton has one list, run on release.
                const CompiledPart& h = *mine[0];
                if (h.handler.clipEvent || h.handler.events != std::vector<std::string>{"release"}) {
                    return Status::Fail(At(h.pos, "this button runs its script on release only: on (release)"));
                }
                changes.push_back({s.record, h.actions});
                continue;
            }
            std::vector<ButtonCondition> conds;
            for (const CompiledPart* h : mine) {
                ButtonCondition c;
                if (std::string why; !ConditionOf(*h, c, why)) return Status::Fail(why);
                conds.push_back(std::move(c));
            }
            changes.push_back({s.record, WriteButtonConditions(conds)});
            continue;
        }
        // A placement: one clip event record per handler, neighbours with the same list merged.
        const auto& place = *s.record->As<PlaceObject2Rec>();
        ClipActionsBlock block;
        std::string error;
        // A block that cannot be read starts over from empty.
        if (!ReadClipActionsBlock(place.clipActions, version, block, error)) block = {};
        // The block's own summary of its events stays as the movie had it
        // (a player may go by it) unless the handlers' events change.
        const uint32_t storedAll = block.allEvents;
        uint32_t storedUnion = 0;
        for (const ClipEvent& e : block.events) storedUnion |= e.events;
        block.events.clear();
        block.allEvents = 0;
        for (const CompiledPart* h : mine) {
            uint32_t bits = 0;
            for (const std::string& e : h->handler.events) bits |= ClipEventBit(e);
            // Below version 6, any bit in the low 16 bits of the handler's event mask makes the
            // whole replacement fail.
            if (version < 6 && (bits & 0xFFFF)) {
                return Status::Fail(At(h->pos, "construct, keyPress and dragOut need a movie of version 6 or later"));
            }
            auto same = [&](const ClipEvent& e) {
                return std::equal(e.actions.begin(), e.actions.end(), h->actions.begin(), h->actions.end());
            };
            // Merges into the previous event record when that record's action bytes equal this
            // handler's, unless both carry a key code. Example: on (press) {x} followed by on
            // (release) {x} become one record with both bits.
            if (!block.events.empty() && same(block.events.back()) &&
                !(block.events.back().keyCode != 0 && h->handler.keyCode != 0)) {
                block.events.back().events |= bits;
                if (h->handler.keyCode) block.events.back().keyCode = h->handler.keyCode;
            } else {
                block.events.push_back({bits, h->handler.keyCode, h->actions});
            }
            block.allEvents |= bits;
        }
        // Example: say the stored events' union is Load|EnterFrame and allEvents holds one more
        // bit. If the new handlers have the same union, that stored value is restored; if the
        // union changed, the new one is kept.
        if (block.allEvents == storedUnion) block.allEvents = storedAll;
        changes.push_back({s.record, WriteClipActions(block, version)});
    }
    // Runs only after every slot has produced its bytes.
    for (Change& c : changes) SetRecordBytes(parser, *c.record, std::move(c.bytes));
    doc.modified = true;
    return Status::Ok();
}

} // namespace tarnel

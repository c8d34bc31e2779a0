#include "engine/as2/script_text.h"

#include <span>
#include <vector>

#include "engine/core/button_conditions.h"
#include "engine/core/clip_actions.h"
#include "engine/as2/action_decompiler.h"
#include "engine/as2/value_text.h"

namespace tarnel::as2 {
namespace {

// Init actions are where compilers put classes.
ScriptText Decompile(std::span<const uint8_t> actions, uint8_t swfVersion, int depth, bool init = false) {
    DecompileOptions options;
    options.swfVersion = swfVersion;
    options.startDepth = depth;
    options.classes = init;
    DecompileResult result = DecompileActions(actions, options);
    return {std::move(result.text), result.complete};
}

std::string FrameHeader(uint32_t frame, bool init) {
    // The leading newline separates the header from earlier text; frame 3 with init gives
    // "\n//frame 3 (DOINITACTION)\n\n".
    return "\n//frame " + std::to_string(frame) + (init ? " (DOINITACTION)\n\n" : " (DOACTION)\n\n");
}

// A handler: its header, the list one level in, and the closing brace.
ScriptText Handler(const std::string& header, std::span<const uint8_t> actions, uint8_t swfVersion) {
    ScriptText out{"\n" + header + "\n{\n"};
    // Depth 1 indents the body one tab inside the braces.
    out.Add(Decompile(actions, swfVersion, 1));
    out.text += "}\n";
    return out;
}

// A marker is always incomplete, so adding one flags the whole text.
ScriptText Marker(const std::string& what) { return {"// [" + what + "]\n", false}; }

// Key codes of keyPress handlers as ActionScript writes them.
std::string KeyText(uint8_t code) {
    static constexpr struct {
        uint8_t code;
        const char* name;
    } kKeys[] = {
        {1, "<Left>"},    {2, "<Right>"},     {3, "<Home>"},   {4, "<End>"},     {5, "<Insert>"},
        {6, "<Delete>"},  {8, "<Backspace>"}, {13, "<Enter>"}, {14, "<Up>"},     {15, "<Down>"},
        {16, "<PageUp>"}, {17, "<PageDown>"}, {18, "<Tab>"},   {19, "<Escape>"}, {32, "<Space>"},
    };
    // Named keys are checked first; any other code prints as its single character, so 65 becomes
    // "A".
    for (const auto& k : kKeys) {
        if (k.code == code) return QuotedString(k.name);
    }
    return QuotedString(std::string(1, static_cast<char>(code)));
}

std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) {
        // The separator goes only between names, so a single name gets no comma.
        if (!out.empty()) out += ", ";
        out += p;
    }
    return out;
}

// Button events of a condition record, in the order handlers list them.
std::string ButtonEvents(const ButtonCondition& c) {
    namespace bc = buttoncondition;
    const uint8_t t = c.transitions;
    std::vector<std::string> names;
    if (t & bc::OverDownToOverUp) names.push_back("release");
    if (t & bc::OutDownToIdle) names.push_back("releaseOutside");
    if (t & bc::OverUpToOverDown) names.push_back("press");
    // Either drag-over transition maps to the one dragOver event, so the name appears only once.
    if (t & (bc::IdleToOverDown | bc::OutDownToOverDown)) names.push_back("dragOver");
    // overDownToIdle is a separate field from transitions and also counts as dragOut.
    if ((t & bc::OverDownToOutDown) || c.overDownToIdle) names.push_back("dragOut");
    if (t & bc::IdleToOverUp) names.push_back("rollOver");
    if (t & bc::OverUpToIdle) names.push_back("rollOut");
    // A nonzero key code adds keyPress after the mouse events.
    if (c.keyCode != 0) names.push_back("keyPress " + KeyText(c.keyCode));
    return Join(names);
}

ScriptText ButtonScript(const Record& record, const ButtonDef& button, uint8_t swfVersion) {
    // A DefineButton has no condition records, only one action list.
    if (record.Code() == tag::DefineButton) {
        // A DefineButton's one list runs when the button is released.
        return Handler("on (release)", button.actions, swfVersion);
    }
    std::vector<ButtonCondition> conditions;
    std::string error;
    // Conditions read before a failure are still printed, and the marker follows them.
    const bool ok = ReadButtonConditions(button.actions, conditions, error);
    ScriptText out;
    for (const ButtonCondition& c : conditions) {
        const std::string events = ButtonEvents(c);
        // A condition with no recognised event prints as on (release).
        out.Add(Handler("on (" + (events.empty() ? std::string("release") : events) + ")", c.actions, swfVersion));
    }
    if (!ok) out.Add(Marker("button conditions: " + error));
    return out;
}

// Clip-event flags (stored order, big-endian) and their handler names.
struct EventName {
    uint32_t bit;
    const char* name;
};
// Bits are tested against the flags as ReadClipActions packs them, with the first stored byte in
// the top eight bits.
constexpr EventName kClipEvents[] = {
    {1u << 31, "keyUp"},      {1u << 30, "keyDown"}, {1u << 29, "mouseUp"},    {1u << 28, "mouseDown"},
    {1u << 27, "mouseMove"},  {1u << 26, "unload"},  {1u << 25, "enterFrame"}, {1u << 24, "load"},
    {1u << 17, "initialize"}, {1u << 16, "data"},    {1u << 10, "construct"},
};
// Button events a movie clip handles through on (...).
constexpr EventName kClipButtonEvents[] = {
    {1u << 19, "release"}, {1u << 20, "releaseOutside"}, {1u << 18, "press"},   {1u << 23, "dragOver"},
    {1u << 8, "dragOut"},  {1u << 21, "rollOver"},       {1u << 22, "rollOut"},
};
constexpr uint32_t kKeyPress = 1u << 9;

ScriptText ClipEventHandlers(const ClipEvent& e, uint8_t swfVersion) {
    ScriptText out;
    // onClipEvent names one event: a record for several gets one handler each.
    for (const EventName& ev : kClipEvents) {
        if (e.events & ev.bit) out.Add(Handler(std::string("onClipEvent (") + ev.name + ")", e.actions, swfVersion));
    }
    std::vector<std::string> buttonEvents;
    for (const EventName& ev : kClipButtonEvents) {
        if (e.events & ev.bit) buttonEvents.push_back(ev.name);
    }
    // keyPress needs both its flag and a nonzero key code.
    if ((e.events & kKeyPress) && e.keyCode != 0) buttonEvents.push_back("keyPress " + KeyText(e.keyCode));
    // All button events of one record share a single on (...) handler.
    if (!buttonEvents.empty()) out.Add(Handler("on (" + Join(buttonEvents) + ")", e.actions, swfVersion));
    return out;
}

// Frame scripts and handlers of one timeline, with frame headers counted
// from 1 at each ShowFrame. DoInitAction records of the main timeline belong
// to their sprites and are left out there.
ScriptText TimelineScript(const std::vector<RecordPtr>& records, bool mainTimeline, uint8_t swfVersion) {
    ScriptText out;
    // Frames start at 1 and advance after each ShowFrame, so scripts before the first ShowFrame
    // belong to frame 1.
    uint32_t frame = 1;
    for (const RecordPtr& r : records) {
        switch (r->Code()) {
            case tag::ShowFrame: ++frame; break;
            case tag::DoAction:
            case tag::DoInitAction:
                // On the main timeline, init actions are shown under their sprite by
                // InitActionScriptText instead.
                if (mainTimeline && r->Code() == tag::DoInitAction) break;
                if (const auto* d = r->As<DoActionRec>()) {
                    const bool init = r->Code() == tag::DoInitAction;
                    out.text += FrameHeader(frame, init);
                    out.Add(Decompile(d->actions, swfVersion, 0, init));
                }
                break;
            case tag::PlaceObject2:
            case tag::PlaceObject3:
                // Only placements flagged with clip actions are decoded; other placements add
                // nothing.
                if (const auto* p = r->As<PlaceObject2Rec>(); p && p->Has(place::HasClipActions)) {
                    out.Add(ClipEventScriptText(*p, swfVersion));
                }
                break;
            default: break;
        }
    }
    return out;
}

} // namespace

ScriptText FrameTagScriptText(const Record& record, uint8_t swfVersion) {
    const auto* d = record.As<DoActionRec>();
    // A record that is not an action record yields empty, complete text.
    if (!d) return {};
    return Decompile(d->actions, swfVersion, 0, record.Code() == tag::DoInitAction);
}

ScriptText ClipEventScriptText(const PlaceObject2Rec& place, uint8_t swfVersion) {
    std::vector<ClipEvent> events;
    std::string error;
    const bool ok = ReadClipActions(place.clipActions, swfVersion, events, error);
    ScriptText out;
    // Events read before a failure are kept, and the marker is appended after them.
    for (const ClipEvent& e : events) out.Add(ClipEventHandlers(e, swfVersion));
    if (!ok) out.Add(Marker("clip actions: " + error));
    return out;
}

ScriptText MovieScriptText(const Catalog& catalog, uint8_t swfVersion) {
    return TimelineScript(catalog.mainTags, true, swfVersion);
}

ScriptText CharacterScriptText(const Catalog& catalog, uint32_t id, uint8_t swfVersion) {
    const Record* r = catalog.Lookup(id);
    if (!r) return {};
    if (const auto* s = r->As<SpriteDef>()) return TimelineScript(s->children, false, swfVersion);
    if (const auto* b = r->As<ButtonDef>()) return ButtonScript(*r, *b, swfVersion);
    return {};
}

ScriptText InitActionScriptText(const Catalog& catalog, uint32_t spriteId, uint8_t swfVersion) {
    // Frames are counted the same way as in TimelineScript, so the header matches the
    // main-timeline listing.
    uint32_t frame = 1;
    for (const RecordPtr& r : catalog.mainTags) {
        if (r->Code() == tag::ShowFrame) ++frame;
        if (r->Code() != tag::DoInitAction) continue;
        const auto* d = r->As<DoActionRec>();
        // The search returns at the first DoInitAction for this sprite; any later ones are
        // ignored.
        if (!d || d->spriteId != spriteId) continue;
        ScriptText out{FrameHeader(frame, true)};
        out.Add(Decompile(d->actions, swfVersion, 0, true));
        return out;
    }
    return {};
}

ScriptText ScriptItemText(const Catalog& catalog, const ScriptItem& item, uint8_t swfVersion) {
    if (item.ownerKind == 13) return {};
    // An owner id of 0 selects the main timeline.
    if (item.ownerId == 0) return MovieScriptText(catalog, swfVersion);
    ScriptText out = CharacterScriptText(catalog, item.ownerId, swfVersion);
    // The sprite's init action follows its own scripts.
    if (item.initSpriteId != 0) out.Add(InitActionScriptText(catalog, item.ownerId, swfVersion));
    return out;
}

int32_t LineCountOf(const std::string& text) {
    // Counting starts at 1, so text without a newline, even empty text, has one line; "a\nb\n"
    // counts 3.
    int32_t lines = 1;
    for (char c : text) lines += c == '\n';
    return lines;
}

} // namespace tarnel::as2

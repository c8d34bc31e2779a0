#pragma once
// The text of the ActionScript 1/2 scripts of a movie: frame scripts of the
// main timeline and of sprites with their frame headers, button handlers and
// clip-event handlers, each list decompiled in memory.
#include <cstdint>
#include <string>

#include "engine/core/catalog.h"

namespace tarnel::as2 {

struct ScriptText {
    std::string text;
    bool complete = true; // false when a part could not be read or decompiled
    void Add(const ScriptText& more) {
        text += more.text;
        complete = complete && more.complete;
    }
};

// The main timeline: every DoAction with its frame header and the handlers
// of every top-level placement with clip actions.
ScriptText MovieScriptText(const Catalog& catalog, uint8_t swfVersion);
// A sprite's own frame scripts and handlers, or a button's handlers.
ScriptText CharacterScriptText(const Catalog& catalog, uint32_t id, uint8_t swfVersion);
// The first top-level DoInitAction of a sprite with the main-timeline frame
// header where it stands; empty when there is none.
ScriptText InitActionScriptText(const Catalog& catalog, uint32_t spriteId, uint8_t swfVersion);
// One DoAction or DoInitAction record, no header.
ScriptText FrameTagScriptText(const Record& record, uint8_t swfVersion);
// The handlers of one placement with clip actions.
ScriptText ClipEventScriptText(const PlaceObject2Rec& place, uint8_t swfVersion);
// The whole text of a script item that is not an ActionScript 3 class.
ScriptText ScriptItemText(const Catalog& catalog, const ScriptItem& item, uint8_t swfVersion);

// Lines of a text: its line ends plus one.
int32_t LineCountOf(const std::string& text);

} // namespace tarnel::as2

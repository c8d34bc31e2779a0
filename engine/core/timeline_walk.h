#pragma once
// The catalog walk: parses every record of the main timeline (and, through
// DefineSprite, of every sprite), files characters, keeps the display list
// and fills the item lists.
#include "engine/core/catalog.h"
#include "engine/core/event_channel.h"
#include "engine/core/movie_document.h"

namespace tarnel {

struct WalkOptions {
    CatalogLimits limits;
    EventChannel* events = nullptr;       // progress and cancellation
    AbcScriptLister abcScripts = nullptr; // script items of DoABC records
};

// Walks from the reader's position to End (or to the reason it stopped, kept
// in the catalog and in parser.walkStop). The catalog is rebuilt from scratch.
void WalkMainTimeline(MovieParser& parser, const WalkOptions& options = {});

} // namespace tarnel

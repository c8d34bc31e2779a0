#pragma once
// ActionScript 3 script items: what the catalog walk lists of a DoABC
// block, and the text of one class item.
#include "engine/as2/script_text.h"
#include "engine/core/catalog.h"

namespace tarnel::as3 {

// For the catalog walk: the qualified name of every script trait of the
// block and the parsed model the items keep, or the reason it did not parse.
AbcListing ListAbcScriptItems(const DoAbcRec& rec);

// The package file of one class item, its method bodies decompiled.
as2::ScriptText ClassItemText(const ScriptItem& item);

} // namespace tarnel::as3

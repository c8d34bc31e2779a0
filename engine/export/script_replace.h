#pragma once
// Replacing a script item's ActionScript 1/2 from source: the item's text
// (as the script view shows it: frame scripts under their headers, button
// and clip handlers) is compiled and its lists take the place of the
// stored ones: DoAction and DoInitAction records, the clip actions of
// placements, a button's handlers. Nothing changes unless all of it
// compiles and matches the item's layout.
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/movie_document.h"
#include "engine/core/result.h"

namespace tarnel {

// The frame scripts of the source must stand under the same headers as the
// item's, in the same order, and its handlers must be as many as the item
// prints; their events may change. Marks the document modified. A failure's
// message is "LINE:COL: message" when the source is at fault.
Status ReplaceScriptSource(MovieDocument& doc, size_t itemIndex, std::string_view source);

} // namespace tarnel

#pragma once
// The walk over the main timeline that runs after a movie is loaded.
#include "engine/core/movie_document.h"

namespace tarnel {

// Walks the records from the reader's position to End, counting top-level
// records and noting the SetBackgroundColor record; records how it ended.
void WalkMainTimeline(MovieParser& parser);

} // namespace tarnel

#pragma once
// Replacing the text and colour of an edit text (DefineEditText) in place.
#include <cstdint>
#include <string_view>

#include "engine/core/movie_document.h"
#include "engine/images/image_export.h"

namespace tarnel {

// Replace text: for a DefineEditText the record gets the colour (and
// HasTextColor) and the new text (HasText when it is not empty, cleared
// when it is; the text ends at a NUL). MaxLength, when present, moves by the
// change in byte length (kept within 0 to 65535); a text that grew in a movie
// of version 6 or later also sets AutoSize and Multiline. The record's length
// and header follow, the movie's length moves by the change, the text item
// follows the record (colour and text), and the document is marked modified.
// Any other record changes nothing and still succeeds. Fails without a
// loaded movie, for id 0, and for an id without a record.
Status ReplaceText(MovieDocument& doc, std::string_view newText, uint32_t id, Rgba color);

} // namespace tarnel

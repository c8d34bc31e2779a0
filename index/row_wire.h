#pragma once
// The row as the scan's reader process hands it to the scan: a compact
// binary form (lengths and little-endian numbers, no text to escape or
// parse), which costs the scan far less than JSON for every movie.
#include <optional>
#include <string>
#include <string_view>

#include "index/movie_row.h"

namespace tarnel::index {

// The row's bytes, after a 4-byte little-endian length of them.
std::string RowToWire(const MovieRow& row);
// The length a message announces in its first 4 bytes (which must be there).
size_t WireLength(std::string_view head);
// The row of a message's bytes (without the length); nothing when they are
// cut short or malformed.
std::optional<MovieRow> RowFromWire(std::string_view bytes);

} // namespace tarnel::index

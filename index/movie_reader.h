#pragma once
// Reads one movie file into its index row through the engine object
// (Tarnel.FlashMain): header, item lists with the hashes of their exported
// bytes, decompiled scripts and the calls found in them. A movie that cannot
// be read still gives a row, with its error.
#include <string>

#include "index/movie_row.h"

namespace tarnel::index {

// Whether a file is a movie by its content (SWF signature or projector
// trailer), as the engine decides; needs this thread's engine apartment.
bool IsMovieFile(const std::string& path);

// The whole row; the caller's thread must not be inside another engine call.
// Exported bytes go through a private temporary folder removed afterwards.
MovieRow ReadMovieRow(const std::string& path);

} // namespace tarnel::index

#pragma once
// Loading a movie with its catalog through the core, for the commands the
// engine object does not serve (shapes) and the facts it does not carry.
#include <memory>
#include <string>

#include "engine/core/movie_document.h"

namespace tarnel::cli {

// Loads and catalogues a movie; throws CommandError when it cannot be read.
// A walk that stopped early is reported on stderr as a warning when `warn`.
std::unique_ptr<MovieDocument> LoadCatalog(const std::string& path, bool warn = true);

} // namespace tarnel::cli

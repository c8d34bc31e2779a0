#pragma once
// Loading a movie with its catalog for the commands that list or save it.
#include <memory>
#include <string>

#include "engine/core/movie_document.h"

namespace tarnel::cli {

// Loads and catalogues a movie; throws CommandError when it cannot be read.
// A walk that stopped early is reported on stderr as a warning.
std::unique_ptr<MovieDocument> LoadCatalog(const std::string& path);

} // namespace tarnel::cli

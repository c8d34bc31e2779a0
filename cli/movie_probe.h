#pragma once
// What the engine object does not tell and the command line still prints:
// read from the file through the core loader. The object model reports
// IsCompressed (zlib only) and MovieWidth/Height, not the signature byte
// (LZMA movies) or where the frame rectangle starts; its font items do not
// say whether a DefineFontInfo was attached.
#include <set>
#include <string>

#include "engine/core/movie_header.h"

namespace tarnel::cli {

struct HeaderProbe {
    char signature = 0;  // 'F', 'C' or 'Z'
    int32_t xmin = 0, ymin = 0;
};
// Throws CommandError when the header cannot be read.
HeaderProbe ProbeHeader(const std::string& path, SourceKind kind);

// Ids of the fonts that have a DefineFontInfo/2 attached.
std::set<uint32_t> FontsWithInfo(const std::string& path);

} // namespace tarnel::cli

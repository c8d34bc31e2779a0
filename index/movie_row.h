#pragma once
// What the collection index keeps of one movie file: the same row whether a
// local scan, a cluster worker (as a JSON line) or the Python module made it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace tarnel::index {

struct ItemRow {
    std::string kind;   // image, shape, morph, sound, video, font, text, button, sprite, other
    int64_t id = 0;     // character id
    std::string record; // the record's name
    std::string name;   // fonts: the font name
    int64_t size = 0;   // bytes of the record
    std::string sha256; // of the exported bytes (images, sounds, videos, fonts); "" for other kinds
};

struct ScriptRow {
    int64_t index = 0; // in the movie's script list
    std::string name;
    int64_t ownerType = 0, ownerId = 0;
    std::string text; // decompiled source
};

struct CallRow {
    int64_t script = 0; // index in the script list
    std::string function, argument;
    int64_t line = 0;
};

struct MovieRow {
    std::string path;
    std::string sha256; // of the whole file
    int64_t fileSize = 0;
    int64_t mtime = 0;    // seconds since the epoch
    std::string source;   // "swf" or "projector"
    int64_t bodySize = 0; // the header's file length (uncompressed)
    int64_t version = 0;
    std::string compression; // none, zlib, lzma
    int64_t width = 0, height = 0, frameCount = 0;
    double frameRate = 0;
    int64_t asVersion = 0;            // 0 no scripts, 2 ActionScript 1/2, 3 ActionScript 3
    std::optional<std::string> error; // why the movie could not be read (the header fields may still be set)
    std::vector<ItemRow> items;
    std::vector<ScriptRow> scripts;
    std::vector<CallRow> calls;
};

nlohmann::json ToJson(const MovieRow& row);
// Throws std::exception (nlohmann's) when a field has the wrong type.
MovieRow MovieRowFromJson(const nlohmann::json& j);

} // namespace tarnel::index

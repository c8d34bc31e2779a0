/*
 * Converts a MovieRow to and from JSON with nlohmann::json. ToJson writes every header field, the
 * error as text or null, and arrays of items, scripts and calls. MovieRowFromJson reads that same
 * shape back. Only path, sha256, each item's kind and each call's function and argument are
 * required; all other fields fall back to zero or empty when absent.
 */
#include "index/movie_row.h"

#include <nlohmann/json.hpp>

namespace tarnel::index {

using nlohmann::json;

// The key names here must match the ones MovieRowFromJson reads, or a round trip silently resets
// that field to its default.
json ToJson(const MovieRow& r) {
    json items = json::array(), scripts = json::array(), calls = json::array();
    for (const ItemRow& i : r.items)
        items.push_back({{"kind", i.kind},
                         {"id", i.id},
                         {"record", i.record},
                         {"name", i.name},
                         {"size", i.size},
                         {"sha256", i.sha256}});
    for (const ScriptRow& s : r.scripts)
        scripts.push_back({{"index", s.index},
                           {"name", s.name},
                           {"ownerType", s.ownerType},
                           {"ownerId", s.ownerId},
                           {"text", s.text}});
    for (const CallRow& c : r.calls)
        calls.push_back({{"script", c.script}, {"function", c.function}, {"argument", c.argument}, {"line", c.line}});
    // An absent error is written as JSON null, which MovieRowFromJson treats the same as a missing
    // key.
    return {{"path", r.path},
            {"sha256", r.sha256},
            {"fileSize", r.fileSize},
            {"mtime", r.mtime},
            {"source", r.source},
            {"bodySize", r.bodySize},
            {"version", r.version},
            {"compression", r.compression},
            {"width", r.width},
            {"height", r.height},
            {"frameRate", r.frameRate},
            {"frameCount", r.frameCount},
            {"asVersion", r.asVersion},
            {"error", r.error ? json(*r.error) : json(nullptr)},
            {"items", items},
            {"scripts", scripts},
            {"calls", calls}};
}

MovieRow MovieRowFromJson(const json& j) {
    MovieRow r;
    // at() throws when the key is missing and get throws on a non-string, so a row without a path
    // or sha256 is refused.
    r.path = j.at("path").get<std::string>();
    r.sha256 = j.at("sha256").get<std::string>();
    // value() gives the default only for a missing key; a key that is present with the wrong type
    // throws.
    r.fileSize = j.value("fileSize", int64_t{0});
    r.mtime = j.value("mtime", int64_t{0});
    r.source = j.value("source", std::string{});
    r.bodySize = j.value("bodySize", int64_t{0});
    r.version = j.value("version", int64_t{0});
    r.compression = j.value("compression", std::string{});
    r.width = j.value("width", int64_t{0});
    r.height = j.value("height", int64_t{0});
    r.frameRate = j.value("frameRate", 0.0);
    r.frameCount = j.value("frameCount", int64_t{0});
    r.asVersion = j.value("asVersion", int64_t{0});
    if (j.contains("error") && !j["error"].is_null()) r.error = j["error"].get<std::string>();
    // Items, scripts and calls are built from positional braces, so the order of the values must
    // follow the fields of ItemRow, ScriptRow and CallRow; an absent array gives no entries.
    for (const json& i : j.value("items", json::array()))
        r.items.push_back({i.at("kind").get<std::string>(), i.value("id", int64_t{0}), i.value("record", std::string{}),
                           i.value("name", std::string{}), i.value("size", int64_t{0}),
                           i.value("sha256", std::string{})});
    for (const json& s : j.value("scripts", json::array()))
        r.scripts.push_back({s.value("index", int64_t{0}), s.value("name", std::string{}),
                             s.value("ownerType", int64_t{0}), s.value("ownerId", int64_t{0}),
                             s.value("text", std::string{})});
    for (const json& c : j.value("calls", json::array()))
        r.calls.push_back({c.value("script", int64_t{0}), c.at("function").get<std::string>(),
                           c.at("argument").get<std::string>(), c.value("line", int64_t{0})});
    // Only the length is checked, and only after all parsing, so a missing required key elsewhere
    // throws its JSON error first.
    if (r.sha256.size() != 64) throw std::invalid_argument("sha256 must be 64 hex digits");
    return r;
}

} // namespace tarnel::index

// tarnel search: the scripts of an index by full text, the movies holding an
// asset, and the calls whose argument holds a text.
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "cli/cli_common.h"
#include "cli/item_lists.h"
#include "cli/scan_commands.h"
#include "index/index_db.h"

namespace tarnel::cli {

// Opens the index read-only and runs one of three queries; each hit goes into the JSON array and,
// without --json, is also printed at once as a line starting with the movie path.
int RunSearch(const std::string& dbFile, SearchKind kind, const std::string& query, bool asJson) {
    std::error_code ec;
    // The file check comes before Open, so a missing path gives "no such index" rather than the
    // database's own error; ec keeps filesystem failures from throwing.
    if (!std::filesystem::is_regular_file(dbFile, ec)) throw CommandError{dbFile + ": no such index"};
    std::string error;
    auto db = index::IndexDb::Open(dbFile, &error, index::IndexDb::Access::ReadOnly);
    if (!db) throw CommandError{error};
    nlohmann::json out = nlohmann::json::array();
    if (kind == SearchKind::Scripts) {
        std::vector<index::ScriptHit> hits;
        // A failed script search is reported with the database's message and the usage exit
        // status.
        if (!db->SearchScripts(query, &hits, &error)) throw CommandError{error, exit_status::kUsage};
        for (const auto& h : hits) {
            out.push_back({{"path", h.path}, {"script", h.script}, {"line", h.line}, {"text", h.text}});
            if (!asJson)
                std::printf("%s: %s:%lld: %s\n", h.path.c_str(), Printable(h.script).c_str(),
                            static_cast<long long>(h.line), Printable(h.text).c_str());
        }
    } else if (kind == SearchKind::Asset) {
        for (const auto& h : db->FindAsset(query)) {
            out.push_back({{"path", h.path}, {"kind", h.kind}, {"id", h.id}, {"record", h.record}, {"name", h.name}});
            // An empty name adds neither the separating space nor any name text.
            if (!asJson)
                std::printf("%s: %s %lld (%s)%s%s\n", h.path.c_str(), h.kind.c_str(), static_cast<long long>(h.id),
                            h.record.c_str(), h.name.empty() ? "" : " ", Printable(h.name).c_str());
        }
    } else {
        for (const auto& h : db->FindCalls(query)) {
            out.push_back({{"path", h.path},
                           {"script", h.script},
                           {"line", h.line},
                           {"function", h.function},
                           {"argument", h.argument}});
            if (!asJson)
                std::printf("%s: %s:%lld: %s(\"%s\")\n", h.path.c_str(), Printable(h.script).c_str(),
                            static_cast<long long>(h.line), h.function.c_str(), Printable(h.argument).c_str());
        }
    }
    // The replace handler makes dump substitute invalid UTF-8 from movie text instead of throwing.
    if (asJson) std::printf("%s\n", out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    // No hit at all gives kError, so the exit status alone tells whether anything matched.
    return out.empty() ? exit_status::kError : exit_status::kDone;
}

} // namespace tarnel::cli

#include "cli/commands.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/cli_common.h"
#include "cli/engine_client.h"
#include "cli/record_walk.h"

namespace tarnel::cli {

namespace {

// The published names, also for codes the engine's table shows as bare
// numbers or spells its own way (--json keeps the engine's names).
std::string HumanName(const ListedRecord& r) {
    if (r.code == 43) return "FrameLabel";
    if (r.code == 56) return "ExportAssets";
    if (r.name != std::to_string(r.code)) return r.name;
    switch (r.code) {
        case 41: return "ProductInfo";
        case 63: return "DebugID";
        case 72: return "DoABC (without flags)";
        case 76: return "SymbolClass";
        case 82: return "DoABC";
        default: return "(unknown)";
    }
}

} // namespace

int RunTags(const std::string& path, bool json) {
    EngineClient engine;
    engine.MovieKind(path);
    const RecordWalk walk = WalkRecords(engine, path);

    // Index within each timeline: a stack of counters, one per nesting level.
    // Leaving a sprite drops the counters of the levels below it.
    std::vector<size_t> counters;
    auto nextIndex = [&counters](int depth) {
        counters.resize(static_cast<size_t>(depth) + 1, 0);
        return counters[static_cast<size_t>(depth)]++;
    };

    if (json) {
        nlohmann::json root = nlohmann::json::array();
        std::vector<nlohmann::json*> parents{&root};
        for (const ListedRecord& r : walk.records) {
            parents.resize(static_cast<size_t>(r.depth) + 1);
            nlohmann::json j = {{"index", nextIndex(r.depth)}, {"offset", r.offset}, {"headerSize", r.headerSize},
                                {"length", r.length},          {"code", r.code},     {"name", r.name}};
            constexpr unsigned kDefineSprite = 39;
            if (r.code == kDefineSprite) j["records"] = nlohmann::json::array();
            parents[static_cast<size_t>(r.depth)]->push_back(std::move(j));
            if (r.code == kDefineSprite) {
                parents.push_back(&parents[static_cast<size_t>(r.depth)]->back()["records"]);
            }
        }
        const char* end = walk.stop == "End" ? "End" : walk.stop == "NoEnd" ? "no End record" : "cut";
        nlohmann::json doc = {{"records", std::move(root)}, {"end", end}, {"stopOffset", walk.stopOffset}};
        std::printf("%s\n", doc.dump(2).c_str());
    } else {
        std::printf("%-8s %-10s %-6s %-10s %-5s %s\n", "index", "offset", "header", "length", "code", "name");
        for (const ListedRecord& r : walk.records) {
            std::string indent(static_cast<size_t>(r.depth) * 2, ' ');
            std::printf("%s%-*zu %-10zu %-6u %-10u %-5u %s\n", indent.c_str(),
                        8 - r.depth * 2 > 1 ? 8 - r.depth * 2 : 1, nextIndex(r.depth), r.offset, r.headerSize, r.length,
                        r.code, HumanName(r).c_str());
        }
    }
    // Many compilers end a movie after its last ShowFrame with no End record:
    // everything was read, so it is only noted.
    const WalkEnd end = walk.End();
    if (walk.stop == "NoEnd" && !end.partial)
        std::fprintf(stderr, "tarnel: %s: note: %s at offset %zu\n", path.c_str(), walk.stopReason.c_str(),
                     walk.stopOffset);
    return WarnIfPartial(path, end);
}

} // namespace tarnel::cli

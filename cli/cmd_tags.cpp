#include "cli/commands.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/cli_common.h"
#include "cli/engine_client.h"

namespace tarnel::cli {

namespace {

struct Listed {
    int depth = 0;
    size_t offset = 0;
    unsigned headerSize = 0, length = 0, code = 0;
    std::string name;
};

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        const size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return out;
        start = tab + 1;
    }
}

} // namespace

int RunTags(const std::string& path, bool json) {
    EngineClient engine;
    engine.MovieKind(path);
    Bstr bpath = Bstr::FromUtf8(path);
    Bstr text;
    if (engine.Ext()->get_RecordList(bpath.Get(), text.Put()) != S_OK) throw CommandError{path + ": " + text.ToUtf8()};
    std::vector<Listed> records;
    std::string stop = "End", stopReason;
    size_t stopOffset = 0;
    std::vector<std::string> warnings;
    const std::string all = text.ToUtf8();
    size_t pos = 0;
    while (pos < all.size()) {
        const size_t nl = all.find('\n', pos);
        const std::vector<std::string> f = Fields(all.substr(pos, nl - pos));
        pos = nl == std::string::npos ? all.size() : nl + 1;
        if (f[0] == "record" && f.size() == 7) {
            records.push_back({std::stoi(f[1]), std::stoull(f[2]), static_cast<unsigned>(std::stoul(f[3])),
                               static_cast<unsigned>(std::stoul(f[4])), static_cast<unsigned>(std::stoul(f[5])), f[6]});
        } else if (f[0] == "fault" && f.size() == 4) {
            warnings.push_back("sprite at offset " + f[1] + ": " + f[3] + " at offset " + f[2]);
        } else if (f[0] == "end" && f.size() == 4) {
            stop = f[1];
            stopOffset = std::stoull(f[2]);
            stopReason = f[3];
        }
    }
    // Many compilers end a movie after its last ShowFrame with no End record;
    // that is only worth a warning. Data cut inside a record, or a plain movie
    // shorter than its header says, is an error, as is a walk that hit a limit.
    if (stop == "Cut") {
        throw CommandError{path + ": truncated movie: " + stopReason + " at offset " + std::to_string(stopOffset) +
                           " (after " + std::to_string(records.size()) + " records)"};
    }
    if (stop == "NoEnd")
        std::fprintf(stderr, "tarnel: %s: warning: %s at offset %zu\n", path.c_str(), stopReason.c_str(), stopOffset);
    for (const std::string& w : warnings) std::fprintf(stderr, "tarnel: %s: warning: %s\n", path.c_str(), w.c_str());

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
        for (const Listed& r : records) {
            parents.resize(static_cast<size_t>(r.depth) + 1);
            nlohmann::json j = {{"index", nextIndex(r.depth)}, {"offset", r.offset},
                                {"headerSize", r.headerSize}, {"length", r.length},
                                {"code", r.code}, {"name", r.name}};
            constexpr unsigned kDefineSprite = 39;
            if (r.code == kDefineSprite) j["records"] = nlohmann::json::array();
            parents[static_cast<size_t>(r.depth)]->push_back(std::move(j));
            if (r.code == kDefineSprite) {
                parents.push_back(&parents[static_cast<size_t>(r.depth)]->back()["records"]);
            }
        }
        nlohmann::json doc = {{"records", std::move(root)},
                              {"end", stop == "End" ? "End" : "no End record"},
                              {"stopOffset", stopOffset}};
        std::printf("%s\n", doc.dump(2).c_str());
        return 0;
    }
    std::printf("%-8s %-10s %-6s %-10s %-5s %s\n", "index", "offset", "header", "length", "code", "name");
    for (const Listed& r : records) {
        std::string indent(static_cast<size_t>(r.depth) * 2, ' ');
        std::printf("%s%-*zu %-10zu %-6u %-10u %-5u %s\n", indent.c_str(), 8 - r.depth * 2 > 1 ? 8 - r.depth * 2 : 1,
                    nextIndex(r.depth), r.offset, r.headerSize, r.length, r.code, r.name.c_str());
    }
    return 0;
}

} // namespace tarnel::cli

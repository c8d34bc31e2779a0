#include "cli/commands.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/cli_common.h"
#include "engine/core/record_listing.h"
#include "engine/core/tag_names.h"

namespace tarnel::cli {

int RunTags(const std::string& path, bool json) {
    SourceKind kind = DetectKind(path);
    MovieImage image;
    if (LoadStatus st = LoadMovieImage(path, kind, image); !st) throw CommandError{path + ": " + st.reason};
    FrameHeader fh;
    if (LoadStatus st = ReadFrameHeader(image, fh); !st) throw CommandError{path + ": " + st.reason};
    RecordListing listing = ListRecords(image, fh.firstRecordOffset);
    // Many compilers end a movie after its last ShowFrame with no End record;
    // that is only worth a warning. Data cut inside a record, or a plain movie
    // shorter than its header says (the listing reports both as truncated),
    // is an error, as is a walk that hit a limit.
    const bool cut = listing.stop != WalkStop::End && listing.stop != WalkStop::NoEnd;
    if (cut) {
        throw CommandError{path + ": truncated movie: " + WalkStopText(listing.stop) + " at offset " +
                           std::to_string(listing.stopOffset) + " (after " +
                           std::to_string(listing.records.size()) + " records)"};
    }
    if (listing.stop == WalkStop::NoEnd)
        std::fprintf(stderr, "tarnel: %s: warning: %s at offset %zu\n", path.c_str(), WalkStopText(listing.stop),
                     listing.stopOffset);
    for (const TimelineFault& f : listing.spriteFaults)
        std::fprintf(stderr, "tarnel: %s: warning: sprite at offset %zu: %s at offset %zu\n", path.c_str(),
                     f.timelineOffset, WalkStopText(f.stop), f.stopOffset);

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
        for (const ListedRecord& r : listing.records) {
            parents.resize(static_cast<size_t>(r.depth) + 1);
            nlohmann::json j = {{"index", nextIndex(r.depth)}, {"offset", r.offset},
                                {"headerSize", r.header.headerSize}, {"length", r.header.length},
                                {"code", r.header.code}, {"name", TagName(r.header.code)}};
            if (r.header.code == tag::DefineSprite) j["records"] = nlohmann::json::array();
            parents[static_cast<size_t>(r.depth)]->push_back(std::move(j));
            if (r.header.code == tag::DefineSprite) {
                parents.push_back(&parents[static_cast<size_t>(r.depth)]->back()["records"]);
            }
        }
        nlohmann::json doc = {{"records", std::move(root)},
                              {"end", listing.stop == WalkStop::End ? "End" : "no End record"},
                              {"stopOffset", listing.stopOffset}};
        std::printf("%s\n", doc.dump(2).c_str());
        return 0;
    }
    std::printf("%-8s %-10s %-6s %-10s %-5s %s\n", "index", "offset", "header", "length", "code", "name");
    for (const ListedRecord& r : listing.records) {
        std::string indent(static_cast<size_t>(r.depth) * 2, ' ');
        std::printf("%s%-*zu %-10zu %-6u %-10u %-5u %s\n", indent.c_str(), 8 - r.depth * 2 > 1 ? 8 - r.depth * 2 : 1,
                    nextIndex(r.depth), r.offset, r.header.headerSize, r.header.length, r.header.code,
                    TagName(r.header.code).c_str());
    }
    return 0;
}

} // namespace tarnel::cli

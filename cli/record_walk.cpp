/*
 * Fetches the engine's tab-separated record listing and sorts its lines into records, sprite
 * faults and the end line. End turns these into a WalkEnd, and WalkStatus uses it to choose a
 * command's exit status.
 */
#include "cli/record_walk.h"

#include <cstdio>

namespace tarnel::cli {
namespace {

// Splits on every tab and keeps empty fields: "a\t\tb" gives three fields, the middle one empty. A
// line with no tab gives one field, so the result is never empty.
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

WalkEnd RecordWalk::End() const {
    // A sprite whose records end with its body but without End was read
    // whole, as a movie without End is.
    std::vector<const Fault*> cut;
    for (const Fault& f : spriteFaults)
        if (f.reason != kNoEndReason) cut.push_back(&f);
    WalkEnd end;
    // A cut main timeline is reported first, and every cut sprite then counts as an extra fault:
    // stop Cut with two cut sprites gives moreFaults 2.
    if (stop == "Cut") {
        end.partial = true;
        end.offset = stopOffset;
        end.reason = stopReason;
        end.moreFaults = cut.size();
    } else if (!cut.empty()) {
        // Otherwise the first cut sprite is reported and the rest are counted, so three cut
        // sprites give moreFaults 2.
        end.partial = true;
        end.offset = cut.front()->stopOffset;
        end.reason =
            "in the sprite at offset " + std::to_string(cut.front()->spriteOffset) + ": " + cut.front()->reason;
        end.moreFaults = cut.size() - 1;
    }
    return end;
}

RecordWalk WalkRecords(EngineClient& engine, const std::string& path) {
    Bstr bpath = Bstr::FromUtf8(path);
    Bstr text;
    if (engine.Ext()->get_RecordList(bpath.Get(), text.Put()) != S_OK) throw CommandError{path + ": " + text.ToUtf8()};
    RecordWalk walk;
    const std::string all = text.ToUtf8();
    size_t pos = 0;
    while (pos < all.size()) {
        const size_t nl = all.find('\n', pos);
        // When no newline remains, nl is npos and substr takes the rest of the text, so a last
        // line without a newline is still read.
        const std::vector<std::string> f = Fields(all.substr(pos, nl - pos));
        pos = nl == std::string::npos ? all.size() : nl + 1;
        // Rows of an unknown kind or with the wrong field count are skipped. Indexing f[0] is
        // sound because Fields always returns at least one field.
        if (f[0] == "record" && f.size() == 7) {
            walk.records.push_back({std::stoi(f[1]), std::stoull(f[2]), static_cast<unsigned>(std::stoul(f[3])),
                                    static_cast<unsigned>(std::stoul(f[4])), static_cast<unsigned>(std::stoul(f[5])),
                                    f[6]});
        } else if (f[0] == "fault" && f.size() == 4) {
            walk.spriteFaults.push_back({std::stoull(f[1]), std::stoull(f[2]), f[3]});
        } else if (f[0] == "end" && f.size() == 4) {
            walk.stop = f[1];
            walk.stopOffset = std::stoull(f[2]);
            walk.stopReason = f[3];
        }
    }
    return walk;
}

int WalkStatus(EngineClient& engine, const std::string& path) {
    try {
        return WarnIfPartial(path, WalkRecords(engine, path).End());
    } catch (const CommandError& e) {
        std::fprintf(stderr, "tarnel: note: the records were not checked: %s\n", e.message.c_str());
        return exit_status::kDone;
    }
}

} // namespace tarnel::cli

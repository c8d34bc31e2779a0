// Every real movie of the shared corpus: the header-only read and the record
// listing succeed, and the records chain without gaps. The few broken movies
// of the corpus are named here, so a new failure shows as one.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/byte_source.h"
#include "engine/core/movie_file.h"
#include "engine/core/record_listing.h"
#include "support/test_support.h"

namespace tarnel {
namespace {

namespace fs = std::filesystem;

enum class Expect { Complete, NotAMovie, Rejected, Truncated };

// Movies of the corpus that are broken on purpose, by path below the corpus.
const std::map<std::string, Expect>& BrokenMovies() {
    static const std::map<std::string, Expect> broken = {
        {"from_shumway/as3-loader/bug1157243/empty/empty.swf", Expect::NotAMovie},     // 0 bytes
        {"from_shumway/as3-loader/bug1157243/invalid/invalid.swf", Expect::NotAMovie}, // text
        {"swf/swf_length_zero/test.swf", Expect::Rejected},                            // FileLength 0
        {"avm1/bad_swf_tag_past_eof/test.swf", Expect::Truncated},
        {"timeline/frame_label_count_oom/test.swf", Expect::Truncated},
        {"timeline/scene_count_oom/test.swf", Expect::Truncated},
    };
    return broken;
}

// Checks that the records chain: each starts where the one before it ended,
// sprite children start after the sprite's id and frame count and stay
// inside it. Returns a description of the first gap, or empty.
std::string ChainFault(const RecordListing& l, size_t firstOffset) {
    struct Level {
        size_t next, end;
    };
    std::vector<Level> levels = {{firstOffset, SIZE_MAX}};
    for (size_t i = 0; i < l.records.size(); ++i) {
        const ListedRecord& r = l.records[i];
        const size_t depth = static_cast<size_t>(r.depth);
        if (depth + 1 > levels.size()) return "record " + std::to_string(i) + " is deeper than its parent allows";
        levels.resize(depth + 1); // leaving a sprite closes its level
        if (r.offset != levels[depth].next) {
            std::ostringstream os;
            os << "record " << i << " at " << r.offset << " expected at " << levels[depth].next;
            return os.str();
        }
        const size_t next = r.offset + r.header.headerSize + r.header.length;
        if (next > levels[depth].end) return "record " + std::to_string(i) + " runs past its sprite";
        levels[depth].next = next;
        if (r.header.code == tag::DefineSprite && r.header.length >= 4)
            levels.push_back({r.offset + r.header.headerSize + 4, next});
    }
    return {};
}

TEST(CorpusWalk, EveryMovieReadsAndListsCompletely) {
    const std::vector<fs::path> movies = test::CorpusMovies();
    if (movies.empty()) GTEST_SKIP() << "no corpus at " << TARNEL_CORPUS_DIR;
    const fs::path root = test::CorpusDir();

    std::vector<std::string> faults;
    std::map<std::string, Expect> seenBroken;
    size_t noEnd = 0, complete = 0;
    for (const fs::path& path : movies) {
        const std::string rel = fs::relative(path, root).generic_string();
        const auto known = BrokenMovies().find(rel);
        const Expect expect = known == BrokenMovies().end() ? Expect::Complete : known->second;
        auto fault = [&](const std::string& what) { faults.push_back(rel + ": " + what); };

        const std::vector<uint8_t> bytes = test::ReadFileBytes(path);
        MemorySource src(bytes.data(), bytes.size());
        const int kind = CheckFileKind(src);
        if (expect == Expect::NotAMovie) {
            if (kind != 0) fault("expected not to be a movie, kind " + std::to_string(kind));
            seenBroken[rel] = expect;
            continue;
        }
        MovieHeaderInfo info;
        Status hs = ReadHeaderInfo(src, SourceKind::Swf, info);
        MovieImage image;
        Status ls = LoadMovieImage(src, SourceKind::Swf, image);
        if (expect == Expect::Rejected) {
            if (hs || ls) fault("expected the loader to refuse it");
            seenBroken[rel] = expect;
            continue;
        }
        if (kind != 1) {
            fault("file kind " + std::to_string(kind));
            continue;
        }
        if (!hs) {
            fault("header-only read: " + hs.message);
            continue;
        }
        if (!ls) {
            fault("load: " + ls.message);
            continue;
        }
        if (info.fileLength != image.fileLength) fault("header-only read and load disagree on the length");
        if (!image.shortRead && image.bytes.size() != image.fileLength) fault("image size is not the file length");

        FrameHeader fh;
        if (Status st = ReadFrameHeader(image, fh); !st) {
            fault(st.message);
            continue;
        }
        const RecordListing l = ListRecords(image, fh.firstRecordOffset);
        if (std::string chain = ChainFault(l, fh.firstRecordOffset + 8); !chain.empty()) fault(chain);

        if (expect == Expect::Truncated) {
            if (l.stop != WalkStop::Truncated)
                fault(std::string("expected a truncation, got: ") + WalkStopText(l.stop));
            // What was read before the cut is kept and ends where the cut is.
            if (!l.records.empty()) {
                const ListedRecord& last = l.records.back();
                if (last.depth == 0 && last.offset + last.header.headerSize + last.header.length != l.stopOffset)
                    fault("the truncation point is not where the last record ended");
            }
            seenBroken[rel] = expect;
            continue;
        }
        switch (l.stop) {
            case WalkStop::End: ++complete; break;
            case WalkStop::NoEnd: // many compilers stop after the last ShowFrame
                ++noEnd;
                if (image.shortRead) fault("file shorter than its length but not reported truncated");
                break;
            default:
                fault(std::string("walk stopped: ") + WalkStopText(l.stop) + " at " + std::to_string(l.stopOffset));
        }
        if (l.stop == WalkStop::End) {
            // The last record of the main timeline is the End that closed it.
            const ListedRecord* lastMain = nullptr;
            for (const ListedRecord& r : l.records)
                if (r.depth == 0) lastMain = &r;
            if (!lastMain || lastMain->header.code != tag::End) fault("the last main-timeline record is not End");
        }
    }
    for (const auto& [rel, expect] : BrokenMovies())
        if (!seenBroken.count(rel)) faults.push_back(rel + ": listed as broken but not in the corpus");

    std::string all;
    for (const std::string& f : faults) all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << faults.size() << " movies failed:" << all;
    EXPECT_GT(complete, movies.size() / 2);
    RecordProperty("complete", static_cast<int>(complete));
    RecordProperty("without_end", static_cast<int>(noEnd));
}

} // namespace
} // namespace tarnel

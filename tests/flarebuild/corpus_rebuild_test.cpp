// A sample of the corpus rebuilt and replayed: every script parses and is
// clean, the main timeline has the movie's frame count, and every placed
// character is a library symbol.
#include <gtest/gtest.h>

#include <set>

#include "engine/SWF/timeline/rebuild_records.h"
#include "engine/as3/script_items.h"
#include "flarebuild/rebuild_test_support.h"

namespace tarnel {
namespace {

using namespace test;

// Every library name the replayed documents hold.
std::set<std::string> LibraryNames(const Json& j) {
    std::set<std::string> out;
    for (const Json& d : j.value("documents", Json::array()))
        for (const Json& item : d["library"]) out.insert(item["name"].get<std::string>());
    return out;
}

TEST(CorpusRebuild, SampleReplaysCleanly) {
    const std::vector<fs::path> all = CorpusMovies();
    if (all.empty()) GTEST_SKIP() << "no corpus";
    REQUIRE_NODE();
    constexpr size_t kSample = 40;
    const size_t step = std::max<size_t>(1, all.size() / kSample);
    size_t replayed = 0;
    for (size_t i = 0; i < all.size(); i += step) {
        const fs::path& movie = all[i];
        SCOPED_TRACE(movie.string());
        auto doc = CreateDocument(movie.string(), SourceKind::Swf);
        if (!LoadDocument(*doc, nullptr, as3::ListAbcScriptItems)) continue;
        TempDir dir;
        const FlaRebuildResult r = Rebuild(*doc, dir.path() / "out");
        ASSERT_TRUE(r.ok) << r.error;
        const Json j = Replay(dir.path() / "out");
        ExpectCleanReplay(j);
        ASSERT_EQ(j["documents"].size(), 1u);
        const Catalog& cat = doc->parser->catalog;
        uint32_t frames = 0;
        for (const RecordPtr& rec : cat.mainTags) frames += rec->Code() == tag::ShowFrame;
        if (frames > 0) {
            EXPECT_EQ(j["documents"][0]["timeline"]["frameCount"], frames);
        }
        // A placed character is in the library unless its file could not be made.
        const std::set<std::string> names = LibraryNames(j);
        std::string notes;
        for (const std::string& n : r.notes) notes += n + "\n";
        for (const FrameItem& f : cat.frames)
            for (size_t k = 0; k < f.RowCount(); ++k) {
                const uint32_t id = f.Row(k)->characterId;
                const Record* def = cat.Lookup(id);
                if (!def || def->Code() == tag::DefineEditText) continue;
                const LibraryName lib = LibraryNameOf(cat, id);
                if (lib.name.empty() || lib.kind == KindImage || lib.kind == KindFont || lib.kind == KindSound)
                    continue;
                if (names.count(lib.name)) continue;
                EXPECT_NE(notes.find(lib.name), std::string::npos) << lib.name << " is placed but not in the library";
            }
        ++replayed;
    }
    EXPECT_GT(replayed, 0u);
}

} // namespace
} // namespace tarnel

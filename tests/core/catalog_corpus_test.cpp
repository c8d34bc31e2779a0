// Every corpus movie through the catalog, the record writers and the
// projector conversions, in one process.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "core/catalog_helpers.h"
#include "engine/core/movie_save.h"
#include "support/test_support.h"

namespace tarnel::test {
namespace {

// Runs every corpus movie through load, save, reload and projector conversion in one process,
// collecting per-movie failures instead of stopping at the first one. A movie that loads is
// encoded with EncodeSwf and reloaded from memory. Its timelines and item lists are compared with
// the original catalog, and it is encoded a second time to check that the bytes settle. Movies
// that pass are then wrapped into a projector with a small player file and unwrapped again, and
// the result must match the original file.
TEST(CatalogCorpus, EveryMovieSavesAndReadsBackTheSame) {
    auto movies = CorpusMovies();
    if (movies.empty()) GTEST_SKIP() << "corpus not present";
    TempDir tmp;
    // Written once before the loop; every projector conversion below passes this same file as its
    // player argument.
    const std::vector<uint8_t> stub = {'s', 't', 'u', 'b', 0, 1, 2, 3};
    WriteFileBytes(tmp / "player.dll", stub);
    size_t catalogued = 0, saved = 0;
    std::vector<std::string> failures;
    for (const auto& path : movies) {
        auto doc = CreateDocument(path.string(), SourceKind::Swf);
        if (!LoadDocument(*doc)) continue; // the loader's own tests cover bad files
        ++catalogued;
        const Catalog& cat = doc->parser->catalog;
        if (std::getenv("TARNEL_CORPUS_VERBOSE"))
            std::printf("%s stop=%d generic=%zu records=%zu\n", path.string().c_str(), static_cast<int>(cat.stop),
                        cat.genericFallbacks, cat.recordCount);
        Result<std::vector<uint8_t>> encoded = EncodeSwf(*doc->parser);
        if (!encoded) {
            // A refused save is a failure only when the walk ended at End, ran out without an End,
            // or was truncated; movies whose walk stopped for any other reason may refuse to save.
            if (cat.stop == WalkStop::End || cat.stop == WalkStop::NoEnd || cat.stop == WalkStop::Truncated)
                failures.push_back(path.string() + ": save refused");
            continue;
        }
        const std::vector<uint8_t>& first = encoded.value();
        auto again = LoadMovieBytes(first);
        if (!again) {
            failures.push_back(path.string() + ": saved movie does not load");
            continue;
        }
        if (std::string d = TimelineDifference(cat.mainTags, again->parser->catalog.mainTags); !d.empty()) {
            failures.push_back(path.string() + ": " + d);
            continue;
        }
        if (std::string d = ItemListDifference(cat, again->parser->catalog); !d.empty()) {
            failures.push_back(path.string() + ": items: " + d);
            continue;
        }
        // A second encoding of the reloaded movie must equal the first byte for byte. The ASSERT
        // here ends the whole test, not just this movie.
        Result<std::vector<uint8_t>> savedAgain = EncodeSwf(*again->parser);
        ASSERT_TRUE(savedAgain);
        const std::vector<uint8_t>& second = savedAgain.value();
        if (second != first) {
            failures.push_back(path.string() + ": saving the saved movie changed bytes");
            continue;
        }
        ++saved;
        // SWF -> projector -> SWF gives back the original file.
        const std::string exe = (tmp / "movie.exe").string(), back = (tmp / "back.swf").string();
        ASSERT_TRUE(SwfToProjector(path.string(), exe, (tmp / "player.dll").string()));
        ASSERT_TRUE(ProjectorToSwf(exe, back));
        // The unwrapped file is compared with the original input file, not with the re-encoded
        // bytes.
        if (ReadFileBytes(back) != ReadFileBytes(path)) failures.push_back(path.string() + ": projector round trip");
    }
    RecordProperty("catalogued", static_cast<int>(catalogued));
    RecordProperty("saved", static_cast<int>(saved));
    // At most 30 failures are listed one by one, so a broken corpus does not flood the output; the
    // count still covers them all.
    for (size_t i = 0; i < failures.size() && i < 30; ++i) ADD_FAILURE() << failures[i];
    EXPECT_TRUE(failures.empty()) << failures.size() << " movies failed";
    // More than half of the corpus must load. Files the loader rejects are skipped above and do
    // not count as failures.
    EXPECT_GT(catalogued, movies.size() / 2);
    EXPECT_GT(saved, 0u);
}

} // namespace
} // namespace tarnel::test

// Every item of every corpus movie, and its frames, as single-item SWF files:
// each reads back whole through our loader, declares its own size, holds the
// records of its kind and defines every character it refers to.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/tag_record.h"
#include "engine/export/standalone_swf.h"
#include "export/standalone_test_support.h"
#include "support/test_support.h"

namespace tarnel {
namespace {

// Frames of one timeline to export: all of them for small movies; for large
// ones (every frame file holds the movie up to that frame) a spread of them.
std::vector<uint32_t> FramesToTry(uint32_t count, size_t movieBytes) {
    std::vector<uint32_t> frames;
    constexpr uint64_t kBudget = 24ull << 20; // bytes of frame files per movie, roughly
    if (uint64_t{count} * movieBytes <= kBudget) {
        for (uint32_t n = 1; n <= count; ++n) frames.push_back(n);
    } else {
        for (uint32_t n : {1u, 2u, count / 4, count / 2, 3 * (count / 4), count - 1, count})
            if (n >= 1 && n <= count) frames.push_back(n);
    }
    frames.push_back(count + 1); // past the last: the whole movie
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return frames;
}

struct Tally {
    size_t files = 0;
    size_t failures = 0;
    std::vector<std::string> examples;
    void Fail(const std::string& what) {
        ++failures;
        if (examples.size() < 25) examples.push_back(what);
    }
};

// list < 0: no layout to check (sprite frames).
// frame: for main-timeline frames, their number.
void CheckOne(const std::vector<uint8_t>& bytes, int list, size_t index, const Catalog& source,
              const std::string& where, Tally& t, uint32_t frame = 0, uint16_t spriteId = 0) {
    ++t.files;
    test::ReadBack f;
    if (std::string why = test::Reload(bytes, f, !source.spriteFaults.empty()); !why.empty())
        return t.Fail(where + ": " + why);
    if (list >= 0)
        if (std::string why = test::CheckLayout(f, list, source, index); !why.empty())
            return t.Fail(where + ": " + why);
    // Frame files leave sounds out on purpose.
    // A frame holds what the movie defined up to it; a movie that places a
    // character before defining it has that fault in its own frames too.
    std::set<uint16_t> before;
    if (frame) before = test::DefinedBeforeFrame(source, frame);
    std::set<uint16_t> dangling = test::DanglingIds(f, source, list != kSwfFrameList, frame ? &before : nullptr);
    // A sprite that places itself: its records stand on the main timeline
    // of the file, so it is not defined there (and must not be: it would
    // nest without end).
    dangling.erase(spriteId);
    if (!dangling.empty()) return t.Fail(where + ": refers to undefined id " + std::to_string(*dangling.begin()));
}

TEST(StandaloneCorpus, EveryItemAndFrameBecomesAWholeSwf) {
    const auto movies = test::CorpusMovies();
    if (movies.empty()) GTEST_SKIP() << "corpus not present";
    Tally t;
    size_t loaded = 0;
    for (const auto& path : movies) {
        const int kind = CheckFileKind(path.string());
        if (kind == 0) continue;
        auto doc = CreateDocument(path.string(), kind == 2 ? SourceKind::Projector : SourceKind::Swf);
        if (!LoadDocument(*doc)) continue;
        ++loaded;
        const MovieParser& p = *doc->parser;
        const Catalog& c = p.catalog;
        const std::string name = std::filesystem::relative(path, test::CorpusDir()).string();
        const struct {
            int list;
            size_t count;
        } lists[] = {{KindImage, c.images.size()},    {KindShape, c.shapes.size()},   {KindMorph, c.morphs.size()},
                     {KindSound, c.sounds.size()},    {KindVideo, c.videos.size()},   {KindFont, c.fonts.size()},
                     {KindText, c.texts.size()},      {KindButton, c.buttons.size()}, {KindSprite, c.sprites.size()},
                     {kSwfOtherList, c.others.size()}};
        std::vector<uint8_t> bytes;
        for (const auto& l : lists) {
            for (size_t i = 0; i < l.count; ++i) {
                const std::string where = name + " list " + std::to_string(l.list) + " #" + std::to_string(i);
                if (Status r = BuildItemSwf(p, l.list, i, bytes); !r) {
                    t.Fail(where + ": " + r.message);
                    continue;
                }
                const uint16_t self = l.list == KindSprite ? static_cast<uint16_t>(c.sprites[i].characterId) : 0;
                CheckOne(bytes, l.list, i, c, where, t, 0, self);
            }
        }
        for (uint32_t n : FramesToTry(static_cast<uint32_t>(c.frames.size()), p.image.bytes.size())) {
            const std::string where = name + " frame " + std::to_string(n);
            if (Status r = BuildFrameSwf(p, 0, n, bytes); !r) {
                t.Fail(where + ": " + r.message);
                continue;
            }
            CheckOne(bytes, kSwfFrameList, 0, c, where, t, n);
        }
        // Sprite frames: the first and the last of each sprite.
        for (const SpriteItem& s : c.sprites) {
            for (uint32_t n : {1u, static_cast<uint32_t>(std::max<size_t>(s.subFrames.size(), 1))}) {
                const std::string where =
                    name + " sprite " + std::to_string(s.characterId) + " frame " + std::to_string(n);
                if (Status r = BuildFrameSwf(p, static_cast<uint16_t>(s.characterId), n, bytes); !r) {
                    t.Fail(where + ": " + r.message);
                    continue;
                }
                CheckOne(bytes, -1, 0, c, where, t, 0, static_cast<uint16_t>(s.characterId));
            }
        }
    }
    std::string examples;
    for (const std::string& e : t.examples) examples += "\n  " + e;
    EXPECT_EQ(t.failures, 0u) << t.failures << " of " << t.files << " files from " << loaded << " movies:" << examples;
    EXPECT_GT(t.files, 1000u);
}

} // namespace
} // namespace tarnel

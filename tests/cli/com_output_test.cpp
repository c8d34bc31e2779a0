// The commands read movies through the engine object now; what they print
// must be what the core's own catalog says. The reference below reads the
// catalog in-process, as the commands did before, and the program's JSON
// must match it on a spread of the corpus.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/as3/script_items.h"
#include "engine/core/movie_document.h"
#include "engine/core/movie_file.h"
#include "support/test_support.h"

namespace tarnel {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Fields that every catalog item shares, under the key names the program's JSON uses; bounds are
// listed as xmin, xmax, ymin, ymax.
json Common(const CatalogItem& it) {
    return {{"characterId", it.characterId},
            {"tagTypeName", it.tagTypeName},
            {"tagTypeId", it.tagCode},
            {"dataOffset", it.dataOffset},
            {"dataSize", it.dataSize},
            {"boundsTwips", {it.bounds.xmin, it.bounds.xmax, it.bounds.ymin, it.bounds.ymax}}};
}

// Builds the JSON that list --json must print from a catalog read in-process: one array per kind,
// with kind-specific fields added to the common ones. nlohmann::json keeps object keys sorted, so
// the order of the assignments below need not match the program's.
json ReferenceList(const Catalog& c) {
    json root = json::object();
    auto commons = [](const auto& list) {
        json out = json::array();
        for (const auto& it : list) out.push_back(Common(it));
        return out;
    };
    json images = json::array(), sounds = json::array(), fonts = json::array(), texts = json::array(),
         sprites = json::array(), frames = json::array(), scripts = json::array();
    for (const ImageItem& it : c.images) {
        json j = Common(it);
        j["format"] = it.format;
        images.push_back(j);
    }
    for (const SoundItem& it : c.sounds) {
        json j = Common(it);
        j["format"] = it.format;
        j["sampleRate"] = it.sampleRate;
        j["sampleSize"] = it.sampleSize;
        j["sampleType"] = it.sampleType;
        j["sampleCount"] = it.sampleCount;
        j["isStreamSound"] = it.isStreamSound;
        sounds.push_back(j);
    }
    for (const FontItem& it : c.fonts) {
        json j = Common(it);
        j["fontName"] = it.fontName;
        j["encoding"] = it.encoding;
        j["languageCode"] = it.languageCode;
        j["isItalic"] = it.isItalic;
        j["isBold"] = it.isBold;
        j["hasFontInfo"] = it.info != nullptr;
        fonts.push_back(j);
    }
    for (const TextItem& it : c.texts) {
        json j = Common(it);
        // Colour, text and font are written only when their flags are set, so the program must
        // leave out the same keys rather than print defaults.
        if (it.hasColor) j["color"] = {it.color.r, it.color.g, it.color.b, it.color.a};
        if (it.hasText) j["initialText"] = it.initialText;
        if (it.hasFont) j["fontId"] = it.fontId;
        texts.push_back(j);
    }
    for (const SpriteItem& it : c.sprites) {
        json j = Common(it);
        j["frameCount"] = it.frameCount;
        sprites.push_back(j);
    }
    // Frames are numbered from 1 in the output, while FrameItem::index counts from 0.
    for (const FrameItem& f : c.frames) frames.push_back({{"frameIndex", f.index + 1}, {"itemCount", f.RowCount()}});
    // Scripts report their owner through ReportedId() rather than a character id.
    for (const ScriptItem& s : c.scripts)
        scripts.push_back({{"ownerId", s.ReportedId()}, {"ownerType", s.ownerKind}, {"name", s.name}});
    root["image"] = images;
    root["shape"] = commons(c.shapes);
    root["morph"] = commons(c.morphs);
    root["sound"] = sounds;
    root["video"] = commons(c.videos);
    root["font"] = fonts;
    root["text"] = texts;
    root["button"] = commons(c.buttons);
    root["sprite"] = sprites;
    root["frame"] = frames;
    root["script"] = scripts;
    root["other"] = commons(c.others);
    return root;
}

// Builds the JSON of frames --json: one entry per frame with its 1-based index, its owner and one
// row per placed object.
json ReferenceFrames(const std::vector<FrameItem>& frames) {
    json out = json::array();
    for (const FrameItem& f : frames) {
        json rows = json::array();
        for (size_t i = 0; i < f.RowCount(); ++i) {
            const FrameRow& r = *f.Row(i);
            rows.push_back({{"depth", r.depth},
                            {"characterType", r.characterType},
                            {"characterId", r.characterId},
                            {"characterName", r.characterName},
                            {"translateXTwips", r.translateX},
                            {"translateYTwips", r.translateY},
                            {"scaleX", r.scaleX},
                            {"scaleY", r.scaleY},
                            {"rotateSkew1th", r.rotateSkew1th},
                            {"rotateSkew2nd", r.rotateSkew2nd},
                            {"colorTransform", r.ColorTransformText()}});
        }
        out.push_back({{"frameIndex", f.index + 1}, {"owner", f.ownerId}, {"rows", std::move(rows)}});
    }
    return out;
}

// Both sides through one dump, so that strings that are no valid UTF-8 are
// replaced the same way.
std::string Canonical(const json& j) { return j.dump(1, ' ', false, json::error_handler_t::replace); }

// Runs the tarnel binary with args, putting the binary path first.
test::RunResult Tarnel(std::vector<std::string> args) {
    args.insert(args.begin(), test::TarnelBinary().string());
    return test::RunProgram(args);
}

TEST(CommandsThroughTheEngineObject, PrintWhatTheCatalogSays) {
    if (!fs::exists(test::TarnelBinary())) GTEST_SKIP() << "tarnel not built";
    const auto movies = test::CorpusMovies();
    if (movies.empty()) GTEST_SKIP() << "no corpus";
    size_t compared = 0;
    // Every 30th corpus movie is checked, indices 0, 30, 60 and so on; a corpus of 100 gives four
    // movies.
    for (size_t i = 0; i < movies.size(); i += 30) {
        const fs::path& p = movies[i];
        const std::string what = fs::relative(p, test::CorpusDir()).string();
        // Kind 2 is opened as a projector and every other kind as a plain movie; only kinds 1 and
        // 2 can count as loaded.
        const int kind = CheckFileKind(p.string());
        auto doc = CreateDocument(p.string(), kind == 2 ? SourceKind::Projector : SourceKind::Swf);
        const bool loads = (kind == 1 || kind == 2) && LoadDocument(*doc, nullptr, as3::ListAbcScriptItems);

        const test::RunResult list = Tarnel({"list", p.string(), "--json"});
        const test::RunResult frames = Tarnel({"frames", p.string(), "--json"});
        // When the in-process load fails, both commands must fail too, and there is nothing to
        // compare.
        if (!loads) {
            EXPECT_NE(list.status, 0) << what;
            EXPECT_NE(frames.status, 0) << what;
            continue;
        }
        const Catalog& c = doc->parser->catalog;
        // A movie read in part lists what was read, with status 2.
        const int status = c.stop == WalkStop::End || c.stop == WalkStop::NoEnd ? 0 : 2;
        bool spritesWhole = true;
        // A sprite that stopped for any reason other than NoEnd makes the movie partial in a way
        // this comparison skips.
        for (const auto& f : c.spriteFaults) spritesWhole &= f.second == WalkStop::NoEnd;
        if (!spritesWhole) continue; // partial too; the corrupt-movie tests cover that
        ASSERT_EQ(list.status, status) << what << ": " << list.err;
        // The program's output is parsed before Canonical, so only values count, not how it spaced
        // its printing.
        EXPECT_EQ(Canonical(json::parse(list.out)), Canonical(ReferenceList(c))) << what;
        ASSERT_EQ(frames.status, status) << what << ": " << frames.err;
        EXPECT_EQ(Canonical(json::parse(frames.out)), Canonical(ReferenceFrames(c.frames))) << what;
        // Also checks frames --sprite on the id of the first sprite.
        if (!c.sprites.empty()) {
            const SpriteItem& s = c.sprites.front();
            const test::RunResult sub =
                Tarnel({"frames", p.string(), "--sprite", std::to_string(s.characterId), "--json"});
            ASSERT_EQ(sub.status, status) << what << ": " << sub.err;
            // The last definition of an id wins, as in the program.
            const SpriteItem* last = &s;
            // Walks all sprites so that a later sprite with the same id replaces the first as the
            // reference.
            for (const SpriteItem& t : c.sprites)
                if (t.characterId == s.characterId) last = &t;
            EXPECT_EQ(Canonical(json::parse(sub.out)), Canonical(ReferenceFrames(last->subFrames))) << what;
        }

        // info --json is checked field by field against the header read directly from the file.
        MovieHeaderInfo h;
        ASSERT_TRUE(ReadHeaderInfo(p.string(), kind == 2 ? SourceKind::Projector : SourceKind::Swf, h)) << what;
        const test::RunResult info = Tarnel({"info", p.string(), "--json"});
        ASSERT_EQ(info.status, status) << what << ": " << info.err;
        const json j = json::parse(info.out);
        EXPECT_EQ(j["version"], h.version) << what;
        EXPECT_EQ(j["fileLength"], h.fileLength) << what;
        EXPECT_EQ(j["frameSize"]["xmin"], h.xmin) << what;
        EXPECT_EQ(j["frameSize"]["xmax"], h.xmax) << what;
        EXPECT_EQ(j["frameSize"]["ymax"], h.ymax) << what;
        EXPECT_EQ(j["frameRate"].get<double>(), static_cast<double>(h.frameRate)) << what;
        EXPECT_EQ(j["frameCount"], h.frameCount) << what;
        // Counts movies that reached every comparison; the check after the loop fails the test if
        // the sample skipped them all.
        ++compared;
    }
    EXPECT_GT(compared, 0u);
}

// tarnel item reaches an item's members by name through IDispatch.
TEST(CommandsThroughTheEngineObject, ItemCallsMembersByName) {
    if (!fs::exists(test::TarnelBinary())) GTEST_SKIP() << "tarnel not built";
    const auto movies = test::CorpusMovies();
    if (movies.empty()) GTEST_SKIP() << "no corpus";
    for (const fs::path& p : movies) {
        auto doc = CreateDocument(p.string(), SourceKind::Swf);
        // Takes the first corpus movie of kind 1 that loads and has a shape, and returns after
        // testing it.
        if (CheckFileKind(p.string()) != 1 || !LoadDocument(*doc) || doc->parser->catalog.shapes.empty()) continue;
        const CatalogItem& shape = doc->parser->catalog.shapes.front();
        // The member names differ in case between this call and the next, and both must resolve.
        const test::RunResult id = Tarnel({"item", p.string(), "shape", "0", "CharacterID"});
        ASSERT_EQ(id.status, 0) << id.err;
        EXPECT_EQ(id.out, std::to_string(shape.characterId) + "\n");
        const test::RunResult name = Tarnel({"item", p.string(), "shape", "0", "tagtypename"});
        EXPECT_EQ(name.out, shape.tagTypeName + "\n");
        const test::RunResult missing = Tarnel({"item", p.string(), "shape", "0", "NoSuchMember"});
        EXPECT_NE(missing.status, 0);
        // Index 100000 is past the shape list and must fail with error 14.
        const test::RunResult past = Tarnel({"item", p.string(), "shape", "100000", "CharacterID"});
        EXPECT_NE(past.status, 0);
        EXPECT_NE(past.err.find("error 14"), std::string::npos) << past.err;
        return;
    }
    // Reached only when no corpus movie qualified.
    GTEST_SKIP() << "no movie with a shape";
}

} // namespace
} // namespace tarnel

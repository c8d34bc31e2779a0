// The corpus: frame 1 of every movie draws or fails with a reason, and the
// movies that come with a real player's picture are compared with it.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

#include "engine/render/render_frame.h"
#include "platform/image_codec.h"
#include "support/test_support.h"

namespace tarnel::test {
namespace {

namespace fs = std::filesystem;

// A pixel differs when one of its channels is further off than this...
constexpr int kChannelTolerance = 40;
// ...and a picture matches when at most this share of pixels differs.
constexpr double kMaxDifferingShare = 0.02;

std::unique_ptr<MovieDocument> Load(const fs::path& p) {
    auto doc = CreateDocument(p.string(), SourceKind::Swf);
    if (!LoadDocument(*doc)) return nullptr;
    return doc;
}

// What in a movie the renderer cannot reproduce: scripts, filters, device fonts.
std::string Traits(const Catalog& c) {
    bool filters = false, deviceText = false, scripts = false;
    auto scan = [&](const std::vector<RecordPtr>& recs, auto&& self) -> void {
        for (const RecordPtr& r : recs) {
            if (!r) continue;
            const uint16_t code = r->Code();
            if (code == tag::DoAction || code == tag::DoInitAction || code == tag::DoABC || code == tag::DoABCDefine)
                scripts = true;
            if (const auto* p = r->As<PlaceObject2Rec>()) {
                filters = filters || p->Has2(place::HasFilterList);
                scripts = scripts || p->Has(place::HasClipActions);
            }
            if (const auto* e = r->As<EditTextDef>(); e && !e->Has(editflag::UseOutlines)) deviceText = true;
            if (const auto* sp = r->As<SpriteDef>()) self(sp->children, self);
        }
    };
    scan(c.mainTags, scan);
    std::string t;
    if (scripts) t += " scripts";
    if (filters) t += " filters";
    if (deviceText) t += " device-fonts";
    return t.empty() ? " -" : t;
}

// Share of the player's pixels that differ from the stage colour: a picture
// that is nearly all background proves little when it matches.
double DrawnShare(const RgbaImage& theirs, const Rgba& stage) {
    size_t drawn = 0;
    for (int32_t y = 0; y < theirs.height; ++y)
        for (int32_t x = 0; x < theirs.width; ++x) {
            const uint8_t* b = theirs.PixelAt(x, y);
            if (std::abs(int(b[0]) - stage.r) > kChannelTolerance ||
                std::abs(int(b[1]) - stage.g) > kChannelTolerance || std::abs(int(b[2]) - stage.b) > kChannelTolerance)
                ++drawn;
        }
    return theirs.Empty() ? 0 : double(drawn) / (double(theirs.width) * theirs.height);
}

// Share of pixels that differ beyond the tolerance (1 when the sizes differ).
double DifferingShare(const render::RgbaPicture& ours, const RgbaImage& theirs) {
    if (ours.width != theirs.width || ours.height != theirs.height) return 1.0;
    size_t differing = 0;
    for (int32_t y = 0; y < ours.height; ++y)
        for (int32_t x = 0; x < ours.width; ++x) {
            const uint8_t* a = ours.At(x, y);
            const uint8_t* b = theirs.PixelAt(x, y);
            // The player's picture is opaque; ours is over the stage colour too.
            for (int i = 0; i < 3; ++i)
                if (std::abs(int(a[i]) - int(b[i])) > kChannelTolerance) {
                    ++differing;
                    break;
                }
        }
    return double(differing) / (double(ours.width) * ours.height);
}

// Movies that matched when the list was made; they must keep matching.
const std::set<std::string> kMustMatch = {
#include "render/corpus_matches.inc"
};

TEST(RenderCorpus, MatchesThePlayersPictures) {
    const fs::path dir = CorpusDir();
    if (dir.empty()) GTEST_SKIP() << "no corpus";
    std::vector<fs::path> pictures;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().filename() == "output.expected.png") pictures.push_back(e.path());
    std::sort(pictures.begin(), pictures.end());
    std::ofstream report(fs::path(TARNEL_BINARY_DIR) / "render_corpus_report.txt");
    int matched = 0;
    for (const fs::path& png : pictures) {
        const fs::path movie = png.parent_path() / "test.swf";
        const std::string name = fs::relative(png.parent_path(), dir).string();
        std::error_code ec;
        if (!fs::exists(movie, ec)) continue;
        RgbaImage expected;
        const std::vector<uint8_t> bytes = ReadFileBytes(png);
        if (!DecodeImage(bytes, ImageType::Png, expected)) continue;
        auto doc = Load(movie);
        if (!doc) {
            report << name << "\tnot loaded\n";
            continue;
        }
        const uint32_t frames = std::max<uint32_t>(1, render::TimelineFrameCount(*doc->parser, 0));
        double best = 2;
        uint32_t bestFrame = 0;
        std::string why;
        for (uint32_t f : {1u, frames}) {
            const render::RenderResult r = render::RenderFrame(*doc->parser, 0, f, {});
            if (!r.ok) {
                why = r.error;
                continue;
            }
            const double share = DifferingShare(r.picture, expected);
            if (share < best) {
                best = share;
                bestFrame = f;
            }
            if (frames == 1) break;
        }
        Rgba stage{255, 255, 255, 255};
        if (doc->parser->catalog.backgroundColor)
            if (const auto* bg = doc->parser->catalog.backgroundColor->As<SetBackgroundColorRec>())
                stage = {bg->r, bg->g, bg->b, 255};
        const bool trivial = DrawnShare(expected, stage) <= kMaxDifferingShare;
        const bool ok = best <= kMaxDifferingShare;
        matched += ok && !trivial;
        char line[64];
        std::snprintf(line, sizeof line, "%.4f", best > 1 ? 1.0 : best);
        report << name << "\t"
               << (!ok       ? "differs"
                   : trivial ? "blank"
                             : "match")
               << "\t" << line << "\tframe " << bestFrame << "/" << frames << "\t"
               << Traits(doc->parser->catalog).substr(1) << (why.empty() ? "" : "\t" + why) << "\n";
        if (kMustMatch.count(name)) {
            EXPECT_TRUE(ok) << name << " differs in " << line << " of its pixels";
        }
    }
    std::printf("%d of %zu pictures match (more than the stage colour); report in %s\n", matched, pictures.size(),
                (fs::path(TARNEL_BINARY_DIR) / "render_corpus_report.txt").c_str());
}

// Every movie's first frame draws, or fails with a reason; nothing hangs or
// crashes (run under the sanitizers too).
TEST(RenderCorpus, EveryFirstFrameDraws) {
    const std::vector<fs::path> movies = CorpusMovies();
    if (movies.empty()) GTEST_SKIP() << "no corpus";
    size_t drawn = 0;
    for (const fs::path& m : movies) {
        auto doc = Load(m);
        if (!doc) continue;
        render::RenderOptions o;
        o.maxPixels = 2048 * 2048;
        const render::RenderResult r = render::RenderFrame(*doc->parser, 0, 1, o);
        EXPECT_TRUE(r.ok || !r.error.empty()) << m;
        drawn += r.ok;
    }
    EXPECT_GT(drawn, movies.size() / 2);
}

} // namespace
} // namespace tarnel::test

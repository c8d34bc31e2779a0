// tarnel list, frames, save and convert as a user runs them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/movie_builder.h"
#include "engine/core/tag_record.h"
#include "support/test_support.h"

namespace tarnel::test {
namespace {

// Builds a zlib-compressed movie with background 1,2,3, sprite 2 of one frame, and one
// PlaceObject2 on the main timeline; the later checks on "hero", 40 and "#010203" all come from
// here.
std::vector<uint8_t> Movie() {
    BitWriter place;
    place.UI8(0x26); // HasName | HasMatrix | HasCharacter
    // Depth 1, then character id 2, which is the sprite defined below.
    place.UI16(1);
    place.UI16(2);
    Matrix m;
    m.translateX = 40;
    WriteMatrix(place, m);
    place.String("hero");
    return BuildMovie(MovieLayout{},
                      {{tag::SetBackgroundColor, {1, 2, 3}},
                       {tag::DefineSprite, EncodeSpriteBody(2, 1, {{tag::ShowFrame, {}}, {tag::End, {}}})},
                       {tag::PlaceObject2, place.Take()},
                       {tag::ShowFrame, {}},
                       {tag::End, {}}},
                      Compression::Zlib);
}

TEST(CatalogCommands, ListFramesSaveConvert) {
    TempDir tmp;
    const std::string in = (tmp / "m.swf").string();
    WriteFileBytes(in, Movie());
    const std::string bin = TarnelBinary().string();

    // With --kind sprite the JSON holds only the sprite key, so the shape key must be absent.
    RunResult list = RunProgram({bin, "list", in, "--kind", "sprite", "--json"});
    ASSERT_EQ(list.status, 0) << list.err;
    auto j = nlohmann::json::parse(list.out);
    ASSERT_EQ(j["sprite"].size(), 1u);
    EXPECT_EQ(j["sprite"][0]["characterId"], 2);
    EXPECT_FALSE(j.contains("shape"));

    RunResult frames = RunProgram({bin, "frames", in, "--json"});
    ASSERT_EQ(frames.status, 0) << frames.err;
    auto f = nlohmann::json::parse(frames.out);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0]["rows"][0]["characterName"], "hero");
    EXPECT_EQ(f[0]["rows"][0]["characterType"], 9);
    EXPECT_EQ(f[0]["rows"][0]["translateXTwips"], 40);

    // No sprite 77 exists and "nonsense" names no kind, so both runs must fail.
    EXPECT_NE(RunProgram({bin, "frames", in, "--sprite", "77"}).status, 0);
    EXPECT_NE(RunProgram({bin, "list", in, "--kind", "nonsense"}).status, 0);

    const std::string saved = (tmp / "s.swf").string(), exe = (tmp / "p.exe").string(), back = (tmp / "b.swf").string();
    ASSERT_EQ(RunProgram({bin, "save", in, saved}).status, 0);
    // The input was built with Zlib compression, but save writes a file that starts with 'F'.
    EXPECT_EQ(ReadFileBytes(saved)[0], 'F');
    RunResult toExe = RunProgram({bin, "convert", saved, exe});
    ASSERT_EQ(toExe.status, 0) << toExe.err;
    // Converting to .exe and back must give the saved bytes unchanged.
    ASSERT_EQ(RunProgram({bin, "convert", exe, back}).status, 0);
    EXPECT_EQ(ReadFileBytes(back), ReadFileBytes(saved));

    // The projector runs on its own and hands back its movie.
    RunResult header = RunProgram({exe});
    // Run with no arguments, the projector prints the header of the movie it carries.
    ASSERT_EQ(header.status, 0) << header.err;
    EXPECT_NE(header.out.find("background  #010203"), std::string::npos);
    ASSERT_EQ(RunProgram({exe, "--extract", (tmp / "x.swf").string()}).status, 0);
    EXPECT_EQ(ReadFileBytes(tmp / "x.swf"), ReadFileBytes(saved));

    // Saving into a folder that does not exist fails, and so does converting to a .txt name.
    EXPECT_NE(RunProgram({bin, "save", in, (tmp / "missing" / "o.swf").string()}).status, 0);
    EXPECT_NE(RunProgram({bin, "convert", in, (tmp / "o.txt").string()}).status, 0);
}

} // namespace
} // namespace tarnel::test

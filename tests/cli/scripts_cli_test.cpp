// tarnel scripts and tarnel script on a movie built here: the list, one
// script's text to stdout or to a file, and one-line errors.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/catalog_helpers.h"
#include "support/test_support.h"

namespace tarnel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

class ScriptsCli : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(test::TarnelBinary())) GTEST_SKIP() << "tarnel not built at " << test::TarnelBinary();
        // Frame 1: stop(); a sprite whose frame 1 says play().
        const Bytes movie = BuildMovie(
            MovieLayout{}, {{tag::DefineSprite, EncodeSpriteBody(3, 1, {{tag::DoAction, {0x06, 0x00}},
                                                                        {tag::ShowFrame, {}}, {tag::End, {}}})},
                            {tag::DoAction, {0x07, 0x00}}, {tag::ShowFrame, {}}, {tag::End, {}}});
        test::WriteFileBytes(dir_ / "m.swf", movie);
        movie_ = (dir_ / "m.swf").string();
    }
    test::RunResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), test::TarnelBinary().string());
        return test::RunProgram(args);
    }
    test::TempDir dir_;
    std::string movie_;
};

TEST_F(ScriptsCli, ListsEveryScriptItem) {
    const test::RunResult r = Run({"scripts", movie_, "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto list = nlohmann::json::parse(r.out);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["name"], "MainMovie");
    EXPECT_EQ(list[1]["name"], "sprite3");
    EXPECT_EQ(list[1]["ownerType"], 9);
    EXPECT_EQ(list[1]["ownerId"], 3);
    const test::RunResult text = Run({"scripts", movie_});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("sprite3"), std::string::npos);
}

TEST_F(ScriptsCli, OneScriptToStdoutOrToAFile) {
    const test::RunResult main = Run({"script", movie_, "0"});
    ASSERT_EQ(main.status, 0) << main.err;
    EXPECT_EQ(main.out, "\n//frame 1 (DOACTION)\n\nstop();\n");
    const std::string out = (dir_ / "sprite3.as").string();
    const test::RunResult written = Run({"script", movie_, "1", out});
    ASSERT_EQ(written.status, 0) << written.err;
    const Bytes bytes = test::ReadFileBytes(out);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "\n//frame 1 (DOACTION)\n\nplay();\n");
    const test::RunResult byName = Run({"item", movie_, "script", "1", "ScriptText"});
    ASSERT_EQ(byName.status, 0) << byName.err;
    EXPECT_EQ(byName.out, "\n//frame 1 (DOACTION)\n\nplay();\n\n");
}

TEST_F(ScriptsCli, ErrorsAreOneLine) {
    const struct { std::vector<std::string> args; const char* says; } cases[] = {
        {{"script", movie_, "7"}, "no script at index 7"},
        {{"script", movie_, "0", (dir_ / "missing" / "x.as").string()}, "error 13"},
    };
    for (const auto& c : cases) {
        const test::RunResult r = Run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

TEST_F(ScriptsCli, ReplacesAScriptFromSourceAndSaves) {
    const std::string source = (dir_ / "new.as").string();
    test::WriteFileBytes(source, Bytes{'/', '/', 'f', 'r', 'a', 'm', 'e', ' ', '1', ' ', '(', 'D', 'O', 'A', 'C', 'T',
                                       'I', 'O', 'N', ')', '\n', 'g', 'o', 't', 'o', 'A', 'n', 'd', 'P', 'l', 'a', 'y',
                                       '(', '1', ')', ';', '\n'});
    const std::string saved = (dir_ / "out.swf").string();
    const test::RunResult r = Run({"script", movie_, "1", "--replace", source, "--save", saved});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("wrote"), std::string::npos) << r.out;
    const test::RunResult shown = Run({"script", saved, "1"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, "\n//frame 1 (DOACTION)\n\ngotoAndPlay(1);\n");
}

TEST_F(ScriptsCli, ASourceFaultPrintsItsPlaceAndSavesNothing) {
    const std::string source = (dir_ / "bad.as").string();
    const std::string text = "//frame 1 (DOACTION)\nstop();\nx = (1;\n";
    test::WriteFileBytes(source, Bytes(text.begin(), text.end()));
    const std::string saved = (dir_ / "out.swf").string();
    const test::RunResult r = Run({"script", movie_, "0", "--replace", source, "--save", saved});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, source + ":3:7: expected ')' but found ';'\n");
    EXPECT_FALSE(fs::exists(saved));
}

} // namespace
} // namespace tarnel

// tarnel scripts and tarnel script on a movie built here: the list, one
// script's text to stdout or to a file, and one-line errors.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "as2/action_assembler.h"
#include "core/catalog_helpers.h"
#include "support/test_support.h"

namespace tarnel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

class ScriptsCli : public ::testing::Test {
protected:
    // Builds the movie each test reads. Its script list holds the main timeline's DoAction at
    // index 0 and sprite 3's at index 1.
    void SetUp() override {
        if (!fs::exists(test::TarnelBinary())) GTEST_SKIP() << "tarnel not built at " << test::TarnelBinary();
        // Frame 1: stop(); a sprite whose frame 1 says play().
        const Bytes movie =
            BuildMovie(MovieLayout{},
                       {{tag::DefineSprite,
                         EncodeSpriteBody(3, 1, {{tag::DoAction, {0x06, 0x00}}, {tag::ShowFrame, {}}, {tag::End, {}}})},
                        {tag::DoAction, {0x07, 0x00}},
                        {tag::ShowFrame, {}},
                        {tag::End, {}}});
        test::WriteFileBytes(dir_ / "m.swf", movie);
        movie_ = (dir_ / "m.swf").string();
    }
    // Puts the program path in front, so each call passes only the arguments that follow it.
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
    // Two items: the main timeline first, then the sprite, named after its character id 3, the
    // first argument to EncodeSpriteBody.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["name"], "MainMovie");
    EXPECT_EQ(list[1]["name"], "sprite3");
    EXPECT_EQ(list[1]["ownerType"], 9);
    // ownerId carries the owning sprite's character id.
    EXPECT_EQ(list[1]["ownerId"], 3);
    // Without --json the list prints as plain text; only the sprite's name is looked for in it.
    const test::RunResult text = Run({"scripts", movie_});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("sprite3"), std::string::npos);
}

TEST_F(ScriptsCli, OneScriptToStdoutOrToAFile) {
    // The third argument is an index into the scripts list, so 0 is the main timeline's script.
    const test::RunResult main = Run({"script", movie_, "0"});
    ASSERT_EQ(main.status, 0) << main.err;
    EXPECT_EQ(main.out, "\n//frame 1 (DOACTION)\n\nstop();\n");
    const std::string out = (dir_ / "sprite3.as").string();
    // A fourth argument sends the same text to that file instead of stdout.
    const test::RunResult written = Run({"script", movie_, "1", out});
    ASSERT_EQ(written.status, 0) << written.err;
    const Bytes bytes = test::ReadFileBytes(out);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "\n//frame 1 (DOACTION)\n\nplay();\n");
    // The item command reaches the same script through its ScriptText member; its output carries
    // one more trailing newline than the script command's.
    const test::RunResult byName = Run({"item", movie_, "script", "1", "ScriptText"});
    ASSERT_EQ(byName.status, 0) << byName.err;
    EXPECT_EQ(byName.out, "\n//frame 1 (DOACTION)\n\nplay();\n\n");
}

// An ActionScript 2 class: a sprite exported as "__Packages.a.B" whose init
// action defines the class; the list names it by its class name.
TEST_F(ScriptsCli, AClassGoesByItsClassName) {
    as2::test::Asm a;
    // Emits code that starts from _global and then names each entry of parts in turn. The If calls
    // after it branch on that result to the labels pkg and end.
    auto global = [&](std::initializer_list<const char*> parts) -> as2::test::Asm& {
        a.Push({as2::test::S("_global")}).Op(0x1C);
        for (const char* p : parts) a.Push({as2::test::S(p)}).Op(0x4E);
        return a;
    };
    // The code from here to label end is what the expected text at the end of the test shows as
    // class a.B with its constructor.
    global({"a"}).If("pkg");
    global({}).Push({as2::test::S("a"), as2::test::I(0), as2::test::S("Object")}).Op(0x40).Op(0x4F);
    a.Label("pkg");
    global({"a", "B"}).If("end");
    global({"a"}).Push({as2::test::S("B")}).DefineFunction("", {}, "f").Push({as2::test::I(1)}).Op(0x26);
    a.Label("f").StoreRegister(1).Op(0x4F);
    a.Push({as2::test::R(1), as2::test::S("prototype")}).Op(0x4E).StoreRegister(2).Op(0x17);
    a.Push({as2::test::I(1), as2::test::Null(), as2::test::R(2), as2::test::I(3), as2::test::S("ASSetPropFlags")})
        .Op(0x3D);
    a.Label("end");
    // A DoInitAction body starts with the 16-bit id of the sprite it belongs to, here 5 in
    // little-endian order, followed by the actions.
    Bytes init = {5, 0};
    const Bytes actions = a.Bytes();
    init.insert(init.end(), actions.begin(), actions.end());
    // ExportAssets body: a count of one entry, character id 5, then the name ended by a zero byte.
    const Bytes exports = test::Body([](BitWriter& w) {
        w.UI16(1);
        w.UI16(5);
        const std::string name = "__Packages.a.B";
        w.Bytes(Bytes(name.begin(), name.end()));
        w.UI8(0);
    });
    // Sprite 5 has no frames and the main timeline has no DoAction, so the init action is the only
    // script item.
    const Bytes movie = BuildMovie(MovieLayout{}, {{tag::DefineSprite, EncodeSpriteBody(5, 0, {{tag::End, {}}})},
                                                   {tag::ExportAssets, exports},
                                                   {tag::DoInitAction, init},
                                                   {tag::ShowFrame, {}},
                                                   {tag::End, {}}});
    const std::string path = (dir_ / "class.swf").string();
    test::WriteFileBytes(path, movie);
    const test::RunResult r = Run({"scripts", path, "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto list = nlohmann::json::parse(r.out);
    ASSERT_EQ(list.size(), 1u) << r.out;
    // The list drops the __Packages. prefix and shows only the class name.
    EXPECT_EQ(list[0]["name"], "a.B");
    EXPECT_EQ(list[0]["ownerId"], 5);
    const test::RunResult text = Run({"script", path, "0"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out, "\n//frame 1 (DOINITACTION)\n\nclass a.B {\n\tfunction B() {\n\t\ttrace(1);\n\t}\n}\n");
}

TEST_F(ScriptsCli, ErrorsAreOneLine) {
    // Each case holds arguments and a text stderr must contain. Index 7 is past the two scripts,
    // and the second case writes into a folder that does not exist.
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"script", movie_, "7"}, "no script at index 7"},
        {{"script", movie_, "0", (dir_ / "missing" / "x.as").string()}, "error 13"},
    };
    for (const auto& c : cases) {
        const test::RunResult r = Run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // Exactly one newline, so each message is a single line.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

TEST_F(ScriptsCli, ReplacesAScriptFromSourceAndSaves) {
    const std::string source = (dir_ / "new.as").string();
    // The source starts with the same frame heading the script command prints, then one line of
    // code: //frame 1 (DOACTION), then gotoAndPlay(1);.
    test::WriteFileBytes(
        source, Bytes{'/', '/',  'f', 'r', 'a', 'm', 'e', ' ', '1', ' ', '(', 'D', 'O', 'A', 'C', 'T', 'I', 'O', 'N',
                      ')', '\n', 'g', 'o', 't', 'o', 'A', 'n', 'd', 'P', 'l', 'a', 'y', '(', '1', ')', ';', '\n'});
    const std::string saved = (dir_ / "out.swf").string();
    // --replace compiles the source into script 1, the sprite's, and --save writes the changed
    // movie to a new path. The run reports this on stdout with a message containing wrote.
    const test::RunResult r = Run({"script", movie_, "1", "--replace", source, "--save", saved});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("wrote"), std::string::npos) << r.out;
    // Reading the saved movie back shows the new code where the sprite's play() was.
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
    // The whole of stderr is one line: source path, line, column and message.
    EXPECT_EQ(r.err, source + ":3:7: expected ')' but found ';'\n");
    EXPECT_FALSE(fs::exists(saved));
}

} // namespace
} // namespace tarnel

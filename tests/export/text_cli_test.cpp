// The tarnel commands of this area end to end: text export, ReplaceText
// saved with --save and read back, and clear errors for bad arguments.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/tag_record.h"
#include "image_test_support.h"
#include "support/test_support.h"
#include "text_test_support.h"

namespace tarnel {
namespace {

using test::Bytes;

// Fixture that skips every test when the tarnel program is not built; otherwise it writes a
// version 8 movie holding one edit text, id 3, whose text is "hello", followed by ShowFrame and
// End.
class TextCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(test::TarnelBinary())) GTEST_SKIP() << "the tarnel program is not built";
        const std::string text = "hello";
        MovieLayout layout;
        layout.version = 8;
        test::WriteFileBytes(movie_, BuildMovie(layout, {test::RecordOf(tag::DefineEditText, test::EditText(3, &text)),
                                                         {tag::ShowFrame, {}},
                                                         {tag::End, {}}}));
    }
    // Puts the program's path in front, so each test passes only the command and its arguments.
    test::RunResult Tarnel(std::vector<std::string> args) {
        args.insert(args.begin(), test::TarnelBinary().string());
        return test::RunProgram(args);
    }
    test::TempDir dir_;
    // Declared after dir_ because members are initialised in declaration order, so the temporary
    // folder exists before this path is built from it.
    std::filesystem::path movie_ = dir_ / "in.swf";
};

TEST_F(TextCliTest, ReplaceTextSavesTheChangedMovie) {
    const auto saved = dir_ / "saved.swf";
    // The colour 0x332211 with alpha 128 is expected to read back as Rgba{0x11, 0x22, 0x33, 128},
    // so the colour's lowest byte lands in the first component.
    const test::RunResult r = Tarnel(
        {"text", movie_.string(), "0", "ReplaceText", "hello you", "1", "0x332211", "128", "--save", saved.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    auto doc = test::LoadBytes(test::ReadFileBytes(saved));
    ASSERT_TRUE(doc);
    const EditTextDef* e = doc->parser->catalog.Lookup(3)->As<EditTextDef>();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->initialText, "hello you");
    EXPECT_EQ(e->color, (Rgba{0x11, 0x22, 0x33, 128}));
    // ReplaceText sets AutoSize and Multiline on the field as well as the text and colour.
    EXPECT_TRUE(e->Has(editflag::AutoSize) && e->Has(editflag::Multiline));

    // Exports the saved movie's text, so this checks the text that --save wrote, not the one still
    // in memory.
    const test::RunResult x = Tarnel({"text", saved.string(), "0", (dir_ / "t.txt").string()});
    ASSERT_EQ(x.status, 0) << x.err;
    // An edit text file is UTF-16LE: the FF FE mark, then each ASCII character followed by a zero
    // byte, with no line break at the end.
    const Bytes want = {0xFF, 0xFE, 'h', 0, 'e', 0, 'l', 0, 'l', 0, 'o', 0, ' ', 0, 'y', 0, 'o', 0, 'u', 0};
    EXPECT_EQ(test::ReadFileBytes(dir_ / "t.txt"), want);
}

TEST_F(TextCliTest, BadArgumentsAreOneLineErrors) {
    // Each case breaks one argument of a working call: 5 in place of 0, a colour above 24 bits, an
    // alpha of 300, ReplaceText cut off after its text, and sound or video asked of the same 0.
    const std::vector<std::vector<std::string>> cases = {
        {"text", movie_.string(), "5", (dir_ / "t.txt").string()},
        {"text", movie_.string(), "0", "ReplaceText", "x", "1", "0x1000000", "0"},
        {"text", movie_.string(), "0", "ReplaceText", "x", "1", "0", "300"},
        {"text", movie_.string(), "0", "ReplaceText", "x"},
        {"sound", movie_.string(), "0", (dir_ / "s.mp3").string()},
        {"video", movie_.string(), "0", (dir_ / "v.flv").string()},
    };
    for (const auto& args : cases) {
        const test::RunResult r = Tarnel(args);
        // ReplaceText with its arguments missing is a usage error.
        EXPECT_EQ(r.status, args.size() == 5 ? 64 : 1) << args[0] << " " << args[2];
        // rfind with position 0 returns 0 only when the message starts with "tarnel: ".
        EXPECT_EQ(r.err.rfind("tarnel: ", 0), 0u) << r.err;
        // Exactly one newline means the error is a single line.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // A failed sound export must not leave a file behind.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "s.mp3"));
}

} // namespace
} // namespace tarnel

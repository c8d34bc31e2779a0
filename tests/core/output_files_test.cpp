// Names from a movie become files only inside the chosen folder.
#include "engine/core/output_files.h"

#include <filesystem>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace tarnel {
namespace {

namespace fs = std::filesystem;

// Reads a file's bytes into a string so its contents can be compared with text literals.
std::string ReadText(const fs::path& p) {
    auto bytes = test::ReadFileBytes(p);
    return std::string(bytes.begin(), bytes.end());
}

// Each dot starts a new folder and the extension goes on the last part. Separators and control
// bytes become underscores, so "a:b.c/d\\e" gives "a_b/c_d_e.as". Names with an empty part, and
// names made only of dots, are refused.
TEST(DottedNamePath, FoldersFromPartsAndHostilePartsCleanedOrRefused) {
    const struct {
        std::string name;
        // A null path marks a name that must be refused with an error text.
        const char* path;
    } cases[] = {
        {"com.acme.Widget", "com/acme/Widget.as"},
        {"Widget", "Widget.as"},
        {"a:b.c/d\\e", "a_b/c_d_e.as"},
        {std::string("x\x01y.z\x7F", 6), "x_y/z_.as"},
        {"", nullptr},
        {"..", nullptr},
        {"../../etc/passwd", nullptr},
        {"com..Widget", nullptr},
        {".hidden", nullptr},
        {"trailing.", nullptr},
    };
    for (const auto& c : cases) {
        fs::path out;
        std::string error;
        const bool ok = DottedNamePath(c.name, ".as", out, error);
        if (c.path) {
            EXPECT_TRUE(ok) << c.name << ": " << error;
            EXPECT_EQ(out.generic_string(), c.path);
        } else {
            EXPECT_FALSE(ok) << c.name << " gave " << out;
            EXPECT_FALSE(error.empty());
        }
    }
}

// This form never refuses. Empty parts are dropped, and an empty last part or an empty name
// becomes "_". The plain flag tells whether no such repair was needed. Two-byte UTF-8 characters
// survive, unlike the single byte 0x7F in the refusing cases.
TEST(SafeDottedNamePath, EveryNameGivesAPathInsideTheFolder) {
    const struct {
        std::string name;
        const char* path;
        bool plain;
    } cases[] = {
        {"com.acme.Widget", "com/acme/Widget.as", true},
        {"a:b.c/d\\e", "a_b/c_d_e.as", true},
        {"<#internal ../src/debug.l0>.public", "internal_src_debug_l0/public.as", false},
        {"../../etc/passwd", "etc_passwd.as", false},
        {"com..Widget", "com/Widget.as", false},
        {".hidden", "hidden.as", false},
        {"trailing.", "trailing/_.as", false},
        {"", "_.as", false},
        {"..", "_.as", false},
        {"\xC3\xA9t\xC3\xA9..\xC3\xA9", "\xC3\xA9t\xC3\xA9/\xC3\xA9.as", false},
    };
    for (const auto& c : cases) {
        // Starting the flag opposite to the expected value shows that the call writes it either
        // way.
        bool plain = !c.plain;
        const fs::path out = SafeDottedNamePath(c.name, ".as", plain);
        EXPECT_EQ(out.generic_string(), c.path) << c.name;
        EXPECT_EQ(plain, c.plain) << c.name;
    }
}

// The 300-byte folder is cut to exactly 255 bytes. The file part, 150 two-byte characters, is cut
// so the name with ".as" fits in 255 bytes. An odd length before ".as" would mean half a character
// was kept.
TEST(DottedNamePath, LongPartsAreCutWithoutSplittingACharacter) {
    fs::path out;
    std::string error;
    const std::string longFolder(300, 'f');
    std::string longFile;
    for (int i = 0; i < 150; ++i) longFile += "\xC3\xA9"; // 300 bytes of two-byte characters
    ASSERT_TRUE(DottedNamePath(longFolder + "." + longFile, ".as", out, error)) << error;
    const auto folder = *out.begin();
    EXPECT_EQ(folder.string().size(), 255u);
    const std::string file = out.filename().string();
    EXPECT_LE(file.size(), 255u);
    EXPECT_EQ(file.substr(file.size() - 3), ".as");
    EXPECT_EQ((file.size() - 3) % 2, 0u) << "a character was split";
}

TEST(OutputFolderRun, FirstWriteTruncatesLaterWritesAppend) {
    test::TempDir dir;
    {
        // The inner block ends this run before the file is read back.
        OutputFolderRun run(dir.path());
        std::string error;
        ASSERT_TRUE(run.Append("pkg/A.as", "one\n", error)) << error;
        ASSERT_TRUE(run.Append("pkg/A.as", "two\n", error)) << error;
    }
    EXPECT_EQ(ReadText(dir / "pkg/A.as"), "one\ntwo\n");
    // A new run starts the file afresh, so its first append replaces "one\ntwo\n".
    OutputFolderRun again(dir.path());
    std::string error;
    ASSERT_TRUE(again.Append("pkg/A.as", "one\n", error)) << error;
    EXPECT_EQ(ReadText(dir / "pkg/A.as"), "one\n");
}

// Clashes are found without regard to case and numbered in turn. "p/foo.as" after "p/Foo.as"
// becomes "foo_2.as", and a second "p/Foo.as" becomes "Foo_3.as". The out path is the one actually
// written, relative to the folder.
TEST(OutputFolderRun, CollidingNamesGetASuffixAlsoByCase) {
    test::TempDir dir;
    OutputFolderRun run(dir.path());
    std::string error;
    fs::path a, b, c;
    ASSERT_TRUE(run.WriteUnique("p/Foo.as", "A", a, error)) << error;
    ASSERT_TRUE(run.WriteUnique("p/foo.as", "B", b, error)) << error;
    ASSERT_TRUE(run.WriteUnique("p/Foo.as", "C", c, error)) << error;
    EXPECT_EQ(a.generic_string(), "p/Foo.as");
    EXPECT_EQ(b.generic_string(), "p/foo_2.as");
    EXPECT_EQ(c.generic_string(), "p/Foo_3.as");
    EXPECT_EQ(ReadText(dir / "p/Foo.as"), "A");
    EXPECT_EQ(ReadText(dir / "p/Foo_3.as"), "C");
}

TEST(OutputFolderRun, LinksAndEscapingPathsAreRefused) {
    test::TempDir outside, dir;
    // "pkg" is a link to another folder and "File.as" a link to a file there that does not exist
    // yet. Writing through either would land in outside, and is_empty proves nothing did.
    fs::create_directory_symlink(outside.path(), dir / "pkg");
    ::symlink((outside / "target.as").c_str(), (dir / "File.as").c_str());
    OutputFolderRun run(dir.path());
    std::string error;
    EXPECT_FALSE(run.Append("pkg/A.as", "x", error));
    EXPECT_FALSE(run.Append("File.as", "x", error));
    EXPECT_FALSE(run.Append("../escape.as", "x", error));
    EXPECT_FALSE(run.Append("/tmp/abs.as", "x", error));
    EXPECT_TRUE(fs::is_empty(outside.path()));
    EXPECT_FALSE(fs::exists(dir.path().parent_path() / "escape.as"));
}

// The output folder must already exist: Append does not create it, and its error names the folder.
TEST(OutputFolderRun, MissingFolderIsAnError) {
    test::TempDir dir;
    OutputFolderRun run(dir / "missing");
    std::string error;
    EXPECT_FALSE(run.Append("A.as", "x", error));
    EXPECT_NE(error.find("missing"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

} // namespace
} // namespace tarnel

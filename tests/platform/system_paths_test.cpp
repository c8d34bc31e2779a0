/*
 * Tests the temp, executable and config folder lookups under changed environment variables, and
 * the desktop opener's handling of targets. ScopedEnv sets a variable for one scope and restores
 * the old value, or removes the variable, when the scope ends, so nested scopes give each case a
 * known environment. The opener test puts its own executable script named xdg-open first on PATH;
 * the script writes each argument it receives on its own line to a record file that the test polls
 * for.
 */
#include "platform/system_paths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/shell_open.h"
#include "support/test_support.h"

namespace tarnel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Restores in its destructor, so instances in one scope unwind in reverse order of creation.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // Saved only when set, so an absent variable is unset again rather than left as an empty
        // string.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SystemPaths, TempFolderFollowsTmpdirOnlyWhenUsable) {
    test::TempDir dir;
    {
        // The trailing slash must not appear in the result.
        ScopedEnv env("TMPDIR", dir.path().string() + "/");
        EXPECT_EQ(TempFolder(), dir.path().string());
    }
    // Empty, relative and missing folders each make TempFolder fall back to /tmp.
    for (const char* unusable : {"", "relative/dir", "/nonexistent/folder"}) {
        ScopedEnv env("TMPDIR", unusable);
        EXPECT_EQ(TempFolder(), "/tmp") << unusable;
    }
}

TEST(SystemPaths, UniqueTempFilesAndFoldersStayInTheTempFolder) {
    test::TempDir dir;
    ScopedEnv env("TMPDIR", dir.path().string());
    std::set<std::string> seen;
    for (int i = 0; i < 5; ++i) {
        // Each of the five files must have a path not seen before, sit directly in TMPDIR, keep
        // the suffix as its extension and be readable and writable by the owner only.
        auto f = CreateUniqueTempFile("_kv_tmpSWF", ".tp");
        ASSERT_TRUE(f);
        close(f->fd);
        EXPECT_TRUE(seen.insert(f->path).second);
        EXPECT_EQ(fs::path(f->path).parent_path(), dir.path());
        EXPECT_EQ(fs::path(f->path).extension(), ".tp");
        struct stat st;
        ASSERT_EQ(stat(f->path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    // Separators and parent references in the prefix or suffix must not move the file out of the
    // temp folder.
    auto escape = CreateUniqueTempFile("../../x/", "/../y");
    ASSERT_TRUE(escape);
    close(escape->fd);
    EXPECT_EQ(fs::path(escape->path).parent_path(), dir.path());

    auto folder = CreateUniqueTempFolder("~temp09_img$");
    ASSERT_TRUE(folder);
    EXPECT_TRUE(fs::is_directory(*folder));
    EXPECT_EQ(fs::path(*folder).parent_path(), dir.path());
}

TEST(SystemPaths, ExecutableFolderAndConfigFolder) {
    // Compared with the resolved directory of /proc/self/exe.
    EXPECT_EQ(fs::path(ExecutableFolder()), fs::canonical("/proc/self/exe").parent_path());
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "/xdg/config");
        EXPECT_EQ(UserConfigFolder(), "/xdg/config/tarnel");
    }
    // A relative XDG_CONFIG_HOME is ignored and HOME/.config is used instead.
    ScopedEnv xdg("XDG_CONFIG_HOME", "relative");
    ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(UserConfigFolder(), "/home/someone/.config/tarnel");
}

// A stand-in opener on PATH records the arguments it was given.
TEST(ShellOpen, PassesTheTargetAsOneArgumentWithoutAShell) {
    test::TempDir bin, work;
    const fs::path record = work / "args.txt";
    {
        std::ofstream script(bin / "xdg-open");
        // The script writes to a .tmp file and then renames it, so the test never reads a
        // half-written record.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record.string() << ".tmp'\n"
               << "mv '" << record.string() << ".tmp' '" << record.string() << "'\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    ScopedEnv path("PATH", bin.path().string() + ":/usr/bin:/bin");

    auto waitForRecord = [&] {
        // Polls for up to 500 × 10 ms = 5 s, then deletes the record so the next call waits for a
        // new one.
        for (int i = 0; i < 500 && !fs::exists(record); ++i) std::this_thread::sleep_for(10ms);
        std::ifstream in(record);
        std::string all((std::istreambuf_iterator<char>(in)), {});
        fs::remove(record);
        return all;
    };

    // A folder name with a space, a semicolon and $(...) must arrive as exactly one argument; the
    // absence of a file named pwned shows no shell ran it.
    const fs::path odd = work / "out folder; touch pwned $(id)";
    fs::create_directories(odd);
    ASSERT_TRUE(OpenInDesktopShell(odd.string()));
    EXPECT_EQ(waitForRecord(), odd.string() + "\n");
    EXPECT_FALSE(fs::exists(work / "pwned"));

    // A URL with ? and & must be passed on unchanged.
    ASSERT_TRUE(OpenInDesktopShell("https://example.org/a?b=c&d"));
    EXPECT_EQ(waitForRecord(), "https://example.org/a?b=c&d\n");
}

TEST(ShellOpen, RefusesTargetsThatAreNeitherPathsNorPlainUrls) {
    // Each of these must be refused, so no opener is started for them.
    for (const char* bad : {"", "-h", "--help", "javascript:alert(1)", "/nonexistent/folder", "smb://host/share"})
        EXPECT_FALSE(OpenInDesktopShell(bad)) << bad;
}

} // namespace
} // namespace tarnel

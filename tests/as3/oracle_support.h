#pragma once
// Real ActionScript 3 compilers as oracles: fixture movies made at test time by
// haxe and Royale's mxmlc (tests/as3/make_fixtures.sh), their ABC blocks, and
// the decompiled classes of a movie.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/as3/as3_decompile.h"
#include "support/script_checks.h" // BracesBalanced

namespace tarnel::test {

// Outcome of running make_fixtures.sh: skip (a tool is missing), failure
// (a compiler error, text in `message`) or the movies.
struct OracleBuild {
    bool skip = false;
    bool ok = false;
    std::string message;
    std::vector<std::filesystem::path> movies;
};

// Folder in the build tree where the fixture movies are made.
std::filesystem::path OracleOutDir();
// OUT/haxe/plain.swf and OUT/haxe/debug.swf, in that order.
OracleBuild BuildHaxeFixtures();
// OUT/royale/fixtures.swf.
OracleBuild BuildRoyaleFixtures();
// Compiles src/main (src the source path) with mxmlc into `out`; a debug
// build keeps the names of locals.
OracleBuild CompileWithMxmlc(const std::filesystem::path& src, const std::string& main,
                             const std::filesystem::path& out, bool debug = false);

// Whether a missing tool fails the test instead of skipping it
// (TARNEL_AS3_ORACLES=required, for machines that must have the tools).
bool OraclesRequired();

// ABC blocks of every DoABC record of a movie's main timeline, in order.
// Empty with `error` set when the movie cannot be loaded.
std::vector<std::vector<uint8_t>> AbcBlocksOf(const std::filesystem::path& movie, std::string& error);

// Every class of every ABC block of a movie, in order.
std::vector<as3::ClassText> DecompileMovie(const std::filesystem::path& movie, std::string& error);
const as3::ClassText* FindClass(const std::vector<as3::ClassText>& classes, const std::string& qualifiedName);

// Writes each class as a package file below `root` (a.b.C -> a/b/C.as).
// Returns the files written; `error` set when a name cannot be a path.
std::vector<std::filesystem::path> WritePackageFiles(const std::vector<as3::ClassText>& classes,
                                                     const std::filesystem::path& root, std::string& error);

// A class and the texts its decompiled source must contain.
struct ClassMarkers {
    std::string qualifiedName;
    std::vector<std::string> markers;
};

} // namespace tarnel::test

// Skips the test with the build's message when a tool is missing (unless the
// tools are required), fails it on a compiler error.
#define TARNEL_REQUIRE_ORACLE(build)                                                             \
    do {                                                                                         \
        if ((build).skip && !::tarnel::test::OraclesRequired()) GTEST_SKIP() << (build).message; \
        ASSERT_TRUE((build).ok) << (build).message;                                              \
    } while (0)

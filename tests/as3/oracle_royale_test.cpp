// Royale's mxmlc compiles the ActionScript 3 fixtures in tests/as3/fixtures/as3;
// what we decompile must show what the sources say, and must compile again
// into classes that keep the traits, calls and constants of the originals.
#include <gtest/gtest.h>

#include <algorithm>

#include "as3/oracle_abc_summary.h"
#include "as3/oracle_support.h"
#include "support/test_support.h"

namespace tarnel::test {
namespace {

const std::vector<ClassMarkers>& RoyaleMarkers() {
    static const std::vector<ClassMarkers> markers = {
        {"Main", {"marker_Main", "sumOdd", "safeDivide"}},
        {"oracle.IShape", {"interface", "area", "label"}},
        {"oracle.BaseShape",
         {"marker_BaseShape_kind", "marker_BaseShape_default", "marker_BaseShape_describe", "KIND_BASE", "get label",
          "set label", "describe"}},
        {"oracle.Circle", {"marker_Circle_label", "marker_Circle_describe", "3.25", "unit", "created", "radius"}},
        {"oracle.Counter",
         {"48611", "marker_countDown", "marker_case_one", "marker_case_two", "marker_case_seven",
          "marker_case_default", "sumOdd", "countDown", "classify", "LIMIT"}},
        {"oracle.Toolkit",
         {"marker_divide_by_zero", "marker_caught", "2.5", "517", "marker_each", "safeDivide", "makeAdder", "squares",
          "logEach"}},
    };
    return markers;
}

bool IsFixtureClass(const std::string& name) { return name == "Main" || name.rfind("oracle.", 0) == 0; }

// Summaries of every class of every ABC block of a movie.
std::vector<ClassSummary> SummariseMovie(const std::filesystem::path& movie, std::string& error) {
    std::vector<ClassSummary> all;
    for (const auto& block : AbcBlocksOf(movie, error)) {
        std::vector<ClassSummary> classes;
        if (!SummariseAbc(block, classes, error)) return {};
        all.insert(all.end(), classes.begin(), classes.end());
    }
    return all;
}

TEST(OracleRoyale, EachMarkerAppearsInItsOwnClass) {
    OracleBuild build = BuildRoyaleFixtures();
    TARNEL_REQUIRE_ORACLE(build);
    std::string error;
    auto classes = DecompileMovie(build.movies[0], error);
    ASSERT_TRUE(error.empty()) << error;
    for (const auto& expected : RoyaleMarkers()) {
        const as3::ClassText* c = FindClass(classes, expected.qualifiedName);
        ASSERT_NE(c, nullptr) << "no class " << expected.qualifiedName;
        for (const auto& marker : expected.markers)
            EXPECT_NE(c->text.find(marker), std::string::npos)
                << expected.qualifiedName << " lacks " << marker << ":\n" << c->text;
    }
}

TEST(OracleRoyale, EveryClassIsCompleteWithBalancedBraces) {
    OracleBuild build = BuildRoyaleFixtures();
    TARNEL_REQUIRE_ORACLE(build);
    std::string error;
    auto classes = DecompileMovie(build.movies[0], error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(classes.size(), RoyaleMarkers().size());
    for (const auto& c : classes) {
        EXPECT_TRUE(c.complete) << c.qualifiedName << " is incomplete:\n" << c.text;
        EXPECT_TRUE(BracesBalanced(c.text)) << c.qualifiedName << " has unbalanced braces:\n" << c.text;
    }
}

// Decompile, write the classes as package files, compile them again with
// mxmlc, and compare the two movies' classes.
TEST(OracleRoyale, RecompiledClassesKeepTraitsCallsAndConstants) {
    OracleBuild build = BuildRoyaleFixtures();
    TARNEL_REQUIRE_ORACLE(build);
    std::string error;
    auto classes = DecompileMovie(build.movies[0], error);
    ASSERT_TRUE(error.empty()) << error;

    TempDir dir;
    WritePackageFiles(classes, dir / "src", error);
    ASSERT_TRUE(error.empty()) << error;
    OracleBuild again = CompileWithMxmlc(dir / "src", "Main.as", dir / "recompiled.swf");
    TARNEL_REQUIRE_ORACLE(again);

    auto original = SummariseMovie(build.movies[0], error);
    ASSERT_TRUE(error.empty()) << error;
    auto recompiled = SummariseMovie(again.movies[0], error);
    ASSERT_TRUE(error.empty()) << error;
    size_t compared = 0;
    for (const auto& before : original) {
        if (!IsFixtureClass(before.qualifiedName)) continue;
        ++compared;
        auto after = std::find_if(recompiled.begin(), recompiled.end(),
                                  [&](const ClassSummary& s) { return s.qualifiedName == before.qualifiedName; });
        if (after == recompiled.end()) {
            ADD_FAILURE() << "the recompiled movie has no " << before.qualifiedName;
            continue;
        }
        EXPECT_EQ(SummaryDifference(before, *after), "") << before.qualifiedName;
    }
    EXPECT_EQ(compared, RoyaleMarkers().size());
}

} // namespace
} // namespace tarnel::test

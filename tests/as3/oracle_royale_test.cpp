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
        {"Main", {"marker_Main", "sumOdd", "safeDivide", "marker_Main_pick"}},
        {"oracle.IShape", {"interface", "area", "label"}},
        {"oracle.BaseShape",
         {"marker_BaseShape_kind", "marker_BaseShape_default", "marker_BaseShape_describe", "KIND_BASE", "get label",
          "set label", "describe"}},
        {"oracle.Circle", {"marker_Circle_label", "marker_Circle_describe", "3.25", "unit", "created", "radius"}},
        {"oracle.Counter",
         {"48611", "marker_countDown", "marker_case_one", "marker_case_two", "marker_case_seven", "marker_case_default",
          "sumOdd", "countDown", "classify", "LIMIT"}},
        {"oracle.Toolkit",
         {"marker_divide_by_zero", "marker_caught", "2.5", "517", "marker_each", "safeDivide", "makeAdder", "squares",
          "logEach"}},
        {"oracle.Flow",
         {"marker_keys", "marker_pick_red", "marker_pick_yes", "marker_pick_no", "marker_pick_blue_found", "9000",
          "100", "keys", "pick", "grid", "get count"}},
    };
    return markers;
}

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
            EXPECT_NE(c->text.find(marker), std::string::npos) << expected.qualifiedName << " lacks " << marker << ":\n"
                                                               << c->text;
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

// Differences between a class of the fixture movie and the same class of a
// recompiled movie, or why they cannot be compared.
std::string RoundTripDifference(const std::filesystem::path& fixtures, const std::filesystem::path& recompiled,
                                const std::string& qualifiedName) {
    std::string error;
    auto before = SummariseMovie(fixtures, error);
    if (!error.empty()) return error;
    auto after = SummariseMovie(recompiled, error);
    if (!error.empty()) return error;
    auto find = [&](const std::vector<ClassSummary>& all) -> const ClassSummary* {
        for (const auto& s : all)
            if (s.qualifiedName == qualifiedName) return &s;
        return nullptr;
    };
    const ClassSummary* a = find(before);
    const ClassSummary* b = find(after);
    if (!a || !b) return "no class " + qualifiedName + (a ? " in the recompiled movie" : " in the fixtures");
    return SummaryDifference(*a, *b);
}

// Decompile, write every class as a package file, compile them all again with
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
    for (const auto& expected : RoyaleMarkers())
        EXPECT_EQ(RoundTripDifference(build.movies[0], again.movies[0], expected.qualifiedName), "")
            << expected.qualifiedName;
}

// One decompiled class among the original sources of the others: a fault in
// one class does not hide what the others keep, and the class must fit the
// originals it extends, implements or is called by.
class OracleRoyaleOneClass : public ::testing::TestWithParam<std::string> {};

TEST_P(OracleRoyaleOneClass, RecompiledAmongTheOriginalsKeepsTraitsCallsAndConstants) {
    const std::string& name = GetParam();
    OracleBuild build = BuildRoyaleFixtures();
    TARNEL_REQUIRE_ORACLE(build);
    std::string error;
    auto classes = DecompileMovie(build.movies[0], error);
    ASSERT_TRUE(error.empty()) << error;
    const as3::ClassText* decompiled = FindClass(classes, name);
    ASSERT_NE(decompiled, nullptr) << "no class " << name;

    TempDir dir;
    std::filesystem::copy(std::filesystem::path(TARNEL_SOURCE_DIR) / "tests/as3/fixtures/as3", dir / "src",
                          std::filesystem::copy_options::recursive);
    WritePackageFiles({*decompiled}, dir / "src", error);
    ASSERT_TRUE(error.empty()) << error;
    OracleBuild again = CompileWithMxmlc(dir / "src", "Main.as", dir / "recompiled.swf");
    TARNEL_REQUIRE_ORACLE(again);
    EXPECT_EQ(RoundTripDifference(build.movies[0], again.movies[0], name), "");
}

std::vector<std::string> RoyaleClassNames() {
    std::vector<std::string> names;
    for (const auto& c : RoyaleMarkers()) names.push_back(c.qualifiedName);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Classes, OracleRoyaleOneClass, ::testing::ValuesIn(RoyaleClassNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string id = info.param;
                             std::replace(id.begin(), id.end(), '.', '_');
                             return id;
                         });

} // namespace
} // namespace tarnel::test

// Haxe compiles the fixtures in tests/as3/fixtures/haxe to ActionScript 3 byte
// code; what we decompile from it must show what the sources say.
#include <gtest/gtest.h>

#include "as3/oracle_support.h"

namespace tarnel::test {
namespace {

// Strings, numbers and member names of each fixture class. Values set only by
// a static initialiser are left out: the class text does not print it.
const std::vector<ClassMarkers>& HaxeMarkers() {
    static const std::vector<ClassMarkers> markers = {
        {"Main", {"marker_hx_Main", "main", "marker_hx_Main_pick"}},
        {"hxoracle.HxShape", {"interface", "area", "describe"}},
        {"hxoracle.HxBaseShape",
         {"marker_hx_BaseShape_default", "marker_hx_BaseShape_describe", "get_label", "set_label", "storedLabel",
          "KIND_BASE"}},
        {"hxoracle.HxCircle", {"marker_hx_Circle_label", "marker_hx_Circle_describe", "3.25", "unit", "radius"}},
        {"hxoracle.HxCounter",
         {"marker_hx_countDown", "marker_hx_case_one", "marker_hx_case_two", "marker_hx_case_seven",
          "marker_hx_case_default", "sumOdd", "countDown", "classify", "LIMIT"}},
        {"hxoracle.HxToolkit",
         {"marker_hx_no_text", "marker_hx_caught", "517", "29", "safeParse", "makeAdder", "squares"}},
        {"hxoracle.HxFlow",
         {"marker_hx_pick_red", "marker_hx_pick_yes", "marker_hx_pick_no", "marker_hx_pick_blue_found", "9000", "100",
          "marker_hx_join", "marker_hx_short", "pick", "grid", "join"}},
    };
    return markers;
}

bool IsFixtureClass(const std::string& name) { return name == "Main" || name.rfind("hxoracle.", 0) == 0; }

TEST(OracleHaxe, EachMarkerAppearsInItsOwnClass) {
    OracleBuild build = BuildHaxeFixtures();
    TARNEL_REQUIRE_ORACLE(build);
    for (const auto& movie : build.movies) {
        SCOPED_TRACE(movie.filename().string());
        std::string error;
        auto classes = DecompileMovie(movie, error);
        ASSERT_TRUE(error.empty()) << error;
        for (const auto& expected : HaxeMarkers()) {
            const as3::ClassText* c = FindClass(classes, expected.qualifiedName);
            ASSERT_NE(c, nullptr) << "no class " << expected.qualifiedName;
            for (const auto& marker : expected.markers)
                EXPECT_NE(c->text.find(marker), std::string::npos)
                    << expected.qualifiedName << " lacks " << marker << ":\n"
                    << c->text;
        }
    }
}

// -debug adds debugfile, debugline and register names: the names of the
// sources show instead of param1 and _local_N, the rest does not show.
TEST(OracleHaxe, DebugBuildShowsTheSourceNames) {
    OracleBuild build = BuildHaxeFixtures();
    TARNEL_REQUIRE_ORACLE(build);
    std::string error;
    auto plain = DecompileMovie(build.movies[0], error);
    ASSERT_TRUE(error.empty()) << error;
    auto debug = DecompileMovie(build.movies[1], error);
    ASSERT_TRUE(error.empty()) << error;
    size_t compared = 0;
    for (const auto& c : plain) {
        if (!IsFixtureClass(c.qualifiedName)) continue;
        const as3::ClassText* d = FindClass(debug, c.qualifiedName);
        ASSERT_NE(d, nullptr) << "the debug build has no " << c.qualifiedName;
        for (const char* instruction : {"debugline", "debugfile", "debug("})
            EXPECT_EQ(d->text.find(instruction), std::string::npos) << c.qualifiedName << ":\n" << d->text;
        ++compared;
    }
    EXPECT_EQ(compared, HaxeMarkers().size());
    const as3::ClassText* toolkit = FindClass(debug, "hxoracle.HxToolkit");
    ASSERT_NE(toolkit, nullptr);
    for (const char* named :
         {"return Std.parseInt(text);", "return fallback;", "function ( x:int ):int", "return x + n + 517;"})
        EXPECT_NE(toolkit->text.find(named), std::string::npos) << named << " not in\n" << toolkit->text;
}

// The fixtures and everything Haxe's standard library adds to the movie.
TEST(OracleHaxe, EveryClassIsCompleteWithBalancedBraces) {
    OracleBuild build = BuildHaxeFixtures();
    TARNEL_REQUIRE_ORACLE(build);
    for (const auto& movie : build.movies) {
        SCOPED_TRACE(movie.filename().string());
        std::string error;
        auto classes = DecompileMovie(movie, error);
        ASSERT_TRUE(error.empty()) << error;
        EXPECT_GT(classes.size(), HaxeMarkers().size());
        for (const auto& c : classes) {
            EXPECT_TRUE(c.complete) << c.qualifiedName << " is incomplete:\n" << c.text;
            EXPECT_TRUE(BracesBalanced(c.text)) << c.qualifiedName << " has unbalanced braces:\n" << c.text;
        }
    }
}

} // namespace
} // namespace tarnel::test

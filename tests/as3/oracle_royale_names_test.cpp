// A debug build of Royale's mxmlc keeps the names of locals: the decompiled
// classes show the names of the sources (namespaces, constants, fields with
// their values, locals, the file's own variable and function) and compile
// again.
#include <gtest/gtest.h>

#include "as3/oracle_support.h"
#include "support/test_support.h"

namespace tarnel::test {
namespace {

TEST(OracleRoyaleNames, DebugBuildShowsTheSourceNamesAndCompilesAgain) {
    TempDir dir;
    const std::filesystem::path fixtures = std::filesystem::path(TARNEL_SOURCE_DIR) / "tests/as3/fixtures/as3_names";
    OracleBuild build = CompileWithMxmlc(fixtures, "Main.as", dir / "names.swf", true);
    TARNEL_REQUIRE_ORACLE(build);
    std::string error;
    auto classes = DecompileMovie(build.movies[0], error);
    ASSERT_TRUE(error.empty()) << error;
    const as3::ClassText* main = FindClass(classes, "Main");
    ASSERT_NE(main, nullptr);
    for (const char* text :
         {"static public const VERSION:String=\"names\";", "static public const LIST:Array=[1, 2];",
          "private var counts:Array=[3, 4];", "var offset:int = counts.length;", "function ( value:int ):int",
          "return value + offset;", "this.ruffle::announce(", "ruffle function announce( total:int ):void",
          "trace(\"marker_names\", \"names\", total);", "}\n\nvar fileCount:int=7;\nfunction twice( value:int ):int\n"})
        EXPECT_NE(main->text.find(text), std::string::npos) << text << " not in\n" << main->text;
    for (const char* gone : {"param1", "_local_", "slot", "return _local"})
        EXPECT_EQ(main->text.find(gone), std::string::npos) << gone << " in\n" << main->text;

    WritePackageFiles(classes, dir / "src", error);
    ASSERT_TRUE(error.empty()) << error;
    OracleBuild again = CompileWithMxmlc(dir / "src", "Main.as", dir / "recompiled.swf");
    TARNEL_REQUIRE_ORACLE(again);
}

} // namespace
} // namespace tarnel::test

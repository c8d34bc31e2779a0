// --max-body: a movie whose body is over the limit is refused with error 31
// before it is inflated; the header alone still reads.
#include <gtest/gtest.h>

#include "core/movie_fixtures.h"
#include "engine/core/movie_builder.h"
#include "support/test_support.h"

namespace tarnel {
namespace {

namespace fs = std::filesystem;

TEST(BodyLimitCli, MoviesOverTheLimitAreRefused) {
    if (!fs::exists(test::TarnelBinary())) GTEST_SKIP() << "tarnel not built";
    test::TempDir dir;
    const auto movie =
        BuildMovie(MovieLayout{}, {test::Rec(tag::DefineBinaryData, test::Bytes(3 << 20, 0)), test::Rec(tag::End)},
                   Compression::Zlib);
    const std::string path = (dir / "big.swf").string();
    test::WriteFileBytes(path, movie);
    auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), test::TarnelBinary().string());
        return test::RunProgram(args);
    };
    const test::RunResult refused = run({"--max-body", "2", "list", path});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("error 31"), std::string::npos) << refused.err;
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;

    EXPECT_EQ(run({"--max-body", "2", "info", path}).status, 0);
    EXPECT_EQ(run({"--max-body", "4", "list", path}).status, 0);
    EXPECT_EQ(run({"list", path}).status, 0);
}

} // namespace
} // namespace tarnel

// tarnel export end to end: a blocked item fails alone and is listed, kinds,
// ids and codes choose the files, the program carries no engine of its own,
// and corpus movies export without a sanitizer report or a file outside the
// folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "engine/core/movie_builder.h"
#include "engine/core/tag_record.h"
#include "support/test_support.h"

namespace tarnel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A DefineBitsJPEG2 body whose id takes only its low byte, so ids must stay below 256; the six
// bytes after the id are what the exported .jpg holds.
RawRecord Jpeg2(uint16_t id) {
    return {tag::DefineBitsJPEG2, {static_cast<uint8_t>(id), 0, 0xFF, 0xD8, 1, 2, 0xFF, 0xD9}};
}

// The movie has images 4 and 5, one DoAction and one frame, which makes four exportable items.
fs::path WriteMovie(const test::TempDir& dir) {
    const fs::path movie = dir / "movie.swf";
    test::WriteFileBytes(
        movie, BuildMovie(MovieLayout{},
                          {Jpeg2(4), Jpeg2(5), {tag::DoAction, {0x07, 0x00}}, {tag::ShowFrame, {}}, {tag::End, {}}}));
    return movie;
}

// Lists regular files and links below root as sorted relative paths with forward slashes, so the
// comparison does not depend on iteration order.
std::vector<std::string> FilesBelow(const fs::path& root) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() || e.is_symlink()) out.push_back(fs::relative(e.path(), root).generic_string());
    std::sort(out.begin(), out.end());
    return out;
}

test::RunResult Tarnel(std::vector<std::string> args) {
    args.insert(args.begin(), test::TarnelBinary().string());
    return test::RunProgram(args);
}

// Skips every test in the fixture when the program is not built.
class ExportCli : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(test::TarnelBinary())) GTEST_SKIP() << "the tarnel program is not built";
    }
};

TEST_F(ExportCli, BlockedItemFailsAloneAndIsListed) {
    test::TempDir dir;
    const fs::path movie = WriteMovie(dir);
    const fs::path out = dir / "out";
    // A folder stands where one file should be.
    fs::create_directories(out / "image/image4.jpg");
    // Of the four items, images 4 and 5, the script and frame 1, only image 4 fails, so the
    // message counts 1 of 4 and the other three files are still written.
    const test::RunResult r = Tarnel({"export", movie.string(), out.string()});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("1 of 4 failed"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("image/image4.jpg"), std::string::npos) << r.err;
    EXPECT_EQ(FilesBelow(out),
              (std::vector<std::string>{"actions/MainMovie.as", "frame/frame1.swf", "image/image5.jpg"}));
    EXPECT_EQ(test::ReadFileBytes(out / "image/image5.jpg"), (Bytes{0xFF, 0xD8, 1, 2, 0xFF, 0xD9}));
}

TEST_F(ExportCli, KindsIdsAndCodesChooseTheFiles) {
    test::TempDir dir;
    const fs::path movie = WriteMovie(dir);
    const fs::path out = dir / "out";
    test::RunResult r =
        Tarnel({"export", movie.string(), out.string(), "--kind", "image", "--ids", "5", "--format", "image=1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(FilesBelow(out), std::vector<std::string>{"image/image5.swf"});
    const Bytes swf = test::ReadFileBytes(out / "image/image5.swf");
    EXPECT_EQ(std::string(swf.begin(), swf.begin() + 3), "FWS");

    // The folder is not cleared between runs, so image5.swf from the previous export stays beside
    // the new frame and script files.
    r = Tarnel({"export", movie.string(), out.string(), "--kind", "frame", "--kind", "script"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(FilesBelow(out),
              (std::vector<std::string>{"actions/MainMovie.as", "frame/frame1.swf", "image/image5.swf"}));
    // An id that names nothing is a failure; bad arguments say what is wrong.
    r = Tarnel({"export", movie.string(), out.string(), "--kind", "image", "--ids", "77"});
    // A well-formed --ids that matches no item gives status 1, not the usage status 64 seen below.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("1 of 1 failed"), std::string::npos) << r.err;
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--kind", "pictures"},
                                                {"--ids", "4"},
                                                {"--format", "image"},
                                                {"--format", "nothing=1"}}) {
        std::vector<std::string> args = {"export", movie.string(), out.string()};
        args.insert(args.end(), bad.begin(), bad.end());
        r = Tarnel(args);
        // Each bad option makes the program stop with status 64 and an error beginning "tarnel: ".
        EXPECT_EQ(r.status, 64) << bad[0];
        EXPECT_EQ(r.err.rfind("tarnel: ", 0), 0u) << r.err;
    }
}

TEST_F(ExportCli, ProgramCarriesNoEngine) {
    // The engine lives in the server library only: the program names none
    // of its functions.
    const std::string cmd = "nm -C " + test::TarnelBinary().string() + " 2>/dev/null";
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string symbols;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) symbols.append(buf, n);
    pclose(pipe);
    // An empty listing would let every check below pass, so it is a failure of its own.
    ASSERT_FALSE(symbols.empty()) << "nm gave nothing";
    for (const char* engine : {"tarnel::LoadDocument", "tarnel::BuildRecordSwf", "tarnel::ListRecords",
                               "tarnel::EncodeImageRecord", "tarnel::com::FlashMain"})
        EXPECT_EQ(symbols.find(engine), std::string::npos) << engine;
}

TEST_F(ExportCli, CorpusMoviesExportInsideTheFolder) {
    const std::vector<fs::path> movies = test::CorpusMovies();
    if (movies.empty()) GTEST_SKIP() << "no corpus";
    // A spread sample keeps the run short in the sanitizer build.
    constexpr size_t kSample = 150;
    // With 1000 movies the step is 6, giving 167 runs; with under 150 the step is 1 and every
    // movie runs.
    const size_t step = std::max<size_t>(1, movies.size() / kSample);
    size_t done = 0;
    for (size_t i = 0; i < movies.size(); i += step) {
        test::TempDir dir;
        const fs::path out = dir / "out";
        const test::RunResult r = Tarnel({"export", movies[i].string(), out.string()});
        EXPECT_LE(r.status, 2) << movies[i]; // 2: a movie read in part
        EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << movies[i] << "\n" << r.err;
        EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << movies[i] << "\n" << r.err;
        // Only the out folder may exist in the temporary directory afterwards, so nothing was
        // written beside it.
        for (const auto& e : fs::directory_iterator(dir.path())) EXPECT_EQ(e.path().filename(), "out") << movies[i];
        ++done;
    }
    RecordProperty("movies", static_cast<int>(done));
}

} // namespace
} // namespace tarnel

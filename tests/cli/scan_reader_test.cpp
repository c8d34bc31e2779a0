// The scan's reader process with paths sent ahead of the answers: a movie that
// crashes the reader or outlasts the time limit gets the error row, and every
// path sent after it is still answered, in order, by a fresh reader. The
// reader here is a shell loop that hands each path to a real tarnel
// scan-worker, and crashes or hangs on the paths named so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "cli/scan_reader_process.h"
#include "engine/core/movie_builder.h"
#include "engine/core/tag_record.h"
#include "index/sha256.h"
#include "support/test_support.h"

namespace tarnel {
namespace {

namespace fs = std::filesystem;

class ScanReader : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(test::TarnelBinary())) GTEST_SKIP() << "tarnel not built at " << test::TarnelBinary();
        program_ = dir_ / "reader.sh";
        std::ofstream(program_) << "#!/bin/sh\n"
                                   "while IFS= read -r line; do\n"
                                   "  case \"$line\" in\n"
                                   "    *crash*) kill -SEGV $$ ;;\n"
                                   "    *hang*) exec sleep 60 ;;\n"
                                   "  esac\n"
                                   "  printf '%s\\n' \"$line\" | '"
                                << test::TarnelBinary().string()
                                << "' scan-worker || exit 1\n"
                                   "done\n";
        fs::permissions(program_, fs::perms::owner_all);
    }
    // A small movie of its own bytes (the frame count tells them apart).
    std::string Movie(const std::string& name, uint16_t frames) {
        std::vector<RawRecord> records;
        for (uint16_t i = 0; i < frames; ++i) records.push_back({tag::ShowFrame, {}});
        records.push_back({tag::End, {}});
        MovieLayout layout;
        layout.version = 8;
        layout.frameCount = frames;
        const fs::path path = dir_ / name;
        test::WriteFileBytes(path, BuildMovie(layout, records, Compression::None));
        return path.string();
    }

    test::TempDir dir_;
    fs::path program_;
};

TEST_F(ScanReader, FailuresCostOnlyTheirOwnMovieWhenPathsAreSentAhead) {
    const std::string a = Movie("a.swf", 1), b = Movie("b.swf", 2), c = Movie("c.swf", 3);
    const std::string crash = Movie("crash.swf", 4), hang = Movie("hang.swf", 5);
    struct Expected {
        std::string path;
        std::string error; // a part of it; "" for a movie read
    };
    const std::vector<Expected> cases = {
        {a, ""}, {crash, "signal 11"}, {b, ""}, {hang, "over the time limit"}, {c, ""}, {a, ""},
    };
    cli::ReaderProcess reader(program_.string());
    for (const Expected& e : cases) reader.Send(e.path);
    EXPECT_EQ(reader.InFlight(), cases.size());
    for (const Expected& e : cases) {
        const index::MovieRow row = reader.Receive(2);
        EXPECT_EQ(row.path, e.path);
        if (e.error.empty()) {
            EXPECT_FALSE(row.error) << e.path << ": " << *row.error;
            EXPECT_EQ(row.sha256, index::Sha256OfFile(e.path).value_or("?")) << e.path;
        } else {
            ASSERT_TRUE(row.error) << e.path;
            EXPECT_NE(row.error->find(e.error), std::string::npos) << *row.error;
        }
    }
    EXPECT_EQ(reader.InFlight(), 0u);
    // The reader goes on for movies sent one at a time.
    EXPECT_EQ(reader.Read(b, 2).sha256, index::Sha256OfFile(b).value_or("?"));
}

TEST_F(ScanReader, AProgramThatCannotStartGivesEachMovieAnError) {
    const std::string a = Movie("a.swf", 1);
    cli::ReaderProcess reader((dir_ / "no-such-program").string());
    reader.Send(a);
    reader.Send(a);
    for (int i = 0; i < 2; ++i) {
        const index::MovieRow row = reader.Receive(2);
        EXPECT_EQ(row.path, a);
        EXPECT_TRUE(row.error);
    }
}

} // namespace
} // namespace tarnel

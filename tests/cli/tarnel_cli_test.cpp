// The built tarnel program: info and tags on movies made here and on a sample
// of the corpus, and bad files: one line on stderr, a failure status, and
// nothing on stdout.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "core/movie_fixtures.h"
#include "engine/core/byte_source.h"
#include "engine/core/movie_file.h"
#include "engine/core/record_listing.h"
#include "support/test_support.h"

namespace tarnel {
namespace {

using test::Bytes;
namespace fs = std::filesystem;

class TarnelCli : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(test::TarnelBinary())) GTEST_SKIP() << "tarnel not built at " << test::TarnelBinary();
    }
    test::RunResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), test::TarnelBinary().string());
        return test::RunProgram(args);
    }
    // Writes the bytes into the test's folder and returns the full path as a string.
    std::string Write(const std::string& name, const Bytes& bytes) {
        test::WriteFileBytes(dir_ / name, bytes);
        return (dir_ / name).string();
    }
    test::TempDir dir_;
};

TEST_F(TarnelCli, InfoPrintsTheHeader) {
    const std::string path = Write("small.swf", test::SmallMovie(Compression::Zlib));
    const test::RunResult text = Run({"info", path});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.err, "");
    // Each line is searched for anywhere in the output. The frame size line is matched without its
    // newline, so more text may follow it on that line.
    for (const char* line : {"version:     8\n", "compression: zlib\n", "frame size:  300 x 200 px",
                             "frame rate:  12.5 per second\n", "frame count: 1\n", "background:  #112233\n"})
        EXPECT_NE(text.out.find(line), std::string::npos) << line << " in\n" << text.out;

    const test::RunResult json = Run({"info", path, "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const auto j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j["source"], "swf");
    EXPECT_EQ(j["version"], 8);
    EXPECT_EQ(j["compression"], "zlib");
    // fileLength is compared with the size of SmallMovie() under its default arguments, not with
    // the size of the zlib file on disk.
    EXPECT_EQ(j["fileLength"], test::SmallMovie().size());
    EXPECT_EQ(j["frameSize"]["xmin"], 1);
    EXPECT_EQ(j["frameSize"]["width"], 300);
    EXPECT_EQ(j["frameSize"]["height"], 200);
    EXPECT_DOUBLE_EQ(j["frameRate"].get<double>(), 12.5);
    EXPECT_EQ(j["frameCount"], 1);
    EXPECT_EQ(j["background"], "#112233");
}

TEST_F(TarnelCli, InfoOfAProjectorAndOfAnLzmaMovie) {
    // 100 filler bytes come ahead of the movie, and the source is reported as projector.
    const auto projector =
        Run({"info", Write("p.exe", BuildProjector(Bytes(100, 0x90), test::SmallMovie())), "--json"});
    ASSERT_EQ(projector.status, 0) << projector.err;
    EXPECT_EQ(nlohmann::json::parse(projector.out)["source"], "projector");

    const auto lzma = Run({"info", Write("z.swf", test::SmallMovie(Compression::Lzma)), "--json"});
    ASSERT_EQ(lzma.status, 0) << lzma.err;
    EXPECT_EQ(nlohmann::json::parse(lzma.out)["compression"], "lzma");
}

TEST_F(TarnelCli, TagsListsEveryRecordWithSpriteRecordsBeneath) {
    const std::string path = Write("small.swf", test::SmallMovie());
    const test::RunResult json = Run({"tags", path, "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.err, "");
    const auto j = nlohmann::json::parse(json.out);
    const auto& recs = j["records"];
    // Five top-level records. The sprite's children are nested under it and are not counted here.
    ASSERT_EQ(recs.size(), 5u);
    const char* names[] = {"SetBackgroundColor", "DefineSprite", "FrameLable", "ShowFrame", "End"};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(recs[i]["index"], i);
        EXPECT_EQ(recs[i]["name"], names[i]);
    }
    EXPECT_EQ(recs[0]["offset"], 20); // 8 header bytes, 12 of frame header
    // A short record header takes 2 bytes. DefineSprite below uses the 6-byte form: 2 bytes plus a
    // 32-bit length.
    EXPECT_EQ(recs[0]["headerSize"], 2);
    EXPECT_EQ(recs[0]["length"], 3);
    EXPECT_EQ(recs[0]["code"], 9);
    EXPECT_EQ(recs[1]["headerSize"], 6);
    // Records lie back to back, so the third starts right after the sprite's 6-byte header and its
    // body.
    EXPECT_EQ(recs[2]["offset"], recs[1]["offset"].get<size_t>() + 6 + recs[1]["length"].get<size_t>());
    const auto& children = recs[1]["records"];
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]["name"], "ShowFrame");
    EXPECT_EQ(children[0]["index"], 0);
    // The sprite's first child starts 4 bytes into its body, past the sprite id and the frame
    // count.
    EXPECT_EQ(children[0]["offset"], recs[1]["offset"].get<size_t>() + 6 + 4);
    EXPECT_EQ(children[1]["name"], "End");
    EXPECT_EQ(j["end"], "End");

    const test::RunResult text = Run({"tags", path});
    ASSERT_EQ(text.status, 0) << text.err;
    std::vector<std::string> lines;
    std::istringstream in(text.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Lines: 0 heading, 1 SetBackgroundColor, 2 DefineSprite, 3 and 4 its two children, 5
    // FrameLabel at index 2, 6 ShowFrame, 7 End.
    ASSERT_EQ(lines.size(), 1u + 7u); // heading and seven records
    EXPECT_NE(lines[2].find("DefineSprite"), std::string::npos);
    EXPECT_EQ(lines[3].rfind("  0", 0), 0u) << lines[3]; // sprite child, indented
    EXPECT_NE(lines[3].find("ShowFrame"), std::string::npos);
    EXPECT_EQ(lines[5].rfind("2", 0), 0u) << lines[5];
    EXPECT_NE(lines[5].find("FrameLabel"), std::string::npos); // the published name; --json keeps the engine's
}

// Everything was read: a note, no warning, and the movie counts as whole.
TEST_F(TarnelCli, MovieWithoutEndListsWithANote) {
    // A Protect record of 10 zero bytes and a ShowFrame, with no End record; both records are
    // listed and the run succeeds.
    const Bytes movie =
        BuildMovie(test::SmallLayout(), {test::Rec(tag::Protect, Bytes(10, 0)), test::Rec(tag::ShowFrame)});
    const test::RunResult r = Run({"tags", Write("noend.swf", movie), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["records"].size(), 2u);
    EXPECT_NE(r.err.find("note: the data ends without an End record"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
}

void ExpectOneLineError(const test::RunResult& r, const std::string& what) {
    EXPECT_NE(r.status, 0) << what;
    // A status of 128 or more is taken to mean death by a signal.
    EXPECT_LT(r.status, 128) << what << ": died of a signal";
    EXPECT_EQ(r.out, "") << what;
    EXPECT_EQ(r.err.rfind("tarnel: ", 0), 0u) << what << ": " << r.err;
    // This must come before the next check. On an empty string find returns npos, and size() - 1
    // wraps to npos too, so that equality would hold.
    ASSERT_FALSE(r.err.empty()) << what;
    // The only newline is the last character, so the message is a single line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << what << ": " << r.err;
}

// A partial read gives status 2, what was read on stdout, and one warning line naming the offset
// where the records stop.
void ExpectPartial(const test::RunResult& r, const std::string& what) {
    EXPECT_EQ(r.status, 2) << what << ": " << r.err;
    EXPECT_NE(r.out, "") << what;
    EXPECT_EQ(r.err.rfind("tarnel: ", 0), 0u) << what << ": " << r.err;
    EXPECT_NE(r.err.find(": warning: records stop early at offset "), std::string::npos) << what << ": " << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << what << ": " << r.err;
}

TEST_F(TarnelCli, BadFilesGiveOneLineAndAFailureStatus) {
    const Bytes movie = test::SmallMovie();
    Bytes noWs = movie;
    // Replaces the third signature byte with X.
    noWs[2] = 'X';
    Bytes outside = BuildProjector(Bytes(100, 0x90), movie);
    // Overwrites the projector's last four bytes with 0xFFFFFF00, a value far beyond the file's
    // size.
    test::PutLE32(outside, outside.size() - 4, 0xFFFFFF00);
    const Bytes lzma = test::SmallMovie(Compression::Lzma);
    // partial: the header reads, the records stop early: both commands show
    // what was read, with one warning line and status 2.
    struct Case {
        std::string name;
        std::string path;
        bool partial;
    };
    // Missing paths, a folder, empty and text files, bad lengths and signatures, and broken
    // compression fail outright. Zlib declares 50 bytes more than it inflates to, and lzma is cut
    // to 30 bytes. The last two cases read their header and then stop early: one loses its final 5
    // bytes, the other loses its 2-byte End and declares 0xFFFFFFFF.
    const Case cases[] = {
        {"missing file", (dir_ / "nothing.swf").string(), false},
        {"missing folder", (dir_ / "no" / "such.swf").string(), false},
        {"a folder", dir_.path().string(), false},
        {"empty", Write("empty.swf", {}), false},
        {"text", Write("text.swf", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'v', 'i', 'e', '\n'}), false},
        {"length 12", Write("l12.swf", test::WithFileLength(test::MovieOfLength(29), 12)), false},
        {"no WS", Write("nows.swf", noWs), false},
        {"zlib inflates short",
         Write("short.swf",
               test::WithFileLength(test::SmallMovie(Compression::Zlib), static_cast<uint32_t>(movie.size() + 50))),
         false},
        {"lzma cut", Write("lzcut.swf", Bytes(lzma.begin(), lzma.begin() + 30)), false},
        {"projector trailer outside", Write("outside.exe", outside), false},
        {"plain cut inside a record", Write("cut.swf", Bytes(movie.begin(), movie.end() - 5)), true},
        {"4 GB length, End missing",
         Write("huge.swf", test::WithFileLength(Bytes(movie.begin(), movie.end() - 2), 0xFFFFFFFF)), true},
    };
    // Each case runs tags and info, each with and without --json: four runs per case.
    for (const Case& c : cases) {
        for (bool json : {false, true}) {
            std::vector<std::string> tags = {"tags", c.path};
            std::vector<std::string> info = {"info", c.path};
            if (json) {
                tags.push_back("--json");
                info.push_back("--json");
            }
            for (const auto& args : {tags, info}) {
                const std::string what = args[0] + ": " + c.name;
                if (c.partial) ExpectPartial(Run(args), what);
                else ExpectOneLineError(Run(args), what);
            }
        }
    }
}

TEST_F(TarnelCli, UsageErrorsExit64) {
    // No arguments, info without a file, and an unknown command are each a usage error.
    EXPECT_EQ(Run({}).status, 64);
    EXPECT_EQ(Run({"info"}).status, 64);
    EXPECT_EQ(Run({"frobnicate", "x.swf"}).status, 64);
    const std::string movie = Write("small.swf", test::SmallMovie());
    EXPECT_EQ(Run({"swf", movie, "frame", "0", (dir_ / "f.swf").string()}).status, 64); // frames count from 1
    EXPECT_EQ(Run({"convert", movie, (dir_ / "o.txt").string()}).status, 64);
    const test::RunResult version = Run({"--version"});
    // --version succeeds and prints a line starting with the program name.
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("tarnel ", 0), 0u) << version.out;
}

// Counts records at every depth. The JSON nests sprite records under their sprite, while the
// in-process listing is compared as one flat count.
size_t CountRecords(const nlohmann::json& recs) {
    size_t n = 0;
    for (const auto& r : recs) {
        ++n;
        if (r.contains("records")) n += CountRecords(r["records"]);
    }
    return n;
}

// A spread of real movies: the program agrees with the in-process listing,
// succeeding exactly where the listing is whole.
TEST_F(TarnelCli, CorpusSample) {
    const auto movies = test::CorpusMovies();
    if (movies.empty()) GTEST_SKIP() << "no corpus";
    const fs::path root = test::CorpusDir();
    std::vector<fs::path> sample;
    // Takes every 25th movie in the order CorpusMovies returns them, plus three known broken
    // movies when they are present.
    for (size_t i = 0; i < movies.size(); i += 25) sample.push_back(movies[i]);
    for (const char* broken : {"avm1/bad_swf_tag_past_eof/test.swf", "swf/swf_length_zero/test.swf",
                               "from_shumway/as3-loader/bug1157243/invalid/invalid.swf"})
        if (fs::exists(root / broken)) sample.push_back(root / broken);

    for (const fs::path& p : sample) {
        const std::string what = fs::relative(p, root).string();
        const Bytes bytes = test::ReadFileBytes(p);
        MemorySource src(bytes.data(), bytes.size());
        MovieImage image;
        FrameHeader fh;
        // A movie loads only when the kind check gives 1, the image loads as a SWF, and the frame
        // header reads. The listing is built only then.
        const bool loads =
            CheckFileKind(src) == 1 && LoadMovieImage(src, SourceKind::Swf, image) && ReadFrameHeader(image, fh);
        RecordListing listing;
        if (loads) listing = ListRecords(image, fh.firstRecordOffset);
        // A sprite cut short makes the walk partial too (one that merely
        // lacks its End does not).
        bool whole = loads && (listing.stop == WalkStop::End || listing.stop == WalkStop::NoEnd);
        // Any sprite fault other than a missing End makes the walk partial.
        for (const TimelineFault& f : listing.spriteFaults) whole &= f.stop == WalkStop::NoEnd;

        const test::RunResult info = Run({"info", p.string(), "--json"});
        if (loads) {
            // info reads only the header, yet it still exits with 2 when the record walk would be
            // partial.
            ASSERT_EQ(info.status, whole ? 0 : 2) << what << ": " << info.err;
            EXPECT_EQ(nlohmann::json::parse(info.out)["fileLength"], image.fileLength) << what;
        } else {
            ExpectOneLineError(info, what);
        }
        const test::RunResult tags = Run({"tags", p.string(), "--json"});
        if (whole) {
            ASSERT_EQ(tags.status, 0) << what << ": " << tags.err;
            const auto j = nlohmann::json::parse(tags.out);
            EXPECT_EQ(CountRecords(j["records"]), listing.records.size()) << what;
            // end is End exactly when the walk stopped on an End record; a walk that stopped with
            // NoEnd still counts as whole.
            EXPECT_EQ(j["end"] == "End", listing.stop == WalkStop::End) << what;
        } else if (loads) {
            ExpectPartial(tags, what);
        } else {
            ExpectOneLineError(tags, what);
        }
    }
}

} // namespace
} // namespace tarnel

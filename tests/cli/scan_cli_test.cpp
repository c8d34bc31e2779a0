// tarnel scan and tarnel search over a small collection built here: each
// distinct movie once with every path, a broken movie as an error row, a
// second scan that reads nothing, assets and calls found across movies, and
// rows merged from JSON Lines. A sample of the corpus when it is present.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "as2/action_assembler.h"
#include "cli/scan_reader_process.h"
#include "engine/core/bit_writer.h"
#include "engine/core/movie_builder.h"
#include "engine/core/tag_record.h"
#include "index/movie_row.h"
#include "support/test_support.h"

namespace tarnel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using nlohmann::json;

RawRecord Jpeg(uint16_t id) {
    BitWriter w;
    w.UI16(id);
    w.Bytes(Bytes{0xFF, 0xD8, 1, 2, 3, 0xFF, 0xD9});
    return {tag::DefineBitsJPEG2, w.Take()};
}

// ActionGetURL with its two strings.
RawRecord GetUrlAction(const std::string& url, const std::string& target) {
    Bytes operands(url.begin(), url.end());
    operands.push_back(0);
    operands.insert(operands.end(), target.begin(), target.end());
    operands.push_back(0);
    as2::test::Asm a;
    a.Op(0x83, operands).Op(0x00);
    return {tag::DoAction, a.Bytes()};
}

Bytes Movie(std::vector<RawRecord> records, Compression c = Compression::None) {
    records.push_back({tag::ShowFrame, {}});
    records.push_back({tag::End, {}});
    MovieLayout layout;
    layout.version = 8;
    return BuildMovie(layout, records, c);
}

// A query's rows as text, one row a string of its columns joined by '|'.
std::vector<std::string> Rows(const fs::path& db, const std::string& sql) {
    sqlite3* h = nullptr;
    std::vector<std::string> rows;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        ADD_FAILURE() << "cannot open " << db;
        return rows;
    }
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(h, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    while (s && sqlite3_step(s) == SQLITE_ROW) {
        std::string row;
        for (int i = 0; i < sqlite3_column_count(s); ++i) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
            row += (i ? "|" : "") + std::string(t ? t : "NULL");
        }
        rows.push_back(row);
    }
    sqlite3_finalize(s);
    sqlite3_close(h);
    return rows;
}

class ScanCli : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(test::TarnelBinary())) GTEST_SKIP() << "tarnel not built at " << test::TarnelBinary();
        fs::create_directories(dir_ / "movies/sub");
        // a: an image and a getURL; its bytes again under a name that is no movie's;
        // b: the same picture under another id, compressed; a broken compressed
        // movie; a file that is no movie at all.
        a_ = Movie({Jpeg(1), GetUrlAction("http://zebra.example/page", "_blank")});
        test::WriteFileBytes(dir_ / "movies/a.swf", a_);
        test::WriteFileBytes(dir_ / "movies/sub/copy-of-a.dat", a_);
        test::WriteFileBytes(dir_ / "movies/b.swf", Movie({Jpeg(7)}, Compression::Zlib));
        test::WriteFileBytes(dir_ / "movies/sub/broken.swf",
                             Bytes{'C', 'W', 'S', 10, 0xFF, 0, 0, 0, 'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'});
        test::WriteFileBytes(dir_ / "movies/notes.txt", Bytes{'h', 'i', '\n'});
        db_ = dir_ / "index.sqlite";
    }
    test::RunResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), test::TarnelBinary().string());
        return test::RunProgram(args);
    }
    std::string Abs(const std::string& rel) { return fs::absolute(dir_ / rel).lexically_normal().string(); }

    test::TempDir dir_;
    fs::path db_;
    Bytes a_;
};

TEST_F(ScanCli, IndexesEachMovieOnceAndRescansNothing) {
    const test::RunResult first = Run({"scan", (dir_ / "movies").string(), "--db", db_.string(), "--jobs", "2"});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.err.find("3 movies read (2 new, 1 errors), 1 known"), std::string::npos) << first.err;

    EXPECT_EQ(Rows(db_, "SELECT value FROM meta WHERE key = 'schema_version'"), std::vector<std::string>{"1"});
    const auto movies = Rows(db_,
                             "SELECT p.path, m.version, m.compression, m.error IS NULL FROM movies m "
                             "JOIN paths p ON p.movie = m.id ORDER BY p.path");
    EXPECT_EQ(movies, (std::vector<std::string>{Abs("movies/a.swf") + "|8|none|1", Abs("movies/b.swf") + "|8|zlib|1",
                                                Abs("movies/sub/broken.swf") + "|0||0",
                                                Abs("movies/sub/copy-of-a.dat") + "|8|none|1"}));
    EXPECT_EQ(Rows(db_, "SELECT count(*), count(DISTINCT sha256) FROM movies"), std::vector<std::string>{"3|3"});
    // The same picture under two ids has one hash.
    EXPECT_EQ(Rows(db_, "SELECT count(*), count(DISTINCT sha256) FROM items WHERE kind = 'image'"),
              std::vector<std::string>{"2|1"});
    EXPECT_EQ(Rows(db_, "SELECT function, argument, line FROM calls ORDER BY argument"),
              (std::vector<std::string>{"getURL|_blank|4", "getURL|http://zebra.example/page|4"}));

    // Nothing changed: nothing is read again, and the rows stay as they were.
    const auto before = Rows(db_, "SELECT * FROM movies");
    const test::RunResult second = Run({"scan", (dir_ / "movies").string(), "--db", db_.string()});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_NE(second.err.find("0 movies read (0 new, 0 errors), 0 known, 4 unchanged"), std::string::npos)
        << second.err;
    EXPECT_EQ(Rows(db_, "SELECT * FROM movies"), before);

    // A new path of known bytes gains its path row without a read.
    test::WriteFileBytes(dir_ / "movies/again.swf", a_);
    const test::RunResult third = Run({"scan", (dir_ / "movies").string(), "--db", db_.string()});
    EXPECT_NE(third.err.find("0 movies read (0 new, 0 errors), 1 known, 4 unchanged"), std::string::npos) << third.err;
    EXPECT_EQ(Rows(db_, "SELECT count(*) FROM paths"), std::vector<std::string>{"5"});
}

TEST_F(ScanCli, SearchFindsScriptLinesAssetsAndCalls) {
    ASSERT_EQ(Run({"scan", (dir_ / "movies").string(), "--db", db_.string()}).status, 0);
    const test::RunResult text = Run({"search", db_.string(), "zebra", "--json"});
    ASSERT_EQ(text.status, 0) << text.err;
    const json lines = json::parse(text.out);
    ASSERT_EQ(lines.size(), 1u) << text.out; // the copy is the same movie: listed once, by its first path
    EXPECT_EQ(lines[0]["path"], Abs("movies/a.swf"));
    EXPECT_EQ(lines[0]["script"], "MainMovie");
    EXPECT_NE(lines[0]["text"].get<std::string>().find("getURL(\"http://zebra.example/page\""), std::string::npos);

    const std::string hash = Rows(db_, "SELECT sha256 FROM items WHERE kind = 'image' LIMIT 1").at(0);
    const test::RunResult asset = Run({"search", db_.string(), "--asset", hash, "--json"});
    ASSERT_EQ(asset.status, 0) << asset.err;
    std::set<std::string> holders;
    for (const json& h : json::parse(asset.out)) holders.insert(h["path"].get<std::string>() + " " + h["id"].dump());
    EXPECT_EQ(holders, (std::set<std::string>{Abs("movies/a.swf") + " 1", Abs("movies/b.swf") + " 7",
                                              Abs("movies/sub/copy-of-a.dat") + " 1"}));

    const test::RunResult calls = Run({"search", db_.string(), "--calls", "ZEBRA.example"});
    ASSERT_EQ(calls.status, 0) << calls.err;
    EXPECT_EQ(calls.out, Abs("movies/a.swf") + ": MainMovie:4: getURL(\"http://zebra.example/page\")\n");
}

TEST_F(ScanCli, SearchErrorsAreOneLine) {
    ASSERT_EQ(Run({"scan", (dir_ / "movies").string(), "--db", db_.string()}).status, 0);
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    for (const Case& c : std::vector<Case>{{{"search", db_.string(), "nothing_like_this"}, 1, ""},
                                           {{"search", db_.string(), "\"unclosed"}, 64, "bad query"},
                                           {{"search", (dir_ / "none.sqlite").string(), "x"}, 1, "no such index"},
                                           {{"search", (dir_ / "movies/a.swf").string(), "x"}, 1, "not"},
                                           {{"search", db_.string(), "x", "--calls", "y"}, 64, "one of"},
                                           {{"scan", "--db", db_.string()}, 64, "at least one PATH"}}) {
        const test::RunResult r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[2] << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_LE(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// Searching only reads: an empty database is no index, and stays empty.
TEST_F(ScanCli, SearchLeavesANonIndexAlone) {
    const std::filesystem::path empty = dir_ / "empty.sqlite";
    std::ofstream(empty).flush();
    const test::RunResult r = Run({"search", empty.string(), "x"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not a tarnel index"), std::string::npos) << r.err;
    EXPECT_EQ(std::filesystem::file_size(empty), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "empty.sqlite-wal"));
}

TEST_F(ScanCli, ImportMergesRowsAndNamesBadLines) {
    const std::string sha(64, 'a');
    std::ofstream(dir_ / "rows.jsonl")
        << json{{"path", "/far/one.swf"},
                {"sha256", sha},
                {"fileSize", 9},
                {"version", 6},
                {"scripts", {{{"index", 0}, {"name", "MainMovie"}, {"text", "loadMovie(\"far.swf\", 1);"}}}},
                {"calls", {{{"script", 0}, {"function", "loadMovie"}, {"argument", "far.swf"}, {"line", 1}}}}}
               .dump()
        << "\n{not json\n"
        << json{{"path", "/far/two.swf"}, {"sha256", sha}}.dump() << "\n";
    const test::RunResult r = Run({"scan", "--import", (dir_ / "rows.jsonl").string(), "--db", db_.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("rows.jsonl:2: not a movie row"), std::string::npos) << r.err;
    EXPECT_EQ(Rows(db_, "SELECT count(*) FROM movies"), std::vector<std::string>{"1"});
    EXPECT_EQ(Rows(db_, "SELECT path FROM paths ORDER BY path"),
              (std::vector<std::string>{"/far/one.swf", "/far/two.swf"}));
    EXPECT_EQ(Run({"search", db_.string(), "--calls", "far.swf"}).out,
              "/far/one.swf: MainMovie:1: loadMovie(\"far.swf\")\n");
}

// A movie over the body limit gets its error row (with what its header
// says) and the scan goes on to the next.
TEST_F(ScanCli, BodyLimitGivesAnErrorRow) {
    test::WriteFileBytes(dir_ / "movies/big.swf",
                         Movie({{tag::DefineBinaryData, Bytes(3 << 20, 0)}}, Compression::Zlib));
    const test::RunResult r = Run({"scan", (dir_ / "movies").string(), "--db", db_.string(), "--max-body", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Rows(db_, "SELECT m.version, m.error FROM movies m JOIN paths p ON p.movie = m.id WHERE p.path = '" +
                            Abs("movies/big.swf") + "'"),
              std::vector<std::string>{"8|error 31: the movie is larger than the load limit (--max-body)"});
    EXPECT_EQ(Rows(db_, "SELECT count(*) FROM movies WHERE error IS NULL"), std::vector<std::string>{"2"});
}

// A reader reads movie after movie in one engine object: a row is the same
// whatever was read before it (a movie that failed, a file that is no movie,
// the same movie again) as when read by a reader of its own.
TEST_F(ScanCli, ARowDoesNotDependOnTheMoviesReadBefore) {
    const std::vector<std::string> order = {"movies/a.swf",     "movies/sub/broken.swf", "movies/b.swf",
                                            "movies/notes.txt", "movies/sub/broken.swf", "movies/a.swf",
                                            "movies/b.swf"};
    cli::ReaderProcess shared(test::TarnelBinary().string());
    for (const std::string& rel : order) shared.Send(Abs(rel));
    for (const std::string& rel : order) {
        const json one = index::ToJson(shared.Receive(60));
        cli::ReaderProcess own(test::TarnelBinary().string());
        EXPECT_EQ(one, index::ToJson(own.Read(Abs(rel), 60))) << rel;
    }
}

// A sample of the corpus: every movie once by its bytes, and each indexed
// movie's first path is a file of the sample.
TEST(ScanCorpus, SampleIsIndexedByContent) {
    const auto movies = test::CorpusMovies();
    if (movies.empty() || !fs::exists(test::TarnelBinary())) GTEST_SKIP() << "no corpus or no tarnel";
    test::TempDir dir;
    std::vector<std::string> args = {test::TarnelBinary().string(), "scan", "--db", (dir / "i.sqlite").string()};
    std::set<std::string> sample;
    for (size_t i = 0; i < movies.size() && sample.size() < 24; i += std::max<size_t>(1, movies.size() / 24))
        sample.insert(movies[i].string());
    args.insert(args.end(), sample.begin(), sample.end());
    const test::RunResult r = test::RunProgram(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto counts = Rows(dir / "i.sqlite",
                             "SELECT (SELECT count(*) FROM paths), (SELECT count(*) FROM movies), "
                             "(SELECT count(*) FROM movies WHERE version > 0)");
    ASSERT_EQ(counts.size(), 1u);
    const int pathCount = std::stoi(counts[0].substr(0, counts[0].find('|')));
    EXPECT_EQ(pathCount, static_cast<int>(sample.size())) << counts[0];
    EXPECT_NE(counts[0].substr(counts[0].find('|')), "|0|0");
}

} // namespace
} // namespace tarnel

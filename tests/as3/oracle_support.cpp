#include "as3/oracle_support.h"

#include <cstdlib>
#include <fstream>

#include "engine/core/movie_document.h"
#include "engine/core/records.h"
#include "support/test_support.h"

namespace tarnel::test {
namespace fs = std::filesystem;

namespace {

// make_fixtures.sh exits with this status when a tool it needs is absent; the build is then marked
// skip with the script's standard output as its message.
constexpr int kToolMissing = 77;

// args.front() is the script's mode word and appears in every failure message, so args must not be
// empty. ok is set only when the exit status is 0 and every expected movie exists as a regular
// file.
OracleBuild RunScript(const std::vector<std::string>& args, std::vector<fs::path> movies) {
    std::vector<std::string> argv = {"/bin/bash",
                                     (fs::path(TARNEL_SOURCE_DIR) / "tests/as3/make_fixtures.sh").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    RunResult r = RunProgram(argv);
    OracleBuild b;
    if (r.status == kToolMissing) {
        b.skip = true;
        b.message = r.out;
        return b;
    }
    if (r.status != 0) {
        b.message =
            "make_fixtures.sh " + args.front() + " failed (" + std::to_string(r.status) + "):\n" + r.err + r.out;
        return b;
    }
    for (const auto& m : movies) {
        std::error_code ec;
        // The error_code overload reports a missing or unreadable path as false instead of
        // throwing.
        if (!fs::is_regular_file(m, ec)) {
            b.message = "make_fixtures.sh " + args.front() + " made no " + m.string();
            return b;
        }
    }
    b.ok = true;
    b.movies = std::move(movies);
    return b;
}

// Only ASCII letters, digits, '_' and '$' pass. An empty part fails, which rejects names such as
// "a..B" or ".B".
bool IsIdentifier(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
        if (!ok) return false;
    }
    return true;
}

} // namespace

fs::path OracleOutDir() { return fs::path(TARNEL_BINARY_DIR) / "tests" / "as3-oracle"; }

OracleBuild BuildHaxeFixtures() {
    fs::path out = OracleOutDir();
    return RunScript({"haxe", out.string()}, {out / "haxe" / "plain.swf", out / "haxe" / "debug.swf"});
}

OracleBuild BuildRoyaleFixtures() {
    fs::path out = OracleOutDir();
    return RunScript({"royale", out.string()}, {out / "royale" / "fixtures.swf"});
}

OracleBuild CompileWithMxmlc(const fs::path& src, const std::string& main, const fs::path& out, bool debug) {
    return RunScript({debug ? "mxmlc-debug" : "mxmlc", src.string(), main, out.string()}, {out});
}

// Only the exact value "required" counts; unset or any other text means missing tools skip.
bool OraclesRequired() {
    const char* v = std::getenv("TARNEL_AS3_ORACLES");
    return v && std::string(v) == "required";
}

// Only main-timeline tags are searched, and each block's bytes are copied. Both a load failure and
// a movie with no DoABC record give an empty result with error set.
std::vector<std::vector<uint8_t>> AbcBlocksOf(const fs::path& movie, std::string& error) {
    std::vector<std::vector<uint8_t>> blocks;
    auto doc = CreateDocument(movie.string(), SourceKind::Swf);
    Status st = LoadDocument(*doc);
    if (!st) {
        error = movie.string() + ": " + st.message;
        return blocks;
    }
    for (const RecordPtr& rec : doc->parser->catalog.mainTags) {
        if (const auto* abc = rec->As<DoAbcRec>()) blocks.emplace_back(abc->abc.begin(), abc->abc.end());
    }
    if (blocks.empty()) error = movie.string() + ": no DoABC record";
    return blocks;
}

std::vector<as3::ClassText> DecompileMovie(const fs::path& movie, std::string& error) {
    std::vector<as3::ClassText> all;
    for (const auto& block : AbcBlocksOf(movie, error)) {
        std::string blockError;
        auto classes = as3::DecompileAbcBlock(block, blockError);
        if (!blockError.empty()) {
            error = movie.string() + ": " + blockError;
            return {};
        }
        for (auto& c : classes) all.push_back(std::move(c));
    }
    return all;
}

const as3::ClassText* FindClass(const std::vector<as3::ClassText>& classes, const std::string& qualifiedName) {
    for (const auto& c : classes)
        if (c.qualifiedName == qualifiedName) return &c;
    return nullptr;
}

// "a.b.C" becomes root/a/b/C.as. On error the files already written stay on disk and are returned.
std::vector<fs::path> WritePackageFiles(const std::vector<as3::ClassText>& classes, const fs::path& root,
                                        std::string& error) {
    std::vector<fs::path> files;
    for (const auto& c : classes) {
        fs::path file = root;
        size_t start = 0;
        while (true) {
            size_t dot = c.qualifiedName.find('.', start);
            std::string part =
                c.qualifiedName.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
            if (!IsIdentifier(part)) {
                error = "class name cannot be a package path: " + c.qualifiedName;
                return files;
            }
            if (dot == std::string::npos) {
                file /= part + ".as";
                break;
            }
            file /= part;
            start = dot + 1;
        }
        fs::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out << c.text;
        // Checked after writing, so both a file that could not be opened and a failed write are
        // reported.
        if (!out) {
            error = "cannot write " + file.string();
            return files;
        }
        files.push_back(file);
    }
    return files;
}

} // namespace tarnel::test

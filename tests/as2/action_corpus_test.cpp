// The action lists of the shared corpus: every container writes back byte for
// byte, every list decompiles with balanced braces, and movies compiled from
// one source for several SWF versions print the same string literals.
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "as2/action_corpus_support.h"
#include "support/script_checks.h"
#include "engine/as2/action_decompiler.h"
#include "engine/core/action_operands.h"
#include "engine/core/action_record.h"
#include "engine/as2/script_files.h"
#include "engine/as2/script_text.h"
#include "support/test_support.h"

namespace tarnel::as2 {
namespace {

using namespace tarnel::as2::test;
using tarnel::test::BracesBalanced;
namespace fs = std::filesystem;

// The container written back from what its reader gave.
bool RoundTrips(const ActionContainer& c, uint8_t version, std::string& why) {
    std::vector<uint8_t> original(c.bytes.begin(), c.bytes.end());
    std::string error, operandFault;
    auto listTrips = [&](std::span<const uint8_t> bytes) {
        ActionList list;
        ReadActionList(bytes, list, error);
        // Every action's typed operands write back to the bytes they came from.
        for (const ActionRecord& r : list.records) {
            ActionOperands typed;
            std::vector<uint8_t> written;
            if (!ReadActionOperands(r.code, r.operands, version, typed)) continue;
            if (!WriteActionOperands(r.code, typed, version, written) || written != r.operands)
                operandFault = "operands of action " + std::to_string(r.code) + " at " + std::to_string(r.position);
        }
        return WriteActionList(list) == std::vector<uint8_t>(bytes.begin(), bytes.end());
    };
    switch (c.kind) {
        case Container::DoAction:
        case Container::DefineButton:
            if (!listTrips(c.bytes)) why = "action list";
            break;
        case Container::ButtonConditions: {
            std::vector<ButtonCondition> conds;
            if (!ReadButtonConditions(c.bytes, conds, error)) {
                why = "conditions: " + error;
                break;
            }
            for (const ButtonCondition& b : conds) {
                if (!listTrips(b.actions)) why = "condition action list";
            }
            if (WriteButtonConditions(conds) != original) why = "conditions written back";
            break;
        }
        case Container::ClipActions: {
            ClipActionsBlock block;
            if (!ReadClipActionsBlock(c.bytes, version, block, error)) {
                why = "clip actions: " + error;
                break;
            }
            for (const ClipEvent& e : block.events) {
                if (!listTrips(e.actions)) why = "clip event action list";
            }
            if (WriteClipActions(block, version) != original) why = "clip actions written back";
            break;
        }
    }
    if (why.empty()) why = operandFault;
    return why.empty();
}

TEST(ActionCorpus, ContainersWriteBackAndListsDecompile) {
    const auto movies = tarnel::test::CorpusMovies();
    if (movies.empty()) GTEST_SKIP() << "corpus absent";
    size_t containers = 0, lists = 0, incomplete = 0;
    std::vector<std::string> unreadable;
    for (const fs::path& path : movies) {
        auto doc = LoadMovie(path);
        if (!doc) continue;
        const uint8_t version = doc->parser->image.version;
        ForEachContainer(doc->parser->catalog.mainTags, [&](const ActionContainer& c) {
            ++containers;
            std::string why;
            if (!RoundTrips(c, version, why)) {
                // A container its reader rejects must still be kept as stored (the
                // record keeps its bytes); only a readable one must rebuild exactly.
                if (why.find(':') == std::string::npos) ADD_FAILURE() << path << ": " << why;
                else unreadable.push_back(path.string() + " " + why);
            }
            for (std::span<const uint8_t> list : ListsOf(c, version)) {
                ++lists;
                const DecompileResult r = DecompileActions(list, {.swfVersion = version, .startDepth = 1});
                EXPECT_TRUE(BracesBalanced(r.text)) << path << "\n" << r.text;
                if (!r.complete) ++incomplete;
            }
        });
    }
    std::cout << containers << " containers, " << lists << " lists, " << incomplete
              << " with markers; unreadable containers: " << unreadable.size() << "\n";
    // Movies whose clip actions are broken on purpose.
    const char* const kBroken[] = {"misc-swfmill.all/zeroframe_definesprite/", "timeline/clip_action_no_key_code/"};
    for (const std::string& u : unreadable) {
        std::cout << "  " << u << "\n";
        bool known = false;
        for (const char* b : kBroken) known = known || u.find(b) != std::string::npos;
        EXPECT_TRUE(known) << u;
    }
}

// Every class a movie defines under a "__Packages." export prints as class
// source: its init action gives "class NAME" (or "interface NAME") and
// balanced braces.
TEST(ActionCorpus, PackageClassesPrintAsClasses) {
    const auto movies = tarnel::test::CorpusMovies();
    if (movies.empty()) GTEST_SKIP() << "corpus absent";
    size_t classes = 0;
    for (const fs::path& path : movies) {
        auto doc = LoadMovie(path);
        if (!doc) continue;
        const Catalog& catalog = doc->parser->catalog;
        for (const PackageClass& cls : PackageClasses(catalog)) {
            const std::string text = InitActionScriptText(catalog, cls.characterId, doc->parser->image.version).text;
            // Some tools export a name for a sprite whose init action only registers it.
            if (text.find("function") == std::string::npos) continue;
            ++classes;
            const bool named = text.find("\nclass " + cls.className + " ") != std::string::npos ||
                               text.find("\ninterface " + cls.className + " ") != std::string::npos;
            EXPECT_TRUE(named) << path << " " << cls.className << "\n" << text;
            EXPECT_TRUE(BracesBalanced(text)) << path << " " << cls.className;
        }
    }
    std::cout << classes << " package classes\n";
}

// String literals of decompiled text.
std::set<std::string> Literals(const std::string& text) {
    std::set<std::string> out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            i = text.find('\n', i);
            if (i == std::string::npos) break;
            continue;
        }
        if (text[i] != '"') continue;
        std::string lit;
        for (++i; i < text.size() && text[i] != '"'; ++i) {
            if (text[i] == '\\' && i + 1 < text.size()) lit += text[i++];
            lit += text[i];
        }
        out.insert(lit);
    }
    return out;
}

std::string MovieText(const fs::path& path) {
    auto doc = LoadMovie(path);
    if (!doc) return {};
    const uint8_t version = doc->parser->image.version;
    std::string text;
    ForEachContainer(doc->parser->catalog.mainTags, [&](const ActionContainer& c) {
        for (std::span<const uint8_t> list : ListsOf(c, version))
            text += DecompileActions(list, {.swfVersion = version}).text;
    });
    return text;
}

TEST(ActionCorpus, VersionFamiliesPrintTheSameStrings) {
    const fs::path root = tarnel::test::CorpusDir() / "from_gnash";
    if (!fs::exists(root)) GTEST_SKIP() << "corpus absent";
    // folder name without its -vN ending -> version -> folder
    std::map<std::string, std::map<int, fs::path>> families;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_directory()) continue;
        const std::string name = entry.path().filename().string();
        if (name.size() < 4 || name[name.size() - 3] != '-' || name[name.size() - 2] != 'v') continue;
        const char v = name.back();
        if (v < '5' || v > '8') continue;
        const std::string key = (entry.path().parent_path() / name.substr(0, name.size() - 3)).string();
        families[key][v - '0'] = entry.path();
    }
    size_t compared = 0;
    std::vector<std::string> differing;
    for (const auto& [key, versions] : families) {
        if (versions.size() < 2) continue;
        // Every movie of the folder (test.swf and any others) by file name.
        std::map<std::string, std::map<int, std::set<std::string>>> byFile;
        for (const auto& [v, dir] : versions) {
            for (const auto& f : fs::directory_iterator(dir)) {
                if (f.path().extension() != ".swf") continue;
                byFile[f.path().filename().string()][v] = Literals(MovieText(f.path()));
            }
        }
        for (const auto& [file, sets] : byFile) {
            if (sets.size() < 2) continue;
            ++compared;
            const auto& first = sets.begin()->second;
            for (const auto& [v, s] : sets) {
                if (s == first) continue;
                std::ostringstream os;
                os << fs::relative(key, root).string() << "/" << file << " v" << sets.begin()->first << " vs v" << v
                   << ":";
                std::vector<std::string> onlyA, onlyB;
                for (const auto& x : first)
                    if (!s.count(x)) onlyA.push_back(x);
                for (const auto& x : s)
                    if (!first.count(x)) onlyB.push_back(x);
                os << " -" << onlyA.size() << " +" << onlyB.size();
                for (size_t k = 0; k < onlyA.size() && k < 3; ++k) os << " [-" << onlyA[k] << "]";
                for (size_t k = 0; k < onlyB.size() && k < 3; ++k) os << " [+" << onlyB[k] << "]";
                differing.push_back(os.str());
                break;
            }
        }
    }
    // The actionscript.all sources choose code by the target version in a
    // preprocessor (tests that exist only from SWF 6 on, version-specific
    // expectations), so their literals legitimately differ; they are only
    // listed. Every other family is one source compiled for each version.
    std::cout << compared << " movie families compared, " << differing.size() << " differ\n";
    for (const std::string& d : differing) {
        std::cout << "  " << d << "\n";
        if (d.rfind("actionscript.all/", 0) != 0) ADD_FAILURE() << d;
    }
    EXPECT_GT(compared, 0u);
}

} // namespace
} // namespace tarnel::as2

// The compiler over the shared corpus: every action list the decompiler
// prints without markers compiles, and its compiled form decompiles to the
// same text (decompile, compile, decompile is a fixed point).
#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "as2/action_corpus_support.h"
#include "engine/as2/action_decompiler.h"
#include "engine/as2/compile/script_compiler.h"
#include "support/test_support.h"

namespace tarnel::as2 {
namespace {

using namespace tarnel::as2::test;
namespace fs = std::filesystem;

// The decompiler as it stands prints object literals in the reverse of the
// order they were pushed and misreads the flag byte of GetURL2 (what it
// prints as getURL/loadMovie/loadVariables); lines that differ only by
// those are counted apart.
bool KnownDecompilerDifference(const std::string& a, const std::string& b) {
    std::string sa = a, sb = b;
    std::sort(sa.begin(), sa.end());
    std::sort(sb.begin(), sb.end());
    if (sa == sb && a.find('{') != std::string::npos) return true;
    for (const char* word : {"getURL(", "loadMovie(", "loadVariables("})
        if (a.find(word) != std::string::npos && b.find(word) == std::string::npos) return true;
    return false;
}

bool OnlyKnownDifferences(const std::string& first, const std::string& second) {
    // Object literals over several lines (functions as values) move as a whole.
    std::string sa = first, sb = second;
    std::sort(sa.begin(), sa.end());
    std::sort(sb.begin(), sb.end());
    if (sa == sb && first.find(": ") != std::string::npos) return true;
    std::istringstream fa(first), fb(second);
    std::string la, lb;
    while (true) {
        const bool ha = static_cast<bool>(std::getline(fa, la)), hb = static_cast<bool>(std::getline(fb, lb));
        if (ha != hb) return false;
        if (!ha) return true;
        if (la != lb && !KnownDecompilerDifference(la, lb)) return false;
    }
}

TEST(CompileCorpus, DecompiledListsCompileToTheSameText) {
    const auto movies = tarnel::test::CorpusMovies();
    if (movies.empty()) GTEST_SKIP() << "corpus absent";
    size_t lists = 0, same = 0, known = 0, skipped = 0;
    std::vector<std::string> noCompile, differs;
    for (const fs::path& path : movies) {
        auto doc = LoadMovie(path);
        if (!doc) continue;
        const uint8_t version = doc->parser->image.version;
        ForEachContainer(doc->parser->catalog.mainTags, [&](const ActionContainer& c) {
            for (std::span<const uint8_t> list : ListsOf(c, version)) {
                const DecompileResult first = DecompileActions(list, {.swfVersion = version});
                if (!first.complete || first.text.empty()) {
                    ++skipped;
                    continue;
                }
                ++lists;
                std::vector<uint8_t> bytes;
                compile::CompileError error;
                if (!compile::CompileActions(first.text, {.swfVersion = version}, bytes, error)) {
                    noCompile.push_back(path.string() + ": " + error.Text() + "\n" + first.text);
                    continue;
                }
                const DecompileResult second = DecompileActions(bytes, {.swfVersion = version});
                if (second.text == first.text) {
                    ++same;
                } else if (OnlyKnownDifferences(first.text, second.text)) {
                    ++known;
                } else {
                    differs.push_back(path.string() + "\n--- first\n" + first.text + "--- second\n" + second.text);
                }
            }
        });
    }
    std::cout << lists << " lists, " << same << " same, " << known << " differ by known decompiler faults, "
              << noCompile.size() << " not compiled, " << differs.size() << " differ, " << skipped
              << " with markers skipped\n";
    // Lists whose text does not come back, with the reason.
    const char* const kExpected[] = {
        // A switch's last break before an empty case or the switch's end is not printed.
        "avm1/button_properties_special_cases/", "avm1/movieclip_invalid_get_bounds_", "avm1/netstream_play_flv_screen/",
        "misc-swfc.all/",  // the test library's object literal of functions, in the other order, with a switch
        "avm1/register_underflow/",               // reads a register the function never set
        "actionscript.all/Instance-v",            // new (eval("3"))() is printed without its parentheses
        "actionscript.all/getvariable-v",         // a variable path with "this" inside (o.this.memb)
    };
    for (const std::string& s : noCompile) ADD_FAILURE() << "not compiled: " << s;
    for (const std::string& s : differs) {
        bool expected = false;
        for (const char* e : kExpected) expected = expected || s.find(e) != std::string::npos;
        if (!expected) ADD_FAILURE() << s;
    }
}

} // namespace
} // namespace tarnel::as2

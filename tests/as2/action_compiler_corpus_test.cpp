// The compiler over the shared corpus: every action list the decompiler
// prints without markers compiles, and its compiled form decompiles to the
// same text (decompile, compile, decompile is a fixed point).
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

TEST(CompileCorpus, DecompiledListsCompileToTheSameText) {
    const auto movies = tarnel::test::CorpusMovies();
    if (movies.empty()) GTEST_SKIP() << "corpus absent";
    size_t lists = 0, same = 0, skipped = 0;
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
                } else {
                    differs.push_back(path.string() + "\n--- first\n" + first.text + "--- second\n" + second.text);
                }
            }
        });
    }
    std::cout << lists << " lists, " << same << " same, " << noCompile.size() << " not compiled, " << differs.size()
              << " differ, " << skipped << " with markers skipped\n";
    // Lists whose text does not come back, with the reason.
    const char* const kExpected[] = {
        // A switch's last break before an empty case or the switch's end is not printed.
        "avm1/button_properties_special_cases/",
        "avm1/movieclip_invalid_get_bounds_",
        "avm1/netstream_play_flv_screen/",
        "avm1/register_underflow/",    // reads a register the function never set
        "actionscript.all/Instance-v", // new (eval("3"))() is printed without its parentheses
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

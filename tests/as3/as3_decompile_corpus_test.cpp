// Every method body of the corpus decompiles within its limits, with
// balanced braces; the number of incomplete bodies is reported.
#include <gtest/gtest.h>

#include "support/script_checks.h"

#include <cstdlib>
#include <fstream>

#include "as3/abc_corpus.h"
#include "engine/as3/abc_reader.h"
#include "engine/as3/as3_decompile.h"

namespace tarnel::as3 {
namespace {

TEST(As3DecompileCorpus, EveryBodyDecompilesWithBalancedBraces) {
    const auto& blocks = test::CorpusAbcBlocks();
    if (blocks.empty()) GTEST_SKIP() << "no corpus";
    // TARNEL_AS3_DUMP names a file that receives every body, for reading by eye.
    const char* dumpPath = std::getenv("TARNEL_AS3_DUMP");
    std::ofstream dump;
    if (dumpPath) dump.open(dumpPath);
    size_t bodies = 0, incomplete = 0;
    std::map<std::string, size_t> reasons;
    for (const auto& block : blocks) {
        AbcBlock abc;
        std::string error;
        // Blocks that fail to parse are skipped here. The whole-block test below checks their
        // error reporting.
        if (!ParseAbc(block.bytes, abc, error)) continue;
        for (const AbcMethodBody& body : abc.bodies) {
            ++bodies;
            BodyText text = DecompileMethodBody(abc, body.method, 1);
            EXPECT_TRUE(tarnel::test::BracesBalanced(text.text)) << block.where << " method " << body.method << "\n"
                                                                 << text.text;
            EXPECT_LE(text.text.size(), kBodyTextCap + 4096);
            if (!text.complete) {
                ++incomplete;
                size_t at = text.text.rfind("// decompilation");
                std::string why = at == std::string::npos ? "?" : text.text.substr(at);
                reasons[why.substr(0, why.find('\n'))]++;
            }
            if (dump.is_open())
                dump << "==== " << block.where << " method " << body.method << (text.complete ? "" : " INCOMPLETE")
                     << "\n"
                     << text.text;
        }
    }
    // The totals are printed for reading, not asserted, so a rise in incomplete bodies does not
    // fail the test.
    std::cout << "[ bodies ] " << bodies << " decompiled, " << incomplete << " incomplete\n";
    for (const auto& [why, n] : reasons) std::cout << "  " << n << "  " << why << "\n";
}

TEST(As3DecompileCorpus, WholeBlocksPrintEveryClass) {
    const auto& blocks = test::CorpusAbcBlocks();
    if (blocks.empty()) GTEST_SKIP() << "no corpus";
    size_t classes = 0;
    for (const auto& block : blocks) {
        std::string error;
        std::vector<ClassText> texts = DecompileAbcBlock(block.bytes, error);
        AbcBlock abc;
        std::string parseError;
        const bool parses = ParseAbc(block.bytes, abc, parseError);
        EXPECT_EQ(parses, error.empty()) << block.where;
        if (parses) {
            EXPECT_EQ(texts.size(), ScriptTraits(abc).size()) << block.where;
        }
        for (const ClassText& c : texts) {
            ++classes;
            EXPECT_TRUE(tarnel::test::BracesBalanced(c.text)) << block.where << " " << c.qualifiedName;
        }
    }
    std::cout << "[ classes ] " << classes << "\n";
}

} // namespace
} // namespace tarnel::as3

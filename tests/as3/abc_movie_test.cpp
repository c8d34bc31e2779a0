// ABC blocks as the core hands them over from DoABC records of a movie.
#include <gtest/gtest.h>

#include "as3/abc_builder.h"
#include "as3/abc_corpus.h"
#include "engine/as3/abc_reader.h"

namespace tarnel::as3 {
namespace {

using test::AbcBuilder;

// Lays out a DoABC record body: the flags as four bytes, lowest first, then the name's bytes, a
// zero terminator, then the block. For example, flags 1 and name "frame1" give 01 00 00 00, six
// name bytes, 00, then the block.
std::vector<uint8_t> DoAbcBody(uint32_t flags, const std::string& name, const std::vector<uint8_t>& block) {
    std::vector<uint8_t> body;
    for (int i = 0; i < 4; ++i) body.push_back(static_cast<uint8_t>(flags >> (8 * i)));
    for (char c : name) body.push_back(static_cast<uint8_t>(c));
    body.push_back(0);
    for (uint8_t b : block) body.push_back(b);
    return body;
}

TEST(AbcMovie, DoAbcRecordsOfAMovieParseEachNumberingFromZero) {
    AbcBuilder one, two;
    one.ScriptForClass(one.Class(one.Public("com.acme", "Widget"), 0));
    two.ScriptForClass(two.Class(two.Public("", "Main"), 0));
    two.ScriptForClass(two.Class(two.Public("", "Helper"), 0));
    std::vector<RawRecord> records = {
        {82, DoAbcBody(1, "frame1", one.Bytes())},
        {72, two.Bytes()}, // the older form: the whole body is the block
        {1, {}},
        {0, {}},
    };
    auto doc = tarnel::test::LoadRecords(records);
    ASSERT_TRUE(doc);
    std::vector<test::CorpusAbc> blocks;
    test::CollectAbc(doc->parser->catalog.mainTags, "built", blocks);
    // Only the records with codes 82 and 72 carry a block, and the two with empty bodies add
    // nothing.
    ASSERT_EQ(blocks.size(), 2u);
    AbcBlock first, second;
    std::string error;
    ASSERT_TRUE(ParseAbc(blocks[0].bytes, first, error)) << error;
    ASSERT_TRUE(ParseAbc(blocks[1].bytes, second, error)) << error;
    EXPECT_EQ(ScriptTraitNames(first), std::vector<std::string>{"com.acme.Widget"});
    EXPECT_EQ(ScriptTraitNames(second), (std::vector<std::string>{"Main", "Helper"}));
    // The first trait of the second block has script index 0, so numbering restarts in each block.
    EXPECT_EQ(ScriptTraits(second)[0].script, 0u);
}

} // namespace
} // namespace tarnel::as3

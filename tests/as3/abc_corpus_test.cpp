// Every ABC block of the corpus movies: parsed whole, every body decoded,
// and mutated copies rejected or read without harm.
#include <gtest/gtest.h>

#include "support/script_checks.h"

#include "as3/abc_corpus.h"
#include "engine/as3/abc_opcodes.h"
#include "engine/as3/abc_reader.h"
#include "engine/as3/abc_writer.h"
#include "engine/as3/class_printer.h"

namespace tarnel::as3 {
namespace {

using test::CorpusAbcBlocks;

// A parse failure counts against the block unless its location holds "invalid" or "_oob". A body
// that fails to decode counts against every block, while operand failures are waived for the
// deliberately broken ones. Only bodies that decode add to the printed totals.
TEST(AbcCorpus, EveryBlockParsesWholeAndEveryBodyDecodes) {
    const auto& blocks = CorpusAbcBlocks();
    // An empty corpus skips the test rather than letting it pass with nothing checked.
    if (blocks.empty()) GTEST_SKIP() << "no corpus";
    size_t bodies = 0, instructions = 0;
    for (const auto& blk : blocks) {
        // The player's own tests of its verifier are broken on purpose.
        const bool brokenOnPurpose =
            blk.where.find("invalid") != std::string::npos || blk.where.find("_oob") != std::string::npos;
        AbcBlock abc;
        std::string error;
        if (!ParseAbc(blk.bytes, abc, error)) {
            if (!brokenOnPurpose) ADD_FAILURE() << blk.where << ": " << error;
            // A block that does not parse gets none of the later checks, not even the write-back
            // size.
            continue;
        }
        // Written back, the block has the same layout (some compilers write an
        // empty pool as count 1 and negative ints sign-extended, so bytes may differ).
        EXPECT_EQ(WriteAbc(abc).size(), blk.bytes.size()) << blk.where;
        for (const AbcMethodBody& body : abc.bodies) {
            std::vector<Instruction> code;
            if (!DecodeBody(body, code, error)) {
                ADD_FAILURE() << blk.where << " method " << body.method << ": " << error;
                continue;
            }
            // Each decoded instruction's operand indexes are checked against the parsed block and
            // against its own body.
            for (const Instruction& ins : code)
                if (!CheckOperands(ins, abc, body, error) && !brokenOnPurpose)
                    ADD_FAILURE() << blk.where << ": " << error;
            ++bodies;
            instructions += code.size();
        }
        // ScriptTraitNames must give exactly one name per entry of ScriptTraits for every parsed
        // block.
        EXPECT_EQ(ScriptTraitNames(abc).size(), ScriptTraits(abc).size());
    }
    std::cout << blocks.size() << " blocks, " << bodies << " bodies, " << instructions << " instructions\n";
}

TEST(AbcCorpus, EveryScriptTraitPrints) {
    const auto& blocks = CorpusAbcBlocks();
    if (blocks.empty()) GTEST_SKIP() << "no corpus";
    // The stub returns an empty BodyText for every method, so these checks cover what
    // PrintScriptTrait writes around the bodies.
    BodyPrinter stub = [](const AbcBlock&, uint32_t, int) { return BodyText{}; };
    size_t printed = 0;
    for (const auto& blk : blocks) {
        AbcBlock abc;
        std::string error;
        if (!ParseAbc(blk.bytes, abc, error)) continue;
        std::vector<std::string> names = ScriptTraitNames(abc);
        for (size_t i = 0; i < names.size(); ++i) {
            ClassText t = PrintScriptTrait(abc, i, stub);
            EXPECT_TRUE(t.complete) << blk.where << " " << names[i];
            EXPECT_EQ(t.qualifiedName, names[i]);
            // rfind with start position 0 can only match at 0, so this checks that the text begins
            // with "package".
            EXPECT_EQ(t.text.rfind("package", 0), 0u) << blk.where << " " << names[i];
            EXPECT_TRUE(tarnel::test::BracesBalanced(t.text)) << blk.where << "\n" << t.text;
            ++printed;
        }
    }
    std::cout << printed << " script traits printed\n";
}

// A fixed pseudo-random sequence so failures repeat.
struct Lcg {
    // Next advances the 64-bit state and returns its top 31 bits. The seed given in the test makes
    // every run draw the same mutations.
    uint64_t state;
    uint32_t Next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    }
};

// Parses a mutated block; when it still parses, everything downstream must cope too.
void Exercise(const std::vector<uint8_t>& bytes) {
    AbcBlock abc;
    std::string error;
    // A rejected block must still explain itself with a non-empty error.
    if (!ParseAbc(bytes, abc, error)) {
        EXPECT_FALSE(error.empty());
        return;
    }
    for (const AbcMethodBody& body : abc.bodies) {
        std::vector<Instruction> code;
        // The decode result is ignored, and whatever code holds afterwards still goes through the
        // stack-effect and operand checks. Their results are discarded too, so this only requires
        // that the calls return.
        DecodeBody(body, code, error);
        for (const Instruction& ins : code) {
            StackEffectOf(ins, abc);
            CheckOperands(ins, abc, body, error);
        }
    }
    BodyPrinter stub = [](const AbcBlock&, uint32_t, int) { return BodyText{}; };
    for (size_t i = 0; i < ScriptTraits(abc).size(); ++i) PrintScriptTrait(abc, i, stub);
}

TEST(AbcCorpus, MutatedBlocksFailCleanly) {
    const auto& blocks = CorpusAbcBlocks();
    if (blocks.empty()) GTEST_SKIP() << "no corpus";
    Lcg rng{12345};
    // Samples about 60 blocks: 300 blocks give step 5 and indices 0, 5, … 295, while 60 or fewer
    // blocks are all used.
    const size_t step = blocks.size() > 60 ? blocks.size() / 60 : 1;
    for (size_t bi = 0; bi < blocks.size(); bi += step) {
        const std::vector<uint8_t>& original = blocks[bi].bytes;
        // Blocks under 8 bytes are skipped, which also keeps huge.size() - 4 above zero for the
        // modulo below.
        if (original.size() < 8) continue;
        SCOPED_TRACE(blocks[bi].where);
        for (int i = 1; i <= 8; ++i) {
            // Cuts at i ninths of the length: a 90-byte block gives prefixes of 10, 20, … 80
            // bytes, and each must be rejected.
            std::vector<uint8_t> cut(original.begin(), original.begin() + original.size() * i / 9);
            AbcBlock abc;
            std::string error;
            EXPECT_FALSE(ParseAbc(cut, abc, error));
        }
        for (int i = 0; i < 40; ++i) {
            std::vector<uint8_t> flipped = original;
            // One draw picks the byte and the next picks which of its eight bits to flip.
            flipped[rng.Next() % flipped.size()] ^= static_cast<uint8_t>(1u << (rng.Next() % 8));
            Exercise(flipped);
        }
        for (int i = 0; i < 8; ++i) {
            std::vector<uint8_t> huge = original;
            // The insertion point lies between 4 and size - 1, so the first four bytes stay in
            // place and the run always lands before the last original byte.
            size_t at = 4 + rng.Next() % (huge.size() - 4);
            const uint8_t count[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x0F};
            huge.insert(huge.begin() + static_cast<std::ptrdiff_t>(at), std::begin(count), std::end(count));
            Exercise(huge);
        }
    }
}

} // namespace
} // namespace tarnel::as3

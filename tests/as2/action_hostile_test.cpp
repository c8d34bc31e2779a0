// Lists no compiler writes: they must finish quickly with a marker, balanced
// braces and every read inside the list.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "as2/action_assembler.h"
#include "support/script_checks.h"
#include "engine/as2/action_decompiler.h"

namespace tarnel::as2 {
namespace {

using namespace tarnel::as2::test;
using tarnel::test::BracesBalanced;

DecompileResult Decode(const std::vector<uint8_t>& bytes) { return DecompileActions(bytes, {}); }

void ExpectMarked(const DecompileResult& r, const std::string& marker, const char* what) {
    EXPECT_FALSE(r.complete) << what;
    EXPECT_NE(r.text.find(marker), std::string::npos) << what << "\n" << r.text;
    EXPECT_TRUE(BracesBalanced(r.text)) << what << "\n" << r.text;
}

TEST(HostileActions, BadBranchesLeaveAMarkerAndTheOtherStatements) {
    {
        Asm a;
        a.Op(0x06).Label("self").Jump("self").Op(0x07);
        DecompileResult r = Decode(a.Bytes());
        ExpectMarked(r, "// [unstructured branch]", "self jump");
        EXPECT_NE(r.text.find("play();"), std::string::npos);
        EXPECT_NE(r.text.find("stop();"), std::string::npos);
    }
    {
        Asm a;
        a.Push({B(true)}).Label("self").If("self").Op(0x07);
        ExpectMarked(Decode(a.Bytes()), "// [unstructured branch]", "self if");
    }
    // jump 1000 bytes ahead, and back before the start
    ExpectMarked(Decode({0x06, 0x99, 0x02, 0x00, 0xE8, 0x03, 0x07, 0x00}), "// [unstructured branch]", "out of range");
    ExpectMarked(Decode({0x99, 0x02, 0x00, 0x00, 0x80, 0x07, 0x00}), "// [unstructured branch]", "before the start");
    // a jump into the middle of the push that follows it
    ExpectMarked(Decode({0x99, 0x02, 0x00, 0x02, 0x00, 0x96, 0x02, 0x00, 0x05, 0x01, 0x07, 0x00}),
                 "// [unstructured branch]", "mid-record");
    // if blocks that overlap instead of nesting
    {
        Asm a;
        a.Push({S("a")}).Op(0x1C).If("x");
        a.Push({S("b")}).Op(0x1C).If("y");
        a.Op(0x06).Label("x").Op(0x07).Label("y").Op(0x04);
        DecompileResult r = Decode(a.Bytes());
        ExpectMarked(r, "// [unstructured branch]", "overlapping ifs");
        EXPECT_NE(r.text.find("nextFrame();"), std::string::npos) << r.text;
    }
}

TEST(HostileActions, BlockSizesPastTheirEnclosingBlock) {
    // an if whose then part holds a with block reaching past the if's end
    Asm a;
    a.Push({S("a")}).Op(0x1C).Op(0x12).If("end");
    a.Push({S("mc")}).Op(0x1C).With("far").Op(0x06);
    a.Label("end").Op(0x07).Label("far").Op(0x04);
    ExpectMarked(Decode(a.Bytes()), "// [block runs past its enclosing block]", "with past if");
    // a try whose sizes run past the list
    ExpectMarked(Decode({0x8F, 0x08, 0x00, 0x03, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x06, 0x00}),
                 "// [block runs past its enclosing block]", "try past the end");
}

TEST(HostileActions, StoredNamesThatCannotStandInSource) {
    Asm a;
    a.Try("}\n{", false, "t1", "t2", "t2").Op(0x06).Label("t1").Op(0x07).Label("t2");
    a.DefineFunction("x y", {"a b"}, "e").Op(0x06).Label("e");
    a.Push({I(0), S("new C")}).Op(0x40).Op(0x17);
    const DecompileResult r = Decode(a.Bytes());
    ExpectMarked(r, "// [catch variable without a usable name]", "catch name");
    EXPECT_NE(r.text.find("} catch (_error) {"), std::string::npos) << r.text;
    EXPECT_NE(r.text.find("set(\"x y\", function(_arg1) {"), std::string::npos) << r.text;
    EXPECT_NE(r.text.find("new (eval(\"new C\"))();"), std::string::npos) << r.text;
}

TEST(HostileActions, DeepNestingEndsWithAMarker) {
    constexpr int kDepth = 10000;
    Asm a;
    for (int k = 0; k < kDepth; ++k) a.Push({S("a")}).Op(0x1C).Op(0x12).If("e" + std::to_string(k));
    a.Op(0x06);
    for (int k = kDepth; k-- > 0;) a.Label("e" + std::to_string(k));
    ExpectMarked(Decode(a.Bytes()), "// [nesting too deep]", "nested ifs");

    // nested functions and with blocks by size
    std::vector<uint8_t> fns;
    for (int k = 0; k < 5000; ++k) {
        const uint16_t size = static_cast<uint16_t>(std::min(65535, (5000 - k - 1) * 9 + 1));
        fns.insert(fns.end(), {0x9B, 0x06, 0x00, 'f', 0x00, 0x00, 0x00, uint8_t(size), uint8_t(size >> 8)});
    }
    fns.push_back(0x06);
    fns.push_back(0x00);
    ExpectMarked(Decode(fns), "// [nesting too deep]", "nested functions");

    // a very deep expression: 20000 nots
    std::vector<uint8_t> nots{0x96, 0x02, 0x00, 0x05, 0x01};
    nots.insert(nots.end(), 20000, 0x12);
    nots.insert(nots.end(), {0x26, 0x00});
    DecompileResult r = Decode(nots);
    EXPECT_NE(r.text.find("trace("), std::string::npos);
}

TEST(HostileActions, TruncatedOperandsAndHugeCounts) {
    // string without its NUL, a count past the end, a cut record
    ExpectMarked(Decode({0x96, 0x03, 0x00, 0x00, 'a', 'b', 0x26, 0x00}), "// [malformed push]", "string without NUL");
    ExpectMarked(Decode({0x96, 0x02, 0x00, 0x07, 0x01}), "// [malformed push]", "integer cut short");
    ExpectMarked(Decode({0x06, 0x96, 0x05, 0x00, 0x07}), "// [action list cut short]", "cut record");
    ExpectMarked(Decode({0x96, 0x01, 0x00, 0x0F, 0x00}), "// [malformed push]", "unknown push type");
    ExpectMarked(Decode({0x88, 0x04, 0x00, 0xFF, 0xFF, 'a', 0x00, 0x00}), "// [malformed constant pool]", "pool count");
    // a call with two billion arguments on an empty stack
    DecompileResult r = Decode({0x96, 0x08, 0x00, 0x07, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 'f', 0x00, 0x3D, 0x17, 0x00});
    EXPECT_EQ(r.text, "f();\n");
    r = Decode({0x96, 0x05, 0x00, 0x07, 0xFF, 0xFF, 0xFF, 0x7F, 0x43, 0x42, 0x17, 0x00});
    EXPECT_TRUE(BracesBalanced(r.text));
    // a constant that the pool does not hold
    ExpectMarked(Decode({0x96, 0x02, 0x00, 0x08, 0x09, 0x26, 0x00}), "[missing constant 9]", "missing constant");
}

TEST(HostileActions, BackwardBranchStormFinishes) {
    // thousands of branches all jumping back to the start
    Asm a;
    a.Label("top");
    for (int k = 0; k < 4000; ++k) a.Push({B(true)}).If("top").Op(0x06).Jump("top");
    DecompileResult r = Decode(a.Bytes());
    EXPECT_TRUE(BracesBalanced(r.text));
}

TEST(HostileActions, ManyLoopsAndTryBlocksFinish) {
    // Each loop is a region of its own whose merge points cost the whole list.
    Asm a;
    for (int k = 0; k < 12000; ++k) {
        const std::string n = std::to_string(k);
        a.Label("top" + n).Push({B(true)}).If("else" + n).Op(0x06).Jump("end" + n);
        a.Label("else" + n).Op(0x07).Label("end" + n).Push({B(false)}).If("top" + n);
    }
    // And thousands of try blocks, each asking where its code goes on.
    for (int k = 0; k < 8000; ++k) {
        const std::string n = std::to_string(k);
        a.Try("e", false, "t" + n, "c" + n, "c" + n).Op(0x06).Jump("c" + n).Label("t" + n).Op(0x07).Label("c" + n);
    }
    DecompileResult r = Decode(a.Bytes());
    EXPECT_TRUE(BracesBalanced(r.text));
}

TEST(HostileActions, RandomBytesNeverBreakTheOutput) {
    std::mt19937 rng(1234);
    const uint8_t common[] = {0x96, 0x99, 0x9D, 0x8E, 0x9B, 0x94, 0x8F, 0x87, 0x4C, 0x17, 0x12,
                              0x1C, 0x1D, 0x3D, 0x52, 0x43, 0x42, 0x55, 0x66, 0x8B, 0x20, 0x8A};
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes;
        const int n = 1 + int(rng() % 60);
        for (int k = 0; k < n; ++k) {
            if (rng() % 3 == 0) {
                const uint8_t code = common[rng() % std::size(common)];
                bytes.push_back(code);
                if (code >= 0x80) {
                    const uint8_t len = uint8_t(rng() % 9);
                    bytes.push_back(len);
                    bytes.push_back(0);
                    for (int q = 0; q < len; ++q) bytes.push_back(uint8_t(rng() % 4 == 0 ? rng() : rng() % 8));
                }
            } else {
                bytes.push_back(uint8_t(rng()));
            }
        }
        const DecompileResult r = Decode(bytes);
        ASSERT_TRUE(BracesBalanced(r.text)) << "round " << round << "\n" << r.text;
    }
}

} // namespace
} // namespace tarnel::as2

// The flow core on small graphs: instructions one byte long at offsets 0, 1,
// 2, ..., so a target is the index of the instruction it lands on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "engine/flow/flow_graph.h"

namespace tarnel::flow {
namespace {

// Every instruction is one byte long at offset 0. Each test renumbers the offsets to the
// instruction's index before building, so targets are indices.
Instruction I(Kind kind, std::vector<uint32_t> targets = {}) { return {0, 1, kind, std::move(targets)}; }

// An expected loop: its header block, its body blocks, the parent as the graph reports it (-1 for
// the outermost loop in these cases), and the blocks LoopExits returns for it.
struct LoopShape {
    int header;
    std::vector<int> body;
    int parent;
    std::vector<int> exits;
};

// One table row: the code and handlers, then the expected block starts, immediate dominators,
// immediate post-dominators and loops, with -1 meaning none.
struct Case {
    const char* name;
    std::vector<Instruction> code;
    std::vector<HandlerRange> handlers;
    std::vector<uint32_t> blockOffsets;
    std::vector<int> idom;
    std::vector<int> ipdom; // over the whole body
    std::vector<LoopShape> loops;
};

// In the diamond, the branch at 0 and the jump at 2 start blocks at 1, 3 and 4. So B0 is [0], B1
// is [1, 2], B2 is [3] and B3 is [4]. B0 dominates the rest, and B3 post-dominates B0, B1 and B2.
// In the switch row, offset 4 follows a jump and is no target, so B3 has no dominator. In the
// irreducible row, B0 enters both B1 and B2, so no loop is found.
const Case kCases[] = {
    {"diamond", // if (c) { B1 } else { B2 } B3
     {I(Kind::Branch, {3}), I(Kind::Fall), I(Kind::Jump, {4}), I(Kind::Fall), I(Kind::End)},
     {},
     {0, 1, 3, 4},
     {-1, 0, 0, 0},
     {3, 3, 3, -1},
     {}},
    {"nested loops and unreachable code", // B1 outer test, B2 inner self-loop, B4 dead
     {I(Kind::Fall), I(Kind::Branch, {6}), I(Kind::Fall), I(Kind::Branch, {2}), I(Kind::Jump, {1}), I(Kind::Fall),
      I(Kind::End)},
     {},
     {0, 1, 2, 4, 5, 6},
     {-1, 0, 1, 2, -1, 1},
     {1, 5, 3, 1, -1, -1},
     {{2, {2}, 1, {3}}, {1, {1, 2, 3}, -1, {5}}}}, // found latch by latch: the inner one first
    {"loop with continue and break",               // B2 continues to the header, B3 breaks to B5
     {I(Kind::Fall), I(Kind::Branch, {5}), I(Kind::Branch, {1}), I(Kind::Branch, {5}), I(Kind::Jump, {1}),
      I(Kind::End)},
     {},
     {0, 1, 2, 3, 4, 5},
     {-1, 0, 1, 2, 3, 1},
     {1, 5, 5, 5, 1, -1},
     {{1, {1, 2, 3, 4}, -1, {5}}}},
    {"switch with a dead case", // three cases meet at B5; B3 is never reached
     {I(Kind::Switch, {1, 3, 5}), I(Kind::Fall), I(Kind::Jump, {6}), I(Kind::Jump, {6}), I(Kind::End), I(Kind::Fall),
      I(Kind::End)},
     {},
     {0, 1, 3, 4, 5, 6},
     {-1, 0, 0, -1, 0, 0},
     {5, 5, 5, -1, 5, -1},
     {}},
    {"handler reached only through its range",
     {I(Kind::Fall), I(Kind::Jump, {3}), I(Kind::End), I(Kind::End)},
     {{1, 2, 2}},
     {0, 1, 2, 3},
     {-1, 0, 1, 1},
     {1, 3, -1, -1},
     {}},
    {"irreducible cycle entered twice", // B1 and B2 jump to each other; neither dominates
     {I(Kind::Branch, {3}), I(Kind::Fall), I(Kind::Branch, {5}), I(Kind::Fall), I(Kind::Jump, {1}), I(Kind::End)},
     {},
     {0, 1, 3, 5},
     {-1, 0, 0, 1},
     {1, 3, 1, -1},
     {}},
};

class FlowGraphTable : public ::testing::TestWithParam<Case> {};

TEST_P(FlowGraphTable, BlocksDominatorsLoopsAndMergePoints) {
    Case c = GetParam();
    // Offsets become indices here, since every instruction in the table starts at 0.
    for (size_t i = 0; i < c.code.size(); ++i) c.code[i].offset = static_cast<uint32_t>(i);
    Graph g;
    std::string error;
    ASSERT_TRUE(BuildGraph(c.code, c.handlers, g, error)) << error;
    std::vector<uint32_t> offsets;
    for (const Block& b : g.blocks) offsets.push_back(b.offset);
    EXPECT_EQ(offsets, c.blockOffsets);
    EXPECT_EQ(g.idom, c.idom);
    // -1 asks for post-dominators over the whole body rather than inside one loop.
    EXPECT_EQ(RegionPostDominators(g, -1), c.ipdom);
    ASSERT_EQ(g.loops.size(), c.loops.size());
    for (size_t l = 0; l < c.loops.size(); ++l) {
        EXPECT_EQ(g.loops[l].header, c.loops[l].header) << "loop " << l;
        EXPECT_EQ(g.loops[l].body, c.loops[l].body) << "loop " << l;
        EXPECT_EQ(g.loops[l].parent, c.loops[l].parent) << "loop " << l;
        EXPECT_EQ(LoopExits(g, static_cast<int>(l)), c.loops[l].exits) << "loop " << l;
    }
    for (size_t b = 0; b < g.blocks.size(); ++b) {
        // The entry has no dominator yet is reachable. Every other block is reachable exactly when
        // the table gives it a dominator.
        EXPECT_EQ(g.blocks[b].reachable, b == 0 || c.idom[b] >= 0) << "block " << b;
        if (c.idom[b] >= 0) {
            EXPECT_TRUE(g.Dominates(c.idom[b], static_cast<int>(b)));
        }
    }
}

// Every character other than a letter or digit becomes _, so nested loops and unreachable code is
// named nested_loops_and_unreachable_code.
INSTANTIATE_TEST_SUITE_P(Graphs, FlowGraphTable, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(FlowGraph, ArmsOfABranchInALoopMeetWhereOneBreaks) {
    // The continue arm (B2) and the break test (B3) meet at B3 inside the loop;
    // over the whole body the first common block is the header.
    std::vector<Instruction> code{I(Kind::Fall),        I(Kind::Branch, {5}), I(Kind::Branch, {1}),
                                  I(Kind::Branch, {5}), I(Kind::Jump, {1}),   I(Kind::End)};
    for (size_t i = 0; i < code.size(); ++i) code[i].offset = static_cast<uint32_t>(i);
    Graph g;
    std::string error;
    ASSERT_TRUE(BuildGraph(code, {}, g, error));
    size_t steps = 0;
    // Inside loop 0, blocks 2 and 3 meet at B3. Over the whole body (-1), they first meet at the
    // header B1.
    EXPECT_EQ(CommonSuccessor(g, 0, 2, 3, steps), 3);
    EXPECT_EQ(CommonSuccessor(g, -1, 2, 3, steps), 1);
    // A limit of one step is too few, so the search gives up with -1.
    EXPECT_EQ(CommonSuccessor(g, 0, 2, 3, steps, 1), -1); // over the limit
    EXPECT_GT(steps, 0u);
    // Inside loop 0, no block has a post-dominator.
    EXPECT_EQ(RegionPostDominators(g, 0), (std::vector<int>{-1, -1, -1, -1, -1, -1}));
}

TEST(FlowGraph, SwitchWithAReturningCaseGoesOnWhereTwoCasesMeet) {
    // switch: default B4 and case B1 go on to B5, case B2 returns; nothing post-dominates the switch.
    std::vector<Instruction> code{
        I(Kind::Switch, {5, 1, 3}), I(Kind::Fall), I(Kind::Jump, {7}), I(Kind::End), I(Kind::Fall), I(Kind::Fall),
        I(Kind::Jump, {7}),         I(Kind::End)};
    for (size_t i = 0; i < code.size(); ++i) code[i].offset = static_cast<uint32_t>(i);
    Graph g;
    std::string error;
    ASSERT_TRUE(BuildGraph(code, {}, g, error));
    // The switch targets 5, 1 and 3 and the End at 3 start blocks at 1, 3, 4, 5 and 7. B3, at
    // offset 4, is reached by no edge.
    ASSERT_EQ(g.blocks.size(), 6u);
    // B2 ends at End, so no block lies on every path from the switch.
    EXPECT_EQ(RegionPostDominators(g, -1)[0], -1);
    const Resolve same = [](int v) { return v; };
    size_t steps = 0;
    // The case blocks B4, B1 and B2 are given. B4 and B1 both go on to B5, which becomes the
    // follow.
    EXPECT_EQ(SwitchFollow(g, -1, 0, {4, 1, 2}, same, {}, steps), 5);
    EXPECT_EQ(SwitchFollow(g, -1, 0, {4, 1, 2}, same, {5}, steps), -1); // B5 belongs to an enclosing construct
    // Only one case goes on: no follow.
    EXPECT_EQ(SwitchFollow(g, -1, 0, {4, 2}, same, {}, steps), -1);
    EXPECT_EQ(RangeFollow(g, 1, 3, same), 5);
    EXPECT_EQ(RangeFollow(g, 0, 8, same), -1);
}

TEST(FlowGraph, ShortCircuitChainsJoinBranchesToTheSameTargets) {
    struct ChainCase {
        const char* name;
        std::vector<Instruction> code;
        int from;                               // the first test's block
        std::vector<int> conditions;            // blocks that compute only a condition
        std::vector<std::pair<int, int>> links; // block, 0 ||, 1 || !, 2 &&, 3 && !
        int taken, fall;                        // the chain's arms
    };
    const ChainCase cases[] = {
        {"a || b: the fall arm tests again with the same taken target",
         {I(Kind::Branch, {3}), I(Kind::Branch, {3}), I(Kind::End), I(Kind::End)},
         0,
         {1},
         {{1, 0}},
         3,
         2},
        {"a && !b: the taken arm tests again, branching to the same fall target",
         {I(Kind::Branch, {2}), I(Kind::End), I(Kind::Branch, {1}), I(Kind::End)},
         0,
         {2},
         {{2, 3}},
         3,
         1},
        {"a || !b || c",
         {I(Kind::Branch, {2}), I(Kind::Branch, {4}), I(Kind::End), I(Kind::End), I(Kind::Branch, {2}), I(Kind::End)},
         0,
         {1, 4},
         {{1, 1}, {4, 0}},
         2,
         5},
        {"a block with statements of its own is no condition",
         {I(Kind::Branch, {3}), I(Kind::Branch, {3}), I(Kind::End), I(Kind::End)},
         0,
         {},
         {},
         3,
         1},
        {"a test before the first in code order (a loop's body) does not join",
         {I(Kind::Jump, {2}), I(Kind::Branch, {4}), I(Kind::Branch, {1}), I(Kind::End), I(Kind::End)},
         2,
         {1},
         {},
         1,
         3},
    };
    for (const ChainCase& c : cases) {
        std::vector<Instruction> code = c.code;
        for (size_t i = 0; i < code.size(); ++i) code[i].offset = static_cast<uint32_t>(i);
        Graph g;
        std::string error;
        ASSERT_TRUE(BuildGraph(code, {}, g, error)) << c.name;
        const Block& first = g.blocks[static_cast<size_t>(c.from)];
        ASSERT_EQ(first.succ.size(), 2u) << c.name;
        // succ[0] is the taken target and succ[1] the fall-through, as the expected values show.
        // In the first case, taken starts at 3 and fall at 1, and joining B1 moves fall to 2.
        int taken = first.succ[0], fall = first.succ[1];
        const auto isCondition = [&](int v) {
            return std::find(c.conditions.begin(), c.conditions.end(), v) != c.conditions.end();
        };
        std::vector<std::pair<int, int>> links;
        for (const ChainLink& l : ShortCircuitChain(
                 g, c.from, taken, fall, [](int v) { return v; }, isCondition))
            links.push_back({l.block, (l.andJoin ? 2 : 0) + (l.negated ? 1 : 0)});
        EXPECT_EQ(links, c.links) << c.name;
        EXPECT_EQ(taken, c.taken) << c.name;
        EXPECT_EQ(fall, c.fall) << c.name;
    }
}

TEST(FlowGraph, EmptyCodeAndTargetsOutsideTheCode) {
    Graph g;
    std::string error;
    // Empty code cannot build a graph, and the call must leave a message.
    EXPECT_FALSE(BuildGraph({}, {}, g, error));
    EXPECT_FALSE(error.empty());
    // A jump into the middle of nowhere gives no edge, and no crash.
    std::vector<Instruction> code{I(Kind::Branch, {77}), I(Kind::Jump, {4000000000u}), I(Kind::End)};
    for (size_t i = 0; i < code.size(); ++i) code[i].offset = static_cast<uint32_t>(i);
    // The targets 77 and 4000000000 lie past the last offset, 2, and so does the handler range's
    // 55. B0 keeps only its fall edge and B1's jump gets none. B2 comes after a jump and no edge
    // reaches it, so it is unreachable.
    ASSERT_TRUE(BuildGraph(code, {{0, 9, 55}}, g, error));
    EXPECT_EQ(g.blocks.size(), 3u);
    EXPECT_EQ(g.blocks[0].succ, std::vector<int>{1});
    EXPECT_TRUE(g.blocks[1].succ.empty());
    EXPECT_TRUE(g.blocks[0].handlers.empty());
    EXPECT_FALSE(g.blocks[2].reachable);
}

} // namespace
} // namespace tarnel::flow

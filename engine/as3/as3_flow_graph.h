#pragma once
// Basic blocks and the control-flow graph of one method body, with the
// exception edges, stack depths at block entries, dominators, natural loops
// and post-dominators of loop bodies: what the structurer needs to turn
// branches into if, loops, switch and try.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/as3/abc_model.h"
#include "engine/as3/abc_opcodes.h"

namespace tarnel::as3 {

struct FlowBlock {
    uint32_t first = 0, end = 0;   // instruction indexes [first, end)
    uint32_t offset = 0;           // code offset of the first instruction
    // Normal successors. Conditional branch: {taken, fall-through};
    // lookupswitch: {default, cases...}; jump: {target}; otherwise the next block.
    std::vector<int> succ;
    std::vector<int> pred;         // normal predecessors
    std::vector<int> handlers;     // handler blocks of the exception ranges covering this block
    int entryDepth = -1;           // operand stack depth on entry (-1: unreachable)
    int loop = -1;                 // innermost loop whose body holds the block
    bool reachable = false;
};

struct FlowLoop {
    int header = -1;
    std::vector<int> latches;      // blocks with a back edge to the header
    std::vector<int> body;         // sorted, header included
    int parent = -1;
};

struct FlowException {
    uint32_t index = 0;            // in the body's exception table
    uint32_t from = 0, to = 0;     // code offsets
    int target = -1;               // handler block
};

struct FlowGraph {
    std::vector<Instruction> code;
    std::vector<FlowBlock> blocks;
    std::vector<int> idom;         // immediate dominator (normal and exception edges), -1 for entry/unreachable
    std::vector<FlowLoop> loops;
    std::vector<int> loopOfHeader; // loop index by header block, else -1
    std::vector<FlowException> exceptions;
    bool depthsAgree = true;       // every join saw one stack depth

    int BlockAtOffset(uint32_t offset) const;
    bool InLoop(int block, int loop) const;
    const Instruction& Last(int block) const { return code[blocks[block].end - 1]; }
};

// Limits on graphs the structurer will take apart (hostile bodies).
inline constexpr size_t kMaxFlowBlocks = 60000;
inline constexpr size_t kMaxLoopMembership = 4u << 20;

bool BuildFlowGraph(const AbcBlock& abc, const AbcMethodBody& body, FlowGraph& graph, std::string& error);

// Immediate post-dominators inside a region (a loop body, or every block
// when loop is -1): edges that leave the region or return to the loop's
// header go to a virtual exit. -1 where the exit is the post-dominator or
// none exists.
std::vector<int> RegionPostDominators(const FlowGraph& graph, int loop);

}  // namespace tarnel::as3

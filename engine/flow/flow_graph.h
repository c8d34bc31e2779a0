#pragma once
// Basic blocks and the control-flow graph of one body of code in any
// instruction set: each instruction is reduced to its place, its length and
// where control goes after it. On top of the blocks: dominators (over normal
// and handler edges), natural loops and post-dominators inside a region,
// which is what a structurer needs to turn branches into if, loops, switch
// and try.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace tarnel::flow {

enum class Kind : uint8_t {
    Fall,   // goes on with the next instruction
    Jump,   // to targets[0] only
    Branch, // to targets[0] or the next instruction
    Switch, // to one of targets (no fall-through)
    End,    // return or throw: control leaves the body
};

struct Instruction {
    uint32_t offset = 0;
    uint32_t length = 0;
    Kind kind = Kind::Fall;
    // Code offsets. A target that is no instruction start gives no edge.
    std::vector<uint32_t> targets;
};

// Code in [from, to) whose errors go to the handler at code offset handler.
struct HandlerRange {
    uint32_t from = 0, to = 0;
    uint32_t handler = 0;
};

struct Block {
    uint32_t first = 0, end = 0; // instruction indexes [first, end)
    uint32_t offset = 0;         // code offset of the first instruction
    // Normal successors in the order of the last instruction's targets:
    // Branch {taken, next}; Switch {targets...}; Jump {target}; Fall {next}.
    std::vector<int> succ;
    std::vector<int> pred;     // normal predecessors
    std::vector<int> handlers; // handler blocks of the ranges covering this block
    int loop = -1;             // innermost loop whose body holds the block
    bool reachable = false;    // from the entry over normal and handler edges
};

struct Loop {
    int header = -1;
    std::vector<int> latches; // blocks with a back edge to the header
    std::vector<int> body;    // sorted, header included
    int parent = -1;
};

struct Graph {
    std::vector<Block> blocks;
    std::vector<int> idom; // immediate dominator, -1 for the entry and unreachable blocks
    std::vector<Loop> loops;
    std::vector<int> loopOfHeader; // loop index by header block, else -1

    int BlockAtOffset(uint32_t offset) const;
    bool InLoop(int block, int loop) const; // loop -1: the whole body
    bool Dominates(int a, int b) const;     // every path from the entry to b passes a

    std::vector<int> domPre_, domPost_; // dominator-tree intervals
};

// Limits on graphs taken apart (hostile bodies).
inline constexpr size_t kMaxBlocks = 60000;
inline constexpr size_t kMaxLoopMembership = 4u << 20;

// The instructions in code order; block 0 is the entry.
bool BuildGraph(const std::vector<Instruction>& code, const std::vector<HandlerRange>& handlers, Graph& graph,
                std::string& error);

// Immediate post-dominators inside a region (a loop body, or every block
// when loop is -1): edges that leave the region or return to the loop's
// header go to a virtual exit. -1 where the exit is the post-dominator or
// none exists. The post-dominator of a branch is where its arms meet again.
std::vector<int> RegionPostDominators(const Graph& graph, int loop);

// Where two arms x and y meet again when one of them may leave the region
// (break, return): the block first in code order that both reach without
// leaving the region of loop or going back to its header. -1 when there is
// none or the walk passes limit blocks; steps counts the blocks visited.
int CommonSuccessor(const Graph& graph, int loop, int x, int y, size_t& steps, size_t limit = 4000);

// The blocks outside a loop that its body branches to, in code order.
std::vector<int> LoopExits(const Graph& graph, int loop);

// Maps a block to the one it stands for (a structurer skips blocks that only
// jump on); -1 for none.
using Resolve = std::function<int(int)>;

// Where the arms of a switch at block from go on when some of them leave
// (return, throw, break or continue to an outer construct), so that no
// block post-dominates it: the block first in code order that two arms
// reach, each followed until it meets another arm's start, without leaving
// the region of loop or passing a block of stops (the targets of enclosing
// constructs). arms[0] is the default, which may itself be the follow.
// -1 when at most one arm goes on.
int SwitchFollow(const Graph& graph, int loop, int from, const std::vector<int>& arms, const Resolve& resolve,
                 const std::unordered_set<int>& stops, size_t& steps);

// One condition joined to a short-circuit chain.
struct ChainLink {
    int block = -1;       // the block that computes the condition
    bool andJoin = false; // && (it sits on the taken arm), else || (the fall arm)
    bool negated = false; // it joins with its arms the other way round: !condition
};

// && and || chains on the graph: from the branch ending block from with the
// (resolved) arms taken and fall, an arm laid out after the last link that
// is itself a branch computing only a condition (isCondition says which
// blocks do) and going to the other arm's target joins the condition: on
// the fall arm with ||, on the taken arm with &&. taken and fall become the
// whole chain's arms. At most limit links.
std::vector<ChainLink> ShortCircuitChain(const Graph& graph, int from, int& taken, int& fall, const Resolve& resolve,
                                         const std::function<bool(int)>& isCondition, size_t limit = 64);

// Where code in [from, to) goes on: the first block in code order that a
// block there branches to outside the range. -1 when none does.
int RangeFollow(const Graph& graph, uint32_t from, uint32_t to, const Resolve& resolve);

} // namespace tarnel::flow

#include "engine/as2/action_flow.h"

#include <algorithm>
#include <unordered_set>

namespace tarnel::as2 {

namespace {

using tarnel::flow::Kind;

// A jump's or if's target, when it is an offset at all.
bool BranchTarget(const ActionView& a, uint32_t& t) {
    // Only offset branches count, and a target outside 0..UINT32_MAX is treated as no target.
    if (a.branch.kind != ActionBranch::Kind::Offset) return false;
    if (a.branch.target < 0 || a.branch.target > UINT32_MAX) return false;
    t = static_cast<uint32_t>(a.branch.target);
    return true;
}

// Each action starts as a fall-through whose length runs from its position to the next action's.
tarnel::flow::Instruction Abstract(const std::vector<ActionView>& acts, size_t i, uint32_t end,
                                   std::vector<tarnel::flow::HandlerRange>& handlers) {
    const ActionView& a = acts[i];
    const ActionBranch& b = a.branch;
    tarnel::flow::Instruction out{a.position, a.Next() - a.position, Kind::Fall, {}};
    uint32_t t = 0;
    switch (a.code) {
        case actioncode::End:
        case actioncode::Throw:
        // These end their block with no successor in the list.
        case actioncode::Return: out.kind = Kind::End; break;
        case actioncode::Jump:
            out.kind = Kind::Jump;
            // A jump whose target is not a usable offset keeps its kind but gets no target.
            if (BranchTarget(a, t)) out.targets.push_back(t);
            break;
        case actioncode::If:
            out.kind = Kind::Branch;
            if (BranchTarget(a, t)) out.targets.push_back(t);
            break;
        case actioncode::DefineFunction:
        case actioncode::DefineFunction2:
            // The body runs when called: here it is a branch into it or past it.
            if (b.kind == ActionBranch::Kind::Body && b.bodyEnd > a.Next()) {
                out.kind = Kind::Branch;
                out.targets.push_back(b.bodyEnd);
            }
            break;
        case actioncode::Try:
            if (b.kind != ActionBranch::Kind::Try) break;
            // Both ranges start right after the try action. The catch range is added only when the
            // catch part has bytes, and the finally range only when the finally part does.
            if (b.catchEnd > b.tryEnd) handlers.push_back({a.Next(), b.tryEnd, b.tryEnd});
            if (b.finallyEnd > b.catchEnd) handlers.push_back({a.Next(), b.catchEnd, b.catchEnd});
            break;
        case actioncode::WaitForFrame:
        case actioncode::WaitForFrame2: {
            if (b.kind != ActionBranch::Kind::Skip) break;
            // The skip counts actions, not bytes: with i = 3 and skip = 2 the target is the action
            // at index 6, or the list's end position when the skip runs past the last action.
            const size_t skipTo = i + 1 + b.skip;
            out.kind = Kind::Branch;
            out.targets.push_back(skipTo < acts.size() ? acts[skipTo].position : end);
            break;
        }
        default: break;
    }
    return out;
}

} // namespace

bool BuildActionFlow(const std::vector<ActionView>& acts, uint32_t end, ActionFlow& out, std::string& error) {
    // One extra slot keeps an index one past the last action valid. An empty list returns with
    // only this table set.
    out.loopCloses.assign(acts.size() + 1, {});
    if (acts.empty()) return true;
    std::vector<tarnel::flow::Instruction> code;
    std::vector<tarnel::flow::HandlerRange> handlers;
    code.reserve(acts.size());
    for (size_t i = 0; i < acts.size(); ++i) code.push_back(Abstract(acts, i, end, handlers));
    if (!tarnel::flow::BuildGraph(code, handlers, out.graph, error)) return false;
    const tarnel::flow::Graph& g = out.graph;
    // -1 marks actions in unreachable blocks, while block starts are marked for every block,
    // reachable or not.
    out.blockOf.assign(acts.size(), -1);
    out.blockStarts.assign(acts.size(), false);
    for (size_t b = 0; b < g.blocks.size(); ++b) {
        const tarnel::flow::Block& fb = g.blocks[b];
        out.blockStarts[fb.first] = true;
        if (fb.reachable) std::fill(out.blockOf.begin() + fb.first, out.blockOf.begin() + fb.end, static_cast<int>(b));
    }
    for (const tarnel::flow::Loop& l : g.loops) {
        // Blocks are in code order: the body's first is where the loop's code starts.
        const tarnel::flow::Block& first = g.blocks[static_cast<size_t>(l.body.front())];
        // Each body block whose last action is a jump or if back to the loop's first offset is a
        // closing jump, recorded under the index of the loop's first action.
        std::vector<uint32_t>& closes = out.loopCloses[first.first];
        for (int v : l.body) {
            const uint32_t j = g.blocks[static_cast<size_t>(v)].end - 1;
            if (acts[j].code != actioncode::Jump && acts[j].code != actioncode::If) continue;
            if (!code[j].targets.empty() && code[j].targets[0] == first.offset && j >= first.first) closes.push_back(j);
        }
    }
    // Loops sharing a first block can record the same jump twice; sorting and dropping duplicates
    // leaves each jump once, in code order.
    for (auto& closes : out.loopCloses) {
        std::sort(closes.begin(), closes.end());
        closes.erase(std::unique(closes.begin(), closes.end()), closes.end());
    }
    return true;
}

// A negative block index maps to kNoPosition.
uint32_t ActionFlow::Position(int b) const { return b < 0 ? kNoPosition : graph.blocks[static_cast<size_t>(b)].offset; }

int ActionFlow::PostDominator(int loop, int b) {
    auto it = postDominators_.find(loop);
    if (it == postDominators_.end()) {
        // Each region costs the whole graph: many loops of a hostile list
        // stop getting answers (the callers fall back) instead of hanging.
        postWork_ += graph.blocks.size();
        // Past the budget the answer is -1 and nothing is cached, so regions already computed keep
        // answering while new ones do not.
        if (postWork_ > kMaxPostWork) return -1;
        it = postDominators_.emplace(loop, tarnel::flow::RegionPostDominators(graph, loop)).first;
    }
    return it->second[static_cast<size_t>(b)];
}

bool ActionFlow::Reachable(size_t from, size_t to) const {
    // With no blocks, everything counts as reachable. Otherwise the result is true if any action
    // in [from, to) lies in a reachable block, and false for an empty range.
    if (blockOf.empty()) return true;
    for (size_t k = from; k < to && k < blockOf.size(); ++k)
        if (blockOf[k] >= 0) return true;
    return false;
}

// Indices past the end count as block starts.
bool ActionFlow::StartsBlock(size_t i) const { return i >= blockStarts.size() || blockStarts[i]; }

// The merge point of the branch ending at action i is the post-dominator of its block within its
// loop region. When that is missing and the block has two successors, it is the common successor
// of both, searched only while the shared step budget lasts.
uint32_t ActionFlow::Merge(size_t i) {
    const int b = i < blockOf.size() ? blockOf[i] : -1;
    if (b < 0) return kNoPosition;
    const tarnel::flow::Block& fb = graph.blocks[static_cast<size_t>(b)];
    int m = PostDominator(fb.loop, b);
    // The walks of all the list's branches together stay within a budget.
    if (m < 0 && fb.succ.size() == 2 && steps_ < kMaxSteps)
        m = tarnel::flow::CommonSuccessor(graph, fb.loop, fb.succ[0], fb.succ[1], steps_);
    return Position(m);
}

// Finds where leaving the loop with this header lands. Starting from the loop's exits, it follows
// successors outside the loop through blocks still within the loop's code span, and keeps the
// earliest block past the last body block.
uint32_t ActionFlow::LoopBreak(uint32_t header) const {
    const int h = blockOf.empty() ? -1 : graph.BlockAtOffset(header);
    const int loop = h >= 0 ? graph.loopOfHeader[static_cast<size_t>(h)] : -1;
    if (loop < 0) return kNoPosition;
    // Code inside the loop's span that leaves its body (a then part that
    // breaks or returns) is followed to where it lands after the span.
    const int last = graph.loops[static_cast<size_t>(loop)].body.back();
    std::vector<int> work = tarnel::flow::LoopExits(graph, loop);
    std::unordered_set<int> seen;
    int best = -1;
    // The walk stops after 4000 distinct blocks, returning the best block found so far.
    while (!work.empty() && seen.size() < 4000) {
        const int v = work.back();
        work.pop_back();
        if (v > last) {
            if (best < 0 || v < best) best = v;
            continue;
        }
        if (!seen.insert(v).second) continue;
        for (int s : graph.blocks[static_cast<size_t>(v)].succ)
            if (!graph.InLoop(s, loop)) work.push_back(s);
    }
    return Position(best);
}

// Returns the block RangeFollow finds for the part from..to, accepting only blocks positioned at
// or after to.
uint32_t ActionFlow::PartFollow(uint32_t from, uint32_t to) const {
    if (blockOf.empty()) return kNoPosition;
    return Position(tarnel::flow::RangeFollow(graph, from, to, [&](int v) { return Position(v) >= to ? v : -1; }));
}

// Uses the post-dominator of the block holding the switch's first action when there is one.
// Otherwise the arm and stop offsets become blocks, and SwitchFollow searches from the dispatch
// jump's block under the shared step budget.
uint32_t ActionFlow::SwitchEnd(size_t first, size_t jump, const std::vector<uint32_t>& arms,
                               const std::vector<uint32_t>& stops) {
    const int b = first < blockOf.size() ? blockOf[first] : -1;
    const int d = jump < blockOf.size() ? blockOf[jump] : -1;
    if (b < 0 || d < 0) return kNoPosition;
    const int loop = graph.blocks[static_cast<size_t>(b)].loop;
    const int m = PostDominator(loop, b);
    if (m >= 0) return Position(m);
    std::vector<int> armBlocks;
    for (uint32_t a : arms) armBlocks.push_back(graph.BlockAtOffset(a));
    std::unordered_set<int> stopBlocks;
    for (uint32_t t : stops) stopBlocks.insert(graph.BlockAtOffset(t));
    if (steps_ >= kMaxSteps) return kNoPosition;
    return Position(tarnel::flow::SwitchFollow(
        graph, loop, d, armBlocks, [](int v) { return v; }, stopBlocks, steps_));
}

// The block ending at action i must have two successors. Each further test block must have one
// predecessor, start no loop, and pass the caller's isCondition on its first and last action.
std::vector<ConditionLink> ActionFlow::ConditionChain(size_t i, const std::function<bool(size_t, size_t)>& isCondition,
                                                      uint32_t& whenFalse) const {
    const int b = i < blockOf.size() ? blockOf[i] : -1;
    if (b < 0 || graph.blocks[static_cast<size_t>(b)].succ.size() != 2) return {};
    int taken = graph.blocks[static_cast<size_t>(b)].succ[0], fall = graph.blocks[static_cast<size_t>(b)].succ[1];
    auto condition = [&](int v) {
        const tarnel::flow::Block& vb = graph.blocks[static_cast<size_t>(v)];
        // Reached only from the test before it, and no loop starts there.
        return vb.pred.size() == 1 && loopCloses[vb.first].empty() && isCondition(vb.first, vb.end - 1);
    };
    // The chain is kept only when its last test lies exactly chain-length blocks after i's block,
    // the taken target is the block just after it, and the false target comes later. Otherwise the
    // result is empty and whenFalse is left untouched.
    const auto chain = tarnel::flow::ShortCircuitChain(
        graph, b, taken, fall, [](int v) { return v; }, condition);
    // The tests stand one after the other, the code they guard right after them.
    if (chain.empty() || chain.back().block != b + static_cast<int>(chain.size()) || taken != chain.back().block + 1 ||
        fall <= taken)
        return {};
    std::vector<ConditionLink> links;
    for (const tarnel::flow::ChainLink& l : chain) {
        const tarnel::flow::Block& lb = graph.blocks[static_cast<size_t>(l.block)];
        // Each link gives a test's first and last action indices and how it joins the next test.
        links.push_back({lb.first, lb.end - 1, l.andJoin, l.negated});
    }
    whenFalse = Position(fall);
    return links;
}

} // namespace tarnel::as2

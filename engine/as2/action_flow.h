#pragma once
// An action list as the flow core sees it: each action with where control
// goes after it (a function definition steps over its body, try protects
// its parts, ifFrameLoaded may skip its actions), and the loops found on
// that graph in the terms the decompiler works in: the actions that close a
// loop back to its first action.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/action_record.h"
#include "engine/flow/flow_graph.h"

namespace tarnel::as2 {

inline constexpr uint32_t kNoPosition = UINT32_MAX;

// A test joined to a short-circuit condition: its actions [first, last],
// the last its if.
struct ConditionLink {
    size_t first = 0, last = 0;
    bool andJoin = false, negated = false; // as tarnel::flow::ChainLink
};

// The core's answers in the decompiler's terms: code offsets and action
// indexes. kNoPosition where the core has none (or no graph: a list too
// large for it).
class ActionFlow {
public:
    tarnel::flow::Graph graph;
    // Per action index (and one past the last): the indexes, in code order,
    // of the jump and if actions that branch back to it and close a loop
    // whose first action in code order it is.
    std::vector<std::vector<uint32_t>> loopCloses;
    std::vector<int> blockOf;      // per action: its block, -1 unreachable or without a graph
    std::vector<bool> blockStarts; // per action: a block starts there

    // Whether code in actions [from, to) runs: some block there is reached
    // from the entry. True without a graph.
    bool Reachable(size_t from, size_t to) const;
    // Whether a block starts at action i (a branch may land there). True
    // without a graph.
    bool StartsBlock(size_t i) const;
    // Where the arms of the if at action i meet again: its post-dominator
    // inside its loop, or, when an arm leaves the loop or returns, the
    // first block both arms still reach.
    uint32_t Merge(size_t i);
    // Where a break of the loop headed at header goes: the first of its
    // exits after its code.
    uint32_t LoopBreak(uint32_t header) const;
    // Where [from, to) goes on: the first place at or after to that one of
    // its branches leads to.
    uint32_t PartFollow(uint32_t from, uint32_t to) const;
    // Where a switch goes on: the post-dominator of its first test (action
    // first), or where its cases meet when some leave (the dispatch's last
    // action jump; arms[0] the default; stops the enclosing loop's targets).
    uint32_t SwitchEnd(size_t first, size_t jump, const std::vector<uint32_t>& arms,
                       const std::vector<uint32_t>& stops);
    // The tests after the if at action i that join its condition with && or
    // ||, each a block whose actions isCondition accepts as only computing
    // a condition. Empty unless the tests stand one after another and the
    // last falls into the code that runs when the whole condition holds;
    // then whenFalse is where control goes when it does not.
    std::vector<ConditionLink> ConditionChain(size_t i, const std::function<bool(size_t, size_t)>& isCondition,
                                              uint32_t& whenFalse) const;

private:
    uint32_t Position(int b) const;
    int PostDominator(int loop, int b); // inside the region of loop; -1 for none
    static constexpr size_t kMaxPostWork = 20'000'000, kMaxSteps = 4'000'000;
    size_t postWork_ = 0;
    std::map<int, std::vector<int>> postDominators_;
    size_t steps_ = 0;
};

// acts: the list's actions in order; end: the offset after the last one.
bool BuildActionFlow(const std::vector<ActionView>& acts, uint32_t end, ActionFlow& out, std::string& error);

} // namespace tarnel::as2

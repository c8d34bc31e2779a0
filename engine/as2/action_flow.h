#pragma once
// An action list as the flow core sees it: each action with where control
// goes after it (a function definition steps over its body, try protects
// its parts, ifFrameLoaded may skip its actions), and the loops found on
// that graph in the terms the decompiler works in: the actions that close a
// loop back to its first action.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/action_record.h"
#include "engine/flow/flow_graph.h"

namespace tarnel::as2 {

struct ActionFlow {
    tarnel::flow::Graph graph;
    // Per action index (and one past the last): the indexes, in code order,
    // of the jump and if actions that branch back to it and close a loop
    // whose first action in code order it is.
    std::vector<std::vector<uint32_t>> loopCloses;
};

// acts: the list's actions in order; end: the offset after the last one.
bool BuildActionFlow(const std::vector<ActionView>& acts, uint32_t end, ActionFlow& out, std::string& error);

} // namespace tarnel::as2

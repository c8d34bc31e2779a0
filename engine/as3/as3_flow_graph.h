#pragma once
// The control-flow graph of one method body: the flow core's blocks, loops
// and dominators over its instructions and exception ranges, with the stack
// depth at each block entry, which the structurer needs besides.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/as3/abc_model.h"
#include "engine/as3/abc_opcodes.h"
#include "engine/flow/flow_graph.h"

namespace tarnel::as3 {

using FlowBlock = tarnel::flow::Block;
using FlowLoop = tarnel::flow::Loop;
using tarnel::flow::RegionPostDominators;

struct FlowException {
    uint32_t index = 0;        // in the body's exception table
    uint32_t from = 0, to = 0; // code offsets
    int target = -1;           // handler block
};

struct FlowGraph : tarnel::flow::Graph {
    std::vector<Instruction> code;
    std::vector<FlowException> exceptions;
    std::vector<int> entryDepth; // operand stack depth at each block entry (-1: unreachable)
    bool depthsAgree = true;     // every join saw one stack depth

    const Instruction& Last(int block) const { return code[blocks[static_cast<size_t>(block)].end - 1]; }
};

bool BuildFlowGraph(const AbcBlock& abc, const AbcMethodBody& body, FlowGraph& graph, std::string& error);

} // namespace tarnel::as3

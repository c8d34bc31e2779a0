/*
 * Builds the control-flow graph of one ActionScript 3 method body. It decodes the bytes, maps each
 * instruction onto the shared graph builder's generic kinds, then records the exception handlers
 * and the operand-stack depth at each block entry. Depths come from a worklist over the blocks,
 * using StackEffectOf against the ABC block.
 */
#include "engine/as3/as3_flow_graph.h"

#include <algorithm>

namespace tarnel::as3 {

namespace {

// A branch with no decoded target falls back to the next instruction. Instructions that are not
// branches, jumps, switches, returns or throws keep the default kind.
tarnel::flow::Instruction Abstract(const Instruction& ins) {
    using tarnel::flow::Kind;
    tarnel::flow::Instruction out;
    out.offset = ins.offset;
    out.length = ins.length;
    const uint8_t fl = ins.info->flow;
    if (fl & flow::Branch) {
        out.kind = Kind::Branch;
        out.targets.push_back(ins.targets.empty() ? ins.Next() : ins.targets[0]);
    } else if (fl & (flow::Jump | flow::Switch)) {
        out.kind = fl & flow::Jump ? Kind::Jump : Kind::Switch;
        out.targets = ins.targets;
    } else if (fl & (flow::Return | flow::Throw)) {
        out.kind = Kind::End;
    }
    return out;
}

} // namespace

bool BuildFlowGraph(const AbcBlock& abc, const AbcMethodBody& body, FlowGraph& g, std::string& error) {
    g = FlowGraph{};
    if (!DecodeBody(body, g.code, error)) return false;
    std::vector<tarnel::flow::Instruction> code;
    code.reserve(g.code.size());
    for (const Instruction& ins : g.code) code.push_back(Abstract(ins));
    std::vector<tarnel::flow::HandlerRange> ranges;
    for (const AbcException& ex : body.exceptions) ranges.push_back({ex.from, ex.to, ex.target});
    if (!tarnel::flow::BuildGraph(code, ranges, g, error)) return false;
    // Handlers whose target is not a block start, or whose range is empty or reversed, are
    // skipped. Each kept entry remembers its index in body.exceptions.
    for (uint32_t e = 0; e < body.exceptions.size(); ++e) {
        const AbcException& ex = body.exceptions[e];
        const int target = g.BlockAtOffset(ex.target);
        if (target < 0 || ex.from >= ex.to) continue;
        g.exceptions.push_back({e, ex.from, ex.to, target});
    }

    // Stack depth at each block entry; a handler starts with the caught value.
    g.entryDepth.assign(g.blocks.size(), -1);
    // The first path to reach a block fixes its depth, and a later path with a different depth
    // only clears depthsAgree. Popping below zero clamps to 0, and the depth is capped at 2^20.
    std::vector<int> work{0};
    g.entryDepth[0] = 0;
    while (!work.empty()) {
        const int b = work.back();
        work.pop_back();
        const FlowBlock& fb = g.blocks[static_cast<size_t>(b)];
        int depth = g.entryDepth[static_cast<size_t>(b)];
        for (uint32_t i = fb.first; i < fb.end; ++i) {
            StackEffect se = StackEffectOf(g.code[i], abc);
            depth = std::min(std::max(0, depth - se.pops) + se.pushes, 1 << 20);
        }
        auto reach = [&](int s, int d) {
            int& entry = g.entryDepth[static_cast<size_t>(s)];
            if (entry < 0) {
                entry = d;
                work.push_back(s);
            } else if (entry != d) {
                g.depthsAgree = false;
            }
        };
        for (int s : fb.succ) reach(s, depth);
        // A handler always starts with depth 1: the caught value.
        for (int h : fb.handlers) reach(h, 1);
    }
    return true;
}

} // namespace tarnel::as3

#include "engine/as2/action_flow.h"

#include <algorithm>

namespace tarnel::as2 {

namespace {

using tarnel::flow::Kind;

// A jump's or if's target, when it is an offset at all.
bool BranchTarget(const ActionView& a, uint32_t& t) {
    if (a.branch.kind != ActionBranch::Kind::Offset) return false;
    if (a.branch.target < 0 || a.branch.target > UINT32_MAX) return false;
    t = static_cast<uint32_t>(a.branch.target);
    return true;
}

tarnel::flow::Instruction Abstract(const std::vector<ActionView>& acts, size_t i, uint32_t end,
                                   std::vector<tarnel::flow::HandlerRange>& handlers) {
    const ActionView& a = acts[i];
    const ActionBranch& b = a.branch;
    tarnel::flow::Instruction out{a.position, a.Next() - a.position, Kind::Fall, {}};
    uint32_t t = 0;
    switch (a.code) {
        case actioncode::End:
        case actioncode::Throw:
        case actioncode::Return: out.kind = Kind::End; break;
        case actioncode::Jump:
            out.kind = Kind::Jump;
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
            if (b.catchEnd > b.tryEnd) handlers.push_back({a.Next(), b.tryEnd, b.tryEnd});
            if (b.finallyEnd > b.catchEnd) handlers.push_back({a.Next(), b.catchEnd, b.catchEnd});
            break;
        case actioncode::WaitForFrame:
        case actioncode::WaitForFrame2: {
            if (b.kind != ActionBranch::Kind::Skip) break;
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
    out.loopCloses.assign(acts.size() + 1, {});
    if (acts.empty()) return true;
    std::vector<tarnel::flow::Instruction> code;
    std::vector<tarnel::flow::HandlerRange> handlers;
    code.reserve(acts.size());
    for (size_t i = 0; i < acts.size(); ++i) code.push_back(Abstract(acts, i, end, handlers));
    if (!tarnel::flow::BuildGraph(code, handlers, out.graph, error)) return false;
    const tarnel::flow::Graph& g = out.graph;
    for (const tarnel::flow::Loop& l : g.loops) {
        // Blocks are in code order: the body's first is where the loop's code starts.
        const tarnel::flow::Block& first = g.blocks[static_cast<size_t>(l.body.front())];
        std::vector<uint32_t>& closes = out.loopCloses[first.first];
        for (int v : l.body) {
            const uint32_t j = g.blocks[static_cast<size_t>(v)].end - 1;
            if (acts[j].code != actioncode::Jump && acts[j].code != actioncode::If) continue;
            if (!code[j].targets.empty() && code[j].targets[0] == first.offset && j >= first.first) closes.push_back(j);
        }
    }
    for (auto& closes : out.loopCloses) {
        std::sort(closes.begin(), closes.end());
        closes.erase(std::unique(closes.begin(), closes.end()), closes.end());
    }
    return true;
}

} // namespace tarnel::as2

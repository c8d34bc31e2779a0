#include "engine/as3/as3_flow_graph.h"

#include <algorithm>

namespace tarnel::as3 {

namespace {

// Cooper-Harvey-Kennedy iteration over reverse postorder; -1 for the entry
// and for nodes the entry does not reach.
std::vector<int> ImmediateDominators(int n, int entry, const std::vector<std::vector<int>>& succ,
                                     const std::vector<std::vector<int>>& pred) {
    std::vector<int> order;  // postorder
    std::vector<int> state(static_cast<size_t>(n), 0);
    std::vector<std::pair<int, size_t>> stack;
    stack.push_back({entry, 0});
    state[static_cast<size_t>(entry)] = 1;
    while (!stack.empty()) {
        auto& [v, i] = stack.back();
        if (i < succ[static_cast<size_t>(v)].size()) {
            int s = succ[static_cast<size_t>(v)][i++];
            if (state[static_cast<size_t>(s)] == 0) {
                state[static_cast<size_t>(s)] = 1;
                stack.push_back({s, 0});
            }
        } else {
            order.push_back(v);
            stack.pop_back();
        }
    }
    std::vector<int> rpoNumber(static_cast<size_t>(n), -1);
    for (size_t i = 0; i < order.size(); ++i) rpoNumber[static_cast<size_t>(order[i])] = static_cast<int>(order.size() - 1 - i);
    std::vector<int> idom(static_cast<size_t>(n), -1);
    idom[static_cast<size_t>(entry)] = entry;
    auto intersect = [&](int a, int b) {
        while (a != b) {
            while (rpoNumber[static_cast<size_t>(a)] > rpoNumber[static_cast<size_t>(b)]) a = idom[static_cast<size_t>(a)];
            while (rpoNumber[static_cast<size_t>(b)] > rpoNumber[static_cast<size_t>(a)]) b = idom[static_cast<size_t>(b)];
        }
        return a;
    };
    bool changed = true;
    for (int round = 0; changed && round < n + 2; ++round) {
        changed = false;
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            int b = *it;
            if (b == entry) continue;
            int nd = -1;
            for (int p : pred[static_cast<size_t>(b)]) {
                if (idom[static_cast<size_t>(p)] == -1) continue;
                nd = nd == -1 ? p : intersect(p, nd);
            }
            if (nd != -1 && idom[static_cast<size_t>(b)] != nd) {
                idom[static_cast<size_t>(b)] = nd;
                changed = true;
            }
        }
    }
    idom[static_cast<size_t>(entry)] = -1;
    return idom;
}

}  // namespace

int FlowGraph::BlockAtOffset(uint32_t offset) const {
    auto it = std::lower_bound(blocks.begin(), blocks.end(), offset,
                               [](const FlowBlock& b, uint32_t off) { return b.offset < off; });
    if (it == blocks.end() || it->offset != offset) return -1;
    return static_cast<int>(it - blocks.begin());
}

bool FlowGraph::InLoop(int block, int loop) const {
    if (loop < 0) return true;
    if (block < 0) return false;
    const auto& body = loops[static_cast<size_t>(loop)].body;
    return std::binary_search(body.begin(), body.end(), block);
}

bool BuildFlowGraph(const AbcBlock& abc, const AbcMethodBody& body, FlowGraph& g, std::string& error) {
    g = FlowGraph{};
    if (!DecodeBody(body, g.code, error)) return false;
    if (g.code.empty()) {
        error = "empty code";
        return false;
    }
    const size_t codeSize = body.code.size();
    std::vector<int> insAt(codeSize + 1, -1);
    for (size_t i = 0; i < g.code.size(); ++i) insAt[g.code[i].offset] = static_cast<int>(i);
    std::vector<uint8_t> leader(g.code.size() + 1, 0);
    leader[0] = 1;
    auto markOffset = [&](uint32_t off) {
        if (off < codeSize && insAt[off] >= 0) leader[static_cast<size_t>(insAt[off])] = 1;
    };
    for (size_t i = 0; i < g.code.size(); ++i) {
        const Instruction& ins = g.code[i];
        for (uint32_t t : ins.targets) markOffset(t);
        if (ins.info->flow != flow::None) leader[i + 1] = 1;
    }
    for (uint32_t e = 0; e < body.exceptions.size(); ++e) {
        const AbcException& ex = body.exceptions[e];
        if (ex.target >= codeSize || insAt[ex.target] < 0 || ex.from >= ex.to) continue;
        markOffset(ex.from);
        markOffset(ex.to);
        markOffset(ex.target);
    }
    for (size_t i = 0; i < g.code.size(); ++i) {
        if (!leader[i]) continue;
        FlowBlock b;
        b.first = static_cast<uint32_t>(i);
        b.offset = g.code[i].offset;
        g.blocks.push_back(b);
        if (g.blocks.size() > kMaxFlowBlocks) {
            error = "too many blocks";
            return false;
        }
    }
    for (size_t b = 0; b < g.blocks.size(); ++b)
        g.blocks[b].end = b + 1 < g.blocks.size() ? g.blocks[b + 1].first : static_cast<uint32_t>(g.code.size());

    const int n = static_cast<int>(g.blocks.size());
    for (int b = 0; b < n; ++b) {
        FlowBlock& fb = g.blocks[static_cast<size_t>(b)];
        const Instruction& last = g.code[fb.end - 1];
        auto add = [&](uint32_t off) {
            int t = g.BlockAtOffset(off);
            if (t >= 0) fb.succ.push_back(t);
        };
        const uint8_t fl = last.info->flow;
        if (fl & flow::Branch) {
            add(last.targets.empty() ? last.Next() : last.targets[0]);
            if (b + 1 < n) fb.succ.push_back(b + 1);
        } else if (fl & (flow::Jump | flow::Switch)) {
            for (uint32_t t : last.targets) add(t);
        } else if (fl & (flow::Return | flow::Throw)) {
        } else if (b + 1 < n) {
            fb.succ.push_back(b + 1);
        }
    }
    for (int b = 0; b < n; ++b)
        for (int s : g.blocks[static_cast<size_t>(b)].succ) {
            auto& p = g.blocks[static_cast<size_t>(s)].pred;
            if (std::find(p.begin(), p.end(), b) == p.end()) p.push_back(b);
        }
    for (uint32_t e = 0; e < body.exceptions.size(); ++e) {
        const AbcException& ex = body.exceptions[e];
        int target = ex.target < codeSize && insAt[ex.target] >= 0 ? g.BlockAtOffset(ex.target) : -1;
        if (target < 0 || ex.from >= ex.to) continue;
        g.exceptions.push_back({e, ex.from, ex.to, target});
        for (int b = 0; b < n; ++b) {
            FlowBlock& fb = g.blocks[static_cast<size_t>(b)];
            if (fb.offset >= ex.from && fb.offset < ex.to &&
                std::find(fb.handlers.begin(), fb.handlers.end(), target) == fb.handlers.end())
                fb.handlers.push_back(target);
        }
    }

    // Stack depth at each block entry; a handler starts with the caught value.
    std::vector<int> work{0};
    g.blocks[0].entryDepth = 0;
    while (!work.empty()) {
        int b = work.back();
        work.pop_back();
        FlowBlock& fb = g.blocks[static_cast<size_t>(b)];
        fb.reachable = true;
        int depth = fb.entryDepth;
        for (uint32_t i = fb.first; i < fb.end; ++i) {
            StackEffect se = StackEffectOf(g.code[i], abc);
            depth = std::max(0, depth - se.pops) + se.pushes;
            if (depth > 1 << 20) depth = 1 << 20;
        }
        auto reach = [&](int s, int d) {
            FlowBlock& sb = g.blocks[static_cast<size_t>(s)];
            if (sb.entryDepth < 0) {
                sb.entryDepth = d;
                work.push_back(s);
            } else if (sb.entryDepth != d) {
                g.depthsAgree = false;
            }
        };
        for (int s : fb.succ) reach(s, depth);
        for (int h : fb.handlers) reach(h, 1);
    }

    // Dominators over normal and exception edges.
    std::vector<std::vector<int>> succ(static_cast<size_t>(n)), pred(static_cast<size_t>(n));
    for (int b = 0; b < n; ++b) {
        const FlowBlock& fb = g.blocks[static_cast<size_t>(b)];
        for (int s : fb.succ) succ[static_cast<size_t>(b)].push_back(s);
        for (int h : fb.handlers) succ[static_cast<size_t>(b)].push_back(h);
    }
    for (int b = 0; b < n; ++b)
        for (int s : succ[static_cast<size_t>(b)]) pred[static_cast<size_t>(s)].push_back(b);
    g.idom = ImmediateDominators(n, 0, succ, pred);

    // Dominator-tree intervals answer "a dominates b" in constant time.
    std::vector<std::vector<int>> kids(static_cast<size_t>(n));
    for (int b = 1; b < n; ++b)
        if (g.idom[static_cast<size_t>(b)] >= 0) kids[static_cast<size_t>(g.idom[static_cast<size_t>(b)])].push_back(b);
    std::vector<int> pre(static_cast<size_t>(n), -1), post(static_cast<size_t>(n), -1);
    {
        int clock = 0;
        std::vector<std::pair<int, size_t>> st{{0, 0}};
        pre[0] = clock++;
        while (!st.empty()) {
            auto& [v, i] = st.back();
            if (i < kids[static_cast<size_t>(v)].size()) {
                int k = kids[static_cast<size_t>(v)][i++];
                pre[static_cast<size_t>(k)] = clock++;
                st.push_back({k, 0});
            } else {
                post[static_cast<size_t>(v)] = clock++;
                st.pop_back();
            }
        }
    }
    auto dominates = [&](int a, int b) {
        return pre[static_cast<size_t>(a)] >= 0 && pre[static_cast<size_t>(b)] >= 0 &&
               pre[static_cast<size_t>(a)] <= pre[static_cast<size_t>(b)] &&
               post[static_cast<size_t>(b)] <= post[static_cast<size_t>(a)];
    };

    // Natural loops: a normal edge to a block that dominates its source.
    g.loopOfHeader.assign(static_cast<size_t>(n), -1);
    size_t membership = 0;
    for (int b = 0; b < n; ++b) {
        for (int s : g.blocks[static_cast<size_t>(b)].succ) {
            if (!dominates(s, b)) continue;
            int li = g.loopOfHeader[static_cast<size_t>(s)];
            if (li < 0) {
                li = static_cast<int>(g.loops.size());
                g.loopOfHeader[static_cast<size_t>(s)] = li;
                FlowLoop l;
                l.header = s;
                g.loops.push_back(l);
            }
            g.loops[static_cast<size_t>(li)].latches.push_back(b);
        }
    }
    std::vector<int> mark(static_cast<size_t>(n), -1);
    for (size_t li = 0; li < g.loops.size(); ++li) {
        FlowLoop& l = g.loops[li];
        std::vector<int> stack;
        mark[static_cast<size_t>(l.header)] = static_cast<int>(li);
        l.body.push_back(l.header);
        for (int latch : l.latches) {
            if (mark[static_cast<size_t>(latch)] != static_cast<int>(li)) {
                mark[static_cast<size_t>(latch)] = static_cast<int>(li);
                l.body.push_back(latch);
                stack.push_back(latch);
            }
        }
        while (!stack.empty()) {
            int v = stack.back();
            stack.pop_back();
            for (int p : g.blocks[static_cast<size_t>(v)].pred) {
                if (mark[static_cast<size_t>(p)] == static_cast<int>(li) || !dominates(l.header, p)) continue;
                mark[static_cast<size_t>(p)] = static_cast<int>(li);
                l.body.push_back(p);
                stack.push_back(p);
            }
        }
        std::sort(l.body.begin(), l.body.end());
        membership += l.body.size();
        if (membership > kMaxLoopMembership) {
            error = "loops too deeply nested";
            return false;
        }
    }
    // Parents: the smallest other loop holding the header.
    for (size_t li = 0; li < g.loops.size(); ++li) {
        size_t best = 0;
        for (size_t lj = 0; lj < g.loops.size(); ++lj) {
            if (li == lj || g.loops[lj].body.size() <= g.loops[li].body.size()) continue;
            if (!g.InLoop(g.loops[li].header, static_cast<int>(lj))) continue;
            if (best == 0 || g.loops[lj].body.size() < best) {
                best = g.loops[lj].body.size();
                g.loops[li].parent = static_cast<int>(lj);
            }
        }
    }
    for (size_t li = 0; li < g.loops.size(); ++li)
        for (int v : g.loops[li].body) {
            int& cur = g.blocks[static_cast<size_t>(v)].loop;
            if (cur < 0 || g.loops[static_cast<size_t>(cur)].body.size() > g.loops[li].body.size()) cur = static_cast<int>(li);
        }
    return true;
}

std::vector<int> RegionPostDominators(const FlowGraph& g, int loop) {
    const int n = static_cast<int>(g.blocks.size());
    const int exitNode = n;
    const int header = loop >= 0 ? g.loops[static_cast<size_t>(loop)].header : -1;
    std::vector<std::vector<int>> rsucc(static_cast<size_t>(n + 1)), rpred(static_cast<size_t>(n + 1));
    auto edge = [&](int from, int to) {
        // Reversed: the walk starts at the exit.
        rsucc[static_cast<size_t>(to)].push_back(from);
        rpred[static_cast<size_t>(from)].push_back(to);
    };
    for (int b = 0; b < n; ++b) {
        const FlowBlock& fb = g.blocks[static_cast<size_t>(b)];
        if (!fb.reachable || !g.InLoop(b, loop)) continue;
        if (fb.succ.empty()) edge(b, exitNode);
        bool toExit = false;
        for (int s : fb.succ) {
            if (s == header || !g.InLoop(s, loop)) {
                toExit = true;
            } else {
                edge(b, s);
            }
        }
        if (toExit) edge(b, exitNode);
    }
    std::vector<int> ipdom = ImmediateDominators(n + 1, exitNode, rsucc, rpred);
    ipdom.resize(static_cast<size_t>(n));
    for (int& v : ipdom)
        if (v == exitNode) v = -1;
    return ipdom;
}

}  // namespace tarnel::as3

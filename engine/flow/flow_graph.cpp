/*
 * Builds the control-flow graph of one body of code and answers the structural questions a
 * structurer asks of it. BuildGraph runs in a fixed order: it splits instructions into blocks at
 * leaders, then links blocks by the kind of their last instruction and by handler ranges. It then
 * computes dominators over normal plus handler edges and flattens them into dominator-tree
 * intervals, and finally finds natural loops from back edges and nests them by size. Each step
 * reads what the one before filled in. The queries after it take the graph as const, follow only
 * normal successors, and several cap their work on large bodies.
 */
#include "engine/flow/flow_graph.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <unordered_set>

namespace tarnel::flow {

namespace {

size_t Z(int v) { return static_cast<size_t>(v); }

// Cooper-Harvey-Kennedy iteration over reverse postorder; -1 for the entry
// and for nodes the entry does not reach.
std::vector<int> ImmediateDominators(int n, int entry, const std::vector<std::vector<int>>& succ,
                                     const std::vector<std::vector<int>>& pred) {
    // Iterative depth-first search from the entry, so no recursion grows with the graph; state
    // marks nodes already pushed, and order receives each node once all its successors are done.
    std::vector<int> order; // postorder
    std::vector<int> state(Z(n), 0);
    std::vector<std::pair<int, size_t>> stack;
    stack.push_back({entry, 0});
    state[Z(entry)] = 1;
    while (!stack.empty()) {
        // The reference into stack is used only before the push below, which can reallocate the
        // vector.
        auto& [v, i] = stack.back();
        if (i < succ[Z(v)].size()) {
            int s = succ[Z(v)][i++];
            if (state[Z(s)] == 0) {
                state[Z(s)] = 1;
                stack.push_back({s, 0});
            }
        } else {
            order.push_back(v);
            stack.pop_back();
        }
    }
    std::vector<int> rpoNumber(Z(n), -1);
    // Reverse-postorder numbers: the entry gets 0, a node comes before its successors except along
    // back edges, and nodes the search never reached stay -1.
    for (size_t i = 0; i < order.size(); ++i) rpoNumber[Z(order[i])] = static_cast<int>(order.size() - 1 - i);
    std::vector<int> idom(Z(n), -1);
    // The entry is its own dominator while iterating, so intersect always stops there; it is set
    // back to -1 before returning.
    idom[Z(entry)] = entry;
    // Climbs the current dominator tree from both candidates, always moving the one with the
    // larger reverse-postorder number, until they meet at their nearest common dominator.
    auto intersect = [&](int a, int b) {
        while (a != b) {
            while (rpoNumber[Z(a)] > rpoNumber[Z(b)]) a = idom[Z(a)];
            while (rpoNumber[Z(b)] > rpoNumber[Z(a)]) b = idom[Z(b)];
        }
        return a;
    };
    bool changed = true;
    for (int round = 0; changed && round < n + 2; ++round) {
        changed = false;
        // Reverse postorder means predecessors on forward edges already have a dominator when a
        // node is visited; the n + 2 cap bounds the passes.
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            int b = *it;
            if (b == entry) continue;
            int nd = -1;
            for (int p : pred[Z(b)]) {
                // Predecessors not processed yet, or unreachable, are skipped; the first usable
                // one seeds nd.
                if (idom[Z(p)] == -1) continue;
                nd = nd == -1 ? p : intersect(p, nd);
            }
            if (nd != -1 && idom[Z(b)] != nd) {
                idom[Z(b)] = nd;
                changed = true;
            }
        }
    }
    idom[Z(entry)] = -1;
    return idom;
}

// Index of the instruction at offset, or -1.
int IndexAt(const std::vector<Instruction>& code, uint32_t offset) {
    // Binary search, so code must be sorted by offset; an offset inside an instruction or past the
    // end gives -1.
    auto it = std::lower_bound(code.begin(), code.end(), offset,
                               [](const Instruction& i, uint32_t off) { return i.offset < off; });
    if (it == code.end() || it->offset != offset) return -1;
    return static_cast<int>(it - code.begin());
}

void Blocks(const std::vector<Instruction>& code, const std::vector<HandlerRange>& handlers, Graph& g) {
    // The extra slot lets the loop mark the instruction after a final jump without a bounds check.
    std::vector<uint8_t> leader(code.size() + 1, 0);
    leader[0] = 1;
    // Only offsets that start an instruction become leaders; other targets are dropped here and
    // give no edge later.
    auto mark = [&](uint32_t off) {
        const int i = IndexAt(code, off);
        if (i >= 0) leader[Z(i)] = 1;
    };
    for (size_t i = 0; i < code.size(); ++i) {
        for (uint32_t t : code[i].targets) mark(t);
        if (code[i].kind != Kind::Fall) leader[i + 1] = 1;
    }
    for (const HandlerRange& h : handlers) {
        if (IndexAt(code, h.handler) < 0 || h.from >= h.to) continue;
        mark(h.from);
        // When from and to are instruction starts, each block then lies wholly inside or outside
        // the range; an end at the end of the code marks nothing.
        mark(h.to);
        mark(h.handler);
    }
    // Stops after kMaxBlocks + 1 blocks, enough for BuildGraph to see the overflow. Block ends are
    // filled in by BuildGraph.
    for (size_t i = 0; i < code.size() && g.blocks.size() <= kMaxBlocks; ++i) {
        if (!leader[i]) continue;
        Block b;
        b.first = static_cast<uint32_t>(i);
        b.offset = code[i].offset;
        g.blocks.push_back(b);
    }
}

void Edges(const std::vector<Instruction>& code, const std::vector<HandlerRange>& handlers, Graph& g) {
    const int n = static_cast<int>(g.blocks.size());
    for (int b = 0; b < n; ++b) {
        Block& fb = g.blocks[Z(b)];
        // Leaders are distinct indexes, so every block holds at least one instruction and end - 1
        // is its last.
        const Instruction& last = code[fb.end - 1];
        auto add = [&](uint32_t off) {
            int t = g.BlockAtOffset(off);
            if (t >= 0) fb.succ.push_back(t);
        };
        switch (last.kind) {
            case Kind::Branch:
                // Taken target first, then the next block: ShortCircuitChain reads succ[0] and
                // succ[1] in this order.
                if (!last.targets.empty()) add(last.targets[0]);
                if (b + 1 < n) fb.succ.push_back(b + 1);
                break;
            case Kind::Jump:
            case Kind::Switch:
                for (uint32_t t : last.targets) add(t);
                break;
            case Kind::End: break;
            case Kind::Fall:
                if (b + 1 < n) fb.succ.push_back(b + 1);
                break;
        }
    }
    // Predecessors are built once all successors exist, without duplicates: a Branch to the next
    // instruction lists the next block twice in succ but once in pred.
    for (int b = 0; b < n; ++b)
        for (int s : g.blocks[Z(b)].succ) {
            auto& p = g.blocks[Z(s)].pred;
            if (std::find(p.begin(), p.end(), b) == p.end()) p.push_back(b);
        }
    for (const HandlerRange& h : handlers) {
        const int target = IndexAt(code, h.handler) >= 0 ? g.BlockAtOffset(h.handler) : -1;
        if (target < 0 || h.from >= h.to) continue;
        // A block belongs to a range when its first offset lies in [from, to). Handler edges go to
        // handlers, not succ or pred; in this file only Dominators reads them.
        for (Block& fb : g.blocks)
            if (fb.offset >= h.from && fb.offset < h.to &&
                std::find(fb.handlers.begin(), fb.handlers.end(), target) == fb.handlers.end())
                fb.handlers.push_back(target);
    }
}

void Dominators(Graph& g) {
    const int n = static_cast<int>(g.blocks.size());
    std::vector<std::vector<int>> succ(Z(n)), pred(Z(n));
    for (int b = 0; b < n; ++b) {
        const Block& fb = g.blocks[Z(b)];
        for (int s : fb.succ) succ[Z(b)].push_back(s);
        // Handler edges count here, so a handler block is reachable when a block its ranges cover
        // is.
        for (int h : fb.handlers) succ[Z(b)].push_back(h);
    }
    for (int b = 0; b < n; ++b)
        for (int s : succ[Z(b)]) pred[Z(s)].push_back(b);
    g.idom = ImmediateDominators(n, 0, succ, pred);
    for (int b = 0; b < n; ++b) g.blocks[Z(b)].reachable = b == 0 || g.idom[Z(b)] >= 0;

    // Dominator-tree intervals answer "a dominates b" in constant time.
    std::vector<std::vector<int>> kids(Z(n));
    for (int b = 1; b < n; ++b)
        if (g.idom[Z(b)] >= 0) kids[Z(g.idom[Z(b)])].push_back(b);
    // Blocks outside the dominator tree keep -1, which makes Dominates false for them.
    g.domPre_.assign(Z(n), -1);
    g.domPost_.assign(Z(n), -1);
    int clock = 0;
    std::vector<std::pair<int, size_t>> st{{0, 0}};
    // One clock numbers both entries and exits, so a's interval contains b's exactly when a is b
    // or an ancestor of b; e.g. entry 0 with children 1 and 2 gets pre/post 0/5, child 1 gets 1/2
    // and child 2 gets 3/4.
    g.domPre_[0] = clock++;
    while (!st.empty()) {
        auto& [v, i] = st.back();
        if (i < kids[Z(v)].size()) {
            int k = kids[Z(v)][i++];
            g.domPre_[Z(k)] = clock++;
            st.push_back({k, 0});
        } else {
            g.domPost_[Z(v)] = clock++;
            st.pop_back();
        }
    }
}

// Natural loops: a normal edge to a block that dominates its source. The
// body is what reaches a latch backwards without passing the header.
bool Loops(Graph& g, std::string& error) {
    const int n = static_cast<int>(g.blocks.size());
    g.loopOfHeader.assign(Z(n), -1);
    for (int b = 0; b < n; ++b) {
        for (int s : g.blocks[Z(b)].succ) {
            // A block dominates itself, so a self-loop is a back edge too; handler edges never
            // make loops.
            if (!g.Dominates(s, b)) continue;
            int li = g.loopOfHeader[Z(s)];
            if (li < 0) {
                li = static_cast<int>(g.loops.size());
                g.loopOfHeader[Z(s)] = li;
                Loop l;
                l.header = s;
                g.loops.push_back(l);
            }
            g.loops[Z(li)].latches.push_back(b);
        }
    }
    // mark holds the id of the last loop that took a block, so it needs no clearing between loops.
    std::vector<int> mark(Z(n), -1);
    size_t membership = 0;
    for (size_t li = 0; li < g.loops.size(); ++li) {
        Loop& l = g.loops[li];
        const int id = static_cast<int>(li);
        std::vector<int> stack;
        mark[Z(l.header)] = id;
        l.body.push_back(l.header);
        for (int latch : l.latches) {
            if (mark[Z(latch)] == id) continue;
            mark[Z(latch)] = id;
            l.body.push_back(latch);
            stack.push_back(latch);
        }
        while (!stack.empty()) {
            int v = stack.back();
            stack.pop_back();
            for (int p : g.blocks[Z(v)].pred) {
                // The header is marked first, so the backward walk never passes it; predecessors
                // it does not dominate are left out.
                if (mark[Z(p)] == id || !g.Dominates(l.header, p)) continue;
                mark[Z(p)] = id;
                l.body.push_back(p);
                stack.push_back(p);
            }
        }
        std::sort(l.body.begin(), l.body.end());
        membership += l.body.size();
        // The summed body sizes grow with nesting depth; the cap turns a huge nest into an error
        // instead of memory use.
        if (membership > kMaxLoopMembership) {
            error = "loops too deeply nested";
            return false;
        }
    }
    // From the largest loop to the smallest, each block remembers the last
    // (smallest) loop holding it: that loop is the parent of a loop headed
    // there, and at the end each block's innermost loop. Natural loops with
    // different headers are nested or apart, so sizes order them.
    std::vector<size_t> order(g.loops.size());
    for (size_t li = 0; li < order.size(); ++li) order[li] = li;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return g.loops[a].body.size() > g.loops[b].body.size(); });
    for (size_t li : order) {
        Loop& l = g.loops[li];
        // At this point the header's loop is the smallest already-processed larger loop holding
        // it, or -1; e.g. an outer loop of 5 blocks is handled before an inner one of 2, which
        // takes it as parent and then claims its 2 blocks.
        l.parent = g.blocks[Z(l.header)].loop;
        for (int v : l.body) g.blocks[Z(v)].loop = static_cast<int>(li);
    }
    return true;
}

} // namespace

int Graph::BlockAtOffset(uint32_t offset) const {
    // Blocks are in code order; only an offset that starts a block is found, one inside a block
    // gives -1.
    auto it = std::lower_bound(blocks.begin(), blocks.end(), offset,
                               [](const Block& b, uint32_t off) { return b.offset < off; });
    if (it == blocks.end() || it->offset != offset) return -1;
    return static_cast<int>(it - blocks.begin());
}

bool Graph::InLoop(int block, int loop) const {
    // The whole body holds any block, even -1.
    if (loop < 0) return true;
    if (block < 0) return false;
    const auto& body = loops[Z(loop)].body;
    return std::binary_search(body.begin(), body.end(), block);
}

bool Graph::Dominates(int a, int b) const {
    if (a < 0 || b < 0 || Z(a) >= domPre_.size() || Z(b) >= domPre_.size()) return false;
    return domPre_[Z(a)] >= 0 && domPre_[Z(b)] >= 0 && domPre_[Z(a)] <= domPre_[Z(b)] &&
           domPost_[Z(b)] <= domPost_[Z(a)];
}

bool BuildGraph(const std::vector<Instruction>& code, const std::vector<HandlerRange>& handlers, Graph& g,
                std::string& error) {
    g = Graph{};
    if (code.empty()) {
        error = "empty code";
        return false;
    }
    Blocks(code, handlers, g);
    if (g.blocks.size() > kMaxBlocks) {
        error = "too many blocks";
        return false;
    }
    // Each block ends where the next begins, the last at the end of the code.
    for (size_t b = 0; b < g.blocks.size(); ++b)
        g.blocks[b].end = b + 1 < g.blocks.size() ? g.blocks[b + 1].first : static_cast<uint32_t>(code.size());
    Edges(code, handlers, g);
    Dominators(g);
    return Loops(g, error);
}

std::vector<int> RegionPostDominators(const Graph& g, int loop) {
    const int n = static_cast<int>(g.blocks.size());
    // Node n is a virtual exit, giving the reversed graph a single entry.
    const int exitNode = n;
    const int header = loop >= 0 ? g.loops[Z(loop)].header : -1;
    std::vector<std::vector<int>> rsucc(Z(n + 1)), rpred(Z(n + 1));
    auto edge = [&](int from, int to) {
        // Reversed: the walk starts at the exit.
        rsucc[Z(to)].push_back(from);
        rpred[Z(from)].push_back(to);
    };
    for (int b = 0; b < n; ++b) {
        const Block& fb = g.blocks[Z(b)];
        // Unreachable blocks and blocks outside the region take no part, so their post-dominator
        // stays -1.
        if (!fb.reachable || !g.InLoop(b, loop)) continue;
        if (fb.succ.empty()) edge(b, exitNode);
        bool toExit = false;
        for (int s : fb.succ) {
            // A continue to the header or a jump out of the region counts as leaving; toExit adds
            // that edge once.
            if (s == header || !g.InLoop(s, loop)) {
                toExit = true;
            } else {
                edge(b, s);
            }
        }
        if (toExit) edge(b, exitNode);
    }
    std::vector<int> ipdom = ImmediateDominators(n + 1, exitNode, rsucc, rpred);
    // Drops the exit's own slot; blocks whose nearest post-dominator is the exit get -1.
    ipdom.resize(Z(n));
    for (int& v : ipdom)
        if (v == exitNode) v = -1;
    return ipdom;
}

int CommonSuccessor(const Graph& g, int loop, int x, int y, size_t& steps, size_t limit) {
    if (x < 0 || y < 0) return -1;
    const int header = loop >= 0 ? g.loops[Z(loop)].header : -1;
    // Depth-first walk inside the region, never through the header; it fails once limit blocks are
    // seen.
    auto reach = [&](int start, std::vector<int>& seen) {
        std::unordered_set<int> marked{start};
        std::vector<int> work{start};
        seen.push_back(start);
        while (!work.empty() && seen.size() < limit) {
            int v = work.back();
            work.pop_back();
            // steps accumulates over both walks and is never reset here.
            ++steps;
            for (int s : g.blocks[Z(v)].succ) {
                if (s == header || !g.InLoop(s, loop) || !marked.insert(s).second) continue;
                seen.push_back(s);
                work.push_back(s);
            }
        }
        // Sorted for set_intersection. start is included, so if y reaches x the answer is x.
        std::sort(seen.begin(), seen.end());
        return seen.size() < limit;
    };
    std::vector<int> a, c;
    if (!reach(x, a) || !reach(y, c)) return -1;
    std::vector<int> both;
    std::set_intersection(a.begin(), a.end(), c.begin(), c.end(), std::back_inserter(both));
    // Blocks are numbered in code order.
    return both.empty() ? -1 : both.front();
}

std::vector<int> LoopExits(const Graph& g, int loop) {
    std::vector<int> out;
    for (int v : g.loops[Z(loop)].body)
        for (int s : g.blocks[Z(v)].succ)
            if (!g.InLoop(s, loop)) out.push_back(s);
    // Several body blocks leaving to one place give one exit; handler blocks are not exits here.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

int SwitchFollow(const Graph& g, int loop, int from, const std::vector<int>& arms, const Resolve& resolve,
                 const std::unordered_set<int>& stops, size_t& steps) {
    const int header = loop >= 0 ? g.loops[Z(loop)].header : -1;
    const std::unordered_set<int> starts(arms.begin(), arms.end());
    std::map<int, int> reachedBy;
    constexpr size_t kLimit = 4000;
    // Cases sharing one target are walked once.
    std::vector<int> distinct(arms.begin(), arms.end());
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    size_t total = 0; // all the walks together stay bounded on huge tables
    for (int t : distinct) {
        if (t < 0) continue;
        // Checked before each arm: past 200,000 steps in total the search gives up; each single
        // walk also stops at 4000 marked blocks.
        if (total > 50 * kLimit) return -1;
        std::unordered_set<int> marked{t};
        std::vector<int> work{t};
        // reachedBy counts the walks reaching each block; marked keeps one walk from counting a
        // block twice.
        ++reachedBy[t];
        while (!work.empty() && marked.size() < kLimit) {
            ++total;
            const int v = work.back();
            work.pop_back();
            ++steps;
            for (int raw : g.blocks[Z(v)].succ) {
                const int s = resolve(raw);
                if (s < 0 || s == header || !g.InLoop(s, loop) || stops.count(s) || !marked.insert(s).second) continue;
                ++reachedBy[s];
                if (!starts.count(s)) work.push_back(s); // another arm's code: that arm goes on from there
            }
        }
    }
    int best = -1;
    // The map iterates in block order. The follow must be reached by at least two walks and must
    // not be the switch block.
    for (const auto& [v, n] : reachedBy) {
        // An arm reached by the one before it is a fall-through, not the follow.
        if (n < 2 || v == from || (starts.count(v) && v != arms[0])) continue;
        if (best < 0 || v < best) best = v;
    }
    return best;
}

std::vector<ChainLink> ShortCircuitChain(const Graph& g, int from, int& taken, int& fall, const Resolve& resolve,
                                         const std::function<bool(int)>& isCondition, size_t limit) {
    std::vector<ChainLink> chain;
    // The arms of a condition block v: its taken and fall successors.
    auto arms = [&](int v, int& t, int& f) {
        // A Branch lists {taken, next}, so succ[0] is the taken arm and succ[1] the fall arm; a
        // missing one is passed to resolve as -1.
        const std::vector<int>& succ = g.blocks[Z(v)].succ;
        t = resolve(succ.empty() ? -1 : succ[0]);
        f = resolve(succ.size() < 2 ? -1 : succ[1]);
    };
    while (chain.size() < limit) {
        int t2 = -1, f2 = -1;
        // Only a condition laid out after the last link can join, so the chain moves forward in
        // code order.
        if (fall > from && isCondition(fall)) {
            arms(fall, t2, f2);
            // from moves on even when fall does not join, so the taken arm tried next must lie
            // after fall.
            from = fall;
            if (t2 == taken || f2 == taken) {
                // E.g. A: taken Body, fall B; B: taken Body, fall Else gives link {B, ||, not
                // negated}, and fall becomes Else.
                chain.push_back({fall, false, t2 != taken});
                fall = t2 == taken ? f2 : t2;
                continue;
            }
        }
        if (taken > from && isCondition(taken)) {
            arms(taken, t2, f2);
            from = taken;
            if (f2 == fall || t2 == fall) {
                // Negated when its taken arm is the one going to fall; its other arm becomes the
                // chain's taken arm.
                chain.push_back({taken, true, f2 != fall});
                taken = f2 == fall ? t2 : f2;
                continue;
            }
        }
        break;
    }
    return chain;
}

int RangeFollow(const Graph& g, uint32_t from, uint32_t to, const Resolve& resolve) {
    int best = -1;
    // Blocks are in code order: only those of the range are visited.
    auto first = std::lower_bound(g.blocks.begin(), g.blocks.end(), from,
                                  [](const Block& b, uint32_t off) { return b.offset < off; });
    // The range's blocks are contiguous from the first at or after from; only successors starting
    // outside [from, to) count, and the smallest resolved index wins.
    for (auto fb = first; fb != g.blocks.end() && fb->offset < to; ++fb) {
        for (int s : fb->succ) {
            const uint32_t off = g.blocks[Z(s)].offset;
            if (off >= from && off < to) continue;
            const int r = resolve(s);
            if (r >= 0 && (best < 0 || r < best)) best = r;
        }
    }
    return best;
}

} // namespace tarnel::flow

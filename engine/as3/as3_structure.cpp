/*
 * Builds the statement tree of one method body from its flow graph. A Structurer walks blocks from
 * block 0 and translates each one through TranslateBlock against a simulated stack state. When it
 * reaches the first block of a try range, a loop, a conditional branch or a switch, it emits that
 * whole construct and goes on at the construct's exit. A stack of frames for the open loops and
 * switches turns jumps to their targets into break and continue statements. Per-block emit counts,
 * a nesting depth and the context's step budget bound the work. When any of them runs out, a
 * comment statement marks the place and a problem is recorded.
 */
#include "engine/as3/as3_structure.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>
#include <map>

#include "engine/as3/abc_names.h"
#include "engine/as3/as3_opcode_values.h"

namespace tarnel::as3 {

namespace {

// The emit functions return the next block to walk. They return kEnded when no path goes on, and
// -1 means no block, so the two must differ.
constexpr int kEnded = -2;       // control does not go on after the construct
// Counted by EmitSeq: each nested sequence (branch, loop body, case, handler) adds one level.
constexpr int kMaxNesting = 120; // nested constructs before the body is cut
// Code reached by paths that never merge is translated again on each path. A block translated more
// than this many times across the whole method means a jump the structuring cannot express.
constexpr int kMaxEmitsPerBlock = 8;

// One open loop (isLoop) or switch (isLoop false, continueTarget -1). Jumps to its targets print
// as continue or break. The label is filled in only when an inner frame forces one, and it is read
// back before the frame is popped.
struct Frame {
    bool isLoop = true;
    int continueTarget = -1;
    int breakTarget = -1;
    std::string label;
    int header = -1; // a loop whose update does nothing: a jump to the header is a continue too
};

// The exception entries that share one [from, to) offset range. They become a single try with
// several catches. done is set by EmitTry, so TryGroupAt skips the group when the walk comes back
// to the same start block.
struct TryGroup {
    // Code offsets, compared with block offsets as a half-open range.
    uint32_t from = 0, to = 0;
    std::vector<uint32_t> entries; // indexes into graph.exceptions
    bool done = false;
};

// What TestingHeader found: the test, its resolved targets, and the state after the test, whose
// stack is back at its entry depth.
struct HeaderCondition {
    ExprPtr cond;
    int taken = -1, fall = -1;
    SimState state;
};

class Structurer {
public:
    // The setup order matters. IsEmptyJump reads handlerBlock_ and groups_, so both are filled
    // before empty_. FindFinally needs the groups too. Exceptions with the same range join one
    // group in first-seen order.
    explicit Structurer(BodyContext& ctx) : ctx_(ctx), g_(ctx.graph) {
        const size_t n = g_.blocks.size();
        emitCount_.assign(n, 0);
        handlerBlock_.assign(n, 0);
        for (const FlowException& fe : g_.exceptions) {
            handlerBlock_[static_cast<size_t>(fe.target)] = 1;
            auto it = std::find_if(groups_.begin(), groups_.end(),
                                   [&](const TryGroup& t) { return t.from == fe.from && t.to == fe.to; });
            if (it == groups_.end()) {
                groups_.push_back({fe.from, fe.to, {}, false});
                it = groups_.end() - 1;
            }
            // fe refers into g_.exceptions, so the pointer difference is its index there.
            it->entries.push_back(static_cast<uint32_t>(&fe - g_.exceptions.data()));
        }
        empty_.assign(n, 0);
        for (size_t b = 0; b < n; ++b) empty_[b] = IsEmptyJump(static_cast<int>(b)) ? 1 : 0;
        openLoops_.assign(g_.loops.size(), 0);
        for (const TryGroup& t : groups_) {
            FinallyShape f;
            // Records each finally entry, so that ThroughFinally can recognise a jump into the
            // finally code from anywhere in the body.
            if (FindFinally(t, f)) finallyDispatch_[f.body] = f.dispatch;
        }
    }

    StmtList Run() {
        StmtList out;
        SimState st;
        EmitSeq(0, -1, st, out, false);
        return out;
    }

private:
    // Counts groups already emitted as well.
    bool IsTryStart(int b) const {
        for (const TryGroup& t : groups_)
            if (t.from == g_.blocks[static_cast<size_t>(b)].offset) return true;
        return false;
    }
    // A block counts as empty only when it has one successor and holds nothing but the listed
    // opcodes. Loop headers, handler entries and try starts never count, because skipping them
    // would lose the construct they begin.
    bool IsEmptyJump(int b) const {
        const FlowBlock& fb = g_.blocks[static_cast<size_t>(b)];
        if (g_.loopOfHeader[static_cast<size_t>(b)] >= 0 || handlerBlock_[static_cast<size_t>(b)] || IsTryStart(b) ||
            fb.succ.size() != 1)
            return false;
        for (uint32_t i = fb.first; i < fb.end; ++i) {
            uint8_t o = g_.code[i].opcode;
            if (o != op::Label && o != op::Nop && o != op::Jump && o != 0xEF && o != 0xF0 && o != 0xF1) return false;
        }
        return true;
    }
    // Skips blocks that only jump on.
    int R(int b) const {
        for (int hops = 0; b >= 0 && hops < 64 && empty_[static_cast<size_t>(b)]; ++hops)
            b = g_.blocks[static_cast<size_t>(b)].succ[0];
        return b;
    }
    // The post-dominators of a loop region are computed on first use and then cached by the loop
    // index.
    const std::vector<int>& PostDoms(int loop) {
        auto it = pdoms_.find(loop);
        if (it == pdoms_.end()) it = pdoms_.emplace(loop, RegionPostDominators(g_, loop)).first;
        return it->second;
    }
    // The nearest post-dominator of b inside its own loop region, resolved past empty blocks.
    // Callers treat a negative result as no merge and look further.
    int Merge(int b) {
        const int loop = g_.blocks[static_cast<size_t>(b)].loop;
        return R(PostDoms(loop)[static_cast<size_t>(b)]);
    }
    bool OverBudget() const { return ctx_.steps > ctx_.stepBudget; }

    void Cut(StmtList& out, const std::string& why) {
        ctx_.Problem(why);
        out.push_back(CommentStmt("decompilation stopped here: " + why));
    }

    // Searches from the innermost frame outwards; the first frame for which b is a continue or
    // break target decides. An unlabelled statement would leave a nearer frame instead in two
    // cases: any nearer frame for a break (a switch catches break too), or only a nearer loop for
    // a continue. In either case the target frame gets a label. Example: frames [loop, switch] and
    // a jump to the loop's exit give break loop1.
    bool BreakOrContinue(int b, StmtList& out) {
        for (size_t i = frames_.size(); i-- > 0;) {
            Frame& f = frames_[i];
            const bool isContinue = f.isLoop && (b == f.continueTarget || b == f.header);
            const bool isBreak = b == f.breakTarget;
            if (!isContinue && !isBreak) continue;
            bool inner = false; // a nearer frame that an unlabelled statement would leave instead
            for (size_t j = i + 1; j < frames_.size(); ++j)
                if (isBreak || frames_[j].isLoop) inner = true;
            Stmt s;
            s.kind = isContinue ? StmtKind::Continue : StmtKind::Break;
            if (inner) {
                if (f.label.empty()) f.label = "loop" + std::to_string(++labelCount_);
                s.text = f.label;
            }
            out.push_back(std::move(s));
            return true;
        }
        return false;
    }

    // A place that an open loop continues at or breaks to (those print as continue and break).
    bool IsLoopTarget(int b) const {
        for (const Frame& f : frames_)
            if (R(f.continueTarget) == b || R(f.breakTarget) == b || R(f.header) == b) return true;
        return false;
    }

    // Among the groups not yet emitted that start at b's offset, picks the widest one. The outer
    // try is then emitted first, and an inner group with the same start is found when its body is
    // walked from the same block.
    int TryGroupAt(int b) const {
        int best = -1;
        for (size_t i = 0; i < groups_.size(); ++i) {
            const TryGroup& t = groups_[i];
            if (t.done || t.from != g_.blocks[static_cast<size_t>(b)].offset) continue;
            if (best < 0 || t.to > groups_[static_cast<size_t>(best)].to) best = static_cast<int>(i);
        }
        return best;
    }

    // Whether the try range holds every block of the loop headed by b.
    bool TryHoldsLoop(int group, int loop) const {
        const TryGroup& t = groups_[static_cast<size_t>(group)];
        for (int v : g_.loops[static_cast<size_t>(loop)].body) {
            uint32_t off = g_.blocks[static_cast<size_t>(v)].offset;
            if (off < t.from || off >= t.to) return false;
        }
        return true;
    }

    // Returns whether control reached follow.
    bool EmitSeq(int b, int follow, SimState& st, StmtList& out, bool first) {
        if (++nesting_ > kMaxNesting) {
            --nesting_;
            Cut(out, "nesting too deep");
            return false;
        }
        bool arrived = EmitSeqInner(b, R(follow), st, out, first);
        --nesting_;
        return arrived;
    }

    // Each pass first resolves the block, then stops at follow and turns jumps to open targets
    // into break or continue. It then emits, in that order of preference, a try, a loop, or a
    // plain block.
    bool EmitSeqInner(int b, int follow, SimState& st, StmtList& out, bool first) {
        for (;;) {
            b = R(b);
            if (b < 0) return false;
            if (!first && b == follow) return true;
            // Checked after follow, so a follow that is also a loop target ends the sequence
            // without a break.
            if (!first && BreakOrContinue(b, out)) return false;
            first = false;
            if (OverBudget()) {
                Cut(out, "step budget used up");
                return false;
            }
            const int group = TryGroupAt(b);
            const int loop = g_.loopOfHeader[static_cast<size_t>(b)];
            // openLoops_ keeps EmitLoop from being entered again when the body walk starts at the
            // header of the loop being emitted.
            const bool loopHere = loop >= 0 && !openLoops_[static_cast<size_t>(loop)];
            // A try that starts at a loop header comes first only if it covers the whole loop.
            // Otherwise the loop is emitted, and the same try is found again at that block inside
            // the body, where loopHere is false.
            if (group >= 0 && (!loopHere || TryHoldsLoop(group, loop))) {
                b = EmitTry(group, b, st, out);
                if (b == kEnded) return false;
                if (b == follow) return true;
                first = true; // the try's follow may itself be a loop or another try
                if (BreakOrContinue(b, out)) return false;
                continue;
            }
            if (loopHere) {
                b = EmitLoop(loop, st, out);
                if (b == kEnded || b < 0) return false;
                if (b == follow) return true;
                if (BreakOrContinue(b, out)) return false;
                first = true;
                continue;
            }
            // The count is per block for the whole method, not per sequence.
            if (++emitCount_[static_cast<size_t>(b)] > kMaxEmitsPerBlock) {
                Cut(out, "unstructured jump");
                return false;
            }
            BlockExit ex = TranslateBlock(ctx_, b, st, out);
            switch (ex.kind) {
                case BlockExit::Kind::Return:
                case BlockExit::Kind::Throw: return false;
                case BlockExit::Kind::Fall:
                case BlockExit::Kind::Jump:
                    b = ex.taken;
                    // A jump into finally code with a return index on the stack may end here as a
                    // return printed at the jump site.
                    if (ThroughFinally(b, st, out)) return false;
                    break;
                // follow is passed as enclosing, so branches with no nearer merge stop at the end
                // of this sequence.
                case BlockExit::Kind::Cond: b = EmitIf(b, ex, st, out, follow); break;
                case BlockExit::Kind::Switch: b = EmitSwitch(b, ex, st, out, follow); break;
            }
            if (b == kEnded) return false;
        }
    }

    // A block that only computes a branch condition from nothing on the stack.
    bool ConditionOnly(int b, const SimState& st, ExprPtr& cond, int& taken, int& fall) {
        if (b < 0 || g_.blocks[static_cast<size_t>(b)].pred.size() != 1 ||
            g_.loopOfHeader[static_cast<size_t>(b)] >= 0 || IsTryStart(b) || handlerBlock_[static_cast<size_t>(b)])
            return false;
        SimState s = st;
        StmtList scratch;
        BlockExit ex = TranslateBlock(ctx_, b, s, scratch);
        if (ex.kind != BlockExit::Kind::Cond || !scratch.empty() || s.stack.size() != st.stack.size()) return false;
        for (size_t i = 0; i < s.stack.size(); ++i)
            if (!SameValue(s.stack[i], st.stack[i])) return false;
        cond = ex.value;
        taken = R(ex.taken);
        fall = R(ex.fall);
        return true;
    }

    // Folds chains of condition-only blocks into one && / || condition.
    // Only blocks laid out after the test join it: a loop's body above its
    // bottom test stays the body.
    void AbsorbChain(int from, ExprPtr& cond, int& taken, int& fall, const SimState& st) {
        // Conditions found by the predicate are kept by block, so the fold uses the same
        // expressions the chain was judged on.
        std::map<int, ExprPtr> conds;
        auto isCondition = [&](int v) {
            ExprPtr c;
            int t = -1, f = -1;
            if (!ConditionOnly(v, st, c, t, f)) return false;
            conds[v] = c;
            return true;
        };
        const auto chain = tarnel::flow::ShortCircuitChain(
            g_, from, taken, fall, [this](int v) { return R(v); }, isCondition);
        for (const tarnel::flow::ChainLink& l : chain) {
            const ExprPtr& c = conds[l.block];
            // Each link joins the condition built so far with && or ||, negated when the link asks
            // for it. Example: tests a then b with andJoin give a && b.
            cond = MakeBinary(l.andJoin ? "&&" : "||", cond, l.negated ? Negate(c) : c, "Boolean");
        }
    }

    // Joins the states of two branches that both reach the merge point;
    // values that differ become cond ? taken : fall.
    SimState Join(const SimState& t, const SimState& f, const ExprPtr& cond) {
        SimState r = f;
        const size_t n = std::min(t.stack.size(), f.stack.size());
        if (t.stack.size() != f.stack.size()) {
            ctx_.Problem("branches join with different stack depths");
            r.stack.resize(n);
        }
        for (size_t i = 0; i < n; ++i)
            if (!SameValue(t.stack[i], f.stack[i])) r.stack[i] = MakeConditional(cond, t.stack[i], f.stack[i]);
        for (const auto& d : t.declared) r.declared.insert(d);
        r.declaredSlots.insert(t.declaredSlots.begin(), t.declaredSlots.end());
        for (const auto& s : t.specialRegisters) r.specialRegisters.insert(s);
        // A value counts as held by a name after the join only where both paths stored it.
        for (auto it = r.placed.begin(); it != r.placed.end();) {
            auto other = t.placed.find(it->first);
            it = other != t.placed.end() && other->second == it->second ? std::next(it) : r.placed.erase(it);
        }
        return r;
    }

    // Only names and slots move across. The state after a construct then knows what the other path
    // declared, even when that path did not arrive.
    static void JoinDeclarations(SimState& into, const SimState& from) {
        for (const auto& d : from.declared) into.declared.insert(d);
        into.declaredSlots.insert(from.declaredSlots.begin(), from.declaredSlots.end());
    }

    // Where two branches meet again when one of them may leave (break, return).
    int CommonSuccessor(int b, int x, int y) {
        return R(tarnel::flow::CommonSuccessor(g_, g_.blocks[static_cast<size_t>(b)].loop, x, y, ctx_.steps));
    }

    // enclosing: where the sequence around the if goes on; branches that get
    // there stop there when they meet nowhere closer (no copy of that code in each).
    int EmitIf(int b, const BlockExit& ex, SimState& st, StmtList& out, int enclosing = -1) {
        ExprPtr cond = ex.value;
        int taken = R(ex.taken), fall = R(ex.fall);
        AbsorbChain(b, cond, taken, fall, st);
        int m = Merge(b);
        if (m < 0) m = CommonSuccessor(b, taken, fall);
        if (m < 0 && enclosing >= 0 && !IsLoopTarget(enclosing)) m = enclosing;
        if (taken == fall) {
            if (HasEffect(cond)) out.push_back(ExprStmt(cond));
            return taken;
        }
        SimState ts = st, fs = st;
        StmtList tOut, fOut;
        // A jump block that leads to the loop's continue target is a continue,
        // even where the other branch runs on to the same place.
        auto explicitContinue = [&](int raw, int resolved) {
            return resolved == m && raw != m && raw >= 0 && !frames_.empty() && frames_.back().isLoop &&
                   frames_.back().continueTarget == m;
        };
        auto branch = [&](int raw, int resolved, SimState& bs, StmtList& bout) {
            if (explicitContinue(raw, resolved)) {
                Stmt c;
                c.kind = StmtKind::Continue;
                bout.push_back(std::move(c));
                return false;
            }
            return EmitSeq(resolved, m, bs, bout, false);
        };
        // The fall branch is translated first, then the taken branch; each works on its own copy
        // of the state.
        const bool fArrived = branch(ex.fall, fall, fs, fOut);
        const bool tArrived = branch(ex.taken, taken, ts, tOut);
        bool valueJoin = false;
        // The branches left different stack values, so the if builds a value (cond ? a : b)
        // carried on by Join. The condition is then not printed as a bare statement below.
        if (tArrived && fArrived) {
            valueJoin = ts.stack.size() != fs.stack.size() ||
                        !std::equal(ts.stack.begin(), ts.stack.end(), fs.stack.begin(),
                                    [](const ExprPtr& x, const ExprPtr& y) { return SameValue(x, y); });
            st = Join(ts, fs, cond);
        } else if (tArrived) {
            st = ts;
            JoinDeclarations(st, fs);
        } else {
            st = fs;
            JoinDeclarations(st, ts);
        }
        // A for-in whose body always leaves never branches back: still a for-in.
        const ExprPtr hasNext =
            cond->role == ExprRole::HasNext ? cond
            : cond->kind == ExprKind::Unary && cond->text == "!" && cond->parts[0]->role == ExprRole::HasNext
                ? cond->parts[0]
                : nullptr;
        // The loop body is the branch that runs when the hasNext test holds. That is tOut for
        // hasNext itself and fOut for !hasNext. A body that reaches m does not loop back, so it
        // gets a trailing break.
        if (hasNext) {
            StmtList& loopBody = hasNext == cond ? tOut : fOut;
            StmtList& rest = hasNext == cond ? fOut : tOut;
            const bool bodyArrives = hasNext == cond ? tArrived : fArrived;
            Stmt loop;
            loop.kind = StmtKind::While;
            loop.expr = hasNext;
            loop.body = loopBody;
            if (bodyArrives) {
                Stmt leave;
                leave.kind = StmtKind::Break;
                loop.body.push_back(leave);
            }
            // MakeForIn changes neither loop nor out when it fails. Since loop.body was copied,
            // the if below then still has both branch lists intact.
            if (EndsAbruptly(loop.body) && MakeForIn(loop, out)) {
                out.push_back(std::move(loop));
                for (Stmt& r : rest) out.push_back(std::move(r));
                if (!tArrived && !fArrived) return kEnded;
                return m;
            }
        }
        if (!tOut.empty() || !fOut.empty()) {
            Stmt s;
            s.kind = StmtKind::If;
            // Printed as if (!cond), so the fall-through code reads first, as it is laid out.
            s.expr = Negate(cond);
            s.body = std::move(fOut);
            s.elseBody = std::move(tOut);
            out.push_back(std::move(s));
        } else if (!valueJoin && HasEffect(cond)) {
            out.push_back(ExprStmt(cond));
        }
        if (!tArrived && !fArrived) return kEnded;
        return m;
    }

    // The loop condition when the header only tests (while form).
    bool TestingHeader(int h, int loop, const SimState& st, HeaderCondition& hc) {
        SimState s = st;
        StmtList scratch;
        int v = h;
        // The test may be a value shape (a && b) over a few blocks before its branch.
        for (int k = 0; k < 8; ++k) {
            BlockExit ex = TranslateBlock(ctx_, v, s, scratch);
            if (ex.kind != BlockExit::Kind::Cond || !scratch.empty() || s.stack.size() < st.stack.size()) return false;
            if (s.stack.size() == st.stack.size()) {
                hc.cond = ex.value;
                hc.taken = R(ex.taken);
                hc.fall = R(ex.fall);
                AbsorbChain(v, hc.cond, hc.taken, hc.fall, s);
                hc.state = std::move(s);
                return true;
            }
            const int next = EmitIf(v, ex, s, scratch);
            if (next < 0 || next == h || !scratch.empty() || !g_.InLoop(next, loop)) return false;
            v = next;
        }
        return false;
    }

    // The exit a loop's break goes to: the first after the header in code order.
    int ChooseExit(int loop) {
        const uint32_t headerOffset = g_.blocks[static_cast<size_t>(g_.loops[static_cast<size_t>(loop)].header)].offset;
        int best = -1, fallback = -1;
        for (int s : tarnel::flow::LoopExits(g_, loop)) {
            int r = R(s);
            if (r < 0 || g_.InLoop(r, loop)) continue;
            uint32_t off = g_.blocks[static_cast<size_t>(r)].offset;
            if (off > headerOffset && (best < 0 || off < g_.blocks[static_cast<size_t>(best)].offset)) best = r;
            if (fallback < 0 || off < g_.blocks[static_cast<size_t>(fallback)].offset) fallback = r;
        }
        return best >= 0 ? best : fallback;
    }

    // Nested loops are skipped, because an unlabelled continue inside them is theirs. A switch is
    // searched, because its continue reaches the enclosing loop.
    static bool HasOwnContinue(const StmtList& list) {
        for (const Stmt& s : list) {
            if (s.kind == StmtKind::Continue && s.text.empty()) return true;
            if (s.kind == StmtKind::While || s.kind == StmtKind::DoWhile || s.kind == StmtKind::For ||
                s.kind == StmtKind::ForIn || s.kind == StmtKind::ForEach)
                continue;
            if (HasOwnContinue(s.body) || HasOwnContinue(s.elseBody) || HasOwnContinue(s.finallyBody)) return true;
            for (const SwitchCase& c : s.cases)
                if (HasOwnContinue(c.body)) return true;
            for (const CatchClause& c : s.catches)
                if (HasOwnContinue(c.body)) return true;
        }
        return false;
    }

    // while (true) { ...; if (c) break; } is do { ... } while (!c) when no
    // continue goes to the top (a do-while's continue would run the test).
    static void BottomTestToDoWhile(Stmt& loop) {
        // ...; if (c) { continue; } break; is ...; if (!c) break;
        StmtList& b = loop.body;
        if (b.size() >= 3 && b.back().kind == StmtKind::Break && b.back().text.empty() &&
            b[b.size() - 2].kind == StmtKind::If && b[b.size() - 2].elseBody.empty() &&
            b[b.size() - 2].body.size() == 1 && b[b.size() - 2].body[0].kind == StmtKind::Continue &&
            b[b.size() - 2].body[0].text.empty()) {
            b.pop_back();
            Stmt& test = b.back();
            test.expr = Negate(test.expr);
            test.body[0].kind = StmtKind::Break;
        }
        // A continue to this loop, labelled or not, would run the do-while test instead of going
        // to the top, so such bodies stay while (true).
        if (loop.body.size() < 2 || HasOwnContinue(loop.body) || HasLabelledContinue(loop.body, loop.label)) return;
        const Stmt& last = loop.body.back();
        if (last.kind != StmtKind::If || !last.elseBody.empty() || last.body.size() != 1 ||
            last.body[0].kind != StmtKind::Break || (!last.body[0].text.empty() && last.body[0].text != loop.label))
            return;
        ExprPtr leave = last.expr;
        loop.body.pop_back();
        loop.kind = StmtKind::DoWhile;
        loop.expr = Negate(leave);
        // The label stays only while something still names it.
        if (!loop.label.empty() && !NamesLabel(loop.body, loop.label)) loop.label.clear();
    }

    // Searches every depth, nested loops included, because a labelled continue can reach an outer
    // loop from anywhere. An empty label never matches.
    static bool HasLabelledContinue(const StmtList& list, const std::string& label) {
        if (label.empty()) return false;
        for (const Stmt& s : list) {
            if (s.kind == StmtKind::Continue && s.text == label) return true;
            if (HasLabelledContinue(s.body, label) || HasLabelledContinue(s.elseBody, label) ||
                HasLabelledContinue(s.finallyBody, label))
                return true;
            for (const SwitchCase& c : s.cases)
                if (HasLabelledContinue(c.body, label)) return true;
            for (const CatchClause& c : s.catches)
                if (HasLabelledContinue(c.body, label)) return true;
        }
        return false;
    }

    // Any break or continue naming the label, at any depth.
    static bool NamesLabel(const StmtList& list, const std::string& label) {
        for (const Stmt& s : list) {
            if ((s.kind == StmtKind::Continue || s.kind == StmtKind::Break) && s.text == label) return true;
            if (NamesLabel(s.body, label) || NamesLabel(s.elseBody, label) || NamesLabel(s.finallyBody, label))
                return true;
            for (const SwitchCase& c : s.cases)
                if (NamesLabel(c.body, label)) return true;
            for (const CatchClause& c : s.catches)
                if (NamesLabel(c.body, label)) return true;
        }
        return false;
    }

    // Runs a block on a copy of the state for a look ahead: the stack is
    // filled up to the block's entry depth, and what goes wrong is not the
    // body's problem.
    BlockExit ProbeBlock(int b, const SimState& st) {
        SimState probe = st;
        const int depth = g_.entryDepth[static_cast<size_t>(b)];
        while (depth >= 0 && probe.stack.size() < static_cast<size_t>(depth) && probe.stack.size() < 4096)
            probe.stack.insert(probe.stack.begin(), MakeLeaf("undefined"));
        const bool incomplete = ctx_.incomplete;
        const std::string firstProblem = ctx_.firstProblem;
        StmtList scratch;
        BlockExit ex = TranslateBlock(ctx_, b, probe, scratch);
        ctx_.incomplete = incomplete;
        ctx_.firstProblem = firstProblem;
        return ex;
    }

    // The value a statement stores into register r, when it is such a statement.
    static ExprPtr StoredValue(const Stmt& s, int64_t r) {
        if (s.reg != r) return nullptr;
        if (s.kind == StmtKind::Var) return s.expr;
        if (s.kind == StmtKind::Expression && s.expr && s.expr->kind == ExprKind::Assign && s.expr->text == "=")
            return s.expr->parts[1];
        return nullptr;
    }

    // Takes back the statement (among the last few) that stored register r.
    ExprPtr TakeStored(StmtList& out, int64_t r) {
        for (size_t k = out.size(), seen = 0; k-- > 0 && seen < 4; ++seen) {
            ExprPtr v = StoredValue(out[k], r);
            if (v) {
                out.erase(out.begin() + static_cast<std::ptrdiff_t>(k));
                return v;
            }
        }
        return nullptr;
    }

    // Needs a hasNext test and a first body statement that stores nextname (giving for-in) or
    // nextvalue (giving for each). The variable text is "var name:type" for a Var, else the
    // printed target. Every early false comes before loop or out is changed. cond->number and
    // cond->number2 are the object and index registers. Their stores just before the loop are
    // taken out of out, and the object's value becomes the loop subject.
    bool MakeForIn(Stmt& loop, StmtList& out) {
        const ExprPtr& cond = loop.expr;
        if (!cond || cond->role != ExprRole::HasNext || loop.body.empty()) return false;
        const Stmt& first = loop.body[0];
        ExprPtr value;
        std::string variable;
        if (first.kind == StmtKind::Var) {
            value = first.expr;
            variable = "var " + first.text + ":" + first.type;
        } else if (first.kind == StmtKind::Expression && first.expr && first.expr->kind == ExprKind::Assign &&
                   first.expr->text == "=") {
            value = first.expr->parts[1];
            variable = PrintExpr(first.expr->parts[0]);
            // copy = variable = nextvalue(...): the copy is a register kept for the completion value of script code.
            if (value->kind == ExprKind::Assign && value->text == "=" &&
                first.expr->parts[0]->role == ExprRole::Register) {
                variable = PrintExpr(value->parts[0]);
                value = value->parts[1];
            }
        }
        if (!value || (value->role != ExprRole::NextName && value->role != ExprRole::NextValue)) return false;
        loop.kind = value->role == ExprRole::NextName ? StmtKind::ForIn : StmtKind::ForEach;
        loop.text = variable;
        loop.body.erase(loop.body.begin());
        // Copies of the same value kept for the completion value of script code.
        while (!loop.body.empty()) {
            const Stmt& next = loop.body.front();
            const bool copy = next.kind == StmtKind::Expression && next.expr &&
                              (SameValue(next.expr, value) ||
                               (next.expr->kind == ExprKind::Assign && SameValue(next.expr->parts[1], value)));
            const bool var = next.kind == StmtKind::Var && SameValue(next.expr, value);
            if (!copy && !var) break;
            loop.body.erase(loop.body.begin());
        }
        ExprPtr collection = TakeStored(out, cond->number);
        ExprPtr index = TakeStored(out, cond->number2);
        (void)index;
        if (!collection && cond->parts.size() > 1) collection = cond->parts[1];
        // Falls back to the test's second part, then to the register itself.
        loop.expr = collection ? collection : RegisterExpr(ctx_, static_cast<uint32_t>(cond->number));
        return true;
    }

    // while (c) { ...; i++; } after an assignment to i reads as a for loop.
    void MakeFor(Stmt& loop, StmtList& out, std::vector<ExprPtr> update) {
        if (update.empty()) {
            if (loop.body.empty() || HasOwnContinue(loop.body)) return;
            const Stmt& last = loop.body.back();
            if (last.kind != StmtKind::Expression ||
                (last.reg < 0 && !(last.expr && last.expr->kind == ExprKind::Postfix)))
                return;
            std::string updated = last.expr->kind == ExprKind::Postfix  ? PrintExpr(last.expr->parts[0])
                                  : last.expr->kind == ExprKind::Assign ? PrintExpr(last.expr->parts[0])
                                                                        : std::string();
            if (updated.empty() || out.empty()) return;
            const Stmt& before = out.back();
            std::string initName =
                before.kind == StmtKind::Var ? before.text
                : before.kind == StmtKind::Expression && before.expr && before.expr->kind == ExprKind::Assign
                    ? PrintExpr(before.expr->parts[0])
                    : std::string();
            if (initName != updated || PrintExpr(loop.expr).find(updated) == std::string::npos) return;
            update.push_back(last.expr);
            loop.body.pop_back();
        }
        loop.kind = StmtKind::For;
        loop.update = std::move(update);
        if (!out.empty()) {
            const Stmt& before = out.back();
            std::string initName =
                before.kind == StmtKind::Var ? before.text
                : before.kind == StmtKind::Expression && before.expr && before.expr->kind == ExprKind::Assign
                    ? PrintExpr(before.expr->parts[0])
                    : std::string();
            std::string updateText;
            for (const ExprPtr& u : loop.update) updateText += PrintExpr(u) + ";";
            // The statement before the loop becomes the init only when its name appears in the
            // printed updates.
            if (!initName.empty() && updateText.find(initName) != std::string::npos) {
                loop.init.push_back(out.back());
                out.pop_back();
            }
        }
    }

    // Marks the loop open while it is emitted. There are three forms. The while form needs a
    // header that only tests, with one target inside the loop and one outside. The do-while form
    // needs a latch that tests and leaves. Otherwise the loop is while (true) with a chosen exit.
    // Returns the exit, or kEnded when there is none.
    int EmitLoop(int loop, SimState& st, StmtList& out) {
        const FlowLoop& l = g_.loops[static_cast<size_t>(loop)];
        const int h = l.header;
        openLoops_[static_cast<size_t>(loop)] = 1;
        Stmt s;
        int exitTarget = -1;
        HeaderCondition hc;
        const bool whileForm = TestingHeader(h, loop, st, hc) &&
                               (g_.InLoop(hc.taken, loop) != g_.InLoop(hc.fall, loop)) && hc.taken != h && hc.fall != h;
        // A header emitted too often falls through to the latch-based forms.
        if (whileForm && ++emitCount_[static_cast<size_t>(h)] <= kMaxEmitsPerBlock) {
            const bool takenInside = g_.InLoop(hc.taken, loop);
            const int inside = takenInside ? hc.taken : hc.fall;
            exitTarget = takenInside ? hc.fall : hc.taken;
            // A single latch that only updates, reached by continue as well: the update of a for loop.
            int update = -1;
            if (l.latches.size() == 1) {
                const int latch = l.latches[0];
                // The update latch: not the header and not the body start, reached from at least
                // two places (body end and continue), an empty stack at entry, and a single
                // successor.
                if (latch != h && latch != inside && g_.blocks[static_cast<size_t>(latch)].pred.size() >= 2 &&
                    g_.entryDepth[static_cast<size_t>(latch)] == 0 &&
                    g_.blocks[static_cast<size_t>(latch)].succ.size() == 1)
                    update = latch;
            }
            int plainHeader = -1;
            if (update >= 0) {
                SimState probe = hc.state;
                StmtList scratch;
                TranslateBlock(ctx_, update, probe, scratch);
                // The update writes no statements, so a jump straight to the header also counts as
                // a continue.
                if (scratch.empty()) plainHeader = h;
            }
            frames_.push_back({true, update >= 0 ? update : h, exitTarget, {}, plainHeader});
            SimState bs = hc.state;
            EmitSeq(inside, update >= 0 ? update : h, bs, s.body, false);
            std::vector<ExprPtr> updates;
            bool updateOk = update >= 0;
            if (update >= 0) {
                StmtList scratch;
                // The update is translated on the state at the body's end. Its expression
                // statements become the for-update.
                TranslateBlock(ctx_, update, bs, scratch);
                for (const Stmt& u : scratch) {
                    if (u.kind == StmtKind::Expression) updates.push_back(u.expr);
                    else updateOk = false;
                }
                if (!updateOk) {
                    // Not a plain update: keep it as the body's tail; continue then skips it, so say so.
                    for (Stmt& u : scratch) s.body.push_back(std::move(u));
                    ctx_.Problem("loop continue target holds statements");
                }
            }
            s.label = frames_.back().label;
            frames_.pop_back();
            s.kind = StmtKind::While;
            // The test as it reads while staying in the loop.
            s.expr = takenInside ? hc.cond : Negate(hc.cond);
            JoinDeclarations(st, bs);
            TidyLoopBody(s.body);
            // Only a while (true) with no update latch may become a do-while.
            if (update < 0 && s.expr->kind == ExprKind::Leaf && s.expr->text == "true") BottomTestToDoWhile(s);
            if (s.kind == StmtKind::While && !MakeForIn(s, out)) {
                if (updateOk && !updates.empty()) MakeFor(s, out, std::move(updates));
                else if (update < 0) MakeFor(s, out, {});
            }
        } else {
            // do { } while (c): a latch that tests and leaves.
            int latch = -1;
            ExprPtr latchCond;
            for (int cand : l.latches) {
                // Probed because the body has not been emitted yet. Of several testing latches,
                // the one latest in code wins.
                BlockExit ex = ProbeBlock(cand, st);
                if (ex.kind != BlockExit::Kind::Cond) continue;
                const int t = R(ex.taken), f = R(ex.fall);
                if ((t == h && !g_.InLoop(f, loop)) || (f == h && !g_.InLoop(t, loop))) {
                    if (latch < 0 ||
                        g_.blocks[static_cast<size_t>(cand)].offset > g_.blocks[static_cast<size_t>(latch)].offset) {
                        latch = cand;
                        exitTarget = t == h ? f : t;
                    }
                }
            }
            if (latch >= 0) {
                frames_.push_back({true, latch, exitTarget, {}});
                bool reached = true;
                // A latch that is the header itself means the body is only the header block.
                if (latch != h) reached = EmitSeq(h, latch, st, s.body, true);
                if (reached && ++emitCount_[static_cast<size_t>(latch)] <= kMaxEmitsPerBlock) {
                    // The latch's own statements end the body. Its branch gives the while test:
                    // the condition if taken goes to the header, else its negation. A latch not
                    // reached, or emitted too often, gives while (true).
                    BlockExit ex = TranslateBlock(ctx_, latch, st, s.body);
                    latchCond = R(ex.taken) == h ? ex.value : Negate(ex.value);
                } else {
                    latchCond = MakeLeaf("true", "Boolean", ExprRole::Literal);
                }
                s.label = frames_.back().label;
                frames_.pop_back();
                s.kind = StmtKind::DoWhile;
                s.expr = latchCond;
            } else {
                exitTarget = ChooseExit(loop);
                frames_.push_back({true, h, exitTarget, {}});
                EmitSeq(h, h, st, s.body, true);
                s.label = frames_.back().label;
                frames_.pop_back();
                s.kind = StmtKind::While;
                s.expr = MakeLeaf("true", "Boolean", ExprRole::Literal);
                BottomTestToDoWhile(s);
            }
        }
        openLoops_[static_cast<size_t>(loop)] = 0;
        out.push_back(std::move(s));
        return exitTarget >= 0 ? exitTarget : kEnded;
    }

    // switch (x) { case a: ... } from the compare-and-index chain before lookupswitch.
    bool CaseLabels(const ExprPtr& index, size_t caseCount, ExprPtr& subject,
                    std::vector<std::pair<ExprPtr, size_t>>& labels, size_t& defaultCase) {
        ExprPtr e = index;
        std::string subjectText;
        for (int guard = 0; e && e->kind == ExprKind::Conditional && guard < 4096; ++guard) {
            const ExprPtr& c = e->parts[0];
            const ExprPtr& pick = e->parts[1];
            if (c->kind == ExprKind::Leaf && c->text == "true") { // the default, tested as always true
                e = pick;
                break;
            }
            if (c->kind != ExprKind::Binary || (c->text != "===" && c->text != "==") ||
                pick->role != ExprRole::IntLiteral)
                return false;
            const ExprPtr& right = c->parts[1];
            std::string text = PrintExpr(right);
            if (subjectText.empty()) {
                subjectText = text;
                subject = right;
            } else if (text != subjectText) {
                return false;
            }
            labels.push_back({c->parts[0], static_cast<size_t>(pick->number)});
            e = e->parts[2];
        }
        if (!e || e->role != ExprRole::IntLiteral || labels.empty()) return false;
        defaultCase = static_cast<size_t>(e->number);
        for (auto& l : labels)
            if (l.second >= caseCount) l.second = caseCount; // out of range selects the default
        return true;
    }

    // Where the cases of a switch go on when some of them leave; the targets
    // of enclosing loops and switches count as leaving, not going on.
    int SwitchFollow(int b, const std::vector<int>& targets) {
        std::unordered_set<int> outer;
        for (const Frame& f : frames_) {
            outer.insert(R(f.continueTarget));
            outer.insert(R(f.breakTarget));
            outer.insert(R(f.header));
        }
        return tarnel::flow::SwitchFollow(
            g_, g_.blocks[static_cast<size_t>(b)].loop, b, targets, [this](int v) { return R(v); }, outer, ctx_.steps);
    }

    // targets[0] is the default, and targets[i + 1] is slot i. The merge is chosen as in EmitIf.
    // Cases are emitted in the code order of their targets, so one case can run on into the next.
    // While they are emitted, a non-loop frame turns jumps to the merge into break.
    int EmitSwitch(int b, const BlockExit& ex, SimState& st, StmtList& out, int enclosing = -1) {
        std::vector<int> targets;
        for (int t : ex.targets) targets.push_back(R(t));
        if (targets.empty()) return kEnded;
        int m = Merge(b);
        if (m < 0) m = SwitchFollow(b, targets);
        if (m < 0 && enclosing >= 0 && !IsLoopTarget(enclosing)) m = enclosing;
        const size_t caseCount = targets.size() - 1; // targets[0] is the default
        // Which lookupswitch slot each source label selects.
        ExprPtr subject;
        std::vector<std::pair<ExprPtr, size_t>> labels;
        size_t defaultSlot = caseCount;
        const bool recognised = CaseLabels(ex.value, caseCount, subject, labels, defaultSlot);
        auto targetOfSlot = [&](size_t slot) { return slot < caseCount ? targets[slot + 1] : targets[0]; };
        // Example: an index x - 3 over three slots gives subject x and labels 3, 4 and 5. Slots
        // that go to the default are left out. The bound on k keeps slot plus lowest in range.
        if (!recognised) {
            // Compilers index the table with x - lowest; the labels are the slots plus lowest.
            subject = ex.value;
            int64_t lowest = 0;
            if (subject->kind == ExprKind::Binary && (subject->text == "-" || subject->text == "+") &&
                subject->parts[1]->role == ExprRole::IntLiteral) {
                const int64_t k = subject->parts[1]->number;
                if (k > -(int64_t{1} << 40) && k < (int64_t{1} << 40)) {
                    lowest = subject->text == "-" ? k : -k;
                    subject = subject->parts[0];
                }
            }
            labels.clear();
            for (size_t i = 0; i < caseCount; ++i) {
                if (targets[i + 1] == targets[0]) continue; // a gap in the table: goes to the default
                labels.push_back({MakeInt(static_cast<int64_t>(i) + lowest, "int"), i});
            }
            defaultSlot = caseCount;
        } else if (subject->role == ExprRole::Register &&
                   ctx_.killedRegisters.count(static_cast<uint32_t>(subject->number))) {
            if (ExprPtr v = TakeStored(out, subject->number)) subject = v;
        }
        const int defaultTarget = targetOfSlot(defaultSlot);
        std::vector<int> order;
        for (const auto& l : labels) order.push_back(targetOfSlot(l.second));
        order.push_back(defaultTarget);
        std::sort(order.begin(), order.end(), [&](int x, int y) {
            // Targets of -1 sort last.
            auto off = [&](int v) { return v < 0 ? UINT32_MAX : g_.blocks[static_cast<size_t>(v)].offset; };
            return off(x) < off(y);
        });
        order.erase(std::unique(order.begin(), order.end()), order.end());
        Stmt s;
        s.kind = StmtKind::Switch;
        s.expr = subject;
        frames_.push_back({false, -1, m, {}});
        for (size_t k = 0; k < order.size(); ++k) {
            const int t = order[k];
            SwitchCase c;
            for (const auto& l : labels)
                if (targetOfSlot(l.second) == t && !(l.second >= caseCount && t == defaultTarget))
                    c.labels.push_back(l.first);
            c.isDefault = t == defaultTarget;
            // A default that only goes to the merge, with no labels sharing it, prints no clause.
            if (c.isDefault && t == m && c.labels.empty()) continue; // no default clause
            if (t == m || t < 0) {
                Stmt br;
                br.kind = StmtKind::Break;
                c.body.push_back(br);
            } else {
                // The case is emitted up to the next case's target, which gives fall-through, or
                // up to the merge. A break is added only when the case reaches the merge and
                // another case follows. The last case needs none.
                const int next = k + 1 < order.size() && order[k + 1] != m ? order[k + 1] : m;
                SimState cs = st;
                EmitSeq(t, next, cs, c.body, false);
                JoinDeclarations(st, cs);
                if (next == m && k + 1 < order.size() && !EndsAbruptly(c.body)) {
                    Stmt br;
                    br.kind = StmtKind::Break;
                    c.body.push_back(br);
                }
            }
            s.cases.push_back(std::move(c));
        }
        s.label = frames_.back().label;
        frames_.pop_back();
        out.push_back(std::move(s));
        return m >= 0 ? m : kEnded;
    }

    int TryFollow(const TryGroup& t) {
        return tarnel::flow::RangeFollow(g_, t.from, t.to, [this](int v) { return R(v); });
    }

    // The compiler's finally: a catch-all handler without a variable that
    // saves the error, pushes a return index and jumps to the finally code,
    // which ends in a lookupswitch back to where each path came from.
    struct FinallyShape {
        uint32_t entry = 0; // index into graph.exceptions
        int body = -1;      // first block of the finally code
        int dispatch = -1;  // the lookupswitch block
        int after = -1;     // where normal completion goes on
    };
    // Only a catch-all with no variable is considered. From its handler, with error on the stack,
    // the walk follows jumps and falls for at most 16 blocks until an int literal is on top: that
    // is the return index, and the jump target is the finally body. A breadth-first search of at
    // most 512 steps then finds the first lookupswitch. Its first successor is taken as where
    // normal completion goes on.
    bool FindFinally(const TryGroup& t, FinallyShape& f) {
        for (uint32_t e : t.entries) {
            const FlowException& fe = g_.exceptions[e];
            const AbcException& ax = ctx_.body.exceptions[fe.index];
            if (ax.type != 0 || ax.varName != 0) continue;
            SimState s;
            s.stack.assign(1, MakeLeaf("error"));
            StmtList scratch;
            int v = fe.target, body = -1;
            for (int k = 0; k < 16 && v >= 0; ++k) {
                BlockExit ex = TranslateBlock(ctx_, v, s, scratch);
                if (ex.kind != BlockExit::Kind::Jump && ex.kind != BlockExit::Kind::Fall) break;
                if (!s.stack.empty() && s.stack.back()->role == ExprRole::IntLiteral) {
                    body = R(ex.taken);
                    break;
                }
                v = ex.taken;
            }
            if (body < 0) continue;
            // The dispatch: the first lookupswitch reached from the finally code.
            std::vector<int> work{body};
            std::unordered_set<int> seen{body};
            int dispatch = -1;
            for (size_t i = 0; i < work.size() && i < 512 && dispatch < 0; ++i) {
                const int w = work[i];
                if (g_.Last(w).opcode == op::LookupSwitch) {
                    dispatch = w;
                    break;
                }
                for (int sc : g_.blocks[static_cast<size_t>(w)].succ)
                    if (seen.insert(sc).second) work.push_back(sc);
            }
            if (dispatch < 0 || g_.blocks[static_cast<size_t>(dispatch)].succ.empty()) continue;
            f = {e, body, dispatch, R(g_.blocks[static_cast<size_t>(dispatch)].succ[0])};
            return true;
        }
        return false;
    }

    // return (or break) inside a try with finally: the path pushes its index
    // and enters the finally code; the dispatch then leaves from where the
    // index points. Prints that leaving at the place of the jump. Returns
    // whether the path ended there; b moves on for jumps that go elsewhere.
    bool ThroughFinally(int& b, SimState& st, StmtList& out) {
        auto it = finallyDispatch_.find(R(b));
        if (it == finallyDispatch_.end() || st.stack.empty() || st.stack.back()->role != ExprRole::IntLiteral ||
            st.stack.back()->number < 0)
            return false;
        const int64_t index = st.stack.back()->number;
        const std::vector<int>& targets = g_.blocks[static_cast<size_t>(it->second)].succ;
        if (targets.empty()) return false;
        const int t =
            R(static_cast<size_t>(index) + 1 < targets.size() ? targets[static_cast<size_t>(index) + 1] : targets[0]);
        if (t < 0) return false;
        st.stack.pop_back();
        SimState probe = st;
        StmtList scratch;
        BlockExit ex = TranslateBlock(ctx_, t, probe, scratch);
        if (ex.kind == BlockExit::Kind::Return || ex.kind == BlockExit::Kind::Throw) {
            TranslateBlock(ctx_, t, st, out);
            return true;
        }
        b = t;
        return false;
    }

    // done is set first, so walking the body from the same block does not reopen this group. With
    // a finally, the body stops at the finally code; without one, it stops at the block after the
    // range. Each handler starts with only the caught value on its stack and no scopes from the
    // try body.
    int EmitTry(int group, int b, SimState& st, StmtList& out) {
        TryGroup& t = groups_[static_cast<size_t>(group)];
        t.done = true;
        FinallyShape fin;
        const bool hasFinally = FindFinally(t, fin);
        const int follow = hasFinally ? fin.body : TryFollow(t);
        Stmt s;
        s.kind = StmtKind::Try;
        SimState ts = st;
        bool arrived = EmitSeq(b, follow, ts, s.body, true);
        JoinDeclarations(st, ts);
        const AbcMethodBody& body = ctx_.body;
        for (uint32_t e : t.entries) {
            if (hasFinally && e == fin.entry) continue;
            const FlowException& fe = g_.exceptions[e];
            const AbcException& ax = body.exceptions[fe.index];
            CatchClause c;
            c.name = ax.varName ? NameText(ctx_.abc, ax.varName) : std::string("error");
            c.type = ax.type ? TypeText(ctx_.abc, ax.type) : std::string("*");
            SimState hs = st;
            hs.stack.assign(1, MakeLeaf(c.name, c.type));
            hs.scopes.clear();
            hs.withScopes.clear();
            arrived = EmitSeq(fe.target, follow, hs, c.body, false) || arrived;
            JoinDeclarations(st, hs);
            s.catches.push_back(std::move(c));
        }
        if (hasFinally) {
            SimState fs = st;
            // -1 stands for normal completion: ThroughFinally ignores negative indexes, so jumps
            // inside the finally code are not routed.
            fs.stack.push_back(MakeInt(-1, "int"));
            // When the finally body is the dispatch itself there is nothing to walk. The
            // dispatch's code before the lookupswitch ends the finally clause.
            if (fin.body == fin.dispatch || EmitSeq(fin.body, fin.dispatch, fs, s.finallyBody, false))
                TranslateBlock(ctx_, fin.dispatch, fs, s.finallyBody); // its code before the lookupswitch
            JoinDeclarations(st, fs);
            s.hasFinally = true;
            out.push_back(std::move(s));
            return fin.after >= 0 ? fin.after : kEnded;
        }
        // catch (e) { throw e; } alone changes nothing: keep only the body.
        const bool onlyRethrows =
            !s.catches.empty() && std::all_of(s.catches.begin(), s.catches.end(), [](const CatchClause& c) {
                return c.body.size() == 1 && c.body[0].kind == StmtKind::Throw && PrintExpr(c.body[0].expr) == c.name;
            });
        if (onlyRethrows) {
            for (Stmt& inner : s.body) out.push_back(std::move(inner));
        } else {
            out.push_back(std::move(s));
        }
        return follow >= 0 ? follow : kEnded;
    }

    BodyContext& ctx_;
    const FlowGraph& g_;
    // Post-dominators per loop region, filled by PostDoms.
    std::map<int, std::vector<int>> pdoms_;
    // Innermost frame last. BreakOrContinue scans it from the end.
    std::vector<Frame> frames_;
    std::vector<TryGroup> groups_;
    std::map<int, int> finallyDispatch_; // first block of finally code -> its lookupswitch
    std::vector<int> emitCount_;
    // Per-block flags: handler entry, skippable jump. openLoops_ holds one flag per loop.
    std::vector<uint8_t> handlerBlock_, empty_, openLoops_;
    int nesting_ = 0;
    // Numbers the labels loop1, loop2 and so on across the method, switch labels included.
    int labelCount_ = 0;
};

} // namespace

// A fresh Structurer for each body, so no state carries over between methods.
StmtList StructureBody(BodyContext& ctx) {
    Structurer s(ctx);
    return s.Run();
}

} // namespace tarnel::as3

// Values the byte code computes once and uses more than once (dup, a
// temporary register, an assignment kept as a value): each is evaluated
// once, in the source form the compiler's pattern came from (a = b = c,
// f(x = 1), new <T>[...], {a:...}) or held by a local or a named temporary.
#include <algorithm>
#include <functional>
#include <set>

#include "engine/as3/as3_translator.h"

namespace tarnel::as3 {

// A statement in order: deferred assignments it does not use come first.
void Translator::Emit(Stmt s) {
    HoistPendingCalls(s);
    // An assignment kept for its value and then dropped is a statement of its own.
    const bool own =
        s.kind == StmtKind::Expression && s.expr &&
        std::any_of(deferred_.begin(), deferred_.end(), [&](const Deferred& d) { return SameValue(d.assign, s.expr); });
    FlushDeferred(s.expr, false, own);
    if (own && s.expr->kind == ExprKind::Unary && (s.expr->text == "++" || s.expr->text == "--"))
        s.expr = MakePostfix(s.expr->text, s.expr->parts[0]);
    if (own && s.expr->kind == ExprKind::Assign && s.expr->parts[0]->role == ExprRole::Register)
        s.reg = s.expr->parts[0]->number;
    Place(std::move(s));
}

// A statement placed while a call still waits on the stack would run
// before it (f(g(), x += 4), where the compiler stores x + 4 in a
// register first): the call goes into a temporary ahead of it.
void Translator::HoistPendingCalls(const Stmt& s) {
    if (s.kind == StmtKind::Return || s.kind == StmtKind::Throw) return;
    for (ExprPtr& e : st_.stack) {
        // Values the statement came from the stack with: those above it ran after it.
        if (s.expr && e && SameValue(e, s.expr)) break;
        if (!e || e->evaluated || st_.placed.count(e->origin) || !CallsSomething(e, 0)) continue;
        size_t budget = 50000;
        if (s.expr && Occurrences(s.expr, e->origin, budget) > 0) continue;
        if (std::any_of(deferred_.begin(), deferred_.end(), [&](const Deferred& d) {
                size_t left = 50000;
                return Occurrences(e, d.assign->origin, left) > 0;
            }))
            continue;
        const ExprPtr held = e;
        ReplaceKeepingMarks(held, Temporary(Settle(held, nullptr), held));
    }
}

bool Translator::CallsSomething(const ExprPtr& e, int depth) {
    if (!e || depth > static_cast<int>(kMaxExprHeight) + 8) return false;
    if (e->kind == ExprKind::Call || e->kind == ExprKind::New) return true;
    return std::any_of(e->parts.begin(), e->parts.end(),
                       [&](const ExprPtr& p) { return CallsSomething(p, depth + 1); });
}

void Translator::Place(Stmt s) {
    if (s.expr) FoldLiterals(s.expr);
    if (s.expr) s.expr = Settle(s.expr, &s);
    out_.push_back(std::move(s));
}

// How often temporary register r is read in the rest of this block, before
// it is killed or stored again. Reads in later blocks (the object and index
// of a for-in, a switch subject) are left to the structurer.
size_t Translator::ReadsAhead(uint32_t r) const {
    size_t reads = 0;
    for (uint32_t i = at_ + 1; i < end_; ++i) {
        const Instruction& ins = ctx_.graph.code[i];
        const uint8_t o = ins.opcode;
        if ((o == op::GetLocal && ins.args[0] == r) ||
            (o >= op::GetLocal0 && o <= op::GetLocal3 && static_cast<uint32_t>(o - op::GetLocal0) == r))
            ++reads;
        if ((o == op::Kill || o == op::SetLocal) && ins.args[0] == r) break;
        if (o >= op::SetLocal0 && o <= op::SetLocal3 && static_cast<uint32_t>(o - op::SetLocal0) == r) break;
    }
    return reads;
}

// Whether the next instruction after this one, in code order, that reads,
// stores or kills register r stores or kills it. The look is bounded, so
// that long bodies of such stores stay linear; beyond it r counts as read.
bool Translator::StoredAgainBeforeRead(uint32_t r) const {
    constexpr uint32_t kMaxLook = 4096;
    const uint32_t end = static_cast<uint32_t>(std::min<size_t>(ctx_.graph.code.size(), size_t{at_} + kMaxLook));
    for (uint32_t i = at_ + 1; i < end; ++i) {
        const Instruction& ins = ctx_.graph.code[i];
        const uint8_t o = ins.opcode;
        if ((o == op::GetLocal && ins.args[0] == r) ||
            (o >= op::GetLocal0 && o <= op::GetLocal3 && static_cast<uint32_t>(o - op::GetLocal0) == r))
            return false;
        if ((o == op::IncLocal || o == op::DecLocal || o == op::IncLocalI || o == op::DecLocalI) && ins.args[0] == r)
            return false;
        if (o == op::HasNext2 && (ins.args[0] == r || ins.args[1] == r)) return false;
        if ((o == op::Kill || o == op::SetLocal) && ins.args[0] == r) return true;
        if (o >= op::SetLocal0 && o <= op::SetLocal3 && static_cast<uint32_t>(o - op::SetLocal0) == r) return true;
    }
    return false;
}

size_t Translator::Occurrences(const ExprPtr& e, const Expr* origin, size_t& budget) {
    if (!e || budget == 0) return 0;
    --budget;
    if (e->origin == origin) return 1;
    size_t n = 0;
    for (const ExprPtr& p : e->parts) n += Occurrences(p, origin, budget);
    return n;
}

// Uses of a value still waiting on the stack or in a temporary register that
// is read again (copies a branch already tested do not count).
size_t Translator::PendingUses(const Expr* origin) const {
    size_t budget = 50000, n = 0;
    for (const ExprPtr& e : st_.stack)
        if (e && !e->evaluated) n += Occurrences(e, origin, budget);
    for (const auto& [r, e] : st_.specialRegisters)
        if (ReadAgain(r)) n += Occurrences(e, origin, budget);
    return budget == 0 ? n + 1 : n;
}

void Translator::CountShared(const ExprPtr& e, std::map<const Expr*, size_t>& here, size_t& budget) const {
    if (!e || budget == 0) return;
    --budget;
    if (st_.placed.count(e->origin)) {
        ++here[e->origin];
        return;
    }
    if (ctx_.shared.count(e->origin)) ++here[e->origin];
    for (const ExprPtr& p : e->parts) CountShared(p, here, budget);
}

// The expression to print for e: shared values already held by a name read
// the name, and a shared value that is also wanted elsewhere is stored in a
// temporary first (or, as the value a statement stores in a local, held by
// that local).
ExprPtr Translator::Settle(const ExprPtr& e, const Stmt* s) {
    if (!e || (ctx_.shared.empty() && st_.placed.empty())) return e;
    std::map<const Expr*, size_t> here;
    size_t budget = 50000;
    CountShared(e, here, budget);
    if (here.empty()) return e;
    pendingUses_.clear();
    const Expr* local = nullptr;
    ExprPtr localName;
    if (s && e->kind == ExprKind::Assign && e->text == "=" && IsLocal(e->parts[0])) {
        local = e->parts[1]->origin;
        localName = e->parts[0];
    } else if (s && s->kind == StmtKind::Var && s->reg >= 0) {
        local = e->origin;
        localName = RegisterExpr(ctx_, static_cast<uint32_t>(s->reg));
    }
    return Rewrite(e, &here, local, localName, 0);
}

ExprPtr Translator::Rewrite(const ExprPtr& e, const std::map<const Expr*, size_t>* here, const Expr* local,
                            const ExprPtr& localName, int depth) {
    if (!e || depth > static_cast<int>(kMaxExprHeight) + 8) return e;
    auto done = st_.placed.find(e->origin);
    if (done != st_.placed.end()) return done->second;
    ExprPtr node = e;
    auto again = rewritten_.find(e->origin);
    if (again != rewritten_.end()) {
        node = e->evaluated ? MarkedEvaluated(again->second) : again->second;
    } else {
        std::vector<ExprPtr> parts = e->parts;
        bool changed = false;
        for (ExprPtr& p : parts) {
            ExprPtr r = Rewrite(p, here, local, localName, depth + 1);
            if (r != p) p = r, changed = true;
        }
        ExprPtr negationOf = e->negationOf ? Rewrite(e->negationOf, nullptr, nullptr, nullptr, depth + 1) : nullptr;
        if (changed) {
            // Copies of one value stay one value after the rewrite (and a negation knows what it negates).
            node = WithParts(e, std::move(parts), std::move(negationOf));
            rewritten_[e->origin] = node;
            ctx_.held.push_back(e);
        }
    }
    if (!here) return node;
    auto count = here->find(e->origin);
    if (count == here->end() || !ctx_.shared.count(e->origin)) return node;
    if (e->origin == local) {
        if (PendingUsesOnce(e->origin) > 0) PlaceAs(e, localName);
        return node;
    }
    if (count->second > 1 || PendingUsesOnce(e->origin) > 0) return Temporary(node, e);
    return node;
}

// var _tmpN:T = value; its uses read _tmpN.
ExprPtr Translator::Temporary(const ExprPtr& value, const ExprPtr& of) {
    const std::string name = "_tmp" + std::to_string(++ctx_.temporaries);
    Stmt v;
    v.kind = StmtKind::Var;
    v.text = name;
    v.type = value->type.empty() ? "*" : value->type;
    v.expr = value;
    out_.push_back(std::move(v));
    ExprPtr leaf = MakeLeaf(name, value->type);
    PlaceAs(of, leaf);
    temporaries_.push_back({leaf.get(), of->origin});
    return leaf;
}

// target = v where the code keeps a copy of v for later (dup; set...): that
// copy becomes the assignment itself, printed where it is used (a = b = c,
// f(x = 1)). Returns false when no copy is waiting.
bool Translator::DeferAssign(const ExprPtr& target, const ExprPtr& v) {
    bool waiting = false;
    for (const ExprPtr& e : st_.stack)
        if (SameValue(e, v) && !e->evaluated) waiting = true;
    for (const auto& [r, e] : st_.specialRegisters)
        if (SameValue(e, v) && ReadAgain(r)) waiting = true;
    if (!waiting) return false;
    ExprPtr assign = MakeAssign(target, v);
    // x++ gives the old value; the copy holds the new one.
    if (assign->kind == ExprKind::Postfix) assign = MakePrefix(assign->text, assign->parts[0]);
    // A local read back is the same value: the first copy evaluated (the
    // lowest on the stack) assigns, the others read the local.
    const bool local = IsLocal(target);
    bool first = true;
    for (ExprPtr& e : st_.stack) {
        if (!SameValue(e, v) || e->evaluated) continue;
        e = Retyped(first || !local ? assign : target, e->type);
        first = false;
    }
    for (auto& [r, e] : st_.specialRegisters)
        if (SameValue(e, v)) e = Retyped(first || !local ? assign : target, e->type);
    MarkShared(assign);
    deferred_.push_back({assign, target, v});
    return true;
}

// Deferred assignments that consumer does not use become statements of
// their own, in order; their other uses read the local they stored or a
// temporary.
void Translator::FlushDeferred(const ExprPtr& consumer, bool blockEnd, bool consumerIsTheAssignment) {
    if (deferred_.empty()) return;
    std::vector<Deferred> waiting = std::move(deferred_);
    deferred_.clear();
    for (Deferred& d : waiting) {
        size_t budget = 50000;
        if (consumer && Occurrences(consumer, d.assign->origin, budget) > 0) {
            // A local stays assigned inside a call's arguments or a chain of
            // assignments (f(x = 1), a = b = c); elsewhere (x = f(); g(x.y))
            // the compiler only kept the stored value instead of reading the
            // local back, and the statements read better.
            if (!IsLocal(d.target) || (consumerIsTheAssignment && consumer->origin == d.assign->origin) ||
                (consumer->origin != d.assign->origin && ArgumentOrChained(consumer, d.assign->origin, 0)))
                continue;
            Stmt s = ExprStmt(MakeAssign(d.target, d.value));
            if (d.target->role == ExprRole::Register) s.reg = d.target->number;
            Place(std::move(s));
            PlaceAs(d.assign, d.target);
            ReplaceKeepingMarks(d.assign, d.target);
            continue;
        }
        // Still a value on the stack when the block ends: used by the next block (a && b shapes).
        if (blockEnd && std::any_of(st_.stack.begin(), st_.stack.end(), [&](const ExprPtr& e) {
                size_t left = 50000;
                return Occurrences(e, d.assign->origin, left) > 0;
            }))
            continue;
        if (PendingUses(d.assign->origin) == 0) {
            Place(ExprStmt(d.assign));
            continue;
        }
        ExprPtr value = d.value;
        ExprPtr holder = d.target;
        if (!IsLocal(d.target)) {
            value = Settle(value, nullptr);
            holder = Temporary(value, d.value);
            value = holder;
        }
        Stmt s = ExprStmt(MakeAssign(d.target, value));
        if (d.target->role == ExprRole::Register) s.reg = d.target->number;
        Place(std::move(s));
        PlaceAs(d.assign, holder);
        PlaceAs(d.value, holder);
        ReplaceKeepingMarks(d.assign, holder);
    }
}

// Whether every use of origin in e is an argument of a call or the value of an assignment.
bool Translator::ArgumentOrChained(const ExprPtr& e, const Expr* origin, int depth) {
    if (!e || depth > static_cast<int>(kMaxExprHeight) + 8) return false;
    for (size_t i = 0; i < e->parts.size(); ++i) {
        const ExprPtr& p = e->parts[i];
        if (p && p->origin == origin) {
            const bool argument = (e->kind == ExprKind::Call || e->kind == ExprKind::New) && i >= 1;
            const bool chained = e->kind == ExprKind::Assign && i == 1;
            if (!argument && !chained) return false;
        } else if (!ArgumentOrChained(p, origin, depth + 1)) {
            return false;
        }
    }
    return true;
}

// var _tmpN = new Vector.<T>(n); _tmpN[0] = a; ... _tmpN[n - 1] = z; and a
// statement that uses the value once: the source was new <T>[a, ..., z].
// The same with new Object() and _tmpN.name = v: {name:v, ...}. Groups
// before the statement fold from the last one back.
void Translator::FoldLiterals(ExprPtr& e) {
    for (int guard = 0; guard < 4096 && !temporaries_.empty() && FoldLiteral(e); ++guard) {}
}

bool Translator::FoldLiteral(ExprPtr& e) {
    size_t i = out_.size();
    std::vector<ExprPtr> items;
    const Expr* leaf = nullptr;
    while (i > 0) {
        const Stmt& t = out_[i - 1];
        if (t.kind != StmtKind::Expression || !t.expr || t.expr->kind != ExprKind::Assign || t.expr->text != "=") break;
        const ExprPtr& target = t.expr->parts[0];
        const bool slot = (target->kind == ExprKind::Index && target->style == MemberStyle::Dot) ||
                          (target->kind == ExprKind::Member && target->style == MemberStyle::Dot);
        if (!slot || target->parts[0]->kind != ExprKind::Leaf || (leaf && target->parts[0].get() != leaf)) break;
        leaf = target->parts[0].get();
        items.insert(items.begin(), t.expr);
        --i;
    }
    if (i == 0 || !leaf) return false;
    const Stmt& var = out_[i - 1];
    const ExprPtr& made = var.expr;
    if (var.kind != StmtKind::Var || var.text != leaf->text || !made || made->kind != ExprKind::New) return false;
    const bool vector = made->parts.size() == 2 && made->parts[0]->kind == ExprKind::TypeApply &&
                        made->parts[0]->parts.size() == 2 && made->parts[1]->role == ExprRole::IntLiteral &&
                        made->parts[1]->number == static_cast<int64_t>(items.size());
    const bool object = made->parts.size() == 1 && PrintExpr(made->parts[0]) == "Object";
    if (!vector && !object) return false;
    auto held = std::find_if(temporaries_.begin(), temporaries_.end(), [&](const auto& t) { return t.first == leaf; });
    if (held == temporaries_.end() || PendingUses(held->second) > 0) return false;
    std::vector<ExprPtr> values;
    std::set<std::string> names;
    for (size_t k = 0; k < items.size(); ++k) {
        const ExprPtr& target = items[k]->parts[0];
        size_t budget = 50000;
        if (Occurrences(items[k]->parts[1], leaf->origin, budget) > 0) return false;
        if (vector) {
            const ExprPtr& index = target->parts[1];
            if (target->kind != ExprKind::Index || index->role != ExprRole::IntLiteral ||
                index->number != static_cast<int64_t>(k))
                return false;
        } else {
            // Each name once, and only names a literal can hold.
            if (target->kind != ExprKind::Member || !IsIdentifier(target->text) || !names.insert(target->text).second)
                return false;
            values.push_back(MakeString(target->text));
        }
        values.push_back(items[k]->parts[1]);
    }
    // The statement being placed still holds the value itself, not yet the temporary's name.
    size_t budget = 50000;
    const Expr* value = held->second;
    if (Occurrences(e, value, budget) != 1) return false;
    ExprPtr literal = vector ? MakeVectorLiteral(made->parts[0]->parts[1], std::move(values), made->type)
                             : Retyped(MakeObject(std::move(values)), made->type.empty() ? "Object" : made->type);
    std::function<ExprPtr(const ExprPtr&, int)> put = [&](const ExprPtr& x, int depth) -> ExprPtr {
        if (!x || depth > static_cast<int>(kMaxExprHeight) + 8) return x;
        if (x->origin == value) return x->type == literal->type ? literal : Retyped(literal, x->type);
        std::vector<ExprPtr> parts = x->parts;
        bool changed = false;
        for (ExprPtr& p : parts) {
            ExprPtr r = put(p, depth + 1);
            if (r != p) p = r, changed = true;
        }
        return changed ? WithParts(x, std::move(parts)) : x;
    };
    e = put(e, 0);
    out_.erase(out_.begin() + static_cast<std::ptrdiff_t>(i) - 1, out_.end());
    return true;
}

} // namespace tarnel::as3

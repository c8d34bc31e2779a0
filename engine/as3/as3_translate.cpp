#include "engine/as3/as3_translate.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "engine/as3/abc_names.h"
#include "engine/as3/as3_opcode_values.h"

namespace tarnel::as3 {

std::string BodyContext::RegisterName(uint32_t r) const {
    if (r == 0) return "this";
    if (auto named = sourceNames.find(r); named != sourceNames.end()) return named->second;
    const size_t params = method.paramTypes.size();
    if (r <= params) return "param" + std::to_string(r);
    if (r == params + 1 && (method.flags & method_flag::NeedRest)) return "rest";
    if (r == params + 1 && (method.flags & method_flag::NeedArguments)) return "arguments";
    return "_local_" + std::to_string(r);
}

bool BodyContext::IsParameter(uint32_t r) const {
    const size_t params = method.paramTypes.size();
    if (r <= params) return true;
    return r == params + 1 && (method.flags & (method_flag::NeedRest | method_flag::NeedArguments));
}

std::string BodyContext::RegisterType(uint32_t r) const {
    if (r >= 1 && r <= method.paramTypes.size()) return TypeText(abc, method.paramTypes[r - 1]);
    if (IsParameter(r) && r > 0) return "Array";
    return {};
}

namespace {

ExprPtr Tagged(const ExprPtr& e, ExprRole role, int64_t n1 = 0, int64_t n2 = 0) {
    auto copy = std::make_shared<Expr>(*e);
    copy->role = role;
    copy->number = n1;
    copy->number2 = n2;
    copy->origin = copy.get();
    copy->originKeep.reset();
    return copy;
}

// Replaces pending copies of `from` (on the stack and in temporaries) by `to`.
bool ReplacePending(SimState& st, const ExprPtr& from, const ExprPtr& to) {
    bool any = false;
    for (ExprPtr& e : st.stack)
        if (SameValue(e, from)) e = to, any = true;
    for (auto& [reg, e] : st.specialRegisters)
        if (SameValue(e, from)) e = to, any = true;
    return any;
}

bool IsFunctionNameScope(const ExprPtr& e) { return e->kind == ExprKind::ObjectLit && e->parts.empty(); }

// The text of a nested function with its name after the keyword.
ExprPtr NamedFunction(const ExprPtr& f, const std::string& name) {
    auto copy = std::make_shared<Expr>(*f);
    copy->text = "function " + name + copy->text.substr(std::string("function ").size());
    copy->origin = copy.get();
    copy->originKeep.reset();
    return copy;
}

struct NameRef {
    uint32_t multiname = 0;
    ExprPtr runtimeName;
    ExprPtr runtimeNamespace;
};

// The name part of a member access: "*" for the any-name, "ns::name" for a
// name of a user namespace source can name, the plain name otherwise.
std::string MemberNameText(const AbcBlock& abc, const NameRef& n) {
    const AbcMultiname& m = abc.Multiname(n.multiname);
    const bool anyName = m.name == 0 && (m.IsQName() || m.kind == mn_kind::Multiname || m.kind == mn_kind::MultinameA ||
                                         m.kind == mn_kind::RTQName || m.kind == mn_kind::RTQNameA);
    std::string name = anyName ? std::string("*") : NameText(abc, n.multiname);
    if (n.runtimeNamespace) {
        const Expr& ns = *n.runtimeNamespace;
        if (ns.kind == ExprKind::Leaf && IsIdentifier(ns.text)) return ns.text + "::" + name;
        return name;
    }
    if (!m.IsQName()) return name;
    const AbcNamespace& ns = abc.Namespace(m.ns);
    if (ns.kind != ns_kind::Namespace) return name;
    const NamespaceDecl decl = DeclaredNamespace(abc, abc.String(ns.name));
    return decl.name.empty() ? name : decl.name + "::" + name;
}

class Translator {
public:
    Translator(BodyContext& ctx, SimState& st, StmtList& out) : ctx_(ctx), abc_(ctx.abc), st_(st), out_(out) {}

    BlockExit Run(int block);

private:
    ExprPtr Pop() {
        if (st_.stack.empty()) {
            ctx_.Problem("operand stack underflow");
            return MakeLeaf("undefined");
        }
        ExprPtr v = st_.stack.back();
        st_.stack.pop_back();
        return v;
    }
    void Push(ExprPtr e) { st_.stack.push_back(std::move(e)); }
    std::vector<ExprPtr> PopArgs(uint32_t count) {
        const size_t have = st_.stack.size();
        const size_t take = std::min<size_t>(count, have);
        if (take < count) ctx_.Problem("operand stack underflow");
        std::vector<ExprPtr> args(st_.stack.end() - static_cast<std::ptrdiff_t>(take), st_.stack.end());
        st_.stack.resize(have - take);
        return args;
    }
    NameRef PopName(uint32_t mn) {
        NameRef n;
        n.multiname = mn;
        const AbcMultiname& m = abc_.Multiname(mn);
        if (m.HasRuntimeName()) n.runtimeName = Pop();
        if (m.HasRuntimeNamespace()) n.runtimeNamespace = Pop();
        return n;
    }
    ExprPtr MemberOf(const ExprPtr& obj, const NameRef& n, MemberStyle style = MemberStyle::Dot) {
        const AbcMultiname& m = abc_.Multiname(n.multiname);
        if (style == MemberStyle::Dot && m.IsAttribute()) style = MemberStyle::Attribute;
        if (n.runtimeName) return MakeIndex(obj, n.runtimeName, style);
        return MakeMember(obj, MemberNameText(abc_, n), style);
    }
    // A statement in order: deferred assignments it does not use come first.
    void Emit(Stmt s) {
        HoistPendingCalls(s);
        // An assignment kept for its value and then dropped is a statement of its own.
        const bool own = s.kind == StmtKind::Expression && s.expr &&
                         std::any_of(deferred_.begin(), deferred_.end(),
                                     [&](const Deferred& d) { return SameValue(d.assign, s.expr); });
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
    void HoistPendingCalls(const Stmt& s) {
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
    static bool CallsSomething(const ExprPtr& e, int depth) {
        if (!e || depth > static_cast<int>(kMaxExprHeight) + 8) return false;
        if (e->kind == ExprKind::Call || e->kind == ExprKind::New) return true;
        return std::any_of(e->parts.begin(), e->parts.end(), [&](const ExprPtr& p) { return CallsSomething(p, depth + 1); });
    }
    void Place(Stmt s) {
        if (s.expr) FoldLiterals(s.expr);
        if (s.expr) s.expr = Settle(s.expr, &s);
        out_.push_back(std::move(s));
    }

    // --- values the code uses more than once ---
    struct Deferred {
        ExprPtr assign;  // target = value, standing for the value where it is used
        ExprPtr target;
        ExprPtr value;
    };
    size_t ReadsAhead(uint32_t r) const;
    bool ReadAgain(uint32_t r) const { return ReadsAhead(r) > 0; }
    static size_t Occurrences(const ExprPtr& e, const Expr* origin, size_t& budget);
    size_t PendingUses(const Expr* origin) const;
    size_t PendingUsesOnce(const Expr* origin) {
        auto it = pendingUses_.find(origin);
        if (it == pendingUses_.end()) it = pendingUses_.emplace(origin, PendingUses(origin)).first;
        return it->second;
    }
    ExprPtr Settle(const ExprPtr& e, const Stmt* s);
    void CountShared(const ExprPtr& e, std::map<const Expr*, size_t>& here, size_t& budget) const;
    // here: how often each shared value occurs in the statement; null to only put in the names of placed values.
    ExprPtr Rewrite(const ExprPtr& e, const std::map<const Expr*, size_t>* here, const Expr* local,
                    const ExprPtr& localName, int depth);
    ExprPtr Temporary(const ExprPtr& value, const ExprPtr& of);
    void MarkShared(const ExprPtr& v) {
        ctx_.shared.insert(v->origin);
        ctx_.held.push_back(v);
    }
    void PlaceAs(const ExprPtr& v, ExprPtr name) {
        st_.placed[v->origin] = std::move(name);
        ctx_.held.push_back(v);
    }
    bool DeferAssign(const ExprPtr& target, const ExprPtr& v);
    void FlushDeferred(const ExprPtr& consumer, bool blockEnd = false, bool consumerIsTheAssignment = false);
    static bool ArgumentOrChained(const ExprPtr& e, const Expr* origin, int depth);
    // Pending copies of from become to (so that they stay one value), keeping the mark of tested copies.
    void ReplaceKeepingMarks(const ExprPtr& from, const ExprPtr& to) {
        for (ExprPtr& e : st_.stack)
            if (SameValue(e, from)) e = e->evaluated ? MarkedEvaluated(to) : to;
        for (auto& [reg, e] : st_.specialRegisters)
            if (SameValue(e, from)) e = to;
    }
    void FoldLiterals(ExprPtr& e);
    bool FoldLiteral(ExprPtr& e);
    static bool IsLocal(const ExprPtr& target) { return target->kind == ExprKind::Leaf; }
    void EmitExpr(ExprPtr e) {
        // x = x stores nothing (a catch variable copied into itself).
        if (e->kind == ExprKind::Assign && e->text == "=" && e->parts[1]->kind == ExprKind::Leaf &&
            PrintExpr(e->parts[0]) == PrintExpr(e->parts[1]))
            return;
        Emit(ExprStmt(std::move(e)));
    }
    // inclocal after getlocal of the same register: the pushed copy holds
    // the old value, so the copy becomes r++ rather than reading r after it.
    // The latest pending read is the one evaluated last, so only it can
    // take the step (f(r, r++)); inclocal then getlocal of the same
    // register, after a pending value the step must not precede, is ++r
    // used as a value (f(r++, ++r)).
    void StepRegister(uint32_t r, const char* op) {
        if (!st_.specialRegisters.count(r)) {
            for (auto it = st_.stack.rbegin(); it != st_.stack.rend(); ++it) {
                ExprPtr& e = *it;
                if (!e || e->evaluated || !ReadsRegister(e, r, 0)) continue;
                if (e->kind == ExprKind::Leaf && e->role == ExprRole::Register) {
                    e = MakePostfix(op, ReadRegister(r));
                    return;
                }
                break;
            }
            // As a statement of its own the step would run before a pending value that sees it.
            const bool seen = std::any_of(st_.stack.begin(), st_.stack.end(), [&](const ExprPtr& e) {
                return e && !e->evaluated && (HasEffect(e) || ReadsRegister(e, r, 0));
            });
            if (seen && at_ + 1 < end_ && ReadsRegisterNext(at_ + 1) == static_cast<int64_t>(r)) {
                stepped_ = {static_cast<int64_t>(r), op};
                return;
            }
        }
        EmitExpr(MakePostfix(op, ReadRegister(r)));
    }
    static bool ReadsRegister(const ExprPtr& e, uint32_t r, int depth) {
        if (!e || depth > static_cast<int>(kMaxExprHeight) + 8) return false;
        if (e->kind == ExprKind::Leaf && e->role == ExprRole::Register && e->number == static_cast<int64_t>(r))
            return true;
        return std::any_of(e->parts.begin(), e->parts.end(), [&](const ExprPtr& p) { return ReadsRegister(p, r, depth + 1); });
    }
    // The register instruction i reads with getlocal, or -1.
    int64_t ReadsRegisterNext(uint32_t i) const {
        const Instruction& ins = ctx_.graph.code[i];
        if (ins.opcode == op::GetLocal) return ins.args[0];
        if (ins.opcode >= op::GetLocal0 && ins.opcode <= op::GetLocal3) return ins.opcode - op::GetLocal0;
        return -1;
    }
    // A read of r right after it stepped: ++r (or --r) as a value.
    ExprPtr ReadLocal(uint32_t r) {
        if (stepped_.first != static_cast<int64_t>(r)) return ReadRegister(r);
        const char* op = stepped_.second;
        stepped_ = {-1, nullptr};
        return MakePrefix(op, ReadRegister(r));
    }
    // Some compilers leave a call's unused result on the stack before
    // returnvoid instead of popping it; the call still has to run.
    void EmitLeftOverEffects() {
        for (ExprPtr& e : st_.stack) {
            if (!e || e->evaluated) continue;
            if (e->kind == ExprKind::Call || e->kind == ExprKind::New || e->kind == ExprKind::Assign ||
                e->kind == ExprKind::Postfix) {
                EmitExpr(e);
                e = MarkedEvaluated(e);
            }
        }
    }
    void EmitReturn(ExprPtr e) {
        Stmt s;
        s.kind = StmtKind::Return;
        s.expr = std::move(e);
        Emit(std::move(s));
    }

    ExprPtr ReadRegister(uint32_t r) {
        auto special = st_.specialRegisters.find(r);
        if (special != st_.specialRegisters.end()) return special->second;
        ExprPtr e = RegisterExpr(ctx_, r);
        auto declared = st_.declared.find(r);
        if (declared != st_.declared.end() && e->type.empty()) e = Retyped(e, declared->second);
        return e;
    }
    void WriteRegister(uint32_t r, ExprPtr v);
    ExprPtr SlotName(const ExprPtr& obj, uint32_t slot, std::string* type);
    const std::vector<AbcTrait>* SlotTraits(const ExprPtr& obj) const;
    const AbcTrait* GlobalSlotTrait(uint32_t slot) const;
    void WriteSlot(const ExprPtr& obj, uint32_t slot, ExprPtr v);
    bool Handle(const Instruction& ins, BlockExit& exit);
    ExprPtr Binary(const char* op, std::string type, ExprRole role = ExprRole::Plain) {
        ExprPtr r = Pop();
        ExprPtr l = Pop();
        return MakeBinary(op, l, r, std::move(type), role);
    }

    BodyContext& ctx_;
    const AbcBlock& abc_;
    SimState& st_;
    StmtList& out_;
    std::vector<Deferred> deferred_;
    std::map<const Expr*, ExprPtr> rewritten_;  // value -> the same value with placed names put in
    std::map<const Expr*, size_t> pendingUses_;   // PendingUses within one Settle (the stack does not change there)
    std::vector<std::pair<const Expr*, const Expr*>> temporaries_;  // temporary leaf -> the value it holds
    uint32_t at_ = 0, end_ = 0;  // the instruction being run, the end of the block
    std::pair<int64_t, const char*> stepped_{-1, nullptr};  // inclocal waiting for the getlocal that reads it
};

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
    for (int guard = 0; guard < 4096 && !temporaries_.empty() && FoldLiteral(e); ++guard) {
    }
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

void Translator::WriteRegister(uint32_t r, ExprPtr v) {
    if (v->role == ExprRole::Activation || v->role == ExprRole::CatchScope) {
        st_.specialRegisters[r] = v;
        return;
    }
    st_.specialRegisters.erase(r);
    if (r != 0 && !ctx_.IsParameter(r) && ctx_.killedRegisters.count(r)) {
        // A compiler temporary: its uses read the value itself (once, see Settle).
        if (HasEffect(v) && ReadsAhead(r) > 1) MarkShared(v);
        st_.specialRegisters[r] = std::move(v);
        return;
    }
    const bool declared = r == 0 || ctx_.IsParameter(r) || st_.declared.count(r);
    // r++ whose old value is still wanted: the pending value becomes the postfix expression.
    if (declared && (v->role == ExprRole::Increment || v->role == ExprRole::Decrement) && v->kind == ExprKind::Binary) {
        const ExprPtr& old = v->parts[0];
        if (old->role == ExprRole::Register && old->number == static_cast<int64_t>(r) &&
            ReplacePending(st_, old, MakePostfix(v->role == ExprRole::Increment ? "++" : "--", RegisterExpr(ctx_, r))))
            return;
    }
    if (declared) {
        if (DeferAssign(RegisterExpr(ctx_, r), v)) return;
        Stmt s = ExprStmt(MakeAssign(RegisterExpr(ctx_, r), v));
        s.reg = r;
        Emit(std::move(s));
    } else {
        std::string type = v->type.empty() ? "*" : v->type;
        st_.declared[r] = type;
        Stmt s;
        s.kind = StmtKind::Var;
        s.text = ctx_.RegisterName(r);
        s.type = type;
        s.expr = v;
        s.reg = r;
        // A value stored and still used (dup; setlocal) is read back from the register.
        ReplacePending(st_, v, ReadRegister(r));
        Emit(std::move(s));
        return;
    }
    ReplacePending(st_, v, ReadRegister(r));
}

// The trait holding slot `slot` among traits: slots, constants, classes and functions have slot ids.
const AbcTrait* TraitOfSlot(const std::vector<AbcTrait>& traits, uint32_t slot) {
    if (slot == 0) return nullptr;
    for (const AbcTrait& t : traits)
        if (t.slotId == slot && (t.IsSlotLike() || t.Type() == trait_type::Class || t.Type() == trait_type::Function))
            return &t;
    return nullptr;
}

// The script whose global object a method sees, or kNoIndex when the block does not say.
uint32_t ScriptOfMethod(const AbcBlock& abc, const AbcMethod& m) {
    if (m.owner == MethodOwner::Script) return m.ownerIndex;
    if (m.owner != MethodOwner::Instance && m.owner != MethodOwner::Class) return kNoIndex;
    for (uint32_t s = 0; s < abc.scripts.size(); ++s)
        for (const AbcTrait& t : abc.scripts[s].traits)
            if (t.Type() == trait_type::Class && t.index == m.ownerIndex) return s;
    return kNoIndex;
}

// The traits that give the slots of obj their names: the activation's, the
// script's for its global object, the class's for the class object (by name,
// when one class of the block has it), the instance's for this.
const std::vector<AbcTrait>* Translator::SlotTraits(const ExprPtr& obj) const {
    const AbcMethod& m = ctx_.method;
    if (obj->role == ExprRole::Activation) return &ctx_.body.traits;
    if (obj->role == ExprRole::This) {
        if (m.owner == MethodOwner::Instance && m.ownerIndex < abc_.instances.size())
            return &abc_.instances[m.ownerIndex].traits;
        if (m.owner == MethodOwner::Script && m.ownerIndex < abc_.scripts.size())
            return &abc_.scripts[m.ownerIndex].traits;
        return nullptr;
    }
    if (obj->kind != ExprKind::Leaf) return nullptr;
    if (obj->role == ExprRole::Implicit && obj->text == "global") {
        const uint32_t s = ScriptOfMethod(abc_, m);
        return s < abc_.scripts.size() ? &abc_.scripts[s].traits : nullptr;
    }
    if (obj->role != ExprRole::Plain) return nullptr;
    const std::vector<AbcTrait>* found = nullptr;
    for (size_t c = 0; c < abc_.instances.size() && c < abc_.classes.size(); ++c) {
        if (NameText(abc_, abc_.instances[c].name) != obj->text) continue;
        if (found) return nullptr;  // two classes of that name: which one is unknown
        found = &abc_.classes[c].traits;
    }
    return found;
}

// Slot `slot` of the global object: of the method's script, or of the only
// script that has such a slot when the method's script is unknown.
const AbcTrait* Translator::GlobalSlotTrait(uint32_t slot) const {
    const uint32_t s = ScriptOfMethod(abc_, ctx_.method);
    if (s < abc_.scripts.size()) return TraitOfSlot(abc_.scripts[s].traits, slot);
    const AbcTrait* found = nullptr;
    for (const AbcScript& script : abc_.scripts) {
        const AbcTrait* t = TraitOfSlot(script.traits, slot);
        if (t && found) return nullptr;
        if (t) found = t;
    }
    return found;
}

// The name of slot `slot` of an activation, a catch scope or another object.
ExprPtr Translator::SlotName(const ExprPtr& obj, uint32_t slot, std::string* type) {
    if (obj->role == ExprRole::Activation) {
        for (const AbcTrait& t : ctx_.body.traits) {
            if (t.slotId == slot && t.IsSlotLike()) {
                if (type) *type = TypeText(abc_, t.index);
                return MakeLeaf(NameText(abc_, t.name));
            }
        }
    }
    if (obj->role == ExprRole::CatchScope) {
        const auto& ex = ctx_.body.exceptions;
        if (obj->number >= 0 && static_cast<size_t>(obj->number) < ex.size())
            return MakeLeaf(NameText(abc_, ex[static_cast<size_t>(obj->number)].varName));
    }
    if (const std::vector<AbcTrait>* traits = SlotTraits(obj)) {
        if (const AbcTrait* t = TraitOfSlot(*traits, slot)) {
            if (type && t->IsSlotLike() && t->index != 0) *type = TypeText(abc_, t->index);
            return MakeMember(obj, NameText(abc_, t->name));
        }
    }
    return MakeMember(obj, "slot" + std::to_string(slot));
}

void Translator::WriteSlot(const ExprPtr& obj, uint32_t slot, ExprPtr v) {
    if (obj->role == ExprRole::CatchScope) return;  // the handler storing the caught value
    std::string type;
    ExprPtr target = SlotName(obj, slot, &type);
    if (obj->role == ExprRole::Activation && !st_.declaredSlots.count(slot)) {
        st_.declaredSlots.insert(slot);
        Stmt s;
        s.kind = StmtKind::Var;
        s.text = PrintExpr(target);
        s.type = type.empty() ? "*" : type;
        s.expr = std::move(v);
        Emit(std::move(s));
        return;
    }
    if (DeferAssign(target, v)) return;
    EmitExpr(MakeAssign(target, std::move(v)));
}

bool Translator::Handle(const Instruction& ins, BlockExit& exit) {
    const uint32_t a0 = ins.args[0], a1 = ins.args[1];
    switch (ins.opcode) {
        case op::Nop: case op::Label: case 0x01: case 0xEF: case 0xF0: case 0xF1: case 0xF2: case 0xF3:
        case op::CheckFilter:
            return true;
        case op::Throw: {
            Stmt s;
            s.kind = StmtKind::Throw;
            s.expr = Pop();
            Emit(std::move(s));
            exit.kind = BlockExit::Kind::Throw;
            return true;
        }
        case op::GetSuper: {
            NameRef n = PopName(a0);
            Pop();
            Push(MemberOf(MakeLeaf("super", {}, ExprRole::Super), n));
            return true;
        }
        case op::SetSuper: {
            ExprPtr v = Pop();
            NameRef n = PopName(a0);
            Pop();
            EmitExpr(MakeAssign(MemberOf(MakeLeaf("super", {}, ExprRole::Super), n), v));
            return true;
        }
        case op::Dxns:
            EmitExpr(MakeAssign(MakeLeaf("default xml namespace"), MakeString(abc_.String(a0))));
            return true;
        case op::DxnsLate: EmitExpr(MakeAssign(MakeLeaf("default xml namespace"), Pop())); return true;
        case op::Kill: st_.specialRegisters.erase(a0); return true;
        case op::IfNlt: case op::IfNle: case op::IfNgt: case op::IfNge: case op::IfEq: case op::IfNe:
        case op::IfLt: case op::IfLe: case op::IfGt: case op::IfGe: case op::IfStrictEq: case op::IfStrictNe: {
            static const char* kOps[] = {"<", "<=", ">", ">=", "==", "!=", "<", "<=", ">", ">=", "===", "!=="};
            const int index = ins.opcode <= op::IfNge ? ins.opcode - op::IfNlt : ins.opcode - op::IfEq + 4;
            ExprPtr cmp = Binary(kOps[index], "Boolean");
            exit.value = ins.opcode <= op::IfNge ? MakeUnary("!", cmp, "Boolean") : cmp;
            exit.kind = BlockExit::Kind::Cond;
            return true;
        }
        case op::IfTrue: case op::IfFalse: {
            ExprPtr v = Pop();
            // dup; iftrue leaves a copy that the && / || shape pops unused.
            if (!st_.stack.empty() && SameValue(st_.stack.back(), v)) st_.stack.back() = MarkedEvaluated(st_.stack.back());
            exit.value = ins.opcode == op::IfTrue ? v : Negate(v);
            exit.kind = BlockExit::Kind::Cond;
            return true;
        }
        case op::Jump: exit.kind = BlockExit::Kind::Jump; return true;
        case op::LookupSwitch: exit.value = Pop(); exit.kind = BlockExit::Kind::Switch; return true;
        case op::PushWith: {
            ExprPtr object = Pop();
            st_.scopes.push_back(object);
            // Not a with statement: some compilers push the activation this way, and an
            // empty object holds the name of a named function expression.
            if (object->role == ExprRole::Activation || IsFunctionNameScope(object)) return true;
            st_.withScopes.push_back(st_.scopes.size());
            Stmt s;
            s.kind = StmtKind::With;
            s.text = kWithOpens;
            s.expr = std::move(object);
            Emit(std::move(s));
            return true;
        }
        case op::PushScope: st_.scopes.push_back(Pop()); return true;
        case op::PopScope:
            if (!st_.withScopes.empty() && st_.withScopes.back() == st_.scopes.size()) {
                st_.withScopes.pop_back();
                Stmt s;
                s.kind = StmtKind::WithEnd;
                Emit(std::move(s));
            }
            if (!st_.scopes.empty()) st_.scopes.pop_back();
            return true;
        case op::NextName: case op::NextValue: {
            ExprPtr idx = Pop();
            ExprPtr obj = Pop();
            const bool name = ins.opcode == op::NextName;
            Push(Tagged(MakeCall(MakeLeaf(name ? "nextname" : "nextvalue"), {obj, idx}),
                        name ? ExprRole::NextName : ExprRole::NextValue));
            return true;
        }
        case op::HasNext: {
            ExprPtr idx = Pop();
            ExprPtr obj = Pop();
            Push(MakeCall(MakeLeaf("hasnext"), {obj, idx}));
            return true;
        }
        case op::HasNext2:
            Push(Tagged(MakeCall(MakeLeaf("hasnext2"), {ReadRegister(a0), ReadRegister(a1)}),
                        ExprRole::HasNext, a0, a1));
            return true;
        case op::PushNull: Push(MakeLeaf("null", {}, ExprRole::Literal)); return true;
        case op::PushUndefined: Push(MakeLeaf("undefined", {}, ExprRole::Literal)); return true;
        case op::PushByte: Push(MakeInt(static_cast<int8_t>(ins.Signed(0)), "int")); return true;
        case op::PushShort: {
            int64_t v = a0 <= 0xFFFF ? static_cast<int16_t>(a0) : static_cast<int32_t>(a0);
            Push(MakeInt(v, "int"));
            return true;
        }
        case op::PushTrue: Push(MakeLeaf("true", "Boolean", ExprRole::Literal)); return true;
        case op::PushFalse: Push(MakeLeaf("false", "Boolean", ExprRole::Literal)); return true;
        case op::PushNaN: Push(MakeNumber(std::numeric_limits<double>::quiet_NaN())); return true;
        case op::Pop: {
            ExprPtr v = Pop();
            if (HasEffect(v) && !v->evaluated && !st_.placed.count(v->origin)) EmitExpr(v);
            return true;
        }
        case op::Dup: {
            ExprPtr v = Pop();
            if (HasEffect(v) && !v->evaluated) MarkShared(v);
            Push(v);
            Push(v);
            return true;
        }
        case op::Swap: {
            ExprPtr x = Pop();
            ExprPtr y = Pop();
            Push(x);
            Push(y);
            return true;
        }
        case op::PushString: Push(MakeString(abc_.String(a0))); return true;
        case op::PushInt: Push(MakeInt(abc_.Int(a0), "int")); return true;
        case op::PushUInt: Push(MakeInt(abc_.UInt(a0), "uint")); return true;
        case op::PushDouble: Push(MakeNumber(abc_.Double(a0))); return true;
        case op::PushNamespace: {
            // A namespace value: by its declared name where source has one.
            const std::string& uri = abc_.String(abc_.Namespace(a0).name);
            const NamespaceDecl decl = DeclaredNamespace(abc_, uri);
            Push(decl.name.empty() ? MakeNew(MakeLeaf("Namespace"), {MakeString(uri)}) : MakeLeaf(decl.name, "Namespace"));
            return true;
        }
        case op::Li8: case op::Li16: case op::Li32: case op::Lf32: case op::Lf64:
        case op::Sxi1: case op::Sxi8: case op::Sxi16: {
            ExprPtr v = Pop();
            Push(MakeCall(MakeLeaf(ins.info->name), {v}));
            return true;
        }
        case op::Si8: case op::Si16: case op::Si32: case op::Sf32: case op::Sf64: {
            ExprPtr addr = Pop();
            ExprPtr v = Pop();
            EmitExpr(MakeCall(MakeLeaf(ins.info->name), {v, addr}));
            return true;
        }
        case op::NewFunction:
            Push(ctx_.nestedFunction ? ctx_.nestedFunction(a0) : MakeLeaf("function () {}"));
            return true;
        case op::Call: {
            std::vector<ExprPtr> args = PopArgs(a0);
            Pop();  // the receiver (this inside the callee)
            ExprPtr fn = Pop();
            Push(MakeCall(fn, std::move(args)));
            return true;
        }
        case op::Construct: {
            std::vector<ExprPtr> args = PopArgs(a0);
            ExprPtr type = Pop();
            Push(MakeNew(type, std::move(args)));
            return true;
        }
        case op::CallMethod: case op::CallStatic: {
            std::vector<ExprPtr> args = PopArgs(a1);
            ExprPtr recv = Pop();
            std::string name = (ins.opcode == op::CallMethod ? "method_" : "function_") + std::to_string(a0);
            Push(MakeCall(MakeMember(recv, name), std::move(args)));
            return true;
        }
        case op::CallSuper: case op::CallSuperVoid: {
            std::vector<ExprPtr> args = PopArgs(a1);
            NameRef n = PopName(a0);
            Pop();
            ExprPtr call = MakeCall(MemberOf(MakeLeaf("super", {}, ExprRole::Super), n), std::move(args));
            if (ins.opcode == op::CallSuperVoid)
                EmitExpr(call);
            else
                Push(call);
            return true;
        }
        case op::CallProperty: case op::CallPropLex: case op::CallPropVoid: {
            std::vector<ExprPtr> args = PopArgs(a1);
            NameRef n = PopName(a0);
            ExprPtr obj = Pop();
            ExprPtr call = MakeCall(MemberOf(obj, n), std::move(args));
            if (ins.opcode == op::CallPropVoid)
                EmitExpr(call);
            else
                Push(call);
            return true;
        }
        case op::ReturnVoid: EmitLeftOverEffects(); EmitReturn(nullptr); exit.kind = BlockExit::Kind::Return; return true;
        case op::ReturnValue: EmitReturn(Pop()); exit.kind = BlockExit::Kind::Return; return true;
        case op::ConstructSuper: {
            std::vector<ExprPtr> args = PopArgs(a0);
            Pop();
            EmitExpr(MakeCall(MakeLeaf("super", {}, ExprRole::Super), std::move(args)));
            return true;
        }
        case op::ConstructProp: {
            std::vector<ExprPtr> args = PopArgs(a1);
            NameRef n = PopName(a0);
            ExprPtr obj = Pop();
            Push(MakeNew(MemberOf(obj, n), std::move(args)));
            return true;
        }
        case op::ApplyType: {
            std::vector<ExprPtr> params = PopArgs(a0);
            ExprPtr base = Pop();
            Push(MakeTypeApply(base, std::move(params)));
            return true;
        }
        case op::NewObject: {
            std::vector<ExprPtr> parts = PopArgs(a0 > (1u << 29) ? (1u << 30) : a0 * 2);
            Push(MakeObject(std::move(parts)));
            return true;
        }
        case op::NewArray: Push(MakeArray(PopArgs(a0))); return true;
        case op::NewActivation: Push(MakeLeaf("activation", {}, ExprRole::Activation)); return true;
        case op::NewClass: {
            Pop();
            const AbcInstance* inst = a0 < abc_.instances.size() ? &abc_.instances[a0] : nullptr;
            Push(MakeLeaf(inst ? NameText(abc_, inst->name) : "Class"));
            return true;
        }
        case op::GetDescendants: {
            NameRef n = PopName(a0);
            ExprPtr obj = Pop();
            Push(MemberOf(obj, n, MemberStyle::Descendants));
            return true;
        }
        case op::NewCatch: Push(Tagged(MakeLeaf("catch"), ExprRole::CatchScope, a0)); return true;
        case op::FindPropStrict: case op::FindProperty: case op::FindDef: {
            if (ins.opcode != op::FindDef) PopName(a0);
            Push(MakeLeaf(NameText(abc_, a0), {}, ExprRole::Implicit));
            return true;
        }
        case op::GetLex: {
            NameRef n;
            n.multiname = a0;
            Push(MakeLeaf(MemberNameText(abc_, n)));
            return true;
        }
        case op::SetProperty: case op::InitProperty: {
            ExprPtr v = Pop();
            NameRef n = PopName(a0);
            ExprPtr obj = Pop();
            // function name(...) {...} as an expression: the name is stored in a scope of its own.
            if (IsFunctionNameScope(obj) && v->role == ExprRole::Function && !n.runtimeName &&
                v->text.rfind("function ", 0) == 0 &&
                ReplacePending(st_, v, NamedFunction(v, NameText(abc_, n.multiname))))
                return true;
            ExprPtr target = MemberOf(obj, n);
            // o.x++ whose old value is still wanted.
            if ((v->role == ExprRole::Increment || v->role == ExprRole::Decrement) && v->kind == ExprKind::Binary &&
                PrintExpr(v->parts[0]) == PrintExpr(target) &&
                ReplacePending(st_, v->parts[0], MakePostfix(v->role == ExprRole::Increment ? "++" : "--", target)))
                return true;
            // A closure-captured local stored by name through its scope: its
            // first store declares it.
            if (obj->role == ExprRole::Implicit && !n.runtimeName) {
                const std::string name = NameText(abc_, n.multiname);
                for (const AbcTrait& t : ctx_.body.traits) {
                    if (!t.IsSlotLike() || NameText(abc_, t.name) != name) continue;
                    if (st_.declaredSlots.count(t.slotId)) break;
                    WriteSlot(MakeLeaf("activation", {}, ExprRole::Activation), t.slotId, v);
                    return true;
                }
            }
            if (DeferAssign(target, v)) return true;
            EmitExpr(MakeAssign(target, v));
            return true;
        }
        case op::GetLocal: Push(ReadLocal(a0)); return true;
        case op::SetLocal: WriteRegister(a0, Pop()); return true;
        case op::GetGlobalScope: Push(MakeLeaf("global", {}, ExprRole::Implicit)); return true;
        case op::GetScopeObject:
            if (a0 < st_.scopes.size())
                Push(st_.scopes[a0]);
            else
                Push(MakeLeaf("scope", {}, ExprRole::Implicit));
            return true;
        case op::GetOuterScope:
            // The outermost scope of every method is its script's global object.
            Push(MakeLeaf(a0 == 0 ? "global" : "outer", {}, ExprRole::Implicit));
            return true;
        case op::GetProperty: {
            NameRef n = PopName(a0);
            ExprPtr obj = Pop();
            Push(MemberOf(obj, n));
            return true;
        }
        case op::DeleteProperty: {
            NameRef n = PopName(a0);
            ExprPtr obj = Pop();
            Push(MakeUnary("delete ", MemberOf(obj, n), "Boolean"));
            return true;
        }
        case op::GetSlot: {
            ExprPtr obj = Pop();
            std::string type;
            ExprPtr v = SlotName(obj, a0, &type);
            Push(type.empty() ? v : Retyped(v, type));
            return true;
        }
        case op::SetSlot: {
            ExprPtr v = Pop();
            ExprPtr obj = Pop();
            WriteSlot(obj, a0, v);
            return true;
        }
        case op::GetGlobalSlot: case op::SetGlobalSlot: {
            const AbcTrait* t = GlobalSlotTrait(a0);
            ExprPtr slot = MakeLeaf(t ? NameText(abc_, t->name) : "slot" + std::to_string(a0));
            if (ins.opcode == op::SetGlobalSlot) EmitExpr(MakeAssign(slot, Pop()));
            else if (t && t->IsSlotLike() && t->index) Push(Retyped(slot, TypeText(abc_, t->index)));
            else Push(slot);
            return true;
        }
        case op::ConvertS: case op::CoerceS: Push(Retyped(Pop(), "String")); return true;
        case op::ConvertI: case op::CoerceI: Push(Retyped(Pop(), "int")); return true;
        case op::ConvertU: case op::CoerceU: Push(Retyped(Pop(), "uint")); return true;
        case op::ConvertD: case op::CoerceD: Push(Retyped(Pop(), "Number")); return true;
        case op::ConvertB: case op::CoerceB: Push(Retyped(Pop(), "Boolean")); return true;
        case op::ConvertO: case op::CoerceO: Push(Retyped(Pop(), "Object")); return true;
        case op::CoerceA: Push(Retyped(Pop(), "*")); return true;
        case op::Coerce: Push(Retyped(Pop(), TypeText(abc_, a0))); return true;
        case op::EscXElem: case op::EscXAttr: return true;
        case op::AsType: Push(MakeBinary("as", Pop(), MakeLeaf(TypeText(abc_, a0)), TypeText(abc_, a0))); return true;
        case op::AsTypeLate: Push(Binary("as", {})); return true;
        case op::IsType: Push(MakeBinary("is", Pop(), MakeLeaf(TypeText(abc_, a0)), "Boolean")); return true;
        case op::IsTypeLate: Push(Binary("is", "Boolean")); return true;
        case op::InstanceOf: Push(Binary("instanceof", "Boolean")); return true;
        case op::In: Push(Binary("in", "Boolean")); return true;
        case op::Negate: Push(MakeUnary("-", Pop(), "Number")); return true;
        case op::NegateI: Push(MakeUnary("-", Pop(), "int")); return true;
        case op::Increment: case op::IncrementI:
            Push(MakeBinary("+", Pop(), MakeInt(1, "int"), ins.opcode == op::Increment ? "Number" : "int",
                            ExprRole::Increment));
            return true;
        case op::Decrement: case op::DecrementI:
            Push(MakeBinary("-", Pop(), MakeInt(1, "int"), ins.opcode == op::Decrement ? "Number" : "int",
                            ExprRole::Decrement));
            return true;
        case op::IncLocal: case op::IncLocalI: StepRegister(a0, "++"); return true;
        case op::DecLocal: case op::DecLocalI: StepRegister(a0, "--"); return true;
        case op::TypeOf: Push(MakeUnary("typeof ", Pop(), "String")); return true;
        case op::Not: Push(Negate(Pop())); return true;
        case op::BitNot: Push(MakeUnary("~", Pop(), "int")); return true;
        case op::Add: {
            ExprPtr r = Pop();
            ExprPtr l = Pop();
            std::string type = l->type == r->type && (l->type == "int" || l->type == "Number" || l->type == "String")
                                   ? (l->type == "int" ? "Number" : l->type)
                                   : std::string();
            Push(MakeBinary("+", l, r, type));
            return true;
        }
        case op::AddI: Push(Binary("+", "int")); return true;
        case op::Subtract: Push(Binary("-", "Number")); return true;
        case op::SubtractI: Push(Binary("-", "int")); return true;
        case op::Multiply: Push(Binary("*", "Number")); return true;
        case op::MultiplyI: Push(Binary("*", "int")); return true;
        case op::Divide: Push(Binary("/", "Number")); return true;
        case op::Modulo: Push(Binary("%", "Number")); return true;
        case op::LShift: Push(Binary("<<", "int")); return true;
        case op::RShift: Push(Binary(">>", "int")); return true;
        case op::URShift: Push(Binary(">>>", "uint")); return true;
        case op::BitAnd: Push(Binary("&", "int")); return true;
        case op::BitOr: Push(Binary("|", "int")); return true;
        case op::BitXor: Push(Binary("^", "int")); return true;
        case op::Equals: Push(Binary("==", "Boolean")); return true;
        case op::StrictEquals: Push(Binary("===", "Boolean")); return true;
        case op::LessThan: Push(Binary("<", "Boolean")); return true;
        case op::LessEquals: Push(Binary("<=", "Boolean")); return true;
        case op::GreaterThan: Push(Binary(">", "Boolean")); return true;
        case op::GreaterEquals: Push(Binary(">=", "Boolean")); return true;
        default:
            if (ins.opcode >= op::GetLocal0 && ins.opcode <= op::GetLocal3) {
                Push(ReadLocal(ins.opcode - op::GetLocal0));
                return true;
            }
            if (ins.opcode >= op::SetLocal0 && ins.opcode <= op::SetLocal3) {
                WriteRegister(ins.opcode - op::SetLocal0, Pop());
                return true;
            }
            return false;
    }
}

BlockExit Translator::Run(int block) {
    const FlowBlock& fb = ctx_.graph.blocks[static_cast<size_t>(block)];
    BlockExit exit;
    end_ = fb.end;
    for (uint32_t i = fb.first; i < fb.end; ++i) {
        at_ = i;
        const Instruction& ins = ctx_.graph.code[i];
        ++ctx_.steps;
        const size_t before = st_.stack.size();
        const StackEffect se = StackEffectOf(ins, abc_);
        if (!Handle(ins, exit)) {
            // Not modelled: keep the stack in step and say so where it happened.
            std::vector<ExprPtr> args = PopArgs(static_cast<uint32_t>(std::max(0, se.pops)));
            for (int k = 0; k < se.pushes; ++k) Push(MakeCall(MakeLeaf(ins.info->name), args));
            if (se.pushes == 0) Emit(CommentStmt(std::string("unsupported instruction ") + ins.info->name));
            ctx_.Problem(std::string("unsupported instruction ") + ins.info->name);
        }
        const size_t expected = static_cast<size_t>(std::max<long long>(0, static_cast<long long>(before) - se.pops)) +
                                static_cast<size_t>(std::max(0, se.pushes));
        if (st_.stack.size() != expected) {
            // The stack never falls out of step with the instruction table.
            while (st_.stack.size() > expected) st_.stack.pop_back();
            while (st_.stack.size() < expected) st_.stack.push_back(MakeLeaf("undefined"));
            ctx_.Problem(std::string("stack effect mismatch at ") + ins.info->name);
        }
    }
    // What leaves the block is evaluated here, before the branch.
    at_ = fb.end;
    FlushDeferred(exit.value, true);
    if (exit.value) exit.value = Settle(exit.value, nullptr);
    if (!st_.placed.empty())
        for (ExprPtr& e : st_.stack) e = Rewrite(e, nullptr, nullptr, nullptr, 0);
    const std::vector<int>& succ = fb.succ;
    switch (exit.kind) {
        case BlockExit::Kind::Cond:
            exit.taken = !succ.empty() ? succ[0] : -1;
            exit.fall = succ.size() > 1 ? succ[1] : -1;
            break;
        case BlockExit::Kind::Switch: exit.targets = succ; break;
        case BlockExit::Kind::Return:
        case BlockExit::Kind::Throw: break;
        default:
            if (succ.empty()) {
                exit.kind = BlockExit::Kind::Return;  // fell off the end of the code
            } else {
                exit.taken = succ[0];
            }
    }
    return exit;
}

}  // namespace

ExprPtr RegisterExpr(const BodyContext& ctx, uint32_t r) {
    if (r == 0) {
        // In static code the receiver is the class object itself.
        const AbcMethod& m = ctx.method;
        if (m.owner == MethodOwner::Class && m.ownerIndex < ctx.abc.instances.size())
            return Tagged(MakeLeaf(NameText(ctx.abc, ctx.abc.instances[m.ownerIndex].name)), ExprRole::Plain, 0);
        return Tagged(MakeLeaf("this", {}, ExprRole::This), ExprRole::This, 0);
    }
    std::string type = ctx.RegisterType(r);
    return Tagged(MakeLeaf(ctx.RegisterName(r), type), ExprRole::Register, r);
}

BlockExit TranslateBlock(BodyContext& ctx, int block, SimState& state, StmtList& out) {
    Translator t(ctx, state, out);
    return t.Run(block);
}

}  // namespace tarnel::as3

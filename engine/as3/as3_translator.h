#pragma once
// The block translator of as3_translate.cpp, shared with as3_shared_values.cpp
// (values the code computes once and uses more than once). Internal to the
// decompiler: other code calls TranslateBlock.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/as3/abc_names.h"
#include "engine/as3/as3_opcode_values.h"
#include "engine/as3/as3_translate.h"

namespace tarnel::as3 {

struct NameRef {
    uint32_t multiname = 0;
    ExprPtr runtimeName;
    ExprPtr runtimeNamespace;
};

// The name part of a member access: "*" for the any-name, "ns::name" for a
// name of a user namespace source can name, the plain name otherwise.
std::string MemberNameText(const AbcBlock& abc, const NameRef& n);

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
        if (m.IsAttribute() && style == MemberStyle::Dot) style = MemberStyle::Attribute;
        if (m.IsAttribute() && style == MemberStyle::Descendants) style = MemberStyle::DescendantAttributes;
        if (n.runtimeName) {
            std::string ns = RuntimeNamespaceText(n);
            return MakeIndex(obj, n.runtimeName, style, ns.empty() ? RuntimeNameNamespace(m) : std::move(ns));
        }
        if (obj->role == ExprRole::Activation && !ActivationHolds(n.multiname))
            return MakeMember(MakeLeaf("activation " + NoSourceNote("the method's activation object")),
                              MemberNameText(abc_, n), style);
        if (style == MemberStyle::Dot && !n.runtimeNamespace && !m.IsQName())
            if (ExprPtr quoted = QuotedIfNotAStatic(obj, n.multiname)) return quoted;
        if (obj->role == ExprRole::Implicit && style == MemberStyle::Dot && !n.runtimeNamespace)
            return MakeMember(obj, ScopeNameText(n.multiname), style);
        return MakeMember(obj, MemberNameText(abc_, n), style);
    }
    // obj.ns::[name]: the declared name of the one user namespace a runtime name is looked up in.
    std::string RuntimeNameNamespace(const AbcMultiname& m) const {
        if (m.kind != mn_kind::MultinameL && m.kind != mn_kind::MultinameLA) return {};
        const AbcNamespaceSet& set = abc_.NamespaceSet(m.nsSet);
        if (set.namespaces.size() != 1) return {};
        const AbcNamespace& ns = abc_.Namespace(set.namespaces[0]);
        if (ns.kind != ns_kind::Namespace) return {};
        return DeclaredNamespace(abc_, abc_.String(ns.name)).name;
    }
    // A name found on the scope chain: with its package where the block names
    // the same name in another package too (both imported, the bare name is ambiguous).
    std::string ScopeNameText(uint32_t multiname) const {
        NameRef n;
        n.multiname = multiname;
        const AbcMultiname& m = abc_.Multiname(multiname);
        const AbcNamespace& ns = abc_.Namespace(m.ns);
        if (m.IsQName() && ns.kind == ns_kind::Package && !abc_.String(ns.name).empty() &&
            abc_.namesOfSeveralPackages.count(abc_.String(m.name)))
            return abc_.String(ns.name) + "." + MemberNameText(abc_, n);
        return MemberNameText(abc_, n);
    }
    ExprPtr QuotedIfNotAStatic(const ExprPtr& cls, uint32_t multiname) const;
    // The namespace of obj.ns::[name]: its name, a note where source cannot name it, "" for none.
    static std::string RuntimeNamespaceText(const NameRef& n) {
        if (!n.runtimeNamespace) return {};
        const Expr& ns = *n.runtimeNamespace;
        if (ns.kind == ExprKind::Leaf && IsIdentifier(ns.text)) return ns.text;
        return NoSourceNote("in the namespace " + PrintExpr(n.runtimeNamespace) + " at run time");
    }
    // Whether the method's activation has a trait of that name (a local the
    // source declared); other names are not found there by source lookups.
    bool ActivationHolds(uint32_t multiname) const;
    void Emit(Stmt s);
    void HoistPendingCalls(const Stmt& s);
    static bool CallsSomething(const ExprPtr& e, int depth);
    void Place(Stmt s);

    // --- values the code uses more than once ---
    struct Deferred {
        ExprPtr assign; // target = value, standing for the value where it is used
        ExprPtr target;
        ExprPtr value;
    };
    size_t ReadsAhead(uint32_t r) const;
    bool ReadAgain(uint32_t r) const { return ReadsAhead(r) > 0; }
    bool StoredAgainBeforeRead(uint32_t r) const;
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
        return std::any_of(e->parts.begin(), e->parts.end(),
                           [&](const ExprPtr& p) { return ReadsRegister(p, r, depth + 1); });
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
            // A super getter read and an XML literal do something too.
            const bool made =
                e->role == ExprRole::Call && (e->kind == ExprKind::Member || e->kind == ExprKind::XmlLiteral);
            if (e->kind == ExprKind::Call || e->kind == ExprKind::New || e->kind == ExprKind::Assign ||
                e->kind == ExprKind::Postfix || made) {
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
    std::map<const Expr*, size_t> pendingUses_; // PendingUses within one Settle (the stack does not change there)
    std::vector<std::pair<const Expr*, const Expr*>> temporaries_; // temporary leaf -> the value it holds
    uint32_t at_ = 0, end_ = 0;                                    // the instruction being run, the end of the block
    std::pair<int64_t, const char*> stepped_{-1, nullptr};         // inclocal waiting for the getlocal that reads it
};

} // namespace tarnel::as3

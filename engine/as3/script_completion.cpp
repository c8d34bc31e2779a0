/*
 * Removes the completion return that ends a script initialiser. When the returned value is a
 * register above 0 that nothing else reads, each store into that register, in nested bodies too,
 * becomes its value's own statement. Such a store is dropped when its value has no effect. Any
 * other returned value is kept as a statement only if it has an effect.
 */
#include "engine/as3/script_completion.h"

namespace tarnel::as3 {
namespace {

constexpr int kMaxDepth = 400;

bool IsRegister(const ExprPtr& e, int64_t r) {
    return e && e->kind == ExprKind::Leaf && e->role == ExprRole::Register && e->number == r;
}

// Counts reads of register r in an expression tree; past kMaxDepth a subtree counts as 0.
size_t ReadsIn(const ExprPtr& e, int64_t r, int depth) {
    if (!e || depth > kMaxDepth) return 0;
    size_t n = IsRegister(e, r) ? 1 : 0;
    for (const ExprPtr& p : e->parts) n += ReadsIn(p, r, depth + 1);
    return n;
}

// The value a statement stores into register r, or nullptr.
ExprPtr StoredValue(const Stmt& s, int64_t r) {
    // Only a var declaration of r or a plain "=" into r is a store. Another assignment operator,
    // such as +=, is left for ReadsIn, which counts its target as a read.
    if (s.kind == StmtKind::Var && s.reg == r) return s.expr;
    if (s.kind == StmtKind::Expression && s.expr && s.expr->kind == ExprKind::Assign && s.expr->text == "=" &&
        IsRegister(s.expr->parts[0], r))
        return s.expr->parts[1];
    return nullptr;
}

size_t ReadsIn(const StmtList& list, int64_t r, int depth);

size_t ReadsIn(const Stmt& s, int64_t r, int depth) {
    if (depth > kMaxDepth) return 1; // too deep to tell: count it as used
    size_t n = 0;
    // For a store into r only the stored value is searched, so the register written on the left is
    // not counted as a read.
    if (s.kind == StmtKind::Var && s.reg == r) n += ReadsIn(s.expr, r, depth);
    else if (ExprPtr stored = StoredValue(s, r)) n += ReadsIn(stored, r, depth);
    else n += ReadsIn(s.expr, r, depth);
    for (const ExprPtr& u : s.update) n += ReadsIn(u, r, depth);
    // Nested statement lists go one level deeper, so kMaxDepth bounds the recursion through
    // blocks.
    n += ReadsIn(s.body, r, depth + 1) + ReadsIn(s.elseBody, r, depth + 1) + ReadsIn(s.init, r, depth + 1) +
         ReadsIn(s.finallyBody, r, depth + 1);
    for (const SwitchCase& c : s.cases) {
        for (const ExprPtr& l : c.labels) n += ReadsIn(l, r, depth);
        n += ReadsIn(c.body, r, depth + 1);
    }
    for (const CatchClause& c : s.catches) n += ReadsIn(c.body, r, depth + 1);
    return n;
}

size_t ReadsIn(const StmtList& list, int64_t r, int depth) {
    size_t n = 0;
    for (const Stmt& s : list) n += ReadsIn(s, r, depth);
    return n;
}

// Stores into r become their values' statements.
void UnstoreRegister(StmtList& list, int64_t r, int depth) {
    if (depth > kMaxDepth) return;
    StmtList out;
    for (Stmt& s : list) {
        UnstoreRegister(s.body, r, depth + 1);
        UnstoreRegister(s.elseBody, r, depth + 1);
        UnstoreRegister(s.finallyBody, r, depth + 1);
        for (SwitchCase& c : s.cases) UnstoreRegister(c.body, r, depth + 1);
        for (CatchClause& c : s.catches) UnstoreRegister(c.body, r, depth + 1);
        if (ExprPtr value = StoredValue(s, r)) {
            // For example, "_local_1 = f();" becomes "f();", while "_local_1 = 3;" disappears.
            if (HasEffect(value)) out.push_back(ExprStmt(value));
            continue;
        }
        out.push_back(std::move(s));
    }
    list = std::move(out);
}

} // namespace

void DropCompletionValue(StmtList& statements) {
    if (statements.empty() || statements.back().kind != StmtKind::Return) return;
    ExprPtr value = statements.back().expr;
    statements.pop_back();
    if (!value) return;
    // If the register is read anywhere else, its stores stay and only the return goes.
    if (value->kind == ExprKind::Leaf && value->role == ExprRole::Register && value->number > 0) {
        if (ReadsIn(statements, value->number, 0) == 0) UnstoreRegister(statements, value->number, 0);
        return;
    }
    // For example, "return f();" becomes "f();" and "return 1;" vanishes.
    if (HasEffect(value)) statements.push_back(ExprStmt(value));
}

} // namespace tarnel::as3

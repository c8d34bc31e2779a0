#include "engine/as2/action_decompiler.h"

#include <algorithm>
#include <map>

#include "engine/as2/action_decoder.h"
#include "engine/as2/action_names.h"
#include "engine/as2/class_source.h"

namespace tarnel::as2::decode {

Stmt LineStmt(std::string prefix, ExprPtr expr, std::string suffix, StmtKind kind) {
    Stmt s;
    s.kind = kind;
    s.head = {std::move(prefix), std::move(expr), std::move(suffix)};
    return s;
}

Stmt ExprStmt(ExprPtr e) {
    // A statement may not start with "function(" or "{": those are wrapped.
    if (e->kind == ExprKind::Function || e->kind == ExprKind::ObjectLiteral) return LineStmt("(", std::move(e), ");");
    return LineStmt("", std::move(e), ";");
}

Stmt BlockStmt(StmtKind kind, Line head, StmtList body, Line close) {
    Stmt s;
    s.kind = kind;
    s.isBlock = true;
    s.head = std::move(head);
    s.body = std::move(body);
    s.close = std::move(close);
    for (Stmt& c : s.body) c.depth = StatementDepth(c);
    return s;
}

bool PlainName(const std::string& s) { return IsIdentifier(s) || s == "this" || s == "super"; }

bool LiteralNumber(const Expr& e, double& out) {
    if (e.kind == ExprKind::Number) {
        out = e.number;
        return true;
    }
    // "013" is no decimal 13: the player reads a leading 0 as octal.
    if (e.kind == ExprKind::String && !e.text.empty() && e.text.size() < 12 &&
        (e.text[0] != '0' || e.text.size() == 1)) {
        double v = 0;
        for (char c : e.text) {
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
        }
        out = v;
        return true;
    }
    if (e.kind == ExprKind::Boolean) {
        out = e.boolean ? 1 : 0;
        return true;
    }
    return false;
}

bool IsEnumerationValue(const Expr& e) {
    return e.kind == ExprKind::Enumeration ||
           (e.kind == ExprKind::Register && !e.args.empty() && e.args[0]->kind == ExprKind::Enumeration);
}

// x = x + 1 -> x++, x = x * y -> x *= y; anything else stays an assignment.
ExprPtr AssignExpr(ExprPtr target, ExprPtr value) {
    const Expr& v = *value;
    if ((v.kind == ExprKind::Increment || v.kind == ExprKind::Decrement) && SameExpr(*v.args[0], *target))
        return NodeExpr(ExprKind::Postfix, v.kind == ExprKind::Increment ? "++" : "--", {target});
    if (v.kind == ExprKind::Binary && SameExpr(*v.args[0], *target)) {
        static constexpr const char* kCompound[] = {"+", "-", "*", "/", "%", "&", "|", "^", "<<", ">>", ">>>"};
        for (const char* op : kCompound) {
            if (v.text != op) continue;
            const Expr& r = *v.args[1];
            if ((v.text == "+" || v.text == "-") && r.kind == ExprKind::Number && r.number == 1)
                return NodeExpr(ExprKind::Postfix, v.text == "+" ? "++" : "--", {target});
            return NodeExpr(ExprKind::Assign, v.text + "=", {target, v.args[1]});
        }
    }
    return NodeExpr(ExprKind::Assign, "=", {std::move(target), std::move(value)});
}

namespace {

bool HoldsEnumeration(const Expr& e, int depth, ExprPtr& found) {
    if (depth > 4) return false;
    for (const ExprPtr& a : e.args) {
        if (a->kind == ExprKind::Enumeration) {
            found = a;
            return true;
        }
        if (HoldsEnumeration(*a, depth + 1, found)) return true;
    }
    return false;
}

// Whether evaluating e does something besides giving a value: such a value
// must not be lost when nothing takes it off the stack.
bool HasEffect(const Expr& e, int depth) {
    switch (e.kind) {
        case ExprKind::Call:
        case ExprKind::MethodCall:
        case ExprKind::New:
        case ExprKind::NewMethod:
        case ExprKind::Function:
        case ExprKind::Assign:
        case ExprKind::StoreRegister:
        case ExprKind::Postfix: return true;
        case ExprKind::Unary:
            if (e.text == "delete ") return true;
            break;
        case ExprKind::Enumeration:
        case ExprKind::Register: return false;
        default: break;
    }
    if (depth > 8) return false;
    for (const ExprPtr& a : e.args) {
        if (HasEffect(*a, depth + 1)) return true;
    }
    return false;
}

// A statement that is one expression and nothing else (a loop update).
bool PlainExpr(const Stmt& st) {
    return !st.isBlock && st.kind == StmtKind::Plain && st.head.prefix.empty() && st.head.expr && st.head.suffix == ";";
}

// for (init; ...; update): the statement before the loop initialises what
// the update changes. Takes it off cur and gives it as the init, else null.
ExprPtr TakeInit(StmtList& cur, const ExprPtr& update) {
    const Expr* u = update.get();
    const bool updates = u && (u->kind == ExprKind::Assign || u->kind == ExprKind::Postfix);
    if (!updates || cur.empty()) return nullptr;
    const Stmt& prev = cur.back();
    if (prev.isBlock || prev.kind != StmtKind::Plain || !prev.head.expr || prev.head.expr->kind != ExprKind::Assign ||
        prev.head.expr->text != "=" || prev.head.suffix != ";" ||
        !(prev.head.prefix.empty() || prev.head.prefix == "var ") || !SameExpr(*prev.head.expr->args[0], *u->args[0]))
        return nullptr;
    ExprPtr init = NodeExpr(ExprKind::Prefixed, prev.head.prefix, {prev.head.expr});
    cur.pop_back();
    return init;
}

// A function's registers: defineFunction2 preloads the values its flags
// name into the registers from 1, in this order.
Registers PreloadedRegisters(const FunctionOperands& f) {
    Registers regs(256);
    if (!f.v2) return regs;
    unsigned next = 1;
    auto preload = [&](bool flag, const char* name) {
        if (!flag || next > 255) return;
        regs[next].name = name;
        regs[next].named = true;
        ++next;
    };
    preload(f.PreloadThis(), "this");
    preload(f.PreloadArguments(), "arguments");
    preload(f.PreloadSuper(), "super");
    preload(f.PreloadRoot(), "_root");
    preload(f.PreloadParent(), "_parent");
    preload(f.preloadGlobal, "_global");
    return regs;
}

// An anonymous function is a value; a named one a statement, or, when its
// name cannot stand in source, a value assigned to that name.
void PlaceFunction(const std::string& stored, std::shared_ptr<FunctionBody> body, Stack& stack, Sink& sink) {
    if (!stored.empty() && !body->name.empty()) {
        std::string head = "function " + body->name + "(";
        for (size_t k = 0; k < body->parameters.size(); ++k) head += (k ? ", " : "") + body->parameters[k];
        sink.Emit(BlockStmt(StmtKind::Other, {head + ") {", nullptr, ""}, std::move(body->body)));
        return;
    }
    Expr e;
    e.kind = ExprKind::Function;
    e.function = std::move(body);
    ExprPtr value = MakeExpr(std::move(e));
    if (stored.empty()) {
        stack.push_back(std::move(value));
    } else if (ExprPtr target = VariableRef(StringExpr(stored))) {
        sink.Emit(ExprStmt(NodeExpr(ExprKind::Assign, "=", {target, value})));
    } else {
        sink.Emit(ExprStmt(CallExpr("set", {StringExpr(stored), value})));
    }
}

} // namespace

// Where the loop body [from, to) splits into its body and its update part
// (the target of its continue jumps): the last block a forward jump inside
// enters, when it stands on every way to the back branch at to and in the
// same loop (no inner loop's branch crosses it).
uint32_t Decoder::SplitPoint(size_t from, size_t to) {
    const int fb = flow_.blockOf.empty() ? -1 : flow_.blockOf[from], lb = fb < 0 ? -1 : flow_.blockOf[to];
    if (lb < 0) return kNone;
    const auto& g = flow_.graph;
    const uint32_t lo = acts_[from].position, hi = acts_[to].position;
    int best = -1;
    for (int b = fb + 1; b <= lb && Tick(); ++b) {
        const tarnel::flow::Block& block = g.blocks[static_cast<size_t>(b)];
        if (block.offset <= lo || block.offset >= hi) continue;
        for (int p : block.pred) {
            const tarnel::flow::Block& pred = g.blocks[static_cast<size_t>(p)];
            if (acts_[pred.end - 1].code == actioncode::Jump && pred.offset >= lo && pred.offset < block.offset)
                best = b;
        }
    }
    if (best < 0 || !g.Dominates(best, lb)) return kNone;
    const tarnel::flow::Block& split = g.blocks[static_cast<size_t>(best)];
    // A with body is no branch: one that holds the split hides from the graph.
    for (size_t k = from; k < split.first; ++k)
        if (acts_[k].code == actioncode::With && acts_[k].branch.kind == ActionBranch::Kind::Body &&
            acts_[k].branch.bodyEnd > split.offset)
            return kNone;
    return split.loop == g.blocks[static_cast<size_t>(lb)].loop ? split.offset : kNone;
}

StmtList Decoder::Decode(const Region& r, Stack& stack, uint64_t* sinkId) {
    Sink sink(++sinks_);
    if (sinkId) *sinkId = sink.id;
    if (r.nesting > kMaxNesting) {
        Marker(sink, "// [nesting too deep]");
        return std::move(sink.out);
    }
    size_t i = IndexFrom(r.start);
    while (i < acts_.size() && acts_[i].position < r.end) {
        if (budgetOut_) break;
        if (!Tick()) {
            Marker(sink, "// [decompilation budget exceeded]");
            break;
        }
        const size_t s = LoopSource(i, r);
        i = s != kNoIndex ? DecodeLoop(r, stack, i, s, sink) : Step(r, stack, i, sink);
        if (!stack.empty()) MarkPush(stack.back(), sink);
    }
    sink.CloseTell();
    return std::move(sink.out);
}

void Decoder::MarkPush(const ExprPtr& v, const Sink& sink) {
    if (!HasEffect(*v, 0)) return;
    auto it = marks_.find(v.get());
    if (it != marks_.end() && it->second.expr.lock() == v) return;
    const auto [outer, inner] = sink.Position();
    marks_[v.get()] = {v, sink.id, outer, inner};
}

void Decoder::PlaceLeftovers(StmtList& list, uint64_t sinkId, Stack& stack, const Stack& entry, size_t keep) {
    // What the block left starts where the stack stops being what it found
    // (a block may take values of its own entry, as a switch case its subject).
    size_t base = 0;
    while (base < entry.size() && base < stack.size() && stack[base] == entry[base]) ++base;
    if (stack.size() < base + keep) return;
    const size_t top = stack.size() - keep;
    // From the top down: later pushes stand at later places, so an insertion
    // never moves the place of one still to come.
    std::vector<Stmt> unplaced;
    for (size_t k = top; k-- > base;) {
        const ExprPtr& v = stack[k];
        if ((k > base && stack[k - 1] == v) || !HasEffect(*v, 0)) continue; // a duplicate's copy
        Stmt st = v->kind == ExprKind::StoreRegister ? StoreStatement(*v) : ExprStmt(v);
        st.depth = StatementDepth(st);
        auto it = marks_.find(v.get());
        if (it == marks_.end() || it->second.expr.lock() != v || it->second.sink != sinkId ||
            it->second.outer > list.size()) {
            unplaced.insert(unplaced.begin(), std::move(st));
            continue;
        }
        const PushMark& m = it->second;
        if (m.inner != kNoIndex && m.outer < list.size() && m.inner <= list[m.outer].body.size()) {
            Stmt& tell = list[m.outer];
            tell.body.insert(tell.body.begin() + static_cast<ptrdiff_t>(m.inner), std::move(st));
            tell.depth = StatementDepth(tell);
        } else {
            list.insert(list.begin() + static_cast<ptrdiff_t>(std::min(m.outer, list.size())), std::move(st));
        }
    }
    // Values pushed by a part decoded on its own: after everything else.
    for (Stmt& st : unplaced) list.push_back(std::move(st));
    stack.erase(stack.begin() + static_cast<ptrdiff_t>(base), stack.begin() + static_cast<ptrdiff_t>(top));
}

size_t Decoder::DecodeLoop(const Region& r, Stack& stack, size_t i, size_t s, Sink& sink) {
    const ActionView& back = acts_[s];
    const uint32_t head = acts_[i].position, bpos = back.position, exitPos = back.Next();
    const uint32_t loopExit = flow_.LoopBreak(head), breakTo = loopExit != kNoPosition ? loopExit : exitPos;

    if (back.code == actioncode::If) {
        // do { body } while (cond): the condition is what the body leaves at the branch.
        const uint32_t split = SplitPoint(i, s);
        const uint32_t bodyEnd = split != kNone ? split : bpos;
        StmtList body = Block(LoopPart(r, head, bodyEnd, breakTo, bodyEnd), stack, split != kNone ? 0 : 1);
        if (split != kNone) {
            StmtList more = Block(LoopPart(r, split, bpos, breakTo, split), stack, 1);
            for (Stmt& m : more) body.push_back(std::move(m));
        }
        ExprPtr cond = Pop(stack);
        sink.Emit(BlockStmt(StmtKind::Loop, {"do {", nullptr, ""}, std::move(body), {"} while (", cond, ");"}));
        return s + 1;
    }

    // while/for/for-in: a jump back to the head.
    size_t bodyStart = i;
    uint32_t leave = exitPos; // after a for-in's cleanup of the names a break left
    ExprPtr cond = LoopCondition(r, stack, i, s, bodyStart, leave); // null: none

    const uint32_t bodyPos = acts_[bodyStart].position;
    const uint32_t split = bodyStart < s ? SplitPoint(bodyStart, s) : kNone;
    const size_t mark = usedContinues_.size();
    Stack bs = Copy(stack);
    LoopBody lb;
    lb.body = Block(LoopPart(r, bodyPos, split != kNone ? split : bpos, breakTo, head, bpos, split), bs);
    for (size_t k = mark; k < usedContinues_.size(); ++k) {
        if (split != kNone && usedContinues_[k] == split) lb.continuedToSplit = true;
        if (usedContinues_[k] == head || usedContinues_[k] == bpos) lb.continuedToHead = true;
    }
    usedContinues_.resize(mark);
    if (split != kNone) {
        Stack ts = Copy(stack);
        lb.tail = Block(LoopPart(r, split, bpos, breakTo, head, bpos), ts);
        usedContinues_.resize(mark);
    }
    ExprPtr enumeration;
    if (cond && HoldsEnumeration(*cond, 0, enumeration)) {
        for (Stmt& t : lb.tail) lb.body.push_back(std::move(t));
        EmitForIn(enumeration, std::move(lb.body), sink);
        if (!stack.empty() && stack.back()->kind == ExprKind::Enumeration) stack.pop_back();
    } else {
        EmitForOrWhile(cond, lb, sink);
    }
    return IndexFrom(leave);
}

// The condition a loop's head computes before its first branch out of the
// loop (null for none): then the body starts after that branch, and the
// loop is left where it goes.
ExprPtr Decoder::LoopCondition(const Region& r, Stack& stack, size_t i, size_t s, size_t& bodyStart, uint32_t& leave) {
    const uint32_t head = acts_[i].position, exitPos = acts_[s].Next();
    for (size_t j = i; j < s; ++j) {
        Tick();
        uint32_t t = 0;
        if (acts_[j].code == actioncode::If && Target(acts_[j], t) &&
            (t == exitPos || (t > exitPos && EnumCleanup(exitPos, t)))) {
            leave = t;
            Saved saved = Save();
            Stack cs = Copy(stack);
            StmtList pre = Decode(LoopPart(r, head, acts_[j].position, kNone, kNone), cs);
            // A for-in condition consumes the enumeration that was on the stack.
            ExprPtr en;
            const bool fits = cs.size() == stack.size() + 1 ||
                              (!cs.empty() && cs.size() == stack.size() && HoldsEnumeration(*cs.back(), 0, en));
            if (!pre.empty() || !fits) {
                Restore(saved);
                return nullptr;
            }
            ExprPtr cond = Negate(cs.back());
            cs.pop_back();
            stack = std::move(cs);
            bodyStart = j + 1;
            return cond;
        }
        if (acts_[j].code == actioncode::Jump || acts_[j].code == actioncode::If) break;
    }
    return nullptr;
}

// for (var k in o): the names go into the variable the body's first
// statement assigns, or straight into a local's register.
void Decoder::EmitForIn(const ExprPtr& enumeration, StmtList body, Sink& sink) {
    ExprPtr var;
    std::string prefix;
    if (!body.empty() && !body[0].isBlock && body[0].head.expr) {
        const Expr& first = *body[0].head.expr;
        if (first.kind == ExprKind::Assign && first.text == "=" && IsEnumerationValue(*first.args[1])) {
            var = first.args[0];
            prefix = body[0].head.prefix;
            body.erase(body.begin());
        }
    }
    // The last register that took the names of this enumeration (a
    // temporary first, then the local).
    int reg = -1;
    for (const auto& [en, r] : enumStores_) {
        if (en == enumeration.get() && r != 0) reg = r;
    }
    if (!var && reg > 0) {
        const RegisterSlot& slot = regs_[reg];
        var = RegisterRead(static_cast<uint8_t>(reg));
        if (!slot.named && !slot.declared) prefix = "var ";
        Declare(static_cast<uint8_t>(reg));
    } else if (!var) {
        var = NameExpr("_");
        Marker(sink, "// [for-in variable not found]");
    }
    ExprPtr header =
        NodeExpr(ExprKind::Sequence, " in ", {NodeExpr(ExprKind::Prefixed, prefix, {var}), enumeration->args[0]});
    sink.Emit(BlockStmt(StmtKind::Loop, {"for (", header, ") {"}, std::move(body)));
}

// for (init; cond; update): the update is the part continue jumps to, or
// the body's last statement when the statement before the loop
// initialises what it updates. Without any, while (cond; true when null).
void Decoder::EmitForOrWhile(ExprPtr cond, LoopBody& lb, Sink& sink) {
    ExprPtr update;
    if (lb.continuedToSplit) {
        if (!lb.tail.empty() && std::all_of(lb.tail.begin(), lb.tail.end(), PlainExpr)) {
            std::vector<ExprPtr> ups;
            for (const Stmt& t : lb.tail) ups.push_back(t.head.expr);
            update = ups.size() == 1 ? ups[0] : NodeExpr(ExprKind::Sequence, ", ", ups);
            lb.tail.clear();
        } else {
            Marker(sink, "// [continue of a loop whose update is not an expression]");
        }
    }
    StmtList& body = lb.body;
    for (Stmt& t : lb.tail) body.push_back(std::move(t));
    ExprPtr init;
    if (cond && !lb.continuedToHead) {
        ExprPtr candidate = update;
        if (!candidate && !body.empty() && PlainExpr(body.back())) candidate = body.back().head.expr;
        init = TakeInit(sink.Current(), candidate);
        if (init && !update) {
            update = candidate;
            body.pop_back();
        }
    }
    if (!cond) cond = BooleanExpr(true);
    if (update) {
        ExprPtr header = NodeExpr(ExprKind::Sequence, "; ", {init ? init : RawExpr(""), cond, update});
        sink.Emit(BlockStmt(StmtKind::Loop, {"for (", header, ") {"}, std::move(body)));
    } else {
        sink.Emit(BlockStmt(StmtKind::Loop, {"while (", cond, ") {"}, std::move(body)));
    }
}

// jump entry; head: update or body; entry: condition; ... back branch.
size_t Decoder::DecodeEnteredLoop(const Region& r, Stack& stack, size_t i, size_t s, uint32_t entry, Sink& sink) {
    const ActionView& back = acts_[s];
    const uint32_t head = acts_[i].position, bpos = back.position, exitPos = back.Next();
    const uint32_t loopExit = flow_.LoopBreak(entry), breakTo = loopExit != kNoPosition ? loopExit : exitPos;
    if (back.code == actioncode::If) {
        // jump to the test; body; test: if (cond) back to the body.
        Stack bs = Copy(stack);
        StmtList body = Block(LoopPart(r, head, entry, breakTo, entry), bs);
        Region cr = LoopPart(r, entry, bpos, breakTo, entry);
        StmtList more = Block(cr, stack, 1);
        ExprPtr cond = Pop(stack);
        if (!more.empty()) Marker(sink, "// [statements in a loop condition]");
        for (Stmt& m : more) body.push_back(std::move(m));
        sink.Emit(BlockStmt(StmtKind::Loop, {"while (", cond, ") {"}, std::move(body)));
        return s + 1;
    }
    // jump to the test; update; test: if (!cond) leave; body; jump back to the update.
    size_t k = kNoIndex;
    for (size_t j = IndexFrom(entry); j < s; ++j) {
        Tick();
        uint32_t t = 0;
        if (acts_[j].code == actioncode::If && Target(acts_[j], t) && t == exitPos) {
            k = j;
            break;
        }
        if (acts_[j].code == actioncode::Jump || acts_[j].code == actioncode::If) break;
    }
    if (k == kNoIndex) {
        Marker(sink, "// [unstructured branch]");
        return i;
    }
    Stack cs = Copy(stack);
    StmtList pre = Decode(LoopPart(r, entry, acts_[k].position, breakTo, kNone), cs);
    ExprPtr cond = cs.size() > stack.size() ? Negate(cs.back()) : BooleanExpr(true);
    if (!pre.empty()) Marker(sink, "// [statements in a loop condition]");
    Stack us = Copy(stack);
    StmtList update = Block(LoopPart(r, head, entry, breakTo, kNone), us);
    Stack bs = Copy(stack);
    StmtList body = Block(LoopPart(r, acts_[k].Next(), bpos, breakTo, head, bpos), bs);
    for (Stmt& p : pre) body.insert(body.begin(), std::move(p));
    if (!std::all_of(update.begin(), update.end(), PlainExpr)) {
        Marker(sink, "// [loop update is not an expression]");
        for (Stmt& u : update) body.push_back(std::move(u));
        update.clear();
    }
    std::vector<ExprPtr> ups;
    for (const Stmt& u : update) ups.push_back(u.head.expr);
    ExprPtr init = ups.size() == 1 ? TakeInit(sink.Current(), ups[0]) : nullptr;
    if (!init) init = RawExpr("");
    ExprPtr update1 = ups.empty() ? RawExpr("") : ups.size() == 1 ? ups[0] : NodeExpr(ExprKind::Sequence, ", ", ups);
    ExprPtr header = NodeExpr(ExprKind::Sequence, "; ", {init, cond, update1});
    sink.Emit(BlockStmt(StmtKind::Loop, {"for (", header, ") {"}, std::move(body)));
    return s + 1;
}

size_t Decoder::HandleIf(const Region& r, Stack& stack, size_t i, Sink& sink) {
    const ActionView& a = acts_[i];
    ExprPtr cond = Pop(stack);
    uint32_t t = 0;
    if (!Target(a, t)) {
        Marker(sink, "// [unstructured branch]");
        return i + 1;
    }
    auto jumpBlock = [&](const char* word) {
        StmtList body;
        body.push_back(LineStmt(word, nullptr, ""));
        sink.Emit(BlockStmt(StmtKind::If, {"if (", cond, ") {"}, std::move(body)));
    };
    if (r.IsExit(t) && t != r.end && t > a.position) t = r.end;
    if (t != r.end && r.IsContinue(t)) {
        usedContinues_.push_back(t);
        jumpBlock("continue;");
        return i + 1;
    }
    if (t != r.end && t == r.breakTarget) {
        jumpBlock("break;");
        return i + 1;
    }
    if (t <= a.position || t > r.end) {
        Marker(sink, "// [unstructured branch]");
        return i + 1;
    }

    const size_t joined = ShortCircuit(r, stack, i, cond, t);
    if (joined != kNoIndex) return joined;

    if (cond->kind == ExprKind::Binary && cond->text == "===") {
        const size_t next = TrySwitch(r, stack, i, cond, t, sink);
        if (next != kNoIndex) return next;
    }

    ConditionChain(r, stack, i, cond, t);

    // if / else / ?:
    const uint32_t elseEnd = ElseEnd(r, i, t);
    const uint32_t thenEnd = elseEnd != kNone ? acts_[IndexAt(t) - 1].position : t;
    Stack ts = Copy(stack);
    uint64_t thenSink = 0, elseSink = 0;
    StmtList thenBody = Decode(Inner(r, acts_[i].Next(), thenEnd, elseEnd != kNone ? elseEnd : t), ts, &thenSink);
    StmtList elseBody;
    Stack es = Copy(stack);
    if (elseEnd != kNone) elseBody = Decode(Inner(r, t, elseEnd, elseEnd), es, &elseSink);
    const size_t resume = IndexAt(elseEnd != kNone ? elseEnd : t);
    if (elseEnd != kNone && thenBody.empty() && elseBody.empty() && ts.size() == stack.size() + 1 &&
        es.size() == stack.size() + 1) {
        // The branch is taken (to the else part) when cond holds.
        if (cond->kind == ExprKind::Unary && cond->text == "!") {
            stack.push_back(NodeExpr(ExprKind::Ternary, "", {cond->args[0], ts.back(), es.back()}));
        } else {
            stack.push_back(NodeExpr(ExprKind::Ternary, "", {cond, es.back(), ts.back()}));
        }
        return resume;
    }
    PlaceLeftovers(thenBody, thenSink, ts, stack, 0);
    PlaceLeftovers(elseBody, elseSink, es, stack, 0);
    EmitIf(cond, std::move(thenBody), std::move(elseBody), sink);
    return resume;
}

// a && b, a || b: the left value duplicated, tested, and dropped for the
// right side. The index after the right side, or kNoIndex for no such join.
size_t Decoder::ShortCircuit(const Region& r, Stack& stack, size_t i, const ExprPtr& cond, uint32_t t) {
    if (stack.empty() || i + 1 >= acts_.size() || acts_[i + 1].code != actioncode::Pop || acts_[i + 1].Next() > t)
        return kNoIndex;
    const ExprPtr& top = stack.back();
    const char* op = nullptr;
    if (cond == top) op = "||";
    else if (cond->kind == ExprKind::Unary && cond->text == "!" && cond->args[0] == top) op = "&&";
    if (!op) return kNoIndex;
    Saved saved = Save();
    Stack rs = Copy(stack);
    rs.pop_back();
    StmtList pre = Decode(Inner(r, acts_[i + 1].Next(), t, t), rs);
    if (!pre.empty() || rs.size() != stack.size()) {
        Restore(saved);
        return kNoIndex;
    }
    ExprPtr right = rs.back();
    rs.pop_back();
    ExprPtr left = stack.back();
    stack = std::move(rs);
    stack.push_back(NodeExpr(ExprKind::Binary, op, {left, right}));
    return IndexAt(t);
}

// Where the else part of the if at action i that branches to t ends, or
// kNone. An else part runs from t to where the arms meet, when the then
// part ends by jumping there. When one arm leaves (break, return) and the
// core finds no meeting, the then part's jump says where the other goes on.
uint32_t Decoder::ElseEnd(const Region& r, size_t i, uint32_t t) {
    const size_t ti = IndexAt(t);
    uint32_t t2 = 0;
    if (ti <= i + 1 || acts_[ti - 1].code != actioncode::Jump || !Target(acts_[ti - 1], t2) || t2 <= t) return kNone;
    const uint32_t merge = flow_.Merge(i);
    // A then part that only jumps to a loop's continue or break point
    // reads better as continue/break than as an else.
    const bool jumpStatement = (r.IsContinue(t2) || t2 == r.breakTarget) && (t2 != r.end || ti - 1 == i + 1);
    if (jumpStatement || (merge != kNoPosition && merge != t2)) return kNone;
    if (t2 <= r.end) return t2;
    return r.IsExit(t2) ? r.end : kNone;
}

void Decoder::EmitIf(const ExprPtr& cond, StmtList thenBody, StmtList elseBody, Sink& sink) {
    ExprPtr shown = Negate(cond);
    if (thenBody.empty() && !elseBody.empty()) {
        shown = cond;
        thenBody = std::move(elseBody);
        elseBody.clear();
    }
    Stmt s = BlockStmt(StmtKind::If, {"if (", shown, ") {"}, std::move(thenBody));
    if (elseBody.size() == 1 && elseBody[0].kind == StmtKind::If) {
        Stmt& inner = elseBody[0];
        s.more.push_back({{"} else if (", inner.head.expr, ") {"}, std::move(inner.body)});
        for (auto& m : inner.more) s.more.push_back(std::move(m));
    } else if (!elseBody.empty()) {
        for (Stmt& c : elseBody) c.depth = StatementDepth(c);
        s.more.push_back({{"} else {", nullptr, ""}, std::move(elseBody)});
    }
    sink.Emit(std::move(s));
}

// if (a || b) compiled as tests that each branch to one of the same two
// places (no value left on the stack): the core finds the chain. It is
// taken when its last test falls into the code that runs when the whole
// condition holds; nested ifs, whose tests all skip to their end, keep
// their shape. Then i is the last test and the branch goes to t when cond
// holds, as for a single test.
void Decoder::ConditionChain(const Region& r, const Stack& stack, size_t& i, ExprPtr& cond, uint32_t& t) {
    std::map<size_t, ExprPtr> conds;
    auto isCondition = [&](size_t first, size_t last) {
        if (acts_[last].code != actioncode::If || acts_[first].position >= r.end) return false;
        Saved saved = Save();
        Stack cs = Copy(stack);
        StmtList pre = Decode(Inner(r, acts_[first].position, acts_[last].position, acts_[last].position), cs);
        Restore(saved);
        if (!pre.empty() || cs.size() != stack.size() + 1 || !std::equal(stack.begin(), stack.end(), cs.begin()))
            return false;
        conds[first] = cs.back();
        return true;
    };
    uint32_t whenFalse = kNone;
    const std::vector<ConditionLink> links = flow_.ConditionChain(i, isCondition, whenFalse);
    if (links.empty() || whenFalse > r.end) return;
    ExprPtr whole = cond;
    for (const ConditionLink& l : links) {
        const ExprPtr& c = conds[l.first];
        whole = NodeExpr(ExprKind::Binary, l.andJoin ? "&&" : "||", {whole, l.negated ? Negate(c) : c});
    }
    cond = Negate(whole);
    t = whenFalse;
    i = links.back().last;
}

// switch (x) { case a: ... }: a chain of strictEquals tests of one subject,
// each branching to its case, closed by a jump to the default or the end.
size_t Decoder::TrySwitch(const Region& r, Stack& stack, size_t i, const ExprPtr& cond, uint32_t t, Sink& sink) {
    SwitchCases sw;
    sw.subject = cond->args[0];
    if (sw.subject->kind == ExprKind::StoreRegister) {
        sw.subjectReg = sw.subject->reg;
        sw.subject = sw.subject->args[0];
    }
    sw.cases.emplace_back(cond->args[1], t);
    Saved saved = Save();
    Stack ss = Copy(stack);
    if (!SwitchDispatch(r, i, stack, ss, sw)) {
        Restore(saved);
        return kNoIndex;
    }
    uint32_t last = sw.defaultTarget;
    std::vector<uint32_t> arms{sw.defaultTarget};
    for (const auto& c : sw.cases) {
        last = std::max(last, c.second);
        arms.push_back(c.second);
    }
    // The switch ends where its cases meet again, as the core finds it.
    const size_t jump = IndexAt(sw.dispatchEnd) - 1;
    uint32_t end = flow_.SwitchEnd(i, jump, arms, {r.breakTarget, r.cont[0], r.cont[1], r.cont[2]});
    // A switch at the end of a loop body whose cases continue: the code after
    // the last case start stays after the switch.
    if (end < last || end > r.end || r.IsContinue(end)) end = last;
    StmtList sections = SwitchSections(r, sw, end, ss);
    stack = std::move(ss);
    sink.Emit(BlockStmt(StmtKind::Other, {"switch (", sw.subject, ") {"}, std::move(sections)));
    const size_t resume = IndexAt(end);
    return resume == kNoIndex ? IndexFrom(end) : resume;
}

// The next jump or if from action k on inside the region, over plain
// actions only (kNoIndex when a block action or the region's end comes first).
size_t Decoder::NextBranch(const Region& r, size_t k) {
    for (; k < acts_.size() && acts_[k].position < r.end; ++k) {
        const uint8_t c = acts_[k].code;
        if (c == actioncode::Jump || c == actioncode::If) return k;
        if (c == actioncode::DefineFunction || c == actioncode::DefineFunction2 || c == actioncode::Try ||
            c == actioncode::With || c == actioncode::WaitForFrame || c == actioncode::WaitForFrame2 ||
            c == actioncode::End)
            return kNoIndex;
        Tick();
    }
    return kNoIndex;
}

// The tests after the switch's first (at action i), each a strictEquals of
// the subject branching to its case, closed by a jump to the default or
// the end, where the first case starts. ss: the stack after them.
bool Decoder::SwitchDispatch(const Region& r, size_t i, const Stack& stack, Stack& ss, SwitchCases& sw) {
    auto matches = [&](const Expr& e) {
        return (sw.subjectReg >= 0 && e.kind == ExprKind::Register && e.reg == sw.subjectReg) ||
               SameExpr(e, *sw.subject);
    };
    for (size_t j = i + 1; !budgetOut_;) {
        const size_t k = NextBranch(r, j);
        if (k == kNoIndex) return false;
        if (k > j && !Decode(Inner(r, acts_[j].position, acts_[k].position, acts_[k].position), ss).empty())
            return false;
        uint32_t tk = 0;
        if (!Target(acts_[k], tk) || tk <= acts_[k].position) return false;
        if (r.IsExit(tk) && tk > r.end) tk = r.end;
        if (tk > r.end) return false;
        if (acts_[k].code == actioncode::Jump) {
            if (ss.size() != stack.size()) return false;
            sw.defaultTarget = tk;
            sw.dispatchEnd = acts_[k].Next();
            uint32_t first = tk;
            for (const auto& c : sw.cases) first = std::min(first, c.second);
            return first == sw.dispatchEnd;
        }
        if (ss.size() != stack.size() + 1) return false;
        ExprPtr c = Pop(ss);
        if (c->kind != ExprKind::Binary || c->text != "===" || !matches(*c->args[0])) return false;
        sw.cases.emplace_back(c->args[1], tk);
        j = k + 1;
    }
    return false;
}

// The cases from where each starts to the next, with their labels; the
// default counts when it starts before the end.
StmtList Decoder::SwitchSections(const Region& r, const SwitchCases& sw, uint32_t end, const Stack& ss) {
    const bool hasDefault = sw.defaultTarget < end;
    std::vector<uint32_t> starts;
    for (const auto& c : sw.cases) starts.push_back(c.second);
    if (hasDefault) starts.push_back(sw.defaultTarget);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    StmtList sections;
    for (size_t k = 0; k < starts.size(); ++k) {
        const uint32_t from = starts[k];
        const uint32_t to = k + 1 < starts.size() ? starts[k + 1] : end;
        std::vector<Line> labels;
        for (const auto& c : sw.cases) {
            if (c.second == from) labels.push_back({"case ", c.first, ":"});
        }
        if (hasDefault && from == sw.defaultTarget) labels.push_back({"default:", nullptr, ""});
        Region sr = Inner(r, from, to, to);
        sr.breakTarget = end;
        Stack cs = Copy(ss);
        StmtList body = from < to ? Block(sr, cs) : StmtList{};
        for (size_t l = 0; l < labels.size(); ++l) {
            Stmt label = BlockStmt(StmtKind::Other, labels[l], l + 1 == labels.size() ? std::move(body) : StmtList{});
            label.hasClose = false;
            label.depth = StatementDepth(label);
            sections.push_back(std::move(label));
        }
    }
    return sections;
}

size_t Decoder::HandleFunction(const Region& r, Stack& stack, size_t i, Sink& sink) {
    const ActionView& a = acts_[i];
    FunctionOperands f;
    const bool ok = a.code == actioncode::DefineFunction2 ? ReadDefineFunction2(a.operands, options_.swfVersion, f)
                                                          : ReadDefineFunction(a.operands, options_.swfVersion, f);
    if (!ok) {
        Marker(sink, "// [malformed function definition]");
        return i + 1;
    }
    const uint32_t bodyEnd = ClampEnd(r, static_cast<uint64_t>(a.Next()) + f.codeSize, sink);
    // The function's registers are its own: changes to them are not undone
    // into the caller's table.
    const size_t journalMark = journal_.size();
    Registers outer = std::exchange(regs_, PreloadedRegisters(f));
    std::vector<std::string> outerPool = pool_;
    auto body = std::make_shared<FunctionBody>();
    // Stored names that cannot stand in source: parameters get _argN, a
    // function name makes the function a value assigned with set().
    if (IsIdentifier(f.name)) body->name = f.name;
    for (size_t k = 0; k < f.parameters.size(); ++k) {
        const FunctionParameter& p = f.parameters[k];
        std::string name = IsIdentifier(p.name) ? p.name : "_arg" + std::to_string(k + 1);
        if (name != p.name) Marker(sink, "// [parameter without a usable name]");
        body->parameters.push_back(name);
        if (p.reg != 0) {
            regs_[p.reg].name = name;
            regs_[p.reg].named = true;
        }
    }
    Region br;
    br.start = a.Next();
    br.end = bodyEnd;
    br.exit[0] = bodyEnd;
    br.nesting = r.nesting + 1;
    Stack fs;
    body->body = Block(br, fs);
    for (Stmt& s : body->body) s.depth = StatementDepth(s);
    regs_ = std::move(outer);
    journal_.resize(journalMark);
    pool_ = std::move(outerPool);
    PlaceFunction(f.name, std::move(body), stack, sink);
    return IndexFrom(bodyEnd);
}

size_t Decoder::HandleTry(const Region& r, Stack& stack, size_t i, Sink& sink) {
    const ActionView& a = acts_[i];
    const ActionBranch& b = a.branch;
    TryOperands op;
    if (b.kind != ActionBranch::Kind::Try || !ReadTry(a.operands, options_.swfVersion, op)) {
        Marker(sink, "// [malformed try]");
        return i + 1;
    }
    // The parts as the graph protects them; an empty part after one that
    // runs past the enclosing block is told once.
    const uint32_t p0 = a.Next(), p1 = ClampEnd(r, b.tryEnd, sink);
    const uint32_t p2 = b.catchEnd > b.tryEnd ? ClampEnd(r, b.catchEnd, sink) : p1;
    const uint32_t p3 = b.finallyEnd > b.catchEnd ? ClampEnd(r, b.finallyEnd, sink) : p2;
    auto part = [&](uint32_t from, uint32_t to, uint32_t natural) {
        Region pr = Inner(r, from, to, natural);
        pr.exit[1] = p3;
        Stack ps = Copy(stack);
        return from < to ? Block(pr, ps) : StmtList{};
    };
    // The try part goes on past the catch part, to the finally part or the end.
    const uint32_t tryFollow = flow_.PartFollow(p0, p1);
    Stmt s = BlockStmt(StmtKind::Other, {"try {", nullptr, ""},
                       part(p0, p1, tryFollow >= p2 && tryFollow <= p3 ? tryFollow : p2));
    if (op.hasCatch || b.catchEnd > b.tryEnd) {
        ExprPtr name;
        if (op.catchInRegister) {
            Declare(op.catchRegister);
            name = RegisterRead(op.catchRegister);
        } else if (IsIdentifier(op.catchName)) {
            name = NameExpr(op.catchName);
        } else {
            Marker(sink, "// [catch variable without a usable name]");
            name = NameExpr("_error");
        }
        s.more.push_back({{"} catch (", name, ") {"}, part(p1, p2, p2)});
    }
    if (op.hasFinally || b.finallyEnd > b.catchEnd || s.more.empty())
        s.more.push_back({{"} finally {", nullptr, ""}, part(p2, p3, p3)});
    sink.Emit(std::move(s));
    return IndexFrom(p3);
}

size_t Decoder::Step(const Region& r, Stack& st, size_t i, Sink& sink) {
    const ActionView& a = acts_[i];
    if (PushOperator(a.code, options_.swfVersion, st)) return i + 1;
    for (auto family : {&Decoder::StepStack, &Decoder::StepVariable, &Decoder::StepObject, &Decoder::StepMovie}) {
        const size_t next = (this->*family)(r, st, i, sink);
        if (next != kNoIndex) return next;
    }
    switch (a.code) {
        case actioncode::End: return i + 1;
        case actioncode::If: return HandleIf(r, st, i, sink);
        case actioncode::Jump: return StepJump(r, st, i, sink);
        case actioncode::With: return HandleWith(r, st, i, sink);
        case actioncode::Try: return HandleTry(r, st, i, sink);
        case actioncode::DefineFunction:
        case actioncode::DefineFunction2: return HandleFunction(r, st, i, sink);
        default:
            if (a.code < 0x80) sink.Emit(ExprStmt(RawExpr(ActionNameTable::Text(a.code) + "()")));
            return i + 1;
    }
}

size_t Decoder::StepJump(const Region& r, Stack& st, size_t i, Sink& sink) {
    const ActionView& a = acts_[i];
    uint32_t t = 0;
    if (!Target(a, t)) {
        Marker(sink, "// [unstructured branch]");
        return i + 1;
    }
    if (t == a.Next()) return i + 1;
    if (a.Next() >= r.end && (r.IsExit(t) || t == r.end)) return i + 1;
    if (r.IsContinue(t)) {
        usedContinues_.push_back(t);
        sink.Emit(LineStmt("continue;", nullptr, ""));
        return i + 1;
    }
    if (t == r.breakTarget) {
        sink.Emit(LineStmt("break;", nullptr, ""));
        return i + 1;
    }
    // A jump into a loop that starts right after it: the loop is tested
    // at its end (while) or runs its update first (for).
    if (t > a.position && i + 1 < acts_.size()) {
        const size_t s = LoopSource(i + 1, r);
        if (s != kNoIndex && t > acts_[i + 1].position && t <= acts_[s].position)
            return DecodeEnteredLoop(r, st, i + 1, s, t, sink);
    }
    // A jump over code that nothing else reaches: that code never runs.
    if (t > a.position && t <= r.end && !flow_.Reachable(i + 1, IndexAt(t))) return IndexAt(t);
    Marker(sink, "// [unstructured branch]");
    return i + 1;
}

size_t Decoder::HandleWith(const Region& r, Stack& st, size_t i, Sink& sink) {
    const ActionView& a = acts_[i];
    ExprPtr object = Pop(st);
    if (a.branch.kind != ActionBranch::Kind::Body) {
        Marker(sink, "// [malformed with]");
        return i + 1;
    }
    const uint32_t end = ClampEnd(r, a.branch.bodyEnd, sink);
    Stack ws = Copy(st);
    StmtList body = Block(Inner(r, a.Next(), end, end), ws);
    sink.Emit(BlockStmt(StmtKind::Other, {"with (", object, ") {"}, std::move(body)));
    return IndexFrom(end);
}

DecompileResult Decoder::Run() {
    uint32_t stop = 0;
    const bool scanned = ScanActions(bytes_, acts_, stop);
    endAll_ = acts_.empty() ? 0 : acts_.back().Next();
    budget_ = 64 * static_cast<uint64_t>(acts_.size()) + 100000;
    // A graph too large for the flow core has no loops: its back branches print as unstructured.
    std::string flowError;
    BuildActionFlow(acts_, endAll_, flow_, flowError);
    // The script runs to the first end action; code after it counts only
    // when a branch before it leads there.
    auto endFrom = [&](uint32_t pos) {
        for (size_t k = IndexFrom(pos); k < acts_.size(); ++k) {
            if (acts_[k].code == actioncode::End) return acts_[k].position;
        }
        return endAll_;
    };
    uint32_t top = endFrom(0);
    for (size_t j = 0; j < acts_.size() && acts_[j].position < top; ++j) {
        uint32_t t = 0;
        if ((acts_[j].code == actioncode::Jump || acts_[j].code == actioncode::If) && Target(acts_[j], t) && t > top)
            top = endFrom(t);
    }
    Region r;
    r.start = 0;
    r.end = top;
    r.exit[0] = top;
    Stack stack;
    StmtList out = Block(r, stack);
    if (options_.classes) RestoreClasses(out);
    if (!scanned && top == endAll_) {
        complete_ = false;
        out.push_back(LineStmt("// [action list cut short]", nullptr, "", StmtKind::Marker));
    }
    DecompileResult result;
    result.text = PrintStatements(out, options_.startDepth);
    result.complete = complete_;
    return result;
}

} // namespace tarnel::as2::decode

namespace tarnel::as2 {

DecompileResult DecompileActions(std::span<const uint8_t> actions, const DecompileOptions& options) {
    decode::Decoder d(actions, options);
    return d.Run();
}

} // namespace tarnel::as2

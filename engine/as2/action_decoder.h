#pragma once
// The inside of the ActionScript 1/2 decompiler: the decoder that turns an
// action list into statements, region by region. Its steps, one family of
// actions each, are in action_steps_*.cpp.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/as2/action_decompiler.h"
#include "engine/as2/action_expression.h"
#include "engine/as2/action_flow.h"
#include "engine/core/action_operands.h"
#include "engine/core/action_record.h"

namespace tarnel::as2::decode {

inline constexpr uint32_t kNone = UINT32_MAX;
inline constexpr size_t kNoIndex = SIZE_MAX;
// Structures nested deeper than this are replaced by a marker: hostile lists
// can nest thousands of blocks, and each level is a few C++ frames.
inline constexpr int kMaxNesting = 100;

struct RegisterSlot {
    std::string name; // a parameter or preloaded name
    bool named = false;
    bool declared = false; // its first store printed "var"
    ExprPtr enumeration;   // holds the names of a for-in
};

using Registers = std::vector<RegisterSlot>;
using Stack = std::vector<ExprPtr>;

// A range of the list being structured and where its branches may go.
struct Region {
    uint32_t start = 0, end = 0;
    uint32_t exit[2] = {kNone, kNone}; // where falling off the end leads
    uint32_t breakTarget = kNone;
    uint32_t cont[3] = {kNone, kNone, kNone};
    int nesting = 0;
    bool IsExit(uint32_t t) const { return t != kNone && (t == exit[0] || t == exit[1]); }
    bool IsContinue(uint32_t t) const { return t != kNone && (t == cont[0] || t == cont[1] || t == cont[2]); }
};

// Statements of one region; tellTarget opens a block that collects what follows.
class Sink {
public:
    explicit Sink(uint64_t id) : id(id) {}
    const uint64_t id; // tells the places of this sink's statements from those of others
    StmtList out;
    // Where the next statement goes: an index of out, and one of the open
    // tellTarget's body (kNoIndex without one).
    std::pair<size_t, size_t> Position() const {
        if (tellOpen_) return {out.size() - 1, out.back().body.size()};
        return {out.size(), kNoIndex};
    }
    void Emit(Stmt s) {
        s.depth = StatementDepth(s);
        Current().push_back(std::move(s));
    }
    StmtList& Current() { return tellOpen_ ? out.back().body : out; }
    void OpenTell(ExprPtr target) {
        CloseTell();
        Stmt s;
        s.kind = StmtKind::Other;
        s.isBlock = true;
        s.head = {"tellTarget(", std::move(target), ") {"};
        s.close = {"}", nullptr, ""};
        out.push_back(std::move(s));
        tellOpen_ = true;
    }
    void CloseTell() {
        if (!tellOpen_) return;
        tellOpen_ = false;
        out.back().depth = StatementDepth(out.back());
    }

private:
    bool tellOpen_ = false;
};

inline ExprPtr Pop(Stack& s) {
    if (s.empty()) return UndefinedExpr();
    ExprPtr v = std::move(s.back());
    s.pop_back();
    return v;
}

Stmt LineStmt(std::string prefix, ExprPtr expr, std::string suffix, StmtKind kind = StmtKind::Plain);
Stmt ExprStmt(ExprPtr e);
Stmt BlockStmt(StmtKind kind, Line head, StmtList body, Line close = {"}", nullptr, ""});

// A name that can be printed as it is: an identifier, this or super. A
// path (_root.mc.x, /mc:x) goes through eval/set: the player finds a path's
// first part otherwise than member access would.
bool PlainName(const std::string& s);
bool LiteralNumber(const Expr& e, double& out);
bool IsEnumerationValue(const Expr& e);
ExprPtr AssignExpr(ExprPtr target, ExprPtr value);

// action_steps_variables.cpp: a variable's name as source (null when it
// must go through eval/set), its value, a property index as its name.
ExprPtr VariableRef(const ExprPtr& name);
ExprPtr VariableValue(const ExprPtr& name);
ExprPtr PropertyName(const ExprPtr& index);
// action_steps_operators.cpp: an operator or conversion replaces its
// operands on the stack by its value; false for other actions.
bool PushOperator(uint8_t code, uint8_t version, Stack& stack);

class Decoder {
public:
    Decoder(std::span<const uint8_t> bytes, const DecompileOptions& o) : bytes_(bytes), options_(o) {}
    DecompileResult Run();

private:
    // A trial decode that is given up leaves no trace: register changes are
    // journalled and undone.
    struct Saved {
        size_t journal;
        bool complete;
        size_t continues;
    };
    struct RegisterChange {
        uint8_t reg;
        bool declared;
        ExprPtr enumeration;
    };
    std::vector<RegisterChange> journal_;

    void Declare(uint8_t r) {
        journal_.push_back({r, regs_[r].declared, regs_[r].enumeration});
        regs_[r].declared = true;
    }
    void SetEnumeration(uint8_t r, ExprPtr e) {
        journal_.push_back({r, regs_[r].declared, regs_[r].enumeration});
        regs_[r].enumeration = std::move(e);
    }

    std::span<const uint8_t> bytes_;
    DecompileOptions options_;
    std::vector<ActionView> acts_;
    uint32_t endAll_ = 0;
    ActionFlow flow_; // blocks and loops of the whole list
    std::vector<std::string> pool_;
    Registers regs_ = Registers(256);
    bool complete_ = true;
    uint64_t steps_ = 0;
    uint64_t budget_ = 0;
    bool budgetOut_ = false;
    std::vector<uint32_t> usedContinues_;
    // Registers that received the names of an enumeration, in order.
    std::vector<std::pair<const Expr*, uint8_t>> enumStores_;
    Saved Save() const { return {journal_.size(), complete_, usedContinues_.size()}; }
    void Restore(Saved& s) {
        while (journal_.size() > s.journal) {
            RegisterChange& c = journal_.back();
            regs_[c.reg].declared = c.declared;
            regs_[c.reg].enumeration = std::move(c.enumeration);
            journal_.pop_back();
        }
        complete_ = s.complete;
        usedContinues_.resize(s.continues);
    }

    bool Tick(uint64_t n = 1) {
        steps_ += n;
        if (steps_ > budget_) budgetOut_ = true;
        return !budgetOut_;
    }

    Stack Copy(const Stack& s) {
        Tick(s.size() / 8);
        return s;
    }

    // First action at or after pos.
    size_t IndexFrom(uint32_t pos) const {
        auto it = std::lower_bound(acts_.begin(), acts_.end(), pos,
                                   [](const ActionView& a, uint32_t p) { return a.position < p; });
        return static_cast<size_t>(it - acts_.begin());
    }
    // Index of the action that starts at pos (acts_.size() for the end of the
    // last one), or kNoIndex when pos is not an action boundary.
    size_t IndexAt(uint32_t pos) const {
        if (pos == endAll_) return acts_.size();
        const size_t k = IndexFrom(pos);
        return k < acts_.size() && acts_[k].position == pos ? k : kNoIndex;
    }

    // Branch target of a jump or if; false when it leaves the list or lands inside a record.
    bool Target(const ActionView& a, uint32_t& t) const {
        const ActionBranch& b = a.branch;
        if (b.kind != ActionBranch::Kind::Offset || b.target < 0 || b.target > endAll_) return false;
        t = static_cast<uint32_t>(b.target);
        return IndexAt(t) != kNoIndex;
    }

    void Marker(Sink& sink, const char* text) {
        complete_ = false;
        sink.Emit(LineStmt(text, nullptr, "", StmtKind::Marker));
    }

    std::string RegisterName(uint8_t r) const { return regs_[r].named ? regs_[r].name : "_local" + std::to_string(r); }
    ExprPtr RegisterRead(uint8_t r) const {
        Expr e;
        e.kind = ExprKind::Register;
        e.reg = r;
        e.text = RegisterName(r);
        if (regs_[r].enumeration) e.args.push_back(regs_[r].enumeration);
        return MakeExpr(std::move(e));
    }

    // An argument count from the stack; a count that is not a literal gives none.
    size_t PopCount(Stack& s, Sink& sink, size_t per = 1) {
        ExprPtr c = Pop(s);
        double v = 0;
        if (!LiteralNumber(*c, v) || !(v >= 0)) {
            Marker(sink, "// [unknown argument count]");
            return 0;
        }
        const double most = static_cast<double>(s.size() / per);
        return static_cast<size_t>(std::min(v, most));
    }
    std::vector<ExprPtr> PopArgs(Stack& s, Sink& sink) {
        const size_t n = PopCount(s, sink);
        std::vector<ExprPtr> args;
        args.reserve(n);
        for (size_t k = 0; k < n; ++k) args.push_back(Pop(s));
        return args;
    }

    Stmt StoreStatement(const Expr& store) {
        RegisterSlot& slot = regs_[store.reg];
        ExprPtr target = RegisterRead(store.reg);
        ExprPtr e = AssignExpr(target, store.args[0]);
        if (e->kind == ExprKind::Assign && e->text == "=" && !slot.named && !slot.declared) {
            Declare(store.reg);
            return LineStmt("var ", e, ";");
        }
        return ExprStmt(e);
    }

    // The furthest branch inside the region that closes a loop starting at
    // action i. A jump back to the head of the loop being decoded is its
    // continue, not a loop of its own.
    size_t LoopSource(size_t i, const Region& r) const {
        const auto& src = flow_.loopCloses[i];
        const bool continueHead = r.IsContinue(acts_[i].position);
        for (size_t k = src.size(); k-- > 0;) {
            if (src[k] <= i || acts_[src[k]].position >= r.end) continue;
            if (continueHead && acts_[src[k]].code == actioncode::Jump) continue;
            return src[k];
        }
        return kNoIndex;
    }
    uint32_t SplitPoint(size_t from, size_t to);

    // Where each value that does something was pushed, so that one no action
    // takes off again (a call or delete used as a statement) is printed
    // where it ran. The weak pointer tells a live entry from one whose
    // address was reused.
    struct PushMark {
        std::weak_ptr<const Expr> expr;
        uint64_t sink = 0;
        size_t outer = 0, inner = kNoIndex;
    };
    std::unordered_map<const Expr*, PushMark> marks_;
    uint64_t sinks_ = 0;

    void MarkPush(const ExprPtr& v, const Sink& sink);
    StmtList Decode(const Region& r, Stack& stack, uint64_t* sinkId = nullptr);
    // A block: the values it pushed and left, but for the top `keep` values
    // its end hands on, are statements where they ran.
    StmtList Block(const Region& r, Stack& stack, size_t keep = 0) {
        const Stack entry = Copy(stack);
        uint64_t id = 0;
        StmtList list = Decode(r, stack, &id);
        PlaceLeftovers(list, id, stack, entry, keep);
        return list;
    }
    void PlaceLeftovers(StmtList& list, uint64_t sinkId, Stack& stack, const Stack& entry, size_t keep);

    // Whether a is a push of one value of this type (a register: that register).
    bool PushesOnly(const ActionView& a, PushType type, uint8_t reg = 0) const {
        std::vector<PushValue> v;
        return a.code == actioncode::Push && ReadPushValues(a.operands, options_.swfVersion, v) && v.size() == 1 &&
               v[0].type == type && (type != PushType::Register || v[0].reg == reg);
    }

    // x++ as a statement: the new value kept in a register, assigned, then
    // the register pushed and dropped. The register then plays no part:
    // value becomes what was stored, and the push and pop are skipped.
    size_t DroppedStore(const Region& r, size_t i, ExprPtr& value) const {
        if (value->kind != ExprKind::StoreRegister || i + 2 >= acts_.size()) return i + 1;
        const ActionView& p = acts_[i + 1];
        if (!PushesOnly(p, PushType::Register, value->reg) || acts_[i + 2].code != actioncode::Pop ||
            acts_[i + 2].position >= r.end || flow_.StartsBlock(i + 1) || flow_.StartsBlock(i + 2))
            return i + 1;
        value = value->args[0];
        return i + 3;
    }

    // [from, to) drops what a left for-in still enumerates: push null;
    // equals; not; if back to from.
    bool EnumCleanup(uint32_t from, uint32_t to) const {
        const size_t k = IndexAt(from);
        if (k == kNoIndex || k + 3 >= acts_.size()) return false;
        const ActionView& p = acts_[k];
        uint32_t t = 0;
        return PushesOnly(p, PushType::Null) &&
               (acts_[k + 1].code == actioncode::Equals2 || acts_[k + 1].code == actioncode::Equals) &&
               acts_[k + 2].code == actioncode::Not && acts_[k + 3].code == actioncode::If && Target(acts_[k + 3], t) &&
               t == from && acts_[k + 3].Next() == to;
    }

    // One action (or a few that print as one statement) at index i; the
    // index of the next. Each family gives kNoIndex for actions not its own.
    size_t Step(const Region& r, Stack& stack, size_t i, Sink& sink);
    size_t StepJump(const Region& r, Stack& stack, size_t i, Sink& sink);
    size_t StepStack(const Region& r, Stack& stack, size_t i, Sink& sink);    // action_steps_stack.cpp
    size_t StepVariable(const Region& r, Stack& stack, size_t i, Sink& sink); // action_steps_variables.cpp
    size_t StepObject(const Region& r, Stack& stack, size_t i, Sink& sink);   // action_steps_objects.cpp
    size_t StepMovie(const Region& r, Stack& stack, size_t i, Sink& sink);    // action_steps_movie.cpp
    void DropValue(Stack& stack, Sink& sink);
    void StoreRegister(const ActionView& a, Stack& stack, Sink& sink);
    void PushValues(const ActionView& a, Stack& stack, Sink& sink);
    void PushRegister(uint8_t reg, Stack& stack, Sink& sink);
    size_t SetVariable(const Region& r, Stack& stack, size_t i, Sink& sink);
    size_t DefineLocal(const Region& r, Stack& stack, size_t i, Sink& sink);
    size_t SetProperty(const Region& r, Stack& stack, size_t i, Sink& sink);
    ExprPtr CallOrNew(uint8_t code, Stack& stack, Sink& sink);
    void Implements(Stack& stack, Sink& sink);
    size_t Goto(const Region& r, size_t i, Sink& sink);
    size_t IfFrameLoaded(const Region& r, Stack& stack, size_t i, Sink& sink);
    size_t HandleWith(const Region& r, Stack& stack, size_t i, Sink& sink);
    size_t DecodeLoop(const Region& r, Stack& stack, size_t i, size_t s, Sink& sink);
    // A loop's body up to where its continues go, the part from there on,
    // and which of those continues were used.
    struct LoopBody {
        StmtList body, tail;
        bool continuedToSplit = false, continuedToHead = false;
    };
    ExprPtr LoopCondition(const Region& r, Stack& stack, size_t i, size_t s, size_t& bodyStart, uint32_t& leave);
    void EmitForIn(const ExprPtr& enumeration, StmtList body, Sink& sink);
    void EmitForOrWhile(ExprPtr cond, LoopBody& lb, Sink& sink);
    size_t DecodeEnteredLoop(const Region& r, Stack& stack, size_t i, size_t s, uint32_t entry, Sink& sink);
    size_t HandleIf(const Region& r, Stack& stack, size_t i, Sink& sink);
    size_t ShortCircuit(const Region& r, Stack& stack, size_t i, const ExprPtr& cond, uint32_t t);
    uint32_t ElseEnd(const Region& r, size_t i, uint32_t t);
    void EmitIf(const ExprPtr& cond, StmtList thenBody, StmtList elseBody, Sink& sink);
    void ConditionChain(const Region& r, const Stack& stack, size_t& i, ExprPtr& cond, uint32_t& t);
    // A switch: its subject (held in a register when subjectReg is one),
    // each case's value and start, and the default's.
    struct SwitchCases {
        ExprPtr subject;
        int subjectReg = -1;
        std::vector<std::pair<ExprPtr, uint32_t>> cases;
        uint32_t defaultTarget = kNone, dispatchEnd = kNone;
    };
    size_t NextBranch(const Region& r, size_t k);
    bool SwitchDispatch(const Region& r, size_t i, const Stack& stack, Stack& ss, SwitchCases& sw);
    StmtList SwitchSections(const Region& r, const SwitchCases& sw, uint32_t end, const Stack& ss);
    size_t TrySwitch(const Region& r, Stack& stack, size_t i, const ExprPtr& cond, uint32_t t, Sink& sink);
    size_t HandleFunction(const Region& r, Stack& stack, size_t i, Sink& sink);
    size_t HandleTry(const Region& r, Stack& stack, size_t i, Sink& sink);

    // A part of a loop: its break goes to breakTo, its continues to cont.
    Region LoopPart(const Region& r, uint32_t from, uint32_t to, uint32_t breakTo, uint32_t cont0,
                    uint32_t cont1 = kNone, uint32_t cont2 = kNone) const {
        Region n = Inner(r, from, to, to);
        n.breakTarget = breakTo;
        n.cont[0] = cont0;
        n.cont[1] = cont1;
        n.cont[2] = cont2;
        return n;
    }
    Region Inner(const Region& r, uint32_t start, uint32_t end, uint32_t natural) const {
        Region n = r;
        n.start = start;
        n.end = end;
        n.exit[0] = natural;
        n.exit[1] = natural == r.end ? r.exit[0] : kNone;
        n.nesting = r.nesting + 1;
        return n;
    }
    uint32_t ClampEnd(const Region& r, uint64_t end, Sink& sink) {
        if (end > r.end) {
            Marker(sink, "// [block runs past its enclosing block]");
            return r.end;
        }
        return static_cast<uint32_t>(end);
    }
};

} // namespace tarnel::as2::decode

#pragma once
// Symbolic execution of one basic block: instructions become expression
// trees on a simulated operand stack, and statements where values are
// stored, called for effect or returned.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/as3/abc_model.h"
#include "engine/as3/as3_expr.h"
#include "engine/as3/as3_flow_graph.h"
#include "engine/as3/as3_statements.h"

namespace tarnel::as3 {

// Fixed facts of the body being decompiled, and what went wrong so far.
struct BodyContext {
    const AbcBlock& abc;
    const AbcMethod& method;
    const AbcMethodBody& body;
    const FlowGraph& graph;
    // Text of a nested function (newfunction), printed at depth 0.
    std::function<ExprPtr(uint32_t method)> nestedFunction;
    std::set<uint32_t> killedRegisters; // compiler temporaries (they get kill)
    // Values with an effect that the code keeps more than one copy of (dup, a
    // temporary register): each is evaluated once (see SimState::placed).
    std::set<const Expr*> shared;
    std::vector<ExprPtr> held; // keeps the nodes named in shared and placed alive, so addresses are never reused
    int temporaries = 0;       // _tmp1, _tmp2, ... named so far
    bool incomplete = false;
    std::string firstProblem;
    size_t steps = 0;
    size_t stepBudget = 0;
    std::map<uint32_t, std::string> sourceNames; // register names the block keeps (SourceRegisterNames)
    // The script whose global object the method sees; a nested function
    // sees the one of the method it is nested in.
    uint32_t script = kNoIndex;
    std::map<uint32_t, std::string> coercedTypes = {}; // locals every store coerces to one type (CoercedRegisterTypes)

    void Problem(const std::string& what) {
        incomplete = true;
        if (firstProblem.empty()) firstProblem = what;
    }
    std::string RegisterName(uint32_t r) const;
    std::string RegisterType(uint32_t r) const; // declared type of a parameter, else ""
    bool IsParameter(uint32_t r) const;
};

// What changes as blocks run; copied at branches and joined after them.
struct SimState {
    std::vector<ExprPtr> stack;
    std::vector<ExprPtr> scopes;
    std::vector<size_t> withScopes;               // scope-stack sizes just after each open with
    std::map<uint32_t, ExprPtr> specialRegisters; // the activation, a catch scope, or a temporary's value
    std::map<uint32_t, std::string> declared;     // register -> declared type
    std::set<uint32_t> declaredSlots;             // activation slots that got their var
    // Shared values already evaluated in a statement -> the local or temporary
    // that holds them, which their later uses read.
    std::map<const Expr*, ExprPtr> placed;
};

struct BlockExit {
    enum class Kind : uint8_t { Fall, Jump, Cond, Switch, Return, Throw } kind = Kind::Fall;
    ExprPtr value;            // Cond: the branch is taken when true; Switch: the index
    int taken = -1;           // Cond: target when true; Jump/Fall: the next block
    int fall = -1;            // Cond: next block when false
    std::vector<int> targets; // Switch: default first, then the cases
};

// Runs the block's instructions on state, appending statements to out.
BlockExit TranslateBlock(BodyContext& ctx, int block, SimState& state, StmtList& out);

// The script whose global object a method of a class or script sees, or
// kNoIndex when its owner does not say (a nested function).
uint32_t ScriptOfMethod(const AbcBlock& abc, const AbcMethod& m);

// The variable a statement declares or assigns for a register, for the
// structurer's for-in and switch recognition.
ExprPtr RegisterExpr(const BodyContext& ctx, uint32_t r);

} // namespace tarnel::as3

/*
 * Compiles a script's syntax tree into SWF action records. GenerateActions runs Generator once to
 * collect the pushed strings and, for SWF 5 and later, a second time with them in a constant pool.
 * Generator walks statements through Statement and expressions through Value (the result stays on
 * the stack) or Effect (nothing stays), writing every record through one ActionWriter. A stack of
 * Scope records follows function nesting: which names are registers, which are declared, and where
 * break and continue jump. Register 0 serves as scratch for assignments, updates, for-in and
 * switch; the first failure is kept and stops further output.
 */
#include "engine/as2/compile/codegen.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string_view>

#include "engine/as2/compile/action_writer.h"
#include "engine/core/action_codes.h"

namespace tarnel::as2::compile {
namespace {

using Label = ActionWriter::Label;

// Bounds the nested Value, Effect and Statement calls counted by Depth; deeper input fails with
// "nesting too deep".
constexpr int kMaxGenerateDepth = 1000;

// A property's position in this list is the index pushed for GetProperty and SetProperty, so the
// order carries meaning; for example _alpha is index 6.
constexpr std::string_view kProperties[] = {
    "_x",          "_y",     "_xscale",      "_yscale",    "_currentframe", "_totalframes",  "_alpha",
    "_visible",    "_width", "_height",      "_rotation",  "_target",       "_framesloaded", "_name",
    "_droptarget", "_url",   "_highquality", "_focusrect", "_soundbuftime", "_quality",      "_xmouse",
    "_ymouse",
};

// Exact, case-sensitive match; any other name gives -1, even one starting with an underscore.
int PropertyIndex(std::string_view name) {
    for (size_t i = 0; i < std::size(kProperties); ++i)
        if (kProperties[i] == name) return static_cast<int>(i);
    return -1;
}

// "_local3" -> 3: the decompiler's name for a register without one of its own.
int LocalRegisterNumber(std::string_view name) {
    // One to three digits, no leading zero except _local0 itself, value at most 255: _local7 gives
    // 7, while _local07, _local256 and _local give -1.
    if (name.size() < 7 || name.substr(0, 6) != "_local") return -1;
    const std::string_view digits = name.substr(6);
    if (digits.size() > 3 || (digits.size() > 1 && digits[0] == '0')) return -1;
    int v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v <= 255 ? v : -1;
}

// What a function body needs: its own this/arguments/super, and whether
// anything reaches its variables by name (closures, with, eval, set).
struct BodyUse {
    bool usesThis = false, usesArguments = false, usesSuper = false;
    bool usesRoot = false, usesParent = false, usesGlobal = false;
    bool writesRoot = false, writesParent = false, writesGlobal = false; // assigned, so no register
    bool needsNames = false;
    std::vector<std::string> locals; // var names in order of first declaration
    // Catch variable names, which Function leaves out of the parameter and local register
    // allocation.
    std::set<std::string> catchNames;

    // A nested function expression only sets needsNames and is not entered; its body gets its own
    // BodyUse when it is compiled. A write is counted only for a Name directly under =, op=, ++,
    // -- or delete; other unary operators only read.
    void Node(const compile::Node* n) {
        if (!n) return;
        switch (n->kind) {
            case NodeKind::Function: needsNames = true; return;
            case NodeKind::Name:
                if (n->text == "this") usesThis = true;
                else if (n->text == "arguments") usesArguments = true;
                else if (n->text == "super") usesSuper = true;
                else if (n->text == "_root") usesRoot = true;
                else if (n->text == "_parent") usesParent = true;
                else if (n->text == "_global") usesGlobal = true;
                break;
            case NodeKind::Assign:
            case NodeKind::Prefix:
            case NodeKind::Postfix:
            case NodeKind::Unary: {
                if (n->kids.empty()) break;
                const compile::Node& t = *n->kids[0];
                if (t.kind == NodeKind::Name && (n->kind != NodeKind::Unary || n->text == "delete")) {
                    writesRoot |= t.text == "_root";
                    writesParent |= t.text == "_parent";
                    writesGlobal |= t.text == "_global";
                }
                break;
            }
            case NodeKind::Call: {
                const compile::Node& callee = *n->kids[0];
                if (callee.kind == NodeKind::Name && (callee.text == "eval" || callee.text == "set")) needsNames = true;
                break;
            }
            default: break;
        }
        for (const NodePtr& k : n->kids) Node(k.get());
    }
    // Keeps first-declaration order and drops repeats: var a; var b; var a; gives {a, b}.
    void Local(const std::string& name) {
        if (std::find(locals.begin(), locals.end(), name) == locals.end()) locals.push_back(name);
    }
    void Stmts(const StmtList& list) {
        for (const StmtPtr& s : list) Statement(*s);
    }
    // Function declarations, with and tellTarget make the body need its variables by name, which
    // turns registers off in Function; a declared function's own body is not walked.
    void Statement(const Stmt& s) {
        if (s.kind == StmtKind::FunctionDecl || s.kind == StmtKind::With || s.kind == StmtKind::TellTarget)
            needsNames = true;
        for (const VarDecl& v : s.vars) Local(v.name);
        if (s.kind == StmtKind::ForIn && s.declares) Local(s.target->text);
        if (s.kind == StmtKind::Try && !s.catchName.empty()) catchNames.insert(s.catchName);
        Node(s.expr.get());
        Node(s.target.get());
        Node(s.update.get());
        for (const NodePtr& n : s.list) Node(n.get());
        for (const VarDecl& v : s.vars) Node(v.init.get());
        if (s.init) Statement(*s.init);
        Stmts(s.body);
        Stmts(s.elseBody);
        Stmts(s.catchBody);
        Stmts(s.finallyBody);
        for (const SwitchCase& c : s.cases) {
            Node(c.test.get());
            Stmts(c.body);
        }
    }
};

// Where break and continue go within the current scope. isSwitch marks a switch, which break may
// leave but continue passes over; breakUsed tells ForIn whether to write its stack cleanup.
struct JumpTarget {
    Label breakLabel;
    Label continueLabel;
    bool isSwitch = false;
    bool breakUsed = false;
};

// One per function being compiled, plus the script-level scope the constructor pushes. Break and
// continue look only at the current scope's jumps, so they never leave a function.
struct Scope {
    bool isFunction = false;
    std::map<std::string, uint8_t> registers; // names held in registers
    std::set<std::string> declared;           // names declared with var or as parameters
    int registerLimit = 4;                    // registers 0 .. limit-1 exist
    // Highest register any written action used; Function sizes the DefineFunction2 register count
    // from it.
    int highestRegister = -1;
    std::vector<JumpTarget> jumps;
};

class Generator {
public:
    // The script-level scope keeps the default limit of 4, so _local0 to _local3 in script code
    // stand for registers. A non-empty pool comes before every other action.
    Generator(uint8_t version, const std::vector<std::string>& pool) : version_(version), w_(version) {
        scopes_.emplace_back();
        if (!pool.empty()) w_.UsePool(pool);
    }
    const std::vector<std::string>& PushedStrings() const { return w_.PushedStrings(); }

    // Problems found only by Finish, such as the writer's distance and size limits, are reported
    // at the last statement begun.
    bool Run(const StmtList& body, std::vector<uint8_t>& out, CompileError& error) {
        Statements(body);
        std::string werror;
        if (!failed_ && !w_.Finish(out, werror)) Fail(lastPos_, werror);
        if (failed_) {
            error = error_;
            return false;
        }
        return true;
    }

private:
    uint8_t version_;
    ActionWriter w_;
    std::vector<Scope> scopes_;
    bool failed_ = false;
    CompileError error_;
    SourcePos lastPos_;
    int depth_ = 0;

    Scope& Current() { return scopes_.back(); }

    // Only the first failure is recorded; later calls leave its position and message as they are.
    void Fail(SourcePos pos, std::string message) {
        if (failed_) return;
        failed_ = true;
        error_.pos = pos;
        error_.message = std::move(message);
    }
    // Writer problems (string encodings, sizes) are reported at the statement being written.
    void CheckWriter(SourcePos pos) {
        if (w_.Failed()) Fail(pos, w_.Error());
    }

    // Counts nesting for the guard in Value, Effect and Statement. The destructor undoes the
    // increment even when ok is false, so depth_ stays balanced as the recursion unwinds.
    struct Depth {
        Generator& g;
        bool ok;
        Depth(Generator& gen, SourcePos pos) : g(gen), ok(++gen.depth_ <= kMaxGenerateDepth) {
            if (!ok) g.Fail(pos, "nesting too deep");
        }
        ~Depth() { --g.depth_; }
    };

    // ---- registers and names

    void UseRegister(uint8_t r) { Current().highestRegister = std::max<int>(Current().highestRegister, r); }
    // Every register access goes through UseRegister so highestRegister covers it. StoreRegister
    // copies the top of the stack and leaves it there, which is why callers pop afterwards when
    // the value is unwanted.
    void StoreRegister(uint8_t r) {
        UseRegister(r);
        w_.Op(actioncode::StoreRegister, {r});
    }
    void PushRegister(uint8_t r) {
        UseRegister(r);
        w_.PushRegister(r);
    }
    // The register a name stands for in this scope, or -1.
    int RegisterOf(const std::string& name) {
        // A mapping made by Function wins; otherwise _localN means register N when N is below the
        // scope's limit: at script level "_local2" gives 2 and "_local5" gives -1.
        Scope& s = Current();
        auto it = s.registers.find(name);
        if (it != s.registers.end()) return it->second;
        const int n = LocalRegisterNumber(name);
        if (n >= 0 && n < s.registerLimit) return n;
        return -1;
    }
    // A register or declared name hides a clip property of the same name, so after var _x, an
    // assignment to _x sets the variable and not the property.
    bool Shadowed(const std::string& name) { return RegisterOf(name) >= 0 || Current().declared.count(name) > 0; }

    // Tried in order: a register; a clip property such as _alpha, read by GetProperty on the empty
    // target; else a variable looked up by name with GetVariable.
    void ReadName(const std::string& name, SourcePos pos) {
        const int r = RegisterOf(name);
        if (r >= 0) {
            PushRegister(static_cast<uint8_t>(r));
            return;
        }
        const int prop = Shadowed(name) ? -1 : PropertyIndex(name);
        if (prop >= 0) {
            // _x alone is the property of the clip the script runs in.
            w_.PushString("");
            PushPropertyIndex(prop);
            w_.Op(actioncode::GetProperty);
            return;
        }
        (void)pos;
        w_.PushString(name);
        w_.Op(actioncode::GetVariable);
    }
    // Before SWF 5 the index is pushed as its decimal text, for example "6"; later versions push
    // it as an integer.
    void PushPropertyIndex(int index) {
        if (version_ < 5) w_.PushString(std::to_string(index));
        else w_.PushInteger(index);
    }

    // ---- expressions

    void Key(const Node& key) {
        // A .name key is already a String node and is pushed as text; a computed key such as o[i]
        // is evaluated.
        if (key.kind == NodeKind::String) w_.PushString(key.text);
        else Value(key);
    }

    // Whether evaluating twice costs nothing and changes nothing.
    static bool Simple(const Node& n) {
        // A member counts only if both its object and its key are simple: a.b["c"] is simple,
        // f().x is not.
        switch (n.kind) {
            case NodeKind::Name:
            case NodeKind::Register:
            case NodeKind::String:
            case NodeKind::Number: return true;
            case NodeKind::Member: return Simple(*n.kids[0]) && Simple(*n.kids[1]);
            default: return false;
        }
    }

    void Value(const Node& n) {
        Depth d(*this, n.pos);
        if (!d.ok || failed_) return;
        switch (n.kind) {
            case NodeKind::Number: w_.PushNumber(n.number); return;
            case NodeKind::String: w_.PushString(n.text); return;
            case NodeKind::Boolean: w_.PushBoolean(n.boolean); return;
            case NodeKind::Null: w_.PushNull(); return;
            case NodeKind::Undefined: w_.PushUndefined(); return;
            case NodeKind::Register: PushRegister(n.reg); return;
            case NodeKind::Name: ReadName(n.text, n.pos); return;
            case NodeKind::Member:
                Value(*n.kids[0]);
                Key(*n.kids[1]);
                w_.Op(actioncode::GetMember);
                return;
            case NodeKind::Call: Call(n, true); return;
            case NodeKind::New: New(n); return;
            case NodeKind::Unary: Unary(n); return;
            case NodeKind::Prefix:
            case NodeKind::Postfix: Update(n, true); return;
            case NodeKind::Binary: Binary(n); return;
            case NodeKind::Logical: Logical(n); return;
            case NodeKind::Conditional: {
                // Layout: test, jumping to otherwise when false; the then-value; a jump to end;
                // otherwise: the else-value; end. Only one of the two values is pushed.
                const Label otherwise = w_.NewLabel(), end = w_.NewLabel();
                BranchUnless(*n.kids[0], otherwise);
                Value(*n.kids[1]);
                w_.Branch(actioncode::Jump, end);
                w_.Bind(otherwise);
                Value(*n.kids[2]);
                w_.Bind(end);
                return;
            }
            case NodeKind::Assign: Assign(n, true, -1); return;
            case NodeKind::Sequence:
                for (size_t i = 0; i + 1 < n.kids.size(); ++i) Effect(*n.kids[i]);
                Value(*n.kids.back());
                return;
            case NodeKind::Array:
                // Elements go last to first, then the count: [a, b] pushes b, a, 2 before
                // InitArray.
                for (size_t i = n.kids.size(); i-- > 0;) Value(*n.kids[i]);
                w_.PushNumber(static_cast<double>(n.kids.size()));
                w_.Op(actioncode::InitArray);
                return;
            case NodeKind::Object:
                // Each key is pushed as text and then its value, in source order, then the pair
                // count: {x: 1} pushes "x", 1, 1.
                for (size_t i = 0; i + 1 < n.kids.size(); i += 2) {
                    w_.PushString(n.kids[i]->text);
                    Value(*n.kids[i + 1]);
                }
                w_.PushNumber(static_cast<double>(n.kids.size() / 2));
                w_.Op(actioncode::InitObject);
                return;
            case NodeKind::Function: Function(*n.function, false, n.pos); return;
        }
    }

    // Evaluated for what it does; nothing is left on the stack.
    void Effect(const Node& n) {
        Depth d(*this, n.pos);
        if (!d.ok || failed_) return;
        // Assignments, updates and calls are told their value is unwanted, so they skip keeping
        // it; any other expression is evaluated and then popped.
        switch (n.kind) {
            case NodeKind::Assign: Assign(n, false, -1); return;
            case NodeKind::Prefix:
            case NodeKind::Postfix: Update(n, false); return;
            case NodeKind::Call: Call(n, false); return;
            case NodeKind::Sequence:
                for (const NodePtr& k : n.kids) Effect(*k);
                return;
            default: Value(n); w_.Op(actioncode::Pop);
        }
    }

    // Arguments go last to first, then their count, then the constructor: a name not held in a
    // register goes by name to NewObject, a member as object and key to NewMethod, and anything
    // else as the value itself with undefined as the method name.
    void New(const Node& n) {
        for (size_t i = n.kids.size(); i-- > 1;) Value(*n.kids[i]);
        w_.PushNumber(static_cast<double>(n.kids.size() - 1));
        const Node& ctor = *n.kids[0];
        if (ctor.kind == NodeKind::Name && RegisterOf(ctor.text) < 0) {
            w_.PushString(ctor.text);
            w_.Op(actioncode::NewObject);
        } else if (ctor.kind == NodeKind::Member) {
            Value(*ctor.kids[0]);
            Key(*ctor.kids[1]);
            w_.Op(actioncode::NewMethod);
        } else {
            Value(ctor);
            w_.PushUndefined();
            w_.Op(actioncode::NewMethod);
        }
    }

    void Unary(const Node& n) {
        // Operators are built from the actions there are: -x as 0 - x, ~x as x xor 4294967295 (all
        // 32 bits set), and void x as x for its effect followed by undefined.
        const Node& x = *n.kids[0];
        const std::string& op = n.text;
        if (op == "!") {
            Value(x);
            w_.Op(actioncode::Not);
        } else if (op == "-") {
            w_.PushNumber(0);
            Value(x);
            w_.Op(actioncode::Subtract);
        } else if (op == "+") {
            Value(x);
            w_.Op(actioncode::ToNumber);
        } else if (op == "~") {
            Value(x);
            w_.PushNumber(4294967295.0);
            w_.Op(actioncode::BitXor);
        } else if (op == "typeof") {
            Value(x);
            w_.Op(actioncode::TypeOf);
        } else if (op == "void") {
            Effect(x);
            w_.PushUndefined();
        } else if (op == "delete") {
            // delete o.k uses Delete on object and key; delete eval(e) and delete of a plain name
            // use Delete2 on a name; a register cannot be deleted, so false stands as the result.
            if (x.kind == NodeKind::Member) {
                Value(*x.kids[0]);
                Key(*x.kids[1]);
                w_.Op(actioncode::Delete);
            } else if (IsEvalCall(x)) {
                Value(*x.kids[1]);
                w_.Op(actioncode::Delete2);
            } else if (RegisterOf(x.text) >= 0) {
                w_.PushBoolean(false); // a register cannot be deleted
            } else {
                w_.PushString(x.text);
                w_.Op(actioncode::Delete2);
            }
        }
    }

    struct BinaryCode {
        std::string_view op;
        uint8_t code;
        bool negate; // the result is then negated
        bool swap;   // the operands are swapped (b < a for a > b)
    };
    // The operator's action. Before version 5 +, == and < have their own
    // actions; the other operators take the action the source names, in any
    // version (the movie may well use them).
    BinaryCode BinaryFor(const std::string& op) const {
        // Searches the version-independent table first, then the five operators whose action
        // depends on the version. A negated entry is its opposite followed by Not: a <= b is
        // Greater then Not, a != b is Equals2 (Equals before SWF 5) then Not. Code 0 means no such
        // operator.
        const bool v5 = version_ >= 5;
        static constexpr BinaryCode kCodes[] = {
            {"-", actioncode::Subtract, false, false},
            {"*", actioncode::Multiply, false, false},
            {"/", actioncode::Divide, false, false},
            {"%", actioncode::Modulo, false, false},
            {"&", actioncode::BitAnd, false, false},
            {"|", actioncode::BitOr, false, false},
            {"^", actioncode::BitXor, false, false},
            {"<<", actioncode::ShiftLeft, false, false},
            {">>", actioncode::ShiftRight, false, false},
            {">>>", actioncode::ShiftRightU, false, false},
            {"instanceof", actioncode::InstanceOf, false, false},
            {"add", actioncode::StringAdd, false, false},
            {"eq", actioncode::StringEquals, false, false},
            {"ne", actioncode::StringEquals, true, false},
            {"lt", actioncode::StringLess, false, false},
            {"ge", actioncode::StringLess, true, false},
            {"===", actioncode::StrictEquals, false, false},
            {"!==", actioncode::StrictEquals, true, false},
            {">", actioncode::Greater, false, false},
            {"<=", actioncode::Greater, true, false},
            {"gt", actioncode::StringGreater, false, false},
            {"le", actioncode::StringGreater, true, false},
            {"and", actioncode::And, false, false},
            {"or", actioncode::Or, false, false},
        };
        for (const BinaryCode& c : kCodes)
            if (c.op == op) return c;
        if (op == "+") return {op, v5 ? actioncode::Add2 : actioncode::Add, false, false};
        if (op == "==") return {op, v5 ? actioncode::Equals2 : actioncode::Equals, false, false};
        if (op == "!=") return {op, v5 ? actioncode::Equals2 : actioncode::Equals, true, false};
        if (op == "<") return {op, v5 ? actioncode::Less2 : actioncode::Less, false, false};
        if (op == ">=") return {op, v5 ? actioncode::Less2 : actioncode::Less, true, false};
        return {op, 0, false, false};
    }

    void BinaryOperands(const Node& n, const BinaryCode& c) {
        Value(*n.kids[0]);
        Value(*n.kids[1]);
        if (c.swap) w_.Op(actioncode::StackSwap);
        w_.Op(c.code);
    }

    void Binary(const Node& n) {
        // as is the one binary operator whose right operand is pushed first, ahead of the value.
        if (n.text == "as") {
            // value as Type: the value itself when it is a Type, else null (the type is pushed first).
            Value(*n.kids[1]);
            Value(*n.kids[0]);
            w_.Op(actioncode::CastOp);
            return;
        }
        const BinaryCode c = BinaryFor(n.text);
        if (c.code == 0) return Fail(n.pos, "unknown operator '" + n.text + "'");
        BinaryOperands(n, c);
        if (c.negate) w_.Op(actioncode::Not);
    }

    void Logical(const Node& n) {
        // Before SWF 5 the And and Or actions are used, so both sides are always evaluated.
        const bool isAnd = n.text == "&&";
        if (version_ < 5) {
            Value(*n.kids[0]);
            Value(*n.kids[1]);
            w_.Op(isAnd ? actioncode::And : actioncode::Or);
            return;
        }
        // The left value decides: kept when it settles the result, else dropped for the right one.
        const Label end = w_.NewLabel();
        // For a && b with a false: a, duplicate, Not gives true, If jumps to end and a is the
        // result. With a true, Not gives false, no jump is taken, the copy of a is popped and b's
        // value takes its place. || has no Not, so a true a is kept.
        Value(*n.kids[0]);
        w_.Op(actioncode::PushDuplicate);
        if (isAnd) w_.Op(actioncode::Not);
        w_.Branch(actioncode::If, end);
        w_.Op(actioncode::Pop);
        Value(*n.kids[1]);
        w_.Bind(end);
    }

    // Jumps to label when cond is false.
    void BranchUnless(const Node& cond, Label label) {
        // !x needs no Not of its own, since If jumps exactly when x holds. A negated comparison
        // likewise drops its Not: for a != b the jump is taken when Equals is true. Anything else
        // is evaluated, negated and branched on.
        if (cond.kind == NodeKind::Unary && cond.text == "!") {
            Value(*cond.kids[0]);
            w_.Branch(actioncode::If, label);
            return;
        }
        if (cond.kind == NodeKind::Binary) {
            const BinaryCode c = BinaryFor(cond.text);
            if (c.code != 0 && c.negate) {
                BinaryOperands(cond, c);
                w_.Branch(actioncode::If, label);
                return;
            }
        }
        Value(cond);
        w_.Op(actioncode::Not);
        w_.Branch(actioncode::If, label);
    }

    // ---- assignments

    // The target's current value (for compound assignments and updates).
    void TargetValue(const Node& target) { Value(target); }

    uint8_t ArithmeticFor(const std::string& compound, SourcePos pos) {
        // The compound operator without its final =: "+=" gives "+", ">>>=" gives ">>>". An
        // operator written as a negation, such as "!=", is refused; the code returned after a
        // failure never reaches the output, since Run then reports the failure and does not
        // finish.
        const std::string op = compound.substr(0, compound.size() - 1);
        const BinaryCode c = BinaryFor(op);
        if (c.code == 0 || c.negate || c.swap) {
            Fail(pos, "unknown operator '" + compound + "'");
            return actioncode::Add2;
        }
        return c.code;
    }

    // target = value, target op= value. keepIn >= 0 keeps the value in that
    // register too; wantValue leaves it on the stack.
    void Assign(const Node& n, bool wantValue, int keepIn) {
        const Node& target = *n.kids[0];
        const Node& value = *n.kids[1];
        const bool compound = n.text != "=";
        auto newValue = [&] {
            if (!compound) {
                Value(value);
                return;
            }
            TargetValue(target);
            Value(value);
            w_.Op(ArithmeticFor(n.text, n.pos));
        };
        // StoreRegister keeps the new value on the stack, so it can be stored again into keepIn
        // and is popped only when no value is wanted.
        if (target.kind == NodeKind::Register || (target.kind == NodeKind::Name && RegisterOf(target.text) >= 0)) {
            const uint8_t r =
                target.kind == NodeKind::Register ? target.reg : static_cast<uint8_t>(RegisterOf(target.text));
            newValue();
            StoreRegister(r);
            if (keepIn >= 0) StoreRegister(static_cast<uint8_t>(keepIn));
            if (!wantValue) w_.Op(actioncode::Pop);
            return;
        }
        // The set actions consume the value, so a wanted value is first copied into register 0 (or
        // keepIn) and pushed back after the set.
        const bool keep = wantValue || keepIn >= 0;
        const uint8_t keepRegister = static_cast<uint8_t>(keepIn >= 0 ? keepIn : 0);
        auto finish = [&](uint8_t setCode) {
            if (keep) StoreRegister(keepRegister);
            w_.Op(setCode);
            if (wantValue) PushRegister(keepRegister);
        };
        // A bare, unshadowed property name sets that property of the current clip; any other name
        // sets a variable.
        if (target.kind == NodeKind::Name) {
            const int prop = Shadowed(target.text) ? -1 : PropertyIndex(target.text);
            if (prop >= 0) {
                w_.PushString("");
                PushPropertyIndex(prop);
                newValue();
                finish(actioncode::SetProperty);
            } else {
                w_.PushString(target.text);
                newValue();
                finish(actioncode::SetVariable);
            }
            return;
        }
        // A member: the object once when working it out twice would repeat what it does.
        const Node& object = *target.kids[0];
        const Node& key = *target.kids[1];
        // Stack for f().x += 1: obj; obj obj; obj old after GetMember; obj new after the operator;
        // obj new key; obj key new after StackSwap; then SetMember. f() runs only once.
        if (compound && !Simple(object)) {
            Value(object);
            w_.Op(actioncode::PushDuplicate);
            Key(key);
            w_.Op(actioncode::GetMember);
            Value(value);
            w_.Op(ArithmeticFor(n.text, n.pos));
            Key(key);
            w_.Op(actioncode::StackSwap);
            finish(actioncode::SetMember);
            return;
        }
        // A simple object, or a plain =, is written in place; for a compound the target is read
        // again inside newValue, so object and key are evaluated twice.
        Value(object);
        Key(key);
        newValue();
        finish(actioncode::SetMember);
    }

    // ++x, x++, --x, x--.
    void Update(const Node& n, bool wantValue) {
        const Node& target = *n.kids[0];
        const uint8_t step = n.text == "++" ? actioncode::Increment : actioncode::Decrement;
        // A postfix on a plain variable whose value is used: old; old old; old new; name pushed
        // and swapped under new; SetVariable then consumes name and new, leaving old as the
        // result.
        if (wantValue && n.kind == NodeKind::Postfix && target.kind == NodeKind::Name && RegisterOf(target.text) < 0 &&
            (Shadowed(target.text) || PropertyIndex(target.text) < 0)) {
            // The old value stays on the stack under the new one being stored.
            ReadName(target.text, n.pos);
            w_.Op(actioncode::PushDuplicate);
            w_.Op(step);
            w_.PushString(target.text);
            w_.Op(actioncode::StackSwap);
            w_.Op(actioncode::SetVariable);
            return;
        }
        // Every other postfix whose value is used: the old value is pushed and copied to register
        // 0 and stays on the stack beneath the update, which is then written as if its value were
        // unwanted.
        if (wantValue && n.kind == NodeKind::Postfix) {
            // The old value, kept aside while the variable moves on.
            TargetValue(target);
            StoreRegister(0);
            Update(n, false);
            return;
        }
        // Push, step, store: the stored new value is the result of ++x and is popped when
        // unwanted.
        if (target.kind == NodeKind::Name && RegisterOf(target.text) >= 0) {
            const auto r = static_cast<uint8_t>(RegisterOf(target.text));
            PushRegister(r);
            w_.Op(step);
            StoreRegister(r);
            if (!wantValue) w_.Op(actioncode::Pop);
            return;
        }
        // As in Assign, register 0 carries the new value past the set action when it is wanted.
        auto finish = [&](uint8_t setCode) {
            if (wantValue) StoreRegister(0);
            w_.Op(setCode);
            if (wantValue) PushRegister(0);
        };
        if (target.kind == NodeKind::Name) {
            const int prop = Shadowed(target.text) ? -1 : PropertyIndex(target.text);
            if (prop >= 0) {
                w_.PushString("");
                PushPropertyIndex(prop);
                TargetValue(target);
                w_.Op(step);
                finish(actioncode::SetProperty);
            } else {
                w_.PushString(target.text);
                TargetValue(target);
                w_.Op(step);
                finish(actioncode::SetVariable);
            }
            return;
        }
        const Node& object = *target.kids[0];
        const Node& key = *target.kids[1];
        // The same single-evaluation stack order as a compound assignment, with the step in place
        // of the operator.
        if (!Simple(object)) {
            Value(object);
            w_.Op(actioncode::PushDuplicate);
            Key(key);
            w_.Op(actioncode::GetMember);
            w_.Op(step);
            Key(key);
            w_.Op(actioncode::StackSwap);
            finish(actioncode::SetMember);
            return;
        }
        // Object and key are evaluated here and again when TargetValue reads the member.
        Value(object);
        Key(key);
        TargetValue(target);
        w_.Op(step);
        finish(actioncode::SetMember);
    }

    // ---- calls

    void Call(const Node& n, bool wantValue) {
        const Node& callee = *n.kids[0];
        const size_t argc = n.kids.size() - 1;
        // A parenthesized name skips the built-ins, so (trace)(x) calls whatever is stored under
        // trace; so does a name declared locally or held in a register.
        const bool byName = callee.kind == NodeKind::Name && !callee.parenthesized;
        if (byName && !Shadowed(callee.text)) {
            // After a built-in the stack is made to match wantValue: a leftover value is popped
            // and a missing one becomes undefined.
            int pushed = BuiltIn(callee.text, n);
            if (failed_) return;
            if (pushed >= 0) {
                if (pushed == 1 && !wantValue) w_.Op(actioncode::Pop);
                if (pushed == 0 && wantValue) w_.PushUndefined();
                return;
            }
        }
        // Arguments go last to first, then the count, then whatever locates the function.
        for (size_t i = n.kids.size(); i-- > 1;) Value(*n.kids[i]);
        w_.PushNumber(static_cast<double>(argc));
        // super is not called by name: it falls to the last branch, read as a value (its register
        // when preloaded) and called with undefined as the method name.
        if (byName && RegisterOf(callee.text) < 0 && callee.text != "super") {
            w_.PushString(callee.text);
            w_.Op(actioncode::CallFunction);
        } else if (callee.kind == NodeKind::Member) {
            Value(*callee.kids[0]);
            Key(*callee.kids[1]);
            w_.Op(actioncode::CallMethod);
        } else if (IsEvalOfString(callee)) {
            // eval("name")(...): a function by a name that is no identifier.
            w_.PushString(callee.kids[1]->text);
            w_.Op(actioncode::CallFunction);
        } else {
            // Anything else, including (f)(), a register or a call result, is called as a value
            // with undefined as the method name.
            Value(callee);
            w_.PushUndefined();
            w_.Op(actioncode::CallMethod);
        }
        if (!wantValue) w_.Op(actioncode::Pop);
    }

    // A string a label action can take as it is: no number, no clip path.
    static bool IsFrameLabel(const std::string& s) {
        // "intro" passes; "12", "" and "/mc:3" do not.
        if (s.empty() || s.find_first_of(":/") != std::string::npos) return false;
        const bool digits = std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
        return !digits;
    }

    static bool IsEvalCall(const Node& n) {
        // Only eval with exactly one argument counts; IsEvalOfString further needs that argument
        // to be a string literal.
        return n.kind == NodeKind::Call && n.kids.size() == 2 && n.kids[0]->kind == NodeKind::Name &&
               n.kids[0]->text == "eval";
    }
    static bool IsEvalOfString(const Node& n) {
        return n.kind == NodeKind::Call && n.kids.size() == 2 && n.kids[0]->kind == NodeKind::Name &&
               n.kids[0]->text == "eval" && n.kids[1]->kind == NodeKind::String;
    }

    bool Arity(const Node& n, size_t least, size_t most) {
        // On a mismatch the failure reads, for example, "trace takes 1 argument, not 2" or
        // "gotoAndPlay takes 1 to 2 arguments, not 0".
        const size_t argc = n.kids.size() - 1;
        if (argc >= least && argc <= most) return true;
        const std::string& name = n.kids[0]->text;
        std::string want =
            least == most ? std::to_string(least) : std::to_string(least) + " to " + std::to_string(most);
        Fail(n.pos, name + " takes " + want + (most == 1 && least == 1 ? " argument" : " arguments") + ", not " +
                        std::to_string(argc));
        return false;
    }

    static int SendMethod(const Node* arg, bool& ok) {
        // Only a literal "GET" or "POST" is accepted, as 1 or 2; no argument gives 0, and anything
        // else, a variable included, sets ok to false.
        ok = true;
        if (!arg) return 0;
        if (arg->kind == NodeKind::String) {
            if (arg->text == "GET") return 1;
            if (arg->text == "POST") return 2;
        }
        ok = false;
        return 0;
    }

    // _levelN for a level number.
    void LevelTarget(const Node& level) {
        // A whole literal number below 1e9 becomes text at compile time, 3 giving "_level3";
        // anything else, such as a variable, is joined to "_level" at run time with Add2, or
        // StringAdd before SWF 5.
        if (level.kind == NodeKind::Number && level.number >= 0 && level.number == std::floor(level.number) &&
            level.number < 1e9) {
            w_.PushString("_level" + std::to_string(static_cast<int64_t>(level.number)));
            return;
        }
        w_.PushString("_level");
        Value(level);
        w_.Op(version_ >= 5 ? actioncode::Add2 : actioncode::StringAdd);
    }

    void GetUrl2(uint8_t flags) {
        // Splits the flag byte into the method (low two bits) and the 0x40 and 0x80 flags.
        w_.Op(actioncode::GetUrl2,
              WriteGetUrl2({static_cast<uint8_t>(flags & 0x03), (flags & 0x40) != 0, (flags & 0x80) != 0}));
    }

    void PushPropertyArgument(const Node& p) {
        // A property name as argument becomes its index even when a local of that name exists,
        // unlike in ReadName; any other expression is evaluated as it is.
        if (p.kind == NodeKind::Name && PropertyIndex(p.text) >= 0) {
            PushPropertyIndex(PropertyIndex(p.text));
        } else {
            Value(p);
        }
    }

    // A Flash 4 built-in by name: -1 when name is none, else how many values it leaves (0 or 1).
    int BuiltIn(const std::string& name, const Node& n) {
        const auto arg = [&](size_t i) -> const Node& { return *n.kids[i + 1]; };
        const size_t argc = n.kids.size() - 1;
        // Built-ins that evaluate their arguments in order and take one action.
        struct Plain {
            std::string_view name;
            uint8_t code;
            uint8_t arity;
            uint8_t values; // what the action leaves: 0 or 1
        };
        // Arguments are pushed in source order, so the first ends deepest; the count must match
        // exactly. eval becomes a GetVariable on its argument and set a SetVariable.
        static constexpr Plain kPlain[] = {
            {"play", actioncode::Play, 0, 0},
            {"stop", actioncode::Stop, 0, 0},
            {"nextFrame", actioncode::NextFrame, 0, 0},
            {"prevFrame", actioncode::PrevFrame, 0, 0},
            {"toggleHighQuality", actioncode::ToggleQuality, 0, 0},
            {"stopAllSounds", actioncode::StopSounds, 0, 0},
            {"stopDrag", actioncode::StopDrag, 0, 0},
            {"getTimer", actioncode::GetTime, 0, 1},
            {"trace", actioncode::Trace, 1, 0},
            {"removeMovieClip", actioncode::RemoveSprite, 1, 0},
            {"call", actioncode::Call, 1, 0},
            {"int", actioncode::ToInteger, 1, 1},
            {"length", actioncode::StringLength, 1, 1},
            {"random", actioncode::Random, 1, 1},
            {"ord", actioncode::Ord, 1, 1},
            {"chr", actioncode::Chr, 1, 1},
            {"mbord", actioncode::MbOrd, 1, 1},
            {"mbchr", actioncode::MbChr, 1, 1},
            {"mblength", actioncode::MbLength, 1, 1},
            {"targetPath", actioncode::TargetPath, 1, 1},
            {"eval", actioncode::GetVariable, 1, 1},
            // The untyped Flash 4 operators, in movies whose + == < take the typed ones.
            {"flash4Add", actioncode::Add, 2, 1},
            {"flash4Equals", actioncode::Equals, 2, 1},
            {"flash4Less", actioncode::Less, 2, 1},
            {"set", actioncode::SetVariable, 2, 0},
            {"substring", actioncode::StringExtract, 3, 1},
            {"mbsubstring", actioncode::MbSubstring, 3, 1},
            {"duplicateMovieClip", actioncode::CloneSprite, 3, 0},
        };
        // On an arity failure 0 is returned, and Call sees failed_ and writes nothing more.
        for (const Plain& p : kPlain) {
            if (p.name != name) continue;
            if (!Arity(n, p.arity, p.arity)) return 0;
            for (size_t i = 0; i < p.arity; ++i) Value(arg(i));
            w_.Op(p.code);
            return p.values;
        }
        // getProperty(t, _x) pushes t, then 0 (the index of _x), then GetProperty; setProperty
        // adds its value on top before SetProperty.
        if (name == "getProperty") {
            if (!Arity(n, 2, 2)) return 0;
            Value(arg(0));
            PushPropertyArgument(arg(1));
            w_.Op(actioncode::GetProperty);
            return 1;
        }
        if (name == "setProperty") {
            if (!Arity(n, 3, 3)) return 0;
            Value(arg(0));
            PushPropertyArgument(arg(1));
            Value(arg(2));
            w_.Op(actioncode::SetProperty);
            return 0;
        }
        // The stack is built from the bottom: the four bounds (arguments 2 to 5) and 1, or only 0
        // when there are none, then the lock flag (argument 1 or 0), then the target on top.
        // startDrag("mc") pushes 0, 0, "mc".
        if (name == "startDrag") {
            if (argc != 1 && argc != 2 && argc != 6) {
                Fail(n.pos, "startDrag takes 1, 2 or 6 arguments, not " + std::to_string(argc));
                return 0;
            }
            if (argc == 6) {
                for (size_t i = 2; i < 6; ++i) Value(arg(i));
                w_.PushNumber(1);
            } else {
                w_.PushNumber(0);
            }
            if (argc >= 2) Value(arg(1));
            else w_.PushNumber(0);
            Value(arg(0));
            w_.Op(actioncode::StartDrag);
            return 0;
        }
        if (name == "gotoAndPlay" || name == "gotoAndStop") {
            // The frame is the last argument in both forms. With a scene, the bias and the play
            // flag both go into GotoFrame2's operand, so no Play follows.
            const bool play = name == "gotoAndPlay";
            if (!Arity(n, 1, 2)) return 0;
            const Node& f = arg(argc - 1);
            if (argc == 2) {
                // A scene given by the number of frames before it: the frame
                // is counted from its start (the player adds the bias).
                const Node& scene = arg(0);
                if (scene.kind != NodeKind::Number || scene.number < 0 || scene.number > 65535 ||
                    scene.number != std::floor(scene.number)) {
                    Fail(scene.pos,
                         "a scene is given by the number of frames before it (a scene name is not supported)");
                    return 0;
                }
                const auto bias = static_cast<uint16_t>(scene.number);
                Value(f);
                w_.Op(actioncode::GotoFrame2, WriteGotoFrame2({play, true, bias}));
                return 0;
            }
            // A literal frame from 1 to 65536 is written 0-based: gotoAndStop(5) becomes GotoFrame
            // 4. GotoFrame and GotoLabel carry no play flag, so gotoAndPlay adds a Play after
            // either.
            if (f.kind == NodeKind::Number && f.number >= 1 && f.number <= 65536 && f.number == std::floor(f.number)) {
                const auto frame = static_cast<uint32_t>(f.number) - 1;
                w_.Op(actioncode::GotoFrame, WriteU16(static_cast<uint16_t>(frame)));
            } else if (f.kind == NodeKind::String && IsFrameLabel(f.text)) {
                w_.Op(actioncode::GotoLabel, w_.StringOperand(f.text));
            } else {
                // A number in a string or a clip path ("/mc:3") is read by the player at run time.
                Value(f);
                w_.Op(actioncode::GotoFrame2, WriteGotoFrame2({play, false, 0}));
                return 0;
            }
            if (play) w_.Op(actioncode::Play);
            return 0;
        }
        // The short GetUrl record is used only for literal strings with no method; their text is
        // checked first so an encoding failure is reported. Otherwise the URL and the target (or
        // "") are pushed and GetUrl2 carries the method with neither flag set.
        if (name == "getURL") {
            if (!Arity(n, 1, 3)) return 0;
            bool ok = true;
            const int method = SendMethod(argc == 3 ? &arg(2) : nullptr, ok);
            if (!ok) {
                Fail(arg(2).pos, "the method is \"GET\" or \"POST\"");
                return 0;
            }
            const bool literal = arg(0).kind == NodeKind::String && (argc < 2 || arg(1).kind == NodeKind::String);
            if (literal && method == 0) {
                const GetUrlOperands url{arg(0).text, argc >= 2 ? arg(1).text : std::string()};
                w_.CheckText(url.url);
                w_.CheckText(url.target);
                w_.Op(actioncode::GetUrl, WriteGetUrl(url, version_));
                return 0;
            }
            Value(arg(0));
            if (argc >= 2) Value(arg(1));
            else w_.PushString("");
            GetUrl2(static_cast<uint8_t>(method));
            return 0;
        }
        // GetURL2's flag byte: the send method in its low two bits, 0x40 a
        // clip as target, 0x80 variables loaded rather than a movie.
        struct Loader {
            std::string_view name;
            uint8_t flags;
            bool level;
        };
        static constexpr Loader kLoaders[] = {
            {"loadMovie", 0x40, false},
            {"loadMovieNum", 0x00, true},
            {"loadVariables", 0xC0, false},
            {"loadVariablesNum", 0x80, true},
        };
        // For example loadVariablesNum("a.txt", 1, "POST") pushes "a.txt" and "_level1" and writes
        // GetUrl2 with flags 0x80 | 2.
        for (const Loader& l : kLoaders) {
            if (l.name != name) continue;
            if (!Arity(n, 2, 3)) return 0;
            bool ok = true;
            const int method = SendMethod(argc == 3 ? &arg(2) : nullptr, ok);
            if (!ok) {
                Fail(arg(2).pos, "the method is \"GET\" or \"POST\"");
                return 0;
            }
            Value(arg(0));
            if (l.level) LevelTarget(arg(1));
            else Value(arg(1));
            GetUrl2(static_cast<uint8_t>(l.flags | method));
            return 0;
        }
        // An empty URL is pushed first, then the clip or the level, and GetUrl2 is written with no
        // method.
        if (name == "unloadMovie" || name == "unloadMovieNum") {
            if (!Arity(n, 1, 1)) return 0;
            w_.PushString("");
            if (name == "unloadMovie") {
                Value(arg(0));
                GetUrl2(0x40);
            } else {
                LevelTarget(arg(0));
                GetUrl2(0x00);
            }
            return 0;
        }
        return -1;
    }

    // ---- functions

    void Function(const FunctionDef& f, bool declaration, SourcePos pos) {
        // SWF 7 and later get DefineFunction2 with registers. Earlier versions get DefineFunction
        // and keep the limit of 4, so only _local0 to _local3 stand for registers there.
        // Parameters and var names are declared in the new scope so they hide clip properties.
        BodyUse use;
        use.Stmts(f.body);
        const bool v2 = version_ >= 7;
        Scope scope;
        scope.isFunction = true;
        scope.registerLimit = v2 ? 256 : 4;
        for (const std::string& p : f.parameters) scope.declared.insert(p);
        for (const std::string& l : use.locals) scope.declared.insert(l);

        FunctionOperands op;
        op.v2 = v2;
        // Only a declaration carries a name; a function expression is written without one.
        op.name = declaration ? f.name : std::string();
        w_.CheckText(op.name);
        if (f.parameters.size() > 0xFFFF) return Fail(pos, "too many parameters");
        if (!v2) {
            for (const std::string& p : f.parameters) {
                w_.CheckText(p);
                // Register 0 in each entry: these parameters get no register.
                op.parameters.push_back({0, p});
            }
            scopes_.push_back(std::move(scope));
            const size_t block = w_.OpenBlock(actioncode::DefineFunction, WriteDefineFunction(op, version_));
            Statements(f.body);
            w_.CloseBlock(block);
            scopes_.pop_back();
            return;
        }

        // Registers: this, arguments, super first, then the parameters, then
        // the locals; _localN keeps its number. Only when nothing needs the
        // variables by name.
        const bool registers = !use.needsNames;
        // Preloaded values take the registers from 1 in order; a _localN
        // among them is an ordinary local.
        // _root, _parent and _global too, unless the body assigns them or declares them.
        const auto declared = [&](const char* name) {
            return std::find(use.locals.begin(), use.locals.end(), name) != use.locals.end() ||
                   std::find(f.parameters.begin(), f.parameters.end(), name) != f.parameters.end();
        };
        // _root, _parent and _global are preloaded only when read and never assigned or deleted,
        // and when no parameter or var has that name.
        const bool root = use.usesRoot && !use.writesRoot && !declared("_root");
        const bool parent = use.usesParent && !use.writesParent && !declared("_parent");
        const bool global = use.usesGlobal && !use.writesGlobal && !declared("_global");
        const int preloaded = registers ? int(use.usesThis) + int(use.usesArguments) + int(use.usesSuper) + int(root) +
                                              int(parent) + int(global)
                                        : 0;
        // Registers that _localN locals keep. Numbers 1 to preloaded would collide with the
        // preloaded values, so those locals are moved by allocate later. Example: this and
        // arguments used (preloaded 2), locals _local1 and _local3: taken is {3}; this gets 1,
        // arguments 2, _local3 stays 3, and _local1 moves to 4.
        std::set<int> taken;
        for (const std::string& l : use.locals) {
            const int n = LocalRegisterNumber(l);
            if (n == 0 || n > preloaded) taken.insert(n);
        }
        int next = 1;
        // Lowest free register at or above next, starting from 1; next never goes back. 0 when
        // none below 256 is free: a preload is then dropped and its value read by name, and a
        // parameter is passed by name.
        auto allocate = [&]() -> int {
            while (next < 256 && taken.count(next)) ++next;
            if (next >= 256) return 0;
            taken.insert(next);
            return next++;
        };
        uint16_t flags = 0;
        if (registers) {
            struct Preload {
                bool used;
                const char* name;
                uint16_t preload, suppress;
            };
            // In the order the player fills the registers.
            const Preload preloads[] = {
                {use.usesThis, "this", 0x01, 0x02},   {use.usesArguments, "arguments", 0x04, 0x08},
                {use.usesSuper, "super", 0x10, 0x20}, {root, "_root", 0x40, 0},
                {parent, "_parent", 0x80, 0},         {global, "_global", 0x100, 0},
            };
            // A used value takes the next register and its preload flag; an unused this, arguments
            // or super gets its suppress flag instead, and _root, _parent and _global have none.
            for (const Preload& p : preloads) {
                if (!p.used) {
                    flags |= p.suppress;
                    continue;
                }
                const int r = allocate();
                if (r == 0) continue;
                flags |= p.preload;
                scope.registers[p.name] = static_cast<uint8_t>(r);
            }
        }
        std::vector<uint8_t> paramRegs;
        // A parameter gets a register only when registers are on, it is no catch name, and no
        // preload already holds that name. Register 0 in its entry means it is passed by name,
        // which is also what a repeated parameter name gets the second time.
        for (const std::string& p : f.parameters) {
            int r = 0;
            if (registers && !use.catchNames.count(p) && !scope.registers.count(p)) r = allocate();
            if (r > 0) scope.registers[p] = static_cast<uint8_t>(r);
            paramRegs.push_back(static_cast<uint8_t>(r));
        }
        // Locals keep their names (the decompiler prints a register as
        // _localN, so a named local stays a name), except _localN itself.
        if (registers) {
            for (const std::string& l : use.locals) {
                if (scope.registers.count(l) || use.catchNames.count(l)) continue;
                const int n = LocalRegisterNumber(l);
                if (n < 0) continue;
                // _localN keeps N when N is 0 or above the preloads; otherwise it takes a free
                // register.
                const int r = (n == 0 || n > preloaded) ? n : allocate();
                if (r >= 0) scope.registers[l] = static_cast<uint8_t>(r);
            }
        }
        // The count covers every mapped register, even one the body never touches.
        int highest = 0;
        for (const auto& [name, r] : scope.registers) highest = std::max<int>(highest, r);
        // DefineFunction2's flags span 16 bits: the low 8 go into flags, and 0x100, preload
        // _global, into its own field.
        op.flags = static_cast<uint8_t>(flags);
        op.preloadGlobal = (flags & 0x100) != 0;
        for (size_t i = 0; i < f.parameters.size(); ++i) {
            w_.CheckText(f.parameters[i]);
            op.parameters.push_back({paramRegs[i], f.parameters[i]});
        }
        // The register count (set below) follows the name and the parameter count.
        const size_t countAt = WriteStringOperand(op.name, version_).size() + 2;
        // Position flushes pending pushes, so this is where the DefineFunction2 record starts; the
        // patched byte lies past its code byte and 16-bit length, the name and the parameter
        // count.
        const size_t recordAt = w_.Position();
        scopes_.push_back(std::move(scope));
        const size_t block = w_.OpenBlock(actioncode::DefineFunction2, WriteDefineFunction(op, version_));
        Statements(f.body);
        w_.CloseBlock(block);
        // The body's own register uses, register 0 scratch included, are read before its scope is
        // popped.
        highest = std::max(highest, Current().highestRegister);
        scopes_.pop_back();
        // Every register the body uses must exist: the count is one more than the highest.
        w_.PatchByte(recordAt + 3 + countAt, static_cast<uint8_t>(std::min(highest + 1, 255)));
    }

    // ---- statements

    void Statements(const StmtList& list) {
        // Stops at the first failure, so nothing is written after it.
        for (const StmtPtr& s : list) {
            if (failed_) return;
            Statement(*s);
        }
    }

    // Searches only the current scope, innermost first; continue passes over switches, break does
    // not.
    JumpTarget* Innermost(bool forContinue) {
        auto& jumps = Current().jumps;
        for (size_t i = jumps.size(); i-- > 0;) {
            if (forContinue && jumps[i].isSwitch) continue;
            return &jumps[i];
        }
        return nullptr;
    }

    void Statement(const Stmt& s) {
        // lastPos_ lets Run place writer errors found only at Finish on the last statement begun.
        Depth d(*this, s.pos);
        if (!d.ok || failed_) return;
        lastPos_ = s.pos;
        switch (s.kind) {
            case StmtKind::Empty: break;
            case StmtKind::Expr: Effect(*s.expr); break;
            case StmtKind::Var: Var(s); break;
            case StmtKind::FunctionDecl: Function(*s.function, true, s.pos); break;
            case StmtKind::Block: Statements(s.body); break;
            // Without else: test, jumping to otherwise when false; body; otherwise. With else, the
            // then-part ends with a jump over the else-part.
            case StmtKind::If: {
                const Label otherwise = w_.NewLabel();
                BranchUnless(*s.expr, otherwise);
                Statements(s.body);
                if (s.elseBody.empty()) {
                    w_.Bind(otherwise);
                    break;
                }
                const Label end = w_.NewLabel();
                w_.Branch(actioncode::Jump, end);
                w_.Bind(otherwise);
                Statements(s.elseBody);
                w_.Bind(end);
                break;
            }
            // The test stands at the top of each pass, and continue returns to it.
            case StmtKind::While: {
                const Label head = w_.NewLabel(), exit = w_.NewLabel();
                w_.Bind(head);
                BranchUnless(*s.expr, exit);
                Loop(s.body, exit, head);
                w_.Branch(actioncode::Jump, head);
                w_.Bind(exit);
                break;
            }
            // continue goes to the test at the bottom, not to the top of the body.
            case StmtKind::DoWhile: {
                const Label head = w_.NewLabel(), test = w_.NewLabel(), exit = w_.NewLabel();
                w_.Bind(head);
                Loop(s.body, exit, test);
                w_.Bind(test);
                Value(*s.expr);
                w_.Branch(actioncode::If, head);
                w_.Bind(exit);
                break;
            }
            // for (i = 0; i < n; i++) becomes: init; Jump test; next: i++; test: exit when !(i <
            // n); body; Jump next; exit. continue goes to next, so the update runs before the
            // test; with no condition only break leaves.
            case StmtKind::For: {
                if (s.init) Statement(*s.init);
                const Label next = w_.NewLabel(), test = w_.NewLabel(), exit = w_.NewLabel();
                // The update stands first and the first pass jumps over it to the test.
                if (s.update) {
                    w_.Branch(actioncode::Jump, test);
                    w_.Bind(next);
                    Effect(*s.update);
                } else {
                    w_.Bind(next);
                }
                w_.Bind(test);
                if (s.expr) BranchUnless(*s.expr, exit);
                Loop(s.body, exit, next);
                w_.Branch(actioncode::Jump, next);
                w_.Bind(exit);
                break;
            }
            case StmtKind::ForIn: ForIn(s); break;
            // A bare return still gives Return a value to take from the stack: undefined.
            case StmtKind::Return:
                if (s.expr) Value(*s.expr);
                else w_.PushUndefined();
                w_.Op(actioncode::Return);
                break;
            // breakUsed tells an enclosing for-in to clean up its stack.
            case StmtKind::Break: {
                JumpTarget* t = Innermost(false);
                if (!t) return Fail(s.pos, "break outside a loop or switch");
                t->breakUsed = true;
                w_.Branch(actioncode::Jump, t->breakLabel);
                break;
            }
            case StmtKind::Continue: {
                JumpTarget* t = Innermost(true);
                if (!t) return Fail(s.pos, "continue outside a loop");
                w_.Branch(actioncode::Jump, t->continueLabel);
                break;
            }
            case StmtKind::Throw:
                Value(*s.expr);
                w_.Op(actioncode::Throw);
                break;
            case StmtKind::Try: Try(s); break;
            case StmtKind::Switch: Switch(s); break;
            // The object is on the stack before the With record, whose block size CloseBlock fills
            // in.
            case StmtKind::With: {
                Value(*s.expr);
                const size_t block = w_.OpenBlock(actioncode::With, WriteU16(0));
                Statements(s.body);
                w_.CloseBlock(block);
                break;
            }
            case StmtKind::TellTarget: {
                // A literal target uses SetTarget with its text; anything else is evaluated for
                // SetTarget2. SetTarget with an empty string ends the block.
                if (s.expr->kind == NodeKind::String) {
                    w_.Op(actioncode::SetTarget, w_.StringOperand(s.expr->text));
                } else {
                    Value(*s.expr);
                    w_.Op(actioncode::SetTarget2);
                }
                Statements(s.body);
                w_.Op(actioncode::SetTarget, WriteStringOperand("", version_));
                break;
            }
            case StmtKind::IfFrameLoaded: IfFrameLoaded(s); break;
            // The subclass is pushed first and the superclass on top.
            case StmtKind::Extends:
                Value(*s.target);
                Value(*s.expr);
                w_.Op(actioncode::Extends);
                break;
            case StmtKind::Implements:
                // Source order, as the authoring tool pushes them.
                for (const auto& iface : s.list) Value(*iface);
                // The count goes above the interfaces, and the class above the count.
                w_.PushNumber(static_cast<double>(s.list.size()));
                Value(*s.target);
                w_.Op(actioncode::ImplementsOp);
                break;
        }
        CheckWriter(s.pos);
    }

    // While the body is written, its break jumps to exit and its continue to next.
    void Loop(const StmtList& body, Label exit, Label next) {
        Current().jumps.push_back({exit, next, false, false});
        Statements(body);
        Current().jumps.pop_back();
    }

    // A var held in a register needs no declaring, so without an initializer nothing is written.
    // Other names use DefineLocal with a value or DefineLocal2 without one.
    void Var(const Stmt& s) {
        for (const VarDecl& v : s.vars) {
            const int r = RegisterOf(v.name);
            if (r >= 0) {
                if (!v.init) continue;
                Value(*v.init);
                StoreRegister(static_cast<uint8_t>(r));
                w_.Op(actioncode::Pop);
                continue;
            }
            w_.PushString(v.name);
            if (v.init) {
                Value(*v.init);
                w_.Op(actioncode::DefineLocal);
            } else {
                w_.Op(actioncode::DefineLocal2);
            }
        }
    }

    // The names of an object, one per pass; the variable gets each in turn.
    void ForIn(const Stmt& s) {
        // Before SWF 6 a plain variable is enumerated by its name with Enumerate; otherwise the
        // object's value goes to Enumerate2. Either way the stack then holds a null below the
        // member names.
        const Node& object = *s.expr;
        if (version_ < 6 && object.kind == NodeKind::Name && RegisterOf(object.text) < 0) {
            w_.PushString(object.text);
            w_.Op(actioncode::Enumerate);
        } else {
            Value(object);
            w_.Op(actioncode::Enumerate2);
        }
        const Label head = w_.NewLabel(), cleanup = w_.NewLabel(), leave = w_.NewLabel();
        // Each pass copies the top name into register 0, and Equals2 with null consumes it. When
        // the consumed value is the null itself, the loop goes to leave with the stack clean;
        // otherwise register 0 holds the name for the target.
        w_.Bind(head);
        StoreRegister(0);
        w_.PushNull();
        w_.Op(actioncode::Equals2);
        w_.Branch(actioncode::If, leave);
        const Node& target = *s.target;
        // The name goes into a register, a variable (DefineLocal for a declaring for-in), or
        // object[key] through SetMember.
        if (target.kind == NodeKind::Name && RegisterOf(target.text) >= 0) {
            PushRegister(0);
            StoreRegister(static_cast<uint8_t>(RegisterOf(target.text)));
            w_.Op(actioncode::Pop);
        } else if (target.kind == NodeKind::Name) {
            w_.PushString(target.text);
            PushRegister(0);
            w_.Op(s.declares ? actioncode::DefineLocal : actioncode::SetVariable);
        } else {
            Value(*target.kids[0]);
            Key(*target.kids[1]);
            PushRegister(0);
            w_.Op(actioncode::SetMember);
        }
        // break goes to cleanup and continue back to head.
        Current().jumps.push_back({cleanup, head, false, false});
        Statements(s.body);
        const bool broke = Current().jumps.back().breakUsed;
        Current().jumps.pop_back();
        w_.Branch(actioncode::Jump, head);
        w_.Bind(cleanup);
        // Without a break nothing jumps to cleanup, and it coincides with leave.
        if (broke) {
            // A break leaves the names not yet taken on the stack: drop them down to the null below.
            w_.PushNull();
            w_.Op(actioncode::Equals2);
            w_.Op(actioncode::Not);
            w_.Branch(actioncode::If, cleanup);
        }
        w_.Bind(leave);
    }

    // SWF 6 and later compare with StrictEquals, earlier versions with Equals2. Bodies follow in
    // source order and fall through unless they break. switch (x) { case 1: A; default: B; case 2:
    // C } writes: x, StoreRegister 0, 1, compare, If L0; register 0, 2, compare, If L2; Jump L1;
    // L0: A; L1: B; L2: C; end.
    void Switch(const Stmt& s) {
        const bool strict = version_ >= 6;
        Value(*s.expr);
        std::vector<Label> labels;
        Label defaultLabel = 0;
        bool hasDefault = false;
        bool first = true;
        for (const SwitchCase& c : s.cases) {
            labels.push_back(w_.NewLabel());
            if (!c.test) {
                hasDefault = true;
                defaultLabel = labels.back();
                continue;
            }
            // The subject stays in register 0 for the tests after the first.
            if (first) {
                StoreRegister(0);
                first = false;
            } else {
                PushRegister(0);
            }
            Value(*c.test);
            w_.Op(strict ? actioncode::StrictEquals : actioncode::Equals2);
            w_.Branch(actioncode::If, labels.back());
        }
        if (first) w_.Op(actioncode::Pop); // no case tests the subject
        const Label end = w_.NewLabel();
        // With no match control goes to default wherever it stands, or else past every body.
        w_.Branch(actioncode::Jump, hasDefault ? defaultLabel : end);
        // A switch target: break leaves it, continue looks past it to an enclosing loop.
        Current().jumps.push_back({end, 0, true, false});
        for (size_t i = 0; i < s.cases.size(); ++i) {
            w_.Bind(labels[i]);
            Statements(s.cases[i].body);
        }
        Current().jumps.pop_back();
        w_.Bind(end);
    }

    // Only a catch name that is itself a register name, such as _local0, catches into a register;
    // any other name is written as text. Each EndTryPart sets one of the three sizes in turn: try
    // body, catch body (empty without a catch), finally body.
    void Try(const Stmt& s) {
        const bool hasCatch = !s.catchName.empty();
        // A register's name (_local0) catches into that register.
        const int reg = hasCatch ? RegisterOf(s.catchName) : -1;
        TryOperands op;
        op.hasCatch = hasCatch;
        op.hasFinally = s.hasFinally;
        op.catchInRegister = reg >= 0;
        if (reg >= 0) {
            UseRegister(static_cast<uint8_t>(reg));
            op.catchRegister = static_cast<uint8_t>(reg);
        } else {
            w_.CheckText(s.catchName);
            op.catchName = s.catchName;
        }
        const size_t block = w_.OpenTry(WriteTry(op, version_)); // the sizes are set part by part
        Statements(s.body);
        w_.EndTryPart(block, 0);
        if (hasCatch) {
            // The catch variable stays declared in this scope from here on, so a catch name that
            // matches a clip property is read as a variable.
            Current().declared.insert(s.catchName);
            Statements(s.catchBody);
        }
        w_.EndTryPart(block, 1);
        Statements(s.finallyBody);
        w_.EndTryPart(block, 2);
    }

    void IfFrameLoaded(const Stmt& s) {
        // A literal frame from 1 to 65536 goes 0-based into WaitForFrame, whose skip byte lies 5
        // bytes in: code, 16-bit length, 16-bit frame. Otherwise the frame is pushed and the skip
        // byte of WaitForFrame2 follows its 3-byte header. The skip is patched once the body is
        // written.
        const Node& f = *s.expr;
        const size_t at = w_.Position();
        size_t skipAt = 0;
        if (f.kind == NodeKind::Number && f.number >= 1 && f.number <= 65536 && f.number == std::floor(f.number)) {
            const auto frame = static_cast<uint32_t>(f.number) - 1;
            w_.Op(actioncode::WaitForFrame,
                  WriteWaitForFrame({static_cast<uint16_t>(frame), 0})); // the skip is set below
            skipAt = at + 5;
        } else {
            // Before SWF 5 only a string may stand where a literal frame number is not given;
            // ifFrameLoaded(0) fails there as well.
            if (version_ < 5 && f.kind != NodeKind::String) return Fail(s.pos, "ifFrameLoaded needs a frame number");
            Value(f);
            const size_t opAt = w_.Position();
            w_.Op(actioncode::WaitForFrame2, WriteWaitForFrame2({}));
            skipAt = opAt + 3;
        }
        // The skip counts action records, not bytes; RecordCount flushes any pending push so that
        // push is counted too.
        const size_t before = w_.RecordCount();
        Statements(s.body);
        const size_t count = w_.RecordCount() - before;
        if (count > 255) return Fail(s.pos, "an ifFrameLoaded block holds at most 255 actions");
        w_.PatchByte(skipAt, static_cast<uint8_t>(count));
    }
};

} // namespace

// Before SWF 5, or when no string was pushed, the first pass's output and result stand. Otherwise
// out is cleared and the tree is compiled again, and the second pass's result replaces the
// first's.
bool GenerateActions(const StmtList& body, uint8_t swfVersion, std::vector<uint8_t>& out, CompileError& error) {
    // A first pass finds the strings; the second pushes them from a constant pool.
    Generator first(swfVersion, {});
    const bool ok = first.Run(body, out, error);
    if (swfVersion < 5 || first.PushedStrings().empty()) return ok;
    out.clear();
    Generator second(swfVersion, first.PushedStrings());
    return second.Run(body, out, error);
}

} // namespace tarnel::as2::compile

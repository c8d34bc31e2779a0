#include "engine/as2/action_expression.h"

#include <algorithm>
#include <cmath>

namespace tarnel::as2 {

namespace {

// Deeper trees are turned into raw text as they are built, so printing and
// freeing never recurse further than this.
constexpr uint32_t kMaxExprDepth = 160;

// A negative depth prints no tabs instead of asking for a negative string size.
std::string Tabs(int n) { return std::string(static_cast<size_t>(std::max(n, 0)), '\t'); }

// Gives the opposite comparison so that !(a < b) can print as a >= b. It returns null for any
// operator other than these eight, and callers then keep the "!".
const char* InvertedComparison(const std::string& op) {
    if (op == "==") return "!=";
    if (op == "!=") return "==";
    if (op == "===") return "!==";
    if (op == "!==") return "===";
    if (op == "<") return ">=";
    if (op == ">") return "<=";
    if (op == "<=") return ">";
    if (op == ">=") return "<";
    return nullptr;
}

// Word operators map to the precedence of the symbol they stand for, and every other operator text
// is looked up through BinaryPrecedence.
Precedence OperatorPrecedence(const std::string& op) {
    if (op == "add") return Precedence::Additive;
    if (op == "eq" || op == "ne") return Precedence::Equality;
    if (op == "lt" || op == "gt" || op == "le" || op == "ge") return Precedence::Relational;
    if (op == "and") return Precedence::LogicalAnd;
    if (op == "or") return Precedence::LogicalOr;
    return BinaryPrecedence(op);
}

// How tightly a node binds as printed, where a higher value binds tighter; OperandTo compares this
// with its position's need to decide on parentheses.
Precedence PrecedenceOf(const Expr& e) {
    switch (e.kind) {
        case ExprKind::Number:
            // A negative number, and also -0, which fails the < 0 test but has its sign bit set,
            // prints with a leading minus and so binds like a unary operator.
            return (e.number < 0 || std::signbit(e.number)) ? Precedence::Unary : Precedence::Primary;
        case ExprKind::Member:
        case ExprKind::Call:
        case ExprKind::MethodCall:
        case ExprKind::New:
        case ExprKind::NewMethod: return Precedence::Call;
        case ExprKind::Unary:
            // A "!" over an invertible comparison prints as the inverted comparison itself, so it
            // takes that comparison's precedence.
            if (e.text == "!" && e.args[0]->kind == ExprKind::Binary && InvertedComparison(e.args[0]->text))
                return OperatorPrecedence(e.args[0]->text);
            return Precedence::Unary;
        case ExprKind::Postfix: return Precedence::Postfix;
        case ExprKind::Binary: return OperatorPrecedence(e.text);
        case ExprKind::Ternary: return Precedence::Conditional;
        case ExprKind::Increment:
        // These print as x + 1 and x - 1, so they bind like addition.
        case ExprKind::Decrement: return Precedence::Additive;
        case ExprKind::Assign:
        case ExprKind::StoreRegister:
        case ExprKind::Function: return Precedence::Assignment;
        // An enumeration prints as its object, so it binds the same way.
        case ExprKind::Enumeration: return PrecedenceOf(*e.args[0]);
        case ExprKind::Prefixed:
        // Texts such as "var x = 1" or a for header bind loosest and are wrapped in any operand
        // position.
        case ExprKind::Sequence: return Precedence::Comma;
        // A Raw node keeps the precedence recorded when its text was made.
        case ExprKind::Raw: return e.precedence;
        // Literals, names, registers, and array and object literals print as single tokens or
        // bracketed forms and never need parentheses.
        default: return Precedence::Primary;
    }
}

// The next tighter level, relying on Precedence running from loosest to tightest. Right operands
// ask for it, so a - (b - c) keeps its parentheses while (a - b) - c prints as a - b - c.
Precedence Tighter(Precedence p) { return static_cast<Precedence>(static_cast<int>(p) + 1); }

// Printing appends to one buffer so that long chains cost their length once.
void PrintTo(const Expr& e, int indent, std::string& out);

void OperandTo(const Expr& e, Precedence needed, int indent, std::string& out) {
    // Parentheses are added only when the operand binds looser than its position requires; equal
    // precedence prints bare.
    const bool wrap = static_cast<int>(PrecedenceOf(e)) < static_cast<int>(needed);
    if (wrap) out += '(';
    PrintTo(e, indent, out);
    if (wrap) out += ')';
}

// (a, b) of a call, [a, b] of an array.
void ArgumentsTo(const std::vector<ExprPtr>& args, size_t from, int indent, std::string& out, char open = '(',
                 char close = ')') {
    out += open;
    for (size_t i = from; i < args.size(); ++i) {
        if (i > from) out += ", ";
        // Each element needs Assignment precedence, so a comma sequence among the arguments is
        // parenthesized and cannot be read as extra arguments.
        OperandTo(*args[i], Precedence::Assignment, indent, out);
    }
    out += close;
}

// A callee or constructor given by name: the name itself.
void CalleeTo(const Expr& e, Precedence needed, int indent, std::string& out) {
    // A string callee is the function's name and prints unquoted; CallExpr stores names this way.
    if (e.kind == ExprKind::String) {
        out += e.text;
    } else {
        OperandTo(e, needed, indent, out);
    }
}

void ObjectTo(const Expr& e, int indent, std::string& out) {
    // A number object is always parenthesized, as in (1).x, since a dot right after a number
    // literal would be read as part of it.
    if (e.kind == ExprKind::Number) {
        out += '(';
        PrintTo(e, indent, out);
        out += ')';
    } else {
        OperandTo(e, Precedence::Call, indent, out);
    }
}

// object.name, object["x y"], object[0], object[expr].
void MemberTo(const Expr& object, const Expr& name, int indent, std::string& out) {
    ObjectTo(object, indent, out);
    // A string name prints as .name when it is an identifier and as a quoted index otherwise. Any
    // other name expression prints inside brackets, e.g. o[i + 1].
    if (name.kind == ExprKind::String) {
        if (IsIdentifier(name.text)) {
            out += '.';
            out += name.text;
        } else {
            out += '[';
            out += QuotedString(name.text);
            out += ']';
        }
        return;
    }
    out += '[';
    PrintTo(name, indent, out);
    out += ']';
}

// An undefined or empty method name means the object itself is called rather than one of its
// members.
bool CallsObjectItself(const Expr& method) {
    return method.kind == ExprKind::Undefined || (method.kind == ExprKind::String && method.text.empty());
}

void BinaryTo(const std::string& op, const Expr& l, const Expr& r, int indent, std::string& out) {
    // The left operand may share the operator's precedence, but the right must bind tighter.
    const Precedence p = OperatorPrecedence(op);
    OperandTo(l, p, indent, out);
    out += ' ';
    out += op;
    out += ' ';
    OperandTo(r, Tighter(p), indent, out);
}

void PrintInto(const StmtList& list, int indent, std::string& out);

// f(a), o.m(a), new F(a), new o.C(a).
void CallTo(const Expr& e, int indent, std::string& out) {
    const bool byMethod = e.kind == ExprKind::MethodCall || e.kind == ExprKind::NewMethod;
    if (e.kind == ExprKind::New || e.kind == ExprKind::NewMethod) out += "new ";
    if (!byMethod) {
        // For new, the callee must be Primary, so a member or call callee is wrapped, e.g. new
        // (a.b)(x). Plain calls need only Call precedence, so f(x)(y) prints bare.
        CalleeTo(*e.args[0], e.kind == ExprKind::New ? Precedence::Primary : Precedence::Call, indent, out);
    } else if (!CallsObjectItself(*e.args[1])) {
        MemberTo(*e.args[0], *e.args[1], indent, out);
    } else {
        // (f)(): the function itself with no this; f() would be a call by name.
        const bool byName =
            e.kind == ExprKind::MethodCall && e.args[0]->kind == ExprKind::Name && e.args[0]->text != "super";
        // super stays bare so that a call through it reads super(a); NewMethod never gets these
        // parentheses.
        if (byName) out += '(';
        ObjectTo(*e.args[0], indent, out);
        if (byName) out += ')';
    }
    // Arguments follow the callee at index 1, or the object and method name at index 2.
    ArgumentsTo(e.args, byMethod ? 2 : 1, indent, out);
}

void UnaryTo(const Expr& e, int indent, std::string& out) {
    const Expr& x = *e.args[0];
    // The comparison's own operands go to BinaryTo with the inverted operator, so no "!" is
    // printed.
    if (e.text == "!" && x.kind == ExprKind::Binary) {
        if (const char* inv = InvertedComparison(x.text)) {
            BinaryTo(inv, *x.args[0], *x.args[1], indent, out);
            return;
        }
    }
    out += e.text;
    // Marks where the operand starts so the check below sees its first character. Negating the
    // number -3 gives "-" followed by "-3", which would read as a decrement, so a space is
    // inserted to make "- -3".
    const size_t at = out.size();
    OperandTo(x, Precedence::Unary, indent, out);
    // "- -x", not "--x"
    if ((e.text == "-" || e.text == "+") && out.size() > at && out[at] == e.text[0]) out.insert(at, 1, ' ');
}

void ObjectLiteralTo(const Expr& e, int indent, std::string& out) {
    out += '{';
    // Arguments come as name/value pairs; a trailing name without a value is not printed.
    for (size_t i = 0; i + 1 < e.args.size(); i += 2) {
        if (i) out += ", ";
        const Expr& n = *e.args[i];
        // String keys print bare when they are identifiers and quoted otherwise, e.g. {a: 1, "b
        // c": 2}.
        if (n.kind == ExprKind::String) {
            out += IsIdentifier(n.text) ? n.text : QuotedString(n.text);
        } else {
            PrintTo(n, indent, out);
        }
        out += ": ";
        OperandTo(*e.args[i + 1], Precedence::Assignment, indent, out);
    }
    out += '}';
}

// The header continues the current line, and the body prints one level deeper. The closing brace
// goes at the caller's indent with no newline, so the enclosing statement's suffix follows it.
void FunctionTo(const FunctionBody& f, int indent, std::string& out) {
    out += "function";
    if (!f.name.empty()) out += " " + f.name;
    out += '(';
    for (size_t i = 0; i < f.parameters.size(); ++i) {
        if (i) out += ", ";
        out += f.parameters[i];
    }
    out += ") {\n";
    PrintInto(f.body, indent + 1, out);
    out += Tabs(indent);
    out += '}';
}

void PrintTo(const Expr& e, int indent, std::string& out) {
    switch (e.kind) {
        case ExprKind::String: out += QuotedString(e.text); return;
        case ExprKind::Number: out += NumberText(e.number); return;
        case ExprKind::Boolean: out += e.boolean ? "true" : "false"; return;
        case ExprKind::Null: out += "null"; return;
        case ExprKind::Undefined: out += "undefined"; return;
        case ExprKind::Name:
        case ExprKind::Register:
        // These kinds already hold their final text.
        case ExprKind::Raw: out += e.text; return;
        case ExprKind::Member: MemberTo(*e.args[0], *e.args[1], indent, out); return;
        case ExprKind::Call:
        case ExprKind::MethodCall:
        case ExprKind::New:
        case ExprKind::NewMethod: CallTo(e, indent, out); return;
        case ExprKind::Unary: UnaryTo(e, indent, out); return;
        case ExprKind::Postfix:
            OperandTo(*e.args[0], Precedence::Postfix, indent, out);
            out += e.text;
            return;
        case ExprKind::Binary: BinaryTo(e.text, *e.args[0], *e.args[1], indent, out); return;
        case ExprKind::Ternary:
            // The condition must bind tighter than ?:, so a nested conditional there is
            // parenthesized, while either branch accepts anything down to an assignment.
            OperandTo(*e.args[0], Tighter(Precedence::Conditional), indent, out);
            out += " ? ";
            OperandTo(*e.args[1], Precedence::Assignment, indent, out);
            out += " : ";
            OperandTo(*e.args[2], Precedence::Assignment, indent, out);
            return;
        case ExprKind::Increment:
        case ExprKind::Decrement:
            OperandTo(*e.args[0], Precedence::Additive, indent, out);
            out += e.kind == ExprKind::Increment ? " + 1" : " - 1";
            return;
        case ExprKind::Assign:
            // The target needs Call precedence, so names and members print bare and anything
            // looser is wrapped.
            OperandTo(*e.args[0], Precedence::Call, indent, out);
            out += ' ';
            out += e.text;
            out += ' ';
            OperandTo(*e.args[1], Precedence::Assignment, indent, out);
            return;
        case ExprKind::StoreRegister:
            // A register store prints as an assignment to the register's name.
            out += e.text;
            out += " = ";
            OperandTo(*e.args[0], Precedence::Assignment, indent, out);
            return;
        case ExprKind::ArrayLiteral: ArgumentsTo(e.args, 0, indent, out, '[', ']'); return;
        case ExprKind::ObjectLiteral: ObjectLiteralTo(e, indent, out); return;
        case ExprKind::Function: FunctionTo(*e.function, indent, out); return;
        case ExprKind::Enumeration: PrintTo(*e.args[0], indent, out); return;
        case ExprKind::Prefixed:
            out += e.text;
            PrintTo(*e.args[0], indent, out);
            return;
        case ExprKind::Sequence:
            for (size_t i = 0; i < e.args.size(); ++i) {
                // Parts are joined by the node's own text, for example "; " between the clauses of
                // a for header.
                if (i) out += e.text;
                PrintTo(*e.args[i], indent, out);
            }
            return;
    }
}

void PrintLine(const Line& line, int indent, std::string& out) {
    out += line.prefix;
    if (line.expr) PrintTo(*line.expr, indent, out);
    out += line.suffix;
}

// Block statements print their body one level deeper. Then each further header, such as else or
// catch, prints back at the head's level with its own deeper body, and last the close line unless
// hasClose is false.
void PrintInto(const StmtList& list, int indent, std::string& out) {
    for (const Stmt& s : list) {
        out += Tabs(indent);
        PrintLine(s.head, indent, out);
        out += '\n';
        if (!s.isBlock) continue;
        PrintInto(s.body, indent + 1, out);
        for (const auto& [line, body] : s.more) {
            out += Tabs(indent);
            PrintLine(line, indent, out);
            out += '\n';
            PrintInto(body, indent + 1, out);
        }
        if (s.hasClose) {
            out += Tabs(indent);
            PrintLine(s.close, indent, out);
            out += '\n';
        }
    }
}

} // namespace

// A node's depth is one more than its deepest argument, also counting the statements of a function
// body; a + b over two leaves has depth 2.
ExprPtr MakeExpr(Expr e) {
    uint32_t depth = 0;
    for (const ExprPtr& a : e.args) depth = std::max(depth, a->depth);
    if (e.function) {
        for (const Stmt& s : e.function->body) depth = std::max(depth, s.depth);
    }
    e.depth = depth + 1;
    // Past the limit, the node is printed now and replaced by a Raw node with the same precedence
    // and no arguments. Its default depth of 1 lets trees keep growing above it with the count
    // starting again.
    if (e.depth > kMaxExprDepth) {
        Expr raw;
        raw.kind = ExprKind::Raw;
        raw.precedence = PrecedenceOf(e);
        raw.text = PrintExpr(e, 0);
        return std::make_shared<const Expr>(std::move(raw));
    }
    return std::make_shared<const Expr>(std::move(e));
}

ExprPtr StringExpr(std::string text) {
    Expr e;
    e.kind = ExprKind::String;
    e.text = std::move(text);
    return MakeExpr(std::move(e));
}

ExprPtr NumberExpr(double v) {
    Expr e;
    e.kind = ExprKind::Number;
    e.number = v;
    return MakeExpr(std::move(e));
}

ExprPtr BooleanExpr(bool v) {
    Expr e;
    e.kind = ExprKind::Boolean;
    e.boolean = v;
    return MakeExpr(std::move(e));
}

ExprPtr NullExpr() {
    Expr e;
    e.kind = ExprKind::Null;
    return MakeExpr(std::move(e));
}

ExprPtr UndefinedExpr() {
    Expr e;
    e.kind = ExprKind::Undefined;
    return MakeExpr(std::move(e));
}

ExprPtr NameExpr(std::string name) {
    Expr e;
    e.kind = ExprKind::Name;
    e.text = std::move(name);
    return MakeExpr(std::move(e));
}

ExprPtr RawExpr(std::string text, Precedence p) {
    Expr e;
    e.kind = ExprKind::Raw;
    e.text = std::move(text);
    e.precedence = p;
    return MakeExpr(std::move(e));
}

ExprPtr RawExpr(std::string text, Precedence p, std::vector<ExprPtr> parts) {
    Expr e;
    e.kind = ExprKind::Raw;
    e.text = std::move(text);
    e.precedence = p;
    e.args = std::move(parts);
    return MakeExpr(std::move(e));
}

ExprPtr NodeExpr(ExprKind kind, std::string text, std::vector<ExprPtr> args) {
    Expr e;
    e.kind = kind;
    e.text = std::move(text);
    e.args = std::move(args);
    return MakeExpr(std::move(e));
}

// The function name becomes a String callee, which prints unquoted.
ExprPtr CallExpr(std::string function, std::vector<ExprPtr> args) {
    args.insert(args.begin(), StringExpr(std::move(function)));
    return NodeExpr(ExprKind::Call, "", std::move(args));
}

// !x reduces to x, and a boolean literal is flipped. Anything else is wrapped in "!", which
// printing may show as an inverted comparison.
ExprPtr Negate(const ExprPtr& e) {
    if (e->kind == ExprKind::Unary && e->text == "!") return e->args[0];
    if (e->kind == ExprKind::Boolean) return BooleanExpr(!e->boolean);
    return NodeExpr(ExprKind::Unary, "!", {e});
}

// Identical nodes match at once. Otherwise kind, text, boolean and register must agree, and each
// level down spends one unit of limit, so trees deeper than the limit compare as different.
bool SameExpr(const Expr& a, const Expr& b, int limit) {
    if (&a == &b) return true;
    if (limit <= 0 || a.kind != b.kind || a.text != b.text || a.boolean != b.boolean || a.reg != b.reg) return false;
    // Two NaNs count as the same number here, although == between them is false.
    if (a.kind == ExprKind::Number && !(a.number == b.number || (std::isnan(a.number) && std::isnan(b.number))))
        return false;
    if (a.kind == ExprKind::Function || a.kind == ExprKind::Call || a.kind == ExprKind::MethodCall ||
        a.kind == ExprKind::New || a.kind == ExprKind::NewMethod || a.kind == ExprKind::Assign ||
        a.kind == ExprKind::StoreRegister)
        return false; // side effects: two evaluations are not the same value
    if (a.args.size() != b.args.size()) return false;
    for (size_t i = 0; i < a.args.size(); ++i) {
        if (!SameExpr(*a.args[i], *b.args[i], limit - 1)) return false;
    }
    return true;
}

bool IsLiteral(const Expr& e) {
    return e.kind == ExprKind::String || e.kind == ExprKind::Number || e.kind == ExprKind::Boolean ||
           e.kind == ExprKind::Null || e.kind == ExprKind::Undefined;
}

std::string PrintExpr(const Expr& e, int indent) {
    std::string out;
    PrintTo(e, indent, out);
    return out;
}

std::string PrintStatements(const StmtList& list, int indent) {
    std::string out;
    PrintInto(list, indent, out);
    return out;
}

// One more than the deepest expression on the head, close or further header lines, or the deepest
// statement in any body.
uint32_t StatementDepth(const Stmt& s) {
    uint32_t d = 0;
    auto line = [&](const Line& l) {
        if (l.expr) d = std::max(d, l.expr->depth);
    };
    line(s.head);
    line(s.close);
    for (const Stmt& c : s.body) d = std::max(d, c.depth);
    for (const auto& [l, body] : s.more) {
        line(l);
        for (const Stmt& c : body) d = std::max(d, c.depth);
    }
    return d + 1;
}

} // namespace tarnel::as2

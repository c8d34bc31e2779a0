#include "engine/as2/action_expression.h"

#include <algorithm>
#include <cmath>

namespace tarnel::as2 {

namespace {

// Deeper trees are turned into raw text as they are built, so printing and
// freeing never recurse further than this.
constexpr uint32_t kMaxExprDepth = 160;

std::string Tabs(int n) { return std::string(static_cast<size_t>(std::max(n, 0)), '\t'); }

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

Precedence OperatorPrecedence(const std::string& op) {
    if (op == "add") return Precedence::Additive;
    if (op == "eq" || op == "ne") return Precedence::Equality;
    if (op == "lt" || op == "gt" || op == "le" || op == "ge") return Precedence::Relational;
    return BinaryPrecedence(op);
}

Precedence PrecedenceOf(const Expr& e) {
    switch (e.kind) {
        case ExprKind::Number: return (e.number < 0 || std::signbit(e.number)) ? Precedence::Unary : Precedence::Primary;
        case ExprKind::Member:
        case ExprKind::Call:
        case ExprKind::MethodCall:
        case ExprKind::New:
        case ExprKind::NewMethod: return Precedence::Call;
        case ExprKind::Unary:
            if (e.text == "!" && e.args[0]->kind == ExprKind::Binary && InvertedComparison(e.args[0]->text))
                return OperatorPrecedence(e.args[0]->text);
            return Precedence::Unary;
        case ExprKind::Postfix: return Precedence::Postfix;
        case ExprKind::Binary: return OperatorPrecedence(e.text);
        case ExprKind::Ternary: return Precedence::Conditional;
        case ExprKind::Increment:
        case ExprKind::Decrement: return Precedence::Additive;
        case ExprKind::Assign:
        case ExprKind::StoreRegister:
        case ExprKind::Function: return Precedence::Assignment;
        case ExprKind::Enumeration: return PrecedenceOf(*e.args[0]);
        case ExprKind::Prefixed:
        case ExprKind::Sequence: return Precedence::Comma;
        case ExprKind::Raw: return e.precedence;
        default: return Precedence::Primary;
    }
}

Precedence Tighter(Precedence p) { return static_cast<Precedence>(static_cast<int>(p) + 1); }

std::string Operand(const Expr& e, Precedence needed, int indent) {
    return Parenthesize(PrintExpr(e, indent), PrecedenceOf(e), needed);
}

std::string Arguments(const std::vector<ExprPtr>& args, size_t from, int indent) {
    std::string out = "(";
    for (size_t i = from; i < args.size(); ++i) {
        if (i > from) out += ", ";
        out += Operand(*args[i], Precedence::Assignment, indent);
    }
    out += ")";
    return out;
}

// A callee or constructor given by name: the name itself.
std::string CalleeText(const Expr& e, int indent) {
    if (e.kind == ExprKind::String) return e.text;
    return Operand(e, Precedence::Call, indent);
}

std::string ObjectText(const Expr& e, int indent) {
    if (e.kind == ExprKind::Number) return "(" + PrintExpr(e, indent) + ")";
    return Operand(e, Precedence::Call, indent);
}

// object.name, object["x y"], object[0], object[expr].
std::string MemberText(const Expr& object, const Expr& name, int indent) {
    const std::string obj = ObjectText(object, indent);
    if (name.kind == ExprKind::String) return MemberByName(obj, name.text);
    return obj + "[" + PrintExpr(name, indent) + "]";
}

bool CallsObjectItself(const Expr& method) {
    return method.kind == ExprKind::Undefined || (method.kind == ExprKind::String && method.text.empty());
}

std::string Binary(const std::string& op, const Expr& l, const Expr& r, int indent) {
    const Precedence p = OperatorPrecedence(op);
    return Operand(l, p, indent) + " " + op + " " + Operand(r, Tighter(p), indent);
}

std::string PrintLine(const Line& line, int indent) {
    std::string out = line.prefix;
    if (line.expr) out += PrintExpr(*line.expr, indent);
    out += line.suffix;
    return out;
}

void PrintInto(const StmtList& list, int indent, std::string& out) {
    for (const Stmt& s : list) {
        out += Tabs(indent);
        out += PrintLine(s.head, indent);
        out += '\n';
        if (!s.isBlock) continue;
        PrintInto(s.body, indent + 1, out);
        for (const auto& [line, body] : s.more) {
            out += Tabs(indent);
            out += PrintLine(line, indent);
            out += '\n';
            PrintInto(body, indent + 1, out);
        }
        if (s.hasClose) {
            out += Tabs(indent);
            out += PrintLine(s.close, indent);
            out += '\n';
        }
    }
}

} // namespace

ExprPtr MakeExpr(Expr e) {
    uint32_t depth = 0;
    for (const ExprPtr& a : e.args) depth = std::max(depth, a->depth);
    if (e.function) {
        for (const Stmt& s : e.function->body) depth = std::max(depth, s.depth);
    }
    e.depth = depth + 1;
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

ExprPtr NodeExpr(ExprKind kind, std::string text, std::vector<ExprPtr> args) {
    Expr e;
    e.kind = kind;
    e.text = std::move(text);
    e.args = std::move(args);
    return MakeExpr(std::move(e));
}

ExprPtr CallExpr(std::string function, std::vector<ExprPtr> args) {
    args.insert(args.begin(), StringExpr(std::move(function)));
    return NodeExpr(ExprKind::Call, "", std::move(args));
}

ExprPtr Negate(const ExprPtr& e) {
    if (e->kind == ExprKind::Unary && e->text == "!") return e->args[0];
    if (e->kind == ExprKind::Boolean) return BooleanExpr(!e->boolean);
    return NodeExpr(ExprKind::Unary, "!", {e});
}

bool SameExpr(const Expr& a, const Expr& b, int limit) {
    if (&a == &b) return true;
    if (limit <= 0 || a.kind != b.kind || a.text != b.text || a.boolean != b.boolean || a.reg != b.reg) return false;
    if (a.kind == ExprKind::Number && !(a.number == b.number || (std::isnan(a.number) && std::isnan(b.number))))
        return false;
    if (a.kind == ExprKind::Function || a.kind == ExprKind::Call || a.kind == ExprKind::MethodCall ||
        a.kind == ExprKind::New || a.kind == ExprKind::NewMethod || a.kind == ExprKind::Assign ||
        a.kind == ExprKind::StoreRegister)
        return false;  // side effects: two evaluations are not the same value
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
    switch (e.kind) {
        case ExprKind::String: return QuotedString(e.text);
        case ExprKind::Number: return NumberText(e.number);
        case ExprKind::Boolean: return e.boolean ? "true" : "false";
        case ExprKind::Null: return "null";
        case ExprKind::Undefined: return "undefined";
        case ExprKind::Name:
        case ExprKind::Register:
        case ExprKind::Raw: return e.text;
        case ExprKind::Member: return MemberText(*e.args[0], *e.args[1], indent);
        case ExprKind::Call: return CalleeText(*e.args[0], indent) + Arguments(e.args, 1, indent);
        case ExprKind::MethodCall:
            if (CallsObjectItself(*e.args[1])) return ObjectText(*e.args[0], indent) + Arguments(e.args, 2, indent);
            return MemberText(*e.args[0], *e.args[1], indent) + Arguments(e.args, 2, indent);
        case ExprKind::New: {
            const Expr& c = *e.args[0];
            std::string callee = c.kind == ExprKind::String ? c.text : Operand(c, Precedence::Primary, indent);
            return "new " + callee + Arguments(e.args, 1, indent);
        }
        case ExprKind::NewMethod: {
            std::string callee = CallsObjectItself(*e.args[1]) ? ObjectText(*e.args[0], indent)
                                                               : MemberText(*e.args[0], *e.args[1], indent);
            return "new " + callee + Arguments(e.args, 2, indent);
        }
        case ExprKind::Unary: {
            const Expr& x = *e.args[0];
            if (e.text == "!" && x.kind == ExprKind::Binary) {
                if (const char* inv = InvertedComparison(x.text)) return Binary(inv, *x.args[0], *x.args[1], indent);
            }
            std::string operand = Operand(x, Precedence::Unary, indent);
            if ((e.text == "-" || e.text == "+") && !operand.empty() && operand[0] == e.text[0]) operand = " " + operand;
            return e.text + operand;
        }
        case ExprKind::Postfix: return Operand(*e.args[0], Precedence::Postfix, indent) + e.text;
        case ExprKind::Binary: return Binary(e.text, *e.args[0], *e.args[1], indent);
        case ExprKind::Ternary:
            return Operand(*e.args[0], Tighter(Precedence::Conditional), indent) + " ? " +
                   Operand(*e.args[1], Precedence::Assignment, indent) + " : " +
                   Operand(*e.args[2], Precedence::Assignment, indent);
        case ExprKind::Increment:
        case ExprKind::Decrement:
            return Operand(*e.args[0], Precedence::Additive, indent) +
                   (e.kind == ExprKind::Increment ? " + 1" : " - 1");
        case ExprKind::Assign:
            return Operand(*e.args[0], Precedence::Call, indent) + " " + e.text + " " +
                   Operand(*e.args[1], Precedence::Assignment, indent);
        case ExprKind::StoreRegister: return e.text + " = " + Operand(*e.args[0], Precedence::Assignment, indent);
        case ExprKind::ArrayLiteral: {
            std::string out = "[";
            for (size_t i = 0; i < e.args.size(); ++i) {
                if (i) out += ", ";
                out += Operand(*e.args[i], Precedence::Assignment, indent);
            }
            return out + "]";
        }
        case ExprKind::ObjectLiteral: {
            std::string out = "{";
            for (size_t i = 0; i + 1 < e.args.size(); i += 2) {
                if (i) out += ", ";
                const Expr& n = *e.args[i];
                if (n.kind == ExprKind::String) {
                    out += IsIdentifier(n.text) ? n.text : QuotedString(n.text);
                } else {
                    out += PrintExpr(n, indent);
                }
                out += ": ";
                out += Operand(*e.args[i + 1], Precedence::Assignment, indent);
            }
            return out + "}";
        }
        case ExprKind::Function: {
            const FunctionBody& f = *e.function;
            std::string out = "function";
            if (!f.name.empty()) out += " " + f.name;
            out += "(";
            for (size_t i = 0; i < f.parameters.size(); ++i) {
                if (i) out += ", ";
                out += f.parameters[i];
            }
            out += ") {\n";
            PrintInto(f.body, indent + 1, out);
            out += Tabs(indent) + "}";
            return out;
        }
        case ExprKind::Enumeration: return PrintExpr(*e.args[0], indent);
        case ExprKind::Prefixed: return e.text + PrintExpr(*e.args[0], indent);
        case ExprKind::Sequence: {
            std::string out;
            for (size_t i = 0; i < e.args.size(); ++i) {
                if (i) out += e.text;
                out += PrintExpr(*e.args[i], indent);
            }
            return out;
        }
    }
    return {};
}

std::string PrintStatements(const StmtList& list, int indent) {
    std::string out;
    PrintInto(list, indent, out);
    return out;
}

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

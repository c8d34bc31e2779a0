#pragma once
// The expression tree the decompiler builds from the value stack, and the
// statements it groups them into. Texts are made only when printing, so that
// parentheses follow precedence and function bodies follow indentation.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/as2/value_text.h"

namespace tarnel::as2 {

enum class ExprKind : uint8_t {
    String,  // text: the value (printed quoted)
    Number,  // number
    Boolean, // boolean
    Null,
    Undefined,
    Name,          // text: a variable or function name, printed raw
    Register,      // text: the register's name; reg: its number; args[0]: enumeration when it holds one
    Member,        // args: object, name
    Call,          // args: callee, arguments...
    MethodCall,    // args: object, method name, arguments...
    New,           // args: constructor, arguments...
    NewMethod,     // args: object, method name, arguments...
    Unary,         // text: operator ("!", "-", "~", "typeof ", "delete "); args[0]
    Postfix,       // text: "++" or "--"; args[0]
    Binary,        // text: operator; args: left, right
    Ternary,       // args: condition, then, else
    Increment,     // args[0] + 1 (what the increment action computes)
    Decrement,     // args[0] - 1
    Assign,        // text: "=", "+=", ...; args: target, value
    StoreRegister, // reg; text: the register's name; args[0]: value
    ArrayLiteral,  // args: elements
    ObjectLiteral, // args: name, value, name, value...
    Function,      // function expression
    Enumeration,   // the names enumerate pushes; args[0]: object
    Prefixed,      // text + args[0] ("var x = 1")
    Sequence,      // args joined by text ("; " in a for header)
    Raw,           // text printed as is, with precedence; args: what it was printed from, if kept
};

struct Expr;
struct Stmt;
using ExprPtr = std::shared_ptr<const Expr>;
using StmtList = std::vector<Stmt>;

struct FunctionBody {
    std::string name;
    std::vector<std::string> parameters;
    StmtList body;
};

struct Expr {
    ExprKind kind = ExprKind::Undefined;
    std::string text;
    double number = 0;
    bool boolean = false;
    uint8_t reg = 0;
    Precedence precedence = Precedence::Primary; // Raw only
    uint32_t depth = 1;                          // nesting below (and including) this node
    std::vector<ExprPtr> args;
    std::shared_ptr<const FunctionBody> function;
};

// One printed line: prefix, an expression, suffix ("return " x ";").
struct Line {
    std::string prefix;
    ExprPtr expr;
    std::string suffix;
};

enum class StmtKind : uint8_t { Plain, If, Loop, Other, Marker };

struct Stmt {
    StmtKind kind = StmtKind::Plain;
    Line head;
    bool isBlock = false;
    StmtList body;
    // Further headers with their bodies: "} else {", "} catch (e) {".
    std::vector<std::pair<Line, StmtList>> more;
    bool hasClose = true;
    Line close; // "}" or "} while (c);"
    uint32_t depth = 1;
};

// Node builders; each keeps the tree shallow enough to print safely by
// turning a too-deep subtree into raw text.
ExprPtr MakeExpr(Expr e);
ExprPtr StringExpr(std::string text);
ExprPtr NumberExpr(double v);
ExprPtr BooleanExpr(bool v);
ExprPtr NullExpr();
ExprPtr UndefinedExpr();
ExprPtr NameExpr(std::string name);
ExprPtr RawExpr(std::string text, Precedence p = Precedence::Primary);
// Raw text that keeps the trees it was printed from ("C extends B": C and B).
ExprPtr RawExpr(std::string text, Precedence p, std::vector<ExprPtr> parts);
ExprPtr NodeExpr(ExprKind kind, std::string text, std::vector<ExprPtr> args);
ExprPtr CallExpr(std::string function, std::vector<ExprPtr> args);

// The negation of a condition: !x loses its !, a comparison is inverted in print.
ExprPtr Negate(const ExprPtr& e);
// Same tree (names, literals, members, registers).
bool SameExpr(const Expr& a, const Expr& b, int limit = 64);
bool IsLiteral(const Expr& e);

std::string PrintExpr(const Expr& e, int indent);
std::string PrintStatements(const StmtList& list, int indent);
uint32_t StatementDepth(const Stmt& s);

} // namespace tarnel::as2

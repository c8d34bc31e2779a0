#pragma once
// Statement trees of a decompiled method body and their source layout:
// one statement a line, tabs for depth, braces on lines of their own.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/as3/as3_expr.h"

namespace tarnel::as3 {

enum class StmtKind : uint8_t {
    Expression, // expr;
    Var,        // var name:type = expr;
    Return,     // return expr; (expr may be null)
    Throw,
    Break, // label names an outer loop when set
    Continue,
    If,      // expr, body, elseBody
    While,   // expr, body
    DoWhile, // body, expr
    For,     // init (statements), expr, update (expressions), body
    ForIn,   // text = the variable ("var x:*" or a target), expr = the object, body
    ForEach,
    Switch,  // expr = subject, cases
    Try,     // body, catches, finallyBody
    Comment, // text: a marker for code that could not be decompiled
    With,    // expr = the object, body; while structuring, a With whose text is
             // kWithOpens opens the scope and a WithEnd closes it later in the same list
    WithEnd,
    UseNamespace, // text = the namespace's name
};

inline constexpr const char* kWithOpens = "{";

struct Stmt;
using StmtList = std::vector<Stmt>;

struct SwitchCase {
    std::vector<ExprPtr> labels; // empty with isDefault
    bool isDefault = false;
    StmtList body;
};

struct CatchClause {
    std::string name;
    std::string type;
    StmtList body;
};

struct Stmt {
    StmtKind kind = StmtKind::Expression;
    ExprPtr expr;
    std::string text;  // Var name, for-in variable, comment text, break/continue label
    std::string type;  // Var type
    std::string label; // a loop that a labelled break or continue leaves
    int64_t reg = -1;  // Var and register assignments: the register written
    StmtList body;
    StmtList elseBody;
    StmtList init; // for: the statements before the first ;
    std::vector<ExprPtr> update;
    std::vector<SwitchCase> cases;
    std::vector<CatchClause> catches;
    StmtList finallyBody;
    bool hasFinally = false;
};

Stmt ExprStmt(ExprPtr e);
Stmt CommentStmt(std::string text);

// Whether control cannot leave the end of the list (ends in return, throw, break or continue).
bool EndsAbruptly(const StmtList& list);

// Whether an expression anywhere in the tree was cut for size or depth.
bool AnyTruncated(const StmtList& list);

// Tidies the tree: drops a continue at the natural end of a loop body and a
// return at the end of the method, and moves an else after an if whose body
// always leaves.
void TidyBody(StmtList& body);

// The same for the body of one loop, whose trailing continue goes too.
void TidyLoopBody(StmtList& body);

// Appends the statements at depth (tabs); stops adding once out passes cap.
void PrintStatements(const StmtList& list, int depth, std::string& out, size_t cap);

} // namespace tarnel::as3

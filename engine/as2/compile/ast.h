#pragma once
// The syntax tree of ActionScript 1/2 source, as the parser builds it and the
// code generator walks it. Nesting is bounded by the parser.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/as2/compile/compile_error.h"

namespace tarnel::as2::compile {

struct Node;
struct Stmt;
struct FunctionDef;
using NodePtr = std::unique_ptr<Node>;
using StmtPtr = std::unique_ptr<Stmt>;
using StmtList = std::vector<StmtPtr>;

enum class NodeKind : uint8_t {
    Number,  // number
    String,  // text
    Boolean, // boolean
    Null,
    Undefined,
    Name,        // text
    Register,    // reg (made by lowering, never parsed)
    Member,      // kids: object, key (a String node for .name)
    Call,        // kids: callee, arguments...
    New,         // kids: constructor, arguments...
    Unary,       // text: "!", "-", "+", "~", "typeof", "void", "delete"; kids[0]
    Prefix,      // text: "++" or "--"; kids[0]
    Postfix,     // text: "++" or "--"; kids[0]
    Binary,      // text: operator ("+", "add", "instanceof", ...); kids: left, right
    Logical,     // text: "&&" or "||"; kids: left, right
    Conditional, // kids: condition, then, else
    Assign,      // text: "=", "+=", ...; kids: target, value
    Sequence,    // kids evaluated in order, the last one's value
    Array,       // kids: elements
    Object,      // kids: key (String), value, key, value...
    Function,    // function
};

struct Node {
    NodeKind kind = NodeKind::Undefined;
    SourcePos pos;
    std::string text;
    double number = 0;
    bool boolean = false;
    uint8_t reg = 0;
    bool parenthesized = false; // (f)() calls the function itself, with no this
    uint32_t depth = 1;         // nesting below and including this node, function bodies included
    std::vector<NodePtr> kids;
    std::shared_ptr<FunctionDef> function;
};

struct FunctionDef {
    std::string name; // empty for a function expression
    std::vector<std::string> parameters;
    StmtList body;
    SourcePos pos;
};

enum class StmtKind : uint8_t {
    Expr,         // expr
    Var,          // names with inits (null when none)
    FunctionDecl, // function
    If,           // expr; body; elseBody
    While,        // expr; body
    DoWhile,      // body; expr
    For,    // init (a Var or Expr statement, may be null); expr: condition (may be null); update (may be null); body
    ForIn,  // declares: var; target (a Name for var); expr: object; body
    Block,  // body
    Return, // expr (may be null)
    Break,
    Continue,
    Throw,         // expr
    Try,           // body; catchName (empty: no catch); catchBody; hasFinally; finallyBody
    Switch,        // expr; cases
    With,          // expr; body
    TellTarget,    // expr; body
    IfFrameLoaded, // expr: frame; body
    Extends,       // target (subclass), expr (superclass)
    Implements,    // target (class), list (interfaces)
    Empty,
};

struct VarDecl {
    std::string name;
    NodePtr init;
    SourcePos pos;
};

struct SwitchCase {
    NodePtr test; // null for default
    StmtList body;
    SourcePos pos;
};

struct Stmt {
    StmtKind kind = StmtKind::Empty;
    SourcePos pos;
    uint32_t depth = 1; // nesting below and including this statement
    NodePtr expr;
    NodePtr target;
    NodePtr update;
    StmtPtr init;
    std::vector<NodePtr> list;
    std::vector<VarDecl> vars;
    bool declares = false;
    std::shared_ptr<FunctionDef> function;
    StmtList body;
    StmtList elseBody;
    std::string catchName;
    StmtList catchBody;
    bool hasFinally = false;
    StmtList finallyBody;
    std::vector<SwitchCase> cases;
};

// A handler of a button or a placed clip: on (release, keyPress "<Left>") or onClipEvent (enterFrame).
struct HandlerDef {
    bool clipEvent = false;          // onClipEvent (...)
    std::vector<std::string> events; // event names as written
    uint8_t keyCode = 0;             // keyPress "<Left>": its code
    StmtList body;
    SourcePos pos;
};

// A script item's text: statements before any frame header, frame scripts
// under their headers, and handlers, in the order written.
struct ScriptPart {
    enum class Kind : uint8_t { Statements, Frame, Handler } kind = Kind::Statements;
    uint32_t frame = 0; // Frame: the header's number
    bool init = false;  // Frame: DOINITACTION
    StmtList body;
    HandlerDef handler; // Handler
    SourcePos pos;
};

} // namespace tarnel::as2::compile

#pragma once
// Expression trees of decompiled ActionScript 3, printed with only the
// parentheses that precedence needs. Nodes are immutable and shared: the
// same node on the stack twice (after dup) stays one node.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/as2/value_text.h"

namespace tarnel::as3 {

enum class ExprKind : uint8_t {
    Leaf,        // text as is (names, literals, nested functions)
    Unary,       // text is the operator ("!", "-", "~", "typeof ", "delete ", "void ")
    Postfix,     // operand then text ("++", "--")
    Binary,      // parts[0] text parts[1]
    Assign,      // parts[0] text parts[1]; text "=", "+=", ...
    Conditional, // parts[0] ? parts[1] : parts[2]
    Member,      // parts[0] then .name, .@name or ..name; implicit receivers print the name alone
    Index,       // parts[0][parts[1]] (or .@[...]); text: a namespace, parts[0].text::[parts[1]]
    Call,        // parts[0](parts[1..])
    New,         // new parts[0](parts[1..])
    ArrayLit,    // [parts...]
    ObjectLit,   // {parts[0]:parts[1], ...}
    TypeApply,   // parts[0].<parts[1..]>
    VectorLit,   // new <parts[0]>[parts[1..]]
    XmlEscape,   // the E4X escaping of parts[0]; text "attribute" or "element"
    XmlLiteral,  // an XML literal: text holds the raw pieces (split by '\0') around {parts...}
};

// What a node stands for, beyond its text.
enum class ExprRole : uint8_t {
    Plain,
    This,
    Super,
    Implicit,   // a scope object found by name (findproperty, global scope): members print bare
    Activation, // the activation object of a method (slots are its local variables)
    CatchScope, // the scope object of a catch block (slot 1 is the caught value)
    Register,   // a register read; number = register
    IntLiteral, // number = value
    Literal,    // other constants
    Function,   // a nested function; text holds it at depth 0
    Increment,  // x + 1 from increment (may print as ++)
    Decrement,
    HasNext,   // hasnext2: number = object register, number2 = index register
    NextName,  // nextname of a for-in
    NextValue, // nextvalue of a for-each
    Call,      // has side effects: worth a statement when discarded
};

// x.name, x.@name, x..name and x..@name (with [expr] for a name known at run time).
enum class MemberStyle : uint8_t { Dot, Attribute, Descendants, DescendantAttributes };

struct Expr;
using ExprPtr = std::shared_ptr<const Expr>;

struct Expr {
    ExprKind kind = ExprKind::Leaf;
    ExprRole role = ExprRole::Plain;
    MemberStyle style = MemberStyle::Dot;
    tarnel::Precedence leafPrecedence = tarnel::Precedence::Primary;
    std::string text;
    std::vector<ExprPtr> parts;
    std::string type; // static type as source writes it, "" when unknown
    int64_t number = 0;
    int64_t number2 = 0;
    const Expr* origin = this;              // the node this one retypes (coercions keep identity)
    std::shared_ptr<const Expr> originKeep; // keeps origin alive so its address is never reused
    uint32_t height = 1;
    size_t size = 1;        // about the printed length
    bool truncated = false; // a part was too big or too deep and left out
    bool evaluated = false; // a copy of a value a branch already tested: dropping it loses nothing
    ExprPtr negationOf;     // the expression this one negates (so negating twice gives it back)
};

// Limits that keep hostile code (dup/add doubling, deep nesting) bounded; the size
// still lets a data table of a few hundred thousand characters print whole.
inline constexpr uint32_t kMaxExprHeight = 200;
inline constexpr size_t kMaxExprSize = 1u << 20;

ExprPtr MakeLeaf(std::string text, std::string type = {}, ExprRole role = ExprRole::Plain,
                 tarnel::Precedence precedence = tarnel::Precedence::Primary);
ExprPtr MakeInt(int64_t value, std::string type);
ExprPtr MakeNumber(double value);
ExprPtr MakeString(const std::string& value);
ExprPtr MakeUnary(std::string op, ExprPtr operand, std::string type = {});
ExprPtr MakePostfix(std::string op, ExprPtr operand);
ExprPtr MakeBinary(std::string op, ExprPtr left, ExprPtr right, std::string type = {}, ExprRole role = ExprRole::Plain);
// target = value, or target op= rest / target++ when value reads target first.
ExprPtr MakeAssign(ExprPtr target, ExprPtr value);
// c ? a : b, or c && a / c || b when one side is the condition itself.
ExprPtr MakeConditional(ExprPtr condition, ExprPtr whenTrue, ExprPtr whenFalse);
ExprPtr MakeMember(ExprPtr object, std::string name, MemberStyle style = MemberStyle::Dot);
// ns: the name of the namespace the name is looked up in (obj.ns::[index]),
// read at run time or the one of the set; or a note where source cannot name it.
ExprPtr MakeIndex(ExprPtr object, ExprPtr index, MemberStyle style = MemberStyle::Dot, std::string ns = {});
ExprPtr MakeCall(ExprPtr callee, std::vector<ExprPtr> args);
ExprPtr MakeNew(ExprPtr type, std::vector<ExprPtr> args);
ExprPtr MakeArray(std::vector<ExprPtr> items);
ExprPtr MakeObject(std::vector<ExprPtr> namesAndValues);
ExprPtr MakeTypeApply(ExprPtr base, std::vector<ExprPtr> params);
ExprPtr MakeVectorLiteral(ExprPtr elementType, std::vector<ExprPtr> items, std::string type);
// The string an XML literal makes of a {value} in element content or as an
// attribute value: printed as an expression with the same result.
ExprPtr MakeXmlEscape(ExprPtr value, bool attribute);
// pieces[0]{values[0]}pieces[1]... (one piece more than values), of type XML or XMLList.
ExprPtr MakeXmlLiteral(const std::vector<std::string>& pieces, std::vector<ExprPtr> values, std::string type);
// ++x / --x: the value after the step.
ExprPtr MakePrefix(std::string op, ExprPtr operand);
// The same node over other parts (a new value: its origin is its own).
ExprPtr WithParts(const ExprPtr& e, std::vector<ExprPtr> parts, ExprPtr negationOf = nullptr);
// The same expression with another static type (a coercion).
ExprPtr Retyped(const ExprPtr& e, std::string type);
// The same value marked as already evaluated (the copy a dup left for &&/||).
ExprPtr MarkedEvaluated(const ExprPtr& e);
// The logical negation, simplified (!!a, ==/!=, ===/!==, true/false, De Morgan).
ExprPtr Negate(const ExprPtr& e);
// Whether two nodes are one value (the same node, or a coercion of it).
bool SameValue(const ExprPtr& a, const ExprPtr& b);
// Whether dropping the value would lose an effect (calls, assignments, new, delete).
bool HasEffect(const ExprPtr& e);

// The comment that stands where the byte code does what no source can write,
// so that the text never silently means something else.
std::string NoSourceNote(const std::string& what);

tarnel::Precedence PrecedenceOf(const Expr& e);
// Source text; nested functions get indent tabs after each of their line ends.
std::string PrintExpr(const ExprPtr& e, int indent = 0);

} // namespace tarnel::as3

#pragma once
// How values and names print in decompiled source. Shared by the
// ActionScript 1/2 and ActionScript 3 decompilers so that both write
// numbers, strings and member accesses the same way.
#include <string>
#include <string_view>

namespace tarnel {

// Shortest text that reads back as the same double, independent of the
// locale: 2.5, 1e21, 1e-5, 4294967295, NaN, Infinity, -Infinity.
std::string NumberText(double value);

// A double-quoted literal with \" \\ \n \r \t \b \f escaped and other
// control characters as \uXXXX. Bytes from 0x80 up pass through (UTF-8).
std::string QuotedString(std::string_view text);

// Whether text can stand as a name in source: a letter, _ or $ (or a byte of
// a multi-byte character) first, then those or digits, and not a keyword.
bool IsIdentifier(std::string_view text);

// Whether text is a reserved word of ActionScript.
bool IsKeyword(std::string_view text);

// object.name when name is an identifier, else object["name"] (quoted).
std::string MemberByName(std::string_view object, std::string_view name);

// Operator precedence, loosest first; an operand needs parentheses when its
// own precedence is looser than the place it stands in.
enum class Precedence : int {
    Comma = 0,
    Assignment,  // = += -= ...
    Conditional, // ?:
    LogicalOr,
    LogicalAnd,
    BitOr,
    BitXor,
    BitAnd,
    Equality,   // == != === !==
    Relational, // < > <= >= instanceof in is as
    Shift,
    Additive,
    Multiplicative,
    Unary,   // ! ~ - + typeof void delete, prefix ++ --
    Postfix, // x++ x--
    Call,    // new, calls, member access
    Primary, // names, literals, parenthesised
};

// Precedence of a binary operator's text ("+", "instanceof", "&&", ...);
// Primary for texts that are not binary operators.
Precedence BinaryPrecedence(std::string_view op);

// text inside parentheses when its precedence is looser than needed.
std::string Parenthesize(const std::string& text, Precedence own, Precedence needed);

} // namespace tarnel

#pragma once
// E4X values the compiler builds from strings: the escape instructions of a
// {value} in an XML literal, and the XML literal itself, recognised in
// new XML(...) / new XMLList(...) of a concatenation with escaped parts.
#include <string>
#include <vector>

#include "engine/as3/as3_expr.h"

namespace tarnel::as3 {

// esc_xelem / esc_xattr of value: a string literal escaped here, any other
// value an escape node (printed as an expression with the same result).
ExprPtr EscapedForXml(const ExprPtr& value, bool attribute);

// The XML literal that new type(args...) was compiled from, or null when
// the arguments are not the compiler's pattern of one.
ExprPtr XmlLiteralOf(const ExprPtr& type, const std::vector<ExprPtr>& args);

// The value of a string literal the decompiler made (false for other nodes).
bool StringLiteralValue(const Expr& e, std::string& value);

} // namespace tarnel::as3

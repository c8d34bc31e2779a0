#pragma once
// ActionScript 1/2 source to a syntax tree. Classes and interfaces are
// lowered here to the statements that build them at run time (package
// objects under _global, the constructor, prototype members, extends,
// implements, properties with accessors). Nesting is bounded; anything the
// parser cannot take is an error with its position.
#include <string_view>
#include <vector>

#include "engine/as2/compile/ast.h"

namespace tarnel::as2::compile {

// Statements, frame headers and handlers in the order written. With
// allowParts false, a frame header is a comment and a handler an error.
bool ParseScript(std::string_view source, bool allowParts, std::vector<ScriptPart>& out, CompileError& error);

} // namespace tarnel::as2::compile

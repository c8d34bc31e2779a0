#pragma once
// Statements to one action list. Function bodies get their own scope:
// registers for parameters and locals (DefineFunction2, SWF 7 and later)
// when nothing in the body needs them by name, names otherwise.
#include <cstdint>
#include <vector>

#include "engine/as2/compile/ast.h"

namespace tarnel::as2::compile {

// The list's bytes, end action included; false with the first error.
bool GenerateActions(const StmtList& body, uint8_t swfVersion, std::vector<uint8_t>& out, CompileError& error);

} // namespace tarnel::as2::compile

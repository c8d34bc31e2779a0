#pragma once
// A script initialiser hands the value of its last expression statement
// back to the player: "var _local_1:* = f(); return _local_1;" is "f();" in
// source, and a return outside a function would not compile.
#include "engine/as3/as3_statements.h"

namespace tarnel::as3 {

// Drops the final return of a script initialiser's statements; the register
// that only carried the completion value gives its stores back as plain
// expression statements (those without an effect go).
void DropCompletionValue(StmtList& statements);

} // namespace tarnel::as3

#pragma once
// Turns the flow graph of a body into structured statements: if/else,
// while, do-while, for, for-in, switch, try/catch, break and continue, and
// the value shapes of &&, || and ?: where branches join with a value.
#include "engine/as3/as3_statements.h"
#include "engine/as3/as3_translate.h"

namespace tarnel::as3 {

StmtList StructureBody(BodyContext& ctx);

} // namespace tarnel::as3

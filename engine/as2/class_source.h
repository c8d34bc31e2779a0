#pragma once
// ActionScript 2 classes as their source. A compiler turns
// `class a.B extends C implements I { ... }` into a guarded block of prototype
// code: the package objects made on _global, the constructor assigned to
// _global.a.B, extends and implements actions (or the older prototype
// assignments), methods and fields on the prototype, statics on the
// constructor, addProperty for getters and setters and ASSetPropFlags to hide
// them. Such blocks are given back their class form; code that does not
// follow the pattern stays as it is.
#include "engine/as2/action_expression.h"

namespace tarnel::as2 {

// Replaces each class block of a script's top-level statements (and the
// package objects made for it) by one class or interface statement.
void RestoreClasses(StmtList& list);

} // namespace tarnel::as2

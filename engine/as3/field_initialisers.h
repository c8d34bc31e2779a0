#pragma once
// Field initialisers back into their declarations. The compiler moves
// "static const X:T = value;" into the static initialiser and
// "var a:Array = [1];" into the constructor ahead of super(); printed that
// way a constant is assigned twice (which does not compile) and the
// constructor runs code before super(). These take such stores out of the
// initialiser's statements and give their values to the declarations.
#include <cstdint>
#include <map>
#include <string>

#include "engine/as3/abc_model.h"
#include "engine/as3/as3_statements.h"

namespace tarnel::as3 {

// For the static initialiser (method owner Class) or the constructor (owner
// Instance) of a class, or a script initialiser: the leading stores of
// values into the owner's own slots and constants that have no value in
// their declaration, and in a static initialiser every other top-level store
// into such a constant, are removed from statements; each value's text
// (printed at depth `depth`) goes to `values` under its field's name. Values
// that read registers stay. Other methods are left alone.
void TakeFieldInitialisers(const AbcBlock& abc, const AbcMethod& method, StmtList& statements, int depth,
                           std::map<std::string, std::string>& values);

} // namespace tarnel::as3

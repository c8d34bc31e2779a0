#pragma once
// The imports a class file needs: every name of another package that its
// declarations and code refer to by qualified name.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/as3/abc_model.h"

namespace tarnel::as3 {

// "pkg.Name" for each package-level definition of another package that class
// classIndex names: super class, interfaces, member types and signatures,
// and the multiname operands of the code of its initialisers, methods,
// accessors and the functions nested in them. Distinct, in the order found.
std::vector<std::string> CollectImports(const AbcBlock& abc, uint32_t classIndex);

// The same for one script trait printed as its own file: a class trait
// gives its class's list; a function, variable or constant the names of
// its type, signature and code.
std::vector<std::string> CollectTraitImports(const AbcBlock& abc, const AbcTrait& trait);

// The same for what a script's file prints after its package block: the
// variables, constants and functions beside the package and the code of the
// script initialiser (own package "": nothing is in the file's package there).
std::vector<std::string> CollectBesideImports(const AbcBlock& abc, uint32_t script);

} // namespace tarnel::as3

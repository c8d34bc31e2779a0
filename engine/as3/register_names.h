#pragma once
// The names of a method's registers as its source wrote them, where the
// block keeps them: parameter names (methods compiled with their names) and
// the debug instruction's local names (debug builds).
#include <cstdint>
#include <map>
#include <string>

#include "engine/as3/abc_model.h"

namespace tarnel::as3 {

// Register -> name, for registers 1 and up. A name is kept only when it is
// an identifier that names one register only and its register has no other
// name; the rest keep their made-up names (param1, _local_2).
std::map<uint32_t, std::string> SourceRegisterNames(const AbcBlock& abc, uint32_t methodIndex);

} // namespace tarnel::as3

#pragma once
// The declared type of a local variable, read from how the code stores it:
// the compiler coerces every store of a typed local to the local's type,
// except the null it may start with.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/as3/abc_model.h"
#include "engine/as3/abc_opcodes.h"

namespace tarnel::as3 {

// Register -> type, for registers whose every store is either coerced to the
// same type or a null pushed just before. Registers stored otherwise, or
// coerced to different types, are left out.
std::map<uint32_t, std::string> CoercedRegisterTypes(const AbcBlock& abc, const std::vector<Instruction>& code);

} // namespace tarnel::as3

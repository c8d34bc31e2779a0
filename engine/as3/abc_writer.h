#pragma once
// Writes a model back as an ABC block, the mirror of ParseAbc: a parsed
// block written again gives the same bytes when its numbers were stored in
// their shortest form (as compilers store them).
#include <cstdint>
#include <vector>

#include "engine/as3/abc_model.h"

namespace tarnel::as3 {

// Link fields (owners, display names, imports, script names) are not part of
// the block and are not written.
std::vector<uint8_t> WriteAbc(const AbcBlock& abc);

} // namespace tarnel::as3

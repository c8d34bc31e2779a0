#pragma once
// The scopes a class's methods see beyond their own (getouterscope): the
// global object and the objects its script pushed before defining the class
// (compiled code pushes its base classes), then the class itself.
#include <cstdint>
#include <vector>

#include "engine/as3/abc_model.h"

namespace tarnel::as3 {

// One scope: the global object, a class named by a multiname, or unknown.
struct OuterScope {
    enum class Kind : uint8_t { Global, Named, Unknown } kind = Kind::Unknown;
    uint32_t multiname = 0;
};

// Outermost first; empty when no script of the block defines the class in
// a way this can follow.
std::vector<OuterScope> ClassOuterScopes(const AbcBlock& abc, uint32_t classIndex);

} // namespace tarnel::as3

#pragma once
// Prints one top-level trait of an ABC script (normally a class) as an
// ActionScript 3 package file. Method bodies come from a callback so that
// the body decompiler plugs in without this file depending on it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/as3/abc_model.h"

namespace tarnel::as3 {

struct BodyText {
    std::string text;       // statements, each line indented by depth tabs and ended by "\n"
    bool complete = true;   // false when part of the body could not be decompiled
};
// methodIndex has a body; depth is the indentation of the body's statements.
using BodyPrinter = std::function<BodyText(const AbcBlock&, uint32_t methodIndex, int depth)>;

struct ClassText {
    std::string qualifiedName;
    std::string text;
    bool complete = true;   // false when something was left out (a marker comment says where)
};

// traitIndex counts in the order of ScriptTraitNames. An index beyond the
// traits gives an empty, incomplete text.
ClassText PrintScriptTrait(const AbcBlock& abc, size_t traitIndex, const BodyPrinter& bodies);

// The parameter list and return type of a method: "(param1:int, param2:String = \"a\", ...rest):void".
// Used for named members and, after "function", for nested functions.
std::string MethodSignature(const AbcBlock& abc, uint32_t methodIndex);

// The longest text PrintScriptTrait makes; beyond it the rest is left out.
inline constexpr size_t kClassTextCap = 16u << 20;

}  // namespace tarnel::as3

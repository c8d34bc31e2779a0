#pragma once
// Prints one top-level trait of an ABC script (normally a class) as an
// ActionScript 3 package file. Method bodies come from a callback so that
// the body decompiler plugs in without this file depending on it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "engine/as3/abc_model.h"

namespace tarnel::as3 {

struct BodyText {
    BodyText() = default;
    BodyText(std::string statements, bool whole = true) : text(std::move(statements)), complete(whole) {}

    std::string text;     // statements, each line indented by depth tabs and ended by "\n"
    bool complete = true; // false when part of the body could not be decompiled
    // Initialisers: values of the class's fields taken out of the text, by field name.
    std::map<std::string, std::string> fieldValues;
};
// methodIndex has a body; depth is the indentation of the body's statements.
using BodyPrinter = std::function<BodyText(const AbcBlock&, uint32_t methodIndex, int depth)>;

struct ClassText {
    std::string qualifiedName;
    std::string text;
    bool complete = true; // false when something was left out (a marker comment says where)
};

// The file of one script trait: "package a.b\n{\n", imports, then the class
// (metadata, header with extends/implements, static initialiser code,
// constructor, instance members, static members) or the function, variable
// or namespace; one tab per level. traitIndex counts in the order of
// ScriptTraitNames; an index beyond the traits gives an empty, incomplete text.
ClassText PrintScriptTrait(const AbcBlock& abc, size_t traitIndex, const BodyPrinter& bodies);

// The parameter list and return type of a method, as members print them:
// "( param1:int, param2:String=\"a\", ...rest ):void", "(  )" without
// parameters, no return type when the method declares none (*). A nested
// function prints "function" and this.
std::string MethodSignature(const AbcBlock& abc, uint32_t methodIndex);

// The longest text PrintScriptTrait makes; beyond it the rest is left out.
inline constexpr size_t kClassTextCap = 16u << 20;

} // namespace tarnel::as3

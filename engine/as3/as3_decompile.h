#pragma once
// ActionScript 3 method bodies as source text, and whole ABC blocks as
// package files with decompiled bodies.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/as3/abc_model.h"
#include "engine/as3/class_printer.h"

namespace tarnel::as3 {

// Body text of one method at the given depth (one tab per level), for the class printer.
BodyText DecompileMethodBody(const AbcBlock& abc, uint32_t methodIndex, int depth);

// Every script trait (class) of one ABC block (bytes after the DoABC flags and name), in script-item order,
// each printed as a package file with decompiled bodies. A block that fails to parse gives no entries and sets error.
std::vector<ClassText> DecompileAbcBlock(std::span<const uint8_t> abc, std::string& error);

// Limits of one body: nested functions inside each other, and the text.
inline constexpr int kMaxNestedFunctions = 8;
inline constexpr size_t kBodyTextCap = 4u << 20;

} // namespace tarnel::as3

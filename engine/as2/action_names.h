#pragma once
// Names of action codes, as listings and the decompiler's generic statements show them.
#include <cstdint>
#include <string>
#include <string_view>

namespace tarnel::as2 {

class ActionNameTable {
public:
    // The name of a code, or empty when the code has none.
    static std::string_view Name(uint8_t code);
    // The name, or "0x%02X" of the code when it has none.
    static std::string Text(uint8_t code);
};

// Whether a call of this name is written as its own action (gotoAndStop,
// trace, getURL, ...) rather than a call of a function by that name.
bool IsActionCallName(std::string_view name);

} // namespace tarnel::as2

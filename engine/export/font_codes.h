#pragma once
// The code tables of fonts: the character code of each glyph index, as a
// DefineFont's DefineFontInfo record or a DefineFont2/3 record holds it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/catalog.h"

namespace tarnel {

struct FontCodes {
    const std::vector<uint16_t>* table = nullptr; // null: the font has no table
    bool shiftJis = false;                        // codes are ShiftJIS byte pairs
};

// The table of a font record: for DefineFont its attached info record, for
// DefineFont2/3 its own. Other records give no table.
FontCodes CodesOfFont(const Catalog& catalog, const Record& font);

// One code as UTF-8: ShiftJIS codes (a pair high byte first, or a single
// byte) through the CP932 conversion, any other code as the Unicode
// character of that number. Codes that map to nothing give U+FFFD.
std::string CodeToUtf8(uint16_t code, bool shiftJis);

// The text a font item shows as its code table: the character of every
// glyph in glyph order, as UTF-8. Empty for a font without a table.
std::string CodeTableText(const Catalog& catalog, uint32_t fontId);

} // namespace tarnel

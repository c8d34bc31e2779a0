#pragma once
// Text files of text items. Static texts (DefineText, DefineText2) turn
// their glyph indices back into codes through the fonts' code tables, one
// line per text record; edit texts (DefineEditText) write their initial text.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/catalog.h"
#include "engine/core/movie_document.h"
#include "engine/images/image_export.h"

namespace tarnel {

// The text file of a static text. Per record the current font picks the
// encoding: UTF-16LE (a byte order mark once, before the first such record;
// lines end 0D 00 0A 00), or for ShiftJIS fonts byte codes (a code of 256 or
// more high byte first; lines end 0D 0A). A record of a DefineFont without
// its info record is left out; records before the first font end the file.
std::vector<uint8_t> EncodeStaticTextFile(const Catalog& catalog, const StaticTextDef& text);

// The text file of an edit text: its initial text (a single space when it
// has none) as UTF-16LE with a byte order mark. The stored bytes are read as
// UTF-8 and, when they are not valid UTF-8, as single-byte characters.
std::vector<uint8_t> EncodeEditTextFile(const EditTextDef& text);

// The characters of a static text as UTF-8, its records joined by "\r\n".
std::string StaticTextString(const Catalog& catalog, const StaticTextDef& text);

// Writes the text file of the text with this id to path.
Status ExportTextFile(const MovieParser& parser, uint32_t id, const std::string& path);

} // namespace tarnel

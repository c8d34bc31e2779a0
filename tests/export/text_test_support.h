#pragma once
// Fonts, texts and edit texts built in code through the record writers.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/movie_builder.h"
#include "engine/core/records.h"

namespace tarnel::test {

// The record bytes of a parsed structure, written by the engine's writer.
RawRecord RecordOf(uint16_t code, RecordBody body);

// A font of the given kind (10, 48 or 75) with one empty glyph per code.
// For DefineFont the codes go into the DefineFontInfo returned by
// FontInfoRecord; the font itself has no table.
RawRecord FontRecord(uint16_t code, uint16_t id, const std::vector<uint16_t>& codes, bool shiftJis);
RawRecord FontInfoRecord(uint16_t fontId, const std::vector<uint16_t>& codes, bool shiftJis);

// A text record: fontId 0 names no font.
TextRun Run(uint16_t fontId, const std::vector<uint32_t>& glyphs);
RawRecord StaticTextRecord(uint16_t code, uint16_t id, const std::vector<TextRun>& runs);

EditTextDef EditText(uint16_t id, const std::string* text, uint16_t extraFlags = 0);

} // namespace tarnel::test

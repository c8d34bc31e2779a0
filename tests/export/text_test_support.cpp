/*
 * Builds records for the text tests by filling the engine's record structures and encoding them
 * with EncodeRecordBody. Fonts get one minimal glyph per code, runs name a font only when given a
 * non-zero id, and edit texts get HasText only when a text is passed.
 */
#include "text_test_support.h"

#include "engine/core/record_write.h"
#include "engine/core/tag_record.h"

namespace tarnel::test {

RawRecord RecordOf(uint16_t code, RecordBody body) {
    Record rec;
    rec.header.code = code;
    rec.body = std::move(body);
    return {code, EncodeRecordBody(rec)};
}

RawRecord FontRecord(uint16_t code, uint16_t id, const std::vector<uint16_t>& codes, bool shiftJis) {
    FontDef f;
    f.id = id;
    f.name = "Built";
    for (size_t i = 0; i < codes.size(); ++i) {
        // Each glyph's offset is the count of shape bytes so far: 0, 2, 4 and so on.
        f.glyphOffsets.push_back(static_cast<uint32_t>(f.glyphShapes.size()));
        f.glyphShapes.insert(f.glyphShapes.end(), {0x10, 0x00}); // one fill bit, end of shape
    }
    // DefineFont stays without a code table or flags; its codes go in the record built by
    // FontInfoRecord.
    if (code != tag::DefineFont) {
        f.codeTable = codes;
        f.flags = uint8_t(fontflag::WideCodes | (shiftJis ? fontflag::ShiftJis : 0));
    }
    return RecordOf(code, f);
}

RawRecord FontInfoRecord(uint16_t fontId, const std::vector<uint16_t>& codes, bool shiftJis) {
    FontInfoDef fi;
    fi.fontId = fontId;
    fi.name = "Built";
    fi.flags = uint8_t(0x01 | (shiftJis ? 0x10 : 0));
    fi.codeTable = codes;
    return RecordOf(tag::DefineFontInfo, fi);
}

TextRun Run(uint16_t fontId, const std::vector<uint32_t>& glyphs) {
    TextRun run;
    run.flags = 0x80;
    // With font id 0 the font bit stays clear and fontId and height are left unset.
    if (fontId) {
        run.flags |= 0x08;
        run.fontId = fontId;
        run.height = 240;
    }
    for (uint32_t g : glyphs) run.glyphs.push_back({g, 100});
    return run;
}

RawRecord StaticTextRecord(uint16_t code, uint16_t id, const std::vector<TextRun>& runs) {
    StaticTextDef t;
    t.id = id;
    t.bounds = {0, 2000, 0, 400};
    t.runs = runs;
    return RecordOf(code, t);
}

EditTextDef EditText(uint16_t id, const std::string* text, uint16_t extraFlags) {
    EditTextDef e;
    e.id = id;
    e.bounds = {0, 2000, 0, 400};
    e.flags = extraFlags;
    e.variableName = "field";
    // A null text leaves HasText clear and initialText empty.
    if (text) {
        e.flags |= editflag::HasText;
        e.initialText = *text;
    }
    return e;
}

} // namespace tarnel::test

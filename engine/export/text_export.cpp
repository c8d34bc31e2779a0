/*
 * Turns text items into text-file bytes and a UTF-8 string. TextRunWalker carries font state from
 * one text record to the next: the current font id, the latest DefineFont2 and DefineFont3 seen,
 * and the mode of the last record. EncodeStaticTextFile and StaticTextString each run one walker
 * over a static text's records in order, and they treat its stop and skip answers the same way.
 * ExportTextFile chooses the encoder by the kind of record found under the id.
 */
#include "engine/export/text_export.h"

#include "engine/core/tag_record.h"
#include "engine/export/font_codes.h"

namespace tarnel {
namespace {

// Flag bit of a text record that names its own font; without it the record keeps the font id of an
// earlier record.
constexpr uint8_t kRunHasFont = 0x08;

// None means no record has been written yet; lastMode_ and the file's final line end depend on
// that.
enum class Mode { None, Utf16, Bytes };

// Walks the records of a static text the way its text file reads them:
// which font and table each record uses, and where the walk ends.
struct RunCodes {
    bool stop = false; // no font yet: nothing more is written
    bool skip = false; // a DefineFont without its info record
    Mode mode = Mode::None;
    FontCodes codes;
};

class TextRunWalker {
public:
    explicit TextRunWalker(const Catalog& catalog) : catalog_(catalog) {}

    // Must be called once per record, in record order, because fontId_, latest2_, latest3_ and
    // lastMode_ carry over between calls.
    RunCodes Next(const TextRun& run) {
        RunCodes rc;
        if (run.flags & kRunHasFont) {
            fontId_ = run.fontId;
            haveFont_ = true;
        }
        // haveFont_ never goes back to false, so only the records before the first one that names
        // a font give stop.
        if (!haveFont_) {
            rc.stop = true;
            return rc;
        }
        // An id without a record gives code 0, which takes the not-a-font branch.
        const Record* font = catalog_.Lookup(fontId_);
        const uint16_t code = font ? font->Code() : 0;
        if (code == tag::DefineFont) {
            rc.codes = CodesOfFont(catalog_, *font);
            // A skipped record returns before lastMode_ is set, so the record after it still
            // inherits the mode from before the skip.
            if (!rc.codes.table) {
                rc.skip = true;
                return rc;
            }
        } else if (code == tag::DefineFont2 || code == tag::DefineFont3) {
            (code == tag::DefineFont2 ? latest2_ : latest3_) = font;
            // Each font's glyphs are read through its own table.
            rc.codes = CodesOfFont(catalog_, *font);
        } else {
            // Not a font: the latest DefineFont2/3 table stands in, and a
            // byte-code text stays in byte codes.
            if (const Record* stand = latest2_ ? latest2_ : latest3_)
                rc.codes.table = CodesOfFont(catalog_, *stand).table;
            rc.codes.shiftJis = lastMode_ == Mode::Bytes;
        }
        rc.mode = rc.codes.shiftJis ? Mode::Bytes : Mode::Utf16;
        // Remembered so a later record whose font id is not a font keeps this record's encoding.
        lastMode_ = rc.mode;
        return rc;
    }

private:
    const Catalog& catalog_;
    uint16_t fontId_ = 0;
    bool haveFont_ = false;
    const Record* latest2_ = nullptr;
    const Record* latest3_ = nullptr;
    Mode lastMode_ = Mode::None;
};

// UTF-16 writes the code low byte first; byte mode writes 0x8140 as 81 40 and 0x41 as the single
// byte 41.
void PutCode(std::vector<uint8_t>& out, uint16_t code, Mode mode) {
    if (mode == Mode::Utf16) {
        out.push_back(uint8_t(code));
        out.push_back(uint8_t(code >> 8));
    } else if (code >= 0x100) {
        out.push_back(uint8_t(code >> 8));
        out.push_back(uint8_t(code));
    } else {
        out.push_back(uint8_t(code));
    }
}

void PutLineEnd(std::vector<uint8_t>& out, Mode mode) {
    if (mode == Mode::Utf16) out.insert(out.end(), {0x0D, 0x00, 0x0A, 0x00});
    else out.insert(out.end(), {0x0D, 0x0A});
}

// Code points of UTF-8 bytes; false at the first malformed sequence.
bool DecodeUtf8(const std::string& s, std::vector<uint32_t>& out) {
    // Example: E2 82 AC gives 2, then 2<<6|2 = 0x82, then 0x82<<6|0x2C = 0x20AC, which passes the
    // 0x800 minimum.
    out.clear();
    for (size_t i = 0; i < s.size();) {
        const uint8_t b = uint8_t(s[i]);
        unsigned extra = 0;
        uint32_t cp = 0, min = 0;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1;
            cp = b & 0x1F;
            min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            cp = b & 0x0F;
            min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            cp = b & 0x07;
            min = 0x10000;
        } else return false;
        // The lead byte's continuation bytes must all lie before the end: a lead byte at index i
        // needs index i + extra to exist.
        if (extra && i + extra >= s.size()) return false;
        for (unsigned k = 1; k <= extra; ++k) {
            const uint8_t c = uint8_t(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = cp << 6 | (c & 0x3F);
        }
        // Rejects overlong forms (C0 80 decodes to 0, below 0x80), values above U+10FFFF, and
        // UTF-16 surrogate values.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        out.push_back(cp);
        i += extra + 1;
    }
    return true;
}

} // namespace

std::vector<uint8_t> EncodeStaticTextFile(const Catalog& catalog, const StaticTextDef& text) {
    std::vector<uint8_t> out;
    TextRunWalker walker(catalog);
    // The mode of the last record written; it picks the bytes of the final extra line end.
    Mode last = Mode::None;
    bool bomWritten = false;
    for (const TextRun& run : text.runs) {
        const RunCodes rc = walker.Next(run);
        // Stopping returns what has been written so far, without the final extra line end, or the
        // byte order mark alone when nothing was written.
        if (rc.stop) return out.empty() ? std::vector<uint8_t>{0xFF, 0xFE} : out;
        if (rc.skip) continue;
        // The byte order mark is written once. When byte-code records come first, it appears in
        // the middle of the file, in front of the first UTF-16 record.
        if (rc.mode == Mode::Utf16 && !bomWritten) {
            out.insert(out.end(), {0xFF, 0xFE});
            bomWritten = true;
        }
        // A glyph index beyond the table has no code and is left out.
        if (rc.codes.table)
            for (const TextGlyph& g : run.glyphs)
                if (g.index < rc.codes.table->size()) PutCode(out, (*rc.codes.table)[g.index], rc.mode);
        // Every record that is not skipped ends its line in its own mode, even when none of its
        // glyphs has a code.
        PutLineEnd(out, rc.mode);
        last = rc.mode;
    }
    // After the last record one more line end follows, so a file that is not cut short by a stop
    // ends with an empty line.
    if (last != Mode::None) PutLineEnd(out, last);
    // A text without characters is still a text file: the byte order mark alone.
    if (out.empty()) out = {0xFF, 0xFE};
    return out;
}

std::vector<uint8_t> EncodeEditTextFile(const EditTextDef& text) {
    // An edit text without HasText exports as a single space.
    const std::string content = text.Has(editflag::HasText) ? text.initialText : std::string(" ");
    std::vector<uint32_t> points;
    if (!DecodeUtf8(content, points)) {
        points.clear();
        // Fallback: each stored byte becomes a code point from 0 to 255.
        for (char c : content) points.push_back(uint8_t(c));
    }
    std::vector<uint8_t> out{0xFF, 0xFE};
    out.reserve(2 + points.size() * 2);
    auto unit = [&out](uint32_t u) {
        out.push_back(uint8_t(u));
        out.push_back(uint8_t(u >> 8));
    };
    for (uint32_t cp : points) {
        // Example: U+1F600 minus 0x10000 is 0xF600, giving the units D83D (0xF600 >> 10 = 0x3D)
        // and DE00 (0xF600 & 0x3FF = 0x200).
        if (cp >= 0x10000) {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return out;
}

// The same walk as EncodeStaticTextFile: a stop ends the string, skipped records add nothing, and
// "\r\n" goes only between records that are kept, never at the end.
std::string StaticTextString(const Catalog& catalog, const StaticTextDef& text) {
    std::string out;
    TextRunWalker walker(catalog);
    bool first = true;
    for (const TextRun& run : text.runs) {
        const RunCodes rc = walker.Next(run);
        if (rc.stop) break;
        if (rc.skip) continue;
        if (!first) out += "\r\n";
        first = false;
        if (rc.codes.table)
            for (const TextGlyph& g : run.glyphs)
                if (g.index < rc.codes.table->size()) out += CodeToUtf8((*rc.codes.table)[g.index], rc.codes.shiftJis);
    }
    return out;
}

Status ExportTextFile(const MovieParser& parser, uint32_t id, const std::string& path) {
    const Record* rec = parser.catalog.Lookup(id);
    // Static texts are tried first, then edit texts; any other record, or no record, fails with
    // the id in the message.
    if (const auto* t = rec ? rec->As<StaticTextDef>() : nullptr)
        return WriteExportFile(path, EncodeStaticTextFile(parser.catalog, *t));
    if (const auto* e = rec ? rec->As<EditTextDef>() : nullptr) return WriteExportFile(path, EncodeEditTextFile(*e));
    return Status::Fail("no text with id " + std::to_string(id));
}

} // namespace tarnel

/*
 * Turns the character codes a font stores per glyph into UTF-8 text. CodesOfFont finds the code
 * table and its ShiftJIS flag in one of two places: the DefineFontInfo record the catalog holds
 * under a DefineFont's character id, or a DefineFont2/3 record itself. The returned pointer points
 * into that record. Each code then goes either through the CP932 iconv converter that
 * ShiftJisDecoder holds, or straight through AppendUtf8. CodeTableText keeps one decoder open for
 * a whole table, while CodeToUtf8 opens a new one on each call.
 */
#include "engine/export/font_codes.h"

#include <iconv.h>

#include "engine/core/tag_record.h"

namespace tarnel {
namespace {

constexpr const char kReplacement[] = "\xEF\xBF\xBD";

// Writes at most three bytes, which is enough for the uint16_t codes passed in. Surrogate values
// 0xD800 to 0xDFFF give kReplacement, since on their own they encode no character. Example: 0xE9
// gives 0xC3 0xA9.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) {
        out += kReplacement;
    } else if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | cp >> 6);
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | cp >> 12);
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// CP932 to UTF-8, opened once for a run of codes.
class ShiftJisDecoder {
public:
    ShiftJisDecoder() : cd_(iconv_open("UTF-8", "CP932")) {}
    ~ShiftJisDecoder() {
        if (Ok()) iconv_close(cd_);
    }
    ShiftJisDecoder(const ShiftJisDecoder&) = delete;
    ShiftJisDecoder& operator=(const ShiftJisDecoder&) = delete;

    void Append(std::string& out, uint16_t code) {
        char in[2];
        size_t inLen = 0;
        // Codes of 0x100 and up are sent as two bytes, high byte first; smaller codes as one byte.
        // So 0x8140 becomes 81 40, and 0x41 is just 41.
        if (code >= 0x100) in[inLen++] = char(code >> 8);
        in[inLen++] = char(code & 0xFF);
        char buf[8];
        char* src = in;
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        if (!Ok()) {
            out += kReplacement;
            return;
        }
        iconv(cd_, nullptr, nullptr, nullptr, nullptr); // a fresh state per code
        const size_t rc = iconv(cd_, &src, &inLen, &dst, &dstLeft);
        // Gives kReplacement when iconv reports an error, leaves input unconsumed, or writes no
        // output bytes at all.
        if (rc == size_t(-1) || inLen != 0 || dst == buf) out += kReplacement;
        else out.append(buf, dst);
    }

private:
    bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t cd_;
};

} // namespace

FontCodes CodesOfFont(const Catalog& catalog, const Record& font) {
    FontCodes out;
    if (font.Code() == tag::DefineFont) {
        auto it = catalog.fontInfo.find(CharacterIdOf(font));
        // A missing entry or an empty pointer leaves the table null, so the font counts as having
        // no table.
        const FontInfoDef* info = it != catalog.fontInfo.end() && it->second ? it->second->As<FontInfoDef>() : nullptr;
        if (info) {
            out.table = &info->codeTable;
            // A set 0x10 bit in the info record's flags is what marks these codes as ShiftJIS.
            out.shiftJis = (info->flags & 0x10) != 0;
        }
    } else if (font.Code() == tag::DefineFont2 || font.Code() == tag::DefineFont3) {
        if (const auto* f = font.As<FontDef>()) {
            out.table = &f->codeTable;
            out.shiftJis = (f->flags & fontflag::ShiftJis) != 0;
        }
    }
    return out;
}

std::string CodeToUtf8(uint16_t code, bool shiftJis) {
    std::string out;
    if (shiftJis) ShiftJisDecoder().Append(out, code);
    else AppendUtf8(out, code);
    return out;
}

std::string CodeTableText(const Catalog& catalog, uint32_t fontId) {
    const Record* font = catalog.Lookup(fontId);
    if (!font) return {};
    const FontCodes codes = CodesOfFont(catalog, *font);
    std::string out;
    if (!codes.table) return out;
    ShiftJisDecoder sjis;
    for (uint16_t code : *codes.table) {
        if (codes.shiftJis) sjis.Append(out, code);
        else AppendUtf8(out, code);
    }
    return out;
}

} // namespace tarnel

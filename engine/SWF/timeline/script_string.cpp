/*
 * Escapes movie text, numbers and file names so they can be pasted into generated script. JsString
 * splits the input into UTF-8 sequences or single bytes and hands each code point to
 * AppendCodePoint. Guarded backs both number formats.
 */
#include "engine/SWF/timeline/script_string.h"

#include <cmath>
#include <cstdio>

namespace tarnel {
namespace {

void AppendUnit(std::string& out, unsigned unit) {
    char buf[8];
    // The mask keeps the escape at four hex digits even for a larger value.
    std::snprintf(buf, sizeof buf, "\\u%04X", unit & 0xFFFFu);
    out += buf;
}

void AppendCodePoint(std::string& out, uint32_t cp) {
    switch (cp) {
        case '\\': out += "\\\\"; return;
        case '"': out += "\\\""; return;
        case '\'': out += "\\'"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        default: break;
    }
    if (cp >= 0x20 && cp < 0x7F) {
        out += static_cast<char>(cp);
    } else if (cp > 0xFFFF) {
        cp -= 0x10000;
        AppendUnit(out, 0xD800 + (cp >> 10));
        AppendUnit(out, 0xDC00 + (cp & 0x3FF));
    } else {
        AppendUnit(out, cp);
    }
}

// Length of the valid UTF-8 sequence at s[i] (its code point in cp), or 0.
size_t Utf8At(std::string_view s, size_t i, uint32_t& cp) {
    // Example: C3 A9 gives cp (0x03 << 6) | 0x29 = 0xE9. Overlong forms such as E0 80 80,
    // surrogates and values above U+10FFFF return 0, so each of their bytes is escaped alone.
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned c = b(i);
    size_t n = 0;
    uint32_t min = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
        min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
        min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
        min = 0x10000;
    } else return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

std::string Guarded(double value, const char* format) {
    // NaN and infinity print as "0".
    if (!std::isfinite(value)) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    std::string s = buf;
    // A negative value that rounds to zero prints as "-0" or "-0.000".
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

} // namespace

std::string JsString(std::string_view text) {
    std::string out = "\"";
    out.reserve(text.size() + 2);
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = 0;
        // ASCII bytes skip decoding; a 0 length means the byte is written as its own code point.
        const size_t n = static_cast<unsigned char>(text[i]) < 0x80 ? 0 : Utf8At(text, i, cp);
        if (n == 0) {
            AppendCodePoint(out, static_cast<unsigned char>(text[i]));
            ++i;
        } else {
            AppendCodePoint(out, cp);
            i += n;
        }
    }
    out += '"';
    return out;
}

std::string JsNumber(double value) { return Guarded(value, "%g"); }
std::string JsFixed3(double value) { return Guarded(value, "%.3f"); }

// Example: a space becomes "%20"; letters, digits and - _ . ~ stay as they are.
std::string UriSegment(std::string_view name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.' || c == '~';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace tarnel

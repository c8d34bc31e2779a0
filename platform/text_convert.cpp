/*
 * Converts between UTF-8 and UTF-16 one code point at a time. Each decoder builds a code point, or
 * U+FFFD for bad input, and AppendUtf16 or AppendUtf8 encodes it.
 */
#include "platform/text_convert.h"

#include <cstdint>

namespace tarnel {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Code points from 0x10000 up become a surrogate pair. For U+1F600, 0x1F600 - 0x10000 = 0xF600,
// the high unit is 0xD800 + 0x3D = 0xD83D and the low unit is 0xDC00 + 0x200 = 0xDE00.
void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// Picks 1 to 4 bytes by range. For U+00E9 the bytes are 0xC0|3 = 0xC3 and 0x80|0x29 = 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace

// A lead byte fixes the length and the allowed range of the first
// continuation byte (which rules out overlong forms, surrogates and values
// above U+10FFFF). A bad sequence is replaced up to the first byte that
// cannot continue it, so one U+FFFD stands for each maximal bad part.
std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // The output never has more units than the input has bytes: each ASCII byte or bad part gives
    // at most one unit, and a 4-byte sequence gives two.
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        uint8_t b = s[i];
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        int length = 0;
        uint8_t lo = 0x80, hi = 0xBF;
        char32_t cp = 0;
        // 0xC0 and 0xC1 are left out because they could only start overlong forms; stray
        // continuation bytes and 0xF5 to 0xFF fall to the else branch.
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2, cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3, cp = b & 0x0F;
            // After 0xE0 the next byte must be at least 0xA0, which rules out overlong forms.
            // After 0xED it must be at most 0x9F, which rules out surrogates D800 to DFFF.
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4, cp = b & 0x07;
            // After 0xF0 the next byte must be at least 0x90, which rules out overlong forms.
            // After 0xF4 it must be at most 0x8F, which keeps the result at or below U+10FFFF.
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            AppendUtf16(out, kReplacement);
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool ok = true;
        for (int k = 1; k < length; ++k, ++j) {
            uint8_t c = j < n ? s[j] : 0;
            uint8_t min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
            if (j >= n || c < min || c > max) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        AppendUtf16(out, ok ? cp : kReplacement);
        // On failure j points at the byte that could not continue, and that byte is decoded again
        // as a new start; E2 82 41 gives U+FFFD and then 'A'.
        i = j;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t u = utf16[i];
        // A high unit followed by a low unit is combined: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

} // namespace tarnel

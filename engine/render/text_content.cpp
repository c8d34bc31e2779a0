/*
 * Turns edit-text source into lines of Unicode code points and wraps those lines to a measured
 * width. EditTextLines optionally strips HTML first, then decodes UTF-8 leniently and splits on
 * CR, LF or CRLF. WrapLines takes those lines and a caller-supplied width measure and breaks each
 * line between words. The helpers in the anonymous namespace keep no state.
 */
#include "engine/render/text_content.h"

#include <cctype>

namespace tarnel::render {
namespace {

std::u32string DecodeUtf8(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Counts the continuation bytes from the lead byte: 110xxxxx gives 1, 1110xxxx gives 2 and
        // 11110xxx gives 3; a stray continuation byte or 0xF8 and above gives -1. For example,
        // 0xC3 >> 5 is 6, so it gives 1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A sequence that would run past the end of the string, such as a lone 0xC3 as the last
        // byte, is taken as one Latin-1 character.
        if (extra < 0 || i + size_t(extra) >= s.size()) {
            out.push_back(c); // not UTF-8: taken as Latin-1
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload bits (0x1F, 0x0F or 0x07). For example, C3 A9
        // gives (0x03 << 6) | 0x29 = 0xE9.
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((n & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (n & 0x3F);
        }
        // On a bad continuation byte only the lead byte is emitted, and decoding resumes at the
        // very next byte, so the following bytes get their own try.
        if (!ok) {
            out.push_back(c);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

// Returns the lowercased tag name, keeping a leading '/' for closing tags and stopping at the
// first space, '>' or '/' after the name. For example, "/P class=x" gives "/p" and "BR/" gives
// "br".
std::string LowerTagName(const std::string& tag) {
    std::string name;
    for (char ch : tag) {
        if (ch == ' ' || ch == '>' || ch == '/') {
            if (!name.empty()) break;
            if (ch == '/') name += '/';
            continue;
        }
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    return name;
}

// Drops every tag, turning br, /p and /li into line breaks, and decodes six named entities. An
// unknown entity or a lone '&' is copied as it is.
std::string StripHtml(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        if (s[i] == '<') {
            const size_t close = s.find('>', i);
            // An unclosed '<' ends the output, so the rest of the text is dropped.
            if (close == std::string::npos) break;
            const std::string name = LowerTagName(s.substr(i + 1, close - i - 1));
            if (name == "br" || name == "/p" || name == "/li") out += '\n';
            i = close + 1;
            continue;
        }
        if (s[i] == '&') {
            static const std::pair<const char*, const char*> kEntities[] = {
                {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&nbsp;", " "}};
            bool matched = false;
            for (const auto& [ent, rep] : kEntities) {
                // compare clamps the length at the end of the string, so an entity cut off by the
                // end simply fails to match.
                if (s.compare(i, std::char_traits<char>::length(ent), ent) == 0) {
                    out += rep;
                    i += std::char_traits<char>::length(ent);
                    matched = true;
                    break;
                }
            }
            if (matched) continue;
        }
        // Ordinary characters, and any '&' that matched no entity, are copied one byte at a time.
        out += s[i++];
    }
    // A closing paragraph at the very end adds no empty line.
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

} // namespace

// The result always has at least one line, and an empty text gives one empty line. A trailing
// break adds an empty last line, so "a\r\nb\n" gives "a", "b" and "". In HTML mode StripHtml has
// already removed one trailing newline, so "a<br>" gives just "a".
std::vector<std::u32string> EditTextLines(const std::string& text, bool html) {
    const std::u32string all = DecodeUtf8(html ? StripHtml(text) : text);
    std::vector<std::u32string> lines(1);
    for (size_t i = 0; i < all.size(); ++i) {
        const char32_t c = all[i];
        if (c == '\r' || c == '\n') {
            // CRLF counts as one break, not two.
            if (c == '\r' && i + 1 < all.size() && all[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else {
            lines.back().push_back(c);
        }
    }
    return lines;
}

// Each word carries the spaces before it, and a word is added unless the line already has text and
// would then measure wider than width. With width 10 and a character count as the measure, "aaaa
// bbbb cccc" gives "aaaa bbbb" (9) and "cccc". Every input line yields at least one output line.
std::vector<std::u32string> WrapLines(const std::vector<std::u32string>& lines, double width,
                                      const std::function<double(const std::u32string&)>& widthOf) {
    std::vector<std::u32string> out;
    for (const std::u32string& line : lines) {
        std::u32string current;
        size_t i = 0;
        while (i < line.size()) {
            // The next word with the spaces before it.
            size_t end = i;
            while (end < line.size() && line[end] == U' ') ++end;
            while (end < line.size() && line[end] != U' ') ++end;
            const std::u32string word = line.substr(i, end - i);
            // Because an empty line always takes the next word, a word wider than the width still
            // lands on its own line.
            if (!current.empty() && widthOf(current + word) > width) {
                out.push_back(current);
                const size_t start = word.find_first_not_of(U' ');
                // A wrapped word loses its leading spaces. A chunk made only of trailing spaces
                // leaves current empty, so an empty line is emitted.
                current = start == std::u32string::npos ? std::u32string() : word.substr(start);
            } else {
                current += word;
            }
            i = end;
        }
        out.push_back(current);
    }
    return out;
}

} // namespace tarnel::render

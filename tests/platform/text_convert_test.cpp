/*
 * Checks the UTF-8 to UTF-16 converters and the Bstr wrapper built on them. Malformed input never
 * fails: the tables expect each bad sequence or unpaired surrogate to come out as the replacement
 * characters listed in its row, and embedded nuls to pass through. The last test runs every lead
 * byte with varied trailing bytes through a round trip and checks that a second round trip changes
 * nothing.
 */
#include "platform/text_convert.h"

#include <gtest/gtest.h>

#include "platform/bstr.h"

namespace tarnel {
namespace {

// One row for either direction; the label names the row in failure output.
struct Utf8Case {
    const char* label;
    std::string utf8;
    std::u16string utf16;
};

// Overlong, surrogate and out-of-range forms give one replacement per byte, while a truncated
// sequence gives a single replacement, and bytes after it still decode.
TEST(TextConvert, Utf8ToUtf16Table) {
    const Utf8Case cases[] = {
        {"empty", "", u""},
        {"ascii", "abc", u"abc"},
        {"two bytes", "\xC3\xA9", u"\u00E9"},
        {"three bytes", "\xE4\xB8\xAD", u"\u4E2D"},
        {"four bytes to a surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"embedded nul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"lone continuation", "a\x80z", u"a\uFFFDz"},
        {"bad lead byte", "\xFF", u"\uFFFD"},
        {"overlong two bytes", "\xC0\x80", u"\uFFFD\uFFFD"},
        {"overlong three bytes", "\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"truncated at end", "a\xE4\xB8", u"a\uFFFD"},
        {"truncated before ascii", "\xF0\x9F\x98z", u"\uFFFDz"},
        {"Latin-1 text", "caf\xE9!", u"caf\uFFFD!"},
    };
    // Each row is checked independently, so one bad row does not hide the others.
    for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.label;
}

// Every unpaired UTF-16 unit, whether lone, last or in reversed order, becomes the same
// replacement sequence in the UTF-8 output.
TEST(TextConvert, Utf16ToUtf8Table) {
    const Utf8Case cases[] = {
        {"ascii", "abc", u"abc"},
        {"bmp", "\xC3\xA9\xE4\xB8\xAD", u"\u00E9\u4E2D"},
        {"pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"lone high surrogate", "a\xEF\xBF\xBDz", std::u16string(u"a") + char16_t(0xD800) + u"z"},
        {"lone low surrogate", "\xEF\xBF\xBD", std::u16string(1, char16_t(0xDC00))},
        {"high surrogate at end", "x\xEF\xBF\xBD", std::u16string(u"x") + char16_t(0xDBFF)},
        {"reversed pair", "\xEF\xBF\xBD\xEF\xBF\xBD", std::u16string{char16_t(0xDC00), char16_t(0xD800)}},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.label;
}

TEST(TextConvert, ValidTextSurvivesBothWaysThroughBstr) {
    const std::string text = "Frame \xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xAC end";
    Bstr b = Bstr::FromUtf8(text);
    // Length counts UTF-16 units, so the character written as a surrogate pair counts as two.
    EXPECT_EQ(b.Length(), Utf8ToUtf16(text).size());
    EXPECT_EQ(b.ToUtf8(), text);
}

TEST(TextConvert, EveryByteStringConvertsWithoutFailing) {
    // Short strings of every lead byte followed by assorted bytes: no crash,
    // and the result is valid UTF-16 that converts back to valid UTF-8.
    const uint8_t tails[] = {0x00, 0x41, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
    // 256 × 10 × 10 = 25,600 four-byte strings, each ending in a continuation byte.
    for (int lead = 0; lead < 256; ++lead) {
        for (uint8_t t1 : tails) {
            for (uint8_t t2 : tails) {
                std::string s{char(lead), char(t1), char(t2), char(0x80)};
                std::string back = Utf16ToUtf8(Utf8ToUtf16(s));
                // The first pass may replace bytes; the second must be an identity, which holds
                // only if the first produced valid text.
                EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(back)), back);
            }
        }
    }
}

} // namespace
} // namespace tarnel

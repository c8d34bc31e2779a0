/*
 * Checks GuidLiteral, FormatGuid, ParseGuid and GuidHash against one fixed GUID. GuidLiteral is
 * constexpr, so its text becomes fields at compile time. Parsing accepts either case but needs
 * braces, exact length, hex digits and dashes in their fixed places.
 */
#include "platform/guid.h"

#include <gtest/gtest.h>

namespace tarnel {
namespace {

constexpr GUID kFlashMain = GuidLiteral("{CA5843D5-18E4-453A-B12C-1F073CE570DF}");

TEST(Guid, LiteralFieldsAndTextRoundTrip) {
    EXPECT_EQ(kFlashMain.data1, 0xCA5843D5u);
    EXPECT_EQ(kFlashMain.data2, 0x18E4);
    EXPECT_EQ(kFlashMain.data3, 0x453A);
    EXPECT_EQ(kFlashMain.data4[0], 0xB1);
    EXPECT_EQ(kFlashMain.data4[1], 0x2C);
    EXPECT_EQ(kFlashMain.data4[7], 0xDF);
    EXPECT_EQ(FormatGuid(kFlashMain), "{CA5843D5-18E4-453A-B12C-1F073CE570DF}");
    // Lower-case text parses to the same GUID that FormatGuid prints in upper case.
    auto parsed = ParseGuid("{ca5843d5-18e4-453a-b12c-1f073ce570df}");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, kFlashMain);
    EXPECT_FALSE(GUID_NULL == kFlashMain);
}

TEST(Guid, RejectsMalformedText) {
    for (const char* bad : {
             "",
             "CA5843D5-18E4-453A-B12C-1F073CE570DF",    // no braces
             "{CA5843D5-18E4-453A-B12C-1F073CE570D}",   // short
             "{CA5843D5-18E4-453A-B12C-1F073CE570DFF}", // long
             "{CA5843D5-18E4-453A-B12C1-F073CE570DF}",  // dash misplaced
             "{CA5843D5-18E4-453A-B12C-1F073CE570DG}",  // not hex
             "{CA5843D5+18E4-453A-B12C-1F073CE570DF}",  // wrong separator
             "(CA5843D5-18E4-453A-B12C-1F073CE570DF)",
         }) {
        EXPECT_FALSE(ParseGuid(bad)) << bad;
    }
}

TEST(Guid, HashSeparatesDifferentIds) {
    GUID other = kFlashMain;
    // Flipping the lowest bit of the last byte must change the hash, while a format-then-parse
    // round trip must keep it.
    other.data4[7] ^= 1;
    EXPECT_NE(GuidHash{}(kFlashMain), GuidHash{}(other));
    EXPECT_EQ(GuidHash{}(kFlashMain), GuidHash{}(*ParseGuid(FormatGuid(kFlashMain))));
}

} // namespace
} // namespace tarnel

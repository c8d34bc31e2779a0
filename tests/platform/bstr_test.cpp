/*
 * Tests the BSTR functions and the Bstr wrapper: the length prefix and terminator, the null and
 * empty forms, refused lengths, and the wrapper's copy, move, detach, adopt and put rules.
 */
#include "platform/bstr.h"

#include <cstring>

#include <gtest/gtest.h>

namespace tarnel {
namespace {

TEST(Bstr, LengthPrefixAndTerminator) {
    // The embedded zero is kept because the length comes from the count, not from a terminator.
    BSTR s = SysAllocStringLen(u"a\0bc", 4);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), 4u);
    EXPECT_EQ(SysStringByteLen(s), 8u);
    uint32_t prefix;
    // The four bytes before the returned pointer hold the byte length: 4 characters times 2 bytes
    // gives 8.
    std::memcpy(&prefix, reinterpret_cast<char*>(s) - 4, 4);
    EXPECT_EQ(prefix, 8u);
    EXPECT_EQ(s[1], u'\0');
    EXPECT_EQ(s[3], u'c');
    // One terminator follows the counted characters.
    EXPECT_EQ(s[4], u'\0');
    SysFreeString(s);
}

TEST(Bstr, NullAndEmptyAndUninitialisedForms) {
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);

    BSTR empty = SysAllocString(u"");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    SysFreeString(empty);

    BSTR zeros = SysAllocStringLen(nullptr, 3);
    ASSERT_NE(zeros, nullptr);
    EXPECT_EQ(SysStringLen(zeros), 3u);
    // A null source with a length gives zeroed characters, and index 3 checks the terminator as
    // well.
    EXPECT_EQ(zeros[0] | zeros[1] | zeros[2] | zeros[3], 0);
    SysFreeString(zeros);
}

TEST(Bstr, LengthThatCannotBeStoredIsRefused) {
    EXPECT_EQ(SysAllocStringLen(nullptr, UINT32_MAX), nullptr);
    // UINT32_MAX / 2 characters take 4294967294 bytes, and with the prefix and terminator added
    // that no longer fits in 32 bits.
    EXPECT_EQ(SysAllocStringLen(nullptr, UINT32_MAX / 2), nullptr);
}

TEST(Bstr, WrapperCopiesMovesAndHandsOver) {
    Bstr a(u"hello");
    Bstr b = a;
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(b.View(), u"hello");
    Bstr c = std::move(a);
    // A moved-from wrapper is null and views as empty.
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_EQ(a.View(), u"");
    EXPECT_EQ(c.View(), u"hello");

    // Detach hands out ownership, and Adopt takes it back without copying.
    BSTR raw = c.Detach();
    EXPECT_EQ(c.Get(), nullptr);
    Bstr d = Bstr::Adopt(raw);
    EXPECT_EQ(d.ToUtf8(), "hello");

    *d.Put() = SysAllocString(u"other"); // Put frees the old string first
    EXPECT_EQ(d.View(), u"other");
}

} // namespace
} // namespace tarnel

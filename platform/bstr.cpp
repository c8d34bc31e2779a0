/*
 * Implements BSTR allocation on malloc. One block holds a 4-byte byte count, the characters and a
 * 2-byte terminator, and the BSTR points just past the count. The length functions and
 * SysFreeString step back kPrefix bytes to reach the block's start.
 */
#include "platform/bstr.h"

#include <cstdlib>
#include <cstring>

#include "platform/text_convert.h"

namespace tarnel {
namespace {

constexpr size_t kPrefix = sizeof(uint32_t);
// The byte length must fit the 32-bit prefix.
constexpr uint32_t kMaxLength = (UINT32_MAX - kPrefix - sizeof(OLECHAR)) / sizeof(OLECHAR);

char* Block(BSTR s) { return reinterpret_cast<char*>(s) - kPrefix; }

} // namespace

BSTR SysAllocStringLen(const OLECHAR* text, uint32_t length) {
    if (length > kMaxLength) return nullptr;
    const size_t bytes = size_t(length) * sizeof(OLECHAR);
    // For a length of 3: bytes is 6, and the block is 4+6+2 = 12 bytes, with 6 stored in the
    // prefix, so SysStringLen gives 3.
    char* block = static_cast<char*>(std::malloc(kPrefix + bytes + sizeof(OLECHAR)));
    if (!block) return nullptr;
    const uint32_t stored = static_cast<uint32_t>(bytes);
    std::memcpy(block, &stored, kPrefix);
    BSTR s = reinterpret_cast<BSTR>(block + kPrefix);
    // With text null the characters are zeroed; the terminator is written in either case.
    if (text) std::memcpy(s, text, bytes);
    else std::memset(s, 0, bytes);
    s[length] = 0;
    return s;
}

BSTR SysAllocString(const OLECHAR* text) {
    if (!text) return nullptr;
    size_t n = std::char_traits<OLECHAR>::length(text);
    if (n > kMaxLength) return nullptr;
    return SysAllocStringLen(text, static_cast<uint32_t>(n));
}

void SysFreeString(BSTR s) {
    if (s) std::free(Block(s));
}

uint32_t SysStringByteLen(BSTR s) {
    if (!s) return 0;
    uint32_t bytes;
    std::memcpy(&bytes, Block(s), kPrefix);
    return bytes;
}

uint32_t SysStringLen(BSTR s) { return SysStringByteLen(s) / sizeof(OLECHAR); }

BSTR SysAllocStringUtf8(std::string_view utf8) {
    std::u16string wide = Utf8ToUtf16(utf8);
    if (wide.size() > kMaxLength) return nullptr;
    return SysAllocStringLen(wide.data(), static_cast<uint32_t>(wide.size()));
}

// A null BSTR has length 0, so it converts to the empty string.
std::string Utf8FromBstr(BSTR s) { return Utf16ToUtf8({s ? s : u"", SysStringLen(s)}); }

Bstr::Bstr(std::u16string_view text) {
    // A view too long for the prefix leaves the object holding null.
    if (text.size() <= kMaxLength) s_ = SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
}

// Copies by the stored length, so embedded NULs survive the copy.
Bstr::Bstr(const Bstr& o) : s_(o.s_ ? SysAllocStringLen(o.s_, o.Length()) : nullptr) {}

Bstr Bstr::FromUtf8(std::string_view utf8) { return Adopt(SysAllocStringUtf8(utf8)); }

} // namespace tarnel

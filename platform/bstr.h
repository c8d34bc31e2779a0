#pragma once
// BSTR: a UTF-16 string whose byte length is stored in the 4 bytes before the
// first character, NUL-terminated, allocated and freed by the functions below.
// A null BSTR counts as the empty string.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace tarnel {

using OLECHAR = char16_t;
using BSTR = OLECHAR*;

// Copies a NUL-terminated string; null in gives null out.
BSTR SysAllocString(const OLECHAR* text);
// Copies `length` characters (NULs included); with text null, the characters are zero.
// Returns null when out of memory or when the length cannot be stored.
BSTR SysAllocStringLen(const OLECHAR* text, uint32_t length);
void SysFreeString(BSTR s);
uint32_t SysStringLen(BSTR s);
uint32_t SysStringByteLen(BSTR s);

// A new BSTR from the engine's UTF-8 text; from a BSTR back to UTF-8.
BSTR SysAllocStringUtf8(std::string_view utf8);
std::string Utf8FromBstr(BSTR s);

// Owns one BSTR.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(std::u16string_view text);
    Bstr(const Bstr& o);
    Bstr(Bstr&& o) noexcept : s_(std::exchange(o.s_, nullptr)) {}
    Bstr& operator=(Bstr o) noexcept {
        std::swap(s_, o.s_);
        return *this;
    }
    ~Bstr() { SysFreeString(s_); }

    static Bstr FromUtf8(std::string_view utf8);
    static Bstr Adopt(BSTR s) {
        Bstr b;
        b.s_ = s;
        return b;
    }

    BSTR Get() const { return s_; }
    BSTR Detach() { return std::exchange(s_, nullptr); }
    // Frees what is held and offers the slot to a function that fills it.
    BSTR* Put() {
        SysFreeString(std::exchange(s_, nullptr));
        return &s_;
    }
    uint32_t Length() const { return SysStringLen(s_); }
    std::u16string_view View() const { return {s_ ? s_ : u"", Length()}; }
    std::string ToUtf8() const { return Utf8FromBstr(s_); }

private:
    BSTR s_ = nullptr;
};

} // namespace tarnel

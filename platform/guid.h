#pragma once
// 128-bit class and interface identifiers, written as
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in text.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tarnel {

struct GUID {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};

    friend constexpr bool operator==(const GUID& a, const GUID& b) {
        if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
        for (int i = 0; i < 8; ++i)
            if (a.data4[i] != b.data4[i]) return false;
        return true;
    }
};
using IID = GUID;
using CLSID = GUID;

constexpr GUID GUID_NULL{};

namespace guid_detail {
constexpr int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// Parses the braced form; false on any deviation.
constexpr bool Parse(std::string_view s, GUID& g) {
    if (s.size() != 38 || s.front() != '{' || s.back() != '}') return false;
    uint8_t bytes[16] = {};
    size_t pos = 1;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            if (s[pos] != '-') return false;
            ++pos;
        }
        int hi = HexValue(s[pos]), lo = HexValue(s[pos + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
        pos += 2;
    }
    g.data1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    g.data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    g.data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i) g.data4[i] = bytes[8 + i];
    return true;
}
} // namespace guid_detail

// A GUID from a literal, checked at compile time.
consteval GUID GuidLiteral(const char (&text)[39]) {
    GUID g;
    if (!guid_detail::Parse(std::string_view(text, 38), g)) throw "malformed GUID literal";
    return g;
}

// Braced text, upper-case hexadecimal.
std::string FormatGuid(const GUID& g);
// Accepts the braced form only (either letter case).
std::optional<GUID> ParseGuid(std::string_view text);

struct GuidHash {
    size_t operator()(const GUID& g) const noexcept;
};

} // namespace tarnel

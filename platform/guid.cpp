/*
 * Text conversion and hashing for GUIDs; parsing reuses the constexpr parser that also checks GUID
 * literals at compile time.
 */
#include "platform/guid.h"

#include <cstdio>

namespace tarnel {

std::string FormatGuid(const GUID& g) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.data1, g.data2, g.data3,
                  g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return buf;
}

std::optional<GUID> ParseGuid(std::string_view text) {
    GUID g;
    if (!guid_detail::Parse(text, g)) return std::nullopt;
    return g;
}

size_t GuidHash::operator()(const GUID& g) const noexcept {
    uint64_t h = (uint64_t(g.data1) << 32) ^ (uint64_t(g.data2) << 16) ^ g.data3;
    // data1, data2 and data3 fill disjoint bit ranges of h, and the eight data4 bytes are folded
    // in with the 64-bit FNV prime.
    for (uint8_t b : g.data4) h = h * 1099511628211ull ^ b;
    return std::hash<uint64_t>{}(h);
}

} // namespace tarnel

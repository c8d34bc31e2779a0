#pragma once
// Bytes written out by hand for the pinned record tables, field by field:
// "b0101" is a bit field (most significant bit first), "|" pads with zero
// bits to the next byte, and a two-digit token is a whole byte in hex.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarnel::test {

inline std::vector<uint8_t> PinBytes(const std::string& text) {
    std::vector<uint8_t> out;
    unsigned bits = 0; // bits used in the last byte, 0 when aligned
    auto bit = [&](bool on) {
        if (bits == 0) out.push_back(0);
        if (on) out.back() |= static_cast<uint8_t>(0x80u >> bits);
        bits = (bits + 1) % 8;
    };
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        if (token == "|") {
            bits = 0;
        } else if (token[0] == 'b') {
            for (size_t i = 1; i < token.size(); ++i) bit(token[i] == '1');
        } else {
            if (bits != 0 || token.size() != 2) throw std::invalid_argument("unaligned or malformed byte " + token);
            out.push_back(static_cast<uint8_t>(std::strtoul(token.c_str(), nullptr, 16)));
        }
    }
    return out;
}

} // namespace tarnel::test

/*
 * Splits a button's condition list into records and joins them back: each record has a 2-byte
 * little-endian size (0 marks the last one, which runs to the input's end), a transition byte, and
 * a byte with the key code above the over-down-to-idle bit.
 */
#include "engine/as2/action_containers.h"

namespace tarnel::as2 {

namespace {

uint32_t ReadLe(std::span<const uint8_t> b, size_t pos, size_t n) {
    uint32_t v = 0;
    // Builds the value from the highest byte down: bytes 0x34 0x12 with n = 2 give 0x1234.
    for (size_t i = n; i-- > 0;) v = (v << 8) | b[pos + i];
    return v;
}

void PutLe(std::vector<uint8_t>& out, uint32_t v, size_t n) {
    for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace

bool ReadButtonConditions(std::span<const uint8_t> bytes, std::vector<ButtonCondition>& out, std::string& error) {
    size_t pos = 0;
    while (pos < bytes.size()) {
        if (bytes.size() - pos < 4) {
            error = "button condition at " + std::to_string(pos) + " is cut short";
            return false;
        }
        const uint16_t size = static_cast<uint16_t>(ReadLe(bytes, pos, 2));
        ButtonCondition c;
        c.transitions = bytes[pos + 2];
        c.keyCode = static_cast<uint8_t>(bytes[pos + 3] >> 1);
        c.overDownToIdle = (bytes[pos + 3] & 1) != 0;
        size_t end = bytes.size();
        if (size != 0) {
            // A size under 4 would end the record inside its own header; one above the bytes left
            // would read past the input.
            if (size < 4 || size > bytes.size() - pos) {
                error = "button condition at " + std::to_string(pos) + " has a size past its container";
                return false;
            }
            end = pos + size;
        }
        c.actions = bytes.subspan(pos + 4, end - pos - 4);
        out.push_back(c);
        if (size == 0) return true;
        pos = end;
    }
    return true;
}

std::vector<uint8_t> WriteButtonConditions(const std::vector<ButtonCondition>& conditions) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < conditions.size(); ++i) {
        const ButtonCondition& c = conditions[i];
        const bool last = i + 1 == conditions.size();
        // The size counts the 4 header bytes plus the actions, so 10 action bytes give 14; only
        // its low 16 bits are written.
        PutLe(out, last ? 0 : static_cast<uint32_t>(4 + c.actions.size()), 2);
        out.push_back(c.transitions);
        out.push_back(static_cast<uint8_t>((c.keyCode << 1) | (c.overDownToIdle ? 1 : 0)));
        out.insert(out.end(), c.actions.begin(), c.actions.end());
    }
    return out;
}

} // namespace tarnel::as2

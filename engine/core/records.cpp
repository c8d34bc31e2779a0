/*
 * Holds the helpers shared across records: a deep comparison for sprites, the list of codes that
 * define characters, and reading a character id from a parsed or generic body.
 */
#include "engine/core/records.h"

namespace tarnel {

// Children are compared with SameRecord rather than by pointer; a null child equals only a null
// child.
bool SpriteDef::operator==(const SpriteDef& o) const {
    if (id != o.id || frameCount != o.frameCount || measuredBounds != o.measuredBounds ||
        children.size() != o.children.size())
        return false;
    for (size_t i = 0; i < children.size(); ++i) {
        if (!children[i] || !o.children[i]) {
            if (children[i] != o.children[i]) return false;
            continue;
        }
        if (!SameRecord(*children[i], *o.children[i])) return false;
    }
    return true;
}

// Any code not listed here gives false.
bool DefinesCharacter(uint16_t code) {
    switch (code) {
        case 2:
        case 6:
        case 7:
        case 10:
        case 11:
        case 14:
        case 20:
        case 21:
        case 22:
        case 32:
        case 33:
        case 34:
        case 35:
        case 36:
        case 37:
        case 39:
        case 46:
        case 48:
        case 60:
        case 75:
        case 83:
        case 84: return true;
        default: return false;
    }
}

uint16_t GenericId(const GenericTag& g) {
    // Reads the little-endian UI16 at the start: bytes 0x34 0x12 give 0x1234. A body shorter than
    // two bytes gives 0.
    return g.body.size() >= 2 ? static_cast<uint16_t>(g.body[0] | (g.body[1] << 8)) : 0;
}

uint16_t CharacterIdOf(const Record& rec) {
    return std::visit(
        [](const auto& b) -> uint16_t {
            using T = std::decay_t<decltype(b)>;
            // Only types with a field named `id` count. Types that keep their id under another
            // name, such as fontId or buttonId, give 0.
            if constexpr (std::is_same_v<T, GenericTag>) return GenericId(b);
            else if constexpr (requires { b.id; }) return b.id;
            else return 0;
        },
        rec.body);
}

bool SameRecord(const Record& a, const Record& b) {
    // The body variant compares its alternative and all of its fields. Offsets and header lengths
    // are ignored.
    return a.Code() == b.Code() && a.body == b.body && a.trailing == b.trailing;
}

} // namespace tarnel

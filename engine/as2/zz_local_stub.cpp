// Stand-in until the decompiler lands.
#include "engine/as2/action_containers.h"
#include "engine/as2/action_decompiler.h"
namespace tarnel::as2 {
// Returns a comment giving the list's byte count, indented by startDepth tabs, and reports it as
// complete; depth 1 with 12 bytes gives a tab followed by "// 12 bytes".
DecompileResult DecompileActions(std::span<const uint8_t> actions, const DecompileOptions& o) {
    std::string tabs(o.startDepth, '\t');
    return {tabs + "// " + std::to_string(actions.size()) + " bytes\n", true};
}
bool ReadButtonConditions(std::span<const uint8_t> bytes, std::vector<ButtonCondition>& out, std::string&) {
    size_t pos = 0;
    while (pos + 4 <= bytes.size()) {
        // Each record starts with a little-endian 16-bit offset to the next record, then the
        // transition byte, then a byte whose upper seven bits are the key code and whose low bit
        // is overDownToIdle. An offset of 0 marks the last record, which runs to the end.
        unsigned size = bytes[pos] | bytes[pos + 1] << 8;
        ButtonCondition c; c.transitions = bytes[pos + 2]; c.keyCode = bytes[pos + 3] >> 1; c.overDownToIdle = bytes[pos + 3] & 1;
        size_t end = size ? pos + size : bytes.size();
        if (end > bytes.size()) return false;
        c.actions = bytes.subspan(pos + 4, end - pos - 4); out.push_back(c);
        if (!size) break;
        pos = end;
    }
    return true;
}
bool ReadClipActions(std::span<const uint8_t> bytes, uint8_t v, std::vector<ClipEvent>& out, std::string&) {
    // Flags are 4 bytes wide from version 6 and 2 bytes before that; reading begins after a 2-byte
    // field and the all-events flags.
    size_t n = v >= 6 ? 4 : 2, pos = 2 + n;
    while (pos + n <= bytes.size()) {
        // Flags are read big-endian and aligned to the top of 32 bits, so two-byte flags fill the
        // upper half; zero flags end the list.
        uint32_t f = 0; for (size_t i = 0; i < 4; ++i) f = f << 8 | (i < n ? bytes[pos + i] : 0);
        if (!f) break;
        pos += n;
        if (pos + 4 > bytes.size()) return false;
        uint32_t size = bytes[pos] | bytes[pos+1] << 8 | bytes[pos+2] << 16 | uint32_t(bytes[pos+3]) << 24; pos += 4;
        if (size > bytes.size() - pos) return false;
        // When the keyPress bit is set, the record's first byte is the key code and the actions
        // follow it.
        ClipEvent e; e.events = f; size_t a = pos; if (f & (1u << 9)) e.keyCode = bytes[a++];
        e.actions = bytes.subspan(a, pos + size - a); out.push_back(e); pos += size;
    }
    return true;
}
}

/*
 * Reads and writes the short (2-byte) or long (6-byte) header in front of each tag body; the
 * reader returns the header size or 0, and the writer picks its form through TagHeaderSize so that
 * the two always agree.
 */
#include "engine/core/tag_record.h"

namespace tarnel {

unsigned ReadTagHeader(BitReader& r, TagRecord& out) {
    out = TagRecord{};
    // Headers start on a byte boundary, so any leftover bit position is dropped first.
    r.Align();
    if (r.Remaining() < 2) return 0;
    out.raw = r.UI16();
    // The upper 10 bits are the code and the lower 6 bits the length; for example raw 0x0086 gives
    // code 2 and length 6.
    out.code = out.raw >> 6;
    out.length = out.raw & 0x3f;
    out.headerSize = 2;
    // A 6-bit length of 0x3f means the real length follows as a UI32. If those 4 bytes are
    // missing, 0 is returned with raw and code already set.
    if (out.length == 0x3f) {
        if (r.Remaining() < 4) return 0;
        out.length = r.UI32();
        out.headerSize = 6;
    }
    return out.headerSize;
}

// The cap is 62 because a stored 63 (0x3f) is read back as the long-form marker.
unsigned TagHeaderSize(uint16_t code, uint32_t length) { return (length <= 62 && code != tag::DefineSprite) ? 2 : 6; }

void WriteTagHeader(BitWriter& w, uint16_t code, uint32_t length) {
    if (TagHeaderSize(code, length) == 2) {
        w.UI16(static_cast<uint16_t>((code << 6) | length));
    } else {
        w.UI16(static_cast<uint16_t>((code << 6) | 0x3f));
        w.UI32(length);
    }
}

} // namespace tarnel

/*
 * Parses and rebuilds the clip actions block of a placing record. The block is a 2-byte
 * little-endian reserved field and an event flag word, then records of flags, a 4-byte
 * little-endian size and a body, ending at a record whose flags are zero. ReadClipActionsBlock
 * walks the records, bounded by each stored size, and keeps any bytes after the end marker in
 * trailing. WriteClipActions emits the same layout, recomputing each size from the key code and
 * action bytes. Flag words are 2 bytes below version 6 and 4 from version 6 on.
 */
#include "engine/core/clip_actions.h"

namespace tarnel {

namespace {

// Builds the value from the last byte down, so the first byte ends up lowest: bytes 0x34 0x12 with
// n=2 give 0x1234. The caller keeps pos+n within the span.
uint32_t ReadLe(std::span<const uint8_t> b, size_t pos, size_t n) {
    uint32_t v = 0;
    for (size_t i = n; i-- > 0;) v = (v << 8) | b[pos + i];
    return v;
}

// Mirror of ReadLe: emits the lowest byte first.
void PutLe(std::vector<uint8_t>& out, uint32_t v, size_t n) {
    for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace

bool ReadClipActionsBlock(std::span<const uint8_t> bytes, uint8_t swfVersion, ClipActionsBlock& out,
                          std::string& error) {
    out = ClipActionsBlock{};
    const size_t flagBytes = swfVersion >= 6 ? 4 : 2;
    auto flagsAt = [&](size_t pos) {
        // Stored bytes big-endian into the top of the word.
        uint32_t v = 0;
        // Shifting into the top bits gives both widths the same bit positions: the 2-byte flags
        // 0x80 0x00 become 0x80000000, which is KeyUp.
        for (size_t i = 0; i < flagBytes; ++i) v |= static_cast<uint32_t>(bytes[pos + i]) << (24 - 8 * i);
        return v;
    };
    // Room for the reserved field and the union of events.
    if (bytes.size() < 2 + flagBytes) {
        error = "clip actions block is cut short";
        return false;
    }
    out.reserved = static_cast<uint16_t>(ReadLe(bytes, 0, 2));
    out.allEvents = flagsAt(2);
    size_t pos = 2 + flagBytes;
    while (true) {
        // pos never passes bytes.size() here, because every advance is checked first, so the
        // subtraction cannot wrap.
        if (bytes.size() - pos < flagBytes) {
            error = "clip action record at " + std::to_string(pos) + " is cut short";
            return false;
        }
        const uint32_t events = flagsAt(pos);
        pos += flagBytes;
        // Bytes after the zero marker are kept verbatim, so WriteClipActions reproduces them.
        if (events == 0) {
            out.trailing.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos), bytes.end());
            return true;
        }
        if (bytes.size() - pos < 4) {
            error = "clip action record at " + std::to_string(pos) + " is cut short";
            return false;
        }
        const uint32_t size = ReadLe(bytes, pos, 4);
        pos += 4;
        // Comparing against the bytes remaining avoids the overflow that pos+size could hit.
        if (size > bytes.size() - pos) {
            error = "clip action record at " + std::to_string(pos) + " has a size past its container";
            return false;
        }
        ClipEvent e;
        e.events = events;
        size_t start = pos;
        // For a keyPress record the stored size includes the key code byte, so the actions start
        // one byte later.
        if (events & clipevent::KeyPress) {
            if (size < 1) {
                error = "clip action record at " + std::to_string(pos) + " has no room for its key code";
                return false;
            }
            e.keyCode = bytes[pos];
            ++start;
        }
        // The actions always end at pos+size, so a keyPress record of size 1 has an empty action
        // list.
        e.actions.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                         bytes.begin() + static_cast<std::ptrdiff_t>(pos + size));
        out.events.push_back(std::move(e));
        pos += size;
    }
}

// On failure, the records parsed before the error are still appended to out.
bool ReadClipActions(std::span<const uint8_t> bytes, uint8_t swfVersion, std::vector<ClipEvent>& out,
                     std::string& error) {
    ClipActionsBlock block;
    const bool ok = ReadClipActionsBlock(bytes, swfVersion, block, error);
    out.insert(out.end(), block.events.begin(), block.events.end());
    return ok;
}

std::vector<uint8_t> WriteClipActions(const ClipActionsBlock& block, uint8_t swfVersion) {
    const size_t flagBytes = swfVersion >= 6 ? 4 : 2;
    std::vector<uint8_t> out;
    auto putFlags = [&](uint32_t v) {
        for (size_t i = 0; i < flagBytes; ++i) out.push_back(static_cast<uint8_t>(v >> (24 - 8 * i)));
    };
    PutLe(out, block.reserved, 2);
    putFlags(block.allEvents);
    for (const ClipEvent& e : block.events) {
        putFlags(e.events);
        const bool key = (e.events & clipevent::KeyPress) != 0;
        // The size counts the key byte only when KeyPress is set. For example, 10 action bytes
        // plus a key code store 11.
        PutLe(out, static_cast<uint32_t>(e.actions.size() + (key ? 1 : 0)), 4);
        if (key) out.push_back(e.keyCode);
        out.insert(out.end(), e.actions.begin(), e.actions.end());
    }
    // End marker: a zero flag word of the version's width.
    putFlags(0);
    out.insert(out.end(), block.trailing.begin(), block.trailing.end());
    return out;
}

} // namespace tarnel

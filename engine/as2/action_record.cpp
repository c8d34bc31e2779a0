/*
 * Reads an action block into records, writes it back, and scans raw bytes into views. ViewAt
 * decodes one record header in place: codes below 0x80 take one byte, and others carry a 16-bit
 * operand length. ReadActionList copies records until the end action (code 0) and keeps every byte
 * after it as trailing, so that WriteActionList can reproduce the block byte for byte. ScanActions
 * only views the bytes: it does not stop at code 0 and copies nothing.
 */
#include "engine/as2/action_record.h"

namespace tarnel::as2 {

size_t ActionList::BlockLength() const {
    // Counts the end byte when there is one. Trailing bytes are not included.
    size_t n = hasEnd ? 1 : 0;
    for (const ActionRecord& r : records) n += r.Size();
    return n;
}

namespace {

// One record at pos; false when its header or operands run past the bytes.
bool ViewAt(std::span<const uint8_t> bytes, size_t pos, ActionView& v) {
    if (pos >= bytes.size()) return false;
    v.code = bytes[pos];
    v.position = static_cast<uint32_t>(pos);
    v.length = 0;
    v.operands = {};
    // Codes below 0x80 are a single byte with no length field and no operands.
    if (v.code < 0x80) return true;
    // A long record needs its code byte and a two-byte little-endian length.
    if (bytes.size() - pos < 3) return false;
    v.length = static_cast<uint16_t>(bytes[pos + 1] | (bytes[pos + 2] << 8));
    // The operands must fit in the remaining bytes. Example: with 10 bytes, pos 4 and length 4,
    // 10-4-3 = 3 < 4, so the record is rejected.
    if (bytes.size() - pos - 3 < v.length) return false;
    v.operands = bytes.subspan(pos + 3, v.length);
    return true;
}

} // namespace

bool ReadActionList(std::span<const uint8_t> bytes, ActionList& out, std::string& error) {
    out = ActionList{};
    size_t pos = 0;
    while (pos < bytes.size()) {
        ActionView v;
        if (!ViewAt(bytes, pos, v)) {
            error = "action at " + std::to_string(pos) + " runs past the end of its container";
            // On a cut-off record, the unread bytes from pos on are kept as trailing, so the
            // records read so far and those bytes still cover the input.
            out.trailing.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos), bytes.end());
            return false;
        }
        if (v.code == 0) {
            out.hasEnd = true;
            // Everything after the end byte is kept as trailing, even if it looks like more
            // actions.
            out.trailing.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos) + 1, bytes.end());
            return true;
        }
        ActionRecord r;
        r.code = v.code;
        r.length = v.length;
        r.operands.assign(v.operands.begin(), v.operands.end());
        r.position = v.position;
        out.records.push_back(std::move(r));
        // Moves on to the byte after this record.
        pos = v.Next();
    }
    // Reached when the bytes run out without a code 0. The records read so far stay in out.
    error = "action list has no end action";
    return false;
}

void AppendActionRecord(const ActionRecord& r, std::vector<uint8_t>& out) {
    out.push_back(r.code);
    if (r.code < 0x80) return;
    // The length field is r.length, written low byte first, followed by the stored operands.
    out.push_back(static_cast<uint8_t>(r.length & 0xFF));
    out.push_back(static_cast<uint8_t>(r.length >> 8));
    out.insert(out.end(), r.operands.begin(), r.operands.end());
}

std::vector<uint8_t> WriteActionList(const ActionList& list) {
    std::vector<uint8_t> out;
    // The output is the records, the end byte if any, and the trailing bytes, so this reserve
    // matches its final size.
    out.reserve(list.BlockLength() + list.trailing.size());
    for (const ActionRecord& r : list.records) AppendActionRecord(r, out);
    if (list.hasEnd) out.push_back(0);
    out.insert(out.end(), list.trailing.begin(), list.trailing.end());
    return out;
}

// Unlike ReadActionList, code 0 is viewed as an ordinary one-byte record and scanning continues.
// Views are appended to out without clearing it, and their operand spans point into bytes. stop is
// the offset where scanning ended: the bad record on false, or bytes.size() on true.
bool ScanActions(std::span<const uint8_t> bytes, std::vector<ActionView>& out, uint32_t& stop) {
    size_t pos = 0;
    while (pos < bytes.size()) {
        ActionView v;
        if (!ViewAt(bytes, pos, v)) {
            stop = static_cast<uint32_t>(pos);
            return false;
        }
        out.push_back(v);
        pos = v.Next();
    }
    stop = static_cast<uint32_t>(pos);
    return true;
}

} // namespace tarnel::as2

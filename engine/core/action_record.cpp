/*
 * Splits an action byte block into records and writes it back, and works out where each record's
 * branch, body, try blocks or skip reaches. Codes from 0x80 up carry a two-byte little-endian
 * length and that many operand bytes; lower codes are a single byte. ReadActionList copies each
 * record and keeps the bytes after the end action in trailing, so WriteActionList reproduces its
 * input. ScanActions only collects views over the span it is given.
 */
#include "engine/core/action_record.h"

#include "engine/core/action_operands.h"

namespace tarnel {

// Positions are byte offsets in the block, counted from next, the offset just past this record. On
// malformed operands the case breaks early and b keeps its default kind.
ActionBranch DecodeActionBranch(uint8_t code, std::span<const uint8_t> operands, uint32_t next) {
    ActionBranch b;
    switch (code) {
        case actioncode::If:
        case actioncode::Jump: {
            int16_t offset = 0;
            if (!ReadBranchOffset(operands, offset)) break;
            b.kind = ActionBranch::Kind::Offset;
            // Widened to 64 bits so a backward jump stays signed: next 20 and offset -5 give 15.
            b.target = static_cast<int64_t>(next) + offset;
            break;
        }
        case actioncode::DefineFunction:
        case actioncode::DefineFunction2:
        case actioncode::With: {
            // The names before the size decode alike in every version.
            FunctionOperands f;
            uint16_t size = 0;
            bool ok = false;
            if (code == actioncode::With) ok = ReadU16(operands, size);
            else if ((ok = code == actioncode::DefineFunction ? ReadDefineFunction(operands, 6, f)
                                                              : ReadDefineFunction2(operands, 6, f)))
                size = f.codeSize;
            if (!ok) break;
            b.kind = ActionBranch::Kind::Body;
            // The body runs for size bytes from next: next 30 and size 12 give bodyEnd 42.
            b.bodyEnd = next + size;
            break;
        }
        case actioncode::Try: {
            TryOperands t;
            if (!ReadTry(operands, 6, t)) break;
            b.kind = ActionBranch::Kind::Try;
            // The three blocks follow one another: next 100 with sizes 10, 5 and 0 give 110, 115
            // and 115.
            b.tryEnd = next + t.trySize;
            b.catchEnd = b.tryEnd + t.catchSize;
            b.finallyEnd = b.catchEnd + t.finallySize;
            break;
        }
        case actioncode::WaitForFrame:
        case actioncode::WaitForFrame2: {
            WaitForFrameOperands w;
            if (!(code == actioncode::WaitForFrame ? ReadWaitForFrame(operands, w) : ReadWaitForFrame2(operands, w)))
                break;
            b.kind = ActionBranch::Kind::Skip;
            // This is a count of actions, not a byte offset, so it is kept as read.
            b.skip = w.skip;
            break;
        }
        default: break;
    }
    return b;
}

ActionRecord MakeActionRecord(uint8_t code, std::vector<uint8_t> operands, uint32_t position) {
    ActionRecord r;
    r.code = code;
    // length is stored as 16 bits from the operand count. position must be set before Next() is
    // used for the branch.
    r.length = static_cast<uint16_t>(operands.size());
    r.operands = std::move(operands);
    r.position = position;
    r.branch = DecodeActionBranch(code, r.operands, r.Next());
    return r;
}

size_t ActionList::BlockLength() const {
    // Counts the bytes written for the records plus one for the end action; trailing bytes are not
    // counted.
    size_t n = hasEnd ? 1 : 0;
    for (const ActionRecord& r : records) n += r.Size();
    return n;
}

namespace {

// One record at pos; false when its header or operands run past the bytes.
bool ViewAt(std::span<const uint8_t> bytes, size_t pos, ActionView& v) {
    // Short codes (below 0x80) have no length or operands, and their branch is not decoded.
    if (pos >= bytes.size()) return false;
    v.code = bytes[pos];
    v.position = static_cast<uint32_t>(pos);
    v.length = 0;
    v.operands = {};
    if (v.code < 0x80) return true;
    // These checks subtract from the size rather than add to pos, so they cannot overflow.
    if (bytes.size() - pos < 3) return false;
    v.length = static_cast<uint16_t>(bytes[pos + 1] | (bytes[pos + 2] << 8));
    if (bytes.size() - pos - 3 < v.length) return false;
    v.operands = bytes.subspan(pos + 3, v.length);
    v.branch = DecodeActionBranch(v.code, v.operands, v.Next());
    return true;
}

} // namespace

bool ReadActionList(std::span<const uint8_t> bytes, ActionList& out, std::string& error) {
    // out is reset, so after any failure it holds only what this call read.
    out = ActionList{};
    size_t pos = 0;
    while (pos < bytes.size()) {
        ActionView v;
        if (!ViewAt(bytes, pos, v)) {
            error = "action at " + std::to_string(pos) + " runs past the end of its container";
            // The bytes from the bad record onward go to trailing, so they are kept along with the
            // records read before them.
            out.trailing.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos), bytes.end());
            return false;
        }
        // The end action stops the list. Everything after it, even further actions, goes into
        // trailing as it is.
        if (v.code == 0) {
            out.hasEnd = true;
            out.trailing.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos) + 1, bytes.end());
            return true;
        }
        ActionRecord r;
        r.code = v.code;
        r.length = v.length;
        r.operands.assign(v.operands.begin(), v.operands.end());
        r.position = v.position;
        r.branch = v.branch;
        out.records.push_back(std::move(r));
        pos = v.Next();
    }
    // Running out of bytes without an end action is an error, but the records read so far stay in
    // out.
    error = "action list has no end action";
    return false;
}

void AppendActionRecord(const ActionRecord& r, std::vector<uint8_t>& out) {
    out.push_back(r.code);
    if (r.code < 0x80) return;
    // Writes r.length rather than the operand count, so the two must agree.
    out.push_back(static_cast<uint8_t>(r.length & 0xFF));
    out.push_back(static_cast<uint8_t>(r.length >> 8));
    out.insert(out.end(), r.operands.begin(), r.operands.end());
}

std::vector<uint8_t> WriteActionList(const ActionList& list) {
    std::vector<uint8_t> out;
    out.reserve(list.BlockLength() + list.trailing.size());
    for (const ActionRecord& r : list.records) AppendActionRecord(r, out);
    if (list.hasEnd) out.push_back(0);
    out.insert(out.end(), list.trailing.begin(), list.trailing.end());
    return out;
}

// Unlike ReadActionList it does not stop at the end action and does not clear out. stop is the
// offset of the record that ran past the bytes, or the size of bytes on success.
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

} // namespace tarnel

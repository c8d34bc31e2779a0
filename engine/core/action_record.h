#pragma once
// Action records and action lists as stored in a movie. The reader is bounded
// by its container; the writer puts back exactly the bytes that were read,
// including anything after the first end action (branches can reach it).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/action_codes.h"

namespace tarnel {

// Where an action can send control, decoded once from its operands. Offsets
// count from the start of the list, as positions do; a damaged movie can put
// them outside the list, so users still check them.
struct ActionBranch {
    enum class Kind : uint8_t {
        None,   // control falls through (or the operands could not be read)
        Offset, // if, jump: to `target`
        Body,   // defineFunction, defineFunction2, with: the body is [next, bodyEnd)
        Try,    // try: [next, tryEnd), catch [tryEnd, catchEnd), finally [catchEnd, finallyEnd)
        Skip,   // waitForFrame, waitForFrame2: `skip` actions (not bytes) when the frame is missing
    };
    Kind kind = Kind::None;
    int64_t target = 0;
    uint32_t bodyEnd = 0;
    uint32_t tryEnd = 0, catchEnd = 0, finallyEnd = 0;
    uint8_t skip = 0;
    bool operator==(const ActionBranch&) const = default;
};

// The branch of the action `code` with these operands whose next action starts at `next`.
ActionBranch DecodeActionBranch(uint8_t code, std::span<const uint8_t> operands, uint32_t next);

struct ActionRecord {
    uint8_t code = 0;
    uint16_t length = 0;           // operand bytes; 0 below 0x80
    std::vector<uint8_t> operands; // owned copy, `length` bytes
    uint32_t position = 0;         // offset of the code from the start of the list
    ActionBranch branch;           // decoded on reading

    // A record takes 1 byte below 0x80 and 3 + length bytes from 0x80 up.
    uint32_t Size() const { return code >= 0x80 ? 3u + length : 1u; }
    uint32_t Next() const { return position + Size(); }
    bool operator==(const ActionRecord&) const = default;
};

// A record from its code and operand bytes (at most 65535), its length and
// branch filled in (position: where it starts in its list).
ActionRecord MakeActionRecord(uint8_t code, std::vector<uint8_t> operands, uint32_t position = 0);

struct ActionList {
    std::vector<ActionRecord> records; // up to (not including) the first end action
    bool hasEnd = false;               // the end action was there
    // Bytes after the end action; when a record could not be read, the bytes
    // from that record on (so that even a damaged list writes back unchanged).
    std::vector<uint8_t> trailing;

    size_t Count() const { return records.size(); }
    // Bytes from the first record through the end action.
    size_t BlockLength() const;
};

// Reads one list from its container's bytes. False with an error when a record
// runs past the end or the end action is missing; what was read stays in out.
bool ReadActionList(std::span<const uint8_t> bytes, ActionList& out, std::string& error);

// The list's bytes: every record, the end action (when it was read) and the trailing bytes.
std::vector<uint8_t> WriteActionList(const ActionList& list);
void AppendActionRecord(const ActionRecord& record, std::vector<uint8_t>& out);

// A record seen in place (no copy), for the decompiler's scan.
struct ActionView {
    uint8_t code = 0;
    uint16_t length = 0;
    uint32_t position = 0;
    std::span<const uint8_t> operands;
    ActionBranch branch;
    uint32_t Next() const { return position + (code >= 0x80 ? 3u + length : 1u); }
};

// Every record of bytes in order, end actions included, until the bytes run
// out or a record would run past them (then false, and `stop` is its position).
bool ScanActions(std::span<const uint8_t> bytes, std::vector<ActionView>& out, uint32_t& stop);

} // namespace tarnel

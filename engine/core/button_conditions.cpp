/*
 * Splits a DefineButton2 condition list into records and joins them back. The reader steps from
 * record to record by each one's UI16 offset and copies the action bytes that follow its 4-byte
 * header. The writer recomputes each offset as 4 plus that record's action length.
 */
#include "engine/core/button_conditions.h"

namespace tarnel {

bool ReadButtonConditions(std::span<const uint8_t> bytes, std::vector<ButtonCondition>& out, std::string& error) {
    size_t pos = 0;
    while (pos < bytes.size()) {
        if (bytes.size() - pos < 4) {
            error = "button condition at " + std::to_string(pos) + " is cut short";
            return false;
        }
        const size_t next = bytes[pos] | (static_cast<size_t>(bytes[pos + 1]) << 8);
        ButtonCondition c;
        c.transitions = bytes[pos + 2];
        c.keyCode = static_cast<uint8_t>(bytes[pos + 3] >> 1);
        c.overDownToIdle = (bytes[pos + 3] & 1) != 0;
        size_t end = bytes.size();
        // An offset below 4 would point back into the header, so it is rejected, as is one past
        // the container. Example: offset 6 at position 0 in 10 bytes gives actions [4, 6) and the
        // next record at 6.
        if (next != 0) {
            if (next < 4 || next > bytes.size() - pos) {
                error = "button condition at " + std::to_string(pos) + " has a size past its container";
                return false;
            }
            end = pos + next;
        }
        c.actions.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos + 4),
                         bytes.begin() + static_cast<std::ptrdiff_t>(end));
        out.push_back(std::move(c));
        // The last record's actions run to the end of bytes, and anything after them is taken as
        // its actions.
        if (next == 0) return true;
        pos = end;
    }
    // Bytes that end exactly where a nonzero offset points also finish without error.
    return true;
}

std::vector<uint8_t> WriteButtonConditions(const std::vector<ButtonCondition>& conditions) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < conditions.size(); ++i) {
        const ButtonCondition& c = conditions[i];
        const bool last = i + 1 == conditions.size();
        // The last record gets offset 0, so a reader takes its actions through to the end.
        const size_t next = last ? 0 : 4 + c.actions.size();
        out.push_back(static_cast<uint8_t>(next));
        out.push_back(static_cast<uint8_t>(next >> 8));
        out.push_back(c.transitions);
        out.push_back(static_cast<uint8_t>((c.keyCode << 1) | (c.overDownToIdle ? 1 : 0)));
        out.insert(out.end(), c.actions.begin(), c.actions.end());
    }
    return out;
}

} // namespace tarnel

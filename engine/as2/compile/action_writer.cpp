/*
 * Builds a stream of action records. Push values collect in pending_ and become one Push record in
 * Flush, which every other record, label binding, block end and Finish call first, so the pushes
 * keep their place before the next action. Branches write placeholder offsets recorded in fixups_,
 * which Finish patches from the bound labels. Function, with and try blocks get their size fields
 * patched when closed. A SetError makes Finish fail and hand back error_; on success Finish adds a
 * final 0 byte.
 */
#include "engine/as2/compile/action_writer.h"

#include <cmath>
#include <cstring>

#include "engine/core/action_codes.h"

namespace tarnel::as2::compile {

ActionWriter::Label ActionWriter::NewLabel() {
    // SIZE_MAX marks an unbound label, and Finish reports an error for any branch to one.
    labels_.push_back(SIZE_MAX);
    return labels_.size() - 1;
}

void ActionWriter::Bind(Label label) {
    // Flushing first makes the label point after any pending push.
    Flush();
    labels_[label] = bytes_.size();
}

void ActionWriter::Flush() {
    if (pending_.empty()) return;
    std::vector<uint8_t> ops;
    ops.swap(pending_);
    Op(actioncode::Push, ops);
}

void ActionWriter::Op(uint8_t code) {
    // Codes from 0x80 always have a two-byte length, so they go out with a zero-length operand.
    if (code >= 0x80) return Op(code, std::vector<uint8_t>{}); // codes from 0x80 carry a length
    Flush();
    bytes_.push_back(code);
    ++records_;
}

void ActionWriter::Op(uint8_t code, const std::vector<uint8_t>& operands) {
    // A Push itself must not flush, since Flush calls this with the bytes it swapped out.
    if (code != actioncode::Push) Flush();
    if (operands.size() > 0xFFFF) {
        SetError("an action's operands exceed 65535 bytes");
        return;
    }
    bytes_.push_back(code);
    // The length is little-endian: 300 operand bytes are written as 0x2C, 0x01.
    bytes_.push_back(static_cast<uint8_t>(operands.size()));
    bytes_.push_back(static_cast<uint8_t>(operands.size() >> 8));
    bytes_.insert(bytes_.end(), operands.begin(), operands.end());
    ++records_;
}

void ActionWriter::Branch(uint8_t code, Label target) {
    Op(code, {0, 0});
    // Stores where the two placeholder bytes are and where the record ends; offsets count from
    // that end.
    fixups_.push_back({bytes_.size() - 2, bytes_.size(), target});
}

void ActionWriter::Push(const tarnel::PushValue& value) {
    std::vector<uint8_t> bytes;
    AppendPushValue(value, version_, bytes);
    // One push record holds what fits in its operands.
    if (pending_.size() + bytes.size() > 0xFFFF) Flush();
    // A value that would push pending past 65535 bytes first flushes, for example 65530 pending
    // bytes plus a 10-byte value.
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
}

std::vector<uint8_t> ActionWriter::StringOperand(const std::string& utf8) {
    CheckText(utf8);
    return WriteStringOperand(utf8, version_);
}

std::vector<uint8_t> ActionWriter::Text(const std::string& utf8) {
    std::vector<uint8_t> out;
    if (utf8.find('\0') != std::string::npos) SetError("a string in a movie cannot hold the character \\0");
    if (!StoredActionText(utf8, version_, out))
        SetError("a movie of version " + std::to_string(version_) +
                 " stores strings in Latin-1 and cannot hold this text");
    return out;
}

void ActionWriter::UsePool(const std::vector<std::string>& strings) {
    if (version_ < 5) return;
    // The first two bytes are the string count, filled in after the loop.
    std::vector<uint8_t> ops{0, 0};
    uint16_t count = 0;
    for (const std::string& s : strings) {
        // Strings past the count or size limit stay out of pool_, so PushString writes them as
        // text.
        if (count == 0xFFFF) break;
        std::vector<uint8_t> t = Text(s);
        if (ops.size() + t.size() + 1 > 0xFFFF) break;
        ops.insert(ops.end(), t.begin(), t.end());
        ops.push_back(0);
        pool_[s] = count++;
    }
    ops[0] = static_cast<uint8_t>(count);
    ops[1] = static_cast<uint8_t>(count >> 8);
    if (count > 0) Op(actioncode::ConstantPool, ops);
}

namespace {

tarnel::PushValue Value(PushType type) {
    tarnel::PushValue v;
    v.type = type;
    return v;
}

} // namespace

void ActionWriter::PushString(const std::string& utf8) {
    // Keeps each distinct pushed string once, in first-push order.
    if (seen_.emplace(utf8, true).second) pushed_.push_back(utf8);
    auto it = pool_.find(utf8);
    tarnel::PushValue v;
    if (it != pool_.end()) {
        // Indexes below 256 use the one-byte form.
        v.type = it->second < 256 ? PushType::Constant8 : PushType::Constant16;
        v.index = it->second;
    } else {
        CheckText(utf8);
        v.type = PushType::String;
        v.text = utf8;
    }
    Push(v);
}

void ActionWriter::PushInteger(int32_t v) {
    tarnel::PushValue value = Value(PushType::Integer);
    value.integer = v;
    Push(value);
}

void ActionWriter::PushNumber(double v) {
    if (version_ < 5) {
        // Before version 5 a push holds strings and floats: a number a float
        // cannot hold exactly goes as its text.
        if (static_cast<double>(static_cast<float>(v)) == v || std::isnan(v)) {
            // 0.5 is exact as a float and is pushed as one; NaN passes as well. 0.1 is not, and
            // goes as text "0.10000000000000001".
            tarnel::PushValue value = Value(PushType::Float);
            value.number = v;
            Push(value);
            return;
        }
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.17g", v);
        PushString(buf);
        return;
    }
    // Whole numbers in the int32 range go as Integer, except -0, which stays a Double so its sign
    // survives.
    if (v == std::floor(v) && v >= -2147483648.0 && v <= 2147483647.0 && !(v == 0 && std::signbit(v))) {
        PushInteger(static_cast<int32_t>(v));
        return;
    }
    tarnel::PushValue value = Value(PushType::Double);
    value.number = v;
    Push(value);
}

void ActionWriter::PushBoolean(bool v) {
    tarnel::PushValue value = Value(PushType::Boolean);
    value.boolean = v;
    Push(value);
}

void ActionWriter::PushNull() { Push(Value(PushType::Null)); }
void ActionWriter::PushUndefined() { Push(Value(PushType::Undefined)); }

void ActionWriter::PushRegister(uint8_t r) {
    tarnel::PushValue value = Value(PushType::Register);
    value.reg = r;
    Push(value);
}

size_t ActionWriter::OpenBlock(uint8_t code, const std::vector<uint8_t>& operands) {
    Op(code, operands);
    // The block size is the last two operand bytes and counts the bytes after the opening record.
    blocks_.push_back({bytes_.size() - 2, bytes_.size()});
    return blocks_.size() - 1;
}

void ActionWriter::CloseBlock(size_t block) {
    Flush();
    Block& b = blocks_[block];
    const size_t size = bytes_.size() - b.start;
    if (size > 0xFFFF) {
        SetError("a block (function, with) exceeds 65535 bytes");
        return;
    }
    bytes_[b.sizeAt] = static_cast<uint8_t>(size);
    bytes_[b.sizeAt + 1] = static_cast<uint8_t>(size >> 8);
}

size_t ActionWriter::OpenTry(const std::vector<uint8_t>& operands) {
    Op(actioncode::Try, operands);
    const size_t opStart = bytes_.size() - operands.size();
    // The part sizes start one byte into the operands; each part is measured from partStart.
    blocks_.push_back({opStart + 1, bytes_.size(), bytes_.size()});
    return blocks_.size() - 1;
}

void ActionWriter::EndTryPart(size_t block, int part) {
    Flush();
    Block& b = blocks_[block];
    const size_t size = bytes_.size() - b.partStart;
    if (size > 0xFFFF) {
        SetError("a try block exceeds 65535 bytes");
        return;
    }
    // Part 0, 1 or 2 is written at sizeAt, +2 or +4, each measured from the end of the previous
    // part.
    const size_t at = b.sizeAt + 2 * static_cast<size_t>(part);
    bytes_[at] = static_cast<uint8_t>(size);
    bytes_[at + 1] = static_cast<uint8_t>(size >> 8);
    b.partStart = bytes_.size();
}

bool ActionWriter::Finish(std::vector<uint8_t>& out, std::string& error) {
    Flush();
    for (const Fixup& f : fixups_) {
        const size_t target = labels_[f.label];
        // A label at 100 and a branch record ending at 150 give -50.
        const int64_t offset = static_cast<int64_t>(target) - static_cast<int64_t>(f.next);
        if (target == SIZE_MAX || offset < -32768 || offset > 32767) {
            SetError("a branch spans more than 32767 bytes");
            break;
        }
        bytes_[f.at] = static_cast<uint8_t>(offset);
        // Negative offsets are written in two's complement through uint16_t.
        bytes_[f.at + 1] = static_cast<uint8_t>(static_cast<uint16_t>(offset) >> 8);
    }
    if (!error_.empty()) {
        error = error_;
        return false;
    }
    out = bytes_;
    // The trailing 0 ends the action list.
    out.push_back(0);
    return true;
}

} // namespace tarnel::as2::compile

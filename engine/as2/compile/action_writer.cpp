#include "engine/as2/compile/action_writer.h"

#include <cmath>
#include <cstring>

namespace tarnel::as2::compile {

ActionWriter::Label ActionWriter::NewLabel() {
    labels_.push_back(SIZE_MAX);
    return labels_.size() - 1;
}

void ActionWriter::Bind(Label label) {
    Flush();
    labels_[label] = bytes_.size();
}

void ActionWriter::Flush() {
    if (pending_.empty()) return;
    std::vector<uint8_t> ops;
    ops.swap(pending_);
    Op(0x96, ops);
}

void ActionWriter::Op(uint8_t code) {
    if (code >= 0x80) return Op(code, std::vector<uint8_t>{});
    Flush();
    bytes_.push_back(code);
    ++records_;
}

void ActionWriter::Op(uint8_t code, const std::vector<uint8_t>& operands) {
    if (code != 0x96) Flush();
    if (operands.size() > 0xFFFF) {
        SetError("an action's operands exceed 65535 bytes");
        return;
    }
    bytes_.push_back(code);
    bytes_.push_back(static_cast<uint8_t>(operands.size()));
    bytes_.push_back(static_cast<uint8_t>(operands.size() >> 8));
    bytes_.insert(bytes_.end(), operands.begin(), operands.end());
    ++records_;
}

void ActionWriter::Branch(uint8_t code, Label target) {
    Op(code, {0, 0});
    fixups_.push_back({bytes_.size() - 2, bytes_.size(), target});
}

void ActionWriter::PushValue(uint8_t type, const std::vector<uint8_t>& payload) {
    // One push record holds what fits in its operands.
    if (pending_.size() + 1 + payload.size() > 0xFFFF) Flush();
    pending_.push_back(type);
    pending_.insert(pending_.end(), payload.begin(), payload.end());
}

std::vector<uint8_t> ActionWriter::Text(const std::string& utf8) {
    std::vector<uint8_t> out;
    if (utf8.find('\0') != std::string::npos) SetError("a string in a movie cannot hold the character \\0");
    if (version_ >= 6) return {utf8.begin(), utf8.end()};
    // Latin-1: each character below 256 is one byte.
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        uint32_t cp = c;
        size_t len = 1;
        if (c >= 0xC0 && c < 0xE0 && i + 1 < utf8.size()) {
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            len = 2;
        } else if (c >= 0xE0) {
            cp = 0x100; // beyond Latin-1
        }
        if (cp > 0xFF) {
            SetError("a movie of version " + std::to_string(version_) +
                     " stores strings in Latin-1 and cannot hold this text");
            return out;
        }
        out.push_back(static_cast<uint8_t>(cp));
        i += len;
    }
    return out;
}

void ActionWriter::UsePool(const std::vector<std::string>& strings) {
    if (version_ < 5) return;
    std::vector<uint8_t> ops{0, 0};
    uint16_t count = 0;
    for (const std::string& s : strings) {
        if (count == 0xFFFF) break;
        std::vector<uint8_t> t = Text(s);
        if (ops.size() + t.size() + 1 > 0xFFFF) break;
        ops.insert(ops.end(), t.begin(), t.end());
        ops.push_back(0);
        pool_[s] = count++;
    }
    ops[0] = static_cast<uint8_t>(count);
    ops[1] = static_cast<uint8_t>(count >> 8);
    if (count > 0) Op(0x88, ops);
}

void ActionWriter::PushString(const std::string& utf8) {
    if (seen_.emplace(utf8, true).second) pushed_.push_back(utf8);
    auto it = pool_.find(utf8);
    if (it != pool_.end()) {
        const uint16_t i = it->second;
        if (i < 256) PushValue(8, {static_cast<uint8_t>(i)});
        else PushValue(9, {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)});
        return;
    }
    std::vector<uint8_t> p = Text(utf8);
    p.push_back(0);
    PushValue(0, p);
}

void ActionWriter::PushInteger(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    PushValue(7, {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)});
}

void ActionWriter::PushNumber(double v) {
    if (version_ < 5) {
        // Before version 5 a push holds strings and floats: a number a float
        // cannot hold exactly goes as its text.
        const auto f = static_cast<float>(v);
        if (static_cast<double>(f) == v || std::isnan(v)) {
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            PushValue(1, {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)});
            return;
        }
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.17g", v);
        PushString(buf);
        return;
    }
    if (v == std::floor(v) && v >= -2147483648.0 && v <= 2147483647.0 && !(v == 0 && std::signbit(v))) {
        PushInteger(static_cast<int32_t>(v));
        return;
    }
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    const auto hi = static_cast<uint32_t>(bits >> 32), lo = static_cast<uint32_t>(bits);
    // The high word first, each little-endian.
    PushValue(6, {uint8_t(hi), uint8_t(hi >> 8), uint8_t(hi >> 16), uint8_t(hi >> 24), uint8_t(lo), uint8_t(lo >> 8),
                  uint8_t(lo >> 16), uint8_t(lo >> 24)});
}

void ActionWriter::PushBoolean(bool v) { PushValue(5, {uint8_t(v ? 1 : 0)}); }
void ActionWriter::PushNull() { PushValue(2, {}); }
void ActionWriter::PushUndefined() { PushValue(3, {}); }
void ActionWriter::PushRegister(uint8_t r) { PushValue(4, {r}); }

size_t ActionWriter::OpenBlock(uint8_t code, const std::vector<uint8_t>& operands) {
    Op(code, operands);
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
    Op(0x8F, operands);
    const size_t opStart = bytes_.size() - operands.size();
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
    const size_t at = b.sizeAt + 2 * static_cast<size_t>(part);
    bytes_[at] = static_cast<uint8_t>(size);
    bytes_[at + 1] = static_cast<uint8_t>(size >> 8);
    b.partStart = bytes_.size();
}

bool ActionWriter::Finish(std::vector<uint8_t>& out, std::string& error) {
    Flush();
    for (const Fixup& f : fixups_) {
        const size_t target = labels_[f.label];
        const int64_t offset = static_cast<int64_t>(target) - static_cast<int64_t>(f.next);
        if (target == SIZE_MAX || offset < -32768 || offset > 32767) {
            SetError("a branch spans more than 32767 bytes");
            break;
        }
        bytes_[f.at] = static_cast<uint8_t>(offset);
        bytes_[f.at + 1] = static_cast<uint8_t>(static_cast<uint16_t>(offset) >> 8);
    }
    if (!error_.empty()) {
        error = error_;
        return false;
    }
    out = bytes_;
    out.push_back(0);
    return true;
}

} // namespace tarnel::as2::compile

/*
 * Serializes a MovieRow to a flat byte string and back. Writer appends fixed-width little-endian
 * integers, doubles as their raw 64-bit pattern, and strings as a 32-bit length followed by the
 * bytes. Reader consumes the same forms from a string_view and returns false on short input.
 * RowToWire and RowFromWire must visit the fields in exactly the same order, since nothing in the
 * bytes names a field. A 4-byte length goes in front of the whole message; WireLength reads it so
 * a receiver knows how many bytes to wait for before handing the rest to RowFromWire.
 */
#include "index/row_wire.h"

#include <cstdint>
#include <cstring>

namespace tarnel::index {
namespace {

class Writer {
public:
    void U32(uint32_t v) {
        // Bits 8i to 8i+7 go into byte i, lowest byte first, so 0x01020304 is written as 04 03 02
        // 01.
        for (int i = 0; i < 4; ++i) out_ += char(v >> (8 * i));
    }
    void I64(int64_t v) {
        // Shifting an unsigned copy keeps the bit pattern of negative values, so -1 is written as
        // eight 0xFF bytes and reads back as -1.
        const auto u = static_cast<uint64_t>(v);
        for (int i = 0; i < 8; ++i) out_ += char(u >> (8 * i));
    }
    void F64(double v) {
        int64_t bits;
        // memcpy moves the double's bits into the integer unchanged, so the value round-trips
        // exactly, NaN and infinities included.
        std::memcpy(&bits, &v, sizeof bits);
        I64(bits);
    }
    void Str(const std::string& s) {
        U32(static_cast<uint32_t>(s.size()));
        out_ += s;
    }
    std::string& Out() { return out_; }

private:
    std::string out_;
};

class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    bool U32(uint32_t* v) {
        if (in_.size() < 4) return false;
        *v = 0;
        for (int i = 0; i < 4; ++i) *v |= uint32_t(uint8_t(in_[i])) << (8 * i);
        in_.remove_prefix(4);
        return true;
    }
    bool I64(int64_t* v) {
        if (in_.size() < 8) return false;
        uint64_t u = 0;
        for (int i = 0; i < 8; ++i) u |= uint64_t(uint8_t(in_[i])) << (8 * i);
        in_.remove_prefix(8);
        *v = static_cast<int64_t>(u);
        return true;
    }
    bool F64(double* v) {
        int64_t bits;
        if (!I64(&bits)) return false;
        std::memcpy(v, &bits, sizeof bits);
        return true;
    }
    bool Str(std::string* s) {
        uint32_t n;
        // The length is checked against what remains before assign, so a corrupt length cannot
        // read past the end.
        if (!U32(&n) || in_.size() < n) return false;
        s->assign(in_.data(), n);
        in_.remove_prefix(n);
        return true;
    }
    // A count of entries each at least `least` bytes long: a count the rest
    // cannot hold is malformed (and no huge reservation is made for it).
    bool Count(uint32_t* n, size_t least) { return U32(n) && *n <= in_.size() / least; }
    bool Done() const { return in_.empty(); }

private:
    std::string_view in_;
};

} // namespace

std::string RowToWire(const MovieRow& r) {
    Writer w;
    w.U32(0); // the length, filled in at the end
    for (const std::string* s : {&r.path, &r.sha256, &r.source, &r.compression}) w.Str(*s);
    for (int64_t v : {r.fileSize, r.mtime, r.bodySize, r.version, r.width, r.height, r.frameCount, r.asVersion})
        w.I64(v);
    w.F64(r.frameRate);
    w.U32(r.error ? 1 : 0);
    if (r.error) w.Str(*r.error);
    w.U32(static_cast<uint32_t>(r.items.size()));
    for (const ItemRow& i : r.items) {
        w.Str(i.kind), w.I64(i.id), w.Str(i.record), w.Str(i.name), w.I64(i.size), w.Str(i.sha256);
    }
    w.U32(static_cast<uint32_t>(r.scripts.size()));
    for (const ScriptRow& s : r.scripts) {
        w.I64(s.index), w.Str(s.name), w.I64(s.ownerType), w.I64(s.ownerId), w.Str(s.text);
    }
    w.U32(static_cast<uint32_t>(r.calls.size()));
    for (const CallRow& c : r.calls) {
        w.I64(c.script), w.Str(c.function), w.Str(c.argument), w.I64(c.line);
    }
    std::string& out = w.Out();
    // The prefix counts only what follows it, so its own 4 bytes are left out.
    const auto length = static_cast<uint32_t>(out.size() - 4);
    for (int i = 0; i < 4; ++i) out[i] = char(length >> (8 * i));
    return std::move(out);
}

size_t WireLength(std::string_view head) {
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= uint32_t(uint8_t(head[i])) << (8 * i);
    return n;
}

std::optional<MovieRow> RowFromWire(std::string_view bytes) {
    Reader in(bytes);
    MovieRow r;
    for (std::string* s : {&r.path, &r.sha256, &r.source, &r.compression})
        if (!in.Str(s)) return std::nullopt;
    for (int64_t* v :
         {&r.fileSize, &r.mtime, &r.bodySize, &r.version, &r.width, &r.height, &r.frameCount, &r.asVersion})
        if (!in.I64(v)) return std::nullopt;
    uint32_t hasError = 0, n = 0;
    // An error flag other than 0 or 1 marks the message as malformed.
    if (!in.F64(&r.frameRate) || !in.U32(&hasError) || hasError > 1) return std::nullopt;
    if (hasError && !in.Str(&r.error.emplace())) return std::nullopt;
    // An item takes at least 32 bytes: four string lengths of 4 bytes plus id and size at 8 bytes
    // each. With 100 bytes left, more than 3 items are rejected before resize allocates them.
    if (!in.Count(&n, 32)) return std::nullopt;
    r.items.resize(n);
    for (ItemRow& i : r.items)
        if (!in.Str(&i.kind) || !in.I64(&i.id) || !in.Str(&i.record) || !in.Str(&i.name) || !in.I64(&i.size) ||
            !in.Str(&i.sha256))
            return std::nullopt;
    // A script takes at least 8+4+8+8+4 = 32 bytes: three integers and two string lengths.
    if (!in.Count(&n, 32)) return std::nullopt;
    r.scripts.resize(n);
    for (ScriptRow& s : r.scripts)
        if (!in.I64(&s.index) || !in.Str(&s.name) || !in.I64(&s.ownerType) || !in.I64(&s.ownerId) || !in.Str(&s.text))
            return std::nullopt;
    // A call takes at least 8+4+4+8 = 24 bytes: two integers and two string lengths.
    if (!in.Count(&n, 24)) return std::nullopt;
    r.calls.resize(n);
    for (CallRow& c : r.calls)
        if (!in.I64(&c.script) || !in.Str(&c.function) || !in.Str(&c.argument) || !in.I64(&c.line)) return std::nullopt;
    // Bytes left over mean the message does not match this layout, so they are rejected too.
    if (!in.Done()) return std::nullopt;
    return r;
}

} // namespace tarnel::index

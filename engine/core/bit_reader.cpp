/*
 * Decodes SWF body fields from a byte buffer. UB reads bit fields most significant bit first, and
 * SB and FB sign-extend them. The aligned readers first round the position up to a byte, then read
 * little-endian integers, floats, strings and byte runs. Every read checks itself against size_. A
 * short read goes through MarkOverrun, which raises a flag that stays set and parks the position
 * at the end, so later reads come up short as well.
 */
#include "engine/core/bit_reader.h"

#include <bit>
#include <cstring>

namespace tarnel {

uint32_t BitReader::UB(unsigned n) {
    if (n == 0) return 0;
    // Fast path: one 64-bit big-endian window holds any field of up to 32
    // bits. Near the end of a record (most fields of small records) the
    // window is filled with the bytes that are left.
    if (n <= 32 && bitPos_ + n <= uint64_t{size_} * 8) {
        const size_t at = static_cast<size_t>(bitPos_ >> 3);
        uint64_t w = 0;
        // With 8 or more bytes left, the window is loaded and byte-swapped to big-endian so the
        // next bits sit at the top. With fewer, the bytes that remain are packed in from the top,
        // and the missing low bytes stay zero.
        if (size_ - at >= 8) {
            std::memcpy(&w, data_ + at, 8);
            if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
        } else {
            for (size_t i = at; i < size_; ++i) w |= uint64_t{data_[i]} << (56 - 8 * (i - at));
        }
        // Shifting drops the 0 to 7 bits already consumed in this byte, and n + 7 never exceeds
        // 64. Example: bitPos_ 13, n 5 gives at 1, a shift of 5 and w >> 59, which are bits 13 to
        // 17.
        w <<= (bitPos_ & 7);
        bitPos_ += n;
        return static_cast<uint32_t>(w >> (64 - n));
    }
    uint32_t value = 0;
    const uint64_t end = size_ * 8;
    while (n > 0) {
        if (bitPos_ >= end) {
            // Out of bits, the missing low bits become zeros. Example: one byte, bitPos_ 4 and n 6
            // take the byte's low 4 bits, then shift them up by 2 before marking the overrun.
            value <<= (n >= 32 ? 0 : n);
            MarkOverrun();
            return value;
        }
        const unsigned bitInByte = static_cast<unsigned>(bitPos_ & 7);
        const unsigned avail = 8 - bitInByte;
        const unsigned take = n < avail ? n : avail;
        const uint8_t byte = data_[bitPos_ >> 3];
        const uint32_t bits = (byte >> (avail - take)) & ((1u << take) - 1u);
        value = (take >= 32 ? 0 : (value << take)) | bits;
        bitPos_ += take;
        n -= take;
    }
    return value;
}

int32_t BitReader::SB(unsigned n) {
    uint32_t v = UB(n);
    // A set bit n-1 fills every higher bit with ones; a 32-bit value is already full width and
    // needs no extension.
    if (n > 1 && n < 32 && (v & (1u << (n - 1)))) v |= ~((1u << n) - 1u);
    return static_cast<int32_t>(v);
}

int32_t BitReader::FB(unsigned n) {
    uint32_t v = UB(n);
    if (n >= 1 && n < 32 && (v & (1u << (n - 1)))) v |= ~((1u << n) - 1u);
    return static_cast<int32_t>(v);
}

bool BitReader::Need(size_t bytes) {
    Align();
    if (overrun_ && bitPos_ >= size_ * 8 && bytes > 0) {
        MarkOverrun();
        return false;
    }
    if (bytes > Remaining()) {
        MarkOverrun();
        return false;
    }
    return true;
}

uint8_t BitReader::UI8() {
    if (!Need(1)) return 0;
    uint8_t v = data_[BytePos()];
    bitPos_ += 8;
    return v;
}

uint16_t BitReader::UI16() {
    if (!Need(2)) return 0;
    const uint8_t* p = data_ + BytePos();
    bitPos_ += 16;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// This uses three single-byte reads. With two bytes left, the first two are kept and the top byte
// is 0, whereas UI16 and UI32 return 0 whole when short.
uint32_t BitReader::UI24() {
    uint32_t a = UI8(), b = UI8(), c = UI8();
    return a | (b << 8) | (c << 16);
}

uint32_t BitReader::UI32() {
    if (!Need(4)) return 0;
    const uint8_t* p = data_ + BytePos();
    bitPos_ += 32;
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

uint32_t BitReader::EncodedU32() {
    uint32_t value = 0;
    for (int i = 0; i < 5; ++i) {
        uint8_t b = UI8();
        // Each group adds seven bits, lowest first: 0x96 0x01 gives 0x16 | 1 << 7 = 150. A fifth
        // group is shifted by 28, so only its low 4 bits fit.
        value |= static_cast<uint32_t>(b & 0x7f) << (7 * i);
        if (!(b & 0x80) || overrun_) break;
    }
    return value;
}

float BitReader::Float32() {
    uint32_t bits = UI32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

double BitReader::Double64() {
    // The low word is read first, matching BitWriter::Double64.
    uint64_t lo = UI32(), hi = UI32();
    uint64_t bits = lo | (hi << 32);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

std::vector<uint8_t> BitReader::Bytes(size_t count) {
    Align();
    size_t avail = Remaining();
    // A request longer than what is left returns the remaining bytes and raises the flag.
    size_t take = count < avail ? count : avail;
    std::vector<uint8_t> out(data_ + BytePos(), data_ + BytePos() + take);
    bitPos_ += uint64_t{take} * 8;
    if (take < count) MarkOverrun();
    return out;
}

std::string BitReader::String() {
    Align();
    size_t start = BytePos();
    const void* nul = start < size_ ? std::memchr(data_ + start, 0, size_ - start) : nullptr;
    // Without a terminator, the rest of the buffer is returned and the flag is raised.
    if (!nul) {
        std::string s(reinterpret_cast<const char*>(data_) + start, size_ - start);
        MarkOverrun();
        return s;
    }
    size_t len = static_cast<const uint8_t*>(nul) - (data_ + start);
    std::string s(reinterpret_cast<const char*>(data_) + start, len);
    bitPos_ += uint64_t{len + 1} * 8;
    return s;
}

void BitReader::Skip(size_t count) {
    Align();
    // A skip that does not fit moves to the end with the flag set, never partway.
    if (count > Remaining()) {
        MarkOverrun();
        return;
    }
    bitPos_ += uint64_t{count} * 8;
}

void BitReader::BoundedSkipBits(uint64_t bits) {
    const uint64_t end = size_ * 8;
    // The position is clamped to the end without raising the flag. Comparing against end - bitPos_
    // keeps bitPos_ + bits from overflowing.
    bitPos_ = (bits > end - bitPos_) ? end : bitPos_ + bits;
}

void BitReader::SeekByte(size_t pos) {
    // A pos equal to size_ is accepted and leaves the reader at its end.
    if (pos > size_) {
        MarkOverrun();
        return;
    }
    bitPos_ = uint64_t{pos} * 8;
}

} // namespace tarnel

#pragma once
// Bit-level reader over an in-memory movie body. Every structure of a SWF body
// is read through one of these. No read ever leaves the buffer: a read that
// would run past the end yields zeros for the missing bits, parks the position
// at the end and raises the overrun flag, which callers check once after
// reading a structure.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarnel {

class BitReader {
public:
    BitReader() = default;
    BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // Unsigned n-bit value, most significant bit first (n = 0 yields 0).
    // For n above 32 only the last 32 bits read are kept.
    uint32_t UB(unsigned n);
    // Sign-extended from bit n-1 when n > 1; a 1-bit SB yields 0 or 1.
    int32_t SB(unsigned n);
    // Sign-extended for every n (a 1-bit FB yields 0 or -1): raw 16.16 value.
    int32_t FB(unsigned n);

    void Align() {
        bitPos_ = (bitPos_ + 7) & ~uint64_t{7};
        if (bitPos_ > size_ * 8) MarkOverrun();
    }

    // Aligned little-endian reads; each advances past what it read.
    uint8_t UI8();
    uint16_t UI16();
    uint32_t UI24();
    uint32_t UI32();
    int16_t SI16() { return static_cast<int16_t>(UI16()); }
    int32_t SI32() { return static_cast<int32_t>(UI32()); }
    // 1 to 5 bytes, 7 bits each, least significant group first.
    uint32_t EncodedU32();
    float Float32();
    double Double64();

    std::vector<uint8_t> Bytes(size_t count);
    // NUL-terminated string; the terminator is consumed, not returned.
    std::string String();
    void Skip(size_t count);
    // Advances, but never beyond the last bit of the buffer.
    void BoundedSkipBits(uint64_t bits);

    size_t BytePos() const { return static_cast<size_t>(bitPos_ >> 3); }
    uint64_t BitPos() const { return bitPos_; }
    void SeekByte(size_t pos);
    size_t Size() const { return size_; }
    size_t Remaining() const { return size_ - BytePos(); }
    const uint8_t* Data() const { return data_; }
    bool AtEnd() const { return bitPos_ >= size_ * 8; }

    bool Overrun() const { return overrun_; }
    void ClearOverrun() { overrun_ = false; }

private:
    void MarkOverrun() {
        overrun_ = true;
        bitPos_ = size_ * 8;
    }
    bool Need(size_t bytes);

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    uint64_t bitPos_ = 0;
    bool overrun_ = false;
};

} // namespace tarnel

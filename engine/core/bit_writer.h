#pragma once
// Bit-level writer that mirrors BitReader. Bits are ORed into a zeroed,
// growable buffer; Align pads with zero bits.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tarnel {

class BitWriter {
public:
    BitWriter() = default;
    explicit BitWriter(size_t reserve) { buf_.reserve(reserve); }

    void UB(uint32_t value, unsigned n);
    void SB(int32_t value, unsigned n) { UB(static_cast<uint32_t>(value), n); }
    void FB(int32_t value, unsigned n) { UB(static_cast<uint32_t>(value), n); }
    void Align() {
        bitPos_ = (bitPos_ + 7) & ~uint64_t{7};
        Grow();
    }

    void UI8(uint8_t v);
    void UI16(uint16_t v);
    void UI24(uint32_t v);
    void UI32(uint32_t v);
    void SI16(int16_t v) { UI16(static_cast<uint16_t>(v)); }
    void SI32(int32_t v) { UI32(static_cast<uint32_t>(v)); }
    void EncodedU32(uint32_t v);
    void Float32(float v);
    void Double64(double v);
    void Bytes(const uint8_t* data, size_t n);
    void Bytes(const std::vector<uint8_t>& v) { Bytes(v.data(), v.size()); }
    // Writes the characters and a NUL terminator.
    void String(std::string_view s);

    // Overwrites an already written UI32 at a byte position (length back-patching).
    void PatchUI32(size_t bytePos, uint32_t v);

    size_t BytePos() const { return static_cast<size_t>((bitPos_ + 7) >> 3); }
    // The bytes written so far (a partial last byte is included, zero-padded).
    const std::vector<uint8_t>& Buffer() {
        Grow();
        buf_.resize(BytePos());
        return buf_;
    }
    std::vector<uint8_t> Take() {
        Buffer();
        return std::move(buf_);
    }

private:
    void Grow() {
        size_t need = BytePos();
        if (buf_.size() < need) buf_.resize(need, 0);
    }
    std::vector<uint8_t> buf_;
    uint64_t bitPos_ = 0;
};

} // namespace tarnel

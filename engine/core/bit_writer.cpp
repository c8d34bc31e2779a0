/*
 * Encodes fields the way BitReader decodes them. UB first grows the zero-filled buffer to cover
 * the new bits, then ORs each set bit in, most significant first. The byte writers align before
 * appending little-endian bytes.
 */
#include "engine/core/bit_writer.h"

#include <cstring>

namespace tarnel {

void BitWriter::UB(uint32_t value, unsigned n) {
    if (n == 0) return;
    bitPos_ += n;
    Grow();
    uint64_t pos = bitPos_ - n;
    for (unsigned i = n; i > 0; --i, ++pos) {
        // In a field wider than 32 bits, the bits above 32 are written as zeros.
        unsigned bit = (i - 1) < 32 ? ((value >> (i - 1)) & 1u) : 0u;
        if (bit) buf_[pos >> 3] |= static_cast<uint8_t>(0x80u >> (pos & 7));
    }
}

void BitWriter::UI8(uint8_t v) {
    Align();
    buf_.push_back(v);
    bitPos_ += 8;
}

void BitWriter::UI16(uint16_t v) {
    UI8(static_cast<uint8_t>(v));
    UI8(static_cast<uint8_t>(v >> 8));
}

void BitWriter::UI24(uint32_t v) {
    UI8(static_cast<uint8_t>(v));
    UI8(static_cast<uint8_t>(v >> 8));
    UI8(static_cast<uint8_t>(v >> 16));
}

void BitWriter::UI32(uint32_t v) {
    UI16(static_cast<uint16_t>(v));
    UI16(static_cast<uint16_t>(v >> 16));
}

void BitWriter::EncodedU32(uint32_t v) {
    // Each byte carries seven bits, and the high bit marks that more follow. So 150 writes 0x96
    // 0x01, and 0 still writes a single 0x00.
    do {
        uint8_t b = v & 0x7f;
        v >>= 7;
        UI8(v ? (b | 0x80) : b);
    } while (v);
}

void BitWriter::Float32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    UI32(bits);
}

void BitWriter::Double64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    UI32(static_cast<uint32_t>(bits));
    UI32(static_cast<uint32_t>(bits >> 32));
}

void BitWriter::Bytes(const uint8_t* data, size_t n) {
    Align();
    if (n) buf_.insert(buf_.end(), data, data + n);
    bitPos_ += uint64_t{n} * 8;
}

void BitWriter::String(std::string_view s) {
    Bytes(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    UI8(0);
}

void BitWriter::PatchUI32(size_t bytePos, uint32_t v) {
    // A position whose four bytes are not written yet is left alone without any error.
    if (bytePos + 4 > buf_.size()) return;
    for (int i = 0; i < 4; ++i) buf_[bytePos + i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace tarnel

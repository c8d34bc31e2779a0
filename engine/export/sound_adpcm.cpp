/*
 * Decodes SWF ADPCM into 16-bit samples. MsbBits reads the data most significant bit first and
 * reports how many bits are left. DecodeSwfAdpcm checks that count before each packet header and
 * before each frame, so it stops at the last whole frame. Each channel keeps a ChannelState that a
 * packet header resets and every code updates, through kStepTable and the index-move table chosen
 * by the stream's code size.
 */
#include "engine/export/sound_adpcm.h"

#include <algorithm>

namespace tarnel {
namespace {

// Step sizes, indexed by a channel's step index, which the decoder keeps within 0 to 88, the
// table's last entry.
constexpr int16_t kStepTable[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767,
};

// Index moves by code size, indexed by the code's magnitude bits.
constexpr int8_t kIndex2[] = {-1, 2};
constexpr int8_t kIndex3[] = {-1, -1, 2, 4};
constexpr int8_t kIndex4[] = {-1, -1, -1, -1, 2, 4, 6, 8};
constexpr int8_t kIndex5[] = {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16};
// Chosen by code size minus 2 (2 to 5 bits), so each table has one entry per value of the code's
// magnitude bits: 2 entries for 2-bit codes, 16 for 5-bit codes.
constexpr const int8_t* kIndexTables[] = {kIndex2, kIndex3, kIndex4, kIndex5};

// A packet header opens frame 0 and every 4096th frame after it (4096, 8192, ...).
constexpr uint32_t kPacketFrames = 4096;

// Most-significant-bit-first reader that never leaves its buffer.
class MsbBits {
public:
    // The size is counted in bits, so a 3-byte buffer gives 24. The pointer is borrowed, so the
    // data must outlive the reader.
    MsbBits(const uint8_t* data, size_t size) : data_(data), bits_(uint64_t(size) * 8) {}
    uint64_t Left() const { return bits_ - pos_; }
    // Callers check Left() first.
    uint32_t Read(unsigned n) {
        uint32_t v = 0;
        // Bit pos_ sits in byte pos_ / 8 at bit 7 - pos_ % 8, so bit 0 of the stream is the top
        // bit of byte 0. The bits build v most significant first, so n must be at most 32.
        for (unsigned i = 0; i < n; ++i, ++pos_) v = v << 1 | ((data_[pos_ >> 3] >> (7 - (pos_ & 7))) & 1u);
        return v;
    }

private:
    const uint8_t* data_;
    uint64_t bits_;
    uint64_t pos_ = 0;
};

// Running state of one channel: the last decoded sample, held within int16 range after each code,
// and the step index into kStepTable.
struct ChannelState {
    int32_t sample = 0;
    int32_t index = 0;
};

} // namespace

// Decodes frames in order until maxFrames is reached or the data runs out. Each frame appends one
// sample per channel, so the output always holds whole frames.
std::vector<int16_t> DecodeSwfAdpcm(const uint8_t* data, size_t size, unsigned channels, uint32_t maxFrames) {
    std::vector<int16_t> out;
    // Null or empty data, and any channel count other than 1 or 2, give an empty vector.
    if (!data || size == 0 || channels < 1 || channels > 2) return out;
    MsbBits in(data, size);
    // The 2-bit field gives 0 to 3, so bits is 2 to 5 and bits - 2 always indexes kIndexTables.
    const unsigned bits = in.Read(2) + 2;
    const int8_t* indexMove = kIndexTables[bits - 2];
    // The top bit of a code is its sign and the other bits are its magnitude; for 4-bit codes
    // signBit is 8 and magnitudeMask is 7.
    const uint32_t signBit = 1u << (bits - 1);
    const uint32_t magnitudeMask = signBit - 1;

    // Never reserve more than the data can hold (the header's count may lie).
    const uint64_t possible = in.Left() / (uint64_t(bits) * channels) + 1;
    // The reservation only sizes the buffer; the loop still stops by maxFrames and by the bits
    // left.
    out.reserve(size_t(std::min<uint64_t>(maxFrames, possible)) * channels);

    ChannelState state[2];
    for (uint32_t frame = 0; frame < maxFrames; ++frame) {
        if (frame % kPacketFrames == 0) {
            // A header needs 16 + 6 = 22 bits per channel; if fewer are left, decoding ends.
            if (in.Left() < 22ull * channels) break;
            for (unsigned c = 0; c < channels; ++c) {
                // Casting through int16_t sign-extends the 16 bits, so 0xFFFF starts the channel
                // at -1.
                state[c].sample = static_cast<int16_t>(in.Read(16));
                // Six bits give an index of 0 to 63, within the step table.
                state[c].index = static_cast<int32_t>(in.Read(6));
                // The header's sample is itself the packet's first frame, so no code is read for
                // that frame.
                out.push_back(static_cast<int16_t>(state[c].sample));
            }
            continue;
        }
        // A frame whose codes are not all present is dropped whole.
        if (in.Left() < uint64_t(bits) * channels) break;
        for (unsigned c = 0; c < channels; ++c) {
            ChannelState& s = state[c];
            const uint32_t code = in.Read(bits);
            const int32_t step = kStepTable[std::min(s.index, 88)];
            const uint32_t magnitude = code & magnitudeMask;
            // Worked example, 4-bit code 0b1011 with step 16: magnitude 3 (binary 011) adds
            // step>>1 = 8 and step>>2 = 4, and the final term adds step>>3 = 2, so delta is 14.
            // The sign bit then lowers the sample by 14, and kIndex4[3] moves the index by -1.
            int32_t delta = 0;
            for (unsigned k = 0; k + 1 < bits; ++k)
                if (magnitude & (1u << (bits - 2 - k))) delta += step >> k;
            // Every code adds this smallest term, step >> (bits - 1), so a zero magnitude still
            // moves the sample.
            delta += step >> (bits - 1);
            s.sample += (code & signBit) ? -delta : delta;
            // The index moves by the magnitude's table entry and is clamped to 0..88 before the
            // next code looks up its step.
            s.index = std::clamp(s.index + indexMove[magnitude], 0, 88);
            // Clamping after the add keeps the running sample within int16 range, so the cast
            // below loses nothing.
            s.sample = std::clamp(s.sample, -32768, 32767);
            out.push_back(static_cast<int16_t>(s.sample));
        }
    }
    return out;
}

} // namespace tarnel

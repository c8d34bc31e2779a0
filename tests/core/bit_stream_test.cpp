// BitReader and BitWriter: bit order, sign rules, aligned reads, and that no
// read ever leaves the buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/bit_reader.h"
#include "engine/core/bit_writer.h"

namespace tarnel {
namespace {

using Bytes = std::vector<uint8_t>;

// UB is unsigned and SB sign-extends from the top bit, while FB gives a 16.16 fixed-point value as
// its raw integer; a single set bit is 1 for SB but -1 for FB.
enum class Op { UB, SB, FB };

struct BitCase {
    const char* name;
    Bytes data;
    Op op;
    unsigned skipBits; // read and dropped first
    // Width of the field under test.
    unsigned n;
    int64_t expected;
    // Bit position after the skip and the read, so skipBits + n in every case.
    uint64_t bitPosAfter;
};

class BitFieldRead : public ::testing::TestWithParam<BitCase> {};

// The skip also goes through UB, so most cases start the read off a byte boundary.
TEST_P(BitFieldRead, ReadsValueAndAdvances) {
    const BitCase& c = GetParam();
    BitReader r(c.data.data(), c.data.size());
    r.UB(c.skipBits);
    int64_t got = 0;
    switch (c.op) {
        case Op::UB: got = r.UB(c.n); break;
        case Op::SB: got = r.SB(c.n); break;
        case Op::FB: got = r.FB(c.n); break;
    }
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(r.BitPos(), c.bitPosAfter);
    // No case reads past its buffer, so the flag must stay clear.
    EXPECT_FALSE(r.Overrun());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BitFieldRead,
    ::testing::Values(
        BitCase{"ub_zero_bits_reads_nothing", {0xFF}, Op::UB, 0, 0, 0, 0},
        BitCase{"ub_msb_first", {0xA5}, Op::UB, 0, 1, 1, 1}, BitCase{"ub_inside_byte", {0xA5}, Op::UB, 1, 3, 2, 4},
        BitCase{"ub_low_nibble", {0xA5}, Op::UB, 4, 4, 5, 8},
        BitCase{"ub_across_bytes", {0x12, 0x34}, Op::UB, 0, 12, 0x123, 12},
        BitCase{"ub_across_three_bytes_unaligned", {0x0F, 0xFF, 0xF0}, Op::UB, 4, 16, 0xFFFF, 20},
        BitCase{"ub_32", {0xDE, 0xAD, 0xBE, 0xEF}, Op::UB, 0, 32, 0xDEADBEEF, 32},
        BitCase{"ub_above_32_keeps_last_32", {0x80, 0xDE, 0xAD, 0xBE, 0xEF}, Op::UB, 0, 40, 0xDEADBEEF, 40},
        BitCase{"sb_one_set_bit_is_one", {0x80}, Op::SB, 0, 1, 1, 1},
        BitCase{"sb_one_clear_bit_is_zero", {0x00}, Op::SB, 0, 1, 0, 1},
        BitCase{"sb_two_bits_minus_one", {0xC0}, Op::SB, 0, 2, -1, 2},
        BitCase{"sb_negative", {0x80}, Op::SB, 0, 4, -8, 4}, BitCase{"sb_positive", {0x70}, Op::SB, 0, 4, 7, 4},
        BitCase{"sb_15_bits", {0xFF, 0xFE}, Op::SB, 0, 15, -1, 15},
        BitCase{"sb_32_bits", {0xFF, 0xFF, 0xFF, 0xFE}, Op::SB, 0, 32, -2, 32},
        BitCase{"sb_31_bits_min", {0x80, 0x00, 0x00, 0x00}, Op::SB, 0, 31, -(int64_t{1} << 30), 31},
        BitCase{"fb_one_set_bit_is_minus_one", {0x80}, Op::FB, 0, 1, -1, 1},
        BitCase{"fb_one_clear_bit_is_zero", {0x00}, Op::FB, 0, 1, 0, 1},
        BitCase{"fb_18_bits_one_point_zero", {0x40, 0x00, 0x00}, Op::FB, 0, 18, 0x10000, 18},
        BitCase{"fb_negative_one_point_zero", {0x80, 0x00, 0x00}, Op::FB, 0, 17, -65536, 17},
        BitCase{"fb_zero_bits", {0xFF}, Op::FB, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// UB(3) takes 111 = 7 from 0xFF; UI16 then starts at byte 1 and reads 34 12 low byte first.
TEST(BitReaderAligned, ReadsLittleEndianAfterAligning) {
    const Bytes d = {0xFF, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xAA, 0xBB, 0xCC};
    BitReader r(d.data(), d.size());
    EXPECT_EQ(r.UB(3), 7u);
    EXPECT_EQ(r.UI16(), 0x1234); // skips the rest of byte 0
    EXPECT_EQ(r.UI32(), 0x12345678u);
    // UI24 takes the last three bytes, AA BB CC, as 0xCCBBAA and leaves the reader at the end.
    EXPECT_EQ(r.UI24(), 0xCCBBAAu);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_FALSE(r.Overrun());
}

// Repeating Align changes nothing; it moves only when part of a byte is consumed.
TEST(BitReaderAligned, AlignMovesOnlyWhenInsideAByte) {
    const Bytes d = {0, 0, 0};
    BitReader r(d.data(), d.size());
    r.Align();
    EXPECT_EQ(r.BitPos(), 0u);
    r.UB(1);
    r.Align();
    EXPECT_EQ(r.BitPos(), 8u);
    r.Align();
    EXPECT_EQ(r.BitPos(), 8u);
}

// Seven bits per byte, low group first, with the high bit meaning another byte follows. For
// example, E5 8E 26 gives 0x65 + 0x0E·128 + 0x26·16384 = 101 + 1792 + 622592 = 624485.
TEST(BitReaderAligned, EncodedU32) {
    struct C {
        Bytes d;
        uint32_t v;
        size_t used;
    };
    const C cases[] = {
        {{0x00}, 0, 1},
        {{0x7F}, 127, 1},
        {{0x80, 0x01}, 128, 2},
        {{0xE5, 0x8E, 0x26}, 624485, 3},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, 0xFFFFFFFFu, 5},
        // Never more than five bytes, even when the fifth says "more".
        {{0x81, 0x80, 0x80, 0x80, 0x80, 0x01}, 1, 5},
    };
    for (const C& c : cases) {
        BitReader r(c.d.data(), c.d.size());
        EXPECT_EQ(r.EncodedU32(), c.v);
        // used counts the bytes consumed; the last case stops at five bytes and leaves the sixth
        // unread without raising the flag.
        EXPECT_EQ(r.BytePos(), c.used);
        EXPECT_FALSE(r.Overrun());
    }
}

// String consumes the NUL, so the position after "ab" is 3, not 2.
TEST(BitReaderAligned, BytesStringAndSkip) {
    const Bytes d = {'a', 'b', 0, 'c', 1, 2, 3, 4, 5};
    BitReader r(d.data(), d.size());
    EXPECT_EQ(r.String(), "ab");
    EXPECT_EQ(r.BytePos(), 3u);
    r.Skip(1);
    EXPECT_EQ(r.Bytes(3), (Bytes{1, 2, 3}));
    EXPECT_EQ(r.UI8(), 4);
    EXPECT_FALSE(r.Overrun());
}

// Reads that would leave the buffer keep what exists, park at the end and
// raise the flag; the buffer is exactly sized so ASan sees any stray read.
TEST(BitReaderOverrun, ReadsPastTheEndRaiseTheFlag) {
    // Each case makes one read that cannot fit, then gets the same checks.
    struct C {
        const char* name;
        Bytes d;
        std::function<void(BitReader&)> read;
    };
    // UB(20) over two bytes keeps the 16 bits it got in the high places and zeros for the missing
    // four, giving 0xFFFF0. Bytes returns what is left, and String without a NUL returns the rest.
    const C cases[] = {
        {"ub_past_end_keeps_read_bits_high", {0xFF, 0xFF}, [](BitReader& r) { EXPECT_EQ(r.UB(20), 0xFFFF0u); }},
        {"ui8_empty", {}, [](BitReader& r) { EXPECT_EQ(r.UI8(), 0); }},
        {"ui16_one_byte", {0x12}, [](BitReader& r) { EXPECT_EQ(r.UI16(), 0); }},
        {"ui32_three_bytes", {1, 2, 3}, [](BitReader& r) { EXPECT_EQ(r.UI32(), 0u); }},
        {"ui24_two_bytes", {1, 2}, [](BitReader& r) { r.UI24(); }},
        {"encoded_u32_unterminated", {0x80, 0x80}, [](BitReader& r) { r.EncodedU32(); }},
        {"bytes_more_than_left",
         {1, 2, 3, 4},
         [](BitReader& r) {
             EXPECT_EQ(r.Bytes(10), (Bytes{1, 2, 3, 4}));
         }},
        {"string_without_nul", {'a', 'b'}, [](BitReader& r) { EXPECT_EQ(r.String(), "ab"); }},
        {"skip_past_end", {1, 2}, [](BitReader& r) { r.Skip(3); }},
        {"seek_past_end", {1, 2}, [](BitReader& r) { r.SeekByte(3); }},
        {"double_short", {1, 2, 3, 4, 5}, [](BitReader& r) { r.Double64(); }},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.name);
        auto heap = std::make_unique<uint8_t[]>(c.d.size());
        std::copy(c.d.begin(), c.d.end(), heap.get());
        BitReader r(heap.get(), c.d.size());
        c.read(r);
        EXPECT_TRUE(r.Overrun());
        // Every failed read leaves the position at the buffer's end, counted in bits.
        EXPECT_EQ(r.BitPos(), c.d.size() * 8);
        // Further reads stay at the end and yield nothing.
        EXPECT_EQ(r.UB(8), 0u);
        EXPECT_EQ(r.UI32(), 0u);
        EXPECT_EQ(r.BitPos(), c.d.size() * 8);
    }
}

// Reading exactly up to the end is no overrun, and neither is a zero-width read made there.
TEST(BitReaderOverrun, ExactFitDoesNotRaiseTheFlag) {
    const Bytes d = {1, 2, 3, 4};
    BitReader r(d.data(), d.size());
    r.UI32();
    EXPECT_FALSE(r.Overrun());
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(r.UB(0), 0u);
    EXPECT_FALSE(r.Overrun());
}

// BoundedSkipBits clamps instead of flagging: 5 bits fit, and the all-ones count stops at 24, the
// buffer's end, without wrapping around.
TEST(BitReaderOverrun, BoundedSkipClampsWithoutTheFlag) {
    const Bytes d = {1, 2, 3};
    BitReader r(d.data(), d.size());
    r.BoundedSkipBits(5);
    EXPECT_EQ(r.BitPos(), 5u);
    r.BoundedSkipBits(~uint64_t{0});
    EXPECT_EQ(r.BitPos(), 24u);
    EXPECT_FALSE(r.Overrun());
}

// Any mix of operations on small buffers stays inside them (ASan checks the
// "inside"; the test checks the position).
TEST(BitReaderOverrun, RandomOperationMixesStayInside) {
    // A fixed seed makes every run pick the same mix, so a failure repeats.
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        // Sizes 0 to 8 include the empty buffer.
        const size_t size = rng() % 9;
        auto heap = std::make_unique<uint8_t[]>(size);
        for (size_t i = 0; i < size; ++i) heap[i] = static_cast<uint8_t>(rng());
        BitReader r(heap.get(), size);
        for (int k = 0; k < 12; ++k) {
            // Widths up to 39 and 32 go beyond the 32-bit fields, and seeks and skips can reach
            // past the end, so the clamping paths are hit.
            switch (rng() % 12) {
                case 0: r.UB(rng() % 40); break;
                case 1: r.SB(rng() % 33); break;
                case 2: r.FB(rng() % 33); break;
                case 3: r.UI8(); break;
                case 4: r.UI16(); break;
                case 5: r.UI32(); break;
                case 6: r.EncodedU32(); break;
                case 7: r.Bytes(rng() % 6); break;
                case 8: r.String(); break;
                case 9: r.Skip(rng() % 4); break;
                case 10: r.SeekByte(rng() % 10); break;
                case 11: r.BoundedSkipBits(rng() % 80); break;
            }
            // The check runs after each step, so the first step that leaves the buffer is the one
            // that fails.
            ASSERT_LE(r.BitPos(), size * 8);
        }
    }
}

// Bits 1, 0 and 101 fill the top five bits of a byte, giving 10101000 = 0xA8 with the rest zeros.
TEST(BitWriter, WritesMsbFirstAndPadsWithZeros) {
    BitWriter w;
    w.UB(1, 1);
    w.UB(0, 1);
    w.UB(0x5, 3); // 101
    EXPECT_EQ(w.Buffer(), (Bytes{0xA8}));
    // Align pads the partial byte so that UI16 starts on a fresh byte, low byte first.
    w.Align();
    w.UI16(0x1234);
    EXPECT_EQ(w.Take(), (Bytes{0xA8, 0x34, 0x12}));
}

// Only the low n bits land: 0xFF in 4 bits is 1111 and -1 in 4 bits is 1111, giving 0xFF; 0xF0 in
// 4 bits is 0000 and 3 is 0011, giving 0x03.
TEST(BitWriter, KeepsOnlyTheLowBitsOfAValue) {
    BitWriter w;
    w.UB(0xFF, 4);
    w.SB(-1, 4);
    EXPECT_EQ(w.Take(), (Bytes{0xFF}));
    BitWriter w2;
    w2.UB(0xF0, 4);
    w2.UB(0x3, 4);
    EXPECT_EQ(w2.Take(), (Bytes{0x03}));
}

// Each aligned write first closes the partial byte with zeros: the single bit 1 gives 0x80, and
// the two bits 01 give 0x40.
TEST(BitWriter, AlignedWritesStartOnTheNextByte) {
    BitWriter w;
    w.UB(1, 1);
    w.UI8(0x42);
    w.UB(1, 2);
    w.UI32(0x01020304);
    w.UB(1, 1);
    w.Bytes(Bytes{9, 9});
    w.UB(1, 1);
    w.String("hi");
    EXPECT_EQ(w.Take(), (Bytes{0x80, 0x42, 0x40, 4, 3, 2, 1, 0x80, 9, 9, 0x80, 'h', 'i', 0}));
}

// PatchUI32 at 3 would need bytes 3 to 6 of a 5-byte buffer, so it writes none of them rather than
// part of the value.
TEST(BitWriter, PatchUI32OverwritesInPlaceOnlyInsideTheBuffer) {
    BitWriter w;
    w.UI32(0);
    w.UI8(7);
    w.PatchUI32(0, 0xAABBCCDD);
    w.PatchUI32(3, 1); // would reach past the end: ignored
    EXPECT_EQ(w.Take(), (Bytes{0xDD, 0xCC, 0xBB, 0xAA, 7}));
}

// Whatever the writer writes, the reader reads back the same.
TEST(BitRoundTrip, MixedFieldsReadBackAsWritten) {
    enum K { kUB, kSB, kFB, kUI8, kUI16, kUI24, kUI32, kEnc, kF32, kD64, kAlign };
    struct F {
        K k;
        int64_t v;
        unsigned n;
    };
    // The fields sit at the limits: one-bit signed and fixed values, 32-bit extremes, and
    // byte-aligned fields after odd bit counts to force padding. n is unused for the byte-aligned
    // kinds.
    const F fields[] = {
        {kUB, 0, 0},           {kUB, 1, 1},          {kUB, 17, 5},          {kSB, -1, 2},
        {kSB, -33, 7},         {kSB, 1, 1},          {kFB, -1, 1},          {kFB, -65536, 17},
        {kFB, 0x7FFFFFFF, 32}, {kSB, INT32_MIN, 32}, {kUB, 0xFFFFFFFF, 32}, {kUI8, 0xFE, 0},
        {kUB, 3, 3},           {kUI16, 0xBEEF, 0},   {kUI24, 0xABCDEF, 0},  {kUI32, 0xFFFFFFFE, 0},
        {kEnc, 0, 0},          {kEnc, 128, 0},       {kEnc, 0xFFFFFFFF, 0}, {kUB, 1, 1},
        {kF32, 0, 0},          {kD64, 0, 0},         {kUB, 0x2AAAA, 18},    {kAlign, 0, 0},
        {kUB, 1, 1},
    };
    BitWriter w;
    for (const F& f : fields) {
        switch (f.k) {
            case kUB: w.UB(static_cast<uint32_t>(f.v), f.n); break;
            case kSB: w.SB(static_cast<int32_t>(f.v), f.n); break;
            case kFB: w.FB(static_cast<int32_t>(f.v), f.n); break;
            case kUI8: w.UI8(static_cast<uint8_t>(f.v)); break;
            case kUI16: w.UI16(static_cast<uint16_t>(f.v)); break;
            case kUI24: w.UI24(static_cast<uint32_t>(f.v)); break;
            case kUI32: w.UI32(static_cast<uint32_t>(f.v)); break;
            case kEnc: w.EncodedU32(static_cast<uint32_t>(f.v)); break;
            // The float and double fields ignore v and use fixed values, which are compared
            // exactly below.
            case kF32: w.Float32(-1.25f); break;
            case kD64: w.Double64(3.5e-300); break;
            case kAlign: w.Align(); break;
        }
    }
    const Bytes bytes = w.Take();
    BitReader r(bytes.data(), bytes.size());
    // The reader must repeat the same sequence of calls, aligns included, while its byte-aligned
    // reads skip the writer's padding on their own.
    for (const F& f : fields) {
        switch (f.k) {
            case kUB: EXPECT_EQ(r.UB(f.n), static_cast<uint32_t>(f.v)); break;
            case kSB: EXPECT_EQ(r.SB(f.n), f.v); break;
            case kFB: EXPECT_EQ(r.FB(f.n), f.v); break;
            case kUI8: EXPECT_EQ(r.UI8(), f.v); break;
            case kUI16: EXPECT_EQ(r.UI16(), f.v); break;
            case kUI24: EXPECT_EQ(r.UI24(), f.v); break;
            case kUI32: EXPECT_EQ(r.UI32(), f.v); break;
            case kEnc: EXPECT_EQ(r.EncodedU32(), f.v); break;
            case kF32: EXPECT_EQ(r.Float32(), -1.25f); break;
            case kD64: EXPECT_EQ(r.Double64(), 3.5e-300); break;
            case kAlign: r.Align(); break;
        }
    }
    EXPECT_FALSE(r.Overrun());
    // The last field is a single bit, so the reader ends mid-byte; aligning steps over the
    // writer's padding before AtEnd.
    r.Align();
    EXPECT_TRUE(r.AtEnd());
}

} // namespace
} // namespace tarnel

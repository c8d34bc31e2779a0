// Record headers in both directions: the short/long form rule and reading
// headers that are cut.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/bit_reader.h"
#include "engine/core/bit_writer.h"
#include "engine/core/tag_record.h"

namespace tarnel {
namespace {

using Bytes = std::vector<uint8_t>;

// One header case: the little-endian bytes WriteTagHeader must produce. The name becomes the
// test's suffix.
struct WriteCase {
    const char* name;
    uint16_t code;
    uint32_t length;
    Bytes expected;
};

class TagHeaderWrite : public ::testing::TestWithParam<WriteCase> {};

// The header is written and compared byte for byte and against TagHeaderSize. It is then read
// back, checking each field and that the reader stops just past the header.
TEST_P(TagHeaderWrite, ChoosesTheFormAndReadsBack) {
    const WriteCase& c = GetParam();
    BitWriter w;
    WriteTagHeader(w, c.code, c.length);
    const Bytes bytes = w.Take();
    EXPECT_EQ(bytes, c.expected);
    EXPECT_EQ(TagHeaderSize(c.code, c.length), bytes.size());

    BitReader r(bytes.data(), bytes.size());
    TagRecord h;
    ASSERT_EQ(ReadTagHeader(r, h), bytes.size());
    EXPECT_EQ(h.code, c.code);
    EXPECT_EQ(h.length, c.length);
    EXPECT_EQ(h.headerSize, bytes.size());
    // raw is the first 16-bit little-endian word, which holds the code in its upper ten bits and
    // the short length in its lower six.
    EXPECT_EQ(h.raw, bytes[0] | (bytes[1] << 8));
    EXPECT_EQ(r.BytePos(), bytes.size());
}

// The word is (code << 6) | length. Code 1 with length 0 gives 0x0040, written as 40 00. Code 2
// with length 62 gives 0xBE. Length 63 takes the long marker and then a UI32. Code 39 is long even
// for length 4, giving 0x09FF. Code 1023 with length 1 gives 0xFFC1.
INSTANTIATE_TEST_SUITE_P(Cases, TagHeaderWrite,
                         ::testing::Values(WriteCase{"end", 0, 0, {0x00, 0x00}},
                                           WriteCase{"show_frame", 1, 0, {0x40, 0x00}},
                                           WriteCase{"length_62_is_short", 2, 62, {0xBE, 0x00}},
                                           WriteCase{"length_63_is_long", 2, 63, {0xBF, 0x00, 63, 0, 0, 0}},
                                           WriteCase{"sprite_is_always_long", 39, 4, {0xFF, 0x09, 4, 0, 0, 0}},
                                           WriteCase{"sprite_empty_is_long", 39, 0, {0xFF, 0x09, 0, 0, 0, 0}},
                                           WriteCase{"large_length", 87, 0x01020304, {0xFF, 0x15, 4, 3, 2, 1}},
                                           WriteCase{"highest_code", 1023, 1, {0xC1, 0xFF}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The word 0x033F shifted right by 6 gives code 12, and its low six bits of 63 choose the long
// form.
TEST(TagHeaderRead, LongFormWithSmallLengthOccupiesSixPlusBody) {
    // 6-bit field 0x3f, UI32 length 10: the record takes 16 bytes.
    Bytes d = {0x3F, 0x03, 10, 0, 0, 0};
    // The 0xAA bytes stand as a body; ReadTagHeader consumes only the 6 header bytes.
    d.resize(16, 0xAA);
    BitReader r(d.data(), d.size());
    TagRecord h;
    ASSERT_EQ(ReadTagHeader(r, h), 6u);
    EXPECT_EQ(h.code, 12);
    EXPECT_EQ(h.length, 10u);
    EXPECT_EQ(h.headerSize + h.length, 16u);
}

// After 3 bits of the first byte have been taken, the result of 2 and code 1 can come only from
// skipping to byte 1 and reading 0x0040.
TEST(TagHeaderRead, AlignsBeforeReading) {
    const Bytes d = {0xFF, 0x40, 0x00};
    BitReader r(d.data(), d.size());
    r.UB(3);
    TagRecord h;
    ASSERT_EQ(ReadTagHeader(r, h), 2u);
    EXPECT_EQ(h.code, 1);
}

// The cut cases are: no bytes, half a word, a long marker with no length, and a long marker with 3
// of its 4 length bytes. Each must give 0 rather than a partial header.
TEST(TagHeaderRead, CutHeadersReadAsZero) {
    const Bytes cases[] = {
        {},
        {0x40},
        {0x3F, 0x03},
        {0x3F, 0x03, 10, 0, 0},
    };
    for (const Bytes& d : cases) {
        BitReader r(d.data(), d.size());
        TagRecord h;
        EXPECT_EQ(ReadTagHeader(r, h), 0u) << d.size() << " bytes";
    }
}

} // namespace
} // namespace tarnel

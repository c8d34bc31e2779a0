// Filter lists pinned to bytes written out by hand: each read gives the
// filter, each write gives the bytes back. The cases sit where the layout
// has traps: glow has no angle or distance, the bevel forms split the last
// byte into on-top and four pass bits, blur and convolution keep reserved
// bits, gradient forms store all colours before all ratios.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "engine/core/filters.h"

namespace tarnel::test {
namespace {

// Parses whitespace-separated hex tokens such as "0D 07" into bytes with strtoul in base 16; a
// token that is not hex becomes 0 rather than failing.
std::vector<uint8_t> Hex(const std::string& text) {
    std::vector<uint8_t> out;
    std::istringstream in(text);
    std::string byte;
    while (in >> byte) out.push_back(static_cast<uint8_t>(std::strtoul(byte.c_str(), nullptr, 16)));
    return out;
}

// A filter of the given kind with every other field at its default, so each pin sets only the
// fields it tests.
Filter Make(FilterKind kind) {
    Filter f;
    f.kind = kind;
    return f;
}

struct FilterPin {
    const char* name;
    std::vector<Filter> filters;
    std::string bytes; // the whole FILTERLIST, count first
};

std::vector<FilterPin> Pins() {
    std::vector<FilterPin> pins;
    // Every list starts with a one-byte count, so an empty list is the single byte 00.
    pins.push_back({"empty list", {}, "00"});

    Filter shadow = Make(FilterKind::DropShadow);
    shadow.color = {0x10, 0x20, 0x30, 0xFF};
    shadow.blurX = shadow.blurY = 4 << 16;
    // Fixed 16.16 values are stored little-endian: -51472 is written as F0 36 FF FF, and strength
    // 0x180 as 80 01.
    shadow.angle = -51472; // -0.785 rad
    shadow.distance = 5 << 16;
    shadow.strength = 0x180; // 1.5
    shadow.inner = shadow.knockout = shadow.compositeSource = true;
    // The last byte E1 is 1110 0001: inner, knockout and composite in the top three bits, then
    // passes 1 in the low five.
    shadow.passes = 1;
    pins.push_back({"drop shadow: inner, knockout, composite, one pass",
                    {shadow},
                    "01 00 10 20 30 FF 00 00 04 00 00 00 04 00 F0 36 FF FF 00 00 05 00 80 01 E1"});

    Filter blur = Make(FilterKind::Blur);
    blur.blurX = 2 << 16;
    blur.blurY = 0x18000; // 1.5
    blur.passes = 3;
    // Blur keeps passes in its top five bits and the reserved field in the low three: passes 3 and
    // reserved 1 give 00011 001, the byte 19.
    blur.reserved = 1;
    pins.push_back({"blur: five pass bits, a reserved bit set", {blur}, "01 01 00 00 02 00 00 80 01 00 19"});

    Filter glow = Make(FilterKind::Glow);
    glow.color = {0xFF, 0, 0, 0x80};
    glow.blurX = glow.blurY = 6 << 16;
    glow.strength = 0x100;
    glow.knockout = true;
    // Glow stores no angle or distance after its blurs; its flags byte 5F is inner 0, knockout 1,
    // composite 0, then 11111 for 31 passes.
    glow.passes = 31;
    pins.push_back(
        {"glow: no angle nor distance, all pass bits", {glow}, "01 02 FF 00 00 80 00 00 06 00 00 00 06 00 00 01 5F"});

    Filter bevel = Make(FilterKind::Bevel);
    bevel.color = {0, 0, 0, 0xFF};
    bevel.highlight = {0xFF, 0xFF, 0xFF, 0xFF};
    bevel.blurX = bevel.blurY = 1 << 16;
    bevel.angle = 0x0000C90F; // 0.785 rad
    bevel.distance = 2 << 16;
    bevel.strength = 0x100;
    // Bevel writes the shadow colour, then the highlight, and spends one flag bit on on-top,
    // leaving four pass bits: composite and on-top set with passes 2 give 0011 0010, the byte 32.
    bevel.compositeSource = bevel.onTop = true;
    bevel.passes = 2;
    pins.push_back({"bevel: shadow then highlight, on-top and four pass bits",
                    {bevel},
                    "01 03 00 00 00 FF FF FF FF FF 00 00 01 00 00 00 01 00 0F C9 00 00 00 00 02 00 00 01 32"});

    Filter gradientGlow = Make(FilterKind::GradientGlow);
    // After the count 02 come both colours, then both ratios 00 and FF; the flags byte 8F is inner
    // set with passes 1111 for 15, the same four-bit layout as the bevel.
    gradientGlow.gradientColors = {{0xFF, 0xFF, 0xFF, 0}, {0x00, 0x80, 0xFF, 0xFF}};
    gradientGlow.gradientRatios = {0x00, 0xFF};
    gradientGlow.blurX = gradientGlow.blurY = 3 << 16;
    gradientGlow.angle = 0;
    gradientGlow.distance = 0;
    gradientGlow.strength = 0x200;
    gradientGlow.inner = true;
    gradientGlow.passes = 15;
    pins.push_back({"gradient glow: colours first, then ratios",
                    {gradientGlow},
                    "01 04 02 FF FF FF 00 00 80 FF FF 00 FF 00 00 03 00 00 00 03 00 00 00 00 00 00 00 00 00 "
                    "00 02 8F"});

    Filter convolution = Make(FilterKind::Convolution);
    convolution.matrixX = 3;
    convolution.matrixY = 1;
    convolution.divisor = 1.0f;
    convolution.bias = 0.5f;
    // Divisor, bias and the three matrix values are little-endian IEEE singles, 1.0 being 00 00 80
    // 3F; the last byte 06 holds reserved 1 in its top six bits, then clamp set and the lowest bit
    // clear.
    convolution.convolution = {0.0f, 1.0f, -1.0f};
    convolution.color = {1, 2, 3, 4};
    convolution.reserved = 1;
    convolution.clamp = true;
    pins.push_back({"convolution 3x1: float matrix, reserved bits before clamp",
                    {convolution},
                    "01 05 03 01 00 00 80 3F 00 00 00 3F 00 00 00 00 00 00 80 3F 00 00 80 BF 01 02 03 04 06"});

    Filter matrix = Make(FilterKind::ColorMatrix);
    std::string matrixBytes = "01 06";
    for (int i = 0; i < 20; ++i) {
        // Indices 0, 6, 12 and 18 form the diagonal of four rows of five floats.
        const bool one = i % 6 == 0; // the diagonal of four rows of five
        matrix.colorMatrix[size_t(i)] = one ? 1.0f : 0.0f;
        matrixBytes += one ? " 00 00 80 3F" : " 00 00 00 00";
    }
    pins.push_back({"colour matrix: twenty floats", {matrix}, matrixBytes});

    Filter gradientBevel = Make(FilterKind::GradientBevel);
    gradientBevel.gradientColors = {{1, 2, 3, 4}};
    gradientBevel.gradientRatios = {0x7F};
    // Strength -0x100 is written as the 16-bit 00 FF; flags 11 are on-top set with one pass. The
    // blur pin's bytes come first in this list.
    gradientBevel.strength = -0x100;
    gradientBevel.onTop = true;
    gradientBevel.passes = 1;
    pins.push_back({"two filters, the second a gradient bevel with a negative strength",
                    {blur, gradientBevel},
                    "02 01 00 00 02 00 00 80 01 00 19 07 01 01 02 03 04 7F 00 00 00 00 00 00 00 00 00 00 00 00 "
                    "00 00 00 00 00 FF 11"});
    return pins;
}

// The read must consume exactly the given bytes and match the filters, and the write from the
// expected filters must give those bytes back, so both directions rest on one hand-written layout.
TEST(FilterPins, ReadGivesTheFiltersAndWriteGivesTheBytes) {
    for (const FilterPin& pin : Pins()) {
        SCOPED_TRACE(pin.name);
        const std::vector<uint8_t> bytes = Hex(pin.bytes);
        BitReader r(bytes.data(), bytes.size());
        std::vector<Filter> read;
        EXPECT_TRUE(ReadFilterList(r, read));
        EXPECT_EQ(r.BytePos(), bytes.size());
        EXPECT_TRUE(read == pin.filters);
        BitWriter w;
        EXPECT_TRUE(WriteFilterList(w, pin.filters));
        EXPECT_EQ(w.Take(), bytes);
    }
}

// Each refused list must set the reader's overrun flag and keep the filters read before the
// failure; in the first case one blur precedes the unknown kind 08, and in the third FF FF asks
// for a 255-by-255 matrix.
TEST(FilterPins, ListsThatCannotBeReadAreRefused) {
    struct Case {
        const char* name;
        std::string bytes;
        size_t filtersBefore;
    };
    const Case cases[] = {
        {"an unknown kind has no known length", "02 01 00 00 02 00 00 80 01 00 19 08 00 00", 1},
        {"a blur cut inside its flags", "01 01 00 00 02 00 00 80 01 00", 0},
        {"a convolution claiming a matrix the data cannot hold", "01 05 FF FF 00 00 80 3F 00 00 00 3F 00", 0},
        {"a gradient whose colours run past the end", "01 04 09 FF FF FF 00", 0},
        {"a count with nothing after it", "03", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = Hex(c.bytes);
        BitReader r(bytes.data(), bytes.size());
        std::vector<Filter> read;
        EXPECT_FALSE(ReadFilterList(r, read));
        EXPECT_TRUE(r.Overrun());
        EXPECT_EQ(read.size(), c.filtersBefore);
    }
}

// A gradient with colours but no ratios and a 2x2 convolution with one value are refused and leave
// the writer empty; 256 filters are refused too, since every list here starts with a one-byte
// count.
TEST(FilterPins, FiltersTheFormatCannotHoldAreNotWritten) {
    Filter gradient = Make(FilterKind::GradientGlow);
    gradient.gradientColors = {{1, 2, 3, 4}}; // no ratio for it
    Filter convolution = Make(FilterKind::Convolution);
    convolution.matrixX = 2;
    convolution.matrixY = 2;
    convolution.convolution = {1.0f};
    for (const Filter& f : {gradient, convolution}) {
        BitWriter w;
        EXPECT_FALSE(WriteFilterList(w, {f}));
        EXPECT_TRUE(w.Take().empty());
    }
    BitWriter w;
    EXPECT_FALSE(WriteFilterList(w, std::vector<Filter>(256, Make(FilterKind::Blur))));
}

} // namespace
} // namespace tarnel::test

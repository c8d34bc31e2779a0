// RECT, MATRIX and CXFORM readers and writers, the signed bit count they
// size their fields with, and the fixed-point conversions.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/core/geometry.h"

namespace tarnel {
namespace {

using Bytes = std::vector<uint8_t>;

// The count includes the sign bit: 1 needs 2 bits, -4 fits in 3 as 100, and 11000 needs 15 because
// it lies below 2^14. Zero takes no bits.
TEST(SignedBitCount, HoldsTheValueInTwosComplement) {
    struct C {
        int32_t v;
        unsigned bits;
    };
    const C cases[] = {
        {0, 0},      {1, 2},      {-1, 2},      {-2, 2},         {2, 3},          {3, 3},     {-3, 3},
        {-4, 3},     {4, 4},      {-5, 4},      {255, 9},        {-256, 9},       {-257, 10}, {11000, 15},
        {16383, 15}, {16384, 16}, {-16384, 15}, {INT32_MAX, 32}, {INT32_MIN, 32},
    };
    for (const C& c : cases) EXPECT_EQ(SignedBitCount(c.v), c.bits) << c.v;
}

// Every count the writer picks must hold the value when read back with SB.
TEST(SignedBitCount, ValuesSurviveAnSbRoundTripAtThatWidth) {
    // Each value is written at the width SignedBitCount gives and read back at that width, so a
    // count one bit short would flip the value's sign when read.
    for (int32_t v : {-70000, -1025, -1024, -3, -2, -1, 1, 2, 3, 1023, 1024, 70000}) {
        BitWriter w;
        const unsigned n = SignedBitCount(v);
        w.SB(v, n);
        const Bytes b = w.Take();
        BitReader r(b.data(), b.size());
        EXPECT_EQ(r.SB(n), v) << "width " << n;
    }
}

TEST(Rect, WriterEncodesTheDefaultStageWithFifteenBits) {
    BitWriter w;
    WriteRect(w, {0, 11000, 0, 8000});
    // Nbits 15 (01111), then 0, 11000, 0, 8000 in 15 bits each: 65 bits.
    EXPECT_EQ(w.Take(), (Bytes{0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00}));
}

// The reader returns the bytes it consumed, which must match the writer's output with no overrun;
// INT32_MIN / 2 still fits the 31 bits a five-bit count allows.
TEST(Rect, RoundTrips) {
    const Rect cases[] = {
        {0, 0, 0, 0},
        {0, 11000, 0, 8000},
        {-1, 1, -1, 1},
        {-20, 0, 0, 0},
        {-1, -1, -1, -1},
        {-32768, 32767, 5, 6},
        {INT32_MIN / 2, INT32_MAX / 2, -7, 7},
    };
    for (const Rect& v : cases) {
        BitWriter w;
        WriteRect(w, v);
        const Bytes b = w.Take();
        BitReader r(b.data(), b.size());
        Rect got;
        EXPECT_EQ(ReadRect(r, got), b.size());
        EXPECT_EQ(got, v) << v.xmin << " " << v.xmax << " " << v.ymin << " " << v.ymax;
        EXPECT_FALSE(r.Overrun());
    }
}

TEST(Matrix, WithoutScaleReadsOnePointZero) {
    // One byte with both flags clear and a translate count of 0; the reader must reset scale to
    // 0x10000 (1.0) over the 5 placed beforehand and clear rotation, so stale fields never leak
    // through.
    const Bytes b = {0x00}; // no scale, no rotate, translate Nbits 0
    BitReader r(b.data(), b.size());
    Matrix m;
    m.scaleX = 5;
    EXPECT_EQ(ReadMatrix(r, m), 1u);
    EXPECT_FALSE(m.hasScale);
    EXPECT_EQ(m.scaleX, 0x10000);
    EXPECT_EQ(m.scaleY, 0x10000);
    EXPECT_EQ(m.rotateSkew0, 0);
    EXPECT_EQ(m.translateX, 0);
}

TEST(Matrix, RoundTrips) {
    // Scale and rotate terms are set only when their flag is, so each case round-trips a matrix
    // whose unflagged parts hold defaults.
    auto make = [](bool s, int32_t sx, int32_t sy, bool rot, int32_t r0, int32_t r1, int32_t tx, int32_t ty) {
        Matrix m;
        m.hasScale = s;
        if (s) {
            m.scaleX = sx;
            m.scaleY = sy;
        }
        m.hasRotate = rot;
        if (rot) {
            m.rotateSkew0 = r0;
            m.rotateSkew1 = r1;
        }
        m.translateX = tx;
        m.translateY = ty;
        return m;
    };
    // The last case uses (1<<30)-1 and -(1<<30), the edge of a signed 31-bit field, the widest the
    // writer can produce.
    const Matrix cases[] = {
        make(false, 0, 0, false, 0, 0, 0, 0),
        make(false, 0, 0, false, 0, 0, 200, -200),
        make(false, 0, 0, false, 0, 0, -1, 0),
        make(true, 0x18000, -0x8000, false, 0, 0, 0, 0),
        make(true, -1, 0, false, 0, 0, 1, 1),
        make(false, 0, 0, true, 0xB505, -0xB505, 20, 40),
        make(true, 0x10000, 0x10000, true, -1, 1, -1, -1),
        make(true, (1 << 30) - 1, -(1 << 30), true, 3, -3, 1 << 29, -(1 << 29)),
    };
    for (const Matrix& v : cases) {
        BitWriter w;
        WriteMatrix(w, v);
        const Bytes b = w.Take();
        BitReader r(b.data(), b.size());
        Matrix got;
        EXPECT_EQ(ReadMatrix(r, got), b.size());
        EXPECT_EQ(got, v) << "scale " << v.scaleX << "," << v.scaleY << " rotate " << v.rotateSkew0 << ","
                          << v.rotateSkew1 << " translate " << v.translateX << "," << v.translateY;
    }
}

TEST(CxForm, WithoutMultTermsReads256) {
    for (bool alpha : {false, true}) {
        // HasAdd 1, HasMult 0, Nbits 2, add terms 1, -1, 0 (, 1)
        BitWriter w;
        w.UB(1, 1);
        w.UB(0, 1);
        w.UB(2, 4);
        w.SB(1, 2);
        w.SB(-1, 2);
        w.SB(0, 2);
        if (alpha) w.SB(1, 2);
        const Bytes b = w.Take();
        BitReader r(b.data(), b.size());
        CxForm c;
        EXPECT_EQ(ReadCxForm(r, c, alpha), b.size());
        EXPECT_EQ(c.multR, 256);
        EXPECT_EQ(c.multG, 256);
        EXPECT_EQ(c.multB, 256);
        EXPECT_EQ(c.multA, 256);
        EXPECT_EQ(c.addR, 1);
        EXPECT_EQ(c.addG, -1);
        EXPECT_EQ(c.addB, 0);
        EXPECT_EQ(c.addA, alpha ? 1 : 0);
    }
}

TEST(CxForm, RoundTrips) {
    auto make = [](bool alpha, bool mult, bool add, int32_t m, int32_t a) {
        CxForm c;
        c.hasAlpha = alpha;
        c.hasMult = mult;
        c.hasAdd = add;
        if (mult) {
            c.multR = m;
            c.multG = -m;
            c.multB = m / 2;
            if (alpha) c.multA = m + 1;
        }
        if (add) {
            c.addR = a;
            c.addG = -a;
            c.addB = 0;
            if (alpha) c.addA = -1;
        }
        return c;
    };
    std::vector<CxForm> cases;
    // Every mix of alpha, mult and add with four value pairs, 32 forms in all; 16382 and its m+1
    // of 16383 reach the top of a 15-bit field.
    for (bool alpha : {false, true})
        for (bool mult : {false, true})
            for (bool add : {false, true})
                for (auto [m, a] : {std::pair{256, 0}, std::pair{-1, -1}, std::pair{128, 255}, std::pair{16382, -255}})
                    cases.push_back(make(alpha, mult, add, m, a));
    for (const CxForm& v : cases) {
        BitWriter w;
        WriteCxForm(w, v);
        const Bytes b = w.Take();
        BitReader r(b.data(), b.size());
        CxForm got;
        EXPECT_EQ(ReadCxForm(r, got, v.hasAlpha), b.size());
        EXPECT_EQ(got, v) << "alpha " << v.hasAlpha << " mult " << v.hasMult << ":" << v.multR << " add " << v.hasAdd
                          << ":" << v.addR;
    }
}

TEST(CxForm, WriterSizesOnlyTheTermsItWrites) {
    // Big multipliers are not written without HasMultTerms, so they must not
    // widen the add terms.
    CxForm c;
    c.hasAdd = true;
    c.multR = 16000;
    c.addR = 1;
    BitWriter w;
    WriteCxForm(w, c);
    const Bytes b = w.Take();
    BitReader r(b.data(), b.size());
    // The leading bits read back as HasAdd 1, HasMult 0 and a count of 2, the width addR 1 needs,
    // not the 15 bits multR 16000 would need.
    EXPECT_EQ(r.UB(1), 1u);
    EXPECT_EQ(r.UB(1), 0u);
    EXPECT_EQ(r.UB(4), 2u);
}

// A value the field cannot hold saturates; the fields after it still read
// where they were written.
TEST(GeometryWriters, SaturateValuesTheFieldsCannotHold) {
    // hi31 and lo31 bound a signed 31-bit field: INT32_MAX and INT32_MIN clamp to them in the rect
    // and the matrix, while the colour transform clamps 40000 and -40000 to the 15-bit 16383 and
    // -16384.
    const int32_t hi31 = (1 << 30) - 1, lo31 = -(1 << 30);
    BitWriter w;
    WriteRect(w, {INT32_MIN, INT32_MAX, 0, -1});
    Matrix m;
    m.hasScale = true;
    m.scaleX = INT32_MAX;
    m.scaleY = 0x10000;
    m.translateX = INT32_MIN;
    WriteMatrix(w, m);
    CxForm c;
    c.hasMult = c.hasAdd = true;
    c.multR = 40000;
    c.addG = -40000;
    WriteCxForm(w, c);
    // The trailing 0x5A shows every saturated field kept its written width, since a misread width
    // would shift this byte.
    w.UI8(0x5A);
    const Bytes b = w.Take();

    BitReader r(b.data(), b.size());
    Rect rect;
    ReadRect(r, rect);
    EXPECT_EQ(rect, (Rect{lo31, hi31, 0, -1}));
    Matrix gm;
    ReadMatrix(r, gm);
    EXPECT_EQ(gm.scaleX, hi31);
    EXPECT_EQ(gm.scaleY, 0x10000);
    EXPECT_EQ(gm.translateX, lo31);
    CxForm gc;
    ReadCxForm(r, gc, false);
    EXPECT_EQ(gc.multR, 16383);
    EXPECT_EQ(gc.addG, -16384);
    EXPECT_EQ(r.UI8(), 0x5A);
    EXPECT_FALSE(r.Overrun());
}

// 16.16 values are divided by 65536 and 8.8 values by 256: 0x18000 gives 1.5 and 3200 gives 12.5.
TEST(FixedPoint, Conversions) {
    EXPECT_DOUBLE_EQ(Fixed16ToDouble(0x10000), 1.0);
    EXPECT_DOUBLE_EQ(Fixed16ToDouble(0x18000), 1.5);
    EXPECT_DOUBLE_EQ(Fixed16ToDouble(-0x8000), -0.5);
    EXPECT_DOUBLE_EQ(Fixed8ToDouble(3200), 12.5);
    EXPECT_DOUBLE_EQ(Fixed8ToDouble(0x1E00), 30.0);
}

} // namespace
} // namespace tarnel

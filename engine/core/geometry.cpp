/*
 * Reads and writes the RECT, MATRIX and CXFORM bit structures, in which a count field gives the
 * width of the signed values that follow it. Readers align to a byte, decode the fields in order,
 * align again and report how many bytes they used. Writers first saturate every value with Fit.
 * They then size the count with SignedBitCount over just the fields they will write, emit the same
 * layout the readers expect, and align. Saturation keeps that count within its 5-bit field (4-bit
 * in CXFORM).
 */
#include "engine/core/geometry.h"

#include <algorithm>

namespace tarnel {

unsigned SignedBitCount(int32_t v) {
    if (v == 0) return 0;
    // -1 needs 2 bits: a 1-bit SB field reads back as 0 or 1, never -1.
    if (v == -1) return 2;
    // For values other than 0 and -1, the loop counts the magnitude bits of v (of ~v when
    // negative) and adds a sign bit. So 5 gives 3+1 = 4, and -5 gives ~(-5) = 4, also 3+1 = 4. For
    // -1, ~v is 0, so the loop alone would give 1.
    uint32_t u = v < 0 ? ~static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    unsigned bits = 0;
    while (u) {
        ++bits;
        u >>= 1;
    }
    return bits + 1;
}

unsigned UnsignedBitCount(uint32_t v) {
    unsigned bits = 0;
    while (v) {
        ++bits;
        v >>= 1;
    }
    return bits;
}

namespace {

// Nbits fields are 5 bits wide (4 in CXFORM), so a value is at most 31 (15)
// bits. Values beyond that saturate rather than corrupt every later field.
constexpr unsigned kMaxBits = 31;
constexpr unsigned kMaxCxBits = 15;

// Clamps v to the signed range of a field bits wide; bits must be at least 1. For 31 bits the
// range is -2^30 to 2^30-1, whose SignedBitCount is at most 31. For 15 bits it is -16384 to 16383,
// so 20000 becomes 16383.
int32_t Fit(int32_t v, unsigned bits) {
    const int32_t hi = static_cast<int32_t>((uint32_t{1} << (bits - 1)) - 1);
    const int32_t lo = -hi - 1;
    return std::clamp(v, lo, hi);
}

} // namespace

size_t ReadRect(BitReader& r, Rect& out) {
    r.Align();
    size_t start = r.BytePos();
    // A count of 15 gives 5 + 4*15 = 65 bits, so the final Align makes the rect 9 bytes.
    unsigned n = r.UB(5);
    out.xmin = r.SB(n);
    out.xmax = r.SB(n);
    out.ymin = r.SB(n);
    out.ymax = r.SB(n);
    r.Align();
    return r.BytePos() - start;
}

size_t ReadMatrix(BitReader& r, Matrix& out) {
    r.Align();
    size_t start = r.BytePos();
    // Reset first so that an absent scale stays at 0x10000 (1.0) and an absent rotation stays at
    // 0; the translation is always present.
    out = Matrix{};
    out.hasScale = r.UB(1);
    if (out.hasScale) {
        unsigned n = r.UB(5);
        out.scaleX = r.FB(n);
        out.scaleY = r.FB(n);
    }
    out.hasRotate = r.UB(1);
    if (out.hasRotate) {
        unsigned n = r.UB(5);
        out.rotateSkew0 = r.FB(n);
        out.rotateSkew1 = r.FB(n);
    }
    unsigned n = r.UB(5);
    out.translateX = r.SB(n);
    out.translateY = r.SB(n);
    r.Align();
    return r.BytePos() - start;
}

size_t ReadCxForm(BitReader& r, CxForm& out, bool withAlpha) {
    r.Align();
    size_t start = r.BytePos();
    out = CxForm{};
    // hasAlpha comes from the caller's tag kind, not from the stream, and the 4-bit count is read
    // even when neither flag is set.
    out.hasAlpha = withAlpha;
    out.hasAdd = r.UB(1);
    out.hasMult = r.UB(1);
    unsigned n = r.UB(4);
    if (out.hasMult) {
        out.multR = r.SB(n);
        out.multG = r.SB(n);
        out.multB = r.SB(n);
        if (withAlpha) out.multA = r.SB(n);
    }
    if (out.hasAdd) {
        out.addR = r.SB(n);
        out.addG = r.SB(n);
        out.addB = r.SB(n);
        if (withAlpha) out.addA = r.SB(n);
    }
    r.Align();
    return r.BytePos() - start;
}

void WriteRect(BitWriter& w, const Rect& in) {
    const Rect v{Fit(in.xmin, kMaxBits), Fit(in.xmax, kMaxBits), Fit(in.ymin, kMaxBits), Fit(in.ymax, kMaxBits)};
    // After Fit each value needs at most 31 bits, so n is at most 31 and fits the 5-bit count.
    unsigned n =
        std::max({SignedBitCount(v.xmin), SignedBitCount(v.xmax), SignedBitCount(v.ymin), SignedBitCount(v.ymax)});
    w.UB(n, 5);
    w.SB(v.xmin, n);
    w.SB(v.xmax, n);
    w.SB(v.ymin, n);
    w.SB(v.ymax, n);
    w.Align();
}

void WriteMatrix(BitWriter& w, const Matrix& in) {
    Matrix v = in;
    for (int32_t* f : {&v.scaleX, &v.scaleY, &v.rotateSkew0, &v.rotateSkew1, &v.translateX, &v.translateY})
        *f = Fit(*f, kMaxBits);
    // Scale and rotation values are written only when their flag is set; otherwise they are
    // ignored.
    w.UB(v.hasScale, 1);
    if (v.hasScale) {
        unsigned n = std::max(SignedBitCount(v.scaleX), SignedBitCount(v.scaleY));
        w.UB(n, 5);
        w.FB(v.scaleX, n);
        w.FB(v.scaleY, n);
    }
    w.UB(v.hasRotate, 1);
    if (v.hasRotate) {
        unsigned n = std::max(SignedBitCount(v.rotateSkew0), SignedBitCount(v.rotateSkew1));
        w.UB(n, 5);
        w.FB(v.rotateSkew0, n);
        w.FB(v.rotateSkew1, n);
    }
    unsigned n = std::max(SignedBitCount(v.translateX), SignedBitCount(v.translateY));
    w.UB(n, 5);
    w.SB(v.translateX, n);
    w.SB(v.translateY, n);
    w.Align();
}

void WriteCxForm(BitWriter& w, const CxForm& in) {
    CxForm v = in;
    for (int32_t* f : {&v.multR, &v.multG, &v.multB, &v.multA, &v.addR, &v.addG, &v.addB, &v.addA})
        *f = Fit(*f, kMaxCxBits);
    // n covers only the fields that will be written, so alpha terms count only with hasAlpha, and
    // with neither flag set n stays 0.
    unsigned n = 0;
    auto widen = [&n](int32_t x) { n = std::max(n, SignedBitCount(x)); };
    if (v.hasMult) {
        widen(v.multR);
        widen(v.multG);
        widen(v.multB);
        if (v.hasAlpha) widen(v.multA);
    }
    if (v.hasAdd) {
        widen(v.addR);
        widen(v.addG);
        widen(v.addB);
        if (v.hasAlpha) widen(v.addA);
    }
    // Flags go add then mult, while values go mult then add, mirroring ReadCxForm.
    w.UB(v.hasAdd, 1);
    w.UB(v.hasMult, 1);
    w.UB(n, 4);
    if (v.hasMult) {
        w.SB(v.multR, n);
        w.SB(v.multG, n);
        w.SB(v.multB, n);
        if (v.hasAlpha) w.SB(v.multA, n);
    }
    if (v.hasAdd) {
        w.SB(v.addR, n);
        w.SB(v.addG, n);
        w.SB(v.addB, n);
        if (v.hasAlpha) w.SB(v.addA, n);
    }
    w.Align();
}

} // namespace tarnel

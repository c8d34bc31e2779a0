#include "engine/core/geometry.h"

#include <algorithm>

namespace tarnel {

unsigned SignedBitCount(int32_t v) {
    if (v == 0) return 0;
    uint32_t u = v < 0 ? ~static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    unsigned bits = 0;
    while (u) { ++bits; u >>= 1; }
    return bits + 1;
}

unsigned UnsignedBitCount(uint32_t v) {
    unsigned bits = 0;
    while (v) { ++bits; v >>= 1; }
    return bits;
}

size_t ReadRect(BitReader& r, Rect& out) {
    r.Align();
    size_t start = r.BytePos();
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

void WriteRect(BitWriter& w, const Rect& v) {
    unsigned n = std::max({SignedBitCount(v.xmin), SignedBitCount(v.xmax),
                           SignedBitCount(v.ymin), SignedBitCount(v.ymax)});
    w.UB(n, 5);
    w.SB(v.xmin, n);
    w.SB(v.xmax, n);
    w.SB(v.ymin, n);
    w.SB(v.ymax, n);
    w.Align();
}

void WriteMatrix(BitWriter& w, const Matrix& v) {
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

void WriteCxForm(BitWriter& w, const CxForm& v) {
    unsigned n = 0;
    auto widen = [&n](int32_t x) { n = std::max(n, SignedBitCount(x)); };
    if (v.hasMult) { widen(v.multR); widen(v.multG); widen(v.multB); if (v.hasAlpha) widen(v.multA); }
    if (v.hasAdd) { widen(v.addR); widen(v.addG); widen(v.addB); if (v.hasAlpha) widen(v.addA); }
    w.UB(v.hasAdd, 1);
    w.UB(v.hasMult, 1);
    w.UB(n, 4);
    if (v.hasMult) {
        w.SB(v.multR, n); w.SB(v.multG, n); w.SB(v.multB, n);
        if (v.hasAlpha) w.SB(v.multA, n);
    }
    if (v.hasAdd) {
        w.SB(v.addR, n); w.SB(v.addG, n); w.SB(v.addB, n);
        if (v.hasAlpha) w.SB(v.addA, n);
    }
    w.Align();
}

} // namespace tarnel

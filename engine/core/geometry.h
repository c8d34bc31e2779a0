#pragma once
// RECT, MATRIX and CXFORM: the shared structures of the tag stream, with
// mirrored readers and writers, and the fixed-point conversions.
#include <cstdint>

#include "engine/core/bit_reader.h"
#include "engine/core/bit_writer.h"

namespace tarnel {

struct Rect {
    int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0; // twips
    bool operator==(const Rect&) const = default;
};

struct Matrix {
    bool hasScale = false;
    int32_t scaleX = 0x10000, scaleY = 0x10000; // 16.16
    bool hasRotate = false;
    int32_t rotateSkew0 = 0, rotateSkew1 = 0; // 16.16
    int32_t translateX = 0, translateY = 0;   // twips
    bool operator==(const Matrix&) const = default;
};

struct CxForm {
    bool hasAlpha = false; // CXFORMWITHALPHA
    bool hasMult = false, hasAdd = false;
    int32_t multR = 256, multG = 256, multB = 256, multA = 256;
    int32_t addR = 0, addG = 0, addB = 0, addA = 0;
    bool operator==(const CxForm&) const = default;
};

// Each reader aligns at its end and returns the number of bytes consumed.
size_t ReadRect(BitReader& r, Rect& out);
size_t ReadMatrix(BitReader& r, Matrix& out);
size_t ReadCxForm(BitReader& r, CxForm& out, bool withAlpha);

// Values wider than the format's fields (31 bits; 15 in CXFORM) saturate.
void WriteRect(BitWriter& w, const Rect& v);
void WriteMatrix(BitWriter& w, const Matrix& v);
void WriteCxForm(BitWriter& w, const CxForm& v);

// Number of bits that hold v in two's complement (0 for 0, 2 for -1).
unsigned SignedBitCount(int32_t v);
// Number of bits that hold an unsigned value (0 for 0).
unsigned UnsignedBitCount(uint32_t v);

inline double Fixed16ToDouble(int32_t raw) { return raw / 65536.0; }
inline double Fixed8ToDouble(int32_t raw) { return raw / 256.0; }

} // namespace tarnel

/*
 * Reads and writes the filter list of a placing record: a count byte, then each filter as a kind
 * byte followed by that kind's fields. ReadFilterList stops at the first unknown kind or overrun.
 * It forces the reader into the overrun state and keeps the filters already read. WriteFilterList
 * checks every filter with Storable before writing anything. WriteFilter then emits each filter in
 * the same layout that ReadFilter reads.
 */
#include "engine/core/filters.h"

namespace tarnel {
namespace {

// Leaves the reader overrun (at its end), as a read past the data does.
void MarkOverrun(BitReader& r) {
    r.SeekByte(r.Size());
    r.Skip(1);
}

// The flag byte that ends the shadow, glow and bevel forms: inner, knockout,
// composite source, then on-top and four pass bits (bevel forms) or five
// pass bits.
void ReadFlags(BitReader& r, Filter& f, bool hasOnTop) {
    // Both branches take 8 bits, either 3+1+4 or 3+5, so a byte-aligned reader stays aligned
    // afterwards.
    f.inner = r.UB(1) != 0;
    f.knockout = r.UB(1) != 0;
    f.compositeSource = r.UB(1) != 0;
    if (hasOnTop) {
        f.onTop = r.UB(1) != 0;
        f.passes = static_cast<uint8_t>(r.UB(4));
    } else {
        f.passes = static_cast<uint8_t>(r.UB(5));
    }
}

// Writes bit for bit what ReadFlags reads, in the same order.
void WriteFlags(BitWriter& w, const Filter& f, bool hasOnTop) {
    w.UB(f.inner, 1);
    w.UB(f.knockout, 1);
    w.UB(f.compositeSource, 1);
    if (hasOnTop) {
        w.UB(f.onTop, 1);
        w.UB(f.passes, 4);
    } else {
        w.UB(f.passes, 5);
    }
}

// Angle and distance: present in the drop shadow, bevel and gradient forms, but not in glow.
void ReadPlacement(BitReader& r, Filter& f) {
    f.angle = r.SI32();
    f.distance = r.SI32();
}

bool ReadFilter(BitReader& r, Filter& f) {
    const uint8_t kind = r.UI8();
    // A kind byte above GradientBevel's value fails the read.
    if (kind > static_cast<uint8_t>(FilterKind::GradientBevel)) return false;
    f.kind = static_cast<FilterKind>(kind);
    switch (f.kind) {
        case FilterKind::DropShadow:
        case FilterKind::Glow:
            f.color = ReadRgba(r);
            f.blurX = r.SI32();
            f.blurY = r.SI32();
            if (f.kind == FilterKind::DropShadow) ReadPlacement(r, f);
            f.strength = r.SI16();
            ReadFlags(r, f, false);
            break;
        case FilterKind::Blur:
            f.blurX = r.SI32();
            f.blurY = r.SI32();
            // Five pass bits and three reserved bits fill one byte.
            f.passes = static_cast<uint8_t>(r.UB(5));
            f.reserved = static_cast<uint8_t>(r.UB(3));
            break;
        case FilterKind::Bevel:
            f.color = ReadRgba(r);
            f.highlight = ReadRgba(r);
            f.blurX = r.SI32();
            f.blurY = r.SI32();
            ReadPlacement(r, f);
            f.strength = r.SI16();
            ReadFlags(r, f, true);
            break;
        case FilterKind::GradientGlow:
        case FilterKind::GradientBevel: {
            // All n colours come first, then all n ratios. The loops stop at an overrun, so a
            // count larger than the data does not keep pushing entries.
            const unsigned n = r.UI8();
            for (unsigned i = 0; i < n && !r.Overrun(); ++i) f.gradientColors.push_back(ReadRgba(r));
            for (unsigned i = 0; i < n && !r.Overrun(); ++i) f.gradientRatios.push_back(r.UI8());
            f.blurX = r.SI32();
            f.blurY = r.SI32();
            ReadPlacement(r, f);
            f.strength = r.SI16();
            ReadFlags(r, f, true);
            break;
        }
        case FilterKind::Convolution: {
            f.matrixX = r.UI8();
            f.matrixY = r.UI8();
            f.divisor = r.Float32();
            f.bias = r.Float32();
            // At most 255×255 = 65025 floats. Checking the remaining data at 4 bytes per float
            // before reserve means an oversized matrix fails before anything is allocated.
            const size_t n = size_t{f.matrixX} * f.matrixY;
            if (r.Overrun() || r.Remaining() < n * 4) return false;
            f.convolution.reserve(n);
            for (size_t i = 0; i < n; ++i) f.convolution.push_back(r.Float32());
            f.color = ReadRgba(r);
            // Six reserved bits, clamp and preserveAlpha fill one byte.
            f.reserved = static_cast<uint8_t>(r.UB(6));
            f.clamp = r.UB(1) != 0;
            f.preserveAlpha = r.UB(1) != 0;
            break;
        }
        case FilterKind::ColorMatrix:
            // The count is the length of colorMatrix itself; no count is stored.
            for (float& v : f.colorMatrix) v = r.Float32();
            break;
    }
    // A truncated filter shows up only here, as an overrun of the reader.
    return !r.Overrun();
}

// Only filters the reader would read back are storable. Gradient lists must match in length and
// fit the count byte. A convolution list must have matrixX×matrixY entries, since the reader takes
// exactly that many. The kind must not be above GradientBevel.
bool Storable(const Filter& f) {
    const bool gradient = f.kind == FilterKind::GradientGlow || f.kind == FilterKind::GradientBevel;
    if (gradient && (f.gradientColors.size() > 255 || f.gradientColors.size() != f.gradientRatios.size())) return false;
    if (f.kind == FilterKind::Convolution && f.convolution.size() != size_t{f.matrixX} * f.matrixY) return false;
    return static_cast<uint8_t>(f.kind) <= static_cast<uint8_t>(FilterKind::GradientBevel);
}

void WriteFilter(BitWriter& w, const Filter& f) {
    w.UI8(static_cast<uint8_t>(f.kind));
    switch (f.kind) {
        case FilterKind::DropShadow:
        case FilterKind::Glow:
            WriteRgba(w, f.color);
            w.SI32(f.blurX);
            w.SI32(f.blurY);
            if (f.kind == FilterKind::DropShadow) {
                w.SI32(f.angle);
                w.SI32(f.distance);
            }
            w.SI16(f.strength);
            WriteFlags(w, f, false);
            break;
        case FilterKind::Blur:
            w.SI32(f.blurX);
            w.SI32(f.blurY);
            w.UB(f.passes, 5);
            w.UB(f.reserved, 3);
            break;
        case FilterKind::Bevel:
        case FilterKind::GradientGlow:
        case FilterKind::GradientBevel:
            // Bevel and the gradient forms share the tail from blurX on. The gradient count is
            // taken from the colours, which Storable has made equal to the ratios.
            if (f.kind == FilterKind::Bevel) {
                WriteRgba(w, f.color);
                WriteRgba(w, f.highlight);
            } else {
                w.UI8(static_cast<uint8_t>(f.gradientColors.size()));
                for (const Rgba& c : f.gradientColors) WriteRgba(w, c);
                for (uint8_t ratio : f.gradientRatios) w.UI8(ratio);
            }
            w.SI32(f.blurX);
            w.SI32(f.blurY);
            w.SI32(f.angle);
            w.SI32(f.distance);
            w.SI16(f.strength);
            WriteFlags(w, f, true);
            break;
        case FilterKind::Convolution:
            w.UI8(f.matrixX);
            w.UI8(f.matrixY);
            w.Float32(f.divisor);
            w.Float32(f.bias);
            for (float v : f.convolution) w.Float32(v);
            WriteRgba(w, f.color);
            w.UB(f.reserved, 6);
            w.UB(f.clamp, 1);
            w.UB(f.preserveAlpha, 1);
            break;
        case FilterKind::ColorMatrix:
            for (float v : f.colorMatrix) w.Float32(v);
            break;
    }
}

} // namespace

// The list starts on a byte boundary. On failure, the filters read before the bad one stay in out.
bool ReadFilterList(BitReader& r, std::vector<Filter>& out) {
    r.Align();
    const unsigned count = r.UI8();
    for (unsigned k = 0; k < count && !r.Overrun(); ++k) {
        Filter f;
        if (!ReadFilter(r, f)) {
            MarkOverrun(r);
            return false;
        }
        out.push_back(std::move(f));
    }
    return !r.Overrun();
}

bool WriteFilterList(BitWriter& w, const std::vector<Filter>& filters) {
    // The count must fit one byte, and every filter is checked before any byte is written, so a
    // false result leaves w untouched.
    if (filters.size() > 255) return false;
    for (const Filter& f : filters)
        if (!Storable(f)) return false;
    w.UI8(static_cast<uint8_t>(filters.size()));
    for (const Filter& f : filters) WriteFilter(w, f);
    return true;
}

} // namespace tarnel

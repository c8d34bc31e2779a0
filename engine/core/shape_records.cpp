/*
 * Reads and writes shape definitions bit by bit: style arrays, the record stream of style changes
 * and straight or curved edges, and whole DefineShape tags. It also handles a DefineShape4 form
 * whose header is parsed while the rest of the body stays raw bytes until ParseShape4Styles reads
 * it. Fill and line index widths are state carried through the record stream: they start from the
 * shape header, and a style change with new arrays replaces them for later records, both when
 * reading and when writing. The bool writers return false when a value cannot be encoded, and they
 * widen edge and move fields whose stored widths no longer fit.
 */
#include "engine/core/shape_records.h"

#include <algorithm>

namespace tarnel {
namespace {

// True when a signed field of n bits reads back as v. A 1-bit signed field
// reads as 0 or 1 (it is not sign-extended).
bool FitsSigned(int32_t v, unsigned n) {
    if (n == 1) return v == 0 || v == 1;
    return SignedBitCount(v) <= n;
}
bool FitsUnsigned(uint32_t v, unsigned n) { return UnsignedBitCount(v) <= n; }

// The header's low four bits give the record count (0 to 15). The whole byte is kept so that the
// writer can return the high bits unchanged. Reading stops at the first overrun, so a truncated
// gradient keeps only the records read before it.
void ReadGradient(BitReader& r, const ShapeFormat& f, bool focal, Gradient& out) {
    out = Gradient{};
    out.header = r.UI8();
    const unsigned count = out.header & 0x0Fu;
    for (unsigned i = 0; i < count && !r.Overrun(); ++i) {
        GradientRecord g;
        g.ratio = r.UI8();
        g.color = ReadColor(r, f.alpha);
        out.records.push_back(g);
    }
    if (focal) out.focalPoint = r.SI16();
}

bool WriteGradient(BitWriter& w, const ShapeFormat& f, bool focal, const Gradient& g) {
    if (g.records.size() > 15) return false;
    // The count lives in the low bits; the high bits go back as read.
    w.UI8(static_cast<uint8_t>((g.header & 0xF0u) | g.records.size()));
    for (const GradientRecord& rec : g.records) {
        w.UI8(rec.ratio);
        WriteColor(w, rec.color, f.alpha);
    }
    if (focal) w.SI16(g.focalPoint);
    return true;
}

// Count UI8, with 0xFF announcing a UI16 count when the form allows it.
uint32_t ReadCount(BitReader& r, bool extensible, bool& extended) {
    uint32_t count = r.UI8();
    // The flag records which form was read, so that WriteCount can reproduce the long form even
    // for a count below 0xFF.
    extended = false;
    if (count == 0xFF && extensible) {
        count = r.UI16();
        extended = true;
    }
    return count;
}

// An extensible count of 0xFF or more must use the long form, because 0xFF alone announces a UI16:
// 300 is written as 0xFF and then 300, while 300 in a non-extensible count fails. A non-extensible
// 0xFF is written as a plain byte.
bool WriteCount(BitWriter& w, bool extensible, bool extended, size_t count) {
    if (extensible && (extended || count >= 0xFF)) {
        if (count > 0xFFFF) return false;
        w.UI8(0xFF);
        w.UI16(static_cast<uint16_t>(count));
        return true;
    }
    if (count > 0xFF) return false;
    w.UI8(static_cast<uint8_t>(count));
    return true;
}

template <typename T, typename ReadOne>
void ReadEntries(BitReader& r, uint32_t count, std::vector<T>& out, ReadOne readOne) {
    out.clear();
    // Every entry takes at least one byte, so the data bounds the reservation.
    out.reserve(std::min<size_t>(count, r.Remaining()));
    for (uint32_t i = 0; i < count && !r.Overrun(); ++i) {
        T v;
        readOne(v);
        // An entry cut short by the end of the data is dropped instead of being stored half-read.
        if (r.Overrun()) break;
        out.push_back(std::move(v));
    }
}

// Edge records store their width as bits minus 2, so the result never goes below 2; WriteStraight
// and WriteCurved reject anything over 17.
unsigned EdgeBitsFor(std::initializer_list<int32_t> values) {
    unsigned bits = 2;
    for (int32_t v : values) bits = std::max(bits, SignedBitCount(v));
    return bits;
}

bool WriteStyleChange(BitWriter& w, const ShapeFormat& f, const StyleChangeRecord& s, uint8_t& fillBits,
                      uint8_t& lineBits) {
    w.UB(0, 1);
    w.UB(s.newStyles, 1);
    w.UB(s.lineStyle, 1);
    w.UB(s.fillStyle1, 1);
    w.UB(s.fillStyle0, 1);
    w.UB(s.moveTo, 1);
    if (s.moveTo) {
        // The stored width is kept whenever both coordinates still fit in it. Otherwise the width
        // of the wider coordinate is used, and widths over 31 cannot be stored in the 5-bit field.
        unsigned bits = s.moveBits;
        if (!FitsSigned(s.moveX, bits) || !FitsSigned(s.moveY, bits))
            bits = std::max(SignedBitCount(s.moveX), SignedBitCount(s.moveY));
        if (bits > 31) return false;
        w.UB(bits, 5);
        w.SB(s.moveX, bits);
        w.SB(s.moveY, bits);
    }
    if (s.fillStyle0) {
        // Index widths are shared by every record after the header or the last new-styles change,
        // so an index that does not fit makes the write fail instead of widening.
        if (!FitsUnsigned(s.fill0, fillBits)) return false;
        w.UB(s.fill0, fillBits);
    }
    if (s.fillStyle1) {
        if (!FitsUnsigned(s.fill1, fillBits)) return false;
        w.UB(s.fill1, fillBits);
    }
    if (s.lineStyle) {
        if (!FitsUnsigned(s.line, lineBits)) return false;
        w.UB(s.line, lineBits);
    }
    // Without NewStylesRead the flag is written but no arrays follow, which matches the reader.
    // When arrays are written, the new widths apply to the records after this one.
    if (s.newStyles && f.NewStylesRead()) {
        w.Align();
        if (!WriteFillStyleArray(w, f, s.newFills)) return false;
        if (!WriteLineStyleArray(w, f, s.newLines)) return false;
        if (s.newFillBits > 15 || s.newLineBits > 15) return false;
        w.UB(s.newFillBits, 4);
        w.UB(s.newLineBits, 4);
        fillBits = s.newFillBits;
        lineBits = s.newLineBits;
    }
    return true;
}

bool WriteStraight(BitWriter& w, const StraightEdgeRecord& e) {
    // The 4-bit field holds bits minus 2, so widths run from 2 to 17; for example, numBits 3 means
    // 5-bit deltas. Edited deltas that no longer fit cause a recount over only the deltas this
    // form writes.
    unsigned bits = e.numBits + 2u;
    const bool fits =
        e.generalLine ? FitsSigned(e.dx, bits) && FitsSigned(e.dy, bits) : FitsSigned(e.vertical ? e.dy : e.dx, bits);
    if (!fits) bits = e.generalLine ? EdgeBitsFor({e.dx, e.dy}) : EdgeBitsFor({e.vertical ? e.dy : e.dx});
    if (bits > 17) return false;
    // The bits 1 and then 1 mark a straight edge. A horizontal or vertical line writes its
    // direction bit and then a single delta.
    w.UB(1, 1);
    w.UB(1, 1);
    w.UB(bits - 2, 4);
    w.UB(e.generalLine, 1);
    if (e.generalLine) {
        w.SB(e.dx, bits);
        w.SB(e.dy, bits);
    } else {
        w.UB(e.vertical, 1);
        w.SB(e.vertical ? e.dy : e.dx, bits);
    }
    return true;
}

bool WriteCurved(BitWriter& w, const CurvedEdgeRecord& e) {
    unsigned bits = e.numBits + 2u;
    // All four deltas share one width, so if any one fails to fit, the width is recounted across
    // all four.
    for (int32_t v : {e.controlDx, e.controlDy, e.anchorDx, e.anchorDy}) {
        if (!FitsSigned(v, bits)) {
            bits = EdgeBitsFor({e.controlDx, e.controlDy, e.anchorDx, e.anchorDy});
            break;
        }
    }
    if (bits > 17) return false;
    w.UB(1, 1);
    w.UB(0, 1);
    w.UB(bits - 2, 4);
    w.SB(e.controlDx, bits);
    w.SB(e.controlDy, bits);
    w.SB(e.anchorDx, bits);
    w.SB(e.anchorDy, bits);
    return true;
}

} // namespace

const char* ShapeReadStatusText(ShapeReadStatus s) {
    switch (s) {
        case ShapeReadStatus::Ok: return "ok";
        case ShapeReadStatus::Overrun: return "shape data ends early";
        case ShapeReadStatus::TooManyRecords: return "more than 100000 shape records";
    }
    return "?";
}

// A line is general only when both deltas are nonzero, and vertical when only dy is; (0, 0)
// becomes a horizontal line with dx 0. numBits is capped at 15, so WriteStraight recounts a delta
// needing more than 17 bits and refuses it.
StraightEdgeRecord StraightEdgeRecord::Make(int32_t dx, int32_t dy) {
    StraightEdgeRecord e;
    e.dx = dx;
    e.dy = dy;
    e.generalLine = dx != 0 && dy != 0;
    e.vertical = dx == 0 && dy != 0;
    unsigned bits = e.generalLine ? EdgeBitsFor({dx, dy}) : EdgeBitsFor({e.vertical ? dy : dx});
    e.numBits = static_cast<uint8_t>(std::min(bits - 2, 15u));
    return e;
}

CurvedEdgeRecord CurvedEdgeRecord::Make(int32_t cdx, int32_t cdy, int32_t adx, int32_t ady) {
    CurvedEdgeRecord e{0, cdx, cdy, adx, ady};
    e.numBits = static_cast<uint8_t>(std::min(EdgeBitsFor({cdx, cdy, adx, ady}) - 2, 15u));
    return e;
}

// Each fill starts on a byte boundary, and the return value is the number of bytes used from
// there. A type that is neither solid, gradient nor bitmap is only its type byte, here and in
// WriteFillStyle.
size_t ReadFillStyle(BitReader& r, const ShapeFormat& f, FillStyle& out) {
    r.Align();
    const size_t start = r.BytePos();
    out = FillStyle{};
    out.type = r.UI8();
    if (out.type == fill::Solid) {
        out.color = ReadColor(r, f.alpha);
    } else if (fill::IsGradient(out.type)) {
        // The focal form carries its matrix and records like the others, then
        // the focal point; reading it keeps the rest of the shape in step.
        ReadMatrix(r, out.matrix);
        ReadGradient(r, f, out.type == fill::FocalRadialGradient, out.gradient);
    } else if (fill::IsBitmap(out.type)) {
        out.bitmapId = r.UI16();
        ReadMatrix(r, out.matrix);
    }
    return r.BytePos() - start;
}

size_t ReadFillStyleArray(BitReader& r, const ShapeFormat& f, FillStyleArray& out) {
    r.Align();
    const size_t start = r.BytePos();
    // Whether a count of 0xFF is followed by a UI16 depends on the format, while line style arrays
    // always allow it.
    const uint32_t count = ReadCount(r, f.ExtendedFillCount(), out.extendedCount);
    ReadEntries(r, count, out.entries, [&](FillStyle& v) { ReadFillStyle(r, f, v); });
    return r.BytePos() - start;
}

size_t ReadLineStyle(BitReader& r, const ShapeFormat& f, LineStyle& out) {
    r.Align();
    const size_t start = r.BytePos();
    out = LineStyle{};
    out.width = r.UI16();
    // The second line style form adds 16 flag bits, a miter limit only for join style 2, and a
    // fill style that replaces the colour completely, which is why it returns early.
    if (f.LineStyle2()) {
        out.flags = static_cast<uint16_t>(r.UB(16));
        if (out.JoinStyle() == 2) out.miterLimit = r.UI16();
        if (out.HasFill()) {
            out.fill.resize(1);
            ReadFillStyle(r, f, out.fill[0]);
            return r.BytePos() - start;
        }
    }
    out.color = ReadColor(r, f.alpha);
    return r.BytePos() - start;
}

size_t ReadLineStyleArray(BitReader& r, const ShapeFormat& f, LineStyleArray& out) {
    r.Align();
    const size_t start = r.BytePos();
    const uint32_t count = ReadCount(r, true, out.extendedCount);
    ReadEntries(r, count, out.entries, [&](LineStyle& v) { ReadLineStyle(r, f, v); });
    return r.BytePos() - start;
}

// Records must be read in stream order, because new-styles changes replace the index widths for
// everything after them. The first bit separates edges from style changes, and for an edge a
// second bit chooses straight or curved.
ShapeReadResult ReadShapeRecords(BitReader& r, const ShapeFormat& f, uint8_t numFillBits, uint8_t numLineBits,
                                 std::vector<ShapeRecord>& out) {
    const size_t start = r.BytePos();
    ShapeReadResult result;
    out.clear();
    unsigned fillBits = numFillBits, lineBits = numLineBits;
    for (;;) {
        ShapeRecord rec;
        if (r.UB(1)) {
            if (r.UB(1)) {
                StraightEdgeRecord e;
                e.numBits = static_cast<uint8_t>(r.UB(4));
                const unsigned bits = e.numBits + 2u;
                e.generalLine = r.UB(1);
                if (e.generalLine) {
                    e.dx = r.SB(bits);
                    e.dy = r.SB(bits);
                } else {
                    e.vertical = r.UB(1);
                    (e.vertical ? e.dy : e.dx) = r.SB(bits);
                }
                rec = e;
            } else {
                CurvedEdgeRecord e;
                e.numBits = static_cast<uint8_t>(r.UB(4));
                const unsigned bits = e.numBits + 2u;
                e.controlDx = r.SB(bits);
                e.controlDy = r.SB(bits);
                e.anchorDx = r.SB(bits);
                e.anchorDy = r.SB(bits);
                rec = e;
            }
        } else {
            StyleChangeRecord s;
            s.newStyles = r.UB(1);
            s.lineStyle = r.UB(1);
            s.fillStyle1 = r.UB(1);
            s.fillStyle0 = r.UB(1);
            s.moveTo = r.UB(1);
            // Flags cut off by the end of the data are reported as an overrun before the
            // end-record check, so a truncated stream is not taken for a finished one.
            if (r.Overrun()) {
                result.status = ShapeReadStatus::Overrun;
                break;
            }
            if (!s.newStyles && !s.lineStyle && !s.fillStyle1 && !s.fillStyle0 && !s.moveTo) break; // end
            if (s.moveTo) {
                s.moveBits = static_cast<uint8_t>(r.UB(5));
                s.moveX = r.SB(s.moveBits);
                s.moveY = r.SB(s.moveBits);
            }
            if (s.fillStyle0) s.fill0 = r.UB(fillBits);
            if (s.fillStyle1) s.fill1 = r.UB(fillBits);
            if (s.lineStyle) s.line = r.UB(lineBits);
            if (s.newStyles && f.NewStylesRead()) {
                r.Align();
                ReadFillStyleArray(r, f, s.newFills);
                ReadLineStyleArray(r, f, s.newLines);
                s.newFillBits = static_cast<uint8_t>(r.UB(4));
                s.newLineBits = static_cast<uint8_t>(r.UB(4));
                fillBits = s.newFillBits;
                lineBits = s.newLineBits;
            }
            rec = std::move(s);
        }
        // A record whose fields ran past the data is dropped, and once the list reaches
        // kMaxShapeRecords the extra record is not stored.
        if (r.Overrun()) {
            result.status = ShapeReadStatus::Overrun;
            break;
        }
        if (out.size() >= kMaxShapeRecords) {
            result.status = ShapeReadStatus::TooManyRecords;
            break;
        }
        out.push_back(std::move(rec));
    }
    r.Align();
    result.bytes = r.BytePos() - start;
    return result;
}

// Records are read only when the style arrays and both 4-bit widths arrived whole. The byte count
// is then set again so that it covers the arrays as well as the records.
ShapeReadResult ReadShapeWithStyles(BitReader& r, const ShapeFormat& f, ShapeWithStyles& out) {
    r.Align();
    const size_t start = r.BytePos();
    out = ShapeWithStyles{};
    ReadFillStyleArray(r, f, out.fills);
    ReadLineStyleArray(r, f, out.lines);
    out.numFillBits = static_cast<uint8_t>(r.UB(4));
    out.numLineBits = static_cast<uint8_t>(r.UB(4));
    ShapeReadResult result;
    if (r.Overrun()) {
        result.status = ShapeReadStatus::Overrun;
    } else {
        result = ReadShapeRecords(r, f, out.numFillBits, out.numLineBits, out.records);
    }
    r.Align();
    result.bytes = r.BytePos() - start;
    return result;
}

ShapeReadResult ReadDefineShape(BitReader& r, uint16_t code, DefineShapeRecord& out) {
    r.Align();
    const size_t start = r.BytePos();
    out = DefineShapeRecord{};
    out.code = code;
    out.characterId = r.UI16();
    ReadRect(r, out.bounds);
    ShapeReadResult result;
    if (r.Overrun()) {
        result.status = ShapeReadStatus::Overrun;
    } else {
        result = ReadShapeWithStyles(r, ShapeFormat::For(code), out.shape);
    }
    result.bytes = r.BytePos() - start;
    return result;
}

// Only the header is parsed, and everything after it up to bodyLength is kept as bytes. A header
// that runs past the body, or a body longer than the data left, reports an overrun. For example,
// with bodyLength 40, a 12-byte header and 20 bytes left, rest holds those 20 bytes and the status
// is Overrun.
ShapeReadResult ReadStoredShape4(BitReader& r, size_t bodyLength, StoredShape4& out) {
    r.Align();
    const size_t start = r.BytePos();
    out = StoredShape4{};
    out.characterId = r.UI16();
    ReadRect(r, out.shapeBounds);
    ReadRect(r, out.edgeBounds);
    out.reserved = static_cast<uint8_t>(r.UB(6));
    out.usesNonScalingStrokes = r.UB(1);
    out.usesScalingStrokes = r.UB(1);
    ShapeReadResult result;
    const size_t used = r.BytePos() - start;
    if (r.Overrun() || used > bodyLength) {
        result.status = ShapeReadStatus::Overrun;
    } else {
        const size_t restSize = std::min(bodyLength - used, r.Remaining());
        out.rest = r.Bytes(restSize);
        if (restSize < bodyLength - used) result.status = ShapeReadStatus::Overrun;
    }
    result.bytes = r.BytePos() - start;
    return result;
}

bool WriteFillStyle(BitWriter& w, const ShapeFormat& f, const FillStyle& v) {
    w.Align();
    w.UI8(v.type);
    if (v.type == fill::Solid) {
        WriteColor(w, v.color, f.alpha);
    } else if (fill::IsGradient(v.type)) {
        WriteMatrix(w, v.matrix);
        return WriteGradient(w, f, v.type == fill::FocalRadialGradient, v.gradient);
    } else if (fill::IsBitmap(v.type)) {
        w.UI16(v.bitmapId);
        WriteMatrix(w, v.matrix);
    }
    return true;
}

bool WriteFillStyleArray(BitWriter& w, const ShapeFormat& f, const FillStyleArray& v) {
    w.Align();
    // The extended flag from reading keeps the long count form on write, even for short arrays.
    if (!WriteCount(w, f.ExtendedFillCount(), v.extendedCount, v.entries.size())) return false;
    for (const FillStyle& s : v.entries)
        if (!WriteFillStyle(w, f, s)) return false;
    return true;
}

bool WriteLineStyle(BitWriter& w, const ShapeFormat& f, const LineStyle& v) {
    w.Align();
    w.UI16(v.width);
    if (f.LineStyle2()) {
        w.UB(v.flags, 16);
        if (v.JoinStyle() == 2) w.UI16(v.miterLimit);
        if (v.HasFill()) {
            // A line with its fill flag set must carry exactly one fill, which is written in place
            // of the colour.
            if (v.fill.size() != 1) return false;
            return WriteFillStyle(w, f, v.fill[0]);
        }
    }
    WriteColor(w, v.color, f.alpha);
    return true;
}

bool WriteLineStyleArray(BitWriter& w, const ShapeFormat& f, const LineStyleArray& v) {
    w.Align();
    if (!WriteCount(w, true, v.extendedCount, v.entries.size())) return false;
    for (const LineStyle& s : v.entries)
        if (!WriteLineStyle(w, f, s)) return false;
    return true;
}

bool WriteShapeRecords(BitWriter& w, const ShapeFormat& f, uint8_t numFillBits, uint8_t numLineBits,
                       const std::vector<ShapeRecord>& records) {
    uint8_t fillBits = numFillBits, lineBits = numLineBits;
    for (const ShapeRecord& rec : records) {
        bool ok = true;
        if (const auto* s = std::get_if<StyleChangeRecord>(&rec)) {
            // A style change with no flag would read back as the end record.
            if (!s->newStyles && !s->lineStyle && !s->fillStyle1 && !s->fillStyle0 && !s->moveTo) return false;
            ok = WriteStyleChange(w, f, *s, fillBits, lineBits);
        } else if (const auto* e = std::get_if<StraightEdgeRecord>(&rec)) {
            ok = WriteStraight(w, *e);
        } else {
            ok = WriteCurved(w, std::get<CurvedEdgeRecord>(rec));
        }
        if (!ok) return false;
    }
    w.UB(0, 6); // end record
    w.Align();
    return true;
}

bool WriteShapeWithStyles(BitWriter& w, const ShapeFormat& f, const ShapeWithStyles& v) {
    // Both widths are checked before anything is written, because each must fit in four bits.
    if (v.numFillBits > 15 || v.numLineBits > 15) return false;
    if (!WriteFillStyleArray(w, f, v.fills)) return false;
    if (!WriteLineStyleArray(w, f, v.lines)) return false;
    w.UB(v.numFillBits, 4);
    w.UB(v.numLineBits, 4);
    return WriteShapeRecords(w, f, v.numFillBits, v.numLineBits, v.records);
}

bool WriteDefineShapeBody(BitWriter& w, const DefineShapeRecord& v) {
    w.Align();
    w.UI16(v.characterId);
    WriteRect(w, v.bounds);
    return WriteShapeWithStyles(w, ShapeFormat::For(v.code), v.shape);
}

// The body is written to its own writer first so that its length is known for the tag header; if
// writing the body fails, nothing reaches w.
bool WriteDefineShape(BitWriter& w, const DefineShapeRecord& v) {
    BitWriter body;
    if (!WriteDefineShapeBody(body, v)) return false;
    const std::vector<uint8_t>& bytes = body.Buffer();
    w.Align();
    WriteTagHeader(w, v.code, static_cast<uint32_t>(bytes.size()));
    w.Bytes(bytes);
    return true;
}

void WriteStoredShape4Body(BitWriter& w, const StoredShape4& v) {
    w.Align();
    w.UI16(v.characterId);
    WriteRect(w, v.shapeBounds);
    WriteRect(w, v.edgeBounds);
    w.UB(v.reserved, 6);
    w.UB(v.usesNonScalingStrokes, 1);
    w.UB(v.usesScalingStrokes, 1);
    // rest is written back as it is, so an unedited StoredShape4 keeps its styles and records
    // unchanged.
    w.Bytes(v.rest);
}

void WriteStoredShape4(BitWriter& w, const StoredShape4& v) {
    BitWriter body;
    WriteStoredShape4Body(body, v);
    const std::vector<uint8_t>& bytes = body.Buffer();
    w.Align();
    WriteTagHeader(w, tag::DefineShape4, static_cast<uint32_t>(bytes.size()));
    w.Bytes(bytes);
}

// The stored bytes get a reader of their own and are read in the DefineShape4 format, so the byte
// count in the result is measured from the start of rest.
ShapeReadResult ParseShape4Styles(const StoredShape4& stored, ShapeWithStyles& out) {
    BitReader r(stored.rest.data(), stored.rest.size());
    return ReadShapeWithStyles(r, ShapeFormat::For(tag::DefineShape4), out);
}

} // namespace tarnel

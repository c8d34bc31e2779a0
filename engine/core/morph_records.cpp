/*
 * Reads and writes the body of the two morph-shape tags: a header with bounds and the end-edges
 * offset, paired fill and line style arrays, then the start and end edge lists. Each morph style
 * is stored as a start and end pair. Its type, bitmap id, gradient header and line flags appear
 * once and are copied into both halves on reading. The edge lists go through the shape record
 * reader and writer in the first shape form. Bytes between the start edges and the offset's
 * target, and after the end edges, are kept as gap and trailing and written back in place, so the
 * writers emit what the readers consume, in the same order.
 */
#include "engine/core/morph_records.h"

namespace tarnel {
namespace {

bool Form2(uint16_t code) { return code == tag::DefineMorphShape2; }

// Morph style counts always allow the 0xFF extension.
uint32_t ReadCount(BitReader& r, bool& extended) {
    // A first byte of 0xFF marks a 16-bit count after it, so 300 is stored as FF 2C 01; extended
    // records which form was used.
    uint32_t count = r.UI8();
    extended = count == 0xFF;
    if (extended) count = r.UI16();
    return count;
}

bool WriteCount(BitWriter& w, bool extended, size_t count) {
    // A count of 255 or more must use the extension, since a bare 0xFF would read as the marker.
    // An extended count stays extended even when small, so the original bytes come back. Above
    // 0xFFFF nothing is written and false is returned.
    if (extended || count >= 0xFF) {
        if (count > 0xFFFF) return false;
        w.UI8(0xFF);
        w.UI16(static_cast<uint16_t>(count));
    } else {
        w.UI8(static_cast<uint8_t>(count));
    }
    return true;
}

// False for an unknown fill type or data that ends inside the fill.
bool ReadMorphFill(BitReader& r, MorphFillStyle& out) {
    out = MorphFillStyle{};
    // The type byte is stored once and copied into both halves.
    out.start.type = out.end.type = r.UI8();
    const uint8_t t = out.start.type;
    if (t == fill::Solid) {
        out.start.color = ReadRgba(r);
        out.end.color = ReadRgba(r);
    } else if (fill::IsGradient(t)) {
        ReadMatrix(r, out.start.matrix);
        ReadMatrix(r, out.end.matrix);
        // One header byte, then each record as a start and end pair.
        const uint8_t header = r.UI8();
        // The low 4 bits give the record count; the whole byte, high bits included, is kept for
        // the writer.
        out.start.gradient.header = out.end.gradient.header = header;
        // The loop also stops on overrun, so a count that runs past the data appends no further
        // records.
        for (unsigned i = 0; i < (header & 15u) && !r.Overrun(); ++i) {
            GradientRecord a, b;
            a.ratio = r.UI8();
            a.color = ReadRgba(r);
            b.ratio = r.UI8();
            b.color = ReadRgba(r);
            out.start.gradient.records.push_back(a);
            out.end.gradient.records.push_back(b);
        }
        if (t == fill::FocalRadialGradient) {
            out.start.gradient.focalPoint = r.SI16();
            out.end.gradient.focalPoint = r.SI16();
        }
    } else if (fill::IsBitmap(t)) {
        out.start.bitmapId = out.end.bitmapId = r.UI16();
        ReadMatrix(r, out.start.matrix);
        ReadMatrix(r, out.end.matrix);
    } else {
        return false;
    }
    return !r.Overrun();
}

bool WriteMorphFill(BitWriter& w, const MorphFillStyle& v) {
    const uint8_t t = v.start.type;
    w.UI8(t);
    if (t == fill::Solid) {
        WriteRgba(w, v.start.color);
        WriteRgba(w, v.end.color);
    } else if (fill::IsGradient(t)) {
        WriteMatrix(w, v.start.matrix);
        WriteMatrix(w, v.end.matrix);
        const auto& a = v.start.gradient.records;
        const auto& b = v.end.gradient.records;
        if (a.size() != b.size() || a.size() > 15) return false;
        // The high nibble comes from the start header and the low nibble is recomputed from the
        // record count, which must match between halves and be at most 15.
        w.UI8(static_cast<uint8_t>((v.start.gradient.header & 0xF0u) | a.size()));
        for (size_t i = 0; i < a.size(); ++i) {
            w.UI8(a[i].ratio);
            WriteRgba(w, a[i].color);
            w.UI8(b[i].ratio);
            WriteRgba(w, b[i].color);
        }
        if (t == fill::FocalRadialGradient) {
            w.SI16(v.start.gradient.focalPoint);
            w.SI16(v.end.gradient.focalPoint);
        }
    } else if (fill::IsBitmap(t)) {
        // The bitmap id is written once, from the start half.
        w.UI16(v.start.bitmapId);
        WriteMatrix(w, v.start.matrix);
        WriteMatrix(w, v.end.matrix);
    } else {
        return false;
    }
    return true;
}

bool ReadMorphLine(BitReader& r, bool form2, MorphLineStyle& out) {
    out = MorphLineStyle{};
    out.start.width = r.UI16();
    out.end.width = r.UI16();
    if (form2) {
        // The 16 flag bits are read once and shared by both halves; join style 2 adds a miter
        // limit.
        out.start.flags = out.end.flags = static_cast<uint16_t>(r.UB(16));
        if (out.start.JoinStyle() == 2) out.start.miterLimit = out.end.miterLimit = r.UI16();
        // A line with a fill stores a morph fill in place of the two colours, hence the early
        // return.
        if (out.start.HasFill()) {
            MorphFillStyle f;
            if (!ReadMorphFill(r, f)) return false;
            out.start.fill.push_back(f.start);
            out.end.fill.push_back(f.end);
            return !r.Overrun();
        }
    }
    out.start.color = ReadRgba(r);
    out.end.color = ReadRgba(r);
    return !r.Overrun();
}

bool WriteMorphLine(BitWriter& w, bool form2, const MorphLineStyle& v) {
    w.UI16(v.start.width);
    w.UI16(v.end.width);
    if (form2) {
        w.UB(v.start.flags, 16);
        if (v.start.JoinStyle() == 2) w.UI16(v.start.miterLimit);
        if (v.start.HasFill()) {
            // Each half needs exactly one fill, which is what ReadMorphLine produces.
            if (v.start.fill.size() != 1 || v.end.fill.size() != 1) return false;
            return WriteMorphFill(w, MorphFillStyle{v.start.fill[0], v.end.fill[0]});
        }
    }
    WriteRgba(w, v.start.color);
    WriteRgba(w, v.end.color);
    return true;
}

// Morph edges never carry new styles: they are read in the first shape form.
ShapeReadStatus ReadEdges(BitReader& r, MorphEdges& out) {
    r.Align();
    // The high nibble is the fill index width and the low nibble the line index width.
    const auto bits = static_cast<uint8_t>(r.UI8());
    out.numFillBits = bits >> 4;
    out.numLineBits = bits & 15;
    return ReadShapeRecords(r, ShapeFormat::For(tag::DefineShape), out.numFillBits, out.numLineBits, out.records)
        .status;
}

bool WriteEdges(BitWriter& w, const MorphEdges& v) {
    // Widths above 15 cannot fit their 4-bit fields.
    if (v.numFillBits > 15 || v.numLineBits > 15) return false;
    w.Align();
    w.UB(v.numFillBits, 4);
    w.UB(v.numLineBits, 4);
    return WriteShapeRecords(w, ShapeFormat::For(tag::DefineShape), v.numFillBits, v.numLineBits, v.records);
}

} // namespace

MorphReadResult ReadMorphShapeData(BitReader& r, DefineMorphShapeRecord& out) {
    MorphReadResult result;
    // Only the data fields are cleared. Header fields such as code and endEdgesOffset stay,
    // because the line form and the gap depend on them.
    out.fills = {};
    out.lines = {};
    out.startEdges = out.endEdges = {};
    out.gap.clear();
    out.trailing.clear();
    r.Align();
    // base is the first byte after the offset field, the point endEdgesOffset counts from.
    const size_t base = r.BytePos();
    const bool form2 = Form2(out.code);

    const uint32_t fills = ReadCount(r, out.fills.extendedCount);
    for (uint32_t i = 0; i < fills && !r.Overrun(); ++i) {
        MorphFillStyle f;
        // On a bad fill the result keeps styles false and both edge statuses at Overrun.
        if (!ReadMorphFill(r, f)) return result;
        out.fills.entries.push_back(std::move(f));
    }
    const uint32_t lines = ReadCount(r, out.lines.extendedCount);
    for (uint32_t i = 0; i < lines && !r.Overrun(); ++i) {
        MorphLineStyle l;
        if (!ReadMorphLine(r, form2, l)) return result;
        out.lines.entries.push_back(std::move(l));
    }
    if (r.Overrun()) return result;
    result.styles = true;

    result.startEdges = ReadEdges(r, out.startEdges);
    // The end edges sit where the stored offset says, when it says something sensible.
    const size_t here = r.BytePos() - base;
    // Example: if the start edges end 40 bytes past base and the offset is 44, the 4 bytes between
    // them are read as gap. An offset below 40 or beyond the data is ignored, and the end edges
    // are read right after the start edges.
    if (!r.Overrun() && out.endEdgesOffset >= here && out.endEdgesOffset < r.Size() - base)
        out.gap = r.Bytes(out.endEdgesOffset - here);
    result.endEdges = ReadEdges(r, out.endEdges);
    // Everything after the end edges is kept as trailing bytes.
    if (!r.Overrun()) out.trailing = r.Bytes(r.Remaining());
    return result;
}

MorphReadResult ReadDefineMorphShape(BitReader& r, uint16_t code, DefineMorphShapeRecord& out) {
    r.Align();
    out = DefineMorphShapeRecord{};
    out.code = code;
    out.characterId = r.UI16();
    ReadRect(r, out.startBounds);
    ReadRect(r, out.endBounds);
    if (Form2(code)) {
        ReadRect(r, out.startEdgeBounds);
        ReadRect(r, out.endEdgeBounds);
        out.flags2 = r.UI8();
    }
    out.endEdgesOffset = r.UI32();
    // A header cut short returns a default result, with styles false.
    if (r.Overrun()) return {};
    return ReadMorphShapeData(r, out);
}

MorphReadResult ParseMorphShape(uint16_t code, const MorphShapeDef& def, DefineMorphShapeRecord& out) {
    out = DefineMorphShapeRecord{};
    out.code = code;
    out.characterId = def.id;
    out.startBounds = def.startBounds;
    out.endBounds = def.endBounds;
    out.startEdgeBounds = def.startEdgeBounds;
    out.endEdgeBounds = def.endEdgeBounds;
    out.flags2 = def.flags2;
    out.endEdgesOffset = def.endEdgesOffset;
    // morphData starts right after the offset field, so base is 0 for this reader.
    BitReader r(def.morphData.data(), def.morphData.size());
    return ReadMorphShapeData(r, out);
}

bool WriteMorphShapeData(BitWriter& w, const DefineMorphShapeRecord& v) {
    w.Align();
    const bool form2 = Form2(v.code);
    if (!WriteCount(w, v.fills.extendedCount, v.fills.entries.size())) return false;
    for (const MorphFillStyle& f : v.fills.entries)
        if (!WriteMorphFill(w, f)) return false;
    if (!WriteCount(w, v.lines.extendedCount, v.lines.entries.size())) return false;
    for (const MorphLineStyle& l : v.lines.entries)
        if (!WriteMorphLine(w, form2, l)) return false;
    if (!WriteEdges(w, v.startEdges)) return false;
    // gap and trailing are written verbatim around the end edges, so an unchanged record is
    // written back as it was read.
    w.Bytes(v.gap);
    if (!WriteEdges(w, v.endEdges)) return false;
    w.Bytes(v.trailing);
    return true;
}

bool WriteDefineMorphShapeBody(BitWriter& w, const DefineMorphShapeRecord& v) {
    w.Align();
    w.UI16(v.characterId);
    WriteRect(w, v.startBounds);
    WriteRect(w, v.endBounds);
    if (Form2(v.code)) {
        WriteRect(w, v.startEdgeBounds);
        WriteRect(w, v.endEdgeBounds);
        w.UI8(v.flags2);
    }
    w.UI32(v.endEdgesOffset);
    return WriteMorphShapeData(w, v);
}

} // namespace tarnel

/*
 * Builds fill styles, line styles, matrices and whole DefineShapeRecord values in code for the
 * shape and SVG tests. The free helpers make the style values that ShapeSketch::AddFill and
 * AddLine store. ShapeSketch collects those entries and the shape records through chained calls.
 * Build copies the result out and sets the fill and line bit counts from the entry counts and the
 * largest style index passed to Styles.
 */
#pragma once
// Shapes built in code for the shape and SVG tests.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/shape_records.h"

namespace tarnel::test {

// Alpha defaults to 255, so a call with three channels gives an opaque colour.
inline FillStyle SolidFill(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    FillStyle f;
    f.type = fill::Solid;
    f.color = {r, g, b, a};
    return f;
}

// A matrix from doubles: scale/rotate as plain numbers, translation in twips.
inline Matrix MakeMatrix(double a, double b, double c, double d, int32_t tx, int32_t ty) {
    Matrix m;
    // Each factor becomes 16.16 fixed point: 1.0 gives 0x10000 and 0.5 gives 0x8000. The cast
    // truncates toward zero, so any fraction below 1/65536 is lost.
    m.scaleX = static_cast<int32_t>(a * 65536);
    m.rotateSkew0 = static_cast<int32_t>(b * 65536);
    m.rotateSkew1 = static_cast<int32_t>(c * 65536);
    m.scaleY = static_cast<int32_t>(d * 65536);
    // The flags are set only where a value differs from identity, so MakeMatrix(1, 0, 0, 1, tx,
    // ty) yields a matrix with neither scale nor rotate set.
    m.hasScale = m.scaleX != 0x10000 || m.scaleY != 0x10000;
    m.hasRotate = m.rotateSkew0 != 0 || m.rotateSkew1 != 0;
    m.translateX = tx;
    m.translateY = ty;
    return m;
}

inline FillStyle GradientFill(uint8_t type, const Matrix& m, std::vector<GradientRecord> stops, int16_t focal = 0) {
    FillStyle f;
    f.type = type;
    f.matrix = m;
    // The header takes the number of stops, narrowed to 8 bits.
    f.gradient.header = static_cast<uint8_t>(stops.size());
    f.gradient.records = std::move(stops);
    f.gradient.focalPoint = focal;
    return f;
}

inline FillStyle BitmapFill(uint8_t type, uint16_t id, const Matrix& m) {
    FillStyle f;
    f.type = type;
    f.bitmapId = id;
    f.matrix = m;
    return f;
}

inline LineStyle MakeLine(uint16_t width, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    LineStyle l;
    l.width = width;
    l.color = {r, g, b, a};
    return l;
}

// Builds a DefineShapeRecord record by record.
class ShapeSketch {
public:
    // Only the tag code, id and bounds are set here; every style and record is added through the
    // calls below.
    ShapeSketch(uint16_t code, uint16_t id, Rect bounds) {
        rec_.code = code;
        rec_.characterId = id;
        rec_.bounds = bounds;
    }
    // Returns the 1-based index of the new entry, the number to pass to Styles. The first AddFill
    // returns 1, because 0 means no style.
    uint32_t AddFill(const FillStyle& f) {
        rec_.shape.fills.entries.push_back(f);
        return static_cast<uint32_t>(rec_.shape.fills.entries.size());
    }
    uint32_t AddLine(const LineStyle& l) {
        rec_.shape.lines.entries.push_back(l);
        return static_cast<uint32_t>(rec_.shape.lines.entries.size());
    }
    ShapeSketch& Move(int32_t x, int32_t y) {
        StyleChangeRecord s;
        s.moveTo = true;
        // Both coordinates share one field width, so it takes the wider of the two signed bit
        // counts.
        s.moveBits = static_cast<uint8_t>(std::max(SignedBitCount(x), SignedBitCount(y)));
        s.moveX = x;
        s.moveY = y;
        rec_.shape.records.push_back(s);
        return *this;
    }
    // Sets the three styles (0 = none).
    ShapeSketch& Styles(uint32_t fill0, uint32_t fill1, uint32_t line) {
        StyleChangeRecord s;
        s.fillStyle0 = s.fillStyle1 = s.lineStyle = true;
        s.fill0 = fill0;
        s.fill1 = fill1;
        s.line = line;
        // Styles is the only place maxIndex_ is raised. Build uses it so that an index beyond the
        // stored entries still fits the bit width.
        maxIndex_ = std::max({maxIndex_, fill0, fill1, line});
        rec_.shape.records.push_back(s);
        return *this;
    }
    ShapeSketch& Line(int32_t dx, int32_t dy) {
        rec_.shape.records.push_back(StraightEdgeRecord::Make(dx, dy));
        return *this;
    }
    ShapeSketch& Curve(int32_t cdx, int32_t cdy, int32_t adx, int32_t ady) {
        rec_.shape.records.push_back(CurvedEdgeRecord::Make(cdx, cdy, adx, ady));
        return *this;
    }
    // A closed rectangle path from (x, y), clockwise on screen.
    ShapeSketch& Rectangle(int32_t x, int32_t y, int32_t w, int32_t h) {
        // The path returns to its start. With Move(0, 0), w 10 and h 5 it visits (10,0), (10,5),
        // (0,5) and (0,0).
        return Move(x, y).Line(w, 0).Line(0, h).Line(-w, 0).Line(0, -h);
    }
    ShapeSketch& Raw(const ShapeRecord& r) {
        rec_.shape.records.push_back(r);
        return *this;
    }
    DefineShapeRecord Build() const {
        // Build works on a copy and is const, so a sketch can be built more than once or extended
        // afterwards.
        DefineShapeRecord r = rec_;
        uint32_t fills = static_cast<uint32_t>(r.shape.fills.entries.size());
        uint32_t lines = static_cast<uint32_t>(r.shape.lines.entries.size());
        // The width comes from the larger of the entry count and the largest index used. With 3
        // fills but Styles(5, 0, 0), the count of 5 is used.
        r.shape.numFillBits = static_cast<uint8_t>(UnsignedBitCount(std::max(fills, maxIndex_)));
        r.shape.numLineBits = static_cast<uint8_t>(UnsignedBitCount(std::max(lines, maxIndex_)));
        return r;
    }

private:
    DefineShapeRecord rec_;
    uint32_t maxIndex_ = 0;
};

} // namespace tarnel::test

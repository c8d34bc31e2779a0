#pragma once
// Parsed shapes: fill and line styles, shape records, DefineShape/2/3 and the
// stored form of DefineShape4, with mirrored readers and writers. Readers
// return the bytes they consumed; a shape-level reader also says whether the
// data ran out or a capacity was reached, so callers never act on a
// half-read shape without knowing it.
#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

#include "engine/core/bit_reader.h"
#include "engine/core/bit_writer.h"
#include "engine/core/color.h"
#include "engine/core/geometry.h"
#include "engine/core/tag_record.h"

namespace tarnel {

// Records beyond this many in one shape are not read.
inline constexpr size_t kMaxShapeRecords = 100'000;

// What the tag code decides for the readers: count extensions, new styles,
// colour width and the line style form.
struct ShapeFormat {
    uint16_t code = tag::DefineShape;
    bool alpha = false; // colours are RGBA (DefineShape3, DefineShape4)

    static ShapeFormat For(uint16_t code) { return {code, code == tag::DefineShape3 || code == tag::DefineShape4}; }
    // A fill style count of 0xFF is followed by a UI16 count.
    bool ExtendedFillCount() const { return code != tag::DefineShape; }
    // StateNewStyles carries new style arrays.
    bool NewStylesRead() const { return code != tag::DefineShape; }
    bool LineStyle2() const { return code == tag::DefineShape4; }
};

namespace fill {
enum : uint8_t {
    Solid = 0x00,
    LinearGradient = 0x10,
    RadialGradient = 0x12,
    FocalRadialGradient = 0x13,
    RepeatingBitmap = 0x40,
    ClippedBitmap = 0x41,
    RepeatingBitmapHard = 0x42,
    ClippedBitmapHard = 0x43,
};
inline bool IsGradient(uint8_t t) { return t == LinearGradient || t == RadialGradient || t == FocalRadialGradient; }
inline bool IsBitmap(uint8_t t) { return t >= RepeatingBitmap && t <= ClippedBitmapHard; }
} // namespace fill

struct GradientRecord {
    uint8_t ratio = 0;
    Rgba color;
    bool operator==(const GradientRecord&) const = default;
};

struct Gradient {
    // The count byte as read: low 4 bits are the record count, the high bits
    // (spread and interpolation modes in DefineShape4) are kept.
    uint8_t header = 0;
    std::vector<GradientRecord> records;
    int16_t focalPoint = 0; // 8.8, focal radial gradients only
    bool operator==(const Gradient&) const = default;
};

struct FillStyle {
    uint8_t type = fill::Solid;
    Rgba color;        // solid
    Matrix matrix;     // gradient or bitmap matrix
    Gradient gradient; // gradients
    uint16_t bitmapId = 0;
    bool operator==(const FillStyle&) const = default;
};

struct LineStyle {
    uint16_t width = 0; // twips
    Rgba color;
    // DefineShape4 form only: the 16 flag bits as read (caps, join, has-fill,
    // scaling, hinting, reserved, no-close), the miter limit when the join is
    // a miter, and the fill that replaces the colour when has-fill is set.
    uint16_t flags = 0;
    uint16_t miterLimit = 0;
    std::vector<FillStyle> fill; // zero or one entry
    unsigned JoinStyle() const { return (flags >> 12) & 3u; }
    bool HasFill() const { return (flags >> 11) & 1u; }
    bool operator==(const LineStyle&) const = default;
};

// A style array as stored: entries, and whether the count used the 0xFF
// extension (kept so that a rewrite matches the original bytes).
template <typename T>
struct StyleArray {
    std::vector<T> entries;
    bool extendedCount = false;
    bool operator==(const StyleArray&) const = default;
};
using FillStyleArray = StyleArray<FillStyle>;
using LineStyleArray = StyleArray<LineStyle>;

struct StyleChangeRecord {
    bool newStyles = false, lineStyle = false, fillStyle1 = false, fillStyle0 = false, moveTo = false;
    uint8_t moveBits = 0;
    int32_t moveX = 0, moveY = 0;            // absolute, twips
    uint32_t fill0 = 0, fill1 = 0, line = 0; // 1-based; 0 = no style
    // Read only when newStyles is set and the tag carries new styles.
    FillStyleArray newFills;
    LineStyleArray newLines;
    uint8_t newFillBits = 0, newLineBits = 0;
    bool operator==(const StyleChangeRecord&) const = default;
};

struct StraightEdgeRecord {
    uint8_t numBits = 0; // as stored: deltas use numBits + 2 bits
    bool generalLine = true;
    bool vertical = false; // when not general
    int32_t dx = 0, dy = 0;
    bool operator==(const StraightEdgeRecord&) const = default;
    // A record in its smallest form for the given deltas.
    static StraightEdgeRecord Make(int32_t dx, int32_t dy);
};

struct CurvedEdgeRecord {
    uint8_t numBits = 0;
    int32_t controlDx = 0, controlDy = 0, anchorDx = 0, anchorDy = 0;
    bool operator==(const CurvedEdgeRecord&) const = default;
    static CurvedEdgeRecord Make(int32_t cdx, int32_t cdy, int32_t adx, int32_t ady);
};

using ShapeRecord = std::variant<StyleChangeRecord, StraightEdgeRecord, CurvedEdgeRecord>;

struct ShapeWithStyles {
    FillStyleArray fills;
    LineStyleArray lines;
    uint8_t numFillBits = 0, numLineBits = 0;
    std::vector<ShapeRecord> records; // the end record is implied
    bool operator==(const ShapeWithStyles&) const = default;
};

struct DefineShapeRecord {
    uint16_t code = tag::DefineShape;
    uint16_t characterId = 0;
    Rect bounds;
    ShapeWithStyles shape;
    bool operator==(const DefineShapeRecord&) const = default;
};

// DefineShape4 is kept as read: the fields before the shape and the rest of
// the body untouched.
struct StoredShape4 {
    uint16_t characterId = 0;
    Rect shapeBounds, edgeBounds;
    uint8_t reserved = 0; // 6 bits
    bool usesNonScalingStrokes = false, usesScalingStrokes = false;
    std::vector<uint8_t> rest;
    bool operator==(const StoredShape4&) const = default;
};

enum class ShapeReadStatus {
    Ok,
    Overrun,        // the data ended inside a structure or before the end record
    TooManyRecords, // more than kMaxShapeRecords records
};
const char* ShapeReadStatusText(ShapeReadStatus s);

struct ShapeReadResult {
    size_t bytes = 0;
    ShapeReadStatus status = ShapeReadStatus::Ok;
    bool ok() const { return status == ShapeReadStatus::Ok; }
};

// Style readers; each returns the bytes consumed (the reader's overrun flag
// tells whether they were all there).
size_t ReadFillStyle(BitReader& r, const ShapeFormat& f, FillStyle& out);
size_t ReadFillStyleArray(BitReader& r, const ShapeFormat& f, FillStyleArray& out);
size_t ReadLineStyle(BitReader& r, const ShapeFormat& f, LineStyle& out);
size_t ReadLineStyleArray(BitReader& r, const ShapeFormat& f, LineStyleArray& out);

// Shape records up to and including the end record; aligns at the end.
ShapeReadResult ReadShapeRecords(BitReader& r, const ShapeFormat& f, uint8_t numFillBits, uint8_t numLineBits,
                                 std::vector<ShapeRecord>& out);
ShapeReadResult ReadShapeWithStyles(BitReader& r, const ShapeFormat& f, ShapeWithStyles& out);
// A DefineShape, DefineShape2 or DefineShape3 body (the reader at its start).
ShapeReadResult ReadDefineShape(BitReader& r, uint16_t code, DefineShapeRecord& out);
ShapeReadResult ReadStoredShape4(BitReader& r, size_t bodyLength, StoredShape4& out);

// Writers. They fail (false) only for values the format cannot hold, such as
// a delta wider than an edge allows or a style index wider than its bit count.
bool WriteFillStyle(BitWriter& w, const ShapeFormat& f, const FillStyle& v);
bool WriteFillStyleArray(BitWriter& w, const ShapeFormat& f, const FillStyleArray& v);
bool WriteLineStyle(BitWriter& w, const ShapeFormat& f, const LineStyle& v);
bool WriteLineStyleArray(BitWriter& w, const ShapeFormat& f, const LineStyleArray& v);
bool WriteShapeRecords(BitWriter& w, const ShapeFormat& f, uint8_t numFillBits, uint8_t numLineBits,
                       const std::vector<ShapeRecord>& records);
bool WriteShapeWithStyles(BitWriter& w, const ShapeFormat& f, const ShapeWithStyles& v);
bool WriteDefineShapeBody(BitWriter& w, const DefineShapeRecord& v);
// The whole record, header included.
bool WriteDefineShape(BitWriter& w, const DefineShapeRecord& v);
void WriteStoredShape4Body(BitWriter& w, const StoredShape4& v);
void WriteStoredShape4(BitWriter& w, const StoredShape4& v);

// The shape-with-styles of a stored DefineShape4, read with its own form
// (line styles with caps and fills, focal gradients).
ShapeReadResult ParseShape4Styles(const StoredShape4& stored, ShapeWithStyles& out);

} // namespace tarnel

#pragma once
// Parsed morph shapes (DefineMorphShape and DefineMorphShape2): paired start
// and end styles, the start and end edges, with a mirrored reader and writer.
// Whatever lies between the start edges and the place the stored offset
// points to, and after the end edges, is kept as bytes so that a rewrite
// gives the record back unchanged.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/bit_reader.h"
#include "engine/core/bit_writer.h"
#include "engine/core/geometry.h"
#include "engine/core/records.h"
#include "engine/core/shape_records.h"

namespace tarnel {

// A fill at the start and at the end of the morph. The type, a bitmap's id
// and a gradient's header byte are stored once and kept the same in both.
struct MorphFillStyle {
    FillStyle start, end;
    bool operator==(const MorphFillStyle&) const = default;
};

// DefineMorphShape: widths and RGBA colours. DefineMorphShape2: the flags,
// miter limit and fill of the second line style form, stored once (they are
// kept the same in both).
struct MorphLineStyle {
    LineStyle start, end;
    bool operator==(const MorphLineStyle&) const = default;
};

using MorphFillStyleArray = StyleArray<MorphFillStyle>;
using MorphLineStyleArray = StyleArray<MorphLineStyle>;

// One edge list with the index widths of its first byte.
struct MorphEdges {
    uint8_t numFillBits = 0, numLineBits = 0;
    std::vector<ShapeRecord> records; // the end record is implied
    bool operator==(const MorphEdges&) const = default;
};

struct DefineMorphShapeRecord {
    uint16_t code = tag::DefineMorphShape;
    uint16_t characterId = 0;
    Rect startBounds, endBounds;
    Rect startEdgeBounds, endEdgeBounds; // DefineMorphShape2 only
    uint8_t flags2 = 0;                  // DefineMorphShape2: reserved bits, non-scaling and scaling strokes
    // As stored: bytes from the end of this field to the end edges. Readers
    // follow it only when it points past the start edges and inside the data.
    uint32_t endEdgesOffset = 0;
    MorphFillStyleArray fills;
    MorphLineStyleArray lines;
    MorphEdges startEdges, endEdges;
    std::vector<uint8_t> gap;      // between the start edges and the end edges
    std::vector<uint8_t> trailing; // after the end edges
    bool operator==(const DefineMorphShapeRecord&) const = default;
};

struct MorphReadResult {
    // False for an unknown fill type or styles cut short; the edges are then
    // not read (the styles read so far are kept).
    bool styles = false;
    ShapeReadStatus startEdges = ShapeReadStatus::Overrun, endEdges = ShapeReadStatus::Overrun;
    bool ok() const { return styles && startEdges == ShapeReadStatus::Ok && endEdges == ShapeReadStatus::Ok; }
    bool edgesComplete() const { return startEdges == ShapeReadStatus::Ok && endEdges == ShapeReadStatus::Ok; }
};

// The style arrays and edges (the part after the end-edges offset); `out`
// keeps its header fields and gets the rest.
MorphReadResult ReadMorphShapeData(BitReader& r, DefineMorphShapeRecord& out);
// The whole body, from the character id on.
MorphReadResult ReadDefineMorphShape(BitReader& r, uint16_t code, DefineMorphShapeRecord& out);
// The morph a catalog record holds.
MorphReadResult ParseMorphShape(uint16_t code, const MorphShapeDef& def, DefineMorphShapeRecord& out);

// Writers; false for values the format cannot hold (counts, bit widths,
// paired gradients of different lengths).
bool WriteMorphShapeData(BitWriter& w, const DefineMorphShapeRecord& v);
bool WriteDefineMorphShapeBody(BitWriter& w, const DefineMorphShapeRecord& v);

} // namespace tarnel

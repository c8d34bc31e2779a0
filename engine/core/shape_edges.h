#pragma once
// The edge list the SVG writer works from: every straight or curved edge of a
// shape in absolute twips with the styles in force when it was drawn, then
// split so that each edge carries one fill, grouped by that fill and chained
// into runs that continue one another.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/shape_records.h"

namespace tarnel {

// Shapes with more distinct fills than this are not exported. Real movies go
// past 4096 (finely tessellated artwork); every group holds at least one
// edge, so this mainly bounds the work on hostile input.
inline constexpr size_t kMaxFillGroups = 65536;

struct ShapeEdge {
    bool curve = false;
    // Twips; 64-bit so that long runs of deltas cannot overflow.
    int64_t startX = 0, startY = 0;
    int64_t controlX = 0, controlY = 0; // curves only
    int64_t endX = 0, endY = 0;
    // Entries of the shape's style arrays, or null for no style.
    const FillStyle* fill0 = nullptr;
    const FillStyle* fill1 = nullptr;
    const LineStyle* line = nullptr;
};

// Fill equality as grouping and chaining use it: both none, or the same type
// and, by type, the same colour; the same matrix and records (gradients);
// the same bitmap id and matrix (bitmaps); any other type always matches.
bool FillEqual(const FillStyle* a, const FillStyle* b);
size_t FillHash(const FillStyle* f);
// The same width and colour, or both none.
bool LineEqual(const LineStyle* a, const LineStyle* b);

// Walks the shape records from (Xmin, Ymin) of the bounds. Style indices
// outside the arrays in force count as no style.
std::vector<ShapeEdge> BuildEdgeList(const DefineShapeRecord& shape);

// Every edge with a fill 1 ends up with that fill as its fill 0, reversed; an
// edge between two fills is kept once per fill (the copy is appended).
void SplitTwoFillEdges(std::vector<ShapeEdge>& edges);

// Edge indices per group, groups in order of first appearance, edges in list
// order. False when there would be more than maxGroups groups.
bool GroupByFill(const std::vector<ShapeEdge>& edges, std::vector<std::vector<uint32_t>>& groups,
                 size_t maxGroups = kMaxFillGroups);

// Reorders one group into chains: each chain starts at the first edge not yet
// chained and grows by the first remaining edge (in group order) that starts
// where the chain ends. Runs in linear time.
void ChainGroup(const std::vector<ShapeEdge>& edges, std::vector<uint32_t>& group);

} // namespace tarnel

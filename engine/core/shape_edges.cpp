/*
 * Turns a parsed shape into absolute edges ready for export. BuildEdgeList walks the records with
 * a pen and the style arrays in force. SplitTwoFillEdges rewrites each two-sided edge so that fill
 * 0 alone carries the fill, GroupByFill buckets edge indices by fill content, and ChainGroup
 * reorders each bucket into connected runs. Grouping looks at fill 0 only, so splitting has to run
 * before it or the fill 1 sides would be lost. Edges point into style vectors owned by the
 * DefineShapeRecord, so that record must outlive the edges and stay unchanged while they are used.
 */
#include "engine/core/shape_edges.h"

#include <functional>
#include <unordered_map>

namespace tarnel {
namespace {

// The running hash is folded into v before mixing, so the same values fed in another order usually
// hash differently; PointHash depends on this to tell (x, y) from (y, x).
size_t Mix(size_t h, uint64_t v) {
    // 64-bit mix (splitmix finaliser) folded into the running hash.
    v += 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    v = (v ^ (v >> 30)) * 0xBF58476D1CE4E5B9ull;
    v = (v ^ (v >> 27)) * 0x94D049BB133111EBull;
    return static_cast<size_t>(v ^ (v >> 31));
}

size_t MatrixHash(size_t h, const Matrix& m) {
    h = Mix(h, static_cast<uint32_t>(m.scaleX));
    h = Mix(h, static_cast<uint32_t>(m.scaleY));
    h = Mix(h, static_cast<uint32_t>(m.rotateSkew0));
    h = Mix(h, static_cast<uint32_t>(m.rotateSkew1));
    h = Mix(h, static_cast<uint32_t>(m.translateX));
    return Mix(h, static_cast<uint32_t>(m.translateY));
}

// Matrices compare by value; whether a field was stored does not matter.
bool MatrixEqual(const Matrix& a, const Matrix& b) {
    return a.scaleX == b.scaleX && a.scaleY == b.scaleY && a.rotateSkew0 == b.rotateSkew0 &&
           a.rotateSkew1 == b.rotateSkew1 && a.translateX == b.translateX && a.translateY == b.translateY;
}

// Red goes in the low byte and alpha in the high one: r=0x11, g=0x22, b=0x33, a=0x44 gives
// 0x44332211.
uint32_t ColorWord(const Rgba& c) { return c.r | (uint32_t{c.g} << 8) | (uint32_t{c.b} << 16) | (uint32_t{c.a} << 24); }

// Style indices start at 1, and 0 means no style. Index 1 gives entries[0], and index 3 against
// two entries gives null instead of an out-of-range entry.
const FillStyle* FillAt(const std::vector<FillStyle>* fills, uint32_t index) {
    if (index == 0 || !fills || index > fills->size()) return nullptr;
    return &(*fills)[index - 1];
}

const LineStyle* LineAt(const std::vector<LineStyle>* lines, uint32_t index) {
    if (index == 0 || !lines || index > lines->size()) return nullptr;
    return &(*lines)[index - 1];
}

struct PointKey {
    int64_t x, y;
    bool operator==(const PointKey&) const = default;
};
struct PointHash {
    size_t operator()(const PointKey& p) const {
        return Mix(Mix(0, static_cast<uint64_t>(p.x)), static_cast<uint64_t>(p.y));
    }
};

// With these, GroupByFill's map keys on fill content rather than on address. Equal fills taken
// from different style arrays then share a group, and the null key (no fill 0) forms a group of
// its own.
struct FillKeyHash {
    size_t operator()(const FillStyle* f) const { return FillHash(f); }
};
struct FillKeyEqual {
    bool operator()(const FillStyle* a, const FillStyle* b) const { return FillEqual(a, b); }
};

} // namespace

bool FillEqual(const FillStyle* a, const FillStyle* b) {
    if (!a || !b) return a == b;
    if (a->type != b->type) return false;
    if (a->type == fill::Solid) return a->color == b->color;
    if (fill::IsGradient(a->type)) {
        return MatrixEqual(a->matrix, b->matrix) && a->gradient.records == b->gradient.records &&
               (a->type != fill::FocalRadialGradient || a->gradient.focalPoint == b->gradient.focalPoint);
    }
    if (fill::IsBitmap(a->type)) return a->bitmapId == b->bitmapId && MatrixEqual(a->matrix, b->matrix);
    return true;
}

// Mixes the type and then exactly the fields FillEqual compares for that type, so fills that
// compare equal hash equal, as the unordered_map requires; null gets a fixed value of its own.
size_t FillHash(const FillStyle* f) {
    if (!f) return 0x5A17;
    size_t h = Mix(0, f->type);
    if (f->type == fill::Solid) return Mix(h, ColorWord(f->color));
    if (fill::IsGradient(f->type)) {
        h = MatrixHash(h, f->matrix);
        for (const GradientRecord& g : f->gradient.records) h = Mix(h, (uint64_t{g.ratio} << 32) | ColorWord(g.color));
        if (f->type == fill::FocalRadialGradient) h = Mix(h, static_cast<uint16_t>(f->gradient.focalPoint));
        return h;
    }
    if (fill::IsBitmap(f->type)) return MatrixHash(Mix(h, f->bitmapId), f->matrix);
    return h;
}

bool LineEqual(const LineStyle* a, const LineStyle* b) {
    if (!a || !b) return a == b;
    return a->width == b->width && a->color == b->color;
}

// Style indices become pointers at the moment a style change selects them. An edge therefore keeps
// the style it was drawn with, even after later arrays replace the ones in force.
std::vector<ShapeEdge> BuildEdgeList(const DefineShapeRecord& shape) {
    std::vector<ShapeEdge> edges;
    const std::vector<FillStyle>* fills = &shape.shape.fills.entries;
    const std::vector<LineStyle>* lines = &shape.shape.lines.entries;
    const FillStyle* fill0 = nullptr;
    const FillStyle* fill1 = nullptr;
    const LineStyle* line = nullptr;
    int64_t penX = shape.bounds.xmin, penY = shape.bounds.ymin;

    for (const ShapeRecord& rec : shape.shape.records) {
        if (const auto* s = std::get_if<StyleChangeRecord>(&rec)) {
            if (s->moveTo) {
                penX = s->moveX;
                penY = s->moveY;
            }
            // Only arrays that hold entries replace the ones in force.
            if (s->newStyles) {
                if (!s->newFills.entries.empty()) fills = &s->newFills.entries;
                if (!s->newLines.entries.empty()) lines = &s->newLines.entries;
            }
            if (s->fillStyle0) fill0 = FillAt(fills, s->fill0);
            if (s->fillStyle1) fill1 = FillAt(fills, s->fill1);
            if (s->lineStyle) line = LineAt(lines, s->line);
            continue;
        }
        ShapeEdge e;
        e.startX = penX;
        e.startY = penY;
        if (const auto* st = std::get_if<StraightEdgeRecord>(&rec)) {
            // A vertical line uses dy alone, a horizontal line dx alone, and a general line both;
            // a delta stored on the unused axis is ignored.
            e.endX = penX + (st->generalLine || !st->vertical ? st->dx : 0);
            e.endY = penY + (st->generalLine || st->vertical ? st->dy : 0);
        } else {
            const auto& c = std::get<CurvedEdgeRecord>(rec);
            e.curve = true;
            // The control point is relative to the pen and the anchor relative to the control
            // point: pen (100, 0) with control (+10, +20) and anchor (+5, -5) gives control (110,
            // 20) and end (115, 15).
            e.controlX = penX + c.controlDx;
            e.controlY = penY + c.controlDy;
            e.endX = e.controlX + c.anchorDx;
            e.endY = e.controlY + c.anchorDy;
        }
        e.fill0 = fill0;
        e.fill1 = fill1;
        e.line = line;
        penX = e.endX;
        penY = e.endY;
        edges.push_back(e);
    }
    return edges;
}

void SplitTwoFillEdges(std::vector<ShapeEdge>& edges) {
    // Copies appended here carry no fill 1, so visiting them changes nothing.
    const size_t original = edges.size();
    // An edge with only fill 1 is reversed in place. An edge with both fills leaves a copy for
    // fill 0 and is itself reversed for fill 1. Only the start and end swap, because a quadratic
    // curve traced backwards keeps its control point.
    for (size_t i = 0; i < original; ++i) {
        if (!edges[i].fill1) continue;
        if (edges[i].fill0) {
            ShapeEdge copy = edges[i];
            copy.fill1 = nullptr;
            edges.push_back(copy);
        }
        // The reference is taken after push_back, which can reallocate and would leave an earlier
        // reference dangling.
        ShapeEdge& e = edges[i];
        std::swap(e.startX, e.endX);
        std::swap(e.startY, e.endY);
        e.fill0 = e.fill1;
        e.fill1 = nullptr;
    }
}

// Each new fill gets the index groups.size() when it is first seen. When the limit is hit, the
// function returns false and leaves the groups built so far in place; an empty edge list gives
// true and no groups.
bool GroupByFill(const std::vector<ShapeEdge>& edges, std::vector<std::vector<uint32_t>>& groups, size_t maxGroups) {
    groups.clear();
    std::unordered_map<const FillStyle*, size_t, FillKeyHash, FillKeyEqual> index;
    for (uint32_t i = 0; i < edges.size(); ++i) {
        auto [it, inserted] = index.try_emplace(edges[i].fill0, groups.size());
        if (inserted) {
            if (groups.size() >= maxGroups) return false;
            groups.emplace_back();
        }
        groups[it->second].push_back(i);
    }
    return true;
}

// Start cursors only move forward, and head never moves back, so all the scans together stay
// linear. Example: A (0,0)->(10,0), B (20,0)->(0,0), C (10,0)->(20,0) gives A, then C at (10,0),
// then B at (20,0); B ends at (0,0), whose only start is A, already chained, so the order is A, C,
// B.
void ChainGroup(const std::vector<ShapeEdge>& edges, std::vector<uint32_t>& group) {
    const size_t n = group.size();
    if (n < 2) return;
    // Positions in the group of the edges starting at each point, ascending,
    // with a cursor past those already chained. All edges of a group share
    // one fill, so the position order alone decides which edge comes next.
    struct Starts {
        std::vector<uint32_t> positions;
        size_t next = 0;
    };
    std::unordered_map<PointKey, Starts, PointHash> byStart;
    byStart.reserve(n);
    for (uint32_t pos = 0; pos < n; ++pos) {
        const ShapeEdge& e = edges[group[pos]];
        byStart[{e.startX, e.startY}].positions.push_back(pos);
    }
    std::vector<char> chained(n, 0);
    std::vector<uint32_t> order;
    order.reserve(n);
    size_t head = 0;
    // While order is short, some position is still unchained, so the head scan stops inside the
    // group.
    while (order.size() < n) {
        while (chained[head]) ++head;
        uint32_t cur = static_cast<uint32_t>(head);
        for (;;) {
            chained[cur] = 1;
            order.push_back(group[cur]);
            const ShapeEdge& last = edges[group[cur]];
            auto it = byStart.find({last.endX, last.endY});
            if (it == byStart.end()) break;
            Starts& s = it->second;
            while (s.next < s.positions.size() && chained[s.positions[s.next]]) ++s.next;
            if (s.next == s.positions.size()) break;
            cur = s.positions[s.next];
        }
    }
    // The group now holds edge indices in chain order, not positions.
    group = std::move(order);
}

} // namespace tarnel

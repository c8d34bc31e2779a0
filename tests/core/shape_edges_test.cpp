// The edge list steps behind the shape exports: splitting edges with two
// fills, grouping them by fill and chaining each group, against the plain
// linear scans they replace.
#include <gtest/gtest.h>

#include <list>
#include <random>

#include "core/shape_test_util.h"
#include "engine/core/shape_edges.h"

namespace tarnel {
namespace {

// The grouping and chaining as first described: linear scans over a list.
std::vector<std::vector<uint32_t>> ReferenceGroupsAndChains(const std::vector<ShapeEdge>& edges) {
    std::vector<std::vector<uint32_t>> groups;
    for (uint32_t i = 0; i < edges.size(); ++i) {
        bool placed = false;
        for (auto& g : groups) {
            // Only the group's first edge is compared, so groups come out in order of first
            // appearance and each group holds its edges in index order.
            if (FillEqual(edges[g.front()].fill0, edges[i].fill0)) {
                g.push_back(i);
                placed = true;
                break;
            }
        }
        if (!placed) groups.push_back({i});
    }
    for (auto& g : groups) {
        // A list lets an edge move to just behind the chain's end without invalidating iterators
        // to the other entries.
        std::list<uint32_t> list(g.begin(), g.end());
        // Sized to all edges, not the group, because the entries are indices into the whole edge
        // vector.
        std::vector<char> chained(edges.size(), 0);
        for (auto e = list.begin(); e != list.end(); ++e) {
            if (chained[*e]) continue;
            chained[*e] = 1;
            auto last = e;
            // Every entry up to the chain end is already chained, so the search only looks past
            // it.
            for (auto w = std::next(last); w != list.end();) {
                const ShapeEdge& a = edges[*last];
                const ShapeEdge& b = edges[*w];
                // The first later edge that starts where the chain ends is moved up, and the
                // search restarts after it. Edges 0:(0,0)->(1,0), 1:(2,0)->(3,0), 2:(1,0)->(2,0)
                // chain as 0, 2, 1.
                if (!chained[*w] && b.startX == a.endX && b.startY == a.endY && FillEqual(a.fill0, b.fill0)) {
                    uint32_t v = *w;
                    list.erase(w);
                    // The erased entry always lies after last, so last stays valid; the insert
                    // returns the new chain end.
                    last = list.insert(std::next(last), v);
                    chained[v] = 1;
                    w = std::next(last);
                } else {
                    ++w;
                }
            }
            // The outer loop resumes after the whole chain.
            e = last;
        }
        g.assign(list.begin(), list.end());
    }
    return groups;
}

// Runs 200 random edge sets through the split, grouping and chaining, and compares the result with
// the reference scans applied to the same split edges.
TEST(ShapeEdges, FastGroupingAndChainingKeepTheReferenceOrder) {
    // A fixed seed, so the round number in a failure names a case that can be rerun.
    std::mt19937 rng(1234);
    // The first two fills are equal but separate objects, so grouping must go by FillEqual and not
    // by pointer.
    std::vector<FillStyle> fills = {test::SolidFill(1, 0, 0), test::SolidFill(1, 0, 0), test::SolidFill(0, 2, 0),
                                    test::BitmapFill(0x40, 3, test::MakeMatrix(1, 0, 0, 1, 0, 0))};
    for (int round = 0; round < 200; ++round) {
        std::vector<ShapeEdge> edges;
        const int n = 1 + static_cast<int>(rng() % 60);
        for (int i = 0; i < n; ++i) {
            ShapeEdge e;
            // A small grid, so that many edges meet and some points repeat.
            e.startX = rng() % 4;
            e.startY = rng() % 3;
            e.endX = rng() % 4;
            e.endY = rng() % 3;
            // A draw of 4 stands for no fill, so some edges have a null fill 0.
            int f0 = static_cast<int>(rng() % 5), f1 = static_cast<int>(rng() % 5);
            e.fill0 = f0 < 4 ? &fills[static_cast<size_t>(f0)] : nullptr;
            // Fill 1 is set at most half the time, so most edges have a single fill.
            e.fill1 = f1 < 4 && rng() % 2 ? &fills[static_cast<size_t>(f1)] : nullptr;
            edges.push_back(e);
        }
        SplitTwoFillEdges(edges);
        for (const ShapeEdge& e : edges) ASSERT_EQ(e.fill1, nullptr);
        std::vector<std::vector<uint32_t>> groups;
        ASSERT_TRUE(GroupByFill(edges, groups));
        for (auto& g : groups) ChainGroup(edges, g);
        ASSERT_EQ(groups, ReferenceGroupsAndChains(edges)) << "round " << round;
    }
}

TEST(ShapeEdges, SplittingKeepsOneCopyPerFill) {
    FillStyle a = test::SolidFill(1, 0, 0), b = test::SolidFill(2, 0, 0);
    LineStyle l = test::MakeLine(20, 0, 0, 0);
    std::vector<ShapeEdge> edges(3);
    // Edge 0 has both fills and a line, so it is the only one that splits; the count goes from 3
    // to 4, with the copy appended at the end.
    edges[0] = {false, 0, 0, 0, 0, 10, 0, &a, &b, &l};
    edges[1] = {false, 10, 0, 0, 0, 10, 10, nullptr, &b, nullptr};
    edges[2] = {true, 10, 10, 5, 15, 0, 10, &a, nullptr, nullptr};
    SplitTwoFillEdges(edges);
    ASSERT_EQ(edges.size(), 4u);
    // Reversed in place, fill 1 becoming fill 0; the copy keeps fill 0 and the line.
    EXPECT_EQ(edges[0].startX, 10);
    EXPECT_EQ(edges[0].endX, 0);
    EXPECT_EQ(edges[0].fill0, &b);
    EXPECT_EQ(edges[0].line, &l);
    // Edge 1 has only fill 1, so it is reversed in place, from (10,0)->(10,10) to end at y 0,
    // without any copy.
    EXPECT_EQ(edges[1].startY, 10);
    EXPECT_EQ(edges[1].endY, 0);
    EXPECT_EQ(edges[1].fill0, &b);
    // Edge 2 has only fill 0 and stays as it was.
    EXPECT_EQ(edges[2].fill0, &a);
    EXPECT_EQ(edges[2].startX, 10);
    EXPECT_EQ(edges[3].fill0, &a);
    EXPECT_EQ(edges[3].fill1, nullptr);
    EXPECT_EQ(edges[3].startX, 0);
    EXPECT_EQ(edges[3].endX, 10);
    EXPECT_EQ(edges[3].line, &l);
}

TEST(ShapeEdges, FillEqualityFollowsTheFillType) {
    const Matrix m1 = test::MakeMatrix(1, 0, 0, 1, 0, 0), m2 = test::MakeMatrix(1, 0, 0, 1, 20, 0);
    FillStyle focalA = test::GradientFill(0x13, m1, {{0, {1, 1, 1, 255}}}, 10);
    FillStyle focalB = focalA;
    focalB.gradient.focalPoint = 20;
    FillStyle oddA, oddB;
    // Both fills have type 0x20 and differ only in colour, yet the case below expects them to be
    // equal.
    oddA.type = oddB.type = 0x20;
    oddB.color = {9, 9, 9, 9};
    struct Case {
        FillStyle a, b;
        bool equal;
    };
    const Case cases[] = {
        {test::SolidFill(1, 2, 3, 4), test::SolidFill(1, 2, 3, 4), true},
        {test::SolidFill(1, 2, 3, 4), test::SolidFill(1, 2, 3, 5), false},
        {test::GradientFill(0x10, m1, {{0, {1, 1, 1, 255}}}), test::GradientFill(0x10, m1, {{0, {1, 1, 1, 255}}}),
         true},
        {test::GradientFill(0x10, m1, {{0, {1, 1, 1, 255}}}), test::GradientFill(0x10, m2, {{0, {1, 1, 1, 255}}}),
         false},
        {test::GradientFill(0x10, m1, {{0, {1, 1, 1, 255}}}), test::GradientFill(0x12, m1, {{0, {1, 1, 1, 255}}}),
         false},
        {test::GradientFill(0x10, m1, {{0, {1, 1, 1, 255}}}), test::GradientFill(0x10, m1, {{1, {1, 1, 1, 255}}}),
         false},
        {focalA, focalB, false},
        {test::BitmapFill(0x40, 1, m1), test::BitmapFill(0x40, 1, m1), true},
        {test::BitmapFill(0x40, 1, m1), test::BitmapFill(0x40, 2, m1), false},
        {test::BitmapFill(0x40, 1, m1), test::BitmapFill(0x40, 1, m2), false},
        {oddA, oddB, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FillEqual(&c.a, &c.b), c.equal);
        if (c.equal) {
            // Equal fills must hash alike, or grouping by hash would split them.
            EXPECT_EQ(FillHash(&c.a), FillHash(&c.b));
        }
        // A real fill never equals a null one, while two nulls are equal.
        EXPECT_FALSE(FillEqual(&c.a, nullptr));
    }
    EXPECT_TRUE(FillEqual(nullptr, nullptr));
}

} // namespace
} // namespace tarnel

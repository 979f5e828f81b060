#include "Runtime/Terrain/TerrainIndexGenerator.h"

#include "Runtime/Graphics/TriStripper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <set>
#include <vector>

namespace TerrainIndexGeneratorTests
{
namespace
{
using Tri = std::array<uint32_t, 3>;

std::vector<uint32_t> List(int mask)
{
    uint32_t count = 0;
    std::unique_ptr<uint32_t[]> indices(TerrainIndexGenerator::GetIndexBuffer(mask, count));
    return std::vector<uint32_t>(indices.get(), indices.get() + count);
}

// Rotated so the smallest index comes first: the same triangle with the same winding compares equal.
Tri Canonical(uint32_t a, uint32_t b, uint32_t c)
{
    Tri t{a, b, c};
    std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    return t;
}

std::multiset<Tri> TriangleSet(const std::vector<uint32_t>& list)
{
    std::multiset<Tri> set;
    for (size_t k = 0; k + 2 < list.size(); k += 3)
        set.insert(Canonical(list[k], list[k + 1], list[k + 2]));
    return set;
}

struct P
{
    double x, z;
};
P Pos(uint32_t v)
{
    return P{double(v / 17), double(v % 17)};
}
double Cross(P a, P b, P c)
{
    return (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
}

// Samples 8 x 8 points inside every cell, off every line a triangle edge can lie on, and counts
// the triangles covering each.
std::vector<int> Coverage(const std::vector<uint32_t>& list)
{
    constexpr int kSub = 8;
    constexpr int n = 16 * kSub;
    std::vector<int> hits(size_t(n) * n, 0);
    for (size_t k = 0; k + 2 < list.size(); k += 3)
    {
        P a = Pos(list[k]), b = Pos(list[k + 1]), c = Pos(list[k + 2]);
        const double area = Cross(a, b, c);
        // Only the samples of the triangle's bounding cells.
        const int x0 = int(std::min({a.x, b.x, c.x})) * kSub, x1 = int(std::max({a.x, b.x, c.x})) * kSub;
        const int z0 = int(std::min({a.z, b.z, c.z})) * kSub, z1 = int(std::max({a.z, b.z, c.z})) * kSub;
        for (int sx = x0; sx < x1; ++sx)
            for (int sz = z0; sz < z1; ++sz)
            {
                // Off-centre offsets keep samples away from diagonals of slope 1 and 1/2.
                P p{(sx + 0.37) / kSub, (sz + 0.61) / kSub};
                const double w0 = Cross(a, b, p), w1 = Cross(b, c, p), w2 = Cross(c, a, p);
                const bool inside = area < 0 ? (w0 < 0 && w1 < 0 && w2 < 0) : (w0 > 0 && w1 > 0 && w2 > 0);
                if (inside)
                    ++hits[size_t(sx) * n + sz];
            }
    }
    return hits;
}

TEST(TerrainIndexGenerator, EveryMaskCoversThePatchOnceWithOneWindingAndShrinksBy24PerStitchedEdge)
{
    for (int mask = 0; mask < 16; ++mask)
    {
        SCOPED_TRACE(mask);
        const std::vector<uint32_t> list = List(mask);
        const int stitched = 4 - std::popcount(unsigned(mask));
        EXPECT_EQ(list.size(), size_t(1536 - 24 * stitched));
        for (size_t k = 0; k + 2 < list.size(); k += 3)
        {
            ASSERT_LT(std::max({list[k], list[k + 1], list[k + 2]}), 289u);
            // Clockwise seen from above (x right, z forward) has a negative signed area; zero would
            // be a degenerate triangle.
            EXPECT_LT(Cross(Pos(list[k]), Pos(list[k + 1]), Pos(list[k + 2])), 0.0) << "triangle " << k / 3;
        }
        const std::vector<int> hits = Coverage(list);
        EXPECT_EQ(std::count(hits.begin(), hits.end(), 1), std::ptrdiff_t(hits.size()));
    }
}

TEST(TerrainIndexGenerator, FullMaskSplitsEveryCellAlongItsRisingDiagonal)
{
    const std::multiset<Tri> set = TriangleSet(List(15));
    ASSERT_EQ(set.size(), 512u);
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j)
        {
            const uint32_t a = 17 * i + j, b = 17 * i + j + 1, c = 17 * (i + 1) + j + 1, d = 17 * (i + 1) + j;
            EXPECT_EQ(set.count(Canonical(a, b, c)), 1u);
            EXPECT_EQ(set.count(Canonical(a, c, d)), 1u);
        }
}

TEST(TerrainIndexGenerator, StitchedEdgesSkipTheirOddVertices)
{
    // Edge vertex k of each edge, in the order of the mask bits.
    auto edgeVertex = [](int edge, int k) -> uint32_t
    {
        switch (edge)
        {
        case 0:
            return k;
        case 1:
            return 17 * 16 + k;
        case 2:
            return 17 * k + 16;
        default:
            return 17 * k;
        }
    };
    for (int mask = 0; mask < 16; ++mask)
    {
        const std::vector<uint32_t> list = List(mask);
        const std::set<uint32_t> used(list.begin(), list.end());
        for (int edge = 0; edge < 4; ++edge)
            for (int k = 1; k < 16; k += 2)
                EXPECT_EQ(used.count(edgeVertex(edge, k)), (mask >> edge) & 1 ? 1u : 0u)
                    << "mask " << mask << " edge " << edge << " vertex " << k;
    }
}

TEST(TerrainIndexGenerator, Mask14StitchesEdgeZeroWithItsTwoCornersAndStartsTheGridAtRowOne)
{
    const std::vector<uint32_t> list = List(14);
    ASSERT_EQ(list.size(), 1512u);
    // Sliver of edge 0 first: s = 2 gives (I(2), E(2), I(3)).
    EXPECT_EQ((Tri{list[0], list[1], list[2]}), (Tri{17 + 2, 2, 17 + 3}));
    // 18 sliver triangles, then corner 0 (K = v(0, 16), stitched row edge, full column edge; its
    // first two vertices swapped): (M, Mi, Ri2) with M = v(1, 15), Mi = v(1, 14), Ri2 = v(0, 14).
    const size_t c0 = 18 * 3;
    EXPECT_EQ((Tri{list[c0], list[c0 + 1], list[c0 + 2]}), (Tri{17 + 15, 17 + 14, 14}));
    EXPECT_EQ((Tri{list[c0 + 3], list[c0 + 4], list[c0 + 5]}), (Tri{16, 17 + 15, 14}));
    EXPECT_EQ((Tri{list[c0 + 6], list[c0 + 7], list[c0 + 8]}), (Tri{17 + 15, 16, 17 + 16}));
    // Corner 2 (K = v(0, 0), unswapped): (Mi, M, Ri2) = (v(1, 2), v(1, 1), v(0, 2)).
    const size_t c2 = c0 + 9;
    EXPECT_EQ((Tri{list[c2], list[c2 + 1], list[c2 + 2]}), (Tri{17 + 2, 17 + 1, 2}));
    EXPECT_EQ((Tri{list[c2 + 3], list[c2 + 4], list[c2 + 5]}), (Tri{17 + 1, 0, 2}));
    EXPECT_EQ((Tri{list[c2 + 6], list[c2 + 7], list[c2 + 8]}), (Tri{0, 17 + 1, 17}));
    // The grid: column 0, row 1 first.
    const size_t g = c2 + 9;
    EXPECT_EQ((Tri{list[g], list[g + 1], list[g + 2]}), (Tri{17, 18, 35}));
    EXPECT_EQ(list.size() - g, size_t(15 * 16 * 6));
}

TEST(TerrainIndexGenerator, StripRoundTripKeepsEveryTriangleAndHighMaskBitsAreIgnored)
{
    for (int mask = 0; mask < 16; ++mask)
    {
        SCOPED_TRACE(mask);
        uint32_t count = 0;
        const uint16_t* strip = TerrainIndexGenerator::GetOptimizedIndexStrip(mask, count);
        ASSERT_NE(strip, nullptr);
        std::vector<uint32_t> back;
        Destripify(strip, count, back);
        EXPECT_EQ(TriangleSet(back), TriangleSet(List(mask)));

        uint32_t highCount = 0;
        EXPECT_EQ(TerrainIndexGenerator::GetOptimizedIndexStrip(mask | 0x30, highCount), strip);
        EXPECT_EQ(highCount, count);
    }
}
// Vertices a 16-entry first-in first-out post-transform cache transforms, per triangle.
double FifoMissesPerTriangle(const uint16_t* list, uint32_t count)
{
    std::vector<uint16_t> cache;
    size_t misses = 0;
    for (uint32_t k = 0; k < count; ++k)
    {
        if (std::find(cache.begin(), cache.end(), list[k]) != cache.end())
            continue;
        ++misses;
        cache.push_back(list[k]);
        if (cache.size() > 16)
            cache.erase(cache.begin());
    }
    return double(misses) / double(count / 3);
}

TEST(TerrainIndexGenerator, PatchListsKeepTheStripsTrianglesInAnOrderTheVertexCacheLikes)
{
    for (int mask = 0; mask < 16; ++mask)
    {
        SCOPED_TRACE(mask);
        uint32_t stripCount = 0;
        const uint16_t* strip = TerrainIndexGenerator::GetOptimizedIndexStrip(mask, stripCount);
        std::vector<uint16_t> roundTrip;
        Destripify(strip, stripCount, roundTrip);

        uint32_t count = 0;
        const uint16_t* list = TerrainIndexGenerator::GetPatchTriangleList(mask, count);
        ASSERT_NE(list, nullptr);
        const std::vector<uint32_t> wide(list, list + count);
        EXPECT_EQ(TriangleSet(wide), TriangleSet(List(mask)));
        // The strip's row order transforms nearly every vertex twice (above 1 per triangle); a
        // cache-friendly order stays near the 289 / 512 floor.
        const double stripMisses = FifoMissesPerTriangle(roundTrip.data(), uint32_t(roundTrip.size()));
        EXPECT_GT(stripMisses, 1.0);
        EXPECT_LT(FifoMissesPerTriangle(list, count), 0.75);

        uint32_t highCount = 0;
        EXPECT_EQ(TerrainIndexGenerator::GetPatchTriangleList(mask | 0x70, highCount), list);
        EXPECT_EQ(highCount, count);
    }
}
} // namespace
} // namespace TerrainIndexGeneratorTests

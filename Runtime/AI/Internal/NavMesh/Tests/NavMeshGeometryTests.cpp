/*
 * Checks the navigation mesh's geometry functions, in the x-z plane and in 3-D, against numbers
 * worked out by hand. Each test stands alone and needs neither a mesh nor the allocation hooks.
 * The tests that take a polygon share kSquare, whose vertex order gives edge i its meaning: the
 * side from vertex i to the next one. Several tests run a table of cases, with values placed just
 * inside and just outside a tolerance, so that a change in its size makes a case fail.
 */
#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"

#include <gtest/gtest.h>

namespace NavMeshGeometryTests
{
namespace
{
// The unit square in the tile's winding: (0,0) (0,1) (1,1) (1,0) in x-z.
const float kSquare[] = {0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0};

struct PointCase
{
    float x, z;
    bool inside;
};

TEST(NavMeshGeometry, PointInPolygonCountsEdgesAndCornersAsInside)
{
    const PointCase cases[] = {
        {0.5f, 0.5f, true}, {0.0f, 0.5f, true},    {1.0f, 0.5f, true},   {0.5f, 0.0f, true},    {0.5f, 1.0f, true},
        {1.0f, 1.0f, true}, {-0.01f, 0.5f, false}, {1.01f, 0.5f, false}, {0.5f, -0.01f, false}, {0.5f, 1.01f, false},
    };
    for (const PointCase& c : cases)
    {
        // The polygon lies at height 0 and the probe at 7, so a true answer shows that height
        // plays no part.
        const float p[3] = {c.x, 7.0f, c.z};
        EXPECT_EQ(dtPointInPolygon(p, kSquare, 4), c.inside) << c.x << "," << c.z;
    }
    // With a vertex count of 0 there is no edge to reject the point, so even a distant one counts
    // as inside.
    const float far[3] = {1e6f, 0.0f, -1e6f};
    EXPECT_TRUE(dtPointInPolygon(far, kSquare, 0));
}

TEST(NavMeshGeometry, PolygonsOverlapOnlyBeyondTheTolerance)
{
    struct Case
    {
        float shift;
        bool overlap;
    } cases[] = {
        {1.0f, false},     // shared edge
        {1.5f, false},     // apart
        {0.99995f, false}, // overlapping by less than 0.0001
        {0.999f, true},    // overlapping by 0.001
        {0.5f, true},
    };
    // Shifting the square by 0.999 leaves a common strip 0.001 wide, which counts, while 0.99995
    // leaves 0.00005, which does not. Both argument orders are tried because the answer must not
    // depend on which polygon comes first.
    for (const Case& c : cases)
    {
        float moved[12];
        for (int i = 0; i < 4; ++i)
        {
            moved[i * 3] = kSquare[i * 3] + c.shift;
            moved[i * 3 + 1] = 0.0f;
            moved[i * 3 + 2] = kSquare[i * 3 + 2];
        }
        EXPECT_EQ(dtOverlapPolyPoly2D(kSquare, 4, moved, 4), c.overlap) << c.shift;
        EXPECT_EQ(dtOverlapPolyPoly2D(moved, 4, kSquare, 4), c.overlap) << c.shift;
    }
}

TEST(NavMeshGeometry, SegmentDistancesClampAndHandleZeroLength)
{
    const float p[3] = {1, 2, 3};
    const float q[3] = {3, 2, 3};
    struct Case
    {
        float pt[3];
        const float* b;
        float t2D, d2D, t3D, d3D;
    } cases[] = {
        {{2, 5, 4}, q, 0.5f, 1.0f, 0.5f, 10.0f}, // over the middle: y counts only in 3-D
        {{0, 2, 3}, q, 0.0f, 1.0f, 0.0f, 1.0f},  // before the start
        {{5, 2, 3}, q, 1.0f, 4.0f, 1.0f, 4.0f},  // beyond the end
        {{4, 6, 3}, p, 0.0f, 9.0f, 0.0f, 25.0f}, // zero-length segment: the start
    };
    for (const auto& c : cases)
    {
        // Reset to a value outside 0..1, so a function that left t unwritten would fail. For the
        // point at x = 5 the unclamped parameter is (5 - 1) / 2 = 2; it is clamped to 1, and the
        // squared distance is then 2 * 2 = 4.
        float t = -1.0f;
        EXPECT_FLOAT_EQ(dtDistancePtSegSqr2D(c.pt, p, c.b, t), c.d2D);
        EXPECT_FLOAT_EQ(t, c.t2D);
        t = -1.0f;
        EXPECT_FLOAT_EQ(dtDistancePtSegSqr(c.pt, p, c.b, t), c.d3D);
        EXPECT_FLOAT_EQ(t, c.t3D);
    }
}

TEST(NavMeshGeometry, HeightOverTriangleAcceptsATenThousandthOutside)
{
    // The plane y = 2x + 3z over a = origin, b on x, c on z.
    const float a[3] = {0, 0, 0}, b[3] = {1, 2, 0}, c[3] = {0, 3, 1};
    struct Case
    {
        float x, z;
        bool over;
    } cases[] = {
        {0.25f, 0.25f, true},   {-0.00005f, 0.5f, true}, {0.5f, -0.00005f, true}, {0.50003f, 0.50003f, true},
        {-0.001f, 0.5f, false}, {0.5f, -0.001f, false},  {0.501f, 0.501f, false},
    };
    for (const auto& k : cases)
    {
        const float p[3] = {k.x, 100.0f, k.z};
        float h = -1.0f;
        // An assertion, because the height is meaningful only when the point is over the triangle.
        // On the slanted side the limit is x + z = 1: 0.50003 twice gives 1.00006 and is accepted,
        // 0.501 twice gives 1.002 and is not.
        ASSERT_EQ(dtClosestHeightPointTriangle(p, a, b, c, h), k.over) << k.x << "," << k.z;
        if (k.over)
        {
            EXPECT_NEAR(h, 2.0f * k.x + 3.0f * k.z, 1e-5f);
        }
    }
}

TEST(NavMeshGeometry, ClosestPointOnTriangleByRegion)
{
    // One case for each region around the triangle: three corners, three edges and the inside. For
    // edge bc, the line x + z = 2, the point (2, 2) drops at right angles onto (1, 1).
    const float a[3] = {0, 0, 0}, b[3] = {2, 0, 0}, c[3] = {0, 0, 2};
    struct Case
    {
        float p[3];
        float expected[3];
    } cases[] = {
        {{-1, 0, -1}, {0, 0, 0}},           // vertex a
        {{3, 0, -1}, {2, 0, 0}},            // vertex b
        {{-1, 0, 3}, {0, 0, 2}},            // vertex c
        {{1, 0, -1}, {1, 0, 0}},            // edge ab
        {{-1, 0, 1}, {0, 0, 1}},            // edge ac
        {{2, 0, 2}, {1, 0, 1}},             // edge bc
        {{0.5f, 3, 0.5f}, {0.5f, 0, 0.5f}}, // inside, above
    };
    for (const auto& k : cases)
    {
        float closest[3];
        dtClosestPtPointTriangle(closest, k.p, a, b, c);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(closest[i], k.expected[i], 1e-6f) << i;
    }
}

TEST(NavMeshGeometry, SegmentAgainstPolygonReportsEntryAndExitEdges)
{
    float tmin, tmax;
    int segMin, segMax;
    const float in0[3] = {0.2f, 0, 0.5f}, in1[3] = {0.8f, 0, 0.5f};
    ASSERT_TRUE(dtIntersectSegmentPoly2D(in0, in1, kSquare, 4, tmin, tmax, segMin, segMax));
    // Both ends are inside, so the whole segment is kept and -1 stands for no edge crossed at
    // either end.
    EXPECT_EQ(tmin, 0.0f);
    EXPECT_EQ(tmax, 1.0f);
    EXPECT_EQ(segMin, -1);
    EXPECT_EQ(segMax, -1);

    // Through the -x edge (vertex 0 -> 1, index 0) and out of the +x edge (vertex 2 -> 3, index 2).
    const float a[3] = {-1, 0, 0.5f}, b[3] = {2, 0, 0.5f};
    ASSERT_TRUE(dtIntersectSegmentPoly2D(a, b, kSquare, 4, tmin, tmax, segMin, segMax));
    // The segment is 3 long in x and starts at -1, so it meets x = 0 after 1/3 and x = 1 after
    // 2/3.
    EXPECT_NEAR(tmin, 1.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(tmax, 2.0f / 3.0f, 1e-6f);
    EXPECT_EQ(segMin, 0);
    EXPECT_EQ(segMax, 2);

    const float c[3] = {-1, 0, 2}, d[3] = {2, 0, 2};
    EXPECT_FALSE(dtIntersectSegmentPoly2D(c, d, kSquare, 4, tmin, tmax, segMin, segMax));
}

TEST(NavMeshGeometry, PolygonEdgeDistancesAreStoredAtTheEdgeStart)
{
    float ed[4], et[4];
    const float inside[3] = {0.25f, 0, 0.5f};
    EXPECT_TRUE(dtDistancePtPolyEdgesSqr(inside, kSquare, 4, ed, et));
    EXPECT_NEAR(ed[0], 0.0625f, 1e-6f); // edge 0 -> 1 at x = 0
    EXPECT_NEAR(et[0], 0.5f, 1e-6f);
    EXPECT_NEAR(ed[2], 0.5625f, 1e-6f); // edge 2 -> 3 at x = 1
    EXPECT_NEAR(ed[1], 0.25f, 1e-6f);   // edge 1 -> 2 at z = 1
    // The distances are filled in for an outside point as well: from x = 2 to the edge at x = 1 is
    // 1.
    const float outside[3] = {2, 0, 0.5f};
    EXPECT_FALSE(dtDistancePtPolyEdgesSqr(outside, kSquare, 4, ed, et));
    EXPECT_NEAR(ed[2], 1.0f, 1e-6f);
}

TEST(NavMeshGeometry, OrientedBoxCornersFollowTheIndexBits)
{
    const float center[3] = {10, 20, 30}, extents[3] = {1, 2, 3};
    const float ax[3] = {0, 0, 1}, ay[3] = {1, 0, 0}, az[3] = {0, 1, 0}; // a rotated frame
    float corners[24];
    CalculateOrientedBoxCorners(corners, center, extents, ax, ay, az);
    for (int i = 0; i < 8; ++i)
    {
        // Bits 0, 1 and 2 choose the sign along ax, ay and az, which here point along world z, x
        // and y. Corner 5 has bits 0 and 2 set, giving x = 10 - 2, y = 20 + 3 and z = 30 + 1.
        const float sx = (i & 1) ? 1.0f : -1.0f, sy = (i & 2) ? 2.0f : -2.0f, sz = (i & 4) ? 3.0f : -3.0f;
        EXPECT_EQ(corners[i * 3 + 0], 10 + sy) << i;
        EXPECT_EQ(corners[i * 3 + 1], 20 + sz) << i;
        EXPECT_EQ(corners[i * 3 + 2], 30 + sx) << i;
    }
}

TEST(NavMeshGeometry, PointsCloserThanOneSixteenThousandthAreEqual)
{
    // The offsets 0.00005 and 0.0001 lie on either side of 1/16000 = 0.0000625.
    const float p[3] = {1, 1, 1};
    const float near[3] = {1.00005f, 1, 1};
    const float apart[3] = {1.0001f, 1, 1};
    EXPECT_TRUE(dtVequal(p, near));
    EXPECT_FALSE(dtVequal(p, apart));
}
} // namespace
} // namespace NavMeshGeometryTests

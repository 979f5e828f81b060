/*
 * Checks the geometry that reduces boxes and capsules to flat (x, z) shapes within a height slice
 * and tests round agents against them. Box corners are clipped to the slice, the resulting points
 * become a convex outline, and the outline is either pushed outward or tested against a circle;
 * capsules become a disc or a segment with a radius. The first tests compare hand-computed values,
 * including touching and empty cases. The last two use random input, checked against the
 * properties of a convex outline and against a brute-force sampling of the box.
 */
#include "Runtime/AI/Internal/Obstacles/HullAvoidance.h"

#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace HullAvoidanceTests
{
dynamic_array<Vector2f> Points(std::initializer_list<Vector2f> list)
{
    dynamic_array<Vector2f> points;
    for (const Vector2f& p : list)
        points.push_back(p);
    return points;
}

// An axis-aligned box's corners: centre, half extents.
void AxisBox(float* corners, const float* centre, const float* extents)
{
    const float x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
    CalculateOrientedBoxCorners(corners, centre, extents, x, y, z);
}

dynamic_array<Vector3f> CornerArray(const float* corners)
{
    dynamic_array<Vector3f> out;
    for (int k = 0; k < 8; ++k)
        out.push_back(Vector3f(corners[3 * k], corners[3 * k + 1], corners[3 * k + 2]));
    return out;
}

// The inner point (0.5, 0.5) is dropped. (0, 0) and (0, 1) tie for the smallest x, and the one
// with the smaller y comes first. Exact comparison works because hull vertices are input points,
// not computed ones.
TEST(HullAvoidance, SquareHullRunsClockwiseFromTheSmallestX)
{
    dynamic_array<Vector2f> points = Points({{1, 1}, {0, 0}, {1, 0}, {0, 1}, {0.5f, 0.5f}});
    dynamic_array<Vector2f> hull;
    CalculateConvexHull(hull, points);
    ASSERT_EQ(hull.size(), 4u);
    const Vector2f expected[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(hull[i].x, expected[i].x) << i;
        EXPECT_EQ(hull[i].y, expected[i].y) << i;
    }
}

TEST(HullAvoidance, DegenerateHulls)
{
    dynamic_array<Vector2f> hull;
    dynamic_array<Vector2f> collinear = Points({{0, 0}, {2, 2}, {1, 1}});
    CalculateConvexHull(hull, collinear);
    // Collinear input keeps just its two ends; the middle point (1, 1) goes.
    EXPECT_EQ(hull.size(), 2u);
    dynamic_array<Vector2f> one = Points({{3, 4}});
    CalculateConvexHull(hull, one);
    // The array still held two points from the call before, so a size of 0 also shows that the
    // output is cleared.
    EXPECT_EQ(hull.size(), 0u);
    dynamic_array<Vector2f> none;
    CalculateConvexHull(hull, none);
    EXPECT_EQ(hull.size(), 0u);
    // A box with no width along z clips to a line: no outline.
    float corners[24];
    const float c[3] = {0, 1, 0}, e[3] = {1, 1, 0};
    AxisBox(corners, c, e);
    // Room for 32 edges of four floats (x, z of both ends) and 32 outline vertices of two floats.
    float segments[4 * 32], outline[2 * 32];
    EXPECT_EQ(CalculateExpandedClippedBoxConvexHull(segments, outline, corners, 0.5f, 1.5f, 0.3f), 0);
}

TEST(HullAvoidance, ClippedBoxPoints)
{
    float corners[24];
    const float c[3] = {0, 1, 0}, e[3] = {1, 1, 1}; // y from 0 to 2
    AxisBox(corners, c, e);
    dynamic_array<Vector2f> points;
    struct Case
    {
        // Both limits are exclusive. The count is of raw points, before any hull: in the slice
        // from 0.5 to 1.5 each vertical edge yields two points with the same (x, z), so 8 points
        // cover just 4 places.
        float yMin, yMax;
        size_t count;
    } cases[] = {
        {-1.0f, 2.0f, 4u}, // top corners exactly at yMax: neither they nor their edges count
        {-1.0f, 1.0f, 8u}, // bottom corners and the 4 vertical edges at 1
        {0.5f, 1.5f, 8u},  // both crossings of the 4 vertical edges
        {3.0f, 4.0f, 0u},  // slice above the box
    };
    for (const Case& k : cases)
    {
        CalculatePointsFromClippedBox(points, CornerArray(corners), k.yMin, k.yMax);
        EXPECT_EQ(points.size(), k.count) << k.yMin << " " << k.yMax;
    }
    dynamic_array<Vector3f> seven = CornerArray(corners);
    seven.pop_back();
    // The same slice gave 8 points with all eight corners; an array of another size is refused as
    // a whole and yields none.
    CalculatePointsFromClippedBox(points, seven, -1.0f, 1.0f);
    EXPECT_EQ(points.size(), 0u);
}

TEST(HullAvoidance, ExpandedHullPushesEdgesOutward)
{
    float corners[24];
    const float c[3] = {0, 1, 0}, e[3] = {1, 1, 1};
    AxisBox(corners, c, e);
    float segments[4 * 32], outline[2 * 32];
    // The two outputs differ: outline holds the hull before expansion, segments the edges after
    // it.
    ASSERT_EQ(CalculateExpandedClippedBoxConvexHull(segments, outline, corners, 0.5f, 1.5f, 0.25f), 4);
    // Outline (-1,-1), (-1,1), (1,1), (1,-1); edge from the last to the first is z = -1, pushed to -1.25.
    EXPECT_EQ(outline[0], -1.0f);
    EXPECT_EQ(outline[1], -1.0f);
    for (int j = 0; j < 4; ++j)
    {
        const float* s = &segments[4 * j];
        // The hull is centred on the origin, so the midpoint of a pushed edge stays on an axis and
        // its larger coordinate is the edge's distance: 1 + 0.25 = 1.25.
        const float mx = 0.5f * (s[0] + s[2]), mz = 0.5f * (s[1] + s[3]);
        EXPECT_NEAR(std::max(std::fabs(mx), std::fabs(mz)), 1.25f, 1e-6f) << j;
    }
}

TEST(HullAvoidance, CircleAgainstOutline)
{
    const Vector2f square[4] = {{0, 0}, {0, 2}, {2, 2}, {2, 0}};
    struct Case
    {
        // Outside, penetration is the radius minus the distance to the outline: for centre x 2.9
        // that is 1 - 0.9 = 0.1. Inside, the two add up: 0.5 to the edge x = 2 plus radius 0.2
        // gives 0.7. Touching exactly is no overlap.
        Vector2f centre;
        float radius;
        bool overlaps;
        float penetration;
    } cases[] = {
        {{3.0f, 1.0f}, 1.0f, false, 0.0f},  // touching from outside
        {{2.9f, 1.0f}, 1.0f, true, 0.1f},   // just inside reach
        {{1.5f, 1.0f}, 0.2f, true, 0.7f},   // centre inside: distance to its wedge's edge + radius
        {{5.0f, 5.0f}, 1.0f, false, 0.0f},
    };
    for (const Case& k : cases)
    {
        // Starts at a value no case expects, so a miss has to write 0 to pass.
        float penetration = -1.0f;
        EXPECT_EQ(CircleHullOverlap(penetration, square, 4, k.centre, k.radius), k.overlaps) << k.centre.x;
        EXPECT_NEAR(penetration, k.penetration, 1e-5f) << k.centre.x;
    }
}

TEST(HullAvoidance, ClippedCapsules)
{
    const float up[3] = {0, 1, 0};
    // The y extent includes the round caps: 1.5 - 0.5 leaves 1 on each side of the centre for the
    // straight axis.
    const float extents[3] = {0.5f, 1.5f, 0.5f}; // radius 0.5, straight half length 1
    float segment[4], radius = 0.0f;
    {
        // Upright, its lower end dipping 0.2 into the slice: a disc.
        const float pos[3] = {1, 5, 2};
        // The return value counts the points of the flat shape: 0 for nothing, 1 for a disc, 2 for
        // a segment. The lower cap's centre is at y 4, 0.2 above the slice top at 3.8, so the cut
        // there has radius sqrt(0.5² - 0.2²), about 0.458. With the top at 3.4 the capsule's
        // lowest point, 3.5, stays above it.
        EXPECT_EQ(CalculateClippedCapsule(segment, radius, pos, extents, up, 0.0f, 3.8f), 1);
        EXPECT_NEAR(radius, std::sqrt(0.25f - 0.04f), 1e-6f);
        EXPECT_EQ(segment[0], 1.0f);
        EXPECT_EQ(segment[1], 2.0f);
        EXPECT_EQ(CalculateClippedCapsule(segment, radius, pos, extents, up, 0.0f, 3.4f), 0) << "entirely above";
    }
    {
        // Upright through the slice: the segment of its axis.
        const float pos[3] = {1, 1, 2};
        EXPECT_EQ(CalculateClippedCapsule(segment, radius, pos, extents, up, 0.0f, 2.0f), 2);
        EXPECT_EQ(radius, 0.5f);
        float penetration = -1.0f;
        // 0.8 from the axis with radii 0.5 + 0.4 = 0.9, so the overlap is 0.1. The far agent is 2
        // away, and its call must set the 0.1 left in penetration back to 0.
        const float agent[3] = {1.8f, 0.0f, 2.0f};
        EXPECT_TRUE(AlignedCylinderOverlapsOrientedCapsule(penetration, pos, extents, up, agent, 0.4f, 0.0f, 2.0f));
        EXPECT_NEAR(penetration, 0.1f, 1e-5f);
        const float far[3] = {3.0f, 0.0f, 2.0f};
        EXPECT_FALSE(AlignedCylinderOverlapsOrientedCapsule(penetration, pos, extents, up, far, 0.4f, 0.0f, 2.0f));
        EXPECT_EQ(penetration, 0.0f);
    }
    {
        // Lying along x at the slice's height: its whole axis.
        const float side[3] = {1, 0, 0};
        const float pos[3] = {0, 1, 0};
        EXPECT_EQ(CalculateClippedCapsule(segment, radius, pos, extents, side, 0.0f, 2.0f), 2);
        EXPECT_EQ(segment[0], -1.0f);
        EXPECT_EQ(segment[2], 1.0f);
    }
}

TEST(HullAvoidance, WorldExtents)
{
    const float extents[3] = {0.5f, 2.0f, 0.5f};
    const float x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
    float out[3];
    CalcCapsuleWorldExtents(out, extents, x, y, z);
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(out[1], 2.0f);
    EXPECT_EQ(out[2], 0.5f);
    // Turned 90 degrees about z: its y axis lies along x.
    const float tx[3] = {0, 1, 0}, ty[3] = {-1, 0, 0};
    // The straight half length, 2 - 0.5 = 1.5, is scaled by the absolute value of the y axis's
    // components, and the radius is added on all three world axes: x gets 1.5 + 0.5 = 2, the
    // others 0.5. The -1 in ty must not shrink the result.
    CalcCapsuleWorldExtents(out, extents, tx, ty, z);
    EXPECT_EQ(out[0], 2.0f);
    EXPECT_EQ(out[1], 0.5f);
    EXPECT_EQ(out[2], 0.5f);
    const float box[3] = {1.0f, 2.0f, 3.0f};
    // A box sums all three extents, each times the absolute component of its own axis. World x
    // therefore takes the box's y extent 2, and world y its x extent 1.
    CalcBoxWorldExtents(out, box, tx, ty, z);
    EXPECT_EQ(out[0], 2.0f);
    EXPECT_EQ(out[1], 1.0f);
    EXPECT_EQ(out[2], 3.0f);
    float radius, half;
    FitCapsuleToExtents(radius, half, Vector3f(0.3f, 0.2f, 0.6f));
    EXPECT_EQ(radius, 0.6f);
    // The radius 0.6 is larger than the vertical extent 0.2, so no straight part is left; the half
    // length stops at 0 instead of becoming -0.4.
    EXPECT_EQ(half, 0.0f);
}

// 1,000 random point sets against what a convex outline must be.
TEST(HullAvoidance, HullContainsEveryPointAndUsesOnlyInputPoints)
{
    // A fixed seed repeats the same sequence on each run, so the round number printed with a
    // failure is enough to find its input again.
    std::mt19937 rng(133);
    std::uniform_real_distribution<float> coord(-10.0f, 10.0f);
    for (int round = 0; round < 1000; ++round)
    {
        const int n = 3 + int(rng() % 30);
        dynamic_array<Vector2f> points;
        for (int i = 0; i < n; ++i)
        {
            // Some points on a coarse lattice, so that ties and collinear runs occur.
            if (rng() % 3 == 0)
                points.push_back(Vector2f{std::round(coord(rng) / 5.0f) * 5.0f, std::round(coord(rng) / 5.0f) * 5.0f});
            else
                points.push_back(Vector2f{coord(rng), coord(rng)});
        }
        // Copied before the call, so the checks below hold even if CalculateConvexHull reorders
        // its input.
        const dynamic_array<Vector2f> input = points;
        dynamic_array<Vector2f> hull;
        CalculateConvexHull(hull, points);
        ASSERT_GE(hull.size(), 2u) << round;
        for (const Vector2f& h : hull)
        {
            bool found = false;
            for (const Vector2f& p : input)
                found = found || (p.x == h.x && p.y == h.y);
            ASSERT_TRUE(found) << round;
        }
        // Two vertices mean that the input was collinear; there is no turn or inner side to check.
        if (hull.size() < 3)
            continue;
        const size_t m = hull.size();
        for (size_t i = 0; i < m; ++i)
        {
            const Vector2f a = hull[i], b = hull[(i + 1) % m], c = hull[(i + 2) % m];
            // Clockwise and strictly convex: every turn is to the right.
            ASSERT_LT((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), 0.0f) << round;
            for (const Vector2f& p : input)
            {
                // Positive means left of the edge, which is outside for a clockwise outline.
                // Coordinate differences reach 20 and their products 400, so float rounding needs
                // the small tolerance.
                const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
                ASSERT_LE(cross, 1e-3f) << round << " point outside edge " << i;
            }
        }
    }
}

// Random oriented boxes and cylinders against a dense sampling of the box part in the slice.
TEST(HullAvoidance, CylinderBoxOverlapMatchesDenseSampling)
{
    std::mt19937 rng(1330);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int decided = 0;
    for (int round = 0; round < 200; ++round)
    {
        // A random rotation from a random unit quaternion.
        float q[4] = {unit(rng), unit(rng), unit(rng), unit(rng)};
        // The matrix terms below give perpendicular unit axes just for a unit quaternion.
        const float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
        for (float& v : q)
            v /= len;
        const float w = q[0], x = q[1], y = q[2], z = q[3];
        const float ax[3] = {1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)};
        const float ay[3] = {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)};
        const float az[3] = {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)};
        const float centre[3] = {0, 0, 0};
        const float extents[3] = {0.5f + 0.5f * std::fabs(unit(rng)), 0.5f + 0.5f * std::fabs(unit(rng)),
                                  0.5f + 0.5f * std::fabs(unit(rng))};
        float corners[24];
        CalculateOrientedBoxCorners(corners, centre, extents, ax, ay, az);
        const float yMin = unit(rng) * 0.8f, yMax = yMin + 0.3f + std::fabs(unit(rng));
        const float cyl[3] = {unit(rng) * 2.0f, 0.0f, unit(rng) * 2.0f};
        const float radius = 0.2f + 0.3f * std::fabs(unit(rng));
        // Stays this large when no sample falls inside the slice, and the round then counts as a
        // clear miss.
        float nearest = 1e9f;
        const int steps = 40;
        for (int i = 0; i <= steps; ++i)
            for (int j = 0; j <= steps; ++j)
                for (int k = 0; k <= steps; ++k)
                {
                    // Steps of 0.05 from -1 to 1 along each box axis, both ends included: 41
                    // samples per axis. Scaled by extents of at most 1, neighbours are never more
                    // than 0.05 apart.
                    const float u = -1.0f + 2.0f * float(i) / steps, v = -1.0f + 2.0f * float(j) / steps,
                                t = -1.0f + 2.0f * float(k) / steps;
                    float p[3];
                    for (int a = 0; a < 3; ++a)
                        p[a] = ax[a] * u * extents[0] + ay[a] * v * extents[1] + az[a] * t * extents[2];
                    // Leaves out samples exactly on a limit, in line with the exclusive slice
                    // limits of the box clipping.
                    if (p[1] <= yMin || p[1] >= yMax)
                        continue;
                    nearest = std::min(nearest, std::hypot(p[0] - cyl[0], p[2] - cyl[2]));
                }
        float penetration = -1.0f;
        const bool overlaps = AlignedCylinderOverlapsOrientedBox(penetration, corners, cyl, radius, yMin, yMax);
        // Fails for an overlap that leaves penetration negative, such as the initial -1, and for a
        // miss that reports a positive depth. An overlap of depth 0 is accepted.
        EXPECT_EQ(overlaps, penetration > 0.0f || (overlaps && penetration == 0.0f)) << round;
        // The sampling spacing (at most 0.05 along each axis) bounds its error.
        const float margin = 0.08f;
        // Rounds whose nearest sample is within 0.08 of the radius are not judged, because the
        // sampling is too coarse to tell there. For scale, half the diagonal of a 0.05 cube is
        // about 0.043.
        if (nearest < radius - margin)
        {
            EXPECT_TRUE(overlaps) << round;
            ++decided;
        }
        else if (nearest > radius + margin)
        {
            EXPECT_FALSE(overlaps) << round;
            EXPECT_EQ(penetration, 0.0f);
            ++decided;
        }
    }
    // Keeps the test from passing with hardly anything compared: more than 150 of the 200 rounds
    // must have been clear hits or misses.
    EXPECT_GT(decided, 150);
}
} // namespace HullAvoidanceTests

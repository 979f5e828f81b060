/*
 * Checks the hull builders and the clipping helpers against small shapes whose answers can be
 * worked out by hand. The helpers at the top make obstacles and polygons and query plane lists;
 * each test stands alone. The checks rest on two conventions: plane normals point outwards, so a
 * point is inside when no distance is positive, and a box hull lists its side planes first, then a
 * bottom and a top cap.
 */
#include "Runtime/AI/Internal/Obstacles/CarveHull.h"

#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace CarveHullTests
{
NavMeshCarveData Box(const Vector3f& center, const Vector3f& extents, const Vector3f& x = Vector3f(1, 0, 0),
                     const Vector3f& y = Vector3f(0, 1, 0), const Vector3f& z = Vector3f(0, 0, 1))
{
    NavMeshCarveData data;
    data.shape = 1;
    data.center = center;
    data.extents = extents;
    data.xAxis = x;
    data.yAxis = y;
    data.zAxis = z;
    data.bounds = MinMaxAABB(center - extents * 2.0f, center + extents * 2.0f);
    return data;
}

// Compares with exactly 0, so a side plane that leans at all is not counted and the expected
// number fails.
int VerticalPlanes(const dynamic_array<Plane>& planes)
{
    int count = 0;
    for (const Plane& p : planes)
        count += p.normal.y == 0.0f;
    return count;
}

// The slack of 1e-4 absorbs rounding. An empty list holds every point, so the tests assert that
// the hull was built before they ask.
bool Inside(const dynamic_array<Plane>& planes, const Vector3f& p)
{
    for (const Plane& plane : planes)
        if (plane.GetDistanceToPoint(p) > 1e-4f)
            return false;
    return true;
}

dynamic_array<Vector3f> Poly(std::initializer_list<Vector3f> points)
{
    dynamic_array<Vector3f> out(kMemTempAlloc);
    for (const Vector3f& p : points)
        out.push_back(p);
    return out;
}

TEST(CarveHull, UprightBoxGetsItsSidesAndTwoCaps)
{
    dynamic_array<Plane> planes(kMemTempAlloc);
    const Vector3f tile(10, 0, 10);
    // Relative to the tile the centre is (1, 1, 2), so the box spans x 0 to 2, y 0 to 2 and z 0 to
    // 4 before it grows.
    ASSERT_TRUE(CalculateBoxHull(planes, Box(Vector3f(11, 1, 12), Vector3f(1, 1, 2)), tile, 2.0f, 0.5f));
    // A rectangle grown with mitred corners keeps four sides.
    ASSERT_EQ(planes.size(), 6u);
    EXPECT_EQ(VerticalPlanes(planes), 4);
    const Plane& bottom = planes[4];
    const Plane& top = planes[5];
    EXPECT_EQ(bottom.normal, Vector3f(0, -1, 0));
    EXPECT_EQ(top.normal, Vector3f(0, 1, 0));
    // Reaches the walkable height below the lowest point (y 0, local) and ends at the highest (2).
    EXPECT_FLOAT_EQ(bottom.distance, -2.0f);
    // A point on the plane has normal . p + distance = 0: at y 2 the top gives 2 - 2, and at y -2
    // the bottom gives 2 - 2.
    EXPECT_FLOAT_EQ(top.distance, -2.0f);
    // The outline grown by 0.5: local x in [-0.5, 2.5], z in [-0.5, 4.5].
    EXPECT_TRUE(Inside(planes, Vector3f(-0.49f, 1, -0.49f)));
    EXPECT_TRUE(Inside(planes, Vector3f(2.49f, -1.9f, 4.49f)));
    // Each of these points is past just one plane, by 0.01 or 0.1, well over the slack in Inside.
    EXPECT_FALSE(Inside(planes, Vector3f(-0.51f, 1, 2)));
    EXPECT_FALSE(Inside(planes, Vector3f(1, 1, 4.51f)));
    EXPECT_FALSE(Inside(planes, Vector3f(1, -2.1f, 2)));
    EXPECT_FALSE(Inside(planes, Vector3f(1, 2.1f, 2)));
}

TEST(CarveHull, MitredSquareCornersMoveByRadiusTimesRootTwo)
{
    dynamic_array<Plane> planes(kMemTempAlloc);
    ASSERT_TRUE(CalculateBoxHull(planes, Box(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), Vector3f(0, 0, 0), 1.0f, 0.3f));
    // The corner (1, 1) moves to (1.3, 1.3): on two side planes at once.
    int through = 0;
    // y is 0, between the caps, so only side planes can count: two of them meet at the mitred
    // corner.
    for (const Plane& p : planes)
        through += std::fabs(p.GetDistanceToPoint(Vector3f(1.3f, 0, 1.3f))) < 1e-5f;
    EXPECT_EQ(through, 2);
    EXPECT_NEAR(std::sqrt(2.0f * 1.3f * 1.3f) - std::sqrt(2.0f), 0.3f * std::sqrt(2.0f), 1e-5f);
}

// A cube's caps must stay horizontal however it is turned, which gives 2 extra planes. The flat
// box is tilted by 0.5235988 radians, 30 degrees; its top cap leans by 19.1 degrees, so it does
// not follow the box's own y axis, and a horizontal pair is added, which makes 4.
TEST(CarveHull, CubesKeepWorldUpAndTiltedBoxesGetHorizontalCaps)
{
    struct Case
    {
        float angleX, angleY; // turns about x, then about y (radians)
        Vector3f extents;
        size_t extraPlanes;
        float upAngle; // degrees from vertical
    } cases[] = {
        {0.0f, 0.0f, {1, 1, 1}, 2, 0.0f},
        {0.7f, 0.4f, {1, 1, 1}, 2, 0.0f}, // a cube, however rotated
        {0.3f, 1.1f, {1, 1, 1}, 2, 0.0f},
        {0.5235988f, 0.0f, {1, 0.1f, 3}, 4, 19.1f},
    };
    for (const Case& c : cases)
    {
        const float cx = std::cos(c.angleX), sx = std::sin(c.angleX);
        const float cy = std::cos(c.angleY), sy = std::sin(c.angleY);
        // Rx then Ry applied to the unit axes.
        auto turn = [&](const Vector3f& v)
        {
            const Vector3f r(v.x, cx * v.y - sx * v.z, sx * v.y + cx * v.z);
            return Vector3f(cy * r.x + sy * r.z, r.y, -sy * r.x + cy * r.z);
        };
        dynamic_array<Plane> planes(kMemTempAlloc);
        ASSERT_TRUE(CalculateBoxHull(planes,
                                     Box(Vector3f(0, 0, 0), c.extents, turn(Vector3f(1, 0, 0)), turn(Vector3f(0, 1, 0)),
                                         turn(Vector3f(0, 0, 1))),
                                     Vector3f(0, 0, 0), 1.0f, 0.2f));
        const size_t sides = static_cast<size_t>(VerticalPlanes(planes));
        ASSERT_EQ(planes.size() - sides, c.extraPlanes) << c.angleX << " " << c.angleY;
        // The caps are found by position after the sides: bottom, then top. The horizontal pair of
        // a tilted box comes last.
        const Plane& top = planes[sides + 1];
        // Rounding can leave normal.y just above 1, where acos gives NaN.
        const float angle = std::acos(std::clamp(top.normal.y, -1.0f, 1.0f)) * 57.29578f;
        EXPECT_NEAR(angle, c.upAngle, 0.1f) << c.angleX << " " << c.angleY;
        if (c.extraPlanes == 4)
        {
            EXPECT_EQ(planes[planes.size() - 2].normal, Vector3f(0, -1, 0));
            EXPECT_EQ(planes[planes.size() - 1].normal, Vector3f(0, 1, 0));
        }
    }
}

TEST(CarveHull, DegenerateOutlinesAndBadShapesBuildNoHull)
{
    dynamic_array<Plane> planes(kMemTempAlloc);
    // A leftover plane shows that a failed build also empties the list.
    planes.push_back(Plane(1, 0, 0, 0));
    // Every corner on one vertical line and no radius.
    EXPECT_FALSE(CalculateBoxHull(planes, Box(Vector3f(0, 0, 0), Vector3f(0, 1, 0)), Vector3f(0, 0, 0), 1.0f, 0.0f));
    EXPECT_TRUE(planes.empty());
    const float bad[] = {NAN, INFINITY, -INFINITY};
    for (float v : bad)
    {
        EXPECT_FALSE(CalculateBoxHull(planes, Box(Vector3f(0, 0, 0), Vector3f(v, 1, 1)), Vector3f(0, 0, 0), 1, 0.5f));
        EXPECT_FALSE(
            CalculateCapsuleHull(planes, Box(Vector3f(v, 0, 0), Vector3f(1, 1, 1)), Vector3f(0, 0, 0), 1, 0.5f));
        EXPECT_TRUE(planes.empty());
    }
}

TEST(CarveHull, HugeBoxesStayInsideTheOutlineBuffers)
{
    // Corners near the float limit make the outline's turns overflow to NaN.
    const float huge[] = {3e38f, 1e38f, 2e30f};
    for (float e : huge)
    {
        dynamic_array<Plane> planes(kMemTempAlloc);
        NavMeshCarveData data = Box(Vector3f(8, 0, 8), Vector3f(e, e, e));
        data.xAxis = Vector3f(0.6f, 0.0f, 0.8f);
        data.zAxis = Vector3f(-0.8f, 0.0f, 0.6f);
        // The return value is left unchecked: building no hull is acceptable here, a plane that is
        // not finite is not.
        CalculateBoxHull(planes, data, Vector3f(8, 0, 8), 2.0f, 0.5f);
        for (const Plane& p : planes)
            EXPECT_TRUE(std::isfinite(p.distance));
    }
}

TEST(CarveHull, SharpCornersGetTwoGrownPoints)
{
    // A house outline in x and z. The ridge turns by 127 degrees, the shoulders by 27 and the base
    // corners by exactly 90, which still gives a single point.
    const Vector3f points[5] = {{0, 0, 0}, {0, 0, 2}, {1, 0, 4}, {2, 0, 2}, {2, 0, 0}};
    NavMeshCarveData data = Box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    dynamic_array<Plane> planes(kMemTempAlloc);
    ASSERT_TRUE(CalculateCarveHullFromPoints(planes, data, Vector3f(0, 0, 0), 1.0f, 0.1f, points, 5));
    // Only the roof's ridge at (1, 4) turns by more than 90 degrees: 5 corners give 6 points.
    EXPECT_EQ(VerticalPlanes(planes), 6);
    EXPECT_TRUE(Inside(planes, Vector3f(1, 0, 4.05f)));
    // Plain mitring would put the tip at 4 + 0.1 * sqrt(5) = 4.224 and take this point in, so the
    // check shows that the tip is cut off.
    EXPECT_FALSE(Inside(planes, Vector3f(1, 0, 4.2f)));
}

TEST(CarveHull, CapsuleHullContainsTheGrownCircle)
{
    NavMeshCarveData data = Box(Vector3f(2, 1, 3), Vector3f(0.5f, 1, 0.5f));
    data.shape = 0;
    dynamic_array<Plane> planes(kMemTempAlloc);
    ASSERT_TRUE(CalculateCapsuleHull(planes, data, Vector3f(0, 0, 0), 2.0f, 0.25f));
    // The grown radius is 0.5 + 0.25 = 0.75. Points at 0.74 must be inside in every direction
    // tried and points at 1.0 outside, which limits how far the hull's corners stand off the
    // circle.
    for (int k = 0; k < 32; ++k)
    {
        const float a = 6.2831853f * static_cast<float>(k) / 32.0f;
        EXPECT_TRUE(Inside(planes, Vector3f(2 + 0.74f * std::cos(a), 1, 3 + 0.74f * std::sin(a)))) << k;
        EXPECT_FALSE(Inside(planes, Vector3f(2 + 1.0f * std::cos(a), 1, 3 + 1.0f * std::sin(a)))) << k;
    }
    // Poles at 1 -/+ (0.5 * 1.0823922 + 0.5); the bottom reaches the walkable height below.
    EXPECT_TRUE(Inside(planes, Vector3f(2, 1 - 1.04f - 1.99f, 3)));
    // The pole distance is 0.5412 + 0.5 = 1.0412, so 1.05 above the centre is just outside.
    EXPECT_FALSE(Inside(planes, Vector3f(2, 1 + 1.05f, 3)));
}

TEST(CarveHull, SplitPolyByPlane)
{
    const Plane plane(1, 0, 0, -1); // inside: x <= 1
    dynamic_array<Vector3f> out(kMemTempAlloc);
    out.push_back(Vector3f(7, 7, 7));
    // -1 means nothing to cut, and a vertex on the plane counts as inside; out is not written, so
    // a caller goes on with its input. 1 means wholly outside, and 0 means out holds the part that
    // is left.
    EXPECT_EQ(SplitPolyByPlane(out, Poly({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}), plane), -1);
    EXPECT_EQ(out.size(), 1u); // untouched
    EXPECT_EQ(SplitPolyByPlane(out, Poly({{2, 0, 0}, {2, 0, 1}, {3, 0, 0}}), plane), 1);
    // One vertex on the plane, the rest outside.
    EXPECT_EQ(SplitPolyByPlane(out, Poly({{1, 0, 0}, {2, 0, 1}, {3, 0, 0}}), plane), 0);
    // A polygon that only touches the plane shrinks to one point, so a result of 0 does not
    // promise an area.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], Vector3f(1, 0, 0));
    EXPECT_EQ(SplitPolyByPlane(out, Poly({{0, 0, 0}, {0, 0, 2}, {2, 0, 2}, {2, 0, 0}}), plane), 0);
    ASSERT_EQ(out.size(), 4u);
    for (const Vector3f& v : out)
        EXPECT_LE(v.x, 1.0f);

    // A hull of 40 planes around a square takes it past 32 vertices.
    dynamic_array<Plane> planes(kMemTempAlloc);
    // The planes touch the unit circle while the square reaches out to 2, so each plane leaves one
    // side: 40 planes, 40 vertices.
    for (int k = 0; k < 40; ++k)
    {
        const float a = 6.2831853f * static_cast<float>(k) / 40.0f;
        planes.push_back(Plane(std::cos(a), 0, std::sin(a), -1.0f));
    }
    dynamic_array<Vector3f> poly = Poly({{-2, 0, -2}, {-2, 0, 2}, {2, 0, 2}, {2, 0, -2}});
    dynamic_array<Vector3f> scratch(kMemTempAlloc);
    HullPolygonIntersection(poly, planes, scratch);
    EXPECT_EQ(poly.size(), 40u);
    poly = Poly({{5, 0, 5}, {5, 0, 6}, {6, 0, 5}});
    HullPolygonIntersection(poly, planes, scratch);
    EXPECT_TRUE(poly.empty());
}

TEST(CarveHull, SimplifyPolyline)
{
    // In the second case (0, 1) lies about 0.025 from the line between (0, 0) and (0.05, 2),
    // within 0.1, so it goes. In the third the whole outline is smaller than the tolerance and
    // still keeps 3 corners.
    struct Case
    {
        std::initializer_list<Vector2f> points;
        float tolerance;
        size_t left;
    } cases[] = {
        {{{0, 0}, {0, 1}, {0, 2}, {2, 2}, {2, 0}}, 0.01f, 4},        // the midpoint of a side goes
        {{{0, 0}, {0, 1}, {0.05f, 2}, {2, 2}}, 0.1f, 3},             // a near-straight corner goes
        {{{0, 0}, {0, 0.01f}, {0.01f, 0.01f}, {0.01f, 0}}, 1.0f, 3}, // never below 3
        {{{0, 0}, {0, 1}, {1, 0}}, 5.0f, 3},
        {{{0, 0}, {0, 2}, {2, 2}, {2, 0}}, 0.01f, 4},
    };
    for (const Case& c : cases)
    {
        dynamic_array<Vector2f> outline(kMemTempAlloc);
        for (const Vector2f& p : c.points)
            outline.push_back(p);
        SimplifyPolyline(outline, c.tolerance);
        EXPECT_EQ(outline.size(), c.left) << c.tolerance;
    }
}
} // namespace CarveHullTests

#include "Runtime/Geometry/BoundingUtils.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/Utilities/dynamic_array.h"

#include "Runtime/Testing/ExpectNear.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
const Vector3f kCubeCorners[8] = {
    Vector3f(-1, -1, -1), Vector3f(1, -1, -1), Vector3f(1, 1, -1), Vector3f(-1, 1, -1),
    Vector3f(-1, -1, 1),  Vector3f(1, -1, 1),  Vector3f(1, 1, 1),  Vector3f(-1, 1, 1),
};

// --- frustum points --------------------------------------------------------------

TEST(BoundingUtilsFrustumPoints, IdentityGivesTheCubeCornersInOrder)
{
    Vector3f points[8];
    GetFrustumPoints(Matrix4x4f::identity, points);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(points[i], kCubeCorners[i]) << i;
}

TEST(BoundingUtilsFrustumPoints, DividesByWAndZeroesCornersWithoutW)
{
    // w = 0.5 z + 0.5: 0 on the near face, 1 on the far face.
    Matrix4x4f m;
    m.Get(3, 2) = 0.5f;
    m.Get(3, 3) = 0.5f;
    Vector3f points[8];
    GetFrustumPoints(m, points);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(points[i], Vector3f::zero) << i;
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(points[i], kCubeCorners[i]) << i;

    // A real projection: the inverse of a frustum with near 1, far 10 gives its corners
    // in view space (looking down -z).
    Matrix4x4f projection;
    projection.SetFrustum(-1, 1, -1, 1, 1, 10);
    Matrix4x4f clipToView;
    ASSERT_TRUE(InvertMatrix4x4_Full(projection.GetPtr(), clipToView.GetPtr()));
    GetFrustumPoints(clipToView, points);
    ExpectNear(points[0], Vector3f(-1, -1, -1), 1e-4f);
    ExpectNear(points[2], Vector3f(1, 1, -1), 1e-4f);
    ExpectNear(points[4], Vector3f(-10, -10, -10), 1e-3f);
    ExpectNear(points[6], Vector3f(10, 10, -10), 1e-3f);
}

TEST(BoundingUtilsFrustumPoints, PortionInterpolatesEachCornerPair)
{
    Vector3f points[8];
    for (int i = 0; i < 4; ++i)
    {
        points[i] = Vector3f(float(i), 0, 0);
        points[i + 4] = Vector3f(float(i), 8, -4);
    }
    Vector3f slice[8];
    GetFrustumPortion(points, 0.25f, 0.5f, slice);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(slice[i], Vector3f(float(i), 2, -1)) << i;
        EXPECT_EQ(slice[i + 4], Vector3f(float(i), 4, -2)) << i;
    }

    // The whole range gives the input back, also when written in place.
    GetFrustumPortion(points, 0.0f, 1.0f, points);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(points[i], Vector3f(float(i), 0, 0)) << i;
        EXPECT_EQ(points[i + 4], Vector3f(float(i), 8, -4)) << i;
    }
}

// --- polygon clipping ------------------------------------------------------------

const Plane kKeepXAtLeast1(Vector3f(1, 0, 0), -1.0f); // x >= 1

TEST(BoundingUtilsClipPolys, TableOfPolygons)
{
    struct Case
    {
        const char* name;
        std::vector<Vector3f> polygon;
        bool result;
        std::vector<Vector3f> expected;
        int crossings;
    };
    const Case cases[] = {
        {"triangle entirely on the negative side",
         {Vector3f(0, 0, 0), Vector3f(0.5f, 0, 0), Vector3f(0, 1, 0)},
         false,
         {},
         0},
        {"square cut through the middle",
         {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(2, 1, 0), Vector3f(0, 1, 0)},
         true,
         // Vertex 0 is dropped: the crossing entering comes first, then 1, 2 and the crossing leaving.
         {Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(2, 1, 0), Vector3f(1, 1, 0)},
         2},
        {"square entirely kept starts with vertex 1",
         {Vector3f(3, 0, 0), Vector3f(4, 0, 0), Vector3f(4, 1, 0), Vector3f(3, 1, 0)},
         true,
         {Vector3f(4, 0, 0), Vector3f(4, 1, 0), Vector3f(3, 1, 0), Vector3f(3, 0, 0)},
         0},
        {"vertex on the plane is kept",
         {Vector3f(1, 0, 0), Vector3f(3, 0, 0), Vector3f(3, 1, 0)},
         true,
         {Vector3f(3, 0, 0), Vector3f(3, 1, 0), Vector3f(1, 0, 0)},
         0},
        {"corner cut off leaves a quadrilateral",
         {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(2, 2, 0)},
         true,
         {Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(2, 2, 0), Vector3f(1, 1, 0)},
         2},
        {"two vertices", {Vector3f(5, 0, 0), Vector3f(6, 0, 0)}, false, {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vector3f out[16];
        Vector3f crossings[16];
        // The crossing count is not reset: one earlier crossing is already in the list.
        crossings[0] = Vector3f(-9, -9, -9);
        uint8_t crossingCount = 1;
        uint8_t outCount = 77;
        const bool result = ClipPolysByPlane(static_cast<uint8_t>(c.polygon.size()), c.polygon.data(), kKeepXAtLeast1,
                                             outCount, out, crossingCount, crossings);
        EXPECT_EQ(result, c.result);
        ASSERT_EQ(outCount, c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
            ExpectNear(out[i], c.expected[i]);
        ASSERT_EQ(crossingCount, 1 + c.crossings);
        EXPECT_EQ(crossings[0], Vector3f(-9, -9, -9));
        for (int i = 1; i < crossingCount; ++i)
            EXPECT_NEAR(crossings[i].x, 1.0f, 1e-6f) << "crossings lie on the plane";
    }
}

TEST(BoundingUtilsClipPolys, ResultTooLargeForAByteCountIsRefused)
{
    // A comb of 255 vertices (kept, kept, dropped, ...) emits 4 vertices per tooth: 340 in
    // all, which a byte count cannot hold.
    std::vector<Vector3f> comb;
    for (int i = 0; i < 255; ++i)
        comb.push_back(Vector3f(i % 3 == 2 ? 0.0f : 2.0f, float(i), 0.0f));
    std::vector<Vector3f> out(2 * comb.size());
    std::vector<Vector3f> crossings(comb.size());
    uint8_t outCount = 9;
    uint8_t crossingCount = 0;
    CapturedLog log;
    EXPECT_FALSE(
        ClipPolysByPlane(255, comb.data(), kKeepXAtLeast1, outCount, out.data(), crossingCount, crossings.data()));
    EXPECT_EQ(outCount, 0);
    EXPECT_EQ(crossingCount, 0);
    EXPECT_TRUE(log.Contains("more than 255 vertices"));
}

// --- hull screen bounds ----------------------------------------------------------

// The six faces of the box [-s, s]^3 as quads.
struct CubeFaces
{
    Vector3f vertices[24];
    uint8_t counts[6] = {4, 4, 4, 4, 4, 4};

    explicit CubeFaces(float s)
    {
        static const int kFaces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4},
                                         {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};
        for (int f = 0; f < 6; ++f)
            for (int i = 0; i < 4; ++i)
                vertices[f * 4 + i] = kCubeCorners[kFaces[f][i]] * s;
    }
};

TEST(BoundingUtilsHullBounds, ClipsByThePlaneBeforeGrowingTheBounds)
{
    const CubeFaces cube(0.5f);
    MinMaxAABB bounds;
    CalcHullBounds(cube.vertices, cube.counts, 6, Plane(Vector3f(0, 0, 1), 0.0f), Matrix4x4f::identity, bounds);
    ExpectNear(bounds.m_Min, Vector3f(-0.5f, -0.5f, 0.0f));
    ExpectNear(bounds.m_Max, Vector3f(0.5f, 0.5f, 0.5f));

    // Everything clipped away: the bounds stay empty (the clamp does not make them valid).
    MinMaxAABB none;
    CalcHullBounds(cube.vertices, cube.counts, 6, Plane(Vector3f(0, 0, 1), -1.0f), Matrix4x4f::identity, none);
    EXPECT_FALSE(none.IsValid());
}

TEST(BoundingUtilsHullBounds, XAndYAreClampedToTheScreenButZIsNot)
{
    const CubeFaces cube(5.0f);
    MinMaxAABB bounds;
    CalcHullBounds(cube.vertices, cube.counts, 6, Plane(Vector3f(0, 0, 1), 10.0f), Matrix4x4f::identity, bounds);
    EXPECT_EQ(bounds.m_Min, Vector3f(-1, -1, -5));
    EXPECT_EQ(bounds.m_Max, Vector3f(1, 1, 5));

    // Caller-initialised bounds beyond the screen are clamped too.
    MinMaxAABB wide(Vector3f(-7, -7, -7), Vector3f(7, 7, 7));
    CalcHullBounds(cube.vertices, cube.counts, 0, Plane(Vector3f(0, 0, 1), 0.0f), Matrix4x4f::identity, wide);
    EXPECT_EQ(wide.m_Min, Vector3f(-1, -1, -7));
    EXPECT_EQ(wide.m_Max, Vector3f(1, 1, 7));
}

TEST(BoundingUtilsHullBounds, ProjectsWithTheDivisionByW)
{
    // A quad at z = -2 seen through a frustum with near 1: x and y halve.
    const Vector3f quad[4] = {Vector3f(-1, -1, -2), Vector3f(1, -1, -2), Vector3f(1, 0.5f, -2), Vector3f(-1, 0.5f, -2)};
    const uint8_t counts[1] = {4};
    Matrix4x4f projection;
    projection.SetFrustum(-1, 1, -1, 1, 1, 10);
    MinMaxAABB bounds;
    // Keep everything in front of the near plane (z <= -1 in view space).
    CalcHullBounds(quad, counts, 1, Plane(Vector3f(0, 0, -1), -1.0f), projection, bounds);
    EXPECT_NEAR(bounds.m_Min.x, -0.5f, 1e-5f);
    EXPECT_NEAR(bounds.m_Max.x, 0.5f, 1e-5f);
    EXPECT_NEAR(bounds.m_Min.y, -0.5f, 1e-5f);
    EXPECT_NEAR(bounds.m_Max.y, 0.25f, 1e-5f);
}

// --- focused light hull ----------------------------------------------------------

bool IsOnOrInside(const MinMaxAABB& box, const Vector3f& p, float tolerance)
{
    for (int a = 0; a < 3; ++a)
        if (p[a] < box.m_Min[a] - tolerance || p[a] > box.m_Max[a] + tolerance)
            return false;
    return true;
}

TEST(BoundingUtilsFocusedLightHull, FrustumOutsideTheSceneGivesNothing)
{
    Vector3f points[8];
    for (int i = 0; i < 8; ++i)
        points[i] = kCubeCorners[i] + Vector3f(10, 0, 0);
    dynamic_array<Vector3f> hull;
    hull.push_back(Vector3f(1, 2, 3)); // stale content is dropped
    CalculateFocusedLightHull(points, Vector3f(0, -1, 0), MinMaxAABB(Vector3f(-2, -2, -2), Vector3f(2, 2, 2)), hull);
    EXPECT_TRUE(hull.empty());
}

TEST(BoundingUtilsFocusedLightHull, AxisParallelLightExtrudesEveryCornerToTheFaceTowardsTheLight)
{
    // The frustum lies inside the scene: nothing is clipped, the six faces keep their 24
    // vertices and each is followed by its exit point, straight up (against the light) to y = 3.
    const MinMaxAABB scene(Vector3f(-2, -2, -2), Vector3f(2, 3, 2));
    dynamic_array<Vector3f> hull;
    CalculateFocusedLightHull(kCubeCorners, Vector3f(0, -1, 0), scene, hull);
    ASSERT_EQ(hull.size(), 48u);
    for (size_t i = 0; i < hull.size(); i += 2)
    {
        const Vector3f& v = hull[i];
        const Vector3f& exit = hull[i + 1];
        EXPECT_EQ(std::fabs(v.x), 1.0f);
        EXPECT_EQ(std::fabs(v.y), 1.0f);
        EXPECT_EQ(std::fabs(v.z), 1.0f);
        EXPECT_EQ(exit, Vector3f(v.x, 3.0f, v.z));
    }
}

TEST(BoundingUtilsFocusedLightHull, CutFrustumIsClosedAndStaysInTheScene)
{
    // The scene ends at y = 0: the top half of the frustum is cut away and the cut is closed
    // by the crossing points, so the four corners of the cut appear in the result.
    const MinMaxAABB scene(Vector3f(-5, -5, -5), Vector3f(5, 0, 5));
    const Vector3f light = Normalize(Vector3f(1, -2, 0.5f));
    dynamic_array<Vector3f> hull;
    CalculateFocusedLightHull(kCubeCorners, light, scene, hull);
    ASSERT_FALSE(hull.empty());

    for (const Vector3f& p : hull)
        EXPECT_TRUE(IsOnOrInside(scene, p, 1e-4f)) << p.x << " " << p.y << " " << p.z;

    const Vector3f cutCorners[4] = {Vector3f(-1, 0, -1), Vector3f(1, 0, -1), Vector3f(1, 0, 1), Vector3f(-1, 0, 1)};
    for (const Vector3f& corner : cutCorners)
    {
        bool found = false;
        for (const Vector3f& p : hull)
            found |= SqrMagnitude(p - corner) < 1e-8f;
        EXPECT_TRUE(found) << corner.x << " " << corner.z;
    }

    // Every point pushed towards the light ends on the scene's surface.
    int exits = 0;
    for (const Vector3f& p : hull)
    {
        const bool onSurface = std::fabs(p.x - 5) < 1e-4f || std::fabs(p.x + 5) < 1e-4f || std::fabs(p.y) < 1e-4f ||
                               std::fabs(p.y + 5) < 1e-4f || std::fabs(p.z - 5) < 1e-4f || std::fabs(p.z + 5) < 1e-4f;
        exits += onSurface && std::fabs(p.x) > 1.0001f ? 1 : 0;
    }
    EXPECT_GT(exits, 0);
}

TEST(BoundingUtilsFocusedLightHull, FrustumEnclosingTheSceneGivesTheSceneCorners)
{
    // Every frustum face lies outside the scene, so only the caps that close each cut
    // survive: the hull is the scene box itself.
    Vector3f points[8];
    for (int i = 0; i < 8; ++i)
        points[i] = kCubeCorners[i] * 2.0f;
    const MinMaxAABB scene(Vector3f(-1, -1, -1), Vector3f(1, 1, 1));
    dynamic_array<Vector3f> hull;
    CalculateFocusedLightHull(points, Vector3f(0, -1, 0), scene, hull);
    ASSERT_FALSE(hull.empty());
    for (const Vector3f& p : hull)
        EXPECT_TRUE(IsOnOrInside(scene, p, 1e-5f)) << p.x << " " << p.y << " " << p.z;
    for (const Vector3f& corner : kCubeCorners)
    {
        bool found = false;
        for (const Vector3f& p : hull)
            found |= SqrMagnitude(p - corner) < 1e-10f;
        EXPECT_TRUE(found) << corner.x << " " << corner.y << " " << corner.z;
    }
}

// --- bounding spheres ------------------------------------------------------------

void ExpectSphereHolds(const Vector3f points[8], const Vector3f& centre, float radius)
{
    for (int i = 0; i < 8; ++i)
        EXPECT_LE(Magnitude(points[i] - centre), radius * (1.0f + 1e-5f)) << "point " << i;
}

TEST(BoundingUtilsSpheres, LongFrustumUsesTheFarDiagonal)
{
    // Near face tiny, far face wide: the sphere on the far diagonal (points 5 and 7) holds all.
    Vector3f points[8];
    for (int i = 0; i < 4; ++i)
    {
        points[i] = Vector3f(kCubeCorners[i].x * 0.1f, kCubeCorners[i].y * 0.1f, -1.0f);
        points[i + 4] = Vector3f(kCubeCorners[i].x * 10.0f, kCubeCorners[i].y * 10.0f, -5.0f);
    }
    Vector3f centre;
    float radius;
    CalculateBoundingSphereFromFrustumPoints(points, centre, radius);
    ExpectNear(centre, (points[5] + points[7]) * 0.5f);
    EXPECT_FLOAT_EQ(radius, Magnitude(points[5] - points[7]) * 0.5f);
    ExpectSphereHolds(points, centre, radius);
}

TEST(BoundingUtilsSpheres, SmallFarFaceUsesTheNearEdge)
{
    // Near face wide, far face tiny and close to the middle of the near edge 0-3: the
    // sphere on that edge holds the far points, the one on the far diagonal does not.
    Vector3f points[8];
    for (int i = 0; i < 4; ++i)
    {
        points[i] = Vector3f(kCubeCorners[i].x * 10.0f, kCubeCorners[i].y * 10.0f, 0.0f);
        points[i + 4] = Vector3f(-10.0f + kCubeCorners[i].x * 0.1f, kCubeCorners[i].y * 0.1f, -0.1f);
    }
    Vector3f centre;
    float radius;
    CalculateBoundingSphereFromFrustumPoints(points, centre, radius);
    ExpectNear(centre, Vector3f(-10, 0, 0));
    EXPECT_FLOAT_EQ(radius, 10.0f);
}

TEST(BoundingUtilsSpheres, BoxFallsBackToTheSphereThroughFourPoints)
{
    // A box of half-size 2 around (1, 2, 3): neither diagonal sphere holds it, the
    // circumsphere does.
    Vector3f points[8];
    for (int i = 0; i < 8; ++i)
        points[i] = kCubeCorners[i] * 2.0f + Vector3f(1, 2, 3);
    Vector3f centre;
    float radius;
    CalculateBoundingSphereFromFrustumPoints(points, centre, radius);
    ExpectNear(centre, Vector3f(1, 2, 3), 1e-4f);
    EXPECT_NEAR(radius, 2.0f * std::sqrt(3.0f), 1e-4f);
    ExpectSphereHolds(points, centre, radius * (1.0f + 1e-4f));
}

TEST(BoundingUtilsSpheres, SphereThroughFourPoints)
{
    const Vector3f centre(1, -2, 3);
    const float radius = 2.5f;
    const Vector3f points[4] = {centre + Vector3f(radius, 0, 0), centre + Vector3f(0, radius, 0),
                                centre + Vector3f(0, 0, -radius), centre + Normalize(Vector3f(-1, -1, 1)) * radius};
    Vector3f outCentre;
    float outRadius;
    CalculateSphereFrom4Points(points, outCentre, outRadius);
    ExpectNear(outCentre, centre, 1e-4f);
    EXPECT_NEAR(outRadius, radius, 1e-4f);
}

// --- spot light pyramid ----------------------------------------------------------

TEST(BoundingUtilsSpotLight, PyramidFollowsTheLightAxes)
{
    // Light at (1, 2, 3) turned 90 degrees about y: its z axis points along world +x and its
    // x axis along world -z.
    Matrix4x4f m;
    m.SetTR(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f(0, 1, 0), kPI * 0.5f));
    SpotLightBounds bounds;
    CalculateSpotLightBounds(10.0f, 2.0f, m, bounds); // half-size 5 at range 10

    const Vector3f p(1, 2, 3);
    const Vector3f farCentre = p + Vector3f(10, 0, 0);
    const Vector3f x(0, 0, -1), y(0, 1, 0);
    ExpectNear(bounds.points[0], p);
    ExpectNear(bounds.points[1], farCentre + (-x - y) * 5.0f);
    ExpectNear(bounds.points[2], farCentre + (x - y) * 5.0f);
    ExpectNear(bounds.points[3], farCentre + (x + y) * 5.0f);
    ExpectNear(bounds.points[4], farCentre + (-x + y) * 5.0f);
}
} // namespace

/*
 * Pins down the numbers that script-facing boxes, rays and planes give for small hand-worked
 * inputs. The tests share no state and build their values locally, so they can run in any order.
 * Results are compared by bits where an exact value or the sign of a zero matters, and with a
 * tolerance where square roots or a projection bring rounding. The frustum tests go one step
 * further and feed the planes taken from a matrix into the box test.
 */
#include "scripting-api/Bounds.h"
#include "scripting-api/GeometryUtility.h"
#include "scripting-api/Plane.h"
#include "scripting-api/Ray.h"
#include "scripting-api/Tests/ScriptMathTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ScriptingApiTesting
{
namespace
{
using OrvaneEngine::Bounds;
using OrvaneEngine::GeometryUtility;
using OrvaneEngine::Matrix4x4;
using OrvaneEngine::Plane;
using OrvaneEngine::Ray;
using OrvaneEngine::Ray2D;
using OrvaneEngine::Vector2;
using OrvaneEngine::Vector3;

TEST(ScriptBounds, DerivedCornersAndPointQueries)
{
    // The constructor takes a centre and a full size, so size 2 gives extents of 1 and corners at
    // -1 and 1.
    const Bounds box(Vector3(), Vector3(2, 2, 2));
    EXPECT_TRUE(box.get_min().Equals(Vector3(-1, -1, -1)));
    EXPECT_TRUE(box.get_max().Equals(Vector3(1, 1, 1)));
    EXPECT_TRUE(box.Contains(Vector3(1, 1, 1)));
    EXPECT_FALSE(box.Contains(Vector3(1.0001f, 0, 0)));
    // Squared distance to the nearest point of the box: (2 - 1) squared is 1, and a point inside
    // gives 0.
    EXPECT_FLOAT_BITS(box.SqrDistance(Vector3(2, 0, 0)), 1.0f);
    EXPECT_FLOAT_BITS(box.SqrDistance(Vector3(0.5f, 0, 0)), 0.0f);
    const Vector3 inside(0.5f, -0.0f, 0);
    // Bits are compared below because -0.0f == 0.0f holds, so an ordinary comparison would miss a
    // lost sign.
    const Vector3 closest = box.ClosestPoint(inside);
    EXPECT_EQ(FloatBits(closest.y), FloatBits(-0.0f)); // the argument itself
    EXPECT_TRUE(box.ClosestPoint(Vector3(3, 3, 0)).Equals(Vector3(1, 1, 0)));
}

TEST(ScriptBounds, GrowingAndIntersecting)
{
    Bounds box(Vector3(), Vector3(2, 2, 2));
    // x now runs from -1 to 3, which moves the centre to 1 and makes the x extent 2.
    box.Encapsulate(Vector3(3, 0, 0));
    EXPECT_TRUE(box.get_center().Equals(Vector3(1, 0, 0)));
    EXPECT_TRUE(box.get_extents().Equals(Vector3(2, 1, 1)));
    // The amount is added to the full size, so each extent grows by half of it: (2, 1, 1) becomes
    // (3, 2, 2).
    box.Expand(2);
    EXPECT_TRUE(box.get_extents().Equals(Vector3(3, 2, 2)));
    box.Expand(Vector3(2, 0, 0));
    EXPECT_TRUE(box.get_extents().Equals(Vector3(4, 2, 2)));
    // Moving the minimum keeps the maximum, which was centre 1 plus extent 4 on x, hence 5.
    box.set_min(Vector3(0, 0, 0));
    EXPECT_TRUE(box.get_max().Equals(Vector3(5, 2, 2)));
    Bounds merged(Vector3(), Vector3(2, 2, 2));
    merged.Encapsulate(Bounds(Vector3(4, 0, 0), Vector3(2, 2, 2)));
    EXPECT_TRUE(merged.get_min().Equals(Vector3(-1, -1, -1)));
    EXPECT_TRUE(merged.get_max().Equals(Vector3(5, 1, 1)));

    const Bounds a(Vector3(), Vector3(2, 2, 2));
    EXPECT_TRUE(a.Intersects(Bounds(Vector3(2, 0, 0), Vector3(2, 2, 2)))); // touching faces
    EXPECT_FALSE(a.Intersects(Bounds(Vector3(2.01f, 0, 0), Vector3(2, 2, 2))));
    // Comparisons with NaN are false, so an overlap test phrased as "not separated" would wrongly
    // answer true here.
    EXPECT_FALSE(a.Intersects(Bounds(Vector3(NAN, 0, 0), Vector3(2, 2, 2))));
}

TEST(ScriptBounds, SlabTest)
{
    const Bounds box(Vector3(), Vector3(2, 2, 2));
    struct Case
    {
        const char* what;
        Ray ray;
        bool hit;
        float distance;
    };
    // A miss must leave the caller's distance alone; this value shows whether it was written.
    const float kUnwritten = -12345.0f;
    // The distance is signed and measured along the unit direction. From x -5 to the face at -1 is
    // 4, the face behind an inside origin is -1, and the diagonal from (-3, -3) to (-1, -1) is the
    // square root of 8.
    const Case cases[] = {
        {"from outside", Ray(Vector3(-5, 0, 0), Vector3(1, 0, 0)), true, 4.0f},
        {"from the origin, inside", Ray(Vector3(), Vector3(1, 0, 0)), true, -1.0f},
        {"pointing away", Ray(Vector3(-5, 0, 0), Vector3(-1, 0, 0)), false, kUnwritten},
        {"zero y and z components", Ray(Vector3(-5, 0.5f, 0.5f), Vector3(1, 0, 0)), true, 4.0f},
        {"parallel, outside a slab", Ray(Vector3(-5, 2, 0), Vector3(1, 0, 0)), false, kUnwritten},
        {"diagonal", Ray(Vector3(-3, -3, 0), Vector3(1, 1, 0)), true, std::sqrt(8.0f)},
    };
    for (const Case& c : cases)
    {
        float distance = kUnwritten;
        EXPECT_EQ(box.IntersectRay(c.ray, distance), c.hit) << c.what;
        EXPECT_NEAR(distance, c.distance, 1e-5f) << c.what;
        EXPECT_EQ(box.IntersectRay(c.ray), c.hit) << c.what;
    }
}

TEST(ScriptBounds, EqualityHashAndText)
{
    const Bounds a(Vector3(1, 2, 3), Vector3(2, 2, 2));
    Bounds b = a;
    // A tiny step in z separates the two comparisons: == tolerates it, Equals does not.
    b.set_center(Vector3(1, 2, 3.000001f));
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a.Equals(b));
    // The shift is done on an unsigned value because the hash may be negative.
    EXPECT_EQ(a.GetHashCode(), a.get_center().GetHashCode() ^
                                   static_cast<int>(static_cast<uint32_t>(a.get_extents().GetHashCode()) << 2));
    EXPECT_EQ(a.ToString(), "Center: (1.0, 2.0, 3.0), Extents: (1.0, 1.0, 1.0)");
    EXPECT_EQ(a.ToString("F0"), "Center: (1, 2, 3), Extents: (1, 1, 1)");
}

TEST(ScriptRay, DirectionsAreNormalisedWhenSet)
{
    Ray ray(Vector3(1, 2, 3), Vector3(0, 0, 5));
    EXPECT_TRUE(ray.get_direction().Equals(Vector3(0, 0, 1)));
    EXPECT_TRUE(ray.GetPoint(2).Equals(Vector3(1, 2, 5)));
    // A direction this short is not scaled up to unit length but becomes zero.
    ray.set_direction(Vector3(0.000001f, 0, 0));
    EXPECT_TRUE(ray.get_direction().Equals(Vector3()));
    const Ray2D ray2(Vector2(1, 1), Vector2(3, 4));
    EXPECT_TRUE(ray2.get_direction().Equals(Vector2(0.6f, 0.8f)));
    EXPECT_EQ(Ray(Vector3(), Vector3(1, 0, 0)).ToString(), "Origin: (0.0, 0.0, 0.0), Dir: (1.0, 0.0, 0.0)");
    // Without decimals 0.6 and 0.8 both round to 1.
    EXPECT_EQ(ray2.ToString("F0"), "Origin: (1, 1), Dir: (1, 1)");
}

TEST(ScriptPlane, ConstructionDistancesAndSides)
{
    const Plane fromPoint(Vector3(0, 2, 0), Vector3(0, 1, 0));
    EXPECT_TRUE(fromPoint.get_normal().Equals(Vector3(0, 1, 0)));
    EXPECT_FLOAT_BITS(fromPoint.get_distance(), -2.0f); // from the unnormalised direction
    EXPECT_FLOAT_BITS(fromPoint.GetDistanceToPoint(Vector3(0, 1, 0)), -1.0f);
    EXPECT_FLOAT_BITS(Plane(Vector3(0, 1, 0), 1.0f).get_distance(), 1.0f);
    // The normal is the cross product of the edges from the first point, x cross y = z, so the
    // winding of the points decides its sign.
    const Plane xy(Vector3(), Vector3(1, 0, 0), Vector3(0, 1, 0));
    EXPECT_TRUE(xy.get_normal().Equals(Vector3(0, 0, 1)));
    EXPECT_FLOAT_BITS(xy.get_distance(), -0.0f);
    // A point on the plane counts with the negative side, since only a distance above zero is the
    // positive side.
    EXPECT_TRUE(xy.SameSide(Vector3(), Vector3(0, 0, -1)));
    EXPECT_FALSE(xy.SameSide(Vector3(0, 0, 1), Vector3(0, 0, -1)));
    EXPECT_FALSE(xy.SameSide(Vector3(0, 0, NAN), Vector3(0, 0, 1)));
    EXPECT_TRUE(xy.GetSide(Vector3(0, 0, 1)));
    EXPECT_FALSE(xy.GetSide(Vector3()));
    const Plane collinear(Vector3(), Vector3(1, 0, 0), Vector3(2, 0, 0));
    EXPECT_TRUE(collinear.get_normal().Equals(Vector3()));
}

TEST(ScriptPlane, Raycasts)
{
    const Plane ground(Vector3(0, 1, 0), 0.0f);
    // Shared by the three casts below, so each check also shows that the call wrote it: 0 when
    // parallel, a negative distance when the plane lies behind.
    float enter = -1;
    EXPECT_FALSE(ground.Raycast(Ray(Vector3(0, 1, 0), Vector3(1, 0, 0)), enter));
    EXPECT_FLOAT_BITS(enter, 0.0f);
    EXPECT_FALSE(ground.Raycast(Ray(Vector3(0, 1, 0), Vector3(0, 1, 0)), enter));
    EXPECT_FLOAT_BITS(enter, -1.0f);
    EXPECT_TRUE(ground.Raycast(Ray(Vector3(0, 3, 0), Vector3(0, -1, 0)), enter));
    EXPECT_FLOAT_BITS(enter, 3.0f);
}

TEST(ScriptGeometryUtility, FrustumPlanesOfKnownMatrices)
{
    // Normals point inwards, in the order left, right, bottom, top, near, far.
    const auto cube = GeometryUtility::CalculateFrustumPlanes(Matrix4x4::get_identity());
    const Vector3 cubeNormals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_TRUE(cube[i].get_normal().Equals(cubeNormals[i])) << i;
        EXPECT_FLOAT_BITS(cube[i].get_distance(), 1.0f);
    }
    // With a 90 degree view the side planes stand at 45 degrees, so their normal components are
    // the square root of one half.
    const auto frustum = GeometryUtility::CalculateFrustumPlanes(Matrix4x4::Perspective(90, 1, 1, 3));
    EXPECT_NEAR(frustum[0].get_normal().x, 0.70710677f, 1e-6f);
    EXPECT_NEAR(frustum[0].get_normal().z, -0.70710677f, 1e-6f);
    EXPECT_NEAR(frustum[4].get_distance(), -1.0f, 1e-6f); // near at z = -1
    EXPECT_NEAR(frustum[5].get_distance(), 3.0f, 1e-6f);  // far at z = -3
    EXPECT_TRUE(frustum[5].get_normal().Equals(Vector3(0, 0, 1)));
}

TEST(ScriptGeometryUtility, PlanesAgainstBoxes)
{
    const auto planes = GeometryUtility::CalculateFrustumPlanes(Matrix4x4::get_identity());
    const Bounds inside(Vector3(), Vector3(1, 1, 1));
    const Bounds beyondFar(Vector3(0, 0, -5), Vector3(1, 1, 1));
    const Bounds beyondTop(Vector3(0, 5, 0), Vector3(1, 1, 1));
    // With no planes nothing can reject the box.
    EXPECT_TRUE(GeometryUtility::TestPlanesAABB({}, beyondFar));
    EXPECT_TRUE(GeometryUtility::TestPlanesAABB(planes, inside));
    EXPECT_FALSE(GeometryUtility::TestPlanesAABB(planes, beyondFar));
    EXPECT_FALSE(GeometryUtility::TestPlanesAABB(planes, beyondTop));
    // Four planes: left, right, bottom, top only, so the far side is not looked at.
    const std::vector<Plane> four(planes.begin(), planes.begin() + 4);
    EXPECT_TRUE(GeometryUtility::TestPlanesAABB(four, beyondFar));
    EXPECT_FALSE(GeometryUtility::TestPlanesAABB(four, beyondTop));
    // Touching a plane from outside is not outside.
    EXPECT_TRUE(GeometryUtility::TestPlanesAABB(planes, Bounds(Vector3(0, 2, 0), Vector3(2, 2, 2))));
}
} // namespace
} // namespace ScriptingApiTesting

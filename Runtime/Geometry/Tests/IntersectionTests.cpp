/*
 * Exercises the intersection functions for rays, segments, boxes, spheres and plane sets with
 * tables of hand-computed cases. Each table row describes one geometric situation, and a loop
 * feeds it to one or more forms of the same query. Several tests preload the outputs with a
 * sentinel, so that a write on a miss shows up. Exact contact gets rows of its own, because some
 * functions count touching as a hit and others do not. The packed plane queries depend on
 * PrepareOptimizedPlanes running first and take the padded count it returns.
 */
#include "Runtime/Geometry/Intersection.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// No table expects this value as a computed result, so finding it in an output after a call shows
// that the function left that output alone.
const float kUntouched = -12345.0f;

// --- rays and segments -----------------------------------------------------------

struct RayTriangleCase
{
    const char* name;
    Ray ray;
    // When this is false the row's t is a placeholder and is not compared; the test expects the
    // sentinel to survive instead.
    bool hit;
    float t;
};

TEST(IntersectionRayTriangle, TableOfRays)
{
    const Vector3f a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    // t counts multiples of the direction vector, not distance: from z = 2 with direction (0, 0,
    // -4) the triangle's plane is reached at t = 2 / 4 = 0.5. Both sides of the triangle can be
    // hit, edges and vertices belong to it, and t = 0 is still a hit. The row beside it has u + v
    // = 1.5, past the hypotenuse at 1.
    const RayTriangleCase cases[] = {
        {"through the inside", Ray(Vector3f(0.25f, 0.25f, 2.0f), Vector3f(0, 0, -1)), true, 2.0f},
        {"from the back side", Ray(Vector3f(0.25f, 0.25f, -3.0f), Vector3f(0, 0, 1)), true, 3.0f},
        {"unnormalised direction", Ray(Vector3f(0.25f, 0.25f, 2.0f), Vector3f(0, 0, -4)), true, 0.5f},
        {"through vertex a (u = v = 0)", Ray(Vector3f(0, 0, 1), Vector3f(0, 0, -1)), true, 1.0f},
        {"through vertex b", Ray(Vector3f(1, 0, 1), Vector3f(0, 0, -1)), true, 1.0f},
        {"through the hypotenuse", Ray(Vector3f(0.5f, 0.5f, 1), Vector3f(0, 0, -1)), true, 1.0f},
        {"origin on the triangle", Ray(Vector3f(0.25f, 0.25f, 0), Vector3f(0, 0, 1)), true, 0.0f},
        {"beside it", Ray(Vector3f(0.75f, 0.75f, 1), Vector3f(0, 0, -1)), false, 0.0f},
        {"u below 0", Ray(Vector3f(-0.1f, 0.5f, 1), Vector3f(0, 0, -1)), false, 0.0f},
        {"parallel to the plane", Ray(Vector3f(-1, 0.25f, 0), Vector3f(1, 0, 0)), false, 0.0f},
        {"behind the origin", Ray(Vector3f(0.25f, 0.25f, 2.0f), Vector3f(0, 0, 1)), false, 0.0f},
    };
    for (const RayTriangleCase& rc : cases)
    {
        SCOPED_TRACE(rc.name);
        float t = kUntouched;
        EXPECT_EQ(IntersectRayTriangle(rc.ray, a, b, c, t), rc.hit);
        // The overload without t has to reach the same verdict.
        EXPECT_EQ(IntersectRayTriangle(rc.ray, a, b, c), rc.hit);
        if (rc.hit)
            EXPECT_FLOAT_EQ(t, rc.t);
        else
            EXPECT_EQ(t, kUntouched);
    }
}

TEST(IntersectionRayTriangle, NearlyParallelBelowTheDeterminantThresholdMisses)
{
    // det = e1 . (dir x e2) = 5e-7 here: below 1e-6 the ray counts as parallel.
    const Ray ray(Vector3f(0.25f, 0.25f, 1.0f), Vector3f(1.0f, 0.0f, -5e-7f));
    EXPECT_FALSE(IntersectRayTriangle(ray, Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)));
}

struct RayBoxCase
{
    const char* name;
    Ray ray;
    bool hit;
    // Both values are parameters along the ray's line, so tEnter is negative when the origin is
    // already inside the box. They are compared only when hit is true.
    float tEnter;
    float tExit;
};

TEST(IntersectionRayAABB, TableOfRays)
{
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const float inf = Vector3f::infinity;
    // From x = -5 the faces at x = -1 and x = 1 lie 4 and 6 away, and a direction of length 2
    // halves these to 2 and 3. In the diagonal miss the x slab covers t from 4 to 6, but the y
    // slab is left at 1 / 1.2 = 0.83, so the two intervals never overlap. A zero direction leaves
    // a slab that holds the origin unbounded, hence the infinite interval.
    const RayBoxCase cases[] = {
        {"from outside towards it", Ray(Vector3f(-5, 0, 0), Vector3f(1, 0, 0)), true, 4.0f, 6.0f},
        {"unnormalised direction", Ray(Vector3f(-5, 0, 0), Vector3f(2, 0, 0)), true, 2.0f, 3.0f},
        {"from inside", Ray(Vector3f(0.5f, 0, 0), Vector3f(1, 0, 0)), true, -1.5f, 0.5f},
        {"diagonal through corners", Ray(Vector3f(-2, -2, -2), Vector3f(1, 1, 1)), true, 1.0f, 3.0f},
        {"grazing a face (origin on the slab boundary)", Ray(Vector3f(-5, 1, 0), Vector3f(1, 0, 0)), true, 4.0f, 6.0f},
        {"pointing away", Ray(Vector3f(-5, 0, 0), Vector3f(-1, 0, 0)), false, 0, 0},
        {"parallel beside it", Ray(Vector3f(-5, 2, 0), Vector3f(1, 0, 0)), false, 0, 0},
        {"passing diagonally beside it", Ray(Vector3f(-5, 0, 0), Vector3f(1, 1.2f, 0)), false, 0, 0},
        {"zero direction inside", Ray(Vector3f(0.5f, 0, 0), Vector3f(0, 0, 0)), true, -inf, inf},
        {"zero direction outside", Ray(Vector3f(5, 0, 0), Vector3f(0, 0, 0)), false, 0, 0},
    };
    for (const RayBoxCase& rc : cases)
    {
        SCOPED_TRACE(rc.name);
        float tEnter = kUntouched, tExit = kUntouched;
        EXPECT_EQ(IntersectRayAABB(rc.ray, box, tEnter, tExit), rc.hit);
        // The overload without tExit must agree with the full form on the verdict and the entry
        // value, and it must leave its output alone on a miss as well.
        float tEnterOnly = kUntouched;
        EXPECT_EQ(IntersectRayAABB(rc.ray, box, tEnterOnly), rc.hit);
        if (rc.hit)
        {
            EXPECT_FLOAT_EQ(tEnter, rc.tEnter);
            EXPECT_FLOAT_EQ(tExit, rc.tExit);
            EXPECT_FLOAT_EQ(tEnterOnly, rc.tEnter);
        }
        else
        {
            EXPECT_EQ(tEnter, kUntouched);
            EXPECT_EQ(tExit, kUntouched);
            EXPECT_EQ(tEnterOnly, kUntouched);
        }
    }
}

TEST(IntersectionRayPlane, TableOfRays)
{
    // A point p is on the plane when dot(normal, p) plus the offset is 0, which is why the offset
    // is -2 and not 2.
    const Plane plane(Vector3f(0, 1, 0), -2.0f); // y = 2
    struct Case
    {
        const char* name;
        Ray ray;
        bool hit;
        float t; // kUntouched: t must not be written
    };
    // A false result does not mean that t is unchanged. Only a parallel ray leaves it alone; a
    // plane behind the origin still yields its negative parameter, here (2 - 0) / -1 = -2. A hit
    // needs t above 0, so an origin on the plane counts as a miss, unlike in the ray and triangle
    // test.
    const Case cases[] = {
        {"hits in front", Ray(Vector3f(0, 0, 0), Vector3f(0, 1, 0)), true, 2.0f},
        {"unnormalised direction", Ray(Vector3f(0, 0, 0), Vector3f(0, 4, 0)), true, 0.5f},
        {"from the positive side", Ray(Vector3f(3, 5, 0), Vector3f(0, -1, 0)), true, 3.0f},
        {"behind: t written, no hit", Ray(Vector3f(0, 0, 0), Vector3f(0, -1, 0)), false, -2.0f},
        {"origin on the plane: t = 0, no hit", Ray(Vector3f(7, 2, 1), Vector3f(0, 1, 1)), false, 0.0f},
        {"parallel", Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), false, kUntouched},
        {"parallel within the threshold", Ray(Vector3f(0, 0, 0), Vector3f(1, 1e-6f, 0)), false, kUntouched},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float t = kUntouched;
        EXPECT_EQ(IntersectRayPlane(c.ray, plane, t), c.hit);
        // One comparison serves all rows, since the parallel ones store the sentinel itself as the
        // expected t.
        EXPECT_FLOAT_EQ(t, c.t);
    }
}

TEST(IntersectionSegmentPlane, TableOfSegments)
{
    const Plane plane(Vector3f(0, 0, 1), -1.0f); // z = 1
    struct Case
    {
        const char* name;
        Vector3f p0, p1;
        bool hit;
        Vector3f point;
    };
    // In the second row z falls from 3 to -1, so z = 1 is reached at t = 2 / 4 = 0.5, where y is
    // 2. Both end points belong to the segment, but a segment lying within the plane is reported
    // as a miss.
    const Case cases[] = {
        {"crossing in the middle", Vector3f(2, 0, 0), Vector3f(2, 0, 2), true, Vector3f(2, 0, 1)},
        {"crossing the other way", Vector3f(0, 0, 3), Vector3f(0, 4, -1), true, Vector3f(0, 2, 1)},
        {"starting on the plane (t = 0)", Vector3f(1, 1, 1), Vector3f(1, 1, 5), true, Vector3f(1, 1, 1)},
        {"ending on the plane (t = 1)", Vector3f(1, 1, -3), Vector3f(1, 1, 1), true, Vector3f(1, 1, 1)},
        {"both ends above", Vector3f(0, 0, 2), Vector3f(0, 0, 3), false, Vector3f()},
        {"both ends below", Vector3f(0, 0, -2), Vector3f(0, 0, 0.5f), false, Vector3f()},
        {"parallel", Vector3f(0, 0, 1), Vector3f(5, 0, 1), false, Vector3f()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Vector3f sentinel(kUntouched, kUntouched, kUntouched);
        Vector3f point = sentinel;
        EXPECT_EQ(IntersectSegmentPlane(c.p0, c.p1, plane, point), c.hit);
        // The row's point matters only on a hit; on a miss the output must still hold what the
        // caller put there.
        EXPECT_EQ(point, c.hit ? c.point : sentinel);
    }
}

// --- pairs of boxes --------------------------------------------------------------

TEST(IntersectionAABBAABB, TouchingInsideAndOutsideForEachForm)
{
    struct Case
    {
        const char* name;
        AABB b;
        bool strict;    // IntersectAABBAABB (centre/extent)
        bool inclusive; // IntersectAABBAABBInclusive and the min/max form
    };
    const AABB a(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    // Touching is what separates the forms. With centres 1 apart and extents of 0.5 each, the
    // distance equals the sum of the extents, so a strict comparison rejects the pair and an
    // inclusive one accepts it. The values 0.5 and 1 are exact in binary floating point, so
    // rounding cannot tip these rows.
    const Case cases[] = {
        {"overlapping", AABB(Vector3f(0.5f, 0.25f, 0), Vector3f(0.5f, 0.5f, 0.5f)), true, true},
        {"inside", AABB(Vector3f(0.1f, 0, 0), Vector3f(0.1f, 0.1f, 0.1f)), true, true},
        {"containing", AABB(Vector3f(0, 0, 0), Vector3f(5, 5, 5)), true, true},
        {"touching faces on x (centres 1 apart)", AABB(Vector3f(1, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), false, true},
        {"touching faces on -z", AABB(Vector3f(0, 0.2f, -1), Vector3f(0.5f, 0.5f, 0.5f)), false, true},
        {"touching at a corner", AABB(Vector3f(1, 1, 1), Vector3f(0.5f, 0.5f, 0.5f)), false, true},
        {"apart on y only", AABB(Vector3f(0, 1.01f, 0), Vector3f(0.5f, 0.5f, 0.5f)), false, false},
        {"apart on every axis", AABB(Vector3f(3, 3, 3), Vector3f(0.5f, 0.5f, 0.5f)), false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The strict and the min/max form are called in both orders, as the result must not depend
        // on which box comes first.
        EXPECT_EQ(IntersectAABBAABB(a, c.b), c.strict);
        EXPECT_EQ(IntersectAABBAABB(c.b, a), c.strict);
        EXPECT_EQ(IntersectAABBAABBInclusive(a, c.b), c.inclusive);
        // This overload shares its name with the strict form above but counts touching as overlap.
        // Switching a caller from AABB to MinMaxAABB therefore changes the answer for boxes that
        // merely touch.
        EXPECT_EQ(IntersectAABBAABB(MinMaxAABB(a), MinMaxAABB(c.b)), c.inclusive);
        EXPECT_EQ(IntersectAABBAABB(MinMaxAABB(c.b), MinMaxAABB(a)), c.inclusive);
    }
}

TEST(IntersectionAABBAABB, IntersectionBoxAndUntouchedOutputOnMiss)
{
    const MinMaxAABB a(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    const MinMaxAABB b(Vector3f(1, -1, 2), Vector3f(3, 1, 5));
    MinMaxAABB out;
    // Each axis takes the larger minimum and the smaller maximum: x runs from max(0, 1) = 1 to
    // min(2, 3) = 2, and y from max(0, -1) = 0 to min(2, 1) = 1.
    ASSERT_TRUE(IntersectionAABBAABB(a, b, out));
    EXPECT_EQ(out.m_Min, Vector3f(1, 0, 2));
    EXPECT_EQ(out.m_Max, Vector3f(2, 1, 2)); // flat: the boxes touch on z

    const MinMaxAABB sentinel(Vector3f(7, 7, 7), Vector3f(8, 8, 8));
    MinMaxAABB untouched = sentinel;
    // The second box starts at x = 3, past the end of a at x = 2, so there is no overlap to
    // report.
    EXPECT_FALSE(IntersectionAABBAABB(a, MinMaxAABB(Vector3f(3, 0, 0), Vector3f(4, 1, 1)), untouched));
    EXPECT_EQ(untouched.m_Min, sentinel.m_Min);
    EXPECT_EQ(untouched.m_Max, sentinel.m_Max);
}

// --- spheres ---------------------------------------------------------------------

TEST(IntersectionAABBSphere, TouchingInsideAndOutside)
{
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    struct Case
    {
        const char* name;
        Sphere sphere;
        bool hit;
    };
    // Touching is a miss here. The nearest box point to (2, 2, 2) is the corner (1, 1, 1), at
    // sqrt(3) = 1.732, so radius 1.8 reaches it and 1.7 does not. Merely growing the box by the
    // radius on each axis would wrongly accept both.
    const Case cases[] = {
        {"centre inside", Sphere(Vector3f(0.5f, 0, 0), 0.1f), true},
        {"zero radius inside", Sphere(Vector3f(0.5f, 0, 0), 0.0f), false}, // 0 < 0 is false
        {"overlapping a face", Sphere(Vector3f(2, 0, 0), 1.5f), true},
        {"touching a face from outside", Sphere(Vector3f(2, 0, 0), 1.0f), false},
        {"just short of a face", Sphere(Vector3f(2, 0, 0), 0.99f), false},
        {"near a corner, reaching it", Sphere(Vector3f(2, 2, 2), 1.8f), true},
        {"near a corner, short of it", Sphere(Vector3f(2, 2, 2), 1.7f), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntersectAABBSphere(box, c.sphere), c.hit) << c.name;
}

// The sphere is given in world space, whereas the box it is tested against is given in local space
// together with a matrix.
struct TransformedSphereCase
{
    const char* name;
    Sphere sphere;
    bool hit;
};

// The transform type is passed in rather than derived from m, so each caller has to choose one
// that suits its matrix.
void CheckTransformedCases(const AABB& box, const Matrix4x4f& m, TransformType type,
                           std::initializer_list<TransformedSphereCase> cases)
{
    for (const TransformedSphereCase& c : cases)
        EXPECT_EQ(IntersectTransformedAABBSphere(box, m, type, c.sphere), c.hit) << c.name;
}

TEST(IntersectionTransformedAABBSphere, NoScale)
{
    // Local box [-1,1] x [-0.5,0.5] x [-0.5,0.5], rotated 90 degrees about z, moved to (10,0,0):
    // world x in [9.5, 10.5], y in [-1, 1].
    const AABB box(Vector3f::zero, Vector3f(1.0f, 0.5f, 0.5f));
    Matrix4x4f m;
    m.SetTR(Vector3f(10, 0, 0), AxisAngleToQuaternion(Vector3f(0, 0, 1), kPI * 0.5f));
    // The sphere at y = 2 is 1 away from the +y face, between the radii 0.9 and 1.1. These rows
    // also notice a lost rotation: unrotated, the +y face would be at 0.5 and out of reach of 1.1,
    // while the +x face would be at 11 and within reach of 0.9.
    CheckTransformedCases(box, m, kNoScaleTransform,
                          {
                              {"inside", Sphere(Vector3f(10, 0.5f, 0), 0.1f), true},
                              {"reaching the +y face", Sphere(Vector3f(10, 2, 0), 1.1f), true},
                              {"short of the +y face", Sphere(Vector3f(10, 2, 0), 0.9f), false},
                              {"short of the +x face", Sphere(Vector3f(11.5f, 0, 0), 0.9f), false},
                          });
}

TEST(IntersectionTransformedAABBSphere, UniformScale)
{
    // Scale 2 and 90 degrees about z: world x in [7, 13] (from local y), y in [-2, 2] (from
    // local x), z in [-1, 1].
    const AABB box(Vector3f::zero, Vector3f(1.0f, 1.5f, 0.5f));
    Matrix4x4f m;
    m.SetTRS(Vector3f(10, 0, 0), AxisAngleToQuaternion(Vector3f(0, 0, 1), kPI * 0.5f), Vector3f(2, 2, 2));
    // Both types must give the same answers for this matrix. The matrix itself is not mirrored;
    // only the type handed to the function changes.
    for (TransformType type : {kUniformScaleTransform, static_cast<TransformType>(kOddNegativeScaleTransform)})
    {
        SCOPED_TRACE(static_cast<int>(type));
        // Local y extent 1.5 times scale 2 puts the +x face at 10 + 3 = 13, so a sphere at x = 14
        // needs a radius above 1. If the scale were left out of either the box or the distance,
        // the rows for reaching and falling short could not all hold.
        CheckTransformedCases(box, m, type,
                              {
                                  {"reaching the +x face", Sphere(Vector3f(14, 0, 0), 1.2f), true},
                                  {"touching the +x face", Sphere(Vector3f(14, 0, 0), 1.0f), false},
                                  {"reaching the +y face", Sphere(Vector3f(10, 3, 0), 1.2f), true},
                                  {"short of the +y face", Sphere(Vector3f(10, 3.5f, 0), 1.2f), false},
                                  {"short of the +z face", Sphere(Vector3f(10, 0, 2.5f), 1.2f), false},
                              });
    }
}

TEST(IntersectionTransformedAABBSphere, NonUniformScale)
{
    // World x in [-4, 4], y in [-1, 1], z in [-2, 2]. Treating the scale as uniform (x's 4)
    // would reach far past the y faces.
    const AABB box(Vector3f::zero, Vector3f(1, 1, 1));
    Matrix4x4f m;
    m.SetTRS(Vector3f::zero, Quaternionf::identity, Vector3f(4, 1, 2));
    // The sphere at y = 2.5 is 1.5 away from the real +y face at y = 1, but would overlap a box
    // scaled by 4 on every axis. For the edge rows, (5, 2, 0) is 1 away on both x and y, so the
    // distance is sqrt(2) = 1.414, between the radii 1.4 and 1.5.
    CheckTransformedCases(box, m, kNonUniformScaleTransform,
                          {
                              {"sphere holding the box's world centre", Sphere(Vector3f(0.5f, 0, 0), 1.0f), true},
                              {"reaching the +x face", Sphere(Vector3f(5, 0, 0), 1.5f), true},
                              {"touching the +x face", Sphere(Vector3f(5, 0, 0), 1.0f), false},
                              {"short of the +y face", Sphere(Vector3f(0, 2.5f, 0), 1.0f), false},
                              {"reaching the +z face", Sphere(Vector3f(0, 0, 3), 1.2f), true},
                              {"near an edge, reaching it", Sphere(Vector3f(5, 2, 0), 1.5f), true},
                              {"near an edge, short of it", Sphere(Vector3f(5, 2, 0), 1.4f), false},
                          });
}

TEST(IntersectionTransformedAABBSphere, ShearedAxesUseTheDualAxes)
{
    // Column 1 is (1, 1, 0): the box is a parallelepiped whose u = +1 face lies on x - y = 1.
    // The sphere sits 1.2 in front of that face's middle, along the face normal.
    const AABB box(Vector3f::zero, Vector3f(1, 1, 1));
    // The matrix starts as the identity, so this one element adds local y to world x and leaves
    // the other axes as they were.
    Matrix4x4f m;
    m.Get(0, 1) = 1.0f;
    // The normal of the u = +1 face must be perpendicular to columns 1 and 2, which gives (1, -1,
    // 0). Column 0 is (1, 0, 0) and no longer points along it, so measuring along the matrix
    // columns would give the wrong distance.
    const Vector3f faceNormal = Normalize(Vector3f(1, -1, 0));
    const Vector3f centre = Vector3f(1, 0, 0) + faceNormal * 1.2f;
    // At the sphere's centre x - y is 1 + 1.2 * sqrt(2) = 2.70. The excess of 1.70 over the face,
    // divided by the length sqrt(2) of (1, -1, 0), gives back the distance 1.2, which lies between
    // the radii 1.1 and 1.3.
    CheckTransformedCases(box, m, kNonUniformScaleTransform,
                          {
                              {"reaching the slanted face", Sphere(centre, 1.3f), true},
                              {"short of the slanted face", Sphere(centre, 1.1f), false},
                              {"short of the +z face", Sphere(Vector3f(0, 0, 2.5f), 1.2f), false},
                          });
}

// --- plane sets ------------------------------------------------------------------

// The six planes of the box [-1, 1]^3, normals pointing inwards.
void CubePlanes(Plane out[6])
{
    // A point is on the inner side when dot(normal, p) plus the offset is at least 0; this plane
    // gives x + 1 >= 0, so x >= -1. Each axis has its lower side first. Keep this order: later
    // rows rely on which group of four a plane falls into and on which planes a count of 4 leaves
    // out.
    out[0] = Plane(1, 0, 0, 1);
    out[1] = Plane(-1, 0, 0, 1);
    out[2] = Plane(0, 1, 0, 1);
    out[3] = Plane(0, -1, 0, 1);
    out[4] = Plane(0, 0, 1, 1);
    out[5] = Plane(0, 0, -1, 1);
}

struct PlaneSetCase
{
    const char* name;
    AABB box;
    // True means that no plane rejects the box, so boxes that straddle the set or enclose it count
    // as well.
    bool inside;
};

// Against the plane x <= 1, a half-size of 0.5 lets the centre go as far as x = 1.5. There the
// innermost face lies exactly on the plane and the box is kept; at 1.51 it is 0.01 outside.
const PlaneSetCase kPlaneSetCases[] = {
    {"inside", AABB(Vector3f(0.2f, 0.3f, -0.1f), Vector3f(0.5f, 0.5f, 0.5f)), true},
    {"straddling a plane", AABB(Vector3f(1.2f, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), true},
    {"touching a plane from outside", AABB(Vector3f(1.5f, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), true},
    {"just outside a plane", AABB(Vector3f(1.51f, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), false},
    {"outside the -z plane", AABB(Vector3f(0, 0, -3), Vector3f(0.5f, 0.5f, 0.5f)), false},
    {"containing everything", AABB(Vector3f::zero, Vector3f(10, 10, 10)), true},
};

TEST(IntersectionPlaneSets, EveryFormAgreesOnTouchingInsideAndOutside)
{
    Plane planes[6];
    CubePlanes(planes);
    // Six planes are padded to two groups of four, and each group takes four vectors.
    Vector4f packed[8];
    const int padded = PrepareOptimizedPlanes(planes, 6, packed);
    for (const PlaneSetCase& c : kPlaneSetCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IntersectAABBPlaneBounds(c.box, planes, 6), c.inside);
        EXPECT_EQ(IntersectAABBFrustumFull(c.box, planes), c.inside);
        // 0x3F sets bits 0 to 5, one for each plane, so the masked form tests the same set as the
        // others.
        EXPECT_EQ(IntersectAABBFrustum(c.box, planes, 0x3F), c.inside);
        EXPECT_EQ(TestPlanesAABB(planes, 6, c.box), c.inside);
        EXPECT_EQ(IntersectAABBPlaneBoundsOptimized(c.box, packed, padded), c.inside);
    }
}

TEST(IntersectionPlaneSets, MaskSelectsPlanesByBitPosition)
{
    // Planes 0 and 1 reject the box, plane 2 accepts it.
    const AABB box(Vector3f::zero, Vector3f(0.5f, 0.5f, 0.5f));
    // The box reaches x = 0.5 at most, so its best value against this plane is 0.5 - 5 = -4.5,
    // which is negative. Against the accepting plane it is 0.5 + 5 = 5.5.
    const Plane reject(1, 0, 0, -5);
    const Plane accept(1, 0, 0, 5);
    const Plane planes[3] = {reject, reject, accept};
    // Bit i stands for plane i: 0b100 skips both rejecting planes, and setting bit 0 brings one
    // back. An empty mask tests nothing and so accepts the box.
    EXPECT_TRUE(IntersectAABBFrustum(box, planes, 0b100));
    EXPECT_FALSE(IntersectAABBFrustum(box, planes, 0b101));
    EXPECT_TRUE(IntersectAABBFrustum(box, planes, 0));

    // With the rejecting plane now last, the checks show that the highest selected plane is really
    // reached and that an unselected one is ignored.
    const Plane planes2[3] = {accept, accept, reject};
    EXPECT_FALSE(IntersectAABBFrustum(box, planes2, 0b100));
    EXPECT_TRUE(IntersectAABBFrustum(box, planes2, 0b011));

    // TestPlanesAABB with a count other than 6 tests exactly the first count planes.
    EXPECT_TRUE(TestPlanesAABB(planes2, 2, box));
    EXPECT_FALSE(TestPlanesAABB(planes2, 3, box));
    // Zero and negative counts test no plane, so the box is accepted although the first plane
    // would reject it.
    EXPECT_TRUE(TestPlanesAABB(planes, 0, box));
    EXPECT_TRUE(TestPlanesAABB(planes, -1, box));
    EXPECT_TRUE(IntersectAABBPlaneBounds(box, planes, 0));
}

TEST(IntersectionPlaneSets, MaskWithTheTopBitReachesPlane31AndEnds)
{
    const AABB box(Vector3f::zero, Vector3f(0.5f, 0.5f, 0.5f));
    Plane planes[32];
    for (Plane& p : planes)
        p = Plane(1, 0, 0, 5);
    // Only the last plane rejects, so each result below hangs on bit 31 alone.
    planes[31] = Plane(1, 0, 0, -5);
    EXPECT_FALSE(IntersectAABBFrustum(box, planes, 0x80000000u));
    // A 32-bit unsigned bit doubled past 0x80000000 wraps to 0. A loop that ran while the bit was
    // no greater than the mask would never finish on this input, so returning at all is part of
    // the check.
    EXPECT_FALSE(IntersectAABBFrustum(box, planes, 0xFFFFFFFFu));
    EXPECT_TRUE(IntersectAABBFrustum(box, planes, 0x7FFFFFFFu));
}

// --- packed planes ---------------------------------------------------------------

TEST(IntersectionPackedPlanes, SixPlanesPadToEightRepeatingTheLast)
{
    Plane planes[6];
    // The values reveal their origin: the tens give the component and the ones give the plane, so
    // 23 can only be the third component of plane 3.
    for (int i = 0; i < 6; ++i)
        planes[i] = Plane(float(i), float(10 + i), float(20 + i), float(30 + i));
    Vector4f packed[8];
    ASSERT_EQ(PrepareOptimizedPlanes(planes, 6, packed), 8);

    // Group 0: planes 0-3; group 1: planes 4, 5, 5, 5.
    EXPECT_EQ(packed[0], Vector4f(0, 1, 2, 3));
    // Within a group each vector holds one component of four planes: first the normals' x, then y,
    // then z, then the offsets. The packed queries read the array in this layout.
    EXPECT_EQ(packed[1], Vector4f(10, 11, 12, 13));
    EXPECT_EQ(packed[2], Vector4f(20, 21, 22, 23));
    EXPECT_EQ(packed[3], Vector4f(30, 31, 32, 33));
    EXPECT_EQ(packed[4], Vector4f(4, 5, 5, 5));
    EXPECT_EQ(packed[5], Vector4f(14, 15, 15, 15));
    EXPECT_EQ(packed[6], Vector4f(24, 25, 25, 25));
    EXPECT_EQ(packed[7], Vector4f(34, 35, 35, 35));
}

TEST(IntersectionPackedPlanes, PaddedCounts)
{
    Plane planes[5];
    Vector4f packed[8];
    // Indexed by the plane count, which is rounded up to a multiple of 4: 1 to 4 planes fill one
    // group, 5 need a second, and 0 stays 0.
    const int expected[] = {0, 4, 4, 4, 4, 8};
    for (int n = 0; n <= 5; ++n)
        EXPECT_EQ(PrepareOptimizedPlanes(planes, n, packed), expected[n]) << n;
    // A negative count must come back as 0, not as a negative padded count.
    EXPECT_EQ(PrepareOptimizedPlanes(planes, -3, packed), 0);
}

TEST(IntersectionPackedPlanes, OnePlaneRepeatedInEveryLane)
{
    // A single rejecting plane must still reject through the padding lanes.
    const Plane plane(0, 1, 0, -5);
    Vector4f packed[4];
    ASSERT_EQ(PrepareOptimizedPlanes(&plane, 1, packed), 4);
    // The box reaches only y = 1, short of the plane's y >= 5. In the next check it is centred on
    // y = 5 and straddles the plane, so every lane has to accept it.
    EXPECT_FALSE(IntersectAABBPlaneBoundsOptimized(AABB(Vector3f::zero, Vector3f(1, 1, 1)), packed, 4));
    EXPECT_TRUE(IntersectAABBPlaneBoundsOptimized(AABB(Vector3f(0, 5, 0), Vector3f(1, 1, 1)), packed, 4));
    // With a count of 0 no group is read, so the box rejected above is accepted.
    EXPECT_TRUE(IntersectAABBPlaneBoundsOptimized(AABB(Vector3f::zero, Vector3f(1, 1, 1)), packed, 0));
}

TEST(IntersectionPackedPlanes, SphereTouchingInsideAndOutside)
{
    Plane planes[6];
    CubePlanes(planes);
    Vector4f packed[8];
    const int padded = PrepareOptimizedPlanes(planes, 6, packed);
    struct Case
    {
        const char* name;
        // x, y and z are the centre and w is the radius.
        Vector4f sphere;
        bool inside;
    };
    // At y = 1.5 the signed distance to the plane y <= 1 is -0.5, exactly minus the radius, which
    // is kept; at 1.51 it is -0.51 and the sphere is rejected. Touching thus counts as inside,
    // unlike in the box and sphere tests. The last two rows are rejected in different groups, so
    // both groups are checked.
    const Case cases[] = {
        {"inside", Vector4f(0, 0, 0, 0.5f), true},
        {"straddling +y", Vector4f(0, 1.2f, 0, 0.5f), true},
        {"touching +y from outside", Vector4f(0, 1.5f, 0, 0.5f), true},
        {"just outside +y", Vector4f(0, 1.51f, 0, 0.5f), false},
        {"outside -x (plane 0, first group)", Vector4f(-3, 0, 0, 0.5f), false},
        {"outside -z (plane 4, second group)", Vector4f(0, 0, -3, 0.5f), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntersectSpherePlaneBoundsOptimized(c.sphere, packed, padded), c.inside) << c.name;
}

// --- point and plane set ---------------------------------------------------------

TEST(IntersectionPointDistanceToFrustum, TableOfPoints)
{
    Plane planes[6];
    CubePlanes(planes);
    struct Case
    {
        const char* name;
        Vector4f point;
        int count;
        float distance;
    };
    // When several planes are violated the result is the smallest violation, not the distance to
    // the cube. The point (4, 2, 0) violates x <= 1 by 3 and y <= 1 by 1 and gets 1, although the
    // nearest cube point is sqrt(10) = 3.16 away. The point's w is ignored, as the 99 in the first
    // row shows, and planes past the count have no effect, so 0 can also mean that the violated
    // plane was not counted.
    const Case cases[] = {
        {"inside", Vector4f(0.5f, 0, 0, 99), 6, 0.0f},
        {"on a plane", Vector4f(1, 0, 0, 0), 6, 0.0f},
        {"outside one plane by 2", Vector4f(0, 0, -3, 0), 6, 2.0f},
        {"outside two planes by 3 and 1", Vector4f(4, 2, 0, 0), 6, 1.0f},
        {"outside, but no planes", Vector4f(4, 2, 0, 0), 0, 0.0f},
        {"outside only planes not counted", Vector4f(0, 0, 5, 0), 4, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(PointDistanceToFrustum(c.point, planes, c.count), c.distance) << c.name;
}
} // namespace

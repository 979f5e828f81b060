/*
 * Checks the two box types, centre with extent and minimum with maximum: their corner orders,
 * conversions between them, growth by points, and point queries. The point queries run from one
 * table against a shared box, so containment, squared distance and closest point are checked for
 * the same input. Two further tests cover float rounding and NaN.
 */
#include "Runtime/Geometry/AABB.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// The three extents differ, so mixing up axes would change the results.
const AABB kUnitBox(Vector3f(1.0f, 2.0f, 3.0f), Vector3f(1.0f, 2.0f, 3.0f)); // [0,2] x [0,4] x [0,6]

TEST(AABBTest, CornerOrderIsByBitsForCentreExtentAndAroundTheFaceForMinMax)
{
    const AABB box(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 2.0f, 3.0f));
    Vector3f corners[8];
    box.CalculateVertices(corners);
    for (int i = 0; i < 8; ++i)
    {
        // Bit 0 of the index picks the sign of x, bit 1 of y, bit 2 of z: corner 5 is (1,-2,3).
        const Vector3f expected((i & 1) ? 1.0f : -1.0f, (i & 2) ? 2.0f : -2.0f, (i & 4) ? 3.0f : -3.0f);
        EXPECT_EQ(corners[i], expected) << "corner " << i;
    }

    const MinMaxAABB minMax(Vector3f(-1.0f, -2.0f, -3.0f), Vector3f(1.0f, 2.0f, 3.0f));
    Vector3f mm[8];
    minMax.CalculateVertices(mm);
    // Goes round the face at minimum z, then round the one at maximum z. Corner 2 is (1,2,-3) here
    // but (-1,2,-3) in the order by bits.
    const Vector3f expected[8] = {
        Vector3f(-1, -2, -3), Vector3f(1, -2, -3), Vector3f(1, 2, -3), Vector3f(-1, 2, -3),
        Vector3f(-1, -2, 3),  Vector3f(1, -2, 3),  Vector3f(1, 2, 3),  Vector3f(-1, 2, 3),
    };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(mm[i], expected[i]) << "corner " << i;
    // The two orders really differ at corner 2.
    EXPECT_NE(corners[2], mm[2]);
}

TEST(AABBTest, ZeroBoxAndConversions)
{
    EXPECT_EQ(AABB::zero.m_Center, Vector3f::zero);
    EXPECT_EQ(AABB::zero.m_Extent, Vector3f::zero);

    const MinMaxAABB minMax(kUnitBox);
    EXPECT_EQ(minMax.m_Min, Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(minMax.m_Max, Vector3f(2.0f, 4.0f, 6.0f));
    EXPECT_EQ(AABB(minMax), kUnitBox);

    // A default box is expected to be invalid until it takes in a point. Both points have z = 5,
    // so a box of zero thickness has to count as valid.
    MinMaxAABB grown;
    EXPECT_FALSE(grown.IsValid());
    grown.Encapsulate(Vector3f(1.0f, -1.0f, 5.0f));
    grown.Encapsulate(Vector3f(-2.0f, 3.0f, 5.0f));
    EXPECT_TRUE(grown.IsValid());
    EXPECT_EQ(grown.m_Min, Vector3f(-2.0f, -1.0f, 5.0f));
    EXPECT_EQ(grown.m_Max, Vector3f(1.0f, 3.0f, 5.0f));
}

// For points inside or on a face, sqrDistance is 0 and closest is the point itself.
struct PointCase
{
    const char* name;
    Vector3f point;
    bool inside;
    float sqrDistance;
    Vector3f closest;
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();

const PointCase kPointCases[] = {
    {"centre", Vector3f(1, 2, 3), true, 0.0f, Vector3f(1, 2, 3)},
    {"inside", Vector3f(0.5f, 3.5f, 0.25f), true, 0.0f, Vector3f(0.5f, 3.5f, 0.25f)},
    {"on min face", Vector3f(0, 2, 3), true, 0.0f, Vector3f(0, 2, 3)},
    {"on max corner", Vector3f(2, 4, 6), true, 0.0f, Vector3f(2, 4, 6)},
    {"one past +x face", Vector3f(3, 2, 3), false, 1.0f, Vector3f(2, 2, 3)},
    {"two past -y face", Vector3f(1, -2, 3), false, 4.0f, Vector3f(1, 0, 3)},
    {"beyond a corner", Vector3f(-1, 6, 9), false, 1.0f + 4.0f + 9.0f, Vector3f(0, 4, 6)},
    {"beyond an edge", Vector3f(3, 5, 3), false, 2.0f, Vector3f(2, 4, 3)},
};

TEST(AABBTest, IsInsideDistanceAndClosestPoint)
{
    for (const PointCase& c : kPointCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kUnitBox.IsInside(c.point), c.inside);
        EXPECT_FLOAT_EQ(CalculateSqrDistance(c.point, kUnitBox), c.sqrDistance);

        // Start values that no row expects, so a call that leaves an output unwritten fails.
        Vector3f closest(-100.0f, -100.0f, -100.0f);
        float sqr = -1.0f;
        CalculateClosestPoint(c.point, kUnitBox, closest, sqr);
        EXPECT_FLOAT_EQ(sqr, c.sqrDistance);
        EXPECT_EQ(closest, c.closest);
    }
}

TEST(AABBTest, InsidePointComesBackBitExact)
{
    // centre + (p - centre) is not always p in floats; inside, the point itself is returned.
    const AABB box(Vector3f(0.1f, 0.1f, 0.1f), Vector3f(1000.0f, 1000.0f, 1000.0f));
    // Near 0.1 floats are about 7.5e-9 apart, and 1e-7 is no multiple of that step, so subtracting
    // 0.1 and adding it back cannot restore it.
    const Vector3f p(1e-7f, 3.3333333f, -7.7777777f);
    Vector3f closest;
    float sqr;
    CalculateClosestPoint(p, box, closest, sqr);
    EXPECT_EQ(sqr, 0.0f);
    EXPECT_EQ(closest, p);
}

TEST(AABBTest, NaNPointIsNotInside)
{
    // Comparisons with NaN are false, so a check that merely looks for a coordinate beyond a face
    // would accept this point.
    EXPECT_FALSE(kUnitBox.IsInside(Vector3f(kNaN, 2.0f, 3.0f)));
    EXPECT_FALSE(kUnitBox.IsInside(Vector3f(1.0f, 2.0f, kNaN)));
}
} // namespace

/*
 * Checks moving boxes between spaces, and whether one box contains another. Expected boxes are
 * worked out by hand for a quarter turn about z, where the results are simple; for a general
 * matrix the fast and slow transforms are compared with each other. The remaining tests cover a
 * projective matrix, output written over the input, and the inverse transform.
 */
#include "Runtime/Geometry/AABBUtility.h"

#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

#include "Runtime/Testing/ExpectNear.h"

#include <gtest/gtest.h>

namespace
{
// Compares centre and extent separately. A tolerance is needed because the cosine of a float
// quarter turn is not exactly 0.
void ExpectNear(const AABB& actual, const AABB& expected, float tolerance = 1e-5f)
{
    ExpectNear(actual.m_Center, expected.m_Center, tolerance);
    ExpectNear(actual.m_Extent, expected.m_Extent, tolerance);
}

const Quaternionf kRotZ90 = AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), kPI * 0.5f);

TEST(AABBUtilityTest, RotationAboutZSwapsXAndYExtents)
{
    const AABB box(Vector3f(1.0f, 0.0f, 0.0f), Vector3f(1.0f, 2.0f, 3.0f));
    Matrix4x4f m;
    m.SetTR(Vector3f(10.0f, 0.0f, 0.0f), kRotZ90);
    // The turn maps (x,y) to (-y,x): centre (1,0,0) becomes (0,1,0) and moves to (10,1,0), and
    // extents (1,2,3) become (2,1,3).
    const AABB expected(Vector3f(10.0f, 1.0f, 0.0f), Vector3f(2.0f, 1.0f, 3.0f));

    AABB fast;
    TransformAABB(box, m, fast);
    ExpectNear(fast, expected);

    AABB slow;
    TransformAABBSlow(box, m, slow);
    ExpectNear(slow, expected);

    AABB fromQuaternion;
    TransformAABB(box, Vector3f(10.0f, 0.0f, 0.0f), kRotZ90, fromQuaternion);
    ExpectNear(fromQuaternion, expected);
}

TEST(AABBUtilityTest, NonUniformScaleFollowsTheRotatedAxes)
{
    // Scale applies before the rotation: local x (scaled 2) ends up along world y.
    const AABB box(Vector3f(1.0f, 1.0f, 1.0f), Vector3f(1.0f, 1.0f, 1.0f));
    Matrix4x4f m;
    m.SetTRS(Vector3f(0.0f, 0.0f, 5.0f), kRotZ90, Vector3f(2.0f, 3.0f, 4.0f));
    // Scaling gives centre and extent (2,3,4); the turn makes the centre (-3,2,4) and the extent
    // (3,2,4), and the translation lifts z to 9.
    const AABB expected(Vector3f(-3.0f, 2.0f, 9.0f), Vector3f(3.0f, 2.0f, 4.0f));

    AABB fast;
    TransformAABB(box, m, fast);
    ExpectNear(fast, expected);
    AABB slow;
    TransformAABBSlow(box, m, slow);
    ExpectNear(slow, expected);
}

TEST(AABBUtilityTest, FastAndSlowAgreeForAGeneralAffineMatrix)
{
    // A rotation about a skew axis, a non-uniform scale and a shear: the projected extent is
    // still the exact bound of the eight corners.
    Matrix4x4f m;
    m.SetTRS(Vector3f(1.0f, -2.0f, 3.0f), AxisAngleToQuaternion(Normalize(Vector3f(1.0f, 2.0f, 3.0f)), 0.7f),
             Vector3f(1.5f, 0.5f, 2.0f));
    // Makes world x depend on local y as well, which no rotation with scale along the local axes
    // does here.
    m.Get(0, 1) += 0.8f;
    const AABB box(Vector3f(0.5f, -1.0f, 2.0f), Vector3f(1.0f, 0.25f, 3.0f));

    AABB fast, slow;
    TransformAABB(box, m, fast);
    TransformAABBSlow(box, m, slow);
    ExpectNear(fast, slow, 1e-4f);

    MinMaxAABB slowMinMax;
    // Runs the minimum and maximum overload on the same box; it has to give the same bounds as the
    // centre and extent one.
    TransformAABBSlow(MinMaxAABB(box), m, slowMinMax);
    ExpectNear(slowMinMax.m_Min, slow.GetMin(), 1e-4f);
    ExpectNear(slowMinMax.m_Max, slow.GetMax(), 1e-4f);
}

TEST(AABBUtilityTest, SlowTransformDoesNotDivideByW)
{
    // A projective bottom row must be ignored: the corners are taken as affine points.
    Matrix4x4f m;
    // These two entries make w equal to z, so the corners have w = 1 or 3. Dividing by it would
    // pull corner (1,1,3) to (1/3,1/3,1), and the box would no longer come out unchanged.
    m.Get(3, 2) = 1.0f;
    m.Get(3, 3) = 0.0f;
    const AABB box(Vector3f(0.0f, 0.0f, 2.0f), Vector3f(1.0f, 1.0f, 1.0f));
    AABB out;
    TransformAABBSlow(box, m, out);
    ExpectNear(out, box);
}

TEST(AABBUtilityTest, TransformInPlace)
{
    AABB box(Vector3f(1.0f, 0.0f, 0.0f), Vector3f(1.0f, 2.0f, 3.0f));
    Matrix4x4f m;
    m.SetTR(Vector3f(10.0f, 0.0f, 0.0f), kRotZ90);
    // Input and output are the same object, so the transform must not read a field of the box
    // after overwriting it.
    TransformAABB(box, m, box);
    ExpectNear(box, AABB(Vector3f(10.0f, 1.0f, 0.0f), Vector3f(2.0f, 1.0f, 3.0f)));
}

// The round trip restores the box because a quarter turn keeps it aligned to the axes. At 45
// degrees, x and y extents of 1 would grow to about 1.41 and then to 2.
TEST(AABBUtilityTest, InverseTransformUndoesTheTransform)
{
    const Vector3f position(1.0f, 2.0f, 3.0f);
    const AABB box(Vector3f(4.0f, -1.0f, 0.5f), Vector3f(1.0f, 2.0f, 3.0f));
    AABB world, back;
    TransformAABB(box, position, kRotZ90, world);
    InverseTransformAABB(world, position, kRotZ90, back);
    ExpectNear(back, box);

    // A box centred on the position lands on the origin of that space.
    AABB local;
    InverseTransformAABB(AABB(position, Vector3f(1.0f, 2.0f, 3.0f)), position, kRotZ90, local);
    ExpectNear(local, AABB(Vector3f::zero, Vector3f(2.0f, 1.0f, 3.0f)));
}

struct ContainmentCase
{
    const char* name;
    AABB inner;
    bool contained;
};

TEST(AABBUtilityTest, IsContainedInAABBIncludesFaces)
{
    // Spans -2 to 2 on each axis. An inner centre of 1 with extent 1 ends at 2 and is contained;
    // 1.5 with extent 1 ends at 2.5 and is not. The "larger" row exceeds it on x alone, so one
    // failing axis has to be enough.
    const AABB outer(Vector3f::zero, Vector3f(2.0f, 2.0f, 2.0f));
    const ContainmentCase cases[] = {
        {"strictly inside", AABB(Vector3f(0.5f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)), true},
        {"same box", outer, true},
        {"touching the +x face from inside", AABB(Vector3f(1.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)), true},
        {"poking out of +x", AABB(Vector3f(1.5f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)), false},
        {"poking out of -z", AABB(Vector3f(0.0f, 0.0f, -1.5f), Vector3f(1.0f, 1.0f, 1.0f)), false},
        {"larger", AABB(Vector3f::zero, Vector3f(3.0f, 1.0f, 1.0f)), false},
        {"disjoint", AABB(Vector3f(10.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)), false},
    };
    for (const ContainmentCase& c : cases)
        EXPECT_EQ(IsContainedInAABB(c.inner, outer), c.contained) << c.name;
}
} // namespace

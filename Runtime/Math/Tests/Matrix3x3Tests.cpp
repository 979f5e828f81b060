/*
 * Checks 3x3 rotations, look rotations, inverses and conversions by their effect on vectors, by
 * agreement with the quaternion functions and by exact results for degenerate input. Matrices
 * multiply column vectors, so in a product the rightmost factor acts first. Several tests fill the
 * output with a recognisable value beforehand, so that a call which writes nothing is told apart
 * from one that writes identity.
 */
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

#include <gtest/gtest.h>

namespace Matrix3x3Tests
{
namespace
{
// The comparison is negated so that a NaN element counts as a mismatch; a plain test for greater
// than epsilon would let it pass. An epsilon of 0 asks for equal values.
bool IsNear(const Matrix3x3f& a, const Matrix3x3f& b, float epsilon)
{
    for (int i = 0; i < 9; ++i)
        if (!(std::fabs(a[i] - b[i]) <= epsilon))
            return false;
    return true;
}

Matrix3x3f AxisAngle(const Vector3f& axis, float angle)
{
    Matrix3x3f m;
    m.SetAxisAngle(axis, angle);
    return m;
}
} // namespace

TEST(Matrix3x3, AxisAngleRotatesCounterClockwiseAboutTheAxis)
{
    struct Case
    {
        Vector3f axis;
        Vector3f in;
        Vector3f out;
    };
    // A quarter turn about each axis.
    const Case cases[] = {
        {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)},
        {Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0)},
        {Vector3f(0, 0, 1), Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
    };
    // The three rows go round in a cycle, y to z, z to x and x to y, so a wrong sign about one
    // axis cannot hide behind the others.
    for (const Case& c : cases)
        EXPECT_TRUE(CompareApproximately(AxisAngle(c.axis, kPI * 0.5f).MultiplyVector3(c.in), c.out, 1e-6f));
    // Agrees with the quaternion of the same rotation.
    Vector3f axis = Normalize(Vector3f(1, -2, 3));
    Matrix3x3f fromQuaternion;
    QuaternionToMatrix(AxisAngleToQuaternion(axis, 0.7f), fromQuaternion);
    EXPECT_TRUE(IsNear(AxisAngle(axis, 0.7f), fromQuaternion, 1e-6f));
}

TEST(Matrix3x3, EulerToMatrixAppliesZThenXThenY)
{
    // Three different, non-zero angles in radians, so another multiplication order or two swapped
    // axes would change the matrix.
    Vector3f euler(0.3f, -1.1f, 2.0f);
    Matrix3x3f expected =
        AxisAngle(Vector3f::yAxis, euler.y) * AxisAngle(Vector3f::xAxis, euler.x) * AxisAngle(Vector3f::zAxis, euler.z);
    Matrix3x3f m;
    EulerToMatrix(euler, m);
    EXPECT_TRUE(IsNear(m, expected, 1e-6f));
    Matrix3x3f fromQuaternion;
    QuaternionToMatrix(EulerToQuaternion(euler, math::kOrderZXY), fromQuaternion);
    EXPECT_TRUE(IsNear(m, fromQuaternion, 1e-6f));
}

TEST(Matrix3x3, FromToRotationTakesFromOntoTo)
{
    struct Case
    {
        Vector3f from;
        Vector3f to;
    };
    const Case cases[] = {
        {Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
        {Normalize(Vector3f(1, 2, 3)), Normalize(Vector3f(-3, 0.5f, 1))},
        {Vector3f(0, 0, 1), Normalize(Vector3f(0.01f, 0, -1))}, // almost opposite, still regular
        {Vector3f(0, 1, 0), Vector3f(0, -1, 0)},                // opposite, default perpendicular
        {Normalize(Vector3f(1, 1, 1)), Normalize(Vector3f(-1, -1, -1))},
    };
    // Mapping from onto to does not settle the matter, because a mirror does that too. The
    // determinant tells them apart: 1 for a rotation, -1 for a reflection.
    for (const Case& c : cases)
    {
        Matrix3x3f m;
        m.SetFromToRotation(c.from, c.to);
        EXPECT_TRUE(CompareApproximately(m.MultiplyVector3(c.from), c.to, 1e-5f));
        EXPECT_NEAR(m.GetDeterminant(), 1.0f, 1e-5f); // a rotation, not a reflection
    }
}

TEST(Matrix3x3, FromToRotationDegenerateCases)
{
    Matrix3x3f same;
    // Starts as a scale by 5, so the exact identity below can only come from the call having
    // written it.
    same.SetScale(Vector3f(5, 5, 5));
    same.SetFromToRotation(Normalize(Vector3f(1, 2, 3)), Normalize(Vector3f(1, 2, 3)));
    EXPECT_TRUE(IsNear(same, Matrix3x3f::identity, 0.0f));

    // from along x: from × x is zero, so the y fallback gives a half turn about y.
    Matrix3x3f opposite;
    opposite.SetFromToRotation(Vector3f(1, 0, 0), Vector3f(-1, 0, 0));
    // A half turn about y negates x and z and keeps y, which is the same matrix as a scale by (-1,
    // 1, -1).
    EXPECT_TRUE(IsNear(opposite, Matrix3x3f().SetScale(Vector3f(-1, 1, -1)), 1e-6f));
}

TEST(Matrix3x3, LookRotation)
{
    Matrix3x3f m;
    // Zeroed first, so returning true without filling the matrix would fail the next comparison.
    m.SetZero();
    EXPECT_TRUE(LookRotationToMatrix(Vector3f(0, 0, 1), Vector3f(0, 1, 0), &m));
    EXPECT_TRUE(IsNear(m, Matrix3x3f::identity, 1e-6f));

    // Lengths 3 and 2 show that both inputs are normalised. The view becomes column 2 and up
    // column 1; column 0 is up × view, here (0,1,0) × (1,0,0) = (0,0,-1).
    EXPECT_TRUE(LookRotationToMatrix(Vector3f(3, 0, 0), Vector3f(0, 2, 0), &m));
    EXPECT_TRUE(CompareApproximately(m.GetColumn(2), Vector3f(1, 0, 0), 1e-6f));
    EXPECT_TRUE(CompareApproximately(m.GetColumn(1), Vector3f(0, 1, 0), 1e-6f));
    EXPECT_TRUE(CompareApproximately(m.GetColumn(0), Vector3f(0, 0, -1), 1e-6f));
}

TEST(Matrix3x3, LookRotationRejectsDegenerateInput)
{
    // All rows must return false. setsIdentity separates the inputs that leave identity in the
    // output from the NaN view, which leaves the output as it was.
    struct Case
    {
        const char* name;
        Vector3f view;
        Vector3f up;
        bool setsIdentity;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"zero view", Vector3f(0, 0, 0), Vector3f(0, 1, 0), true},
        {"tiny view", Vector3f(0, 0, 0.000001f), Vector3f(0, 1, 0), true},
        {"up parallel to view", Vector3f(0, 2, 0), Vector3f(0, 1, 0), true},
        {"zero up", Vector3f(0, 0, 1), Vector3f(0, 0, 0), true},
        {"NaN view", Vector3f(nan, 0, 1), Vector3f(0, 1, 0), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix3x3f m;
        // A scale that is neither identity nor zero, so an overwritten matrix and an untouched one
        // can be told apart.
        m.SetScale(Vector3f(2, 3, 4));
        EXPECT_FALSE(LookRotationToMatrix(c.view, c.up, &m));
        if (c.setsIdentity)
            EXPECT_TRUE(IsNear(m, Matrix3x3f::identity, 0.0f));
        else
            EXPECT_TRUE(IsNear(m, Matrix3x3f().SetScale(Vector3f(2, 3, 4)), 0.0f));
    }
}

TEST(Matrix3x3, InvertAndInvertTranspose)
{
    Matrix3x3f m = AxisAngle(Normalize(Vector3f(1, 1, 0)), 0.8f);
    // The uneven scale makes the inverse differ from the transpose, which for a pure rotation
    // would be equal.
    m.Scale(Vector3f(2, 0.5f, 4));
    Matrix3x3f inverse = m;
    ASSERT_TRUE(inverse.Invert());
    EXPECT_TRUE(IsNear(m * inverse, Matrix3x3f::identity, 1e-5f));

    Matrix3x3f inverseTranspose = m;
    inverseTranspose.InvertTranspose();
    EXPECT_TRUE(IsNear(inverseTranspose, Matrix3x3f(inverse).Transpose(), 0.0f));

    // The second triple is twice the first, so the determinant is zero. A failed Invert leaves the
    // zero matrix, so a caller that still needs the input must keep a copy.
    Matrix3x3f singular(1, 2, 3, 2, 4, 6, 0, 1, 1);
    EXPECT_FALSE(singular.Invert());
    EXPECT_TRUE(IsNear(singular, Matrix3x3f::zero, 0.0f));
}

TEST(Matrix3x3, ScaleAndConversionsWith4x4)
{
    Matrix4x4f big;
    big.SetTRS(Vector3f(1, 2, 3), Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f)), Vector3f(1, 2, 3));
    Matrix3x3f block(big);
    // The block is compared exactly, scale included: narrowing copies the elements and does not
    // extract a pure rotation.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(block.Get(r, c), big.Get(r, c));
    // Widening drops nothing but has no translation to restore, so the position is zero and the
    // last row is (0, 0, 0, 1).
    Matrix4x4f back(block);
    EXPECT_EQ(back.GetPosition(), Vector3f::zero);
    EXPECT_EQ(back.GetRow(3), Vector4f(0, 0, 0, 1));

    Matrix3x3f scaled = Matrix3x3f::identity;
    scaled.Scale(Vector3f(2, 3, 4));
    EXPECT_TRUE(IsNear(scaled, Matrix3x3f().SetScale(Vector3f(2, 3, 4)), 0.0f));
}
} // namespace Matrix3x3Tests

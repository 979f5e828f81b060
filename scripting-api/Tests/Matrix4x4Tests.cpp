/*
 * Pins down how the script-facing 4x4 matrix indexes, multiplies, inverts, compares and prints,
 * using inputs whose results can be worked out by hand. Test data enters as 16 floats through
 * MatrixOfFlat or through factories such as TRS, Scale and Ortho. Products are also held to the
 * engine's native matrix bit for bit, and comparisons are probed on both sides of their tolerance
 * and with NaN.
 */
#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Math/Matrix4x4.h"
#include "scripting-api/Matrix4x4.h"
#include "scripting-api/Tests/ScriptMathTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace ScriptingApiTesting
{
namespace
{
using OrvaneEngine::Matrix4x4;
using OrvaneEngine::Quaternion;
using OrvaneEngine::Vector3;
using OrvaneEngine::Vector4;

// Fills the matrix through the flat indexer, so tests that use it rest on set_Item(i) too. An
// array of any length but 16 does not compile.
Matrix4x4 MatrixOfFlat(const float (&flat)[16])
{
    Matrix4x4 m;
    for (int i = 0; i < 16; ++i)
        m.set_Item(i, flat[i]);
    return m;
}

TEST(ScriptMatrix, FlatIndexOrderIsColumnMajor)
{
    const float flat[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // Element (r, c) sits at flat index r + 4 * c and holds that index as its value, so a failure
    // shows which element was read: m12 is 1 + 4 * 2 = 9.
    Matrix4x4 m = MatrixOfFlat(flat);
    EXPECT_EQ(m.m10, 1.0f);
    EXPECT_EQ(m.m01, 4.0f);
    EXPECT_EQ(m.get_Item(1, 2), 9.0f); // m12
    EXPECT_EQ(m.m12, 9.0f);
    EXPECT_EQ(m.get_Item(4, 0), 4.0f); // only the flat index is tested: m01
    EXPECT_THROW(m.get_Item(16), System::IndexOutOfRangeException);
    EXPECT_THROW(m.get_Item(-1), System::IndexOutOfRangeException);
    EXPECT_THROW(m.set_Item(0, 4, 1.0f), System::IndexOutOfRangeException);
    EXPECT_THROW(m.GetRow(4), System::IndexOutOfRangeException); // at its fourth element, flat 16
    EXPECT_TRUE(m.GetRow(1).Equals(Vector4(1, 5, 9, 13)));
    EXPECT_TRUE(m.GetColumn(2).Equals(Vector4(8, 9, 10, 11)));
    m.SetRow(0, Vector4(-1, -2, -3, -4));
    EXPECT_EQ(m.m03, -4.0f);
    m.SetColumn(3, Vector4(7, 7, 7, 7));
    EXPECT_EQ(m.m33, 7.0f);
}

// Scripts index with 32-bit ints whose arithmetic wraps: a huge row or column is one more flat
// index, inside 0..15 or refused, never an overflow.
TEST(ScriptMatrix, TwoIndexFormWrapsLikeScriptIntegers)
{
    const float flat[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    struct Case
    {
        int row;
        int column;
        int flatIndex; // -1: refused
    };
    // The flat index is row + column * 4 in wrapping 32-bit arithmetic. For {5, 0x3FFFFFFF} the
    // product is 0xFFFFFFFC, which is -4, and 5 - 4 = 1; for {0x7FFFFFFF, 1} the sum is
    // 0x80000003, a negative number.
    const Case cases[] = {
        {0, 0x40000000, 0}, // column * 4 wraps to 0
        {3, 0x40000000, 3},
        {5, 0x3FFFFFFF, 1},            // column * 4 wraps to -4
        {0x7FFFFFFF, 1, -1},           // the sum wraps negative
        {0, 0x20000000, -1},           // column * 4 is the smallest int
        {-0x7FFFFFFF, -0x20000000, 1}, // both steps wrap
    };
    for (const Case& c : cases)
    {
        // A new matrix for each case, because the 99 written below would otherwise still be there
        // for later cases.
        Matrix4x4 m = MatrixOfFlat(flat);
        if (c.flatIndex < 0)
        {
            EXPECT_THROW(m.get_Item(c.row, c.column), System::IndexOutOfRangeException) << c.row << ", " << c.column;
            EXPECT_THROW(m.set_Item(c.row, c.column, 99.0f), System::IndexOutOfRangeException);
            // A refused case has flatIndex -1, which must not reach the lookups in flat below.
            continue;
        }
        EXPECT_EQ(m.get_Item(c.row, c.column), flat[c.flatIndex]) << c.row << ", " << c.column;
        m.set_Item(c.row, c.column, 99.0f);
        EXPECT_EQ(m.get_Item(c.flatIndex), 99.0f);
    }
}

TEST(ScriptMatrix, ProductsAgreeWithTheNativeMatrix)
{
    const float a[16] = {1, -2, 3.5f, 0.25f, 5, 6, -7, 8, 0.5f, 10, 11, -12, 13, 1.5f, 15, 16};
    const float b[16] = {-3, 2, 0.75f, 9, 4, -1, 2.5f, 0, 6, 7, -8, 1, 2, 3, 4, 5};
    const Matrix4x4 product = MatrixOfFlat(a) * MatrixOfFlat(b);
    const Matrix4x4f native = Matrix4x4f(a) * Matrix4x4f(b);
    // Compares all 64 bytes of the 16 floats, so even a last-bit difference from adding the terms
    // in another order would fail.
    EXPECT_EQ(std::memcmp(product.Data(), native.GetPtr(), 64), 0);
    // (r, c) = sum over k of a(r, k) b(k, c), in order of k.
    EXPECT_EQ(product.m21, a[2] * b[4] + a[6] * b[5] + a[10] * b[6] + a[14] * b[7]);
    const Vector4 v = MatrixOfFlat(a) * Vector4(1, 2, 3, 4);
    // Row 1 of a times the vector: -2 * 1 + 6 * 2 + 10 * 3 + 1.5 * 4 = 46.
    EXPECT_EQ(v.y, a[1] * 1 + a[5] * 2 + a[9] * 3 + a[13] * 4);
}

TEST(ScriptMatrix, PointAndVectorTransforms)
{
    const Vector3 p(1, -2, 3.5f);
    const Vector3 v(0.25f, 7, -1);
    const Matrix4x4 trs = Matrix4x4::TRS(p, Quaternion::get_identity(), Vector3(1, 1, 1));
    // A point picks up the translation, giving (1.25, 5, 2.5), while MultiplyVector leaves it out.
    EXPECT_TRUE(trs.MultiplyPoint3x4(v).Equals(v + p));
    EXPECT_TRUE(trs.MultiplyVector(v).Equals(v));
    EXPECT_TRUE(Matrix4x4::Scale(Vector3(2, 3, 4)).MultiplyVector(Vector3(1, 1, 1)).Equals(Vector3(2, 3, 4)));
    const Matrix4x4 ortho = Matrix4x4::Ortho(-1, 1, -1, 1, 0, 2);
    EXPECT_TRUE(ortho.MultiplyPoint(Vector3(1, 1, -2)).Equals(Vector3(1, 1, 1)));
    const Vector3 atInfinity = Matrix4x4::get_zero().MultiplyPoint(Vector3(1, 1, 1));
    EXPECT_TRUE(std::isnan(atInfinity.x)); // w = 0 is not tested: 0 · inf
    // TRS builds the rotation of an unnormalised quaternion as the vector product does.
    const Quaternion q(0, 0, 1, 1);
    const Matrix4x4 rotation = Matrix4x4::TRS(Vector3(), q, Vector3(1, 1, 1));
    EXPECT_TRUE(rotation.MultiplyVector(v).Equals(q * v));
}

TEST(ScriptMatrix, ProjectionsInverseAndIdentity)
{
    // With near 1 and far 3, m22 = -(3 + 1) / (3 - 1) = -2 and m23 = -2 * 3 * 1 / (3 - 1) = -3.
    // m00 and m11 come from the tangent of 45 degrees, hence the tolerance.
    const Matrix4x4 p = Matrix4x4::Perspective(90, 1, 1, 3);
    EXPECT_NEAR(p.m00, 1.0f, 1e-6f);
    EXPECT_NEAR(p.m11, 1.0f, 1e-6f);
    EXPECT_FLOAT_BITS(p.m22, -2.0f);
    EXPECT_FLOAT_BITS(p.m23, -3.0f);
    EXPECT_FLOAT_BITS(p.m32, -1.0f);
    EXPECT_FLOAT_BITS(p.m33, 0.0f);

    const Matrix4x4 zero = Matrix4x4::get_zero();
    EXPECT_TRUE(Matrix4x4::Inverse(zero).Equals(zero));
    // Starts as identity so that the check below can tell that a failed Invert still overwrites
    // the result, with zero.
    Matrix4x4 result = Matrix4x4::get_identity();
    EXPECT_FALSE(Matrix4x4::Invert(zero, result));
    EXPECT_TRUE(result.Equals(zero));
    const Matrix4x4 scale = Matrix4x4::Scale(Vector3(2, 4, 8));
    EXPECT_TRUE(Matrix4x4::Invert(scale, result));
    EXPECT_TRUE(result.Equals(Matrix4x4::Scale(Vector3(0.5f, 0.25f, 0.125f))));
    EXPECT_FLOAT_BITS(scale.get_determinant(), 64.0f);
    EXPECT_FLOAT_BITS(zero.get_determinant(), 0.0f);

    Matrix4x4 nearIdentity = Matrix4x4::get_identity();
    EXPECT_TRUE(nearIdentity.get_isIdentity());
    // For this element the tolerance lies between 0.000009 and 0.00002; a NaN element is not
    // accepted either.
    nearIdentity.m21 = 0.00002f;
    EXPECT_FALSE(nearIdentity.get_isIdentity());
    nearIdentity.m21 = 0.000009f;
    EXPECT_TRUE(nearIdentity.get_isIdentity());
    nearIdentity.m21 = NAN;
    EXPECT_FALSE(nearIdentity.get_isIdentity());

    Matrix4x4 t = Matrix4x4::get_zero();
    t.m03 = 5;
    EXPECT_EQ(t.get_transpose().m30, 5.0f);
    EXPECT_EQ(t.get_transpose().m03, 0.0f);
}

TEST(ScriptMatrix, EqualityHashAndText)
{
    Matrix4x4 a = Matrix4x4::get_identity();
    Matrix4x4 b = a;
    // operator== forgives a difference of 0.000001 but not 0.001. Equals has no tolerance, yet
    // takes NaN as equal to NaN, which operator== does not.
    b.m13 = 0.000001f;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    EXPECT_FALSE(a.Equals(b));
    b.m13 = 0.001f;
    EXPECT_FALSE(a == b);
    Matrix4x4 withNaN = a;
    withNaN.m00 = NAN;
    EXPECT_TRUE(withNaN.Equals(withNaN));
    EXPECT_FALSE(withNaN == withNaN);
    EXPECT_EQ(a.GetHashCode(), static_cast<int>(0xCB980000u));
    EXPECT_EQ(Matrix4x4::get_identity().ToString(),
              "1.00000\t0.00000\t0.00000\t0.00000\n0.00000\t1.00000\t0.00000\t0.00000\n"
              "0.00000\t0.00000\t1.00000\t0.00000\n0.00000\t0.00000\t0.00000\t1.00000\n");
    // The format applies to each element; tabs part the columns, and each row, the last too, ends
    // in a newline.
    EXPECT_EQ(Matrix4x4::Scale(Vector3(2, 3, 4)).ToString("F0"), "2\t0\t0\t0\n0\t3\t0\t0\n0\t0\t4\t0\n0\t0\t0\t1\n");
}
} // namespace
} // namespace ScriptingApiTesting

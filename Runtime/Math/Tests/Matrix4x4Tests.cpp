/*
 * Checks the 4x4 float matrix: its storage, products, projections, inverses, builders,
 * classification and batch transforms. Tests build their own inputs, run an operation and compare
 * the result with hand-worked elements, with a second route to the same value, or with a scalar
 * reference. ReferenceProduct and ScalarGaussJordan spell the arithmetic out step by step, so
 * results can be held to them down to the last bit, while routes that round differently get a
 * tolerance. In the failure tests the output is filled with known values first, so that a missed
 * or stray write shows.
 */
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Utilities/Tests/TestSequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace
{
// Lets matrices be written in reading order although the storage is column-major. Going through
// Get(r, c) leaves the index arithmetic to the matrix, so rows[1][3] lands in m_Data[13].
Matrix4x4f FromRows(const float rows[4][4])
{
    Matrix4x4f m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.Get(r, c) = rows[r][c];
    return m;
}

// −0.0f compares equal to 0.0f and passes; a NaN compares unequal and makes the result false.
bool AllZero(const Matrix4x4f& m)
{
    for (float v : m.m_Data)
        if (v != 0.0f)
            return false;
    return true;
}

// Straight textbook product, summed k = 0..3 left to right.
Matrix4x4f ReferenceProduct(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            // The sum starts from the first product, not from 0.0f: 0.0f + −0.0f is +0.0f, so an
            // extra zero term could flip a sign bit that memcmp sees. Float addition is not
            // associative, so the order of the terms is part of the result too.
            float s = a.Get(r, 0) * b.Get(0, c);
            s = s + a.Get(r, 1) * b.Get(1, c);
            s = s + a.Get(r, 2) * b.Get(2, c);
            s = s + a.Get(r, 3) * b.Get(3, c);
            out.Get(r, c) = s;
        }
    return out;
}

// Combines rotation, uneven scale and translation, with the bottom row 0, 0, 0, 1. The scale
// product 2·0.5·3 = 3 keeps it invertible. It also serves as non-zero filling for outputs that
// must be cleared on failure.
Matrix4x4f SampleAffine()
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1.5f, -2.0f, 3.25f), Normalize(Quaternionf(0.1f, 0.7f, -0.3f, 0.64f)),
             Vector3f(2.0f, 0.5f, 3.0f));
    return m;
}
} // namespace

TEST(Matrix4x4, LayoutIsColumnMajorWithTranslationInFloats12To14)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(m.m_Data[12], 1.0f);
    EXPECT_EQ(m.m_Data[13], 2.0f);
    EXPECT_EQ(m.m_Data[14], 3.0f);
    EXPECT_EQ(m.m_Data[15], 1.0f);
    // Comparing addresses proves that Get returns a reference into m_Data, at index r + 4·c: here
    // 1 + 4·3 = 13.
    EXPECT_EQ(&m.Get(1, 3), &m.m_Data[13]);
    EXPECT_TRUE(Matrix4x4f().IsIdentity(0.0f));
}

TEST(Matrix4x4, TranslateMovesAlongTheRotatedAxes)
{
    Matrix3x3f rotation;
    // A quarter turn about y carries +x to −z. Translate works in the rotated frame, so a step of
    // 1 along x ends at (0, 0, −1); multiplying on the other side would give (1, 0, 0).
    rotation.SetAxisAngle(Vector3f(0.0f, 1.0f, 0.0f), kPI * 0.5f);
    Matrix4x4f m(rotation);
    m.Translate(Vector3f(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(m.Get(0, 3), 0.0f, 1e-6f);
    EXPECT_NEAR(m.Get(1, 3), 0.0f, 1e-6f);
    EXPECT_NEAR(m.Get(2, 3), -1.0f, 1e-6f);
    EXPECT_EQ(m.Get(3, 3), 1.0f);
}

TEST(Matrix4x4, MultiplyMatchesTheTextbookProductBitForBit)
{
    Matrix4x4f a = SampleAffine();
    Matrix4x4f b;
    b.SetPerspective(75.0f, 1.3f, 0.1f, 500.0f);
    // Covers affine times projection, projection times affine, and a square. The array holds
    // copies, so the two factors of {a, a} are still separate objects; shared storage is tested on
    // its own below.
    const Matrix4x4f pairs[][2] = {{a, b}, {b, a}, {a, a}};
    for (const auto& pair : pairs)
    {
        Matrix4x4f out;
        MultiplyMatrices4x4(&pair[0], &pair[1], &out);
        Matrix4x4f expected = ReferenceProduct(pair[0], pair[1]);
        // memcmp is stricter than ==, as it tells −0 from +0.
        EXPECT_EQ(0, std::memcmp(out.m_Data, expected.m_Data, sizeof(out.m_Data)));
    }
}

TEST(Matrix4x4, MultiplyMayWriteIntoEitherInput)
{
    Matrix4x4f a = SampleAffine();
    Matrix4x4f b;
    b.SetOrtho(-2.0f, 3.0f, -1.0f, 4.0f, 0.5f, 20.0f);
    Matrix4x4f expected = ReferenceProduct(a, b);
    // The inputs are copied before being overwritten, so a and b stay intact for the later cases.
    // A kernel that stored part of the result before reading all it needs from the shared matrix
    // would fail here.
    Matrix4x4f left = a;
    MultiplyMatrices4x4(&left, &b, &left);
    EXPECT_TRUE(CompareApproximately(left, expected, 0.0f));
    Matrix4x4f right = b;
    MultiplyMatrices4x4(&a, &right, &right);
    EXPECT_TRUE(CompareApproximately(right, expected, 0.0f));
    Matrix4x4f self = a;
    self *= b;
    EXPECT_TRUE(CompareApproximately(self, expected, 0.0f));
}

TEST(Matrix4x4, MultiplyMatrices3x4IgnoresBottomRows)
{
    Matrix4x4f a = SampleAffine();
    Matrix4x4f b;
    b.SetTR(Vector3f(-4.0f, 1.0f, 2.0f), Normalize(Quaternionf(0.5f, 0.1f, 0.2f, 0.8f)));
    // Must be computed while both bottom rows are still 0, 0, 0, 1. The rows written next would
    // change a full product, so a match shows that they were not read.
    Matrix4x4f expected = a * b;
    a.SetRow(3, Vector4f(7.0f, 8.0f, 9.0f, 10.0f));
    b.SetRow(3, Vector4f(-1.0f, -2.0f, -3.0f, -4.0f));
    Matrix4x4f out;
    MultiplyMatrices3x4(a, b, out);
    EXPECT_TRUE(CompareApproximately(out, expected, 1e-5f));
}

// ---- Projections --------------------------------------------------------------------------

struct ProjectionCase
{
    const char* name;
    Matrix4x4f matrix;
    // Expected elements in reading order, indexed [row][column] like Get.
    float rows[4][4];
};

TEST(Matrix4x4, ProjectionsHaveTheirElementsInPlace)
{
    const float n = 0.3f, f = 1000.0f;
    // The expected values follow the usual OpenGL-style formulas. Near 1 and far 11 give (1 +
    // 11)/(1 − 11) = −1.2 and 2·1·11/(1 − 11) = −2.2; aspect 2 halves cot 45° to 0.5. The frustum
    // is 4 wide, so x scales by 2·1/4 = 0.5 and shifts by (3 − 1)/4 = 0.5. The ortho box is 8 wide
    // and centred on x = 2, giving 2/8 = 0.25 and −4/8 = −0.5.
    const ProjectionCase cases[] = {
        {"perspective 60",
         Matrix4x4f().SetPerspective(60.0f, 1.0f, n, f),
         {{1.7320508f, 0, 0, 0}, {0, 1.7320508f, 0, 0}, {0, 0, (n + f) / (n - f), 2 * n * f / (n - f)}, {0, 0, -1, 0}}},
        {"perspective 90 aspect 2",
         Matrix4x4f().SetPerspective(90.0f, 2.0f, 1.0f, 11.0f),
         {{0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1.2f, -2.2f}, {0, 0, -1, 0}}},
        {"perspective cotangent",
         Matrix4x4f().SetPerspectiveCotan(3.0f, 1.0f, 3.0f),
         {{3, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, -2, -3}, {0, 0, -1, 0}}},
        // left -1, right 3, top 2, bottom -2: an off-centre frustum.
        {"frustum",
         Matrix4x4f().SetPerspective(-1.0f, 3.0f, 2.0f, -2.0f, 1.0f, 3.0f),
         {{0.5f, 0, 0.5f, 0}, {0, 0.5f, 0, 0}, {0, 0, -2, -3}, {0, 0, -1, 0}}},
        {"ortho",
         Matrix4x4f().SetOrtho(-2.0f, 6.0f, -1.0f, 3.0f, 1.0f, 5.0f),
         {{0.25f, 0, 0, -0.5f}, {0, 0.5f, 0, -0.5f}, {0, 0, -0.5f, -1.5f}, {0, 0, 0, 1}}},
    };
    for (const ProjectionCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col)
                EXPECT_NEAR(c.matrix.Get(r, col), c.rows[r][col], 1e-5f) << "element " << r << "," << col;
    }
}

TEST(Matrix4x4, PerspectiveMapsNearAndFarPlanesToTheClipRange)
{
    Matrix4x4f m;
    m.SetPerspective(60.0f, 1.5f, 0.3f, 1000.0f);
    Vector3f nearPoint, farPoint;
    // The view looks down −z, so the near plane lies at z = −0.3. There the z row gives about
    // 0.30018 − 0.60018 = −0.3, and dividing by w = 0.3 yields −1.
    ASSERT_TRUE(m.PerspectiveMultiplyPoint3(Vector3f(0.0f, 0.0f, -0.3f), nearPoint));
    ASSERT_TRUE(m.PerspectiveMultiplyPoint3(Vector3f(0.0f, 0.0f, -1000.0f), farPoint));
    EXPECT_NEAR(nearPoint.z, -1.0f, 1e-4f);
    EXPECT_NEAR(farPoint.z, 1.0f, 1e-4f);
    // The sevens are a marker: when w is 0 the call must report false and leave the output as it
    // was.
    Vector3f ignored(7.0f, 7.0f, 7.0f);
    EXPECT_FALSE(m.PerspectiveMultiplyPoint3(Vector3f(1.0f, 1.0f, 0.0f), ignored)); // w = 0
    EXPECT_EQ(ignored, Vector3f(7.0f, 7.0f, 7.0f));
}

// ---- Inversion ----------------------------------------------------------------------------

TEST(Matrix4x4, FullInverseTimesMatrixIsIdentity)
{
    const float general[4][4] = {{2, 1, 0, 4}, {0, 3, 1, -1}, {5, 0, 2, 1}, {1, 1, 1, 1}};
    // Zero on the first diagonal element: only pivoting makes this invertible.
    const float needsPivot[4][4] = {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 2}, {0, 0, 3, 0}};
    Matrix4x4f projection;
    projection.SetPerspective(50.0f, 1.7f, 0.1f, 100.0f);
    // A dense matrix, one that needs row swaps, an affine one and a projection, whose bottom row
    // is not 0, 0, 0, 1.
    const Matrix4x4f cases[] = {FromRows(general), FromRows(needsPivot), SampleAffine(), projection};
    for (const Matrix4x4f& m : cases)
    {
        Matrix4x4f inverse;
        ASSERT_TRUE(InvertMatrix4x4_Full(m.GetPtr(), inverse.GetPtr()));
        // Both orders are checked because rounding errors in the inverse show up differently on
        // the two sides.
        EXPECT_TRUE((m * inverse).IsIdentity(1e-4f));
        EXPECT_TRUE((inverse * m).IsIdentity(1e-4f));
    }
}

TEST(Matrix4x4, SingularMatricesFailWithAZeroMatrix)
{
    // Traced through ScalarGaussJordan below, the first matrix stops at the first pivot check. The
    // second gets through three pivots thanks to row swaps and stops at the last, and the third
    // reaches that same check without a swap.
    const float zeroFirstColumn[4][4] = {{0, 1, 2, 3}, {0, 4, 5, 6}, {0, 7, 8, 9}, {0, 1, 1, 1}};
    const float twoEqualRows[4][4] = {{1, 2, 3, 4}, {1, 2, 3, 4}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    const float zeroLastPivot[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}};
    for (const auto* rows : {zeroFirstColumn, twoEqualRows, zeroLastPivot})
    {
        Matrix4x4f m = FromRows(rows);
        // Starts out non-zero, so zeros afterwards must have been written by the failing call.
        Matrix4x4f out = SampleAffine();
        EXPECT_FALSE(InvertMatrix4x4_Full(m.GetPtr(), out.GetPtr()));
        EXPECT_TRUE(AllZero(out));
    }
}

namespace
{
// The elimination written out in scalar code, row by row, to pin the vector code's results.
bool ScalarGaussJordan(const float* in, float* out)
{
    // Augmented matrix: the input on the left, the identity on the right. Row operations that turn
    // the left half into the identity turn the right half into the inverse.
    float rows[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            // The input is column-major, so row r, column c is read from in[r + 4 * c].
            rows[r][c] = in[r + 4 * c];
            rows[r][4 + c] = r == c ? 1.0f : 0.0f;
        }
    // Swapping rows exchanges these pointers and moves no floats, so the right half travels with
    // its row.
    float* r0 = rows[0];
    float* r1 = rows[1];
    float* r2 = rows[2];
    float* r3 = rows[3];
    // Clears the output and returns false, so each failed pivot check ends in one statement.
    auto fail = [out]
    {
        for (int i = 0; i < 16; ++i)
            out[i] = 0.0f;
        return false;
    };
    auto eliminate = [](float* row, const float* pivot, int column, bool skipZeros)
    {
        // Entries of row at or left of column keep their old values, since nothing reads them
        // again.
        float m = row[column] / pivot[column];
        for (int j = column + 1; j < 4; ++j)
            row[j] -= m * pivot[j];
        // With skipZeros, a zero in the right half of the pivot row leaves the target entry alone.
        // Subtracting m·0 is not always harmless: an infinite m gives NaN, and −0 − (−0) gives +0.
        // The left half above is updated without this test.
        for (int j = 4; j < 8; ++j)
            if (!skipZeros || pivot[j] != 0.0f)
                row[j] -= m * pivot[j];
    };
    // One pass from the bottom up brings the largest first-column magnitude to r0. The strict >
    // keeps tied rows in place, which decides the pivot and so the rounding: magnitudes 1, 3, 3, 2
    // make the second row the pivot, not the third.
    if (std::fabs(r3[0]) > std::fabs(r2[0]))
        std::swap(r3, r2);
    if (std::fabs(r2[0]) > std::fabs(r1[0]))
        std::swap(r2, r1);
    if (std::fabs(r1[0]) > std::fabs(r0[0]))
        std::swap(r1, r0);
    // Tested after the swaps: unless NaNs are involved, a zero here means the whole column is zero
    // and the matrix is singular.
    if (r0[0] == 0.0f)
        return fail();
    eliminate(r1, r0, 0, true);
    eliminate(r2, r0, 0, true);
    eliminate(r3, r0, 0, true);
    // r0 is settled now; the search covers the remaining three rows.
    if (std::fabs(r3[1]) > std::fabs(r2[1]))
        std::swap(r3, r2);
    if (std::fabs(r2[1]) > std::fabs(r1[1]))
        std::swap(r2, r1);
    if (r1[1] == 0.0f)
        return fail();
    eliminate(r2, r1, 1, true);
    eliminate(r3, r1, 1, true);
    if (std::fabs(r3[2]) > std::fabs(r2[2]))
        std::swap(r3, r2);
    if (r2[2] == 0.0f)
        return fail();
    // Passing false here multiplies zero entries too, so an infinite multiplier spreads NaN where
    // the earlier steps would skip. Changing the flag would change the expected bits.
    eliminate(r3, r2, 2, false);
    if (r3[3] == 0.0f)
        return fail();
    // The rows are multiplied by reciprocals; dividing directly could round differently in the
    // last bit.
    float s[4] = {1.0f / r0[0], 1.0f / r1[1], 1.0f / r2[2], 1.0f / r3[3]};
    // Back substitution for one column of the inverse, from the bottom up: r3 must be final before
    // the others subtract it, then r2, then r1. The order of the subtractions also fixes the
    // rounding.
    for (int j = 4; j < 8; ++j)
    {
        r3[j] *= s[3];
        r2[j] = s[2] * (r2[j] - r3[j] * r2[3]);
        r1[j] -= r3[j] * r1[3];
        r0[j] -= r3[j] * r0[3];
        r1[j] = s[1] * (r1[j] - r2[j] * r1[2]);
        r0[j] -= r2[j] * r0[2];
        r0[j] = s[0] * (r0[j] - r1[j] * r0[1]);
    }
    // The pointers now stand in pivot order, so the right half of ordered[i] is row i of the
    // inverse. No permutation has to be undone, because the identity half was swapped along.
    const float* ordered[4] = {r0, r1, r2, r3};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[i + 4 * j] = ordered[i][4 + j];
    return true;
}
} // namespace

TEST(Matrix4x4, FullInverseMatchesTheScalarEliminationBitForBit)
{
    // Small integers give exact zeros, ties between pivot candidates and signed zeros; the
    // fractions give ordinary rounding; infinities test the skipped zero entries. Singular
    // draws must fail the same way.
    TestSequence next(7);
    int inverted = 0;
    // Even n draws small integers, odd n draws fractions.
    for (int n = 0; n < 4000; ++n)
    {
        float m[16];
        for (float& v : m)
        {
            uint32_t r = next();
            // For example, r = 13 gives 13 % 5 − 2 = 1 on an even turn, and r = 4194304 gives
            // 0.25·20 − 10 = −5 on an odd one.
            v = (n % 2 == 0) ? float(int(r % 5) - 2) : (float(r) / 16777216.0f) * 20.0f - 10.0f;
            if (r % 11 == 0)
                v = -0.0f;
            // Comes after the −0 case and so wins when both apply, as for r = 671 = 11·61.
            if (r % 61 == 0)
                v = std::numeric_limits<float>::infinity(); // NaNs then spread unless skipped
        }
        float expected[16], actual[16];
        bool expectedOk = ScalarGaussJordan(m, expected);
        ASSERT_EQ(InvertMatrix4x4_Full(m, actual), expectedOk) << n;
        // Also runs when both inversions fail, which pins the zeroed output. Comparing bytes lets
        // matching NaNs pass, where == would reject them.
        ASSERT_EQ(0, std::memcmp(expected, actual, sizeof(actual))) << n;
        inverted += expectedOk;
    }
    EXPECT_GT(inverted, 1000); // both outcomes were exercised
    EXPECT_LT(inverted, 4000);
}

TEST(Matrix4x4, FullInverseWorksInPlace)
{
    Matrix4x4f m = SampleAffine();
    Matrix4x4f separate;
    ASSERT_TRUE(InvertMatrix4x4_Full(m.GetPtr(), separate.GetPtr()));
    // Input and output are the same storage here; zero tolerance demands the same values as the
    // inversion into a separate matrix.
    ASSERT_TRUE(m.Invert_Full());
    EXPECT_TRUE(CompareApproximately(m, separate, 0.0f));
}

TEST(Matrix4x4, General3DInverseOfAffineTransforms)
{
    Matrix4x4f m = SampleAffine();
    Matrix4x4f inverse;
    ASSERT_TRUE(InvertMatrix4x4_General3D(m.GetPtr(), inverse.GetPtr()));
    EXPECT_TRUE((m * inverse).IsIdentity(1e-5f));
    EXPECT_EQ(inverse.GetRow(3), Vector4f(0.0f, 0.0f, 0.0f, 1.0f));

    Matrix4x4f full;
    ASSERT_TRUE(InvertMatrix4x4_Full(m.GetPtr(), full.GetPtr()));
    // Two different algorithms round differently, hence the tolerance. The in-place run below
    // repeats the same algorithm and gets none.
    EXPECT_TRUE(CompareApproximately(inverse, full, 1e-5f));

    Matrix4x4f inPlace = m;
    ASSERT_TRUE(InvertMatrix4x4_General3D(inPlace.GetPtr(), inPlace.GetPtr()));
    EXPECT_TRUE(CompareApproximately(inPlace, inverse, 0.0f));
}

TEST(Matrix4x4, General3DFailsBelowTheDeterminantSquareThreshold)
{
    struct Case
    {
        float scale;
        bool invertible;
    };
    // Scale 1e-4: det 1e-12, square 1e-24, kept. Scale 1e-5: square 1e-30, refused.
    const Case cases[] = {{1.0f, true}, {0.0001f, true}, {0.00001f, false}, {0.0f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale);
        Matrix4x4f m;
        m.SetScale(Vector3f(c.scale, c.scale, c.scale));
        m.SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
        Matrix4x4f out = SampleAffine();
        EXPECT_EQ(InvertMatrix4x4_General3D(m.GetPtr(), out.GetPtr()), c.invertible);
        if (c.invertible)
        {
            // Multiplying by the scale brings the results back near 1, so one tolerance fits both
            // scales. At 0.0001 the inverse holds 10000 on the diagonal and −10000 as x
            // translation, which become 1 and −1.
            EXPECT_NEAR(out.Get(0, 0) * c.scale, 1.0f, 1e-5f);
            EXPECT_NEAR(out.Get(0, 3) * c.scale, -1.0f, 1e-5f);
        }
        else
        {
            EXPECT_TRUE(AllZero(out));
        }
    }
}

TEST(Matrix4x4, DeterminantIsTheFull4x4Determinant)
{
    const float general[4][4] = {{2, 1, 0, 4}, {0, 3, 1, -1}, {5, 0, 2, 1}, {1, 1, 1, 1}};
    // Expanding along the first row gives 12 + 7 + 0 + 16 = 35. The upper-left 3x3 block alone
    // would give 17, so the last row and column must take part.
    EXPECT_FLOAT_EQ(FromRows(general).GetDeterminant(), 35.0f);
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2.0f, 3.0f, -4.0f));
    EXPECT_FLOAT_EQ(scale.GetDeterminant(), -24.0f);
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 3.0f);
    // (0,0)·(1,1)·det of the [[-2, -3], [-1, 0]] block = 1·1·(0 - 3)
    EXPECT_NEAR(projection.GetDeterminant(), -3.0f, 1e-5f);
}

TEST(Matrix4x4, DeterminantIsExpandedInDoublePrecision)
{
    // 10001·9999 − 10000·10000 = −1, but both products round to 1e8 in float.
    const float nearlySingular[4][4] = {{10001, 10000, 0, 0}, {10000, 9999, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // The inputs are exact in float and their products are exact in double, so the test can ask
    // for −1 with no tolerance.
    EXPECT_EQ(FromRows(nearlySingular).GetDeterminant(), -1.0f);
}

// ---- Builders -----------------------------------------------------------------------------

TEST(Matrix4x4, TRSIsTranslationTimesRotationTimesScale)
{
    Vector3f t(1.0f, -2.0f, 5.0f);
    Quaternionf q = Normalize(Quaternionf(0.2f, -0.4f, 0.1f, 0.9f));
    Vector3f s(2.0f, 3.0f, 0.5f);
    Matrix4x4f trs;
    trs.SetTRS(t, q, s);
    Matrix4x4f translation, rotation, scale;
    translation.SetTranslate(t);
    QuaternionToMatrix(q, rotation);
    scale.SetScale(s);
    // With column vectors the rightmost factor acts first: scale, then rotate, then translate. The
    // point check below follows the same order without building a matrix.
    EXPECT_TRUE(CompareApproximately(trs, translation * rotation * scale, 1e-5f));

    Vector3f p(0.5f, 1.0f, -2.0f);
    Vector3f expected = RotateVectorByQuat(q, Scale(p, s)) + t;
    EXPECT_TRUE(CompareApproximately(trs.MultiplyPoint3(p), expected, 1e-5f));
}

// The one-pass builder must give exactly the bits of rotating first and scaling after,
// special values included.
TEST(Matrix4x4, TRSIsBitForBitTRWithScaledColumns)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The cases cover a mirrored axis with extreme magnitudes, then −0, infinity and NaN as
    // scales, and last a quaternion whose component 1e20 overflows float when squared.
    struct Case
    {
        Quaternionf q;
        Vector3f s;
    } cases[] = {
        {Normalize(Quaternionf(0.2f, -0.4f, 0.1f, 0.9f)), Vector3f(2.0f, 3.0f, 0.5f)},
        {Normalize(Quaternionf(0.7f, 0.1f, -0.7f, 0.05f)), Vector3f(-1e-30f, 1e30f, 3.0f)},
        {Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), Vector3f(-0.0f, inf, nan)},
        {Quaternionf(1e20f, -3.0f, 0.5f, 2.0f), Vector3f(1.0f, 1.0f, 1.0f)}, // not normalised
    };
    for (const Case& c : cases)
    {
        const Vector3f t(1.0f, -2.0f, 5.0f);
        Matrix4x4f trs, expected;
        trs.SetTRS(t, c.q, c.s);
        expected.SetTR(t, c.q);
        // The bottom row is left out on purpose: its zeros times an infinite or NaN scale would
        // turn into NaN.
        for (int r = 0; r < 3; ++r)
        {
            expected.Get(r, 0) *= c.s.x;
            expected.Get(r, 1) *= c.s.y;
            expected.Get(r, 2) *= c.s.z;
        }
        EXPECT_EQ(0, std::memcmp(trs.m_Data, expected.m_Data, sizeof(trs.m_Data))) << c.s.x << " " << c.s.y;
    }
}

TEST(Matrix4x4, TRInverseUndoesTR)
{
    Vector3f t(3.0f, 1.0f, -7.0f);
    Quaternionf q = Normalize(Quaternionf(-0.3f, 0.5f, 0.2f, 0.6f));
    Matrix4x4f tr, inverse;
    tr.SetTR(t, q);
    // Built straight from t and q, without looking at tr, so the product below ties two
    // independent constructions together.
    inverse.SetTRInverse(t, q);
    EXPECT_TRUE((tr * inverse).IsIdentity(1e-5f));
}

TEST(Matrix4x4, BasisGoesIntoColumnsOrRows)
{
    // Nine different numbers make a swapped or transposed element show. They are not orthonormal,
    // so the last checks ask for plain storage of the vectors.
    Vector3f x(1, 2, 3), y(4, 5, 6), z(7, 8, 9);
    Matrix4x4f columns, rows;
    columns.SetBasis(x, y, z);
    rows.SetBasisTransposed(x, y, z);
    EXPECT_EQ(columns.GetAxisY(), y);
    EXPECT_EQ(columns.GetPosition(), Vector3f::zero);
    EXPECT_EQ(columns.GetRow(3), Vector4f(0, 0, 0, 1));
    EXPECT_TRUE(CompareApproximately(rows, columns.Transpose(), 0.0f));

    Matrix4x4f placed;
    placed.SetPositionAndOrthoNormalBasis(Vector3f(-1, -2, -3), x, y, z);
    EXPECT_EQ(placed.GetPosition(), Vector3f(-1, -2, -3));
    EXPECT_EQ(placed.GetAxisZ(), z);
}

TEST(Matrix4x4, ScaleMultipliesWholeColumns)
{
    Matrix4x4f m = SampleAffine();
    // Taken before m is scaled in place. Multiplying on the right scales the axes and leaves the
    // translation alone.
    Matrix4x4f expected = m * Matrix4x4f().SetScale(Vector3f(2.0f, -1.0f, 0.5f));
    m.Scale(Vector3f(2.0f, -1.0f, 0.5f));
    EXPECT_TRUE(CompareApproximately(m, expected, 1e-6f));
}

// ---- Classification and batches -----------------------------------------------------------

TEST(Matrix4x4, ComputeTransformTypeClassifiesScale)
{
    struct Case
    {
        Vector3f scale;
        TransformType expected;
    };
    // Signs do not count: −1 on all axes is no scale, and −3, 3, −3 is uniform. A zero axis makes
    // the scale non-uniform, even when all three are zero. 1.00005 differs from 1 by less than the
    // 0.0001 passed below.
    const Case cases[] = {
        {Vector3f(1, 1, 1), kNoScaleTransform},         {Vector3f(2, 2, 2), kUniformScaleTransform},
        {Vector3f(1, 2, 1), kNonUniformScaleTransform}, {Vector3f(0, 1, 1), kNonUniformScaleTransform},
        {Vector3f(0, 0, 0), kNonUniformScaleTransform}, {Vector3f(-1, -1, -1), kNoScaleTransform},
        {Vector3f(1.00005f, 1, 1), kNoScaleTransform},  {Vector3f(-3, 3, -3), kUniformScaleTransform},
    };
    // Every case is rotated and moved as well, so the class must come from the scale alone.
    Quaternionf rotation = Normalize(Quaternionf(0.3f, 0.1f, -0.5f, 0.8f));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.scale.x << "," << c.scale.y << "," << c.scale.z);
        Matrix4x4f m;
        m.SetTRS(Vector3f(5.0f, 6.0f, 7.0f), rotation, c.scale);
        EXPECT_EQ(ComputeTransformType(m, 0.0001f), c.expected);
    }
    Matrix4x4f uniform;
    uniform.SetScale(Vector3f(-3, 3, -3));
    EXPECT_FLOAT_EQ(ComputeUniformScale(uniform), 3.0f);
}

TEST(Matrix4x4, CompareApproximatelyUsesEveryElement)
{
    Matrix4x4f a = SampleAffine();
    for (int i = 0; i < 16; ++i)
    {
        // A fresh copy per turn, so exactly one element differs. The 0.01 offset lies between the
        // two tolerances, 0.001 and 0.02.
        Matrix4x4f b = a;
        b.m_Data[i] += 0.01f;
        EXPECT_FALSE(CompareApproximately(a, b, 0.001f)) << i;
        EXPECT_TRUE(CompareApproximately(a, b, 0.02f)) << i;
    }
}

TEST(Matrix4x4, BatchTransformsHonourStridesAndCounts)
{
    Matrix4x4f m = SampleAffine();
    struct Padded
    {
        Vector3f v;
        float pad;
    };
    // Input padding is −1 and output padding 0, so copying whole structs instead of vectors would
    // show up in out[i].pad.
    Padded in[3] = {{Vector3f(1, 0, 0), -1}, {Vector3f(0, 2, 0), -1}, {Vector3f(-1, 1, 3), -1}};
    Padded out[3] = {};
    TransformPoints3x4(m, &in[0].v, sizeof(Padded), &out[0].v, sizeof(Padded), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(CompareApproximately(out[i].v, m.MultiplyPoint3(in[i].v), 1e-6f));
        EXPECT_EQ(out[i].pad, 0.0f); // padding untouched
    }

    Vector3f dirs[2] = {Vector3f(1, 2, 3), Vector3f(-4, 0, 1)};
    // Computed first, because the in-place call overwrites dirs.
    Vector3f expected[2] = {m.MultiplyVector3(dirs[0]), m.MultiplyVector3(dirs[1])};
    TransformPoints3x3(m, dirs, dirs, 2); // in place
    EXPECT_TRUE(CompareApproximately(dirs[0], expected[0], 1e-6f));
    EXPECT_TRUE(CompareApproximately(dirs[1], expected[1], 1e-6f));

    Vector3f untouched(9, 9, 9);
    // A count of zero or below must write nothing; −5 taken as unsigned would be a huge count.
    TransformPoints3x3(m, dirs, &untouched, 0);
    TransformPoints3x4(m, dirs, sizeof(Vector3f), &untouched, sizeof(Vector3f), -5);
    EXPECT_EQ(untouched, Vector3f(9, 9, 9));
}

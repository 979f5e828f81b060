/*
 * Checks the SIMD quaternion, transform and approximation functions against separate references:
 * Eigen for rotations and affine maps, standard library functions for roots and angles, and the
 * engine's EulerToQuaternion for rotation orders. The randomised tests seed their own generator
 * with a constant, so their inputs depend on the order of draws, and inserting a draw changes the
 * samples after it. Small helpers translate between w-last float4 lanes and Eigen's types before
 * comparing.
 */
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Simd/Testing/Float4Assertions.h"
#include "Runtime/Math/Simd/approx.h"
#include "Runtime/Math/Simd/xform.h"

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>

namespace SimdMathTests
{
namespace
{
using math::float4;
using math_testing::Near;
using math_testing::SameRotation;

Eigen::Quaternionf ToEigen(float4 q)
{
    // Eigen's constructor takes w first. Passing the lanes in storage order would turn the
    // identity (0, 0, 0, 1) into a half turn about z.
    return Eigen::Quaternionf(q.w(), q.x(), q.y(), q.z());
}

Eigen::Vector3f ToEigen3(float4 v)
{
    return Eigen::Vector3f(v.x(), v.y(), v.z());
}

float4 RandomQuat(std::mt19937& rng)
{
    std::normal_distribution<float> n(0.0f, 1.0f);
    // Normalising four normal draws spreads the rotations evenly. The braces make the draws run
    // left to right; with parentheses their order would be unspecified.
    const Eigen::Quaternionf q = Eigen::Quaternionf{n(rng), n(rng), n(rng), n(rng)}.normalized();
    return float4(q.x(), q.y(), q.z(), q.w());
}

float4 RandomVec(std::mt19937& rng, float lo, float hi, float w)
{
    std::uniform_real_distribution<float> u(lo, hi);
    const float x = u(rng), y = u(rng), z = u(rng);
    return float4(x, y, z, w);
}

::testing::AssertionResult NearQuat(float4 a, const Eigen::Quaternionf& e, float epsilon)
{
    return Near(a, float4(e.x(), e.y(), e.z(), e.w()), epsilon);
}

::testing::AssertionResult Near3(float4 a, const Eigen::Vector3f& e, float epsilon)
{
    // Clears the fourth lane on both sides, so a passed-through w such as 3.5 cannot fail a
    // three-lane comparison.
    return Near(math::xyzOf(a, float4::zero()), float4(e.x(), e.y(), e.z(), 0.0f), epsilon);
}

// For finite floats of equal sign, neighbouring values have neighbouring bit patterns, so the
// integer difference counts representable steps: 1.0f and the next float above it give 1.
// Arguments of opposite sign give no meaningful count.
int32_t UlpDistance(float a, float b)
{
    const int32_t ia = std::bit_cast<int32_t>(a), ib = std::bit_cast<int32_t>(b);
    return ia > ib ? ia - ib : ib - ia;
}

// The axis must be 0, 1 or 2, since 3 would overwrite the cosine in the w lane.
float4 AxisQuat(int axis, float angle)
{
    float v[4] = {0.0f, 0.0f, 0.0f, std::cos(angle * 0.5f)};
    v[axis] = std::sin(angle * 0.5f);
    return float4::load(v);
}
} // namespace

TEST(SimdMath, QuaternionProductAndRotateAgreeWithEigen)
{
    std::mt19937 rng(7);
    for (int i = 0; i < 200; ++i)
    {
        const float4 p = RandomQuat(rng), q = RandomQuat(rng);
        EXPECT_TRUE(NearQuat(math::quatMul(p, q), ToEigen(p) * ToEigen(q), 2e-6f));
        const float4 v = RandomVec(rng, -10.0f, 10.0f, 3.5f);
        const float4 r = math::quatMulVec(q, v);
        EXPECT_TRUE(Near3(r, ToEigen(q) * ToEigen3(v), 2e-5f));
        // Exact equality holds because quatMulVec ends by masking v's own fourth lane back in,
        // with no arithmetic on it.
        EXPECT_EQ(r.w(), 3.5f) << "the fourth lane passes through";
        // Zero tolerance, as conjugation only flips sign bits.
        EXPECT_TRUE(NearQuat(math::quatConj(q), ToEigen(q).conjugate(), 0.0f));
    }
}

TEST(SimdMath, MatrixAndQuaternionConvertBothWaysAsEigenDoes)
{
    std::mt19937 rng(11);
    for (int i = 0; i < 200; ++i)
    {
        const float4 q = RandomQuat(rng);
        const float4 s = RandomVec(rng, 0.5f, 2.0f, 1.0f);
        const math::affineX a = math::trsToAffine({float4(1.0f, 2.0f, 3.0f, 0.0f), q, s});
        // The diagonal stands on the right so that it scales columns, as trsToAffine does; on the
        // left it would scale rows.
        const Eigen::Matrix3f m = ToEigen(q).toRotationMatrix() * ToEigen3(s).asDiagonal();
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_TRUE(Near3(a.m[k], m.col(k), 2e-6f));
            EXPECT_EQ(a.m[k].w(), 0.0f);
        }
        const Eigen::Matrix3f r = ToEigen(q).toRotationMatrix();
        auto col = [&](int k) { return float4(r(0, k), r(1, k), r(2, k), 0.0f); };
        // q and -q have the same matrix, so the sign cannot be recovered. A q with w = -0.9 has
        // trace 4·0.81 - 1 = 2.24, and matrixToQuat then returns w = 0.5·sqrt(3.24) = +0.9.
        EXPECT_TRUE(SameRotation(math::matrixToQuat(col(0), col(1), col(2)), q, 2e-6f));
    }
}

TEST(SimdMath, TrsCompositionMatchesEigenAffineChains)
{
    std::mt19937 rng(13);
    for (int i = 0; i < 200; ++i)
    {
        // The fixed fourth lanes matter: invMul divides all four lanes by the parent's scale, so a
        // scale w of 0 would make 0/0 there.
        const math::trsX p{RandomVec(rng, -5.0f, 5.0f, 0.0f), RandomQuat(rng), RandomVec(rng, 0.5f, 2.0f, 1.0f)};
        const math::trsX c{RandomVec(rng, -5.0f, 5.0f, 0.0f), RandomQuat(rng), RandomVec(rng, 0.5f, 2.0f, 1.0f)};
        const math::trsX g = math::mul(p, c);
        Eigen::Affine3f ep = Eigen::Translation3f(ToEigen3(p.t)) * ToEigen(p.q) * Eigen::Scaling(ToEigen3(p.s));
        // The parent's scale moves the child's origin like an affine chain would, but never shears it.
        EXPECT_TRUE(Near3(g.t, ep * ToEigen3(c.t), 1e-4f));
        EXPECT_TRUE(NearQuat(g.q, ToEigen(p.q) * ToEigen(c.q), 2e-6f));
        EXPECT_TRUE(Near(g.s, p.s * c.s, 0.0f));
        // With a uniform parent scale the whole transform is the affine product.
        const math::trsX pu{p.t, p.q, float4(1.5f, 1.5f, 1.5f, 1.0f)};
        // A uniform scale commutes with the child's rotation, so the product still splits into
        // translation, rotation and per-axis scale. An uneven parent scale would put shear into
        // it, which trsX cannot hold.
        const Eigen::Affine3f eu = Eigen::Translation3f(ToEigen3(pu.t)) * ToEigen(pu.q) * Eigen::Scaling(1.5f) *
                                   (Eigen::Translation3f(ToEigen3(c.t)) * ToEigen(c.q) * Eigen::Scaling(ToEigen3(c.s)));
        const math::affineX au = math::trsToAffine(math::mul(pu, c));
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(Near3(au.m[k], eu.linear().col(k), 1e-5f));
        EXPECT_TRUE(Near3(au.t, eu.translation(), 1e-4f));
        // The local form undoes the composition.
        const math::trsX back = math::invMul(p, g);
        EXPECT_TRUE(Near(back.t, c.t, 1e-4f));
        EXPECT_TRUE(SameRotation(back.q, c.q, 2e-6f));
        EXPECT_TRUE(Near(back.s, c.s, 1e-6f));
    }
}

TEST(SimdMath, AffineProductAndInverseMatchEigen)
{
    std::mt19937 rng(17);
    for (int i = 0; i < 100; ++i)
    {
        // Scales of at least 0.5 keep the determinant near 0.125 or above, far from the 1e-6 limit
        // under which invMul treats the parent as the identity.
        const math::affineX p =
            math::trsToAffine({RandomVec(rng, -5.0f, 5.0f, 0.0f), RandomQuat(rng), RandomVec(rng, 0.5f, 2.0f, 1.0f)});
        const math::affineX c =
            math::trsToAffine({RandomVec(rng, -5.0f, 5.0f, 0.0f), RandomQuat(rng), RandomVec(rng, 0.5f, 2.0f, 1.0f)});
        Eigen::Affine3f ep = Eigen::Affine3f::Identity(), ec = Eigen::Affine3f::Identity();
        for (int k = 0; k < 3; ++k)
        {
            // The reference copies the computed columns instead of rebuilding them, so only the
            // product and the inverse are under test.
            ep.linear().col(k) = ToEigen3(p.m[k]);
            ec.linear().col(k) = ToEigen3(c.m[k]);
        }
        ep.translation() = ToEigen3(p.t);
        ec.translation() = ToEigen3(c.t);
        const math::affineX g = math::mul(p, c);
        const Eigen::Affine3f eg = ep * ec;
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(Near3(g.m[k], eg.linear().col(k), 1e-5f));
        EXPECT_TRUE(Near3(g.t, eg.translation(), 1e-4f));
        const math::affineX l = math::invMul(p, g);
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(Near3(l.m[k], ec.linear().col(k), 1e-4f));
        EXPECT_TRUE(Near3(l.t, ec.translation(), 1e-3f));
    }
}

TEST(SimdMath, NormaliseIsWithinTwoUlpOfTheReciprocalSquareRoot)
{
    std::mt19937 rng(19);
    std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
    std::uniform_int_distribution<int> exponent(-60, 60);
    int32_t worst = 0;
    for (int i = 0; i < 20000; ++i)
    {
        // Drawn in its own statement so that the mantissa always comes before the exponent; two
        // draws inside one call would have no fixed order.
        const float m = mantissa(rng);
        const float d = std::ldexp(m, exponent(rng));
        const float got = math::rsqrt(math::float1(d)).x();
        worst = std::max(worst, UlpDistance(got, 1.0f / std::sqrt(d)));
    }
    EXPECT_LE(worst, 2);
    const float4 n = math::normalize(float4(3.0f, 0.0f, 4.0f, 0.0f));
    EXPECT_TRUE(Near(n, float4(0.6f, 0.0f, 0.8f, 0.0f), 2e-7f));
}

TEST(SimdMath, NormaliseOfZeroIsNotANumber)
{
    // The squared length is 0, so the reciprocal root estimate is infinite and the refinement
    // multiplies 0 by infinity. The NaN reaches all lanes because dot fills every lane.
    const float4 n = math::normalize(float4::zero());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(std::isnan(n[i])) << i;
}

TEST(SimdMath, EveryRotationOrderIsTheProductOfItsAxisRotations)
{
    static_assert(math::kRotationOrderLUT.rows[3][2] == -1.0f, "the table is a compile-time constant");
    // The axes of each order, in the order their rotations apply.
    const int kAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> angle(-3.0f, 3.0f);
    for (int order = 0; order < 6; ++order)
    {
        for (int i = 0; i < 50; ++i)
        {
            const float e[3] = {angle(rng), angle(rng), angle(rng)};
            const float4 s(std::sin(e[0] * 0.5f), std::sin(e[1] * 0.5f), std::sin(e[2] * 0.5f), 0.0f);
            const float4 c(std::cos(e[0] * 0.5f), std::cos(e[1] * 0.5f), std::cos(e[2] * 0.5f), 1.0f);
            const float4 q = math::eulerHalfToQuat(s, c, order);
            // The right factor acts first, and angles are looked up by axis, not by position.
            // Order 1 is {0, 2, 1}: x by e[0], then z by e[2], then y by e[1].
            const int* a = kAxes[order];
            const float4 product =
                math::quatMul(AxisQuat(a[2], e[a[2]]), math::quatMul(AxisQuat(a[1], e[a[1]]), AxisQuat(a[0], e[a[0]])));
            EXPECT_TRUE(Near(q, product, 2e-6f)) << "order " << order;
            // The loop index is cast directly, so RotationOrder's numbering must agree with both
            // kAxes and the sign table.
            const Quaternionf engine =
                EulerToQuaternion(Vector3f(e[0], e[1], e[2]), static_cast<math::RotationOrder>(order));
            EXPECT_TRUE(Near(q, float4(engine.x, engine.y, engine.z, engine.w), 2e-6f)) << "order " << order;
        }
    }
}

TEST(SimdMath, ApproximationsStayWithinTheirErrorOfLongDouble)
{
    struct Row
    {
        const char* name;
        double bound;
        double worst;
    };
    Row atan2Row{"atan2a", 0.0055, 0.0}, asinRow{"asina", 1.1e-3, 0.0}, sinRow{"sin", 1e-3, 0.0},
        cosRow{"cos", 1e-3, 0.0}, powRow{"pow4Complement", 0.012, 0.0};
    std::mt19937 rng(29);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int i = 0; i < 20000; ++i)
    {
        const float y = u(rng) * 10.0f, x = u(rng) * 10.0f;
        const double at = math::atan2a(math::float1(y), math::float1(x)).x();
        atan2Row.worst = std::max(atan2Row.worst, double(std::fabs(at - std::atan2((long double)y, (long double)x))));
        const float s = u(rng);
        const double as = math::asina(math::float1(s)).x();
        asinRow.worst = std::max(asinRow.worst, double(std::fabs(as - std::asin((long double)s))));
        // Reaches past a full turn either way, so the range reduction in sincosa is exercised: h =
        // 7 gives about 1.114 turns, reduced to 0.114.
        const float h = u(rng) * 7.0f;
        float4 sn, cs;
        math::sincosa(math::float1(h), sn, cs);
        sinRow.worst = std::max(sinRow.worst, double(std::fabs(sn.x() - std::sin((long double)h))));
        cosRow.worst = std::max(cosRow.worst, double(std::fabs(cs.x() - std::cos((long double)h))));
        const float w = (u(rng) + 1.0f) * 0.5f;
        const double p = math::pow4Complement(math::float1(w)).x();
        powRow.worst = std::max(powRow.worst, double(std::fabs(p - std::pow(1.0L - (long double)w, 4))));
    }
    for (const Row& row : {atan2Row, asinRow, sinRow, cosRow, powRow})
        EXPECT_LE(row.worst, row.bound) << row.name;
    // The edges of the arc sine and the weight power.
    EXPECT_FLOAT_EQ(math::asina(math::float1(1.0f)).x(), 1.57045996f);
    // At ±1 the square root is 0 and only the constant remains, about 3.4e-4 short of π/2.
    EXPECT_FLOAT_EQ(math::asina(math::float1(-1.0f)).x(), -1.57045996f);
    // Here 1 - w is 0, whose exponent field reads as -127. Four times that, -508, is clamped to
    // -127, so the scale's bits become 0 and so does the result.
    EXPECT_LT(math::pow4Complement(math::float1(1.0f)).x(), 1e-30f);
    EXPECT_NEAR(math::pow4Complement(math::float1(0.0f)).x(), 1.0f, 1e-6f);
}
} // namespace SimdMathTests

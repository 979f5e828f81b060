#include "Runtime/Math/Color.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
SphericalHarmonicsL2 Zero()
{
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    return sh;
}

// The coefficients already carry the basis constants and the cosine-lobe convolution, so
// the light arriving from direction n is Σ c_i · p_i(n) over the plain basis polynomials.
float Evaluate(const SphericalHarmonicsL2& sh, int channel, const Vector3f& n)
{
    const float x = n.x, y = n.y, z = n.z;
    const float polynomials[9] = {1.0f, y, z, x, x * y, y * z, 3.0f * z * z - 1.0f, x * z, x * x - y * y};
    float sum = 0.0f;
    for (int i = 0; i < 9; ++i)
        sum += sh.GetCoefficient(channel, i) * polynomials[i];
    return sum;
}
} // namespace

TEST(SphericalHarmonicsL2, AmbientLightGoesToTheConstantTermOfEachChannel)
{
    SphericalHarmonicsL2 sh = Zero();
    sh.AddAmbientLight(ColorRGBAf(1, 2, 3, 1));
    for (int i = 0; i < 27; ++i)
    {
        float expected = i == 0 ? 1.0f : i == 9 ? 2.0f : i == 18 ? 3.0f : 0.0f;
        EXPECT_EQ(sh.sh[i], expected) << i;
    }
}

TEST(SphericalHarmonicsL2, ExpandMovesLinearTermsIntoL2Order)
{
    SphericalHarmonicsL1 l1;
    for (int i = 0; i < 12; ++i)
        l1.sh[i] = float(i + 1);
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    sh.sh[26] = 99.0f; // overwritten, not accumulated
    sh.Expand(l1);
    const float channel0[9] = {1, 6, 8, 4, 0, 0, 0, 0, 0};
    const float channel2[9] = {9, 22, 24, 20, 0, 0, 0, 0, 0};
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(sh.GetCoefficient(0, i), channel0[i]) << i;
        EXPECT_EQ(sh.GetCoefficient(2, i), channel2[i]) << i;
    }

    SphericalHarmonicsL2 weighted = Zero();
    weighted.AddWeighted(l1, 0.5f);
    EXPECT_EQ(weighted.GetCoefficient(0, 1), 3.0f);
    EXPECT_EQ(weighted.GetCoefficient(1, 0), 2.5f);
}

TEST(SphericalHarmonicsL2, SumsAndWeightedSums)
{
    SphericalHarmonicsL2 a = Zero(), b = Zero();
    for (int i = 0; i < 27; ++i)
    {
        a.sh[i] = float(i);
        b.sh[i] = 1.0f;
    }
    SphericalHarmonicsL2 sum = a;
    sum += b;
    SphericalHarmonicsL2 weighted = a;
    weighted.AddWeighted(b, -2.0f);
    for (int i = 0; i < 27; ++i)
    {
        EXPECT_EQ(sum.sh[i], float(i) + 1.0f);
        EXPECT_EQ(weighted.sh[i], float(i) - 2.0f);
    }
}

TEST(SphericalHarmonicsL2, DirectionalLightIsBrightestTowardsTheLight)
{
    const Vector3f directions[] = {Vector3f(0, 1, 0), Vector3f(1, 0, 0), Normalize(Vector3f(1, -2, 0.5f))};
    for (const Vector3f& d : directions)
    {
        SphericalHarmonicsL2 sh = Zero();
        sh.AddDirectionalLight(d, ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
        float towards = Evaluate(sh, 0, d);
        float away = Evaluate(sh, 0, -d);
        float side = Evaluate(sh, 0, OrthoNormalVectorFast(d));
        // 16π/17 scales the clamped-cosine lobe to exactly 1 towards the light; the order-2
        // truncation leaves 1/17 behind it and 1.5/17 at its side, from every direction.
        EXPECT_NEAR(towards, 1.0f, 1e-5f);
        EXPECT_NEAR(away, 1.0f / 17.0f, 1e-5f);
        EXPECT_NEAR(side, 1.5f / 17.0f, 1e-5f);
        // The channels scale with the colour, blue stays dark.
        EXPECT_NEAR(Evaluate(sh, 1, d), towards * 0.5f, 1e-5f);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(sh.GetCoefficient(2, i), 0.0f);
        // Rotation invariance of the band sums: the same light from any direction puts the
        // same energy into each band.
        float band1 = 0.0f;
        for (int i = 1; i <= 3; ++i)
            band1 += sh.GetCoefficient(0, i) * sh.GetCoefficient(0, i);
        SphericalHarmonicsL2 up = Zero();
        up.AddDirectionalLight(Vector3f(0, 0, 1), ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
        EXPECT_NEAR(band1, up.GetCoefficient(0, 2) * up.GetCoefficient(0, 2), 1e-5f);
    }
}

TEST(SphericalHarmonicsL2, DirectionalLightCoefficientsForAnAxisDirection)
{
    // Light straight down +z: only the constant, z and 3z² − 1 terms are non-zero.
    SphericalHarmonicsL2 sh = Zero();
    sh.AddDirectionalLight(Vector3f(0, 0, 1), ColorRGBAf(1, 1, 1, 1));
    const float scale = 2.9567931f;
    EXPECT_FLOAT_EQ(sh.GetCoefficient(0, 0), scale * 0.28209481f * 0.28209478f);
    EXPECT_FLOAT_EQ(sh.GetCoefficient(0, 2), scale * 0.48860252f * 0.32573497f);
    EXPECT_FLOAT_EQ(sh.GetCoefficient(0, 6), scale * 0.94617468f * (1.0f - 0.33333334f) * 0.078847892f);
    for (int i : {1, 3, 4, 5, 7, 8})
        EXPECT_EQ(sh.GetCoefficient(0, i), 0.0f) << i;
}

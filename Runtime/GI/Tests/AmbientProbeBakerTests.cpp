// The ambient face integration: a white sky gives the constant term 1 and nothing else in both
// read-back formats, intensity 0 gives nothing, other formats add nothing, and a sky red above
// and blue below gives the analytic +-0.5 pair in the y term.
#include "Runtime/GI/AmbientProbeBaker.h"
#include "Runtime/Graphics/Image/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace AmbientProbeBakerTests
{
constexpr int kSize = 128;

// Direction of texel (x, y) of a face, as the integration sees it.
Vector3f TexelDirection(int face, int x, int y)
{
    const float s = (2.0f * x + 1.0f) / kSize - 1.0f;
    const float t = (2.0f * y + 1.0f) / kSize - 1.0f;
    const Vector3f* basis = gi::kCubemapOrthoBases[face];
    return basis[0] * s + basis[1] * t - basis[2];
}

// Integrates six faces whose texel colours (r, g, b in [0, 1]) come from `sky(direction)`.
SphericalHarmonicsL2 Integrate(TextureFormat format, float intensity, const std::function<Vector3f(Vector3f)>& sky)
{
    SphericalHarmonicsL2 probe;
    probe.SetZero();
    const gi::CalculateAmbientFaceProcessor processor(probe, intensity);
    for (int face = 0; face < 6; ++face)
    {
        Image image(kSize, kSize, format);
        for (int y = 0; y < kSize; ++y)
        {
            uint8_t* row = image.GetRowPtr(y);
            for (int x = 0; x < kSize; ++x)
            {
                const Vector3f c = sky(TexelDirection(face, x, y));
                if (format == kTexFormatARGBFloat)
                {
                    const float texel[4] = {1.0f, c.x, c.y, c.z};
                    std::memcpy(row + x * 16, texel, sizeof(texel));
                }
                else
                {
                    const uint8_t texel[4] = {255, uint8_t(c.x * 255.0f), uint8_t(c.y * 255.0f),
                                              uint8_t(c.z * 255.0f)};
                    std::memcpy(row + x * 4, texel, sizeof(texel));
                }
            }
        }
        const Vector3f* basis = gi::kCubemapOrthoBases[face];
        processor(image, face, basis[0], basis[1], -basis[2]);
    }
    return probe;
}

TEST(AmbientProbeBaker, AWhiteSkyGivesTheConstantTermOneInBothFormatsAndIntensityZeroNothing)
{
    for (TextureFormat format : {kTexFormatARGB32, kTexFormatARGBFloat})
    {
        const SphericalHarmonicsL2 white = Integrate(format, 1.0f, [](Vector3f) { return Vector3f(1, 1, 1); });
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_NEAR(white.GetCoefficient(c, 0), 1.0f, 0.01f) << format;
            for (int k = 1; k < 9; ++k)
                EXPECT_LT(std::fabs(white.GetCoefficient(c, k)), 0.01f) << format << " " << k;
        }
        const SphericalHarmonicsL2 dark = Integrate(format, 0.0f, [](Vector3f) { return Vector3f(1, 1, 1); });
        for (float v : dark.sh)
            EXPECT_EQ(v, 0.0f) << format;
    }
    // Other formats are not integrated.
    SphericalHarmonicsL2 probe;
    probe.SetZero();
    Image rgba(kSize, kSize, kTexFormatRGBA32);
    std::memset(rgba.GetImageData(), 255, static_cast<size_t>(kSize) * kSize * 4);
    gi::CalculateAmbientFaceProcessor(probe, 1.0f)(rgba, 0, Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(1, 0, 0));
    for (float v : probe.sh)
        EXPECT_EQ(v, 0.0f);
}

TEST(AmbientProbeBaker, RedAboveAndBlueBelowGiveTheAnalyticPairInTheYTerm)
{
    for (TextureFormat format : {kTexFormatARGB32, kTexFormatARGBFloat})
    {
        const SphericalHarmonicsL2 probe = Integrate(format, 1.0f,
                                                     [](Vector3f d) { return d.y > 0 ? Vector3f(1, 0, 0) : Vector3f(0, 0, 1); });
        // Half the sphere: constant 0.5; the y term +-0.488603 pi times the normalisation, +-0.5.
        EXPECT_NEAR(probe.GetCoefficient(0, 0), 0.5f, 0.01f) << format;
        EXPECT_NEAR(probe.GetCoefficient(2, 0), 0.5f, 0.01f) << format;
        EXPECT_NEAR(probe.GetCoefficient(0, 1), 0.5f, 0.01f) << format;
        EXPECT_NEAR(probe.GetCoefficient(2, 1), -0.5f, 0.01f) << format;
        EXPECT_LT(std::fabs(probe.GetCoefficient(1, 1)), 1e-6f) << "no green";
        EXPECT_LT(std::fabs(probe.GetCoefficient(0, 3)), 0.01f) << "no x term";
    }
}
} // namespace AmbientProbeBakerTests

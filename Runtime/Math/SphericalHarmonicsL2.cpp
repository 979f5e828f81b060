/*
 * Builds and combines lighting stored as nine coefficients for each of red, green and blue.
 * Contributions are added into the same 27 floats, so a sum has to start from SetZero or Expand,
 * because the struct has no constructor that clears it. Ambient light touches just the constant
 * terms, a directional light is projected onto the nine basis functions, and order-1 data is
 * widened by Expand before it is added like order-2 data.
 */
#include "Runtime/Math/SphericalHarmonicsL2.h"

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

// The signs match those of the basis in AddDirectionalLight and cancel there: the y term is
// -0.32573497 * -0.48860252, about 0.159 per unit of y. Changing a sign in one table alone would
// flip that term.
const float SphericalHarmonicsL2::kNormalizationConstants[kCoefficientCount] = {
    0.28209478f,  -0.32573497f, 0.32573497f,  -0.32573497f, 0.27313709f,
    -0.27313709f, 0.078847892f, -0.27313709f, 0.13656855f};

const char* const SphericalHarmonicsL2::kFieldNames[kFloatCount] = {
    "sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]", "sh[ 7]", "sh[ 8]",
    "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
    "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};

void SphericalHarmonicsL2::SetZero()
{
    for (float& v : sh)
        v = 0.0f;
}

SphericalHarmonicsL2& SphericalHarmonicsL2::operator+=(const SphericalHarmonicsL2& other)
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i];
    return *this;
}

void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL2& other, float w)
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += w * other.sh[i];
}

void SphericalHarmonicsL2::Expand(const SphericalHarmonicsL1& l1)
{
    // The L1 terms are stored as (constant, x, y, z); L2 orders its linear terms y, z, x.
    for (int c = 0; c < kColorChannels; ++c)
    {
        float* out = sh + c * kCoefficientCount;
        const float* in = l1.sh + c * 4;
        // A channel stored as (1, 0.1, 0.2, 0.3) becomes 1, 0.4, 0.6, 0.2 followed by five zeros.
        out[0] = in[0];
        out[1] = 2.0f * in[2];
        out[2] = 2.0f * in[3];
        out[3] = 2.0f * in[1];
        for (int i = 4; i < kCoefficientCount; ++i)
            out[i] = 0.0f;
    }
}

void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL1& other, float w)
{
    // Needs no SetZero, since Expand writes all 27 floats.
    SphericalHarmonicsL2 expanded;
    expanded.Expand(other);
    AddWeighted(expanded, w);
}

void SphericalHarmonicsL2::AddAmbientLight(const ColorRGBAf& color)
{
    sh[0] += color.r;
    sh[kCoefficientCount] += color.g;
    sh[2 * kCoefficientCount] += color.b;
}

void SphericalHarmonicsL2::AddDirectionalLight(const Vector3f& direction, const ColorRGBAf& color)
{
    const float x = direction.x;
    const float y = direction.y;
    const float z = direction.z;
    const float basis[kCoefficientCount] = {0.28209481f,
                                            -0.48860252f * y,
                                            0.48860252f * z,
                                            -0.48860252f * x,
                                            1.0925485f * x * y,
                                            -1.0925485f * y * z,
                                            0.94617468f * (z * z - 0.33333334f),
                                            -1.0925485f * x * z,
                                            0.54627424f * (x * x - y * y)};
    // 16π/17: the normalisation that makes a directional light's irradiance come out right.
    const float kDirectionalScale = 2.9567931f;
    const float channel[kColorChannels] = {color.r, color.g, color.b};
    // White light with direction +z adds about 0.235 to the constant, 0.471 to the z term and
    // 0.147 to coefficient 6 of each channel.
    for (int c = 0; c < kColorChannels; ++c)
        for (int i = 0; i < kCoefficientCount; ++i)
            sh[c * kCoefficientCount + i] += channel[c] * kDirectionalScale * basis[i] * kNormalizationConstants[i];
}

bool SphericalHarmonicsL2::operator==(const SphericalHarmonicsL2& other) const
{
    // The comparison is exact: a NaN makes a set unequal even to itself, while -0 equals +0.
    for (int i = 0; i < kFloatCount; ++i)
        if (sh[i] != other.sh[i])
            return false;
    return true;
}

#include "Runtime/GI/AmbientProbeBaker.h"

#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Math/ColorSpaceConversion.h"

#include <cmath>
#include <cstring>

namespace gi
{
const Vector3f kCubemapOrthoBases[6][3] = {
    {Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(-1, 0, 0)},
    {Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(1, 0, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, -1)},
    {Vector3f(-1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1)},
};

void CalculateAmbientFaceProcessor::operator()(const ImageReference& image, int face, const Vector3f& right,
                                               const Vector3f& up, const Vector3f& forward) const
{
    (void)face;
    const TextureFormat format = image.GetFormat();
    if (format != kTexFormatARGB32 && format != kTexFormatARGBFloat)
        return;
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    if (width < 2 || height < 2)
        return;
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    SphericalHarmonicsL2 local;
    local.SetZero();
    float weightSum = 0.0f;
    const float invX = 1.0f / static_cast<float>(width);
    const float invY = 1.0f / static_cast<float>(height);
    const float stepX = 2.0f * (1.0f - invX) / static_cast<float>(width - 1);
    const float stepY = 2.0f * (1.0f - invY) / static_cast<float>(height - 1);
    for (int y = 0; y < height; ++y)
    {
        const float t = (invY - 1.0f) + static_cast<float>(y) * stepY;
        const uint8_t* row = image.GetRowPtr(y);
        for (int x = 0; x < width; ++x)
        {
            const float s = (invX - 1.0f) + static_cast<float>(x) * stepX;
            Vector3f d = right * s + up * t + forward;
            const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            d = d * (1.0f / length);
            const float q = 1.0f + s * s + t * t;
            const float w = 4.0f / (q * std::sqrt(q));
            const float basis[9] = {0.282095f,
                                    -0.488603f * d.y,
                                    0.488603f * d.z,
                                    -0.488603f * d.x,
                                    1.092548f * d.x * d.y,
                                    -1.092548f * d.y * d.z,
                                    0.946175f * (d.z * d.z - 1.0f / 3.0f),
                                    -1.092548f * d.x * d.z,
                                    0.546274f * (d.x * d.x - d.y * d.y)};
            float colour[3];
            if (format == kTexFormatARGB32)
            {
                // Bytes A, R, G, B; alpha is ignored.
                const uint8_t* texel = row + static_cast<size_t>(x) * 4;
                for (int c = 0; c < 3; ++c)
                    colour[c] = GammaToLinearSpace(static_cast<float>(texel[1 + c]) * m_Intensity / 255.0f);
            }
            else
            {
                float texel[4];
                std::memcpy(texel, row + static_cast<size_t>(x) * 16, sizeof(texel));
                for (int c = 0; c < 3; ++c)
                    colour[c] = linear ? GammaToLinearSpace(LinearToGammaSpace(texel[1 + c]) * m_Intensity)
                                       : GammaToLinearSpace(texel[1 + c] * m_Intensity);
            }
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 9; ++k)
                    local.GetCoefficient(c, k) += colour[c] * w * basis[k];
            weightSum += w;
        }
    }
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 9; ++k)
            local.GetCoefficient(c, k) *= SphericalHarmonicsL2::kNormalizationConstants[k];
    m_Target.AddWeighted(local, 4.0f * 3.14159265f / weightSum / 6.0f);
}
} // namespace gi

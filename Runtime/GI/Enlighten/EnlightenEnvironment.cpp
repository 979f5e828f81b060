// The emissive environment the kit lights every system and probe set with: a small cube made
// from the render settings' ambient (trilight faces or one flat colour), sent when its hash
// changes.
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"

#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/GIHashing.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Math/Color.h"

#include <algorithm>
#include <cmath>

float GIGammaToLinear(float x)
{
    if (x <= 0.04045f)
        return x / 12.92f;
    if (x < 1.0f)
        return std::pow((x + 0.055f) / 1.055f, 2.4f);
    if (x == 1.0f)
        return 1.0f;
    return std::pow(x, 2.2f);
}

namespace
{
uint8_t ToByte(float value)
{
    // NaN and negatives become 0, as the 8-bit face image would hold them.
    if (!(value > 0.0f))
        return 0;
    return static_cast<uint8_t>(std::lround(std::min(value, 1.0f) * 255.0f));
}
} // namespace

void CalculateEnlightenEnvironmentFaceProcessor(const uint8_t* rgba32, int resolution, int face, float multiplier,
                                                float* output)
{
    const size_t texels = static_cast<size_t>(resolution) * static_cast<size_t>(resolution);
    float* out = output + static_cast<size_t>(face) * texels * 4u;
    for (size_t i = 0; i < texels; ++i, rgba32 += 4, out += 4)
    {
        for (int c = 0; c < 3; ++c)
            out[c] = GIGammaToLinear(rgba32[c] / 255.0f * multiplier);
        out[3] = 1.0f;
    }
}

Hash128 EnlightenRuntimeManager::ComputeHashForEnvironmentLighting()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr || !settings->GetGISettings().IsRealtimeEnvironmentLighting())
        return Hash128();
    return ComputeEnvironmentLightingHash();
}

bool EnlightenRuntimeManager::GenerateEnvironmentData(int resolution, float* output)
{
    if (output == nullptr || resolution < 1)
        return false;
    const RenderSettings* settings = GetRenderSettingsPtr();
    if (settings == nullptr)
        return false;
    const size_t texels = static_cast<size_t>(resolution) * static_cast<size_t>(resolution);
    const int mode = settings->GetAmbientMode();
    if (mode == RenderSettings::kAmbientSkybox && settings->GetSkyboxMaterial() != nullptr)
    {
        // The skybox capture needs a render target per face; without it the environment is
        // removed rather than sent wrong.
        return false;
    }
    if (mode == RenderSettings::kAmbientTrilight)
    {
        const ColorRGBAf sky = GetEnvironmentColorFromGuiGamma();
        const ColorRGBAf equator = GetEnvironmentEquatorColorFromGuiGamma();
        const ColorRGBAf ground = GetEnvironmentGroundColorFromGuiGamma();
        std::vector<uint8_t> image(texels * 4u);
        for (int face = 0; face < 6; ++face)
        {
            const ColorRGBAf& c = face == 2 ? sky : face == 3 ? ground : equator;
            const uint8_t bytes[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
            for (size_t i = 0; i < texels; ++i)
                std::copy(bytes, bytes + 4, &image[i * 4u]);
            CalculateEnlightenEnvironmentFaceProcessor(image.data(), resolution, face, 1.0f, output);
        }
        return true;
    }
    const ColorRGBAf c = GetEnvironmentColorFromGuiLinear();
    for (size_t i = 0; i < texels * 6u; ++i)
    {
        output[i * 4u + 0] = c.r;
        output[i * 4u + 1] = c.g;
        output[i * 4u + 2] = c.b;
        output[i * 4u + 3] = c.a;
    }
    return true;
}

void EnlightenRuntimeManager::UpdateEnvironmentLighting()
{
    if (m_UpdateManager == nullptr)
        return;
    const Hash128 hash = ComputeHashForEnvironmentLighting();
    if (hash == m_EnvironmentHash)
        return;
    if (hash != Hash128())
    {
        const size_t floats = static_cast<size_t>(m_EnvironmentResolution) * m_EnvironmentResolution * 6u * 4u;
        if (m_EnvironmentData.size() != floats)
            m_EnvironmentData.resize_uninitialized(floats);
        // The command copies the texels, so refilling the buffer later never races the kit.
        if (GenerateEnvironmentData(m_EnvironmentResolution, m_EnvironmentData.data()))
            m_UpdateManager->EnqueueUpdateEmissiveEnvironment(m_EnvironmentGuid, m_EnvironmentResolution,
                                                              m_EnvironmentData.data());
        else
            m_UpdateManager->EnqueueRemoveEmissiveEnvironment(m_EnvironmentGuid);
    }
    else
    {
        m_UpdateManager->EnqueueRemoveEmissiveEnvironment(m_EnvironmentGuid);
    }
    m_UpdateManager->EnqueueSetDoFullSolveNextFrame();
    m_EnvironmentHash = hash;
}

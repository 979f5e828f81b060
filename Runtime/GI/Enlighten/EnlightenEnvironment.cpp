// The emissive environment the kit lights every system and probe set with: a small cube made
// from the render settings' ambient (trilight faces or one flat colour), sent when its hash
// changes.
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"

#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GI/AmbientProbeBaker.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/GIHashing.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Piecewise sRGB decode up to 1 and a plain 2.2 power above it, so colours scaled past 1 keep
// their extra brightness: 0.5 gives about 0.214 and 2.0 about 4.59. A negative input stays
// negative through the linear branch, and NaN fails every comparison and comes out of the last pow
// as NaN, so a caller that cannot take those must filter the result.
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
// Carries arguments of GenerateEnvironmentData through the untyped pointer of the face callback.
// The output is borrowed and points at the start of all six faces, not at one face.
struct EnvironmentCapture
{
    float* output;
    float multiplier;
    bool flip;
};

uint8_t ToByte(float value)
{
    // NaN and negatives become 0, as the 8-bit face image would hold them.
    if (!(value > 0.0f))
        return 0;
    // Capped at 1 and rounded to nearest: 0.5 becomes 128, while 1.5 and infinity become 255.
    return static_cast<uint8_t>(std::lround(std::min(value, 1.0f) * 255.0f));
}
} // namespace

void CalculateEnlightenEnvironmentFaceProcessor(const uint8_t* rgba32, int resolution, int face, float multiplier,
                                                float* output)
{
    const size_t texels = static_cast<size_t>(resolution) * static_cast<size_t>(resolution);
    // Faces lie one after another with four floats per texel, so face 2 at resolution 4 starts at
    // float 2 * 16 * 4 = 128.
    float* out = output + static_cast<size_t>(face) * texels * 4u;
    for (size_t i = 0; i < texels; ++i, rgba32 += 4, out += 4)
    {
        // The multiplier scales the gamma value before decoding, so byte 255 with multiplier 2
        // decodes 2.0 to about 4.59, not to 2.
        for (int c = 0; c < 3; ++c)
            out[c] = GIGammaToLinear(rgba32[c] / 255.0f * multiplier);
        out[3] = 1.0f;
    }
}

// Converts one captured face. The image must be square and in one of the two formats below;
// otherwise the function returns before it writes anything.
void CalculateEnlightenEnvironmentFaceProcessor(const ImageReference& image, int face, float multiplier, bool flip,
                                                float* output)
{
    const TextureFormat format = image.GetFormat();
    if (format != kTexFormatARGB32 && format != kTexFormatARGBFloat)
        return;
    const int resolution = image.GetWidth();
    if (resolution < 1 || image.GetHeight() != resolution)
        return;
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    float* out = output + static_cast<size_t>(face) * static_cast<size_t>(resolution) * resolution * 4u;
    for (int row = 0; row < resolution; ++row)
    {
        // Rows are fetched one by one because the image may pad them, while the output is tightly
        // packed. With flip at resolution 4, output row 0 is read from image row 3.
        const uint8_t* source = image.GetRowPtr(flip ? resolution - 1 - row : row);
        for (int x = 0; x < resolution; ++x, out += 4)
        {
            for (int c = 0; c < 3; ++c)
            {
                float value;
                if (format == kTexFormatARGB32)
                {
                    // Bytes A, R, G, B.
                    value = GIGammaToLinear(source[x * 4 + 1 + c] / 255.0f * multiplier);
                }
                else
                {
                    float texel[4];
                    // Copied rather than cast, so the row needs no float alignment. A texel is 16
                    // bytes with alpha first, hence the 1 + c below.
                    std::memcpy(texel, source + static_cast<size_t>(x) * 16u, sizeof(texel));
                    // The multiplier acts on gamma values in both colour spaces. A linear capture
                    // is therefore encoded, scaled and decoded again; a gamma capture is scaled
                    // and decoded.
                    value = linear ? GammaToLinearSpace(LinearToGammaSpace(texel[1 + c]) * multiplier)
                                   : GammaToLinearSpace(texel[1 + c] * multiplier);
                }
                // A bright or broken sky texel can give infinity, NaN or a negative; it is sent as
                // black.
                out[c] = std::isfinite(value) && value > 0.0f ? value : 0.0f;
            }
            out[3] = 1.0f;
        }
    }
}

// The zero hash stands for "no realtime environment", which UpdateEnvironmentLighting turns into a
// removal.
Hash128 EnlightenRuntimeManager::ComputeHashForEnvironmentLighting()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr || !settings->GetGISettings().IsRealtimeEnvironmentLighting())
        return Hash128();
    return ComputeEnvironmentLightingHash();
}

// The output must hold resolution * resolution * 6 * 4 floats. A false result tells the caller
// that the buffer must not be sent.
bool EnlightenRuntimeManager::GenerateEnvironmentData(int resolution, float* output)
{
    if (output == nullptr || resolution < 1)
        return false;
    const RenderSettings* settings = GetRenderSettingsPtr();
    if (settings == nullptr)
        return false;
    const size_t texels = static_cast<size_t>(resolution) * static_cast<size_t>(resolution);
    const int mode = settings->GetAmbientMode();
    // Skybox mode without a material falls past both branches to the flat colour at the end.
    if (mode == RenderSettings::kAmbientSkybox && settings->GetSkyboxMaterial() != nullptr)
    {
        // The ambient bake's face capture; without render targets or a usable device the
        // environment is removed rather than sent wrong.
        EnvironmentCapture capture{output, settings->GetAmbientIntensity(),
                                   !GetGraphicsCaps().renderTexturesNeedNoVerticalFlip};
        // The capture lives on this stack frame, so the callback may use it only during this call.
        return gi::RenderSkyboxFaces(
            settings->GetSkyboxMaterial(), resolution,
            [](const ImageReference& image, int face, const Vector3f&, const Vector3f&, const Vector3f&, void* data)
            {
                const auto* c = static_cast<const EnvironmentCapture*>(data);
                CalculateEnlightenEnvironmentFaceProcessor(image, face, c->multiplier, c->flip, c->output);
            },
            &capture);
    }
    if (mode == RenderSettings::kAmbientTrilight)
    {
        const ColorRGBAf sky = GetEnvironmentColorFromGuiGamma();
        const ColorRGBAf equator = GetEnvironmentEquatorColorFromGuiGamma();
        const ColorRGBAf ground = GetEnvironmentGroundColorFromGuiGamma();
        std::vector<uint8_t> image(texels * 4u);
        for (int face = 0; face < 6; ++face)
        {
            // Face 2 takes the sky colour, face 3 the ground, and the four sides share the
            // equator.
            const ColorRGBAf& c = face == 2 ? sky : face == 3 ? ground : equator;
            const uint8_t bytes[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
            for (size_t i = 0; i < texels; ++i)
                std::copy(bytes, bytes + 4, &image[i * 4u]);
            CalculateEnlightenEnvironmentFaceProcessor(image.data(), resolution, face, 1.0f, output);
        }
        return true;
    }
    // This colour is already linear, so it skips the decoding of the other paths, and one loop
    // covers all six faces.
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
        // Six faces of four floats per texel: a resolution of 16 needs 16 * 16 * 24 = 6144 floats.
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
    // Stored even when generation failed, so a failing sky is not rendered again each frame. It is
    // retried when the hash changes or ScheduleEnvironmentUpdate resets it.
    m_EnvironmentHash = hash;
}

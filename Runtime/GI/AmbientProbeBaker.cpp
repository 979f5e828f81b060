/*
 * Turns a sky material into nine spherical-harmonics coefficients per colour channel.
 * BakeAmbientProbe zeroes the probe and passes a processor through the untyped data pointer of
 * RenderSkyboxFaces, which draws, reads back and hands over one cube face at a time. The processor
 * integrates a face into a local sum and then adds it to the target, so the probe is complete only
 * after the sixth callback. The device's target, matrices and backface mode are put back before
 * the pooled buffer is released.
 */
#include "Runtime/GI/AmbientProbeBaker.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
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

float CalculateAmbientFaceProcessor::FloatToLinear(float value, bool linear) const
{
    // A linear value goes to gamma space first so that the intensity scales the same quantity in
    // both colour spaces. With an intensity of 2, a gamma value of 0.5 becomes 1 and so linear 1,
    // whereas doubling its linear equivalent, about 0.21, would give only about 0.43.
    return linear ? GammaToLinearSpace(LinearToGammaSpace(value) * m_Intensity)
                  : GammaToLinearSpace(value * m_Intensity);
}

void CalculateAmbientFaceProcessor::operator()(const ImageReference& image, int face, const Vector3f& right,
                                               const Vector3f& up, const Vector3f& forward) const
{
    (void)face;
    const TextureFormat format = image.GetFormat();
    if (format != kTexFormatARGB32 && format != kTexFormatARGBFloat)
        return;
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    // A side of one texel would make the steps below divide by width - 1 = 0. Like an unhandled
    // format, it leaves the probe untouched, so the face counts as black.
    if (width < 2 || height < 2)
        return;
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    SphericalHarmonicsL2 local;
    local.SetZero();
    float weightSum = 0.0f;
    const float invX = 1.0f / static_cast<float>(width);
    const float invY = 1.0f / static_cast<float>(height);
    // Samples sit on the texel centres of a face spanning -1 to 1: a width of 4 starts at 1/4 - 1
    // = -0.75 and steps by 2 * 0.75 / 3 = 0.5, giving -0.75, -0.25, 0.25 and 0.75.
    const float stepX = 2.0f * (1.0f - invX) / static_cast<float>(width - 1);
    const float stepY = 2.0f * (1.0f - invY) / static_cast<float>(height - 1);
    // A byte face has 256 possible channel values: converting each once replaces a power per
    // channel per texel. A float face read back from a half-float target comes in runs of equal
    // values, so each channel keeps its last conversion.
    float byteToLinear[256];
    // The intensity is folded into the table, so it holds for this call only. Bytes are taken as
    // gamma values in both colour spaces; `linear` matters to float faces alone.
    if (format == kTexFormatARGB32)
        for (int b = 0; b < 256; ++b)
            byteToLinear[b] = GammaToLinearSpace(static_cast<float>(b) * m_Intensity / 255.0f);
    float lastIn[3], lastOut[3];
    for (int c = 0; c < 3; ++c)
    {
        lastIn[c] = 0.0f;
        lastOut[c] = FloatToLinear(0.0f, linear);
    }
    for (int y = 0; y < height; ++y)
    {
        const float t = (invY - 1.0f) + static_cast<float>(y) * stepY;
        const uint8_t* row = image.GetRowPtr(y);
        for (int x = 0; x < width; ++x)
        {
            const float s = (invX - 1.0f) + static_cast<float>(x) * stepX;
            // On face 0 this is (1, -t, -s): `up` there is world -Y, so the first row, with t near
            // -1, looks towards +Y.
            Vector3f d = right * s + up * t + forward;
            const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            d = d * (1.0f / length);
            // A texel's solid angle falls with the cube of its distance from the origin, which is
            // sqrt(q). The weight is 4 at the centre, where q = 1, and about 0.77 near a corner,
            // where q approaches 3; the constant 4 cancels against weightSum.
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
                    colour[c] = byteToLinear[texel[1 + c]];
            }
            else
            {
                float texel[4];
                std::memcpy(texel, row + static_cast<size_t>(x) * 16, sizeof(texel));
                for (int c = 0; c < 3; ++c)
                {
                    // Compared as bits: a NaN texel must not stick, and -0 converts as itself.
                    if (std::memcmp(&texel[1 + c], &lastIn[c], sizeof(float)) != 0)
                    {
                        lastIn[c] = texel[1 + c];
                        lastOut[c] = FloatToLinear(texel[1 + c], linear);
                    }
                    colour[c] = lastOut[c];
                }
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
    // Dividing by the summed weights makes the face count for 4π / 6, about 2.09 steradians,
    // whatever its resolution. weightSum cannot be zero here, because at least 2 x 2 positive
    // weights were added.
    m_Target.AddWeighted(local, 4.0f * 3.14159265f / weightSum / 6.0f);
}

namespace
{
constexpr int kBakeSize = 128;
// A six-pass sky draws cube face i with its own face of this number.
constexpr int kSingleFaceOrder[6] = {2, 3, 4, 5, 0, 1};

// The device state the bake changes, put back on every exit.
class SavedRenderState
{
public:
    explicit SavedRenderState(GfxDevice& device)
        : m_Device(device), m_Target(RenderTexture::GetActive()), m_World(device.GetWorldMatrix()),
          m_View(device.GetViewMatrix()), m_Projection(device.GetProjectionMatrix()),
          m_Backface(device.GetUserBackfaceMode())
    {
    }
    ~SavedRenderState()
    {
        m_Device.SetUserBackfaceMode(m_Backface);
        RenderTexture::SetActive(m_Target, 0, -1, 0);
        m_Device.SetProjectionMatrix(m_Projection);
        m_Device.SetViewMatrix(m_View);
        m_Device.SetWorldMatrix(m_World);
    }
    SavedRenderState(const SavedRenderState&) = delete;
    SavedRenderState& operator=(const SavedRenderState&) = delete;

private:
    GfxDevice& m_Device;
    RenderTexture* m_Target;
    Matrix4x4f m_World, m_View, m_Projection;
    bool m_Backface;
};

// Sky shaders that draw a sun read its direction from the built-in light position.
void SetupSunDirection(GfxDevice& device)
{
    // Without a usable sun the direction stays at -Z, the same as for an unrotated light. The
    // vector points towards the light, against its forward axis, and w = 0 marks it as a
    // direction.
    Vector3f direction(0.0f, 0.0f, -1.0f);
    const RenderSettings* settings = GetRenderSettingsPtr();
    Light* sun = settings != nullptr ? settings->GetSun() : nullptr;
    if (sun != nullptr && sun->GetGameObjectPtr() != nullptr)
        if (Transform* transform = sun->GetGameObjectPtr()->QueryComponent<Transform>())
            direction = transform->TransformDirection(Vector3f(0.0f, 0.0f, -1.0f));
    SetBuiltinVector(device, "_WorldSpaceLightPos0", Vector4f(direction.x, direction.y, direction.z, 0.0f));
    SetBuiltinVector(device, "_LightColor0", Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
}
} // namespace

bool RenderSkyboxFaces(Orvane::Material* skybox, int size, SkyboxFaceCallback face, void* data)
{
    if (skybox == nullptr || face == nullptr || size < 1)
        return false;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasRenderToTexture)
        return false;
    GfxDevice& device = GetGfxDevice();
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    // Declared before the remaining early returns so that a frame opened here is closed on each of
    // them, while a frame the caller had already opened is left running.
    struct FrameEnd
    {
        GfxDevice& device;
        bool began;
        ~FrameEnd()
        {
            if (began)
                device.EndFrame();
        }
    } frameEnd{device, beganFrame};
    if (!device.IsValidState())
        return false;

    RenderBufferManager* manager = GetRenderBufferManagerPtr();
    if (manager == nullptr)
        return false;
    RenderBufferManager& buffers = *manager;
    RenderTexture* target = nullptr;
    TextureFormat readFormat = kTexFormatARGB32;
    // Half float is tried first because it keeps sky values above 1 that 8 bits would clip.
    // readFormat has to follow the target actually obtained, also when the half-float request
    // fails and the second one succeeds.
    if (caps.supportsRenderTextureFormat[kRTFormatARGBHalf])
    {
        target = buffers.GetTempBuffer(size, size, kDepthFormat16, kRTFormatARGBHalf, 0, kRTReadWriteDefault, 1);
        readFormat = kTexFormatARGBFloat;
    }
    if (target == nullptr)
    {
        target = buffers.GetTempBuffer(size, size, kDepthFormat16, kRTFormatARGB32, 0, kRTReadWriteDefault, 1);
        readFormat = kTexFormatARGB32;
    }
    if (target == nullptr)
        return false;

    {
        SavedRenderState saved(device);
        RenderTexture::SetActive(target, 0, -1, 0);
        device.SetUserBackfaceMode(true);
        Matrix4x4f projection;
        // A square 90 degree frustum spans -1 to 1 at distance 1, which is the range of s and t
        // the processor integrates over.
        projection.SetPerspective(90.0f, 1.0f, 0.1f, 10.0f);
        device.SetProjectionMatrix(projection);
        SetupSunDirection(device);

        Image image(size, size, readFormat);
        const bool singleFaces = skybox->GetPassCount() == 6;
        for (int f = 0; f < 6; ++f)
        {
            const Vector3f* basis = kCubemapOrthoBases[f];
            Matrix4x4f view;
            view.SetBasisTransposed(basis[0], basis[1], basis[2]);
            device.SetViewMatrix(view);
            device.SetWorldMatrix(Matrix4x4f::identity);
            device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
            if (singleFaces)
                Skybox::RenderSingleFace(skybox, kSingleFaceOrder[f]);
            else
                Skybox::RenderAllFaces(skybox);
            device.ReadbackImage(image, 0, 0, size, size, 0, 0);
            // One image is reused for the six faces, so a callback must take what it needs before
            // it returns. The third basis vector is negated because it stores the reverse of the
            // view direction: face 0 holds (-1, 0, 0) and is passed (1, 0, 0) as forward.
            face(image, f, basis[0], basis[1], -basis[2], data);
        }
    }
    buffers.ReleaseTempBuffer(target);
    return true;
}

bool BakeAmbientProbe(Orvane::Material* skybox, SphericalHarmonicsL2& result, float intensity)
{
    result.SetZero();
    CalculateAmbientFaceProcessor processor(result, intensity);
    // The lambda captures nothing, as it must to convert to a plain function pointer; the
    // processor travels through `data` and outlives the call.
    return RenderSkyboxFaces(
        skybox, kBakeSize,
        [](const ImageReference& image, int face, const Vector3f& right, const Vector3f& up, const Vector3f& forward,
           void* data) { (*static_cast<const CalculateAmbientFaceProcessor*>(data))(image, face, right, up, forward); },
        &processor);
}
} // namespace gi

// Realtime reflection probe rendering: the renderer pool, the hidden camera, the cube and card
// renders, the filtering steps and the present.
#include "Runtime/Camera/ProbeRenderer.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CubemapGPUUtility.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/SpookyV2.h"

#include <algorithm>

namespace
{
constexpr int kProbeHideFlags = 61;

// a and b are both the seed and the result, so each hash depends on the fields before it and the
// order of the calls is part of the key.
void Chain(uint64_t& a, uint64_t& b, const void* data, size_t size)
{
    SpookyHash::Hash128(data, size, &a, &b);
}

// The quality level's shadow distance replaced for one probe render and put back after.
class ShadowDistanceOverride
{
public:
    explicit ShadowDistanceOverride(float distance) : m_Quality(GetQualitySettingsPtr())
    {
        if (m_Quality == nullptr)
            return;
        // The current distance is saved before it is replaced. The destructor puts it back on
        // leaving the scope, so the object must live until the render call has returned.
        m_Saved = m_Quality->GetShadowDistanceForRendering();
        m_Quality->SetShadowDistanceTemporarily(distance);
    }
    ~ShadowDistanceOverride()
    {
        if (m_Quality != nullptr)
            m_Quality->SetShadowDistanceTemporarily(m_Saved);
    }
    // A copy would restore the saved distance a second time, possibly over a newer value.
    ShadowDistanceOverride(const ShadowDistanceOverride&) = delete;
    ShadowDistanceOverride& operator=(const ShadowDistanceOverride&) = delete;

private:
    QualitySettings* m_Quality;
    float m_Saved = 0.0f;
};

// The probe's camera settings; the background in 8 bits per channel and opaque.
void ApplyProbeCameraSettings(Camera& camera, const ReflectionProbe& probe)
{
    const ColorRGBAf& c = probe.m_BackGroundColor;
    // Rounds to the nearest of 256 steps: 0.5 * 255 = 127.5 becomes 128, or about 0.502. Values
    // above 1 are cut to 1, even for an HDR probe.
    auto to8 = [](float v) { return std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f) / 255.0f; };
    camera.SetBackgroundColor(ColorRGBAf(to8(c.r), to8(c.g), to8(c.b), 1.0f));
    camera.SetNear(probe.m_NearClip);
    camera.SetFar(probe.m_FarClip);
    camera.SetClearFlags(static_cast<int>(probe.m_ClearFlags));
    camera.SetCullingMask(static_cast<int>(probe.m_CullingMask.m_Bits));
}

Transform* CameraTransform(Camera& camera)
{
    Orvane::GameObject* go = camera.GetGameObjectPtr();
    return go != nullptr ? go->QueryComponent<Transform>() : nullptr;
}
} // namespace

// Covers the probe properties that AllocateRenderTexture turns into size, format, dimension and
// sRGB mode, along with the GPU. A further property that shapes the textures must be added here,
// or the pool could hand out a renderer whose textures do not fit.
Hash128 CalculateProbeRendererKey(const ReflectionProbe& probe)
{
    uint64_t a = 0, b = 0;
    const int gpu = IsGfxDevice() ? GetGfxDevice().GetCurrentGPU() : 0;
    const int32_t type = probe.m_Type;
    const int32_t resolution = probe.m_Resolution;
    const uint8_t hdr = probe.m_HDR ? 1 : 0;
    const int32_t colorSpace = GetActiveColorSpace();
    const uint8_t linearLDR = colorSpace == kLinearColorSpace && !probe.m_HDR ? 1 : 0;
    Chain(a, b, &gpu, 4);
    Chain(a, b, &type, 4);
    Chain(a, b, &resolution, 4);
    Chain(a, b, &hdr, 1);
    Chain(a, b, &colorSpace, 4);
    Chain(a, b, &linearLDR, 1);
    return Hash128(a, b);
}

// Releases the textures and the renderer but does not touch m_Renderers, so the caller must also
// drop its pointer from that list.
void DestroyProbeRenderer(ProbeRenderer* renderer)
{
    if (renderer == nullptr)
        return;
    for (PPtr<RenderTexture>& reference : renderer->textures)
    {
        if (RenderTexture* texture = reference)
            DestroySingleObject(texture);
        reference = PPtr<RenderTexture>();
    }
    delete renderer;
}

// Empties the list of visible nodes after culling, so the capture for a null probe shows the
// skybox without scene objects.
void PostProcessCullResultsForSkyboxProbes(const SceneNode*, const AABB*, IndexList& visible, void*)
{
    visible.size = 0;
}

// ---- The renderer ----

void ProbeRenderer::Render(ReflectionProbe* probe, int faceMask, bool useOcclusionCulling)
{
    // A null probe asks for a skybox-only cube. The result goes to textures[0], where Convolve and
    // UseRendererResult expect it.
    if (probe == nullptr)
        RenderCube(nullptr, textures[0], faceMask, useOcclusionCulling);
    else if (probe->m_Type == kReflectionProbeTypeCard)
        RenderQuad(*probe, textures[0], faceMask, useOcclusionCulling);
    else if (probe->m_Type == kReflectionProbeTypeCube)
        RenderCube(probe, textures[0], faceMask, useOcclusionCulling);
}

void ProbeRenderer::RenderCube(ReflectionProbe* probe, RenderTexture* target, int faceMask, bool useOcclusionCulling)
{
    if (target == nullptr)
        return;
    // 0x3F has all six face bits set. With a partial mask, the faces outside it hold the results
    // of earlier calls and must survive.
    target->DiscardContents(faceMask == 0x3F, true);
    Camera* camera = GetReflectionProbes().GetCamera();
    if (camera == nullptr)
        return;
    Transform* transform = CameraTransform(*camera);
    if (transform != nullptr)
        transform->SetRotation(Quaternionf::identity);
    // The camera is shared by all probes, and RenderQuad leaves it orthographic.
    camera->SetOrthographic(false);
    // A counter that must be lowered again at the end; the early returns all lie above this line,
    // and one added below it would leave the sun disabled.
    ++Skybox::m_DisableSun;
    if (probe != nullptr)
    {
        if (transform != nullptr)
            transform->SetPosition(probe->GetWorldPosition());
        // Lives to the end of this block, so the quality level's distance is back as soon as the
        // cube is done.
        ShadowDistanceOverride shadows(probe->m_ShadowDistance);
        ApplyProbeCameraSettings(*camera, *probe);
        camera->SetAspect(1.0f);
        camera->SetOcclusionCulling(useOcclusionCulling);
        camera->StandaloneRenderToCubemap(target, faceMask, nullptr, nullptr);
    }
    else
    {
        if (transform != nullptr)
            transform->SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
        camera->SetClearFlags(kCameraClearSkybox);
        camera->SetAspect(1.0f);
        camera->StandaloneRenderToCubemap(target, faceMask, &PostProcessCullResultsForSkyboxProbes, nullptr);
    }
    --Skybox::m_DisableSun;
}

void ProbeRenderer::RenderQuad(ReflectionProbe& probe, RenderTexture* target, int, bool useOcclusionCulling)
{
    Camera* camera = GetReflectionProbes().GetCamera();
    if (camera == nullptr || target == nullptr)
        return;
    Orvane::GameObject* go = probe.GetGameObjectPtr();
    Transform* probeTransform = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
    // These values stand in when the probe has no Transform: a card at the origin with unit scale.
    Vector3f position(0, 0, 0), y(0, 1, 0), z(0, 0, 1), scale(1, 1, 1);
    if (probeTransform != nullptr)
    {
        position = probeTransform->GetPosition();
        y = probeTransform->TransformDirection(Vector3f(0, 1, 0));
        z = probeTransform->TransformDirection(Vector3f(0, 0, 1));
        scale = probeTransform->GetWorldScaleLossy();
    }
    if (Transform* transform = CameraTransform(*camera))
    {
        // The camera looks along -z from one near-clip distance in front of the card, so its near
        // plane falls on the card itself: with a near clip of 0.3 it stands 0.3 along z.
        transform->SetPosition(position + z * probe.m_NearClip);
        Quaternionf rotation = Quaternionf::identity;
        if (LookRotationToQuaternion(-z, -y, &rotation))
            transform->SetRotation(rotation);
    }
    ShadowDistanceOverride shadows(probe.m_ShadowDistance);
    ApplyProbeCameraSettings(*camera, probe);
    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    camera->SetOrthographic(true);
    // The lower limit keeps the size above zero and the aspect free of a division by zero. A card
    // scaled 4 by 2 gets orthographic size 2 and aspect 2.
    const float sx = std::max(0.01f, scale.x);
    const float sy = std::max(0.01f, scale.y);
    camera->SetOrthographicSize(sy);
    camera->SetAspect(sx / sy);
    camera->SetOcclusionCulling(useOcclusionCulling);
    camera->SetTargetTexture(target);
    camera->StandaloneRender(kRenderFlagSetRenderTarget, nullptr, std::string());
    // Detaches the texture, so the shared camera does not go on pointing at one that belongs to a
    // pooled renderer.
    camera->SetTargetTexture(nullptr);
}

// Filters the capture in textures[0] with textures[1] as the work texture. Without mip levels it
// does nothing, which is the case when IsSmoothnessSupported returned false at allocation.
void ProbeRenderer::Convolve(bool skipFirstCopy, int faceMask, uint32_t firstMip, uint32_t lastMip, bool finish)
{
    RenderTexture* source = textures[0];
    // The filter works on cube faces; a card's flat texture keeps its capture.
    if (source == nullptr || !source->GetMipMap() || source->GetDimension() != kTexDimCUBE)
        return;
    RenderTexture* work = textures[1];
    CubemapGPUConvolution(source, work, skipFirstCopy, faceMask, static_cast<int>(firstMip), lastMip, finish);
}

// ---- The manager's render steps ----

Camera* ReflectionProbes::GetCamera()
{
    // The camera is created on first use and kept for all later probe renders. It is disabled, as
    // the renders here call it explicitly.
    if (Camera* camera = m_Camera)
        return camera;
    Orvane::GameObject& go =
        CreateGameObjectWithHideFlags("Reflection Probes Camera", true, kProbeHideFlags, "Camera", nullptr);
    Camera* camera = go.QueryComponent<Camera>();
    m_Camera = camera;
    if (camera != nullptr)
        camera->SetEnabled(false);
    return camera;
}

// Decides whether probe textures get mip levels, and with them whether Convolve has any work to
// do.
bool ReflectionProbes::IsSmoothnessSupported()
{
    if (!IsGfxDevice())
        return false;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (GetGfxDevice().GetRenderer() == kGfxRendererOpenGLES20)
        return caps.gles.hasShaderTextureLod;
    return caps.shaderCaps > 20;
}

RenderTexture* ReflectionProbes::AllocateRenderTexture(const ReflectionProbe& probe, bool withMips)
{
    GfxDevice& device = GetGfxDevice();
    const RenderTextureFormat format = probe.m_HDR ? device.GetDefaultHDRRTFormat() : device.GetDefaultRTFormat();
    const TextureDimension dimension = probe.m_Type == kReflectionProbeTypeCube ? kTexDimCUBE : kTexDim2D;
    const bool srgb = GetActiveColorSpace() == kLinearColorSpace && !probe.m_HDR;
    auto* texture =
        static_cast<RenderTexture*>(Object::Produce(RenderTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
    // Reset has to come before the setters, which it would otherwise undo.
    texture->Reset();
    texture->SetHideFlags(kProbeHideFlags);
    texture->SetName(probe.GetName());
    texture->SetWidth(probe.m_Resolution);
    texture->SetHeight(probe.m_Resolution);
    texture->SetColorFormat(format);
    texture->SetDepthFormat(kDepthFormatNone);
    texture->SetDimension(dimension);
    texture->SetSRGBReadWrite(srgb);
    texture->SetMipMap(withMips);
    // The lower levels are filled by the convolution; automatic generation would overwrite them
    // with plain downsampled copies.
    texture->SetGenerateMips(false);
    if (withMips)
        texture->SetFilterMode(kTexFilterTrilinear);
    texture->SetAnisoLevel(0);
    // Creates the surface from the settings above, so they must all be in place by now.
    texture->Create();
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return texture;
}

ProbeRenderer* ReflectionProbes::AcquireRenderer(const ReflectionProbe& probe)
{
    const Hash128 key = CalculateProbeRendererKey(probe);
    // A renderer is reused only when it is free and its key matches. Two probes with equal
    // settings rendered at the same time therefore get separate renderers, and the pool grows.
    for (ProbeRenderer* renderer : m_Renderers)
        if (renderer->available && renderer->key == key)
        {
            renderer->available = false;
            return renderer;
        }
    auto* renderer = new ProbeRenderer();
    renderer->key = key;
    renderer->available = false;
    const bool mips = IsSmoothnessSupported();
    renderer->textures[0] = AllocateRenderTexture(probe, mips);
    renderer->textures[1] = AllocateRenderTexture(probe, mips);
    m_Renderers.push_back(renderer);
    return renderer;
}

void ReflectionProbes::RenderProbeFaces(ReflectionProbe& probe, int faceMask)
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    // With a bounce count of 1, every probe, including the one being rendered, is forced to a null
    // texture before the capture.
    const bool oneBounce = settings != nullptr && settings->GetReflectionBounces() == 1;
    // A single bounce shows no probe reflections in the capture.
    if (oneBounce)
        for (ReflectionProbe* other : m_Probes)
            ForceProbeToUseTexture(*other, nullptr);
    // The renderer stays with the probe until PresentProbe, so faces rendered in separate calls
    // collect in the same texture.
    if (probe.m_Renderer == nullptr)
        probe.m_Renderer = AcquireRenderer(probe);
    probe.m_Renderer->Render(&probe, faceMask, probe.m_UseOcclusionCulling);
    // Must wait until the capture is done, since the probes have to stay without their textures
    // while it renders.
    if (oneBounce)
        UpdateSampleData();
}

void ReflectionProbes::BlurProbeFaces(ReflectionProbe& probe, int faceMask)
{
    if (probe.m_Renderer == nullptr)
        probe.m_Renderer = AcquireRenderer(probe);
    // Filters mip 1 alone, for the faces in the mask, and leaves the finishing step to
    // BlurMipmapLevelsFrom.
    probe.m_Renderer->Convolve(true, faceMask, 1, 1, false);
}

void ReflectionProbes::BlurMipmapLevelsFrom(ReflectionProbe& probe, int firstLevel)
{
    if (probe.m_Renderer == nullptr)
        probe.m_Renderer = AcquireRenderer(probe);
    // Works on all six faces, so each must have been rendered and blurred before. The last mip is
    // the largest uint32_t, which sets no upper limit here.
    probe.m_Renderer->Convolve(true, 0x3F, static_cast<uint32_t>(firstLevel), 0xFFFFFFFFu, true);
}

void ReflectionProbes::PresentProbe(ReflectionProbe& probe)
{
    if (probe.m_Renderer == nullptr)
        probe.m_Renderer = AcquireRenderer(probe);
    ProbeRenderer* renderer = probe.m_Renderer;
    // The result is copied out first, because once the renderer is marked available another probe
    // may take it and draw over its textures.
    probe.UseRendererResult(*renderer);
    UpdateProbe(probe, probe.m_RuntimeIndex);
    probe.m_Dirty = false;
    renderer->available = true;
    // Clearing the pointer makes the next render acquire a renderer again, instead of sharing one
    // that may have gone to another probe.
    probe.m_Renderer = nullptr;
}

void ReflectionProbe::UseRendererResult(ProbeRenderer& renderer)
{
    RenderTexture* result = renderer.textures[0];
    if (RenderTexture* target = m_TargetTexture)
    {
        // Both sources are the same texture, so the blend amounts to a copy of the result into the
        // target.
        CubemapGPUBlend(result, result, 1.0f, target);
        // With a target texture set, the probe's own texture is no longer needed and is destroyed
        // along with its reference.
        if (RenderTexture* own = m_RealtimeTexture)
            DestroySingleObject(own);
        m_RealtimeTexture = PPtr<RenderTexture>();
    }
    else
    {
        RenderTexture* own = m_RealtimeTexture;
        // The probe's own texture is allocated at the first result and reused for later ones.
        if (own == nullptr)
        {
            own = GetReflectionProbes().AllocateRenderTexture(*this, ReflectionProbes::IsSmoothnessSupported());
            m_RealtimeTexture = own;
        }
        CubemapGPUBlend(result, result, 1.0f, own);
        m_HasRealtimeTexture = true;
    }
    m_RenderPending = false;
    m_LastRenderedFrame = GetReflectionProbeFrameCount();
}

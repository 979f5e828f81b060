// Where a camera draws and how it starts from a clean target: its target texture and
// buffers, the decisions about HDR and intermediate textures, the activation of the target,
// and the clears.
#include "Runtime/Camera/Camera.h"

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurfaceBase.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Threads/HostClock.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
// Anti-aliasing of the current quality level; none without quality settings (tools, tests).
int QualityAntiAliasing()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr || quality->GetQualitySettings().empty())
        return 0;
    return quality->GetCurrent().antiAliasing;
}

bool SupportsMultisampledRenderTextures()
{
    return GetGraphicsCaps().hasMultiSample;
}
} // namespace

// ---- Targets ----

RenderTexture* Camera::GetTargetTexture() const
{
    return m_TargetTexture;
}

bool Camera::CalculateUsingHDR() const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.supportsRenderTextureFormat[GetGfxDevice().GetDefaultHDRRTFormat()] || !m_HDR)
        return false;
    const RenderingPath path = CalculateRenderingPath();
    const bool deferred = path == kRenderPathPrePass || path == kRenderPathDeferred;
    if (!deferred && QualityAntiAliasing() != 0)
        return false;
    // Deferred shading would need mixed-bit-depth render targets, which no device here has.
    return path != kRenderPathDeferred;
}

bool Camera::CalculateNeedsToRenderIntoRT() const
{
    const RenderingPath path = CalculateRenderingPath();
    if (path == kRenderPathPrePass || path == kRenderPathDeferred)
        return true;
    if (SupportsMultisampledRenderTextures() && QualityAntiAliasing() >= 2)
        return false;
    return m_RenderLoop != nullptr && GetRenderLoopImageFilters(*m_RenderLoop).HasImageFilters();
}

int Camera::CalculateAntiAliasingForRT() const
{
    RenderTexture* target = GetTargetTexture();
    const RenderingPath path = CalculateRenderingPath();
    if (target != nullptr && SupportsMultisampledRenderTextures() && path != kRenderPathPrePass &&
        path != kRenderPathDeferred)
        return target->GetAntiAliasing();
    return 1;
}

bool Camera::GetUsesScreenForCompositing(bool needsRT) const
{
    if (needsRT || GetTargetTexture() != nullptr)
        return false;
    if (m_TargetColorBuffer[0] != nullptr && !m_TargetColorBuffer[0]->backBuffer)
        return false;
    if (QualityAntiAliasing() >= 2 && SupportsMultisampledRenderTextures())
        return true;
    return m_ClearFlags != kCameraClearSkybox && m_ClearFlags != kCameraClearSolidColor;
}

bool Camera::ApplyRenderTexture()
{
    GfxDevice& device = GetGfxDevice();
    if (m_TargetColorBuffer[0] == nullptr)
        m_TargetColorBuffer[0] = device.GetBackBufferColorSurface();
    RenderSurfaceBase* depth =
        m_TargetDepthBuffer != nullptr ? m_TargetDepthBuffer : device.GetBackBufferDepthSurface();
    if (m_CurrentTargetTexture != nullptr)
    {
        RenderTexture::SetActive(m_CurrentTargetTexture, 0, -1, kRTSwitchKeepViewport);
    }
    else
    {
        m_CurrentTargetTexture = m_TargetBuffersOriginatedFrom[0];
        RenderTexture::SetActive(m_TargetColorBufferCount, m_TargetColorBuffer, depth, m_TargetBuffersOriginatedFrom, 0,
                                 -1, kRTSwitchKeepViewport);
    }
    const RenderSurfaceBase* active = device.GetActiveRenderColorSurface(0);
    return active == nullptr || active->backBuffer;
}

Rectf Camera::GetRenderRectangle() const
{
    if (m_CurrentTargetTexture != nullptr && m_CurrentTargetTexture != GetTargetTexture())
        return Rectf(0.0f, 0.0f, static_cast<float>(m_CurrentTargetTexture->GetWidth()),
                     static_cast<float>(m_CurrentTargetTexture->GetHeight()));
    return GetCameraRect(false);
}

void Camera::SetTargetTexture(RenderTexture* texture)
{
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* color = texture != nullptr ? texture->GetColorSurface() : device.GetBackBufferColorSurface();
    RenderSurfaceBase* depth = texture != nullptr ? texture->GetDepthSurface() : device.GetBackBufferDepthSurface();
    SetTargetTextureBuffers(texture, 1, &color, depth, &texture);
}

void Camera::SetTargetTextureBuffers(RenderTexture* texture, int count, RenderSurfaceBase* const* colors,
                                     RenderSurfaceBase* depth, RenderTexture* const* textures)
{
    count = std::clamp(count, 1, 8);
    if (m_TargetTexture == PPtr<RenderTexture>(texture))
    {
        bool same = count == m_TargetColorBufferCount && depth == m_TargetDepthBuffer;
        for (int i = 0; same && i < count; ++i)
            same = colors[i] == m_TargetColorBuffer[i];
        if (texture != nullptr || same)
            return;
    }
    RenderManager& manager = GetRenderManager();
    const bool wasCurrent = manager.GetCurrentCamera() == this;
    const bool renderedToScreen = GetTargetTexture() == nullptr && m_TargetBuffersOriginatedFrom[0] == nullptr;

    m_TargetTexture = texture;
    for (int i = 0; i < 8; ++i)
    {
        m_TargetColorBuffer[i] = i < count ? colors[i] : nullptr;
        m_TargetBuffersOriginatedFrom[i] = i < count ? textures[i] : nullptr;
    }
    m_TargetColorBufferCount = count;
    m_TargetDepthBuffer = depth;
    if (m_ImplicitAspect)
        ResetAspect();

    if (IsAddedToManager())
    {
        // Moves between the on-screen and the off-screen list.
        manager.RemoveCamera(this);
        manager.AddCamera(this);
        if (wasCurrent && !renderedToScreen && (texture != nullptr || textures[0] != nullptr))
            manager.SetCurrentCamera(this);
    }
}

void Camera::SetTargetBuffersScript(int count, const ScriptingRenderBuffer* colors, const ScriptingRenderBuffer& depth)
{
    GfxDevice& device = GetGfxDevice();
    count = std::clamp(count, 1, 8);
    RenderSurfaceBase* surfaces[8] = {};
    RenderTexture* textures[8] = {};
    int withTexture = 0;
    for (int i = 0; i < count; ++i)
    {
        surfaces[i] = colors[i].m_BufferPtr != nullptr ? colors[i].m_BufferPtr : device.GetBackBufferColorSurface();
        textures[i] = PPtr<RenderTexture>::FromInstanceID(colors[i].m_RenderTextureInstanceID);
        withTexture += textures[i] != nullptr ? 1 : 0;
    }
    RenderSurfaceBase* depthSurface =
        depth.m_BufferPtr != nullptr ? depth.m_BufferPtr : device.GetBackBufferDepthSurface();
    RenderTexture* depthTexture = PPtr<RenderTexture>::FromInstanceID(depth.m_RenderTextureInstanceID);
    if (withTexture != 0 && withTexture != count)
    {
        ErrorStringObject("You're trying to mix color buffers from RenderTexture and from screen.", GetInstanceID());
        return;
    }
    if ((depthTexture != nullptr) != (textures[0] != nullptr))
    {
        ErrorStringObject("You're trying to mix color and depth buffers from RenderTexture and from screen.",
                          GetInstanceID());
        return;
    }
    for (int i = 0; i < count + 1; ++i)
    {
        const RenderSurfaceBase* s = i < count ? surfaces[i] : depthSurface;
        if (s != nullptr && surfaces[0] != nullptr &&
            (s->width != surfaces[0]->width || s->height != surfaces[0]->height))
        {
            ErrorStringObject("Camera.SetTargetBuffers can only accept RenderBuffers with same size.", GetInstanceID());
            return;
        }
    }
    SetTargetTextureBuffers(nullptr, count, surfaces, depthSurface, textures);
}

void Camera::OnRenderSurfaceDestroyed(RenderSurfaceBase* surface, RenderTexture* texture)
{
    const bool isTarget = texture != nullptr && GetTargetTexture() == texture;
    if (isTarget && texture->IsPersistent())
    {
        // An asset keeps its place: the camera renders to it again once it is recreated.
        m_TargetColorBuffer[0] = nullptr;
        m_TargetDepthBuffer = nullptr;
        m_TargetColorBufferCount = 1;
        return;
    }
    if (isTarget || (surface != nullptr && (surface == m_TargetColorBuffer[0] || surface == m_TargetDepthBuffer)))
    {
        SetTargetTexture(nullptr);
        ErrorStringObject("Releasing render texture that is set as Camera.targetTexture!", GetInstanceID());
    }
}

// ---- Clearing ----

uint32_t Camera::GetClearBits(bool withSkybox) const
{
    switch (m_ClearFlags)
    {
    case kCameraClearSkybox:
        // Both device layers ask for a colour clear under the skybox.
        return kGfxClearAll;
    case kCameraClearDepth:
        return kGfxClearDepthStencil;
    case kCameraClearNothing:
        return 0;
    default:
        return kGfxClearAll;
    }
}

void Camera::Clear()
{
    const uint32_t bits = GetClearBits(true);
    if (m_ClearFlags != kCameraClearNothing)
        ClearFramebuffer(bits, GetRenderRectangle(), m_BackGroundColor);
    RenderSkybox();
}

void Camera::ClearNoSkybox(bool colorOnly)
{
    uint32_t bits = GetClearBits(false);
    if (colorOnly)
        bits &= kGfxClearColor;
    if (bits == 0)
        return;
    ColorRGBAf color = m_BackGroundColor;
    if (GetActiveColorSpace() == kLinearColorSpace)
        color = GammaToLinearSpace(color);
    ClearFramebuffer(bits, GetRenderRectangle(), color);
}

void Camera::ClearFramebuffer(uint32_t bits, const Rectf& rect, const ColorRGBAf& color)
{
    GfxDevice& device = GetGfxDevice();
    RectInt viewport = RectfToRectInt(rect);
    ApplyViewportOffsetIfNeeded(device, viewport);
    device.SetScissorRect(viewport);
    const uint64_t start = GetHostClockTicks();
    GraphicsHelper::Clear(bits, color, 1.0f, 0, GetDefaultPassContext());
    device.AddClearTime(GetHostClockTicks() - start);
    device.DisableScissor();
}

void Camera::RenderSkybox()
{
    Orvane::Material* material = m_ClearFlags == kCameraClearSkybox ? GetCameraSkyboxMaterial(*this) : nullptr;
    if (material == nullptr)
        return;
    ShaderPassContext& context = GetDefaultPassContext();
    if (!ExecuteCommandBuffers(14, context))
        return;
    Skybox::RenderSkybox(material, *this);
    ExecuteCommandBuffers(15, context);
}

void ClearWithSkybox(bool clearDepth, const Camera* camera)
{
    if (camera == nullptr)
        return;
    Orvane::Material* material = GetCameraSkyboxMaterial(*camera);
    if (material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f projection;
    camera->GetSkyboxProjectionMatrix(camera->GetNear(), projection);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(camera->GetWorldToCameraMatrix());
    SetClippingPlaneShaderProps(device);
    if (clearDepth)
        GraphicsHelper::Clear(kGfxClearDepthStencil, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0,
                              GetDefaultPassContext());
    Skybox::RenderSkybox(material, *camera);
}

/*
 * Decides which depth textures a camera needs, draws them from the culled nodes into pooled
 * temporaries and publishes them to shaders. UpdateDepthTextures starts from the camera's own mode
 * bits, adds or removes some by rendering path, device and shadow use, then runs the depth pass
 * before the depth-normals pass. The camera holds each texture until the next draw of that texture
 * or CleanupDepthTextures gives it back. A false result comes from a command buffer run that
 * returned false; a texture or shader that can't be had is skipped and still counts as success.
 */
#include "Runtime/Camera/RenderLoops/CameraDepthTexture.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/DepthPass.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
enum
{
    kDepthTextureBit = 1,
    kDepthNormalsTextureBit = 2,
    // The built-in keyword number of "SOFTPARTICLES_ON".
    kKeywordSoftParticles = 25,
};

// Takes the pointer by reference and clears it, so a second release does nothing. Without a pool
// the pointer is only dropped.
void ReleaseToPool(RenderTexture*& texture)
{
    if (texture == nullptr)
        return;
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->ReleaseTempBuffer(texture);
    texture = nullptr;
}

// A replacement shader asks for the screen-space shadow depth only when one of its sub-shaders
// draws lit forward passes (those that would sample the collected shadows) or collects shadows
// itself; a replacement that only draws unlit passes never needs the main light's mask.
bool ReplacementUsesScreenSpaceShadows(const Shader* replacement)
{
    const Prismel::IntShader* runtime = replacement->GetPrismelShader();
    if (runtime == nullptr)
        return false;
    for (int s = 0; s < runtime->GetSubShaderCount(); ++s)
    {
        const Prismel::SubShader& sub = runtime->GetSubShader(s);
        for (int p = 0; p < sub.GetPassCount(); ++p)
        {
            const int mode = sub.GetPass(p)->GetLightMode();
            if (mode == Prismel::kPassForwardBase || mode == Prismel::kPassShadowCollector)
                return true;
        }
    }
    return false;
}

// Shadows are on at the quality level with a shadow distance, and the projection has no
// oblique near plane.
bool CameraCanDoShadows(const Camera& camera)
{
    QualitySettings* settings = GetQualitySettingsPtr();
    // The list is tested for being empty before GetCurrent is asked for an entry.
    if (settings == nullptr || settings->GetQualitySettings().empty() || settings->GetCurrent().shadows == 0 ||
        settings->GetShadowDistanceForRendering() <= 0.0f)
        return false;
    // An ordinary projection takes depth from z and w alone; an oblique near plane mixes x and y
    // into that row, which is what these two elements show.
    const Matrix4x4f& projection = camera.GetProjectionMatrix();
    return projection.Get(2, 0) == 0.0f && projection.Get(2, 1) == 0.0f;
}

bool SoftParticlesInQuality()
{
    QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr && !settings->GetQualitySettings().empty() && settings->GetCurrent().softParticles;
}

// Leaves the new texture bound as the render target, so callers clear and draw straight away. On
// failure it returns null before binding, and the target stays as it was.
RenderTexture* TakeTemporary(DepthBufferFormat depth, RenderTextureFormat format, const char* name)
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool == nullptr)
        return nullptr;
    RenderTexture* texture = pool->GetTempBuffer(-1, -1, depth, format, 0, kRTReadWriteLinear, 1);
    if (texture == nullptr)
        return nullptr;
    texture->SetName(name);
    // Filtering would mix neighbouring texels across an edge into a depth that belongs to neither
    // surface.
    texture->SetFilterMode(kTexFilterNearest);
    RenderTexture::SetActive(texture, 0, -1, 0);
    return texture;
}

void PublishTexture(ShaderPassContext& context, const char* name, const char* lastName, RenderTexture* texture)
{
    context.properties.SetTexture(Prismel::FastPropertyName(name), texture);
    context.properties.SetTexture(Prismel::FastPropertyName(lastName), texture);
}
} // namespace

Shader* GetCameraDepthNormalsTextureShader()
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    if (mapper == nullptr)
        return nullptr;
    Shader* shader = mapper->FindShader("Hidden/Camera-DepthNormalTexture");
    return shader != nullptr && shader->IsSupported() ? shader : nullptr;
}

bool Camera::UpdateDepthTextures(const CullResults& results)
{
    ShaderPassContext& context = GetDefaultPassContext();
    // Switched off before any return, so a setting left by an earlier camera in the shared context
    // can't reach this one.
    context.keywords.Disable(kKeywordSoftParticles);
    const bool softParticles = !GetOrthographic() && SoftParticlesInQuality();

    int mode = m_DepthTextureMode;
    const RenderingPath path = CalculateRenderingPath();
    const bool deferred = path == kRenderPathPrePass || path == kRenderPathDeferred;
    // The deferred paths get soft particles whatever the mode bits say; other paths only get them
    // further down, once the depth texture bit is known to be set.
    if (softParticles && deferred)
        context.keywords.Enable(kKeywordSoftParticles);
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (deferred && !caps.hasRenderTargetStencil)
        mode |= kDepthTextureBit;
    // Screen-space shadows are worked out from the depth texture, so it is added only when the
    // main light really casts them and a replacement shader, if any, could use them.
    if (!deferred && GetUseScreenSpaceShadows())
    {
        Shader* replacement = results.shaderReplaceData.replacementShader;
        const bool replacementAllows = replacement == nullptr || ReplacementUsesScreenSpaceShadows(replacement);
        const bool mainLightShadowed =
            results.activeLights.hasMainLight && results.activeLights.anyDirectionalCastsShadows;
        if (replacementAllows && mainLightShadowed && CameraCanDoShadows(*this))
            mode |= kDepthTextureBit;
    }
    if (deferred)
    {
        // With packed depth-stencil targets a deferred camera draws neither texture: mode 3
        // becomes 2 here and 0 below. Without them, 3 becomes 1 and only the depth texture is
        // drawn.
        if (caps.hasRenderTargetStencil)
            mode &= ~kDepthTextureBit;
        mode &= ~kDepthNormalsTextureBit;
    }

    // Nothing to draw or no means to draw it is not an error, so the camera's main render goes on.
    if (mode == 0 || !caps.supportsRenderTextureFormat[kRTFormatDepth] || !IsValidToRender() ||
        !caps.hasRenderToTexture)
        return true;
    if ((mode & kDepthTextureBit) != 0 && softParticles)
        context.keywords.Enable(kKeywordSoftParticles);
    if ((mode & kDepthTextureBit) != 0 && !RenderDepthTexture(results, context))
        return false;
    if ((mode & kDepthNormalsTextureBit) != 0 && !RenderDepthNormalsTexture(results, context))
        return false;

    // These devices lose the bound target to the temporary textures: put the camera's back.
    const GfxDeviceRenderer renderer = GetGfxDevice().GetRenderer();
    if (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x || renderer == kGfxRendererOpenGLCore)
        RenderTexture::SetActive(m_CurrentTargetTexture, 0, -1, 0);
    return true;
}

bool Camera::RenderDepthTexture(const CullResults& results, ShaderPassContext& context)
{
    // The previous texture goes back before a new one is taken, so the camera never holds two and
    // the pool may hand the same one out again.
    ReleaseToPool(m_DepthTexture);
    m_DepthTexture = TakeTemporary(kDepthFormat24, kRTFormatDepth, "Camera DepthTexture");
    if (m_DepthTexture == nullptr)
        return true;
    // Pixels that no object covers keep depth 1, the far end.
    GetGfxDevice().Clear(kGfxClearAll, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
    SetupRender(context, ExtractCameraRenderingParams(), 0);
    // No VR device draws an occlusion mesh on this host.
    if (!ExecuteCommandBuffers(0, context))
        return false;
    // The cast passes on the caller's own array, not a copy, so anything the pass changes in it is
    // seen by whoever uses the results next.
    dynamic_array<VisibleNode>& nodes = const_cast<dynamic_array<VisibleNode>&>(results.nodes);
    RenderSceneDepthPass(nodes, results.shaderReplaceData, false, context);
    // Published before the second set of command buffers runs, so those commands can already
    // sample the texture.
    PublishTexture(context, "_CameraDepthTexture", "_LastCameraDepthTexture", m_DepthTexture);
    return ExecuteCommandBuffers(1, context);
}

bool Camera::RenderDepthNormalsTexture(const CullResults& results, ShaderPassContext& context)
{
    // Looked up before the old texture is released: without a usable shader the member stays
    // untouched.
    Shader* shader = GetCameraDepthNormalsTextureShader();
    if (shader == nullptr)
        return true;
    ReleaseToPool(m_DepthNormalsTexture);
    // The result is in the ARGB32 colour; the 16-bit depth buffer only sorts surfaces while it is
    // drawn.
    m_DepthNormalsTexture = TakeTemporary(kDepthFormat16, kRTFormatARGB32, "Camera DepthNormalsTexture");
    if (m_DepthNormalsTexture == nullptr)
        return true;
    GraphicsHelper::Clear(kGfxClearAll, ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f), 1.0f, 0, context);
    SetupRender(context, ExtractCameraRenderingParams(), 0);
    if (!ExecuteCommandBuffers(2, context))
        return false;
    dynamic_array<VisibleNode>& nodes = const_cast<dynamic_array<VisibleNode>&>(results.nodes);
    // Each object's "RenderType" tag selects the subshader it is drawn with.
    RenderSceneShaderReplacement(nodes, shader, "RenderType", context);
    PublishTexture(context, "_CameraDepthNormalsTexture", "_LastCameraDepthNormalsTexture", m_DepthNormalsTexture);
    return ExecuteCommandBuffers(3, context);
}

// Call it once the camera's passes have finished sampling the textures. For a camera that drew
// neither it does nothing.
void Camera::CleanupDepthTextures()
{
    ReleaseToPool(m_DepthTexture);
    ReleaseToPool(m_DepthNormalsTexture);
}

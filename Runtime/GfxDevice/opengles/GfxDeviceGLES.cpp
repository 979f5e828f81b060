#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/ComputeGLES.h"
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinning.h"

#include "Platform/GLES/GlesContext.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "Runtime/GfxDevice/GfxRenderTargetSetup.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/BlitFramebufferGLES.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/GfxDevice/opengles/ConstantBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/ContextGLES.h"
#include "Runtime/GfxDevice/opengles/DebugGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GfxContextGLES.h"
#include "Runtime/GfxDevice/opengles/MemoryBarriersGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "Runtime/GfxDevice/opengles/VertexDeclarationGLES.h"
#include "Runtime/Graphics/LowerResBlitTexture.h"
#include "Runtime/Graphics/Mesh/GenericDynamicVBO.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/Plugins.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

GfxDeviceLevelGL g_RequestedGLLevel = kGfxLevelUninitialized;

GfxDeviceLevelGL GetGLESLevelForRenderer(GfxDeviceRenderer renderer, int selectedVersion)
{
    switch (renderer)
    {
    case kGfxRendererOpenGLES20:
        return kGfxLevelES2;
    case kGfxRendererOpenGLES3x:
        if (selectedVersion >= 2 && selectedVersion <= 5)
            return static_cast<GfxDeviceLevelGL>(selectedVersion - 1);
        return kGfxLevelES31AEP;
    case kGfxRendererOpenGLCore:
        return kGfxLevelCore45;
    default:
        return kGfxLevelUninitialized;
    }
}

GfxDeviceGLES::GfxDeviceGLES(GfxDeviceRenderer renderer)
    : GfxThreadableDevice(renderer), m_State(std::make_unique<DeviceStateGLES>()),
      m_Compute(std::make_unique<ComputeStateGLES>()),
      m_VertexDeclarations(std::make_unique<VertexDeclarationCacheGLES>()),
      m_ConstantBuffers(std::make_unique<ConstantBuffersGLES>()),
      m_BlitQuad(std::make_unique<BlitFramebufferDrawQuad>()), m_GrabQuad(std::make_unique<BlitFramebufferDrawQuad>())
{
}

GfxDeviceGLES::~GfxDeviceGLES()
{
    if (m_Inited)
    {
        ContextGLES::Acquire();
        PluginsSetGraphicsDevice(nullptr, m_Renderer, kGfxDeviceEventShutdown);
        TransformFeedbackSkinning::CleanupTransformFeedbackShaders();
        gles::UninitializeBlitFramebuffer(*m_BlitQuad, *m_Api);
        gles::UninitializeBlitFramebuffer(*m_GrabQuad, *m_Api);
        ReleaseDefaultVertexBuffers();
        m_ConstantBuffers->Clear();
        DeleteDynamicVBO();
        m_VertexDeclarations->Clear();
        m_Compute->Release();
        ReleaseBufferManagerGLES();
        if (m_BlitFramebuffer)
            m_Api->DeleteFramebuffer(m_BlitFramebuffer, 0);
        // The blit texture's record names a texture the shell owns: only the mapping goes.
        if (m_BlitRecord &&
            TextureIdMap::QueryNativeTexture(m_BlitTextureID) == reinterpret_cast<uintptr_t>(m_BlitRecord.get()))
            TextureIdMap::RemoveTexture(m_BlitTextureID);
        gles::ReleaseBuiltinSamplers(*m_State);
        if (g_DeviceStateGLES == m_State.get())
            g_DeviceStateGLES = nullptr;
        m_Context.reset();
        m_Api.reset();
        g_GraphicsCapsGLES = nullptr;
        ContextGLES::Destroy();
    }
}

bool GfxDeviceGLES::Init()
{
    return Init(GetGLESLevelForRenderer(GetRenderer(), GetRenderer() == kGfxRendererOpenGLES3x ? 3 : 0));
}

bool GfxDeviceGLES::Init(GfxDeviceLevelGL level)
{
    g_RequestedGLLevel = level;
    const int api = level == kGfxLevelES2 ? 2 : 3;
    if (!ContextGLES::Create(api) || !ContextGLES::GetDeviceContextHandle())
    {
        printf_console("OpenGL ES device: no context to render with\n");
        return false;
    }
    g_DeviceStateGLES = m_State.get();
    if (level == kGfxLevelES2)
        m_Renderer = kGfxRendererOpenGLES20;
    else if (level >= kGfxLevelES3 && level <= kGfxLevelES31AEP)
        m_Renderer = kGfxRendererOpenGLES3x;
    else if (level >= kGfxLevelCore32 && level <= kGfxLevelCore45)
        m_Renderer = kGfxRendererOpenGLCore;
    m_Api = std::make_unique<ApiGLES>();
    m_Context = std::make_unique<GfxContextGLES>();
    m_State->api = m_Api.get();
    m_State->constantBuffers = m_ConstantBuffers.get();
    m_Api->Init(*m_Context, level);
    m_Level = level;
    m_Context->MakeCurrent(*m_Api, ContextGLES::GetDeviceContextHandle());
    // Until the shell names its back buffer, the device draws into the context's own default.
    m_DefaultFramebuffer = m_Context->GetDefaultFBO();
    if (const GlesContext* platform = GlesContext::Current(); platform && platform->GetDefaultFramebuffer())
    {
        for (int i = 0; i < 2; ++i)
        {
            m_ContextBackBuffer[i] = std::make_unique<RenderSurfaceGLES>();
            m_ContextBackBuffer[i]->width = platform->GetDefaultFramebufferWidth();
            m_ContextBackBuffer[i]->height = platform->GetDefaultFramebufferHeight();
            m_ContextBackBuffer[i]->colorSurface = i == 0;
            m_ContextBackBuffer[i]->backBuffer = true;
        }
        m_DefaultColor = m_ContextBackBuffer[0].get();
        m_DefaultDepth = m_ContextBackBuffer[1].get();
    }
    m_Inited = true;
    const GraphicsCapsGLES& caps = GetGraphicsCaps().gles;
    m_Api->debug.Log("OPENGL LOG: GfxDeviceGLES::Init - CreateMasterGraphicsContext\n");
    printf_console("OPENGL LOG: Creating OpenGL%s%d.%d graphics device\n", IsGfxLevelES(level) ? " ES " : " ",
                   caps.versionMajor, caps.versionMinor);
    gles::InitCommonState(*m_State);
    gles::ResetMemoryBarriers(*m_State);
    ClearRandomWriteTargets();
    InvalidateState();
    m_GlobalDepthBiasFactor = m_GlobalDepthBiasUnits = 0.0f;
    SetRenderTargets(m_DefaultColor, m_DefaultDepth);
    PluginsSetGraphicsDevice(this, m_Renderer, kGfxDeviceEventInitialize);
    return true;
}

bool GfxDeviceGLES::HasExtension(const char* name) const
{
    return m_Inited && m_Api->QueryExtension(name);
}

void GfxDeviceGLES::BeginFrame()
{
    m_InsideFrame = true;
    m_Stats = GfxDeviceStatsGLES();
    // Last frame's back buffer is not wanted: its first use this frame discards it.
    if (m_DefaultColor)
        m_DefaultColor->loadAction = kLoadActionDontCare;
    if (m_DefaultDepth)
        m_DefaultDepth->loadAction = kLoadActionDontCare;
    SetRenderTargets(m_DefaultColor, m_DefaultDepth);
}

void GfxDeviceGLES::EndFrame()
{
    // The back buffer's depth is never read after the frame.
    if (m_Inited && GetGraphicsCaps().gles.hasInvalidateFramebuffer && m_ActiveColor == m_DefaultColor &&
        m_ActiveDepth == m_DefaultDepth && m_Api->GetFramebufferBinding(gl::kDrawFramebuffer) == m_DefaultFramebuffer)
        InvalidateAttachments(nullptr, 0, true);
    GetBufferManagerGLES().AdvanceFrame();
    m_FinishCalledThisFrame = false;
    m_InsideFrame = false;
}

void GfxDeviceGLES::PresentFrame()
{
    ContextGLES::Present(m_Stats);
}

bool GfxDeviceGLES::IsValidState()
{
    return ContextGLES::IsValid();
}

bool GfxDeviceGLES::HandleInvalidState()
{
    bool needsReset = false;
    if (!ContextGLES::HandleInvalidState(&needsReset))
        return false;
    if (needsReset)
        ReloadResources();
    InvalidateState();
    return true;
}

void GfxDeviceGLES::AcquireThreadOwnership()
{
    ContextGLES::Acquire();
}

void GfxDeviceGLES::ReleaseThreadOwnership()
{
    if (m_Inited)
        m_Api->Submit(gl::kSubmitFlush);
    ContextGLES::Release();
}

void GfxDeviceGLES::SetActiveContext(void* context)
{
    if (!m_Inited)
        return;
    m_Context->MakeCurrent(*m_Api, context);
    gles::Invalidate(*m_Context, *m_State);
    ProcessPendingMipGens();
    ForgetFramebufferBindings();
    m_DefaultFramebuffer = m_Context->GetDefaultFBO();
    m_Context->GetFramebuffer().ProcessInvalidatedRenderSurfaces(*m_Api, m_DefaultFramebuffer);
    m_FramebufferDirty = true;
    // The device's active setup never holds a destroyed surface (its destruction switched away).
    FallbackToValidFramebufferState(true);
}

RenderTextureFormat GfxDeviceGLES::GetDefaultRTFormat() const
{
    return static_cast<RenderTextureFormat>(GetGraphicsCaps().gles.defaultRenderTextureFormat);
}

RenderTextureFormat GfxDeviceGLES::GetDefaultHDRRTFormat() const
{
    return GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatARGBHalf] ? kRTFormatARGBHalf : GetDefaultRTFormat();
}

void GfxDeviceGLES::SetAntiAliasFlag(bool enable)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!m_Inited || !caps.gles.isDesktopGL || !caps.hasMultiSample)
        return;
    if (enable)
        m_Api->Enable(gl::kMultisample);
    else
        m_Api->Disable(gl::kMultisample);
}

int GfxDeviceGLES::GetCurrentTargetAA() const
{
    return m_ActiveColor ? m_ActiveColor->samples : 1;
}

void GfxDeviceGLES::FinishRendering()
{
    m_Api->glFinish();
}

bool GfxDeviceGLES::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba)
{
    if (width <= 0 || height <= 0 || !rgba)
        return false;
    while (m_Api->glGetError() != GL_NO_ERROR)
    {
    }
    m_Api->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    m_Api->glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return m_Api->glGetError() == GL_NO_ERROR;
}

void GfxDeviceGLES::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil)
{
    if (!m_Inited)
        return;
    // A clear of the whole target replaces the clear a discard would make first.
    const int32_t* viewport = m_State->viewport;
    if (GetGraphicsCaps().gles.discardByClearing && m_FramebufferDirty && m_ActiveColor && viewport[0] == 0 &&
        viewport[1] == 0 && viewport[2] == m_ActiveColor->width && viewport[3] == m_ActiveColor->height)
    {
        if (clearFlags & kGfxClearColor)
            m_ActiveColor->loadAction = kLoadActionLoad;
        if (m_ActiveDepth && (clearFlags & kGfxClearDepth))
            m_ActiveDepth->loadAction = kLoadActionLoad;
    }
    PrepareFramebuffer();
    const bool hasDepth = !m_ActiveDepth || !m_ActiveDepth->dummy;
    ClearCurrentFramebuffer((clearFlags & kGfxClearColor) && !(m_ActiveColor && m_ActiveColor->dummy),
                            (clearFlags & kGfxClearDepth) && hasDepth, (clearFlags & kGfxClearStencil) && hasDepth,
                            color, depth, stencil);
}

void GfxDeviceGLES::ClearCurrentFramebuffer(bool clearColor, bool clearDepth, bool clearStencil,
                                            const ColorRGBAf& color, float depth, int stencil)
{
    uint32_t mask = 0;
    if (clearColor)
    {
        // The clear writes every channel: the current blend state's variant with the full mask.
        GfxBlendState blend = m_State->blendState->sourceState;
        blend.renderTargetWriteMask = 15;
        SetBlendState(gles::CreateBlendState(*m_State, blend));
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (clearDepth)
    {
        GfxDepthState write = m_State->depthState->sourceState;
        write.depthWrite = 1;
        SetDepthState(gles::CreateDepthState(*m_State, write));
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearStencil)
    {
        GfxStencilState write = m_State->stencilState->sourceState;
        write.writeMask = 0xFF;
        SetStencilState(gles::CreateStencilState(*m_State, write), m_State->stencilRef);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    m_Api->Clear(mask, color, depth, stencil);
}

void GfxDeviceGLES::ReloadResources()
{
    if (!m_Inited)
        return;
    // The pooled GL names died with the context: forget them without deleting.
    GetBufferManagerGLES().InvalidateAll();
    TransformFeedbackSkinning::CleanupTransformFeedbackShaders();
    DeleteDynamicVBO();
    GetDynamicVBO();
    CommonReloadResources(kReloadReleaseRenderTextures | kReloadShaders | kReloadTextures);
    m_Context->Invalidate(*m_Api);
    InvalidateState();
}

std::unique_ptr<DynamicVBO> GfxDeviceGLES::CreateDynamicVBO()
{
    if (g_GraphicsCapsGLES && g_GraphicsCapsGLES->useCircularDynamicVBO)
        return std::make_unique<GenericDynamicVBO>(*this, kGfxBufferModeCircular, 1024 * 1024, 64 * 1024);
    return std::make_unique<GenericDynamicVBO>(*this, kGfxBufferModeDynamic, 0, 0);
}

void GfxDeviceGLES::InvalidateState()
{
    if (!m_Inited)
        return;
    m_State->transformDirty |= DeviceStateGLES::kTransformAll;
    gles::Invalidate(*m_Context, *m_State);
    ApplyFrontFace();
    ForgetFramebufferBindings();
}

void GfxDeviceGLES::ForgetFramebufferBindings()
{
    m_AppliedRectsValid = false;
    if (!m_Inited)
        return;
    for (uint32_t& binding : m_Api->framebufferBinding)
        binding = gl::kInvalidName;
}

// ---- Surfaces ----

RenderSurfaceBase* GfxDeviceGLES::CreateExternalSurface(RenderSurfaceBase* existing, bool isColor, uint32_t texture,
                                                        uint32_t renderbuffer, uint32_t format,
                                                        const RenderSurfaceDesc& desc)
{
    RenderSurfaceGLES* surface = existing ? static_cast<RenderSurfaceGLES*>(existing) : new RenderSurfaceGLES();
    surface->width = desc.width;
    surface->height = desc.height;
    surface->samples = std::max(desc.samples, 1);
    surface->colorSurface = isColor;
    surface->dummy = texture == 0 && renderbuffer == 0;
    surface->texture = texture;
    surface->renderbuffer = renderbuffer;
    surface->format = format;
    return surface;
}

RenderSurfaceBase* GfxDeviceGLES::CreateDummySurface(RenderSurfaceBase* existing, bool isColor,
                                                     const RenderSurfaceDesc& desc)
{
    return CreateExternalSurface(existing, isColor, 0, 0, 0, desc);
}

void GfxDeviceGLES::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    if (!surface)
        return;
    m_Registered.erase(std::remove_if(m_Registered.begin(), m_Registered.end(),
                                      [&](const Registration& r) { return r.color == surface || r.depth == surface; }),
                       m_Registered.end());
    if (m_DefaultColor == surface || m_DefaultDepth == surface)
    {
        m_DefaultColor = m_DefaultDepth = nullptr;
        m_DefaultFramebuffer = 0;
    }
    bool active = m_ActiveDepth == surface;
    for (int i = 0; i < m_ActiveColorCount; ++i)
        active = active || m_ActiveColors[i] == surface;
    if (active)
    {
        m_ActiveColor = m_ActiveDepth = nullptr;
        for (RenderSurfaceBase*& color : m_ActiveColors)
            color = nullptr;
        m_ActiveColorCount = 0;
    }
    m_PendingMipGens.erase(std::remove(m_PendingMipGens.begin(), m_PendingMipGens.end(), surface),
                           m_PendingMipGens.end());
    delete surface;
}

void GfxDeviceGLES::RegisterExternalFBO(const RenderSurfaceBase* color, const RenderSurfaceBase* depth,
                                        uint32_t framebuffer)
{
    for (Registration& r : m_Registered)
    {
        if (r.color == color && r.depth == depth)
        {
            r.framebuffer = framebuffer;
            return;
        }
    }
    m_Registered.push_back({color, depth, framebuffer});
}

uint32_t GfxDeviceGLES::FramebufferFor(const RenderSurfaceBase* color, const RenderSurfaceBase* depth) const
{
    for (const Registration& r : m_Registered)
        if (r.color == color && r.depth == depth)
            return r.framebuffer;
    return 0;
}

void GfxDeviceGLES::UpdateDefaultFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer)
{
    if (m_DefaultColor)
        m_DefaultColor->backBuffer = false;
    m_DefaultColor = color;
    m_DefaultDepth = depth;
    m_DefaultFramebuffer = framebuffer;
    if (color)
        color->backBuffer = true;
}

void GfxDeviceGLES::SetRenderTargets(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    SetRenderTargets(&color, color ? 1 : 0, depth, 0, -1);
}

void GfxDeviceGLES::SetRenderTargets(const GfxRenderTargetSetup& setup)
{
    const int count =
        std::clamp(static_cast<int>(setup.colorCount), 0, static_cast<int>(GfxRenderTargetSetup::kMaxColor));
    const bool force = (setup.flags & GfxRenderTargetSetup::kFlagForceActivate) != 0;
    // The same surfaces: the shell's surfaces carry no GL names, so names cannot tell them apart.
    const bool same = count == m_ActiveColorCount && std::equal(setup.color, setup.color + count, m_ActiveColors) &&
                      setup.depth == m_ActiveDepth && setup.mipLevel == m_ActiveMipLevel &&
                      setup.cubeFace == m_ActiveCubeFace;
    if (same && !force)
        return;
    ++m_Stats.renderTargetChanges;
    if (count > 0 && setup.color[0] && setup.colorLoadAction[0] == kLoadActionDontCare)
        setup.color[0]->loadAction = kLoadActionDontCare;
    if (setup.depth && setup.depthLoadAction == kLoadActionDontCare)
        setup.depth->loadAction = kLoadActionDontCare;
    SetRenderTargets(setup.color, count, setup.depth, setup.mipLevel, setup.cubeFace);
}

void GfxDeviceGLES::SetRenderTargets(RenderSurfaceBase* const* colors, int count, RenderSurfaceBase* depth,
                                     int mipLevel, int cubeFace)
{
    count = std::clamp(colors ? count : 0, 0, 8);
    InvalidateRequestedAttachments();
    // Mips of the targets rendered so far are made once rendering to them has ended.
    ProcessPendingMipGens();
    for (int i = 0; i < 8; ++i)
        m_ActiveColors[i] = i < count ? colors[i] : nullptr;
    m_ActiveColorCount = count;
    m_ActiveColor = m_ActiveColors[0];
    m_ActiveDepth = depth;
    m_ActiveMipLevel = mipLevel;
    m_ActiveCubeFace = cubeFace;
    m_FramebufferDirty = true;
    BindActiveFramebuffer();
    int width = m_ActiveColor ? m_ActiveColor->width : depth ? depth->width : 0;
    int height = m_ActiveColor ? m_ActiveColor->height : depth ? depth->height : 0;
    if (mipLevel > 0)
    {
        width = std::max(width >> mipLevel, 1);
        height = std::max(height >> mipLevel, 1);
    }
    SetViewport(RectInt(0, 0, width, height));
    // The scissor rectangle covers the new target too (sent when the target is first used);
    // whether it tests stays as it was.
    const int32_t whole[4] = {0, 0, width, height};
    std::copy(whole, whole + 4, m_State->scissor);
    if (GetGraphicsCaps().gles.targetDependentSRGBWrite)
    {
        // Linear: no colour surface asks for sRGB and colour 0 is not the back buffer.
        bool linear = !(m_ActiveColor && m_ActiveColor->backBuffer);
        for (int i = 0; i < m_ActiveColorCount; ++i)
            linear = linear && !(m_ActiveColors[i] && (m_ActiveColors[i]->flags & kSurfaceSRGB));
        m_State->targetIsLinear = linear ? 1 : 0;
        ApplySRGBWrite();
    }
}

bool GfxDeviceGLES::ActiveUsesRenderTextures() const
{
    for (int i = 0; i < m_ActiveColorCount; ++i)
        if (m_ActiveColors[i] && static_cast<const RenderSurfaceGLES*>(m_ActiveColors[i])->ownsStorage)
            return true;
    return m_ActiveDepth && static_cast<const RenderSurfaceGLES*>(m_ActiveDepth)->ownsStorage;
}

uint32_t GfxDeviceGLES::ActiveFramebufferName()
{
    if (ActiveUsesRenderTextures())
        return GetFramebufferName(m_ActiveColors, m_ActiveColorCount, m_ActiveDepth, m_ActiveMipLevel,
                                  m_ActiveCubeFace);
    // The shell's surfaces render through the framebuffers it registered.
    if (m_ActiveColor == m_DefaultColor && m_ActiveDepth == m_DefaultDepth)
        return m_DefaultFramebuffer;
    return FramebufferFor(m_ActiveColor, m_ActiveDepth);
}

void GfxDeviceGLES::BindActiveFramebuffer()
{
    if (!m_Inited)
        return;
    // The call layer skips the bind when it already has it.
    m_Api->BindFramebuffer(gl::kDrawFramebuffer, ActiveFramebufferName());
}

void GfxDeviceGLES::PrepareFramebuffer()
{
    if (!m_Inited)
        return;
    BindActiveFramebuffer();
    if (!m_FramebufferDirty)
        return;
    m_FramebufferDirty = false;
    if (m_State->scissorEnabled &&
        !(m_AppliedRectsValid && std::equal(m_State->scissor, m_State->scissor + 4, m_AppliedScissor)))
    {
        m_Api->glScissor(m_State->scissor[0], m_State->scissor[1], m_State->scissor[2], m_State->scissor[3]);
        std::copy(m_State->scissor, m_State->scissor + 4, m_AppliedScissor);
    }
    bool discardColor = false;
    for (int i = 0; i < m_ActiveColorCount; ++i)
    {
        RenderSurfaceBase* surface = m_ActiveColors[i];
        if (!surface)
            continue;
        if (i == 0)
            discardColor = surface->loadAction == kLoadActionDontCare;
        surface->loadAction = kLoadActionLoad;
        if ((surface->flags & kSurfaceHasMips) && (surface->flags & kSurfaceAutoGenerateMips) &&
            std::find(m_PendingMipGens.begin(), m_PendingMipGens.end(), surface) == m_PendingMipGens.end())
            m_PendingMipGens.push_back(surface);
    }
    bool discardDepth = false;
    if (m_ActiveDepth)
    {
        discardDepth = m_ActiveDepth->loadAction == kLoadActionDontCare;
        m_ActiveDepth->loadAction = kLoadActionLoad;
    }
    if (GetGraphicsCaps().gles.discardByInvalidation)
    {
        bool flags[8] = {discardColor};
        InvalidateAttachments(flags, 1, discardDepth);
    }
    // Tile-based GPUs would reload old contents nobody wants: clearing is cheaper.
    if (GetGraphicsCaps().gles.discardByClearing && (discardColor || discardDepth))
        ClearCurrentFramebuffer(discardColor && !m_ActiveColor->dummy, discardDepth && !m_ActiveDepth->dummy,
                                discardDepth && !m_ActiveDepth->dummy, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
}

void GfxDeviceGLES::InvalidateAttachments(const bool* colorFlags, int colorCount, bool depth)
{
    if (!GetGraphicsCaps().gles.hasInvalidateFramebuffer)
        return;
    const bool window = m_Api->GetFramebufferBinding(gl::kDrawFramebuffer) == 0;
    uint32_t attachments[10];
    int count = 0;
    for (int i = 0; i < colorCount && i < 8; ++i)
        if (colorFlags[i])
            attachments[count++] = window ? GL_COLOR : GL_COLOR_ATTACHMENT0 + i;
    if (depth && !window)
    {
        attachments[count++] = GL_DEPTH_ATTACHMENT;
        attachments[count++] = GL_STENCIL_ATTACHMENT;
    }
    else if (depth && m_ActiveDepth && !m_ActiveDepth->dummy)
    {
        const int format = SurfaceTexFormat(m_ActiveDepth);
        if (m_Api->translate.GetFormatDesc(static_cast<gl::TexFormat>(format)).flags & gl::kTexFormatFlagDepth)
        {
            attachments[count++] = GL_DEPTH;
            attachments[count++] = GL_STENCIL;
        }
    }
    if (count > 0)
        m_Api->glInvalidateFramebuffer(GL_FRAMEBUFFER, count, attachments);
}

void GfxDeviceGLES::InvalidateRequestedAttachments()
{
    if (!m_Inited)
        return;
    bool flags[8] = {};
    bool any = false;
    for (int i = 0; i < m_ActiveColorCount; ++i)
    {
        if (m_ActiveColors[i] && m_ActiveColors[i]->discardRequested)
        {
            flags[i] = any = true;
            m_ActiveColors[i]->discardRequested = false;
        }
    }
    bool depth = false;
    if (m_ActiveDepth && m_ActiveDepth->discardRequested)
    {
        depth = any = true;
        m_ActiveDepth->discardRequested = false;
    }
    if (any)
        InvalidateAttachments(flags, m_ActiveColorCount, depth);
}

void GfxDeviceGLES::ProcessPendingMipGens()
{
    for (RenderSurfaceBase* surface : m_PendingMipGens)
    {
        const RenderSurfaceGLES* gles = static_cast<const RenderSurfaceGLES*>(surface);
        if (gles->texture)
            m_Api->GenerateMipmap(gles->texture, surface->dimension);
    }
    m_PendingMipGens.clear();
}

void GfxDeviceGLES::BlitToBackbuffer(RenderSurfaceBase* source, RenderSurfaceBase* destColor,
                                     RenderSurfaceBase* destDepth)
{
    const RenderSurfaceGLES* src = static_cast<const RenderSurfaceGLES*>(source);
    if (!src || !destColor || (src->texture == 0 && src->renderbuffer == 0))
        return;
    // The blit texture samples the source: its identifier maps to a record naming the
    // source's GL texture.
    if (ScreenManager* screen = GetScreenManagerPtr(); screen && src->texture)
    {
        LowerResBlitTexture* blit = screen->GetBlitTexture();
        if (!m_BlitRecord)
            m_BlitRecord = std::make_unique<GLESTexture>();
        m_BlitRecord->texture = src->texture;
        m_BlitTextureID = blit->GetTextureID();
        blit->UpdateFromNative(GetRenderer() == kGfxRendererOpenGLES20 ? 2 : 3,
                               reinterpret_cast<uintptr_t>(m_BlitRecord.get()), src->width, src->height);
    }
    SetRenderTargets(destColor, destDepth);
    Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    if (src->texture && GetBlitFramebuffer())
    {
        // The shell's texture has no mips and may carry any sampling: a scaled copy filters linearly.
        gles::SetTexture(*m_State, 0, kTexDim2D, src->texture, kSamplerNone);
        m_Api->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        m_Api->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        m_Api->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        m_Api->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gles::BlitFramebuffer(*m_BlitQuad, *this, src->texture);
        return;
    }
    if (!m_Api->glBlitFramebuffer)
    {
        static bool logged = false;
        if (!logged)
            printf_console("OpenGL ES device: the driver cannot blit framebuffers; the back buffer stays cleared\n");
        logged = true;
        return;
    }
    if (m_BlitFramebuffer == 0)
        m_BlitFramebuffer = m_Api->CreateFramebuffer();
    const uint32_t destination = m_Api->GetFramebufferBinding(gl::kDrawFramebuffer);
    // Separate read and draw bindings even at the ES 2 level (the drivers that blit have them);
    // the call layer's idea of the bindings is refreshed afterwards.
    m_Api->glBindFramebuffer(GL_READ_FRAMEBUFFER, m_BlitFramebuffer);
    m_Api->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, destination);
    if (src->texture)
        m_Api->glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, src->texture, 0);
    else
        m_Api->glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, src->renderbuffer);
    m_Api->glBlitFramebuffer(0, 0, src->width, src->height, 0, 0, destColor->width, destColor->height,
                             GL_COLOR_BUFFER_BIT, GL_LINEAR);
    // The source may be deleted before the next blit: the attachment must not keep it.
    if (src->texture)
        m_Api->glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    else
        m_Api->glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    m_Api->glBindFramebuffer(GL_READ_FRAMEBUFFER, destination);
    ForgetFramebufferBindings();
}

BlitFramebufferDrawQuad* GfxDeviceGLES::GetBlitFramebuffer()
{
    if (!m_Inited || !gles::InitializeBlitFramebuffer(*m_BlitQuad, *this, BlitFramebufferDrawQuad::kAlphaOne,
                                                      BlitFramebufferDrawQuad::kConversionNone))
        return nullptr;
    return m_BlitQuad.get();
}

std::unique_ptr<GfxDeviceGLES> CreateGLESGfxDevice(GfxDeviceRenderer renderer)
{
    const GfxDeviceLevelGL level = GetGLESLevelForRenderer(renderer, OrvaneGetSelectedGLESVersion());
    if (level == kGfxLevelUninitialized)
        return nullptr;
    auto device = std::make_unique<GfxDeviceGLES>(renderer);
    if (!device->Init(level))
        return nullptr;
    return device;
}

GfxDeviceGLES* GetRealGfxDeviceGLES()
{
    GfxDevice* device = GetUncheckedRealGfxDevice();
    if (!device)
        return nullptr;
    const GfxDeviceRenderer renderer = device->GetRenderer();
    if (renderer != kGfxRendererOpenGLES20 && renderer != kGfxRendererOpenGLES3x && renderer != kGfxRendererOpenGLCore)
        return nullptr;
    return static_cast<GfxDeviceGLES*>(device);
}

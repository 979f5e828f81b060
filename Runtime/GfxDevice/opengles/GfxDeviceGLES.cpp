/*
 * Drives rendering through OpenGL ES or desktop OpenGL: it brings up a context, tracks the active
 * render targets, and clears, discards and copies them. Init builds the call layer and the
 * per-context object, and until it succeeds most methods return early or fall back to a setup kept
 * without a context. Choosing targets is split in two: SetRenderTargets records the setup and
 * binds its framebuffer, while PrepareFramebuffer applies load actions on the first use after the
 * switch. Load actions, discard requests and pending mip generation live on or beside the
 * surfaces, so the order of switch, use and next switch matters. Cached GL state has to be
 * invalidated whenever the context changes or GL is called around the call layer.
 */
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/ComputeGLES.h"
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinning.h"

#include "Platform/GLES/GlesContext.h"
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
#include "Runtime/Graphics/DisplayHost.h"
#include "Runtime/Graphics/LowerResBlitTexture.h"
#include "Runtime/Graphics/Mesh/GenericDynamicVBO.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/Plugins.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

// Written at the start of Init, before the context is created, so it holds the requested level
// even when Init fails.
GfxDeviceLevelGL g_RequestedGLLevel = kGfxLevelUninitialized;

// The selected version counts only for the ES 3.x renderer. Values 2 to 5 become the level one
// lower by number, so 3 gives the level whose value is 2; this relies on the numeric order of
// GfxDeviceLevelGL. Any other value gives ES 3.1 AEP. An unknown renderer gives
// kGfxLevelUninitialized, which CreateGLESGfxDevice treats as failure.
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

// Makes only the objects that exist without a context. The call layer and the context object stay
// null until Init, which is why other methods test m_Inited or m_Context before using them.
GfxDeviceGLES::GfxDeviceGLES(GfxDeviceRenderer renderer)
    : GfxThreadableDevice(renderer), m_State(std::make_unique<DeviceStateGLES>()),
      m_Compute(std::make_unique<ComputeStateGLES>()),
      m_VertexDeclarations(std::make_unique<VertexDeclarationCacheGLES>()),
      m_ConstantBuffers(std::make_unique<ConstantBuffersGLES>()),
      m_BlitQuad(std::make_unique<BlitFramebufferDrawQuad>())
{
}

namespace
{
// Until the shell describes its back buffer, a context's own default framebuffer is it.
void DescribeContextBackBuffer(GfxFramebufferGLES& framebuffers)
{
    const GlesContext* platform = GlesContext::Current();
    // A non-zero width means the back buffer has already been described, so a size set earlier is
    // not overwritten. If the platform's default framebuffer name is zero, the sizes are left as
    // they are.
    if (!platform || !platform->GetDefaultFramebuffer() || framebuffers.GetBackBufferColorSurface()->width != 0)
        return;
    for (RenderSurfaceBase* surface : {static_cast<RenderSurfaceBase*>(framebuffers.GetBackBufferColorSurface()),
                                       static_cast<RenderSurfaceBase*>(framebuffers.GetBackBufferDepthSurface())})
    {
        surface->width = platform->GetDefaultFramebufferWidth();
        surface->height = platform->GetDefaultFramebufferHeight();
    }
}
} // namespace

// Does nothing for a device whose Init failed. Otherwise the context is acquired first, because
// the releases below delete GL objects and need it current, and it is destroyed last. Plugins hear
// of the shutdown while the call layer and context object still exist.
GfxDeviceGLES::~GfxDeviceGLES()
{
    if (m_Inited)
    {
        ContextGLES::Acquire();
        PluginsSetGraphicsDevice(nullptr, m_Renderer, kGfxDeviceEventShutdown);
        TransformFeedbackSkinning::CleanupTransformFeedbackShaders();
        gles::UninitializeBlitFramebuffer(*m_BlitQuad, *m_Api);
        m_Context->ReleaseBlitQuads(*m_Api);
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
        // The samplers are released while the state still has its call layer. The global state
        // pointer is cleared only if it is this device's, so a device that has since installed its
        // own state keeps it.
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
    // Passes version 3 for the ES 3.x renderer, which GetGLESLevelForRenderer turns into the level
    // with value 2; the other renderers ignore the number.
    return Init(GetGLESLevelForRenderer(GetRenderer(), GetRenderer() == kGfxRendererOpenGLES3x ? 3 : 0));
}

bool GfxDeviceGLES::Init(GfxDeviceLevelGL level)
{
    g_RequestedGLLevel = level;
    const int api = level == kGfxLevelES2 ? 2 : 3;
    // Failing here leaves m_Inited false and the call layer unset, so the destructor skips its
    // whole GL teardown.
    if (!ContextGLES::Create(api) || !ContextGLES::GetDeviceContextHandle())
    {
        printf_console("OpenGL ES device: no context to render with\n");
        return false;
    }
    g_DeviceStateGLES = m_State.get();
    // The renderer follows the level actually requested, which may differ from the one given to
    // the constructor. A level outside these ranges leaves it unchanged.
    if (level == kGfxLevelES2)
        m_Renderer = kGfxRendererOpenGLES20;
    else if (level >= kGfxLevelES3 && level <= kGfxLevelES31AEP)
        m_Renderer = kGfxRendererOpenGLES3x;
    else if (level >= kGfxLevelCore32 && level <= kGfxLevelCore45)
        m_Renderer = kGfxRendererOpenGLCore;
    m_Api = std::make_unique<ApiGLES>();
    m_Context = std::make_unique<GfxContextGLES>();
    // The state holds plain pointers to objects the device owns, so they must be set before
    // anything below uses the state.
    m_State->api = m_Api.get();
    m_State->constantBuffers = m_ConstantBuffers.get();
    m_Api->Init(*m_Context, level);
    m_Level = level;
    m_Context->MakeCurrent(*m_Api, ContextGLES::GetDeviceContextHandle());
    DescribeContextBackBuffer(m_Context->GetFramebuffer());
    // Set before the calls below because InvalidateState returns early without it, and
    // SetRenderTargets would record the back buffer but not bind it.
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
    SetRenderTargets(GetDefaultColorSurface(), GetDefaultDepthSurface());
    // Plugins are told last, when the state has been reset and the back buffer is bound, so they
    // can use the device from the callback.
    PluginsSetGraphicsDevice(this, m_Renderer, kGfxDeviceEventInitialize);
    return true;
}

bool GfxDeviceGLES::HasExtension(const char* name) const
{
    // The m_Inited test comes first because m_Api is null before Init.
    return m_Inited && m_Api->QueryExtension(name);
}

// The statistics restart here and not in EndFrame, because PresentFrame still hands them on after
// the frame has ended.
void GfxDeviceGLES::BeginFrame()
{
    m_InsideFrame = true;
    m_Stats = GfxDeviceStatsGLES();
    // Last frame's back buffer is not wanted: its first use this frame discards it.
    RenderSurfaceBase* color = GetDefaultColorSurface();
    RenderSurfaceBase* depth = GetDefaultDepthSurface();
    if (color)
        color->loadAction = kLoadActionDontCare;
    if (depth)
        depth->loadAction = kLoadActionDontCare;
    // This overload has no check for unchanged targets, so the back buffer is activated again even
    // if it is still the active setup. The load actions set above are then consumed by the first
    // PrepareFramebuffer.
    SetRenderTargets(color, depth);
}

// Depth is discarded only while the default framebuffer is really the one bound for drawing;
// otherwise the call would hit another target. The null colour flags are not read, because the
// colour count passed with them is 0.
void GfxDeviceGLES::EndFrame()
{
    // The back buffer's depth is never read after the frame.
    if (m_Inited && GetGraphicsCaps().gles.hasInvalidateFramebuffer && !ActiveUsesRenderTextures() &&
        m_Api->GetFramebufferBinding(gl::kDrawFramebuffer) == DefaultFramebufferName())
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

// Returns false without touching anything if the context could not be brought back. A context that
// needs a reset also gets its resources rebuilt, but the cached state is dropped in both cases,
// since it may no longer match what GL holds.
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
    // The flush has to come before the release: afterwards this thread no longer holds the context
    // through which its commands were issued.
    if (m_Inited)
        m_Api->Submit(gl::kSubmitFlush);
    ContextGLES::Release();
}

void GfxDeviceGLES::SetActiveContext(void* context)
{
    if (!m_Inited)
        return;
    m_Context->MakeCurrent(*m_Api, context);
    // The cached state describes the context that was current before, so it is dropped right after
    // the switch. Without this, a setting that looks unchanged could be left unsent in the new
    // context.
    gles::Invalidate(*m_Context, *m_State);
    ProcessPendingMipGens();
    ForgetFramebufferBindings();
    GfxFramebufferGLES& framebuffers = m_Context->GetFramebuffer();
    DescribeContextBackBuffer(framebuffers);
    // The context's own setup comes back (a fresh context's is the back buffer), applied anew.
    framebuffers.ActiveContextChanged(*m_Api, nullptr, nullptr);
    FallbackToValidFramebufferState();
}

RenderTextureFormat GfxDeviceGLES::GetDefaultRTFormat() const
{
    return static_cast<RenderTextureFormat>(GetGraphicsCaps().gles.defaultRenderTextureFormat);
}

RenderTextureFormat GfxDeviceGLES::GetDefaultHDRRTFormat() const
{
    // Half-float ARGB if the driver can render to it, else the same format as for ordinary
    // targets.
    return GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatARGBHalf] ? kRTFormatARGBHalf : GetDefaultRTFormat();
}

// The switch exists only on desktop GL with multisampling; elsewhere the call is ignored.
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
    // A setup without a colour surface counts as one sample, even if its depth surface has more.
    return ActiveSetup().color[0] ? ActiveSetup().color[0]->samples : 1;
}

void GfxDeviceGLES::FinishRendering()
{
    m_Api->glFinish();
}

// Reads from whichever framebuffer is bound for reading; it neither binds nor prepares one. The
// buffer must hold width * height * 4 bytes, so a 100x50 area needs 20000.
bool GfxDeviceGLES::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba)
{
    if (width <= 0 || height <= 0 || !rgba)
        return false;
    // Errors left by earlier calls are drained first, so that the check at the end reports on this
    // read alone.
    while (m_Api->glGetError() != GL_NO_ERROR)
    {
    }
    // Rows are written without padding. With an alignment of 8, a 3-pixel row of 12 bytes would be
    // padded to 16 and later rows would land in the wrong place.
    m_Api->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    m_Api->glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return m_Api->glGetError() == GL_NO_ERROR;
}

void GfxDeviceGLES::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil)
{
    if (!m_Inited)
        return;
    // A clear of the whole target replaces the clear a discard would make first, whichever
    // buffers it clears: what it leaves is undefined after a discard either way.
    const int32_t* viewport = m_State->viewport;
    if (GetGraphicsCaps().gles.discardByClearing && m_Context->GetFramebuffer().IsDirty() && ActiveSetup().color[0] &&
        viewport[0] == 0 && viewport[1] == 0 && viewport[2] == ActiveSetup().color[0]->width &&
        viewport[3] == ActiveSetup().color[0]->height)
    {
        // Must happen before PrepareFramebuffer, which would otherwise see the discard and clear
        // once itself before the clear below. With a 1920x1080 target, a viewport of 0, 0, 1920,
        // 1080 qualifies; one of 960x1080 does not, and the discard stays in force.
        ActiveSetup().color[0]->loadAction = kLoadActionLoad;
        if (ActiveSetup().depth)
            ActiveSetup().depth->loadAction = kLoadActionLoad;
    }
    PrepareFramebuffer();
    const RenderSurfaceBase* depthSurface = ActiveSetup().depth;
    // A missing depth surface counts as having depth; only a dummy one rules it out.
    const bool hasDepth = !depthSurface || !depthSurface->dummy;
    // Stencil only where the depth surface has some: the window's, or a depth-stencil format.
    const bool hasStencil = hasDepth && (!depthSurface || depthSurface->backBuffer ||
                                         gl::IsFormatDepthStencil(m_Api->translate.GetFormatDesc(
                                             static_cast<gl::TexFormat>(SurfaceTexFormat(depthSurface)))));
    ClearCurrentFramebuffer((clearFlags & kGfxClearColor) && !(ActiveSetup().color[0] && ActiveSetup().color[0]->dummy),
                            (clearFlags & kGfxClearDepth) && hasDepth, (clearFlags & kGfxClearStencil) && hasStencil,
                            color, depth, stencil);
}

// Clears whatever is bound, without preparing it, so PrepareFramebuffer can call it without
// calling itself again. GL applies the write masks to clears as well, so each buffer's mask is
// opened first. The changed blend, depth and stencil states stay set afterwards; a following draw
// has to set its own.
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
        // Coverage-sampled antialiasing keeps its coverage in a buffer of its own.
        if (GetGraphicsCaps().gles.hasNVCoverageSample)
            mask |= GL_COVERAGE_BUFFER_BIT_NV;
    }
    if (clearDepth)
    {
        // Copies the current depth state and changes only the write flag, because a clear with
        // depth writes off would leave the buffer untouched.
        GfxDepthState write = m_State->depthState->sourceState;
        write.depthWrite = 1;
        SetDepthState(gles::CreateDepthState(*m_State, write));
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearStencil)
    {
        // All eight stencil bits are made writable, since the clear changes only the bits in the
        // mask. The reference value is passed on unchanged.
        GfxStencilState write = m_State->stencilState->sourceState;
        write.writeMask = 0xFF;
        SetStencilState(gles::CreateStencilState(*m_State, write), m_State->stencilRef);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    m_Api->Clear(mask, color, depth, stencil);
}

// Rebuilds what was lost with the old GL context. The order is the point: modules release first,
// then old names are forgotten, then shaders and textures are reloaded, and only after the cached
// state has been invalidated may modules create resources again.
void GfxDeviceGLES::ReloadResources()
{
    if (!m_Inited)
        return;
    // The modules let go of what they made on the lost context before its names are forgotten.
    CleanupGfxDeviceResourcesCallbacks().Invoke();
    // The pooled GL names died with the context: forget them without deleting.
    GetBufferManagerGLES().InvalidateAll();
    TransformFeedbackSkinning::CleanupTransformFeedbackShaders();
    ResetDynamicResources();
    GetDynamicVBO();
    CommonReloadResources(kReloadReleaseRenderTextures | kReloadShaders | kReloadTextures);
    // Framebuffers and blit programs died with the context too: made anew on their next use.
    m_Context->ForgetFramebuffers();
    *m_BlitQuad = BlitFramebufferDrawQuad();
    m_Context->Invalidate(*m_Api);
    InvalidateState();
    // The device is whole again: the modules make their resources anew.
    InitializeGfxDeviceResourcesCallbacks().Invoke();
}

std::unique_ptr<DynamicVBO> GfxDeviceGLES::CreateDynamicVBO()
{
    // The capabilities pointer is null when no device is initialised, and the dynamic mode is used
    // then. The circular mode is given 1048576 and 65536 as its sizes.
    if (g_GraphicsCapsGLES && g_GraphicsCapsGLES->useCircularDynamicVBO)
        return std::make_unique<GenericDynamicVBO>(*this, kGfxBufferModeCircular, 1024 * 1024, 64 * 1024);
    return std::make_unique<GenericDynamicVBO>(*this, kGfxBufferModeDynamic, 0, 0);
}

// Makes the device assume nothing about what GL currently holds: transforms are marked dirty, the
// cached state is dropped, the front face is applied again and the framebuffer bindings are
// forgotten.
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
    if (!m_Inited)
        return;
    m_Context->GetFramebuffer().ForgetAppliedRects();
    // No real framebuffer has this name, so a recorded binding cannot be mistaken for the one
    // wanted next. The applied viewport and scissor are forgotten along with it.
    for (uint32_t& binding : m_Api->framebufferBinding)
        binding = gl::kInvalidName;
}

// ---- Surfaces ----

RenderSurfaceBase* GfxDeviceGLES::CreateExternalSurface(RenderSurfaceBase* existing, bool isColor, uint32_t texture,
                                                        uint32_t renderbuffer, uint32_t format,
                                                        const RenderSurfaceDesc& desc)
{
    // An existing surface may be passed to be updated; null asks for a new one. Callers should go
    // on with the returned pointer.
    auto* surface = static_cast<RenderSurfaceGLES*>(existing);
    // Neither a texture nor a renderbuffer: a placeholder keeping the size.
    const uint32_t flags = texture == 0 && renderbuffer == 0 ? static_cast<uint32_t>(kSurfaceDummy) : 0u;
    // The incoming format is translated for GL, with 0 meaning none, while the surface keeps the
    // untranslated value.
    const gl::TexFormat glFormat = format ? m_Api->translate.GetFormatGLES(format) : gl::kTexFormatNone;
    surface = gles::CreateUpdateRenderSurface(*m_Api, surface, isColor, kTexDim2D, TextureID(), renderbuffer, glFormat,
                                              flags, desc);
    // The shell's GL texture has no engine id: the surface names it directly.
    surface->texture = texture;
    surface->format = format;
    return surface;
}

RenderSurfaceBase* GfxDeviceGLES::CreateDummySurface(RenderSurfaceBase* existing, bool isColor,
                                                     const RenderSurfaceDesc& desc)
{
    if (!existing)
        return gles::CreateDummySurface(isColor, desc);
    return gles::CreateUpdateRenderSurface(*m_Api, static_cast<RenderSurfaceGLES*>(existing), isColor, kTexDim2D,
                                           TextureID(), 0, gl::kTexFormatNone, kSurfaceDummy, desc);
}

// The device and its contexts keep plain pointers to surfaces in several places, so each has to be
// purged before the delete. A new list or setup that stores surfaces needs its own removal here.
// Null is accepted.
void GfxDeviceGLES::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    if (!surface)
        return;
    // A surface may be registered in several pairs, as with one colour and two depths; every pair
    // that contains it goes.
    m_Registered.erase(std::remove_if(m_Registered.begin(), m_Registered.end(),
                                      [&](const Registration& r) { return r.color == surface || r.depth == surface; }),
                       m_Registered.end());
    // No context may keep a pointer to it in its setups.
    if (m_Context)
    {
        m_Context->RemoveSurfaceFromSetups(surface);
        // If the surface was the back buffer, the context's own framebuffer size may be needed
        // again; this has no effect while a described one remains.
        DescribeContextBackBuffer(m_Context->GetFramebuffer());
    }
    for (RenderSurfaceBase*& color : m_NoContextSetup.color)
        color = color == surface ? nullptr : color;
    if (m_NoContextSetup.depth == surface)
        m_NoContextSetup.depth = nullptr;
    m_PendingMipGens.erase(std::remove(m_PendingMipGens.begin(), m_PendingMipGens.end(), surface),
                           m_PendingMipGens.end());
    delete surface;
}

// The key is the exact pair of pointers. Registering (A, D) with 5 and then with 7 leaves one
// entry holding 7, while (A, null) is an entry of its own. Only the name is stored; the
// framebuffer is not deleted by this list.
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
    // An unregistered pair yields 0, which in GL names the default framebuffer.
    return 0;
}

void GfxDeviceGLES::UpdateDefaultFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer)
{
    if (!m_Inited)
        return;
    m_Context->GetFramebuffer().UpdateDefaultFramebuffer(color, depth, framebuffer);
    // The shell keeps rendering through its own pair as well.
    if (color)
    {
        RegisterExternalFBO(color, depth, framebuffer);
        // The flag makes Clear treat the paired depth as having stencil when set on it, and makes
        // SetRenderTargets treat a colour target as not linear.
        color->backBuffer = true;
    }
}

void GfxDeviceGLES::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (!m_Inited)
        return;
    // The back buffer becomes these surfaces, rendered through the framebuffer they key to.
    RenderSurfaceBase* const colors[1] = {color};
    // Unlike UpdateDefaultFramebuffer, no name comes from the caller: it is looked up from the
    // surfaces, at mip 0 and with -1 for the cube face.
    const uint32_t framebuffer = GetFramebufferName(colors, color ? 1 : 0, depth, 0, -1);
    m_Context->GetFramebuffer().UpdateDefaultFramebuffer(color, depth, framebuffer);
}

void GfxDeviceGLES::SetRenderTargets(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // A null colour becomes a count of 0, giving a depth-only setup. The address of the parameter
    // is good enough because the overload copies the pointers before returning.
    SetRenderTargets(&color, color ? 1 : 0, depth, 0, -1);
}

void GfxDeviceGLES::SetRenderTargets(const GfxRenderTargetSetup& setup)
{
    const int count =
        std::clamp(static_cast<int>(setup.colorCount), 0, static_cast<int>(GfxRenderTargetSetup::kMaxColor));
    const bool force = (setup.flags & GfxRenderTargetSetup::kFlagForceActivate) != 0;
    // The same surfaces: the shell's surfaces carry no GL names, so names cannot tell them apart.
    const bool same = count == ActiveSetup().colorCount &&
                      std::equal(setup.color, setup.color + count, ActiveSetup().color) &&
                      setup.depth == ActiveSetup().depth && setup.mipLevel == ActiveSetup().mipLevel &&
                      setup.cubeFace == ActiveSetup().cubeFace;
    // Load actions in a skipped setup are dropped too: asking for a discard on targets that are
    // already active has no effect unless kFlagForceActivate is set.
    if (same && !force)
        return;
    ++m_Stats.renderTargetChanges;
    // Only a discard is copied to the surface; any other action leaves what the surface already
    // has. Slot 0 stands for all colours here, matching PrepareFramebuffer, which decides the
    // colour discard from slot 0 alone.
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
    // Has to run before the new setup is activated, since it reads the active setup and discards
    // from the framebuffer still bound.
    InvalidateRequestedAttachments();
    // Mips of the targets rendered so far are made once rendering to them has ended.
    ProcessPendingMipGens();
    GfxRenderTargetSetup setup;
    for (int i = 0; i < count; ++i)
        setup.color[i] = colors[i];
    setup.colorCount = count;
    setup.depth = depth;
    setup.mipLevel = mipLevel;
    setup.cubeFace = cubeFace;
    if (m_Context)
        m_Context->GetFramebuffer().Activate(setup, 0);
    else
        m_NoContextSetup = setup;
    // Bound now, for whoever issues GL calls next; the scissor asked for and the load actions
    // wait for the first use.
    if (m_Inited)
    {
        GfxFramebufferGLES& framebuffers = m_Context->GetFramebuffer();
        framebuffers.SetActiveFramebuffer(ActiveFramebufferName());
        m_Api->BindFramebuffer(gl::kDrawFramebuffer, framebuffers.GetActiveFramebuffer());
    }
    depth = ActiveSetup().depth;
    // Colour 0 gives the size, then depth, and with neither it is 0 by 0.
    int width = ActiveSetup().color[0] ? ActiveSetup().color[0]->width : depth ? depth->width : 0;
    int height = ActiveSetup().color[0] ? ActiveSetup().color[0]->height : depth ? depth->height : 0;
    if (mipLevel > 0)
    {
        // Each mip level halves the size, but not below 1: a 256x4 target at mip 4 is 16 wide,
        // while 4 >> 4 is 0 and becomes 1.
        width = std::max(width >> mipLevel, 1);
        height = std::max(height >> mipLevel, 1);
    }
    SetViewport(RectInt(0, 0, width, height));
    // The scissor rectangle covers the new target too (sent when the target is first used);
    // whether it tests stays as it was.
    const int32_t whole[4] = {0, 0, width, height};
    std::copy(whole, whole + 4, m_State->scissor);
    if (m_Inited)
        m_Context->GetFramebuffer().RequestScissor(whole);
    if (GetGraphicsCaps().gles.targetDependentSRGBWrite)
    {
        // Linear: no colour surface asks for sRGB and colour 0 is not the back buffer.
        bool linear = !(ActiveSetup().color[0] && ActiveSetup().color[0]->backBuffer);
        for (int i = 0; i < ActiveSetup().colorCount; ++i)
            linear = linear && !(ActiveSetup().color[i] && (ActiveSetup().color[i]->flags & kSurfaceSRGB));
        m_State->targetIsLinear = linear ? 1 : 0;
        ApplySRGBWrite();
    }
}

// One surface that owns its storage is enough to make the whole setup an engine target.
// ActiveFramebufferName then looks the framebuffer up by attachments instead of using a registered
// name.
bool GfxDeviceGLES::ActiveUsesRenderTextures() const
{
    for (int i = 0; i < ActiveSetup().colorCount; ++i)
        if (ActiveSetup().color[i] && static_cast<const RenderSurfaceGLES*>(ActiveSetup().color[i])->ownsStorage)
            return true;
    return ActiveSetup().depth && static_cast<const RenderSurfaceGLES*>(ActiveSetup().depth)->ownsStorage;
}

uint32_t GfxDeviceGLES::ActiveFramebufferName()
{
    if (ActiveUsesRenderTextures())
        return GetFramebufferName(ActiveSetup().color, ActiveSetup().colorCount, ActiveSetup().depth,
                                  ActiveSetup().mipLevel, ActiveSetup().cubeFace);
    // The shell's surfaces render through the framebuffers it registered.
    // The back buffer's colour renders through the default framebuffer, with its depth or none.
    const GfxRenderTargetSetup& backBuffer = m_Context->GetFramebuffer().GetDefaultSetup();
    // A missing depth still matches the back buffer, but a foreign depth does not and goes to the
    // registered pairs.
    if (ActiveSetup().color[0] == backBuffer.color[0] &&
        (!ActiveSetup().depth || ActiveSetup().depth == backBuffer.depth))
        return DefaultFramebufferName();
    return FramebufferFor(ActiveSetup().color[0], ActiveSetup().depth);
}

// Binds the active setup without going through Prepare, so load actions are not consumed and still
// wait for the first clear or other use.
void GfxDeviceGLES::BindActiveFramebuffer()
{
    if (!m_Inited)
        return;
    GfxFramebufferGLES& framebuffers = m_Context->GetFramebuffer();
    framebuffers.SetActiveFramebuffer(ActiveFramebufferName());
    framebuffers.MakeCurrentFramebuffer(*m_Api, GfxFramebufferGLES::kBuiltinActive);
}

GfxFramebufferGLES& GfxDeviceGLES::GetFramebuffer()
{
    // Needs a successful Init: unlike the getters below, it does not test for a missing context.
    return m_Context->GetFramebuffer();
}

RenderSurfaceBase* GfxDeviceGLES::GetDefaultColorSurface() const
{
    return m_Context ? m_Context->GetFramebuffer().GetBackBufferColorSurface() : nullptr;
}

RenderSurfaceBase* GfxDeviceGLES::GetDefaultDepthSurface() const
{
    return m_Context ? m_Context->GetFramebuffer().GetBackBufferDepthSurface() : nullptr;
}

uint32_t GfxDeviceGLES::DefaultFramebufferName() const
{
    return m_Context ? m_Context->GetFramebuffer().GetDefaultFBO() : 0;
}

// The reference belongs to the current context's setup, or to the fallback setup before Init.
// Fetch it again after a context or target switch and do not hold on to it.
GfxRenderTargetSetup& GfxDeviceGLES::ActiveSetup() const
{
    return m_Context ? m_Context->GetFramebuffer().GetActiveSetup() : m_NoContextSetup;
}

void GfxDeviceGLES::PrepareFramebuffer()
{
    if (!m_Inited)
        return;
    // Binds the active setup; its load actions apply once, on the first use after a switch.
    if (!m_Context->GetFramebuffer().Prepare(*m_Api, ActiveFramebufferName()))
        return;
    // This can become true only if slot 0 holds a surface, and discardDepth only if there is a
    // depth surface. The clear at the end relies on that when it dereferences both.
    bool discardColor = false;
    for (int i = 0; i < ActiveSetup().colorCount; ++i)
    {
        RenderSurfaceBase* surface = ActiveSetup().color[i];
        if (!surface)
            continue;
        if (i == 0)
            discardColor = surface->loadAction == kLoadActionDontCare;
        // The discard is used up here. Left in place, it would throw away the new contents the
        // next time this surface is bound.
        surface->loadAction = kLoadActionLoad;
        // Queued on first use and not on binding, so a target that was set but not used gets no
        // mips made. The search keeps a surface from being queued twice; the next SetRenderTargets
        // empties the list.
        if ((surface->flags & kSurfaceHasMips) && (surface->flags & kSurfaceAutoGenerateMips) &&
            std::find(m_PendingMipGens.begin(), m_PendingMipGens.end(), surface) == m_PendingMipGens.end())
            m_PendingMipGens.push_back(surface);
    }
    bool discardDepth = false;
    if (ActiveSetup().depth)
    {
        discardDepth = ActiveSetup().depth->loadAction == kLoadActionDontCare;
        ActiveSetup().depth->loadAction = kLoadActionLoad;
    }
    if (GetGraphicsCaps().gles.discardByInvalidation)
    {
        // The remaining flags are false, and only slot 0 is passed on.
        bool flags[8] = {discardColor};
        InvalidateAttachments(flags, 1, discardDepth);
    }
    // Tile-based GPUs would reload old contents nobody wants: clearing is cheaper.
    if (GetGraphicsCaps().gles.discardByClearing && (discardColor || discardDepth))
        ClearCurrentFramebuffer(discardColor && !ActiveSetup().color[0]->dummy,
                                discardDepth && !ActiveSetup().depth->dummy,
                                discardDepth && !ActiveSetup().depth->dummy, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
}

void GfxDeviceGLES::InvalidateAttachments(const bool* colorFlags, int colorCount, bool depth)
{
    if (!GetGraphicsCaps().gles.hasInvalidateFramebuffer)
        return;
    // Framebuffer 0 takes GL_COLOR, GL_DEPTH and GL_STENCIL, while framebuffer objects take
    // attachment points; GL rejects the wrong kind. For example, slot 2 of a framebuffer object
    // becomes GL_COLOR_ATTACHMENT0 + 2.
    const bool window = m_Api->GetFramebufferBinding(gl::kDrawFramebuffer) == 0;
    // Room for eight colours plus depth and stencil, the most the code below can add.
    uint32_t attachments[10];
    int count = 0;
    for (int i = 0; i < colorCount && i < 8; ++i)
        if (colorFlags[i])
            attachments[count++] = window ? GL_COLOR : GL_COLOR_ATTACHMENT0 + i;
    if (depth && !window)
    {
        // No format check is needed for framebuffer objects, because GL ignores listed attachments
        // that are not there.
        attachments[count++] = GL_DEPTH_ATTACHMENT;
        attachments[count++] = GL_STENCIL_ATTACHMENT;
    }
    else if (depth && ActiveSetup().depth && !ActiveSetup().depth->dummy)
    {
        // For the window, depth and stencil are listed only if the depth surface is real and its
        // format carries depth.
        const int format = SurfaceTexFormat(ActiveSetup().depth);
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
    for (int i = 0; i < ActiveSetup().colorCount; ++i)
    {
        // Each request is cleared as it is collected, so it causes one discard and does not repeat
        // on the next switch.
        if (ActiveSetup().color[i] && ActiveSetup().color[i]->discardRequested)
        {
            flags[i] = any = true;
            ActiveSetup().color[i]->discardRequested = false;
        }
    }
    bool depth = false;
    if (ActiveSetup().depth && ActiveSetup().depth->discardRequested)
    {
        depth = any = true;
        ActiveSetup().depth->discardRequested = false;
    }
    if (any)
        InvalidateAttachments(flags, ActiveSetup().colorCount, depth);
}

void GfxDeviceGLES::ProcessPendingMipGens()
{
    for (RenderSurfaceBase* surface : m_PendingMipGens)
    {
        const RenderSurfaceGLES* gles = static_cast<const RenderSurfaceGLES*>(surface);
        // Surfaces without a GL texture, such as those backed by a renderbuffer, are skipped, but
        // they leave the list as well.
        if (gles->texture)
            m_Api->GenerateMipmap(gles->texture, surface->dimension);
    }
    m_PendingMipGens.clear();
}

// Copies the whole source over the whole destination, scaling if the sizes differ. Textures are
// drawn with the blit quad where it can be set up; renderbuffers, which cannot be sampled, and
// textures without a usable quad go through glBlitFramebuffer.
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
        // The record's address is what the engine sees as the native texture, so one record is
        // kept and refilled for each blit. The identifier is remembered so that the destructor can
        // remove the mapping before the record goes away.
        m_BlitRecord->texture = src->texture;
        m_BlitTextureID = blit->GetTextureID();
        blit->UpdateFromNative(GetRenderer() == kGfxRendererOpenGLES20 ? 2 : 3,
                               reinterpret_cast<uintptr_t>(m_BlitRecord.get()), src->width, src->height);
    }
    SetRenderTargets(destColor, destDepth);
    // Also prepares the framebuffer, so the destination is bound and its load actions are spent
    // before either copy starts.
    Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    if (src->texture && GetBlitFramebuffer())
    {
        // The shell's texture has no mips and may carry any sampling: a scaled copy filters linearly.
        gles::SetTexture(*m_State, 0, kTexDim2D, src->texture, kSamplerNone);
        // These calls act on the texture bound just above. A minifying filter that expects mips
        // would make a texture without them incomplete, and it would not sample its contents.
        m_Api->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        m_Api->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        m_Api->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        m_Api->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gles::BlitFramebuffer(*m_BlitQuad, *this, src->texture);
        return;
    }
    if (!m_Api->glBlitFramebuffer)
    {
        // Static, so the message appears once per process and not once per frame.
        static bool logged = false;
        if (!logged)
            printf_console("OpenGL ES device: the driver cannot blit framebuffers; the back buffer stays cleared\n");
        logged = true;
        return;
    }
    // Made on the first blit that needs it and kept for later ones; the destructor deletes it.
    if (m_BlitFramebuffer == 0)
        m_BlitFramebuffer = m_Api->CreateFramebuffer();
    // Taken before the raw binds below, which go past the call layer's record. It is the
    // framebuffer that SetRenderTargets and Clear left bound.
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
    // Leaves reading and drawing on the same framebuffer again, as before the copy. The recorded
    // bindings are then forgotten because they missed these direct calls.
    m_Api->glBindFramebuffer(GL_READ_FRAMEBUFFER, destination);
    ForgetFramebufferBindings();
}

// Initialisation is requested on each call, so a quad reset by ReloadResources is built again when
// next needed. The result stays owned by the device; null means the caller must copy some other
// way.
BlitFramebufferDrawQuad* GfxDeviceGLES::GetBlitFramebuffer()
{
    if (!m_Inited || !gles::InitializeBlitFramebuffer(*m_BlitQuad, *this, BlitFramebufferDrawQuad::kAlphaOne,
                                                      BlitFramebufferDrawQuad::kConversionNone))
        return nullptr;
    return m_BlitQuad.get();
}

std::unique_ptr<GfxDeviceGLES> CreateGLESGfxDevice(GfxDeviceRenderer renderer)
{
    const GfxDeviceLevelGL level = GetGLESLevelForRenderer(renderer, GetDisplayHost().GetSelectedGLESVersion());
    if (level == kGfxLevelUninitialized)
        return nullptr;
    auto device = std::make_unique<GfxDeviceGLES>(renderer);
    // Returning here destroys the device, which is harmless because a failed Init leaves m_Inited
    // false and the destructor does nothing with GL.
    if (!device->Init(level))
        return nullptr;
    return device;
}

GfxDeviceGLES* GetRealGfxDeviceGLES()
{
    GfxDevice* device = GetUncheckedRealGfxDevice();
    if (!device)
        return nullptr;
    // The cast below is unchecked, so the renderer type is the only proof that this is a GL
    // device. For any other renderer, or without a device, the result is null.
    const GfxDeviceRenderer renderer = device->GetRenderer();
    if (renderer != kGfxRendererOpenGLES20 && renderer != kGfxRendererOpenGLES3x && renderer != kGfxRendererOpenGLCore)
        return nullptr;
    return static_cast<GfxDeviceGLES*>(device);
}

/*
 * Keeps the current render target setup and opens its Metal render pass as late as possible.
 * Setting a target closes the previous pass and records the new setup; the first clear or draw
 * then builds the pass descriptor and creates the encoder. The state value decides whether a clear
 * becomes a load action or a drawn quad, and whether viewport and scissor changes reach an encoder
 * at once or wait for the next one. At frame end the encoder is closed, and the command buffer is
 * committed with a handler that raises the safe frame number once the GPU has finished.
 */
#include "Runtime/GfxDevice/metal/FramebufferMetal.h"

#include "Platform/Metal/MetalBundle.h"
#include "Platform/Metal/MetalCommandQueue.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/Graphics/DisplayHost.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>

namespace metal
{
GfxRenderTargetSetup g_OrvaneFBO;
int g_OrvaneFBOState = kFBOPassFinished;
FBOSetup g_OrvaneFBOSetup;
RenderSurfaceMetal* g_BackBufferColorSurface = nullptr;
RenderSurfaceMetal* g_BackBufferDepthSurface = nullptr;

namespace
{
void ClearWithQuad(uint32_t flags, const ColorRGBAf& color, float depth, int stencil)
{
    GraphicsHelper::ClearByDrawingQuad(flags, color, depth, static_cast<uint32_t>(stencil), GetDefaultPassContext());
}

RenderSurfaceMetal* AsMetal(RenderSurfaceBase* surface)
{
    return static_cast<RenderSurfaceMetal*>(surface);
}

// Each mip level halves the size, with a floor of 1. A 1024x512 surface gives 128x64 at level 3
// and 1x1 at level 10, where the height alone would have shifted to 0.
RectInt FullRect(const RenderSurfaceBase* surface, int mipLevel)
{
    if (surface == nullptr)
        return RectInt(0, 0, 0, 0);
    return RectInt(0, 0, std::max(1, surface->width >> mipLevel), std::max(1, surface->height >> mipLevel));
}

// Viewport and scissor belong to an encoder and are lost with it, so the recorded rectangles are
// sent again to a new one.
void ApplyViewportAndScissor()
{
    if (g_CurrentEncoder == nullptr)
        return;
    const RectInt& v = g_OrvaneFBOSetup.viewport;
    g_CurrentEncoder->SetViewport({double(v.x), double(v.y), double(v.width), double(v.height), 0.0, 1.0});
    const RectInt& s = g_OrvaneFBOSetup.scissor;
    // A negative width or height becomes 0, an empty scissor, before it reaches the encoder.
    g_CurrentEncoder->SetScissorRect({s.x, s.y, std::max(0, s.width), std::max(0, s.height)});
}
} // namespace

void (*g_ClearByDrawingQuad)(uint32_t, const ColorRGBAf&, float, int) = &ClearWithQuad;

// The pointer is cleared as well, since an encoder accepts no commands after EndEncoding and the
// other functions take a non-null pointer as usable.
void EndCurrentEncoder()
{
    if (g_CurrentEncoder != nullptr)
        g_CurrentEncoder->EndEncoding();
    g_CurrentEncoder = nullptr;
}

void SetRenderTarget(const GfxRenderTargetSetup& setup)
{
    // Has to come before the assignment: finishing reads the old setup to generate its mipmaps and
    // then overwrites it with the back buffer, which would wipe out the new target.
    FinishCurrentRenderTarget();
    g_OrvaneFBO = setup;
    g_OrvaneFBOState = kFBOTargetSet;
    const RectInt full = FullRect(setup.colorCount > 0 ? setup.color[0] : nullptr, setup.mipLevel);
    g_OrvaneFBOSetup.viewport = full;
    g_OrvaneFBOSetup.scissor = full;
}

// Does nothing unless a pass is open, so a target that was set but never drawn to or cleared gets
// no encoder and no mipmap work.
void FinishCurrentRenderTarget()
{
    if (g_OrvaneFBOState != kFBOPassOpen)
        return;
    // Metal allows one open encoder per command buffer, so the render encoder has to end before
    // the blit encoder below is created.
    EndCurrentEncoder();
    RenderSurfaceMetal* color0 = g_OrvaneFBO.colorCount > 0 ? AsMetal(g_OrvaneFBO.color[0]) : nullptr;
    constexpr uint32_t kMipsAndGenerate = kSurfaceHasMips | kSurfaceAutoGenerateMips;
    // Both flags are needed: the surface must have mip levels and also ask for them to be
    // generated. Testing for non-zero would accept either one alone.
    if (color0 != nullptr && color0->texture && (color0->flags & kMipsAndGenerate) == kMipsAndGenerate &&
        g_CurrentCommandBuffer)
    {
        if (mtl::BlitCommandEncoder* blit = g_CurrentCommandBuffer->NewBlitCommandEncoder())
        {
            blit->GenerateMipmaps(color0->texture);
            blit->EndEncoding();
        }
    }
    g_OrvaneFBO.color[0] = g_BackBufferColorSurface;
    g_OrvaneFBO.depth = g_BackBufferDepthSurface;
    g_OrvaneFBO.mipLevel = 0;
    g_OrvaneFBOState = kFBOPassFinished;
    const RectInt back = FullRect(g_BackBufferColorSurface, 0);
    g_OrvaneFBOSetup.viewport = back;
    g_OrvaneFBOSetup.scissor = back;
}

// After SetRenderTarget the first clear opens the pass with Clear as its load action. A second
// clear in the same pass finds it open and draws a quad, because load actions apply only when a
// pass begins.
void ClearRenderTarget(uint32_t flags, const ColorRGBAf& color, float depth, int stencil)
{
    if (g_OrvaneFBOState == kFBOTargetSet)
        SetupMetalFBO(flags, color, depth, stencil);
    else
        g_ClearByDrawingQuad(flags, color, depth, stencil);
}

void PrepareRenderTargetIfNeeded()
{
    // No clear flags are passed, so the colour, depth and stencil values given here go unused and
    // the attachments follow the setup's own load actions.
    if (g_OrvaneFBOState != kFBOPassOpen)
        SetupMetalFBO(0, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
}

void SetupMetalFBO(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil)
{
    if (!g_CurrentCommandBuffer)
        StartFrameRendering();
    // Without a command queue there is still no buffer. Returning here leaves the state unchanged,
    // so the next draw or clear tries again.
    if (!g_CurrentCommandBuffer)
        return;
    std::unique_ptr<mtl::RenderPassDescriptor> pass =
        mtl::NewObject<mtl::RenderPassDescriptor>(GetMetalClass(kClassRenderPassDescriptor));
    if (!pass)
        return;
    // A negative face means no cube face and selects slice 0. Others are clamped to the six faces,
    // so 7 becomes 5.
    const int slice = g_OrvaneFBO.cubeFace >= 0 ? std::clamp(g_OrvaneFBO.cubeFace, 0, 5) : 0;
    const int colorCount = std::clamp(g_OrvaneFBO.colorCount, 0, int(GfxRenderTargetSetup::kMaxColor));
    for (int i = 0; i < colorCount; ++i)
    {
        RenderSurfaceMetal* surface = AsMetal(g_OrvaneFBO.color[i]);
        // An empty slot is skipped but later ones keep their index, so attachment 2 stays 2 when 1
        // has no texture.
        if (surface == nullptr || !surface->texture)
            continue;
        mtl::RenderPassColorAttachmentDescriptor& a = pass->colorAttachments[i];
        a.texture = surface->texture;
        a.slice = slice;
        a.level = g_OrvaneFBO.mipLevel;
        a.clearColor = {color.r, color.g, color.b, color.a};
        // A requested clear wins over the setup's load action. DontCare leaves the old contents
        // undefined, so Load is the default.
        a.loadAction = (clearFlags & kGfxClearColor) != 0                      ? mtl::LoadAction::Clear
                       : g_OrvaneFBO.colorLoadAction[i] == kLoadActionDontCare ? mtl::LoadAction::DontCare
                                                                               : mtl::LoadAction::Load;
        a.storeAction = g_OrvaneFBO.colorStoreAction[i] == 1 ? mtl::StoreAction::DontCare : mtl::StoreAction::Store;
        // A multisampled surface is always resolved: its single-sample texture is what is read.
        if (surface->samples >= 2)
        {
            a.storeAction = mtl::StoreAction::MultisampleResolve;
            a.resolveTexture = surface->texture2;
        }
    }
    RenderSurfaceMetal* depthSurface = AsMetal(g_OrvaneFBO.depth);
    if (depthSurface != nullptr && depthSurface->texture)
    {
        // Multisampled depth is dropped at the end of the pass whatever the setup asks, since it
        // is not resolved here as colour is.
        const bool dontStore = g_OrvaneFBO.depthStoreAction == 1 || depthSurface->samples >= 2;
        // Depth and stencil share one load setting but have separate clear bits, so clearing depth
        // alone still loads the stencil.
        auto load = [&](uint32_t bit)
        {
            return (clearFlags & bit) != 0                              ? mtl::LoadAction::Clear
                   : g_OrvaneFBO.depthLoadAction == kLoadActionDontCare ? mtl::LoadAction::DontCare
                                                                        : mtl::LoadAction::Load;
        };
        mtl::RenderPassDepthAttachmentDescriptor& d = pass->depthAttachment;
        d.texture = depthSurface->texture;
        d.slice = slice;
        d.clearDepth = depth;
        d.loadAction = load(kGfxClearDepth);
        d.storeAction = dontStore ? mtl::StoreAction::DontCare : mtl::StoreAction::Store;
        // For a depth surface, texture2 is the separate stencil texture; for a colour surface it
        // is the resolve target.
        if (depthSurface->texture2)
        {
            mtl::RenderPassStencilAttachmentDescriptor& s = pass->stencilAttachment;
            s.texture = depthSurface->texture2;
            s.slice = slice;
            s.clearStencil = static_cast<uint32_t>(stencil);
            s.loadAction = load(kGfxClearStencil);
            s.storeAction = d.storeAction;
        }
    }
    g_CurrentEncoder = g_CurrentCommandBuffer->NewRenderCommandEncoder(*pass);
    g_OrvaneFBOState = kFBOPassOpen;
    // Needs the encoder created just above, and brings over rectangles set between SetRenderTarget
    // and this point.
    ApplyViewportAndScissor();
}

// The rectangle is recorded even without an open pass and is applied when one begins.
void SetActiveViewport(const RectInt& rect)
{
    g_OrvaneFBOSetup.viewport = rect;
    if (g_OrvaneFBOState == kFBOPassOpen && g_CurrentEncoder != nullptr)
    {
        const RectInt& v = rect;
        g_CurrentEncoder->SetViewport({double(v.x), double(v.y), double(v.width), double(v.height), 0.0, 1.0});
    }
}

void SetActiveScissor(const RectInt& rect)
{
    g_OrvaneFBOSetup.scissor = rect;
    if (g_OrvaneFBOState == kFBOPassOpen && g_CurrentEncoder != nullptr)
        g_CurrentEncoder->SetScissorRect({rect.x, rect.y, std::max(0, rect.width), std::max(0, rect.height)});
}

void DisableScissor()
{
    const RenderSurfaceBase* color0 = g_OrvaneFBO.colorCount > 0 ? g_OrvaneFBO.color[0] : nullptr;
    SetActiveScissor(FullRect(color0, 0));
}

void StartFrameRendering()
{
    g_CommandQueue = static_cast<mtl::CommandQueue*>(GetDisplayHost().GetMetalCommandQueue());
    // A buffer that already exists is kept, so a second call within a frame does not discard the
    // work encoded in it.
    if (!g_CurrentCommandBuffer && g_CommandQueue != nullptr)
        g_CurrentCommandBuffer = g_CommandQueue->NewCommandBuffer();
}

std::shared_ptr<mtl::CommandBuffer> PrepareEndFrame()
{
    // The global gives up its reference, so a second call returns null and the next pass starts a
    // new buffer.
    std::shared_ptr<mtl::CommandBuffer> buffer = std::move(g_CurrentCommandBuffer);
    g_CurrentCommandBuffer.reset();
    if (buffer)
    {
        // Copied into the handler by value, because the counter may have moved on by the time the
        // GPU completes this frame.
        const int frame = g_FrameCounter.load(std::memory_order_acquire);
        // Runs on the queue's thread: it only publishes the frame number.
        buffer->AddCompletedHandler(
            [frame](mtl::CommandBuffer&)
            {
                int seen = g_SafeFrame.load(std::memory_order_relaxed);
                // Raises the safe frame to the maximum and never lowers it. If 7 is already
                // published, the handler for 6 leaves it alone; when another thread changes the
                // value first, the failed exchange reloads seen and the comparison is made again.
                while (seen < frame && !g_SafeFrame.compare_exchange_weak(seen, frame, std::memory_order_release))
                {
                }
            });
    }
    return buffer;
}

void EndFrameAndCommit()
{
    // Metal requires encoding to have ended before its command buffer is committed, so this comes
    // first.
    EndCurrentEncoder();
    if (g_OrvaneFBOState == kFBOPassOpen)
        g_OrvaneFBOState = kFBOPassFinished;
    if (std::shared_ptr<mtl::CommandBuffer> buffer = PrepareEndFrame())
        buffer->Commit();
}

// Also restores the real quad clear in case a test replaced it. The current encoder and command
// buffer are not touched.
void ResetFramebufferStateForTests()
{
    g_OrvaneFBO = GfxRenderTargetSetup();
    g_OrvaneFBOState = kFBOPassFinished;
    g_OrvaneFBOSetup = FBOSetup();
    g_BackBufferColorSurface = nullptr;
    g_BackBufferDepthSurface = nullptr;
    g_ClearByDrawingQuad = &ClearWithQuad;
}
} // namespace metal

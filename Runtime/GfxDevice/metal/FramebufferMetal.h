#pragma once
// Render targets of the Metal device: the current setup, the lazily begun render pass with its
// load, store and resolve actions, viewport and scissor, and the frame's command buffer with
// the frame numbers that tell the CPU which GPU work has completed. Setting a target only
// records it; the pass begins at the first draw or clear, so a clear right after a target
// change becomes the pass's load action instead of a drawn quad.
#include "Runtime/GfxDevice/GfxRenderTargetSetup.h"
#include "Runtime/Math/Rect.h"

#include <cstdint>
#include <memory>

namespace mtl
{
class CommandBuffer;
}
struct ColorRGBAf;
struct RenderSurfaceMetal;

namespace metal
{
enum FBOState : int
{
    kFBOTargetSet = 0,   // no pass begun
    kFBOPassOpen = 1,    // an encoder exists
    kFBOPassFinished = 2 // the setup was reset to the back buffer
};
struct FBOSetup
{
    RectInt viewport;
    RectInt scissor;
};

extern GfxRenderTargetSetup g_OrvaneFBO;
extern int g_OrvaneFBOState;
extern FBOSetup g_OrvaneFBOSetup;
extern RenderSurfaceMetal* g_BackBufferColorSurface;
extern RenderSurfaceMetal* g_BackBufferDepthSurface;
// How a clear inside an open pass is drawn (a quad with the screen-clear shader); tests
// replace it.
extern void (*g_ClearByDrawingQuad)(uint32_t flags, const ColorRGBAf& color, float depth, int stencil);

void SetRenderTarget(const GfxRenderTargetSetup& setup);
void FinishCurrentRenderTarget();
void ClearRenderTarget(uint32_t flags, const ColorRGBAf& color, float depth, int stencil);
void PrepareRenderTargetIfNeeded();
// Begins the pass on the current command buffer with these clears.
void SetupMetalFBO(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil);
void SetActiveViewport(const RectInt& rect);
void SetActiveScissor(const RectInt& rect);
void DisableScissor();

// Shell frame brackets.
void StartFrameRendering();
// The frame's command buffer, with a completion handler publishing the frame's number; the
// caller commits it. Null when there was none.
std::shared_ptr<mtl::CommandBuffer> PrepareEndFrame();
// Commits the frame (the shell's frame end).
void EndFrameAndCommit();

// Ends the open encoder (if any) without touching the setup.
void EndCurrentEncoder();
void ResetFramebufferStateForTests();
} // namespace metal

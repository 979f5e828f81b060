#pragma once
// GfxFramebufferGLES: the framebuffer objects of one GL context (they cannot be shared
// between contexts). This holds what the contexts need of it: the context's back buffer and
// default framebuffer, the setups asked for and bound, the viewport and scissor GL has, the
// blit quad, and the render surfaces whose framebuffer objects must be dropped the next time
// this context is current.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxRenderTargetSetup.h"
#include "Runtime/GfxDevice/opengles/BlitFramebufferGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"

#include <cstdint>
#include <map>
#include <vector>

struct RenderSurfaceBase;
class ApiGLES;
class GfxDeviceGLES;

namespace gles
{
// One colour surface (none when null), the depth surface, level 0, no cube face, no flags and
// every load and store action 0.
void FillRenderTargetSetup(GfxRenderTargetSetup* setup, RenderSurfaceBase* color, RenderSurfaceBase* depth);
} // namespace gles

// The identity of a framebuffer object: what is attached where. A setup whose only colour
// surface is a placeholder keys as one without colour.
struct GLESRenderTargetSetup
{
    enum
    {
        kMaxColor = 8
    };
    struct Attachment
    {
        uint32_t textureID = 0;
        uint32_t renderbuffer = 0;
    };
    int32_t colorCount = 0;
    Attachment color[kMaxColor];
    bool hasDepth = false;
    uint32_t depthTextureID = 0;
    uint32_t depthRenderbuffer = 0;
    uint32_t stencilRenderbuffer = 0;
    int32_t mipLevel = 0;
    int32_t cubeFace = -1;

    bool operator<(const GLESRenderTargetSetup& o) const;
    bool operator==(const GLESRenderTargetSetup& o) const { return !(*this < o) && !(o < *this); }
    // Whether an attachment names the texture id or renderbuffer.
    bool Uses(uint32_t textureID, uint32_t renderbuffer) const;
};

class GfxFramebufferGLES
{
public:
    explicit GfxFramebufferGLES(uint32_t defaultFramebuffer);
    // The default setup points at this manager's own back-buffer surfaces.
    GfxFramebufferGLES(const GfxFramebufferGLES&) = delete;
    GfxFramebufferGLES& operator=(const GfxFramebufferGLES&) = delete;

    // The GL name of the context's default framebuffer (0 for a window's own).
    uint32_t GetDefaultFBO() const { return m_DefaultFramebuffer; }

    // ---- The back buffer ----
    // Resets the two back-buffer surfaces (one sample, 2D, the back-buffer flag; the colour one
    // a colour surface), makes them the default setup rendered through `framebuffer`, and hands
    // them out when asked.
    void SetupDefaultFramebuffer(RenderSurfaceBase** color, RenderSurfaceBase** depth, uint32_t framebuffer);
    // The window's buffers as the shell describes them now (their storage stays the shell's):
    // the descriptions are copied, so a freed shell surface leaves nothing dangling here.
    void UpdateDefaultFramebuffer(const RenderSurfaceBase* color, const RenderSurfaceBase* depth, uint32_t framebuffer);
    // A freed shell surface that the back buffer was described from gives the context its own
    // default framebuffer back (the shell's framebuffer goes with its surfaces). True when it was.
    bool ForgetDescribedSurface(const RenderSurfaceBase* surface);
    const GfxRenderTargetSetup& GetDefaultSetup() const { return m_DefaultSetup; }
    RenderSurfaceGLES* GetBackBufferColorSurface() { return &m_BackBufferColor; }
    RenderSurfaceGLES* GetBackBufferDepthSurface() { return &m_BackBufferDepth; }

    // ---- Viewport and scissor ----
    // The rectangle (x, y, width, height) is sent at once unless GL already has it; a setup made
    // current sends what was last asked for.
    void SetViewport(ApiGLES& api, const int32_t rect[4]);
    void SetScissor(ApiGLES& api, const int32_t rect[4]);
    // Asks for the rectangle without sending it: the setup's next make-current does.
    void RequestScissor(const int32_t rect[4]);
    const int32_t* GetRequestedViewport() const { return m_RequestedViewport; }
    const int32_t* GetRequestedScissor() const { return m_RequestedScissor; }
    // Someone else may have changed GL's rectangles: the next request is sent whatever it is.
    void ForgetAppliedRects();
    // Someone else may have bound another framebuffer: the binding is read back from GL, the
    // rectangles are sent again and the active setup is made current at the next Prepare.
    void InvalidateActiveFramebufferState(ApiGLES& api);
    // This context just became current: what the others queued is dropped and its own state
    // is taken up again as above. Hands out the back-buffer surfaces.
    void ActiveContextChanged(ApiGLES& api, RenderSurfaceBase** color, RenderSurfaceBase** depth);
    // Samples of the framebuffers this manager makes itself (none are multisampled).
    int GetSamplesCount() const { return m_SampleCount; }

    // ---- The blit quad ----
    // Copies textures into this context's framebuffers with their alpha and no colour
    // conversion; built on first use, null when its program cannot be linked.
    BlitFramebufferDrawQuad* BlitQuad(GfxDeviceGLES& device);
    // Frees the quad's GL objects (a context of the share group is current).
    void ReleaseBlitQuad(ApiGLES& api);
    // Forgets what it believes is bound; the next use rebinds.
    void Invalidate() { m_CacheValid = false; }
    bool IsCacheValid() const { return m_CacheValid; }
    void MarkCacheValid() { m_CacheValid = true; }

    // Queued from another context, with the GL names the surface's framebuffers hold; they
    // are dropped when this context is current again.
    void AddRenderSurfaceToDeferredFBOInvalidateList(const RenderSurfaceBase* surface, uint32_t textureID = 0,
                                                     uint32_t renderbuffer = 0, uint32_t stencilRenderbuffer = 0);
    const std::vector<const RenderSurfaceBase*>& GetDeferredFBOInvalidateList() const { return m_Deferred; }
    // Deletes the cached framebuffers that hold a queued surface (this context is current).
    void ProcessInvalidatedRenderSurfaces(ApiGLES& api, uint32_t fallback);

    // Deletes every cached framebuffer holding the texture id (or renderbuffer), with its
    // attachments detached; a deleted framebuffer that was bound leaves `fallback` bound,
    // otherwise the binding stays. Returns how many went.
    int CleanupFBOMapForTextureID(ApiGLES& api, uint32_t textureID, uint32_t fallback);
    int CleanupFBOMapForRBID(ApiGLES& api, uint32_t renderbuffer, uint32_t fallback);

    // Every framebuffer object made in this context, by what it holds.
    std::map<GLESRenderTargetSetup, uint32_t>& GetCache() { return m_Cache; }
    // The context was lost: its names, the blit quad's included, are gone without deleting.
    void ForgetCache();

    // ---- The active setup (what the engine asked for) and the current one (what GL has) ----
    enum Builtin
    {
        kBuiltinDefault = 0,
        kBuiltinActive = 1,
        kBuiltinCurrent = 2,
    };
    GfxRenderTargetSetup& GetActiveSetup() { return m_Active; }
    const GfxRenderTargetSetup& GetActiveSetup() const { return m_Active; }
    const GfxRenderTargetSetup& GetCurrentSetup() const { return m_Current; }
    uint32_t GetActiveFramebuffer() const { return m_ActiveFramebuffer; }
    uint32_t GetCurrentFramebuffer() const { return m_CurrentFramebuffer; }
    bool IsActiveValid() const { return m_ActiveValid; }
    bool IsCurrentValid() const { return m_CurrentValid; }
    // The active setup still has to be made current (its load actions applied).
    bool IsDirty() const { return m_Dirty; }
    void MarkDirty() { m_Dirty = true; }
    // The setup becomes the active one, rendered through `framebuffer`; colour slots past the
    // count are cleared, and a colour surface 0 or depth surface without size stands for the
    // back buffer's. The viewport and scissor asked for become the whole of colour surface 0.
    // GL sees it at the next Prepare.
    void Activate(const GfxRenderTargetSetup& setup, uint32_t framebuffer);
    // The active setup's framebuffer under its name now (registrations may have changed it).
    void SetActiveFramebuffer(uint32_t framebuffer) { m_ActiveFramebuffer = framebuffer; }
    // The default, active or current setup activated again under its framebuffer; with
    // `markDontCare` its colour 0 and depth contents are not wanted (not loaded).
    void Activate(Builtin which, bool markDontCare);
    // Binds the default setup, the active one or the current one again, takes it as current,
    // and sends the viewport and scissor asked for where GL has others.
    void MakeCurrentFramebuffer(ApiGLES& api, Builtin which);
    // Makes the active setup current under `framebuffer` (its name now). True only for the first
    // call after an Activate: the caller then applies the setup's load actions.
    bool Prepare(ApiGLES& api, uint32_t framebuffer);
    // A destroyed surface leaves both setups (colours compacted, depth cleared); a setup that
    // held it is no longer valid. Returns whether the active setup held it.
    bool RemoveSurfaceFromSetups(const RenderSurfaceBase* surface);

private:
    int CleanupFramebuffersUsing(ApiGLES& api, uint32_t textureID, uint32_t renderbuffer, uint32_t fallback);
    void ApplyViewport(ApiGLES& api);
    void ApplyScissor(ApiGLES& api);

    std::map<GLESRenderTargetSetup, uint32_t> m_Cache;
    int m_SampleCount = 0;
    uint32_t m_DefaultFramebuffer;
    // The context's own default framebuffer, and the shell surfaces (compared, never followed)
    // the back buffer was last described from.
    uint32_t m_ContextFramebuffer;
    const RenderSurfaceBase* m_DescribedColor = nullptr;
    const RenderSurfaceBase* m_DescribedDepth = nullptr;
    RenderSurfaceGLES m_BackBufferColor;
    RenderSurfaceGLES m_BackBufferDepth;
    GfxRenderTargetSetup m_DefaultSetup;
    // Requested: what the engine asked for. Applied: what GL has; a width of -1 is unknown.
    int32_t m_RequestedViewport[4] = {};
    int32_t m_RequestedScissor[4] = {};
    int32_t m_AppliedViewport[4] = {0, 0, -1, -1};
    int32_t m_AppliedScissor[4] = {0, 0, -1, -1};
    BlitFramebufferDrawQuad m_BlitQuad;
    bool m_CacheValid = false;
    GfxRenderTargetSetup m_Active;
    GfxRenderTargetSetup m_Current;
    uint32_t m_ActiveFramebuffer = 0;
    uint32_t m_CurrentFramebuffer = 0;
    // A fresh context has nothing valid: its first use falls back to the back buffer.
    bool m_ActiveValid = false;
    bool m_CurrentValid = false;
    bool m_Dirty = true;
    std::vector<const RenderSurfaceBase*> m_Deferred;
    std::vector<uint32_t> m_DeferredTextureIDs;
    std::vector<uint32_t> m_DeferredRenderbuffers;
};

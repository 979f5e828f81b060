#pragma once
// GfxFramebufferGLES: the framebuffer objects of one GL context (they cannot be shared
// between contexts). This holds what the contexts need of it: the context's default
// framebuffer, the cached binding state that a context switch invalidates, and the render
// surfaces whose framebuffer objects must be dropped the next time this context is current.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxRenderTargetSetup.h"

#include <cstdint>
#include <map>
#include <vector>

struct RenderSurfaceBase;
class ApiGLES;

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
    explicit GfxFramebufferGLES(uint32_t defaultFramebuffer) : m_DefaultFramebuffer(defaultFramebuffer) {}

    // The GL name of the context's default framebuffer (0 for a window's own).
    uint32_t GetDefaultFBO() const { return m_DefaultFramebuffer; }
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
    // The context was lost: its names are gone without deleting.
    void ForgetCache() { m_Cache.clear(); }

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
    // count are cleared. GL sees it at the next Prepare.
    void Activate(const GfxRenderTargetSetup& setup, uint32_t framebuffer);
    // The active setup's framebuffer under its name now (registrations may have changed it).
    void SetActiveFramebuffer(uint32_t framebuffer) { m_ActiveFramebuffer = framebuffer; }
    // Binds the default setup (given, with its framebuffer), the active one or the current one
    // again, and takes it as current.
    void MakeCurrentFramebuffer(ApiGLES& api, Builtin which, const GfxRenderTargetSetup& defaultSetup,
                                uint32_t defaultFramebuffer);
    // Makes the active setup current under `framebuffer` (its name now). True only for the first
    // call after an Activate: the caller then applies the setup's load actions.
    bool Prepare(ApiGLES& api, uint32_t framebuffer);
    // A destroyed surface leaves both setups (colours compacted, depth cleared); a setup that
    // held it is no longer valid. Returns whether the active setup held it.
    bool RemoveSurfaceFromSetups(const RenderSurfaceBase* surface);

private:
    int CleanupFramebuffersUsing(ApiGLES& api, uint32_t textureID, uint32_t renderbuffer, uint32_t fallback);

    std::map<GLESRenderTargetSetup, uint32_t> m_Cache;
    uint32_t m_DefaultFramebuffer;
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

#pragma once
// ImageFilters: a camera's full-screen post steps, supplied by scripted behaviours on its game
// object through their image-rendering method. Two ordered lists (after the opaque geometry,
// and at the end of the frame) each run as a chain from one temporary render texture to the
// next, the last filter writing into the final target. The same class holds the full-screen
// blits the chain, scripts, command buffers and the deferred loops draw with.
#include "Runtime/Math/Vector2.h"

#include <cstdint>
#include <vector>

class RenderTexture;
struct RenderSurfaceBase;
class Texture;
namespace Orvane
{
class Component;
class Material;
} // namespace Orvane

class ImageFilters
{
public:
    // destination null: the screen.
    using RenderFunc = void (*)(Orvane::Component* component, RenderTexture* source, RenderTexture* destination);

    struct ImageFilter
    {
        Orvane::Component* component = nullptr;
        RenderFunc renderFunc = nullptr;
        // The method's output is low dynamic range.
        bool transformsToLDR = false;
        // Runs after the opaque geometry instead of at the end.
        bool afterOpaque = false;

        bool operator==(const ImageFilter& other) const
        {
            return component == other.component && renderFunc == other.renderFunc;
        }
    };

    ImageFilters() = default;
    ImageFilters(const ImageFilters&) = delete;
    ImageFilters& operator=(const ImageFilters&) = delete;

    // Into its list in the order of the components on their game object; an equal position
    // goes after the filters already there.
    void AddImageFilter(const ImageFilter& filter);
    // Every equal filter, from both lists.
    void RemoveImageFilter(const ImageFilter& filter);
    const std::vector<ImageFilter>& GetAfterOpaqueFilters() const { return m_AfterOpaqueFilters; }
    const std::vector<ImageFilter>& GetFinalFilters() const { return m_FinalFilters; }
    bool HasImageFilters() const { return !m_AfterOpaqueFilters.empty() || !m_FinalFilters.empty(); }

    RenderTexture* GetTargetBeforeOpaque() const { return m_TargetBeforeOpaque; }
    RenderTexture* GetTargetAfterOpaque(bool forceIntoRT, bool usingScreenToComposite) const;
    RenderTexture* GetTargetFinal() const { return m_TargetFinal; }

    // Takes the textures the camera renders into while there are filters (or when forced).
    void Prepare(bool forceIntoRT, bool hdr, int antiAliasing);
    // Runs one stage's chain into finalRT (null: the screen); the final stage releases what
    // Prepare took.
    void DoRender(RenderTexture* finalRT, bool forceIntoRT, bool afterOpaque, bool usingScreenToComposite, bool hdr);
    // A new low-range temporary in place of texture (released), also in whichever prepared
    // target held it. Null for null.
    RenderTexture* SwitchTargetToLDR(RenderTexture* texture);
    // Releases *texture, forgets it as a prepared target, and clears the variable.
    void ReleaseTargetForLDR(RenderTexture** texture);
    // The camera went while a chain ran: the chain stops after the running filter.
    void Abandon() { m_Abandoned = true; }
    // Gives back what Prepare took and a stage that stopped early left.
    void ReleasePreparedTargets();

    // ---- Blits ----
    // A null source grabs the screen into destination; otherwise the copy material, every pass.
    static void Blit(Texture* source, RenderTexture* destination);
    // Pass -1 draws every pass of the material. The source is bound as "_MainTex" with the scale
    // and offset while it draws.
    static void Blit(Texture* source, RenderTexture* destination, Orvane::Material* material, int pass, bool setRT,
                     int cubeFace, const Vector2f& scale, const Vector2f& offset);
    // Every pass of the material over a quad whose texture units each sample the source at one
    // tap offset (in texels).
    static void BlitMultiTap(Texture* source, RenderTexture* destination, Orvane::Material* material, int tapCount,
                             const Vector2f* offsets, int cubeFace);
    // The destination's surfaces (inside a chain, the final target with the source's depth)
    // made current.
    static void SetCurrentRenderTarget(RenderTexture* texture, uint32_t flags, int cubeFace);
    // The material of the plain blit, made on first use from the shader "Hidden/BlitCopy" (the
    // shader registry's, else the built-in resources'). Null, with an error, while that shader
    // cannot be found; the next call tries again.
    static Orvane::Material* GetBlitCopyMaterial();
    // Forgets the copy material (run-time clean-up).
    static void CleanupImageFilterGlobals();

private:
    std::vector<ImageFilter>& ListFor(const ImageFilter& filter)
    {
        return filter.afterOpaque ? m_AfterOpaqueFilters : m_FinalFilters;
    }
    bool IsPreparedTarget(const RenderTexture* texture) const
    {
        return texture != nullptr && (texture == m_TargetBeforeOpaque || texture == m_TargetAfterOpaque);
    }

    std::vector<ImageFilter> m_AfterOpaqueFilters;
    std::vector<ImageFilter> m_FinalFilters;
    RenderTexture* m_TargetBeforeOpaque = nullptr;
    RenderTexture* m_TargetAfterOpaque = nullptr;
    RenderTexture* m_TargetFinal = nullptr;
    bool m_Abandoned = false;
};

/*
 * Runs a camera's image filters in two stages, after the opaque geometry and at the end, each as a
 * chain of full-screen passes. Prepare takes the textures the scene is drawn into, DoRender runs
 * one stage from its source to its destination, and the final stage gives the textures back.
 * Between filters the image alternates between two textures instead of taking a new one per step.
 * File statics describe the running chain, so that a Blit called from inside a filter can choose
 * the right depth surface. The Blit functions also work outside a chain.
 */
#include "Runtime/Camera/ImageFilters.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurfaceBase.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Held by reference: a material destroyed with the scene's objects is made again.
PPtr<Orvane::Material> s_BlitMaterial;
// The copy material is never saved nor shown.
constexpr int kBlitMaterialHideFlags = 61;

// Asks the script mapper first and falls back to the built-in resource. The result is null when
// neither has the shader, which GetBlitCopyMaterial reports.
Shader* FindBlitCopyShader()
{
    if (ScriptMapper* mapper = GetScriptMapperPtr())
        if (Shader* shader = mapper->FindShader("Hidden/BlitCopy"))
            return shader;
    return dynamic_object_cast<Shader>(
        GetBuiltinResourceManager().GetResource(Shader::kClassID, "Internal-BlitCopy.shader"));
}

// The chain in progress: blits inside a filter find the chain's final target and source here.
bool s_InsideFilterChain = false;
// These hold the stage's first source and its final destination, not the pair of the current step.
// DoRender sets them once per stage and restores the previous values when it ends.
RenderTexture* s_CurrentSrcRT = nullptr;
RenderTexture* s_CurrentFinalRT = nullptr;

bool FiltersSupported()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The temporaries follow the viewport, whose size is rarely a power of two, so such render
    // textures are required.
    return caps.hasRenderToTexture && caps.npotRT != 0;
}

// The current camera's viewport size, depth 24 when asked for, the default or HDR format.
RenderTexture* GetTemporaryRT(bool depth, bool hdr, int antiAliasing)
{
    // The buffer manager can be missing, so callers must be ready for a null texture.
    RenderBufferManager* buffers = GetRenderBufferManagerPtr();
    if (buffers == nullptr)
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    RenderTexture* texture = buffers->GetTempBuffer(-1, -1, depth ? kDepthFormat24 : kDepthFormatNone,
                                                    hdr ? device.GetDefaultHDRRTFormat() : device.GetDefaultRTFormat(),
                                                    0, kRTReadWriteDefault, antiAliasing);
    if (texture != nullptr)
    {
        texture->CorrectVerticalTexelSize(true);
        texture->SetName("ImageEffects Temp");
    }
    return texture;
}

// Null is accepted, so callers can pass targets that were never acquired.
void ReleaseTemporaryRT(RenderTexture* texture)
{
    if (texture != nullptr)
        if (RenderBufferManager* buffers = GetRenderBufferManagerPtr())
            buffers->ReleaseTempBuffer(texture);
}

// The component's index on its game object, which gives the filter order. A missing component or
// game object yields -1 and so sorts before all others.
int ComponentPosition(const Orvane::Component* component)
{
    const Orvane::GameObject* go = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    return go != nullptr ? go->GetComponentIndex(component) : -1;
}

// The colour and depth surfaces a blit into texture draws to; false when the texture cannot
// be created.
bool GetDestRenderTargetSurfaces(RenderTexture* texture, RenderSurfaceBase*& color, RenderSurfaceBase*& depth)
{
    // A null texture stands for the back buffer.
    if (texture == nullptr)
    {
        GfxDevice& device = GetGfxDevice();
        color = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
        return true;
    }
    // The texture has to be created first, since its surfaces are read right after.
    if (EnsureRenderTextureIsCreated(texture) == nullptr)
        return false;
    color = texture->GetColorSurface();
    depth = texture->GetDepthSurface();
    // The chain's last filter keeps testing against the scene depth of the image it reads.
    if (s_InsideFilterChain && texture == s_CurrentFinalRT && s_CurrentSrcRT != nullptr &&
        texture->GetWidth() == s_CurrentSrcRT->GetWidth() && texture->GetHeight() == s_CurrentSrcRT->GetHeight() &&
        EnsureRenderTextureIsCreated(s_CurrentSrcRT) != nullptr)
        depth = s_CurrentSrcRT->GetDepthSurface();
    return true;
}

// Looks at the target that is active now, so it must be called before the target is switched. An
// active texture with 4 samples gives the flag; one with 1 sample, or no texture, gives 0.
uint32_t MultisampledSwitchFlags()
{
    const RenderTexture* active = RenderTexture::GetActive(0);
    return active != nullptr && active->GetAntiAliasing() > 1 ? static_cast<uint32_t>(kRTSwitchSetupFlag3) : 0u;
}

// Only a cleanup callback is registered, because the blit material is made on first use.
RegisterRuntimeInitializeAndCleanup s_ImageFilterCallbacks(
    nullptr, [](void*) { ImageFilters::CleanupImageFilterGlobals(); }, 0);
} // namespace

// ---- Filter lists ----

void ImageFilters::AddImageFilter(const ImageFilter& filter)
{
    std::vector<ImageFilter>& list = ListFor(filter);
    const int position = ComponentPosition(filter.component);
    auto at = list.begin();
    // Walks back from the end to the last filter whose position is not greater and inserts behind
    // it, so filters with equal positions keep the order in which they were added. With positions
    // 1, 3, 3, 5 a new 3 lands before the 5; a new 0 finds no match and goes to the front.
    for (auto it = list.end(); it != list.begin();)
    {
        --it;
        if (ComponentPosition(it->component) <= position)
        {
            at = it + 1;
            break;
        }
    }
    list.insert(at, filter);
}

void ImageFilters::RemoveImageFilter(const ImageFilter& filter)
{
    // Both stages are searched, so the caller need not know which one holds the filter. Every
    // equal entry goes, and an absent filter changes nothing.
    for (std::vector<ImageFilter>* list : {&m_AfterOpaqueFilters, &m_FinalFilters})
        list->erase(std::remove(list->begin(), list->end(), filter), list->end());
}

RenderTexture* ImageFilters::GetTargetAfterOpaque(bool forceIntoRT, bool usingScreenToComposite) const
{
    // Must agree with the destination that DoRender picks for the after-opaque stage, since the
    // final stage reads its source from here. If no after-opaque filter exists, nothing has moved
    // the image, and it is still in the first target.
    if (!m_AfterOpaqueFilters.empty() && (!m_FinalFilters.empty() || forceIntoRT) &&
        (forceIntoRT || !usingScreenToComposite))
        return m_TargetAfterOpaque;
    return m_TargetBeforeOpaque;
}

// ---- The chain ----

void ImageFilters::Prepare(bool forceIntoRT, bool hdr, int antiAliasing)
{
    if (m_AfterOpaqueFilters.empty() && m_FinalFilters.empty() && !forceIntoRT)
        return;
    if (!FiltersSupported())
    {
        // Static, so the message appears once and not on every frame.
        static bool errorShown = false;
        if (!errorShown)
        {
            ErrorString("can't use image filters (npot-RT are not supported or RT are disabled completely)");
            errorShown = true;
        }
        return;
    }
    // A render that never reached its final stage must not keep the last frame's textures.
    ReleaseTemporaryRT(m_TargetBeforeOpaque);
    ReleaseTemporaryRT(m_TargetAfterOpaque);
    // The scene is rendered into this one, so it is the one that gets a depth buffer.
    m_TargetBeforeOpaque = GetTemporaryRT(true, hdr, antiAliasing);
    // If any after-opaque filter reduces the image to low range, the stage's output is low range,
    // and its target needs no HDR format even when the camera uses HDR.
    const bool toLDR = std::any_of(m_AfterOpaqueFilters.begin(), m_AfterOpaqueFilters.end(),
                                   [](const ImageFilter& filter) { return filter.transformsToLDR; });
    m_TargetAfterOpaque = GetTemporaryRT(false, hdr && !toLDR, antiAliasing);
}

// Trades a texture for a low-range one. If it was a prepared target, the member is redirected as
// well, so the later release returns the new texture and not the old one a second time. Null stays
// null, and DoRender then takes a fresh texture itself.
RenderTexture* ImageFilters::SwitchTargetToLDR(RenderTexture* texture)
{
    if (texture == nullptr)
        return nullptr;
    RenderTexture* ldr = GetTemporaryRT(false, false, 1);
    ReleaseTemporaryRT(texture);
    if (m_TargetBeforeOpaque == texture)
        m_TargetBeforeOpaque = ldr;
    if (m_TargetAfterOpaque == texture)
        m_TargetAfterOpaque = ldr;
    return ldr;
}

// Gives the texture back and clears every pointer to it, the caller's included, so that it cannot
// be released twice.
void ImageFilters::ReleaseTargetForLDR(RenderTexture** texture)
{
    if (*texture == nullptr)
        return;
    ReleaseTemporaryRT(*texture);
    if (m_TargetBeforeOpaque == *texture)
        m_TargetBeforeOpaque = nullptr;
    if (m_TargetAfterOpaque == *texture)
        m_TargetAfterOpaque = nullptr;
    *texture = nullptr;
}

// Runs one stage. The after-opaque stage leaves the prepared targets alive for the final stage,
// which must come last because it releases them.
void ImageFilters::DoRender(RenderTexture* finalRT, bool forceIntoRT, bool afterOpaque, bool usingScreenToComposite,
                            bool hdr)
{
    if (!FiltersSupported())
        return;
    GfxDevice& device = GetGfxDevice();
    // Stands as the result unless a filter or the copy below writes to the destination.
    m_TargetFinal = RenderTexture::GetActive(0);

    RenderTexture* source;
    RenderTexture* destination;
    if (afterOpaque)
    {
        source = m_TargetBeforeOpaque;
        // The second target is used only when a later step will read it; otherwise the stage
        // writes straight to finalRT.
        destination =
            forceIntoRT || (!m_FinalFilters.empty() && !usingScreenToComposite) ? m_TargetAfterOpaque : finalRT;
    }
    else
    {
        source = GetTargetAfterOpaque(forceIntoRT, usingScreenToComposite);
        destination = finalRT;
    }

    // Saved and restored so that a filter which itself triggers another chain finds its own state
    // intact afterwards. The inside flag is raised only around the work of a single step.
    const bool savedInside = s_InsideFilterChain;
    RenderTexture* const savedSource = s_CurrentSrcRT;
    RenderTexture* const savedFinal = s_CurrentFinalRT;
    s_CurrentSrcRT = source;
    s_CurrentFinalRT = destination;
    s_InsideFilterChain = false;

    // A filter may add or remove filters while it runs: the chain walks a copy, and a filter is
    // called only while its stage still lists it. One removed since (its component disabled or
    // destroyed by an earlier filter) hands its source on unchanged, so the chain still ends in
    // the destination.
    const std::vector<ImageFilter>& listed = afterOpaque ? m_AfterOpaqueFilters : m_FinalFilters;
    const std::vector<ImageFilter> filters = listed;
    // current is the image to read next. spare is a texture free to be written, null until the
    // first step has finished.
    RenderTexture* current = source;
    RenderTexture* spare = nullptr;
    bool highRange = hdr;
    for (size_t i = 0; i < filters.size(); ++i)
    {
        const ImageFilter& filter = filters[i];
        RenderTexture* target;
        if (i + 1 == filters.size())
        {
            target = destination;
        }
        else
        {
            // From this filter on the image is low range, so the spare texture is exchanged before
            // it becomes the target. The last filter never gets here, since it writes to the
            // destination in whatever format that has.
            if (filter.transformsToLDR && highRange)
            {
                spare = SwitchTargetToLDR(spare);
                highRange = false;
            }
            // The first step has no spare and takes a temporary; later steps usually reuse the
            // texture read one step before.
            target = spare != nullptr ? spare : GetTemporaryRT(false, highRange, 1);
        }

        s_InsideFilterChain = true;
        RenderSurfaceBase* color = nullptr;
        RenderSurfaceBase* depth = nullptr;
        // If the target cannot be created, the filter is not called, but the textures still change
        // roles below.
        if (GetDestRenderTargetSurfaces(target, color, depth))
        {
            // The filter is expected to overwrite the whole target, so its old colour need not be
            // kept. The back buffer is left out.
            if (color != device.GetBackBufferColorSurface())
                device.DiscardContents(color);
            // A depth surface shared with the chain's source, or that of the back buffer, may
            // still be tested against, so it is not discarded.
            if (s_CurrentSrcRT != nullptr &&
                (depth == s_CurrentSrcRT->GetDepthSurface() || depth == device.GetBackBufferDepthSurface()))
                device.IgnoreNextUnresolveOnRS(depth);
            else
                device.DiscardContents(depth);
            if (std::find(listed.begin(), listed.end(), filter) == listed.end())
                Blit(current, target);
            else if (filter.renderFunc != nullptr)
                filter.renderFunc(filter.component, current, target);
        }
        s_InsideFilterChain = false;

        // The high-range image is done with once a filter has written the low-range one.
        if (filter.transformsToLDR && hdr && !highRange && current != nullptr)
            ReleaseTargetForLDR(&current);
        // Null when the step above has just released the high-range image. spare then becomes null
        // too, and the next step takes a low-range temporary.
        if (current != nullptr)
            current->CorrectVerticalTexelSize(true);
        // The chain alternates between two textures; once the last filter wrote the destination,
        // the one not read by it is done with too (with three or more filters it is a temporary).
        if (spare != nullptr && spare != target && spare != current && spare != source && spare != destination &&
            !IsPreparedTarget(spare))
            ReleaseTemporaryRT(spare);
        // The texture just read becomes the next one to write. With three filters and one
        // temporary A the steps are source to A, A to source, and source to destination.
        spare = current;
        current = target;
        // The filter destroyed the camera, and the later filters' components may have gone with it.
        if (m_Abandoned)
            break;
    }

    // In the final stage with a forced render texture and no filters, nothing has moved the image
    // yet, so it is copied to the destination.
    bool copied = false;
    if (!afterOpaque && forceIntoRT && filters.empty())
    {
        Blit(source, destination);
        copied = true;
    }

    // Later drawing into the final image keeps testing against the scene depth when the active
    // depth surface is another of the same shape.
    if (s_CurrentSrcRT != nullptr && s_CurrentSrcRT->GetDepthSurface() != nullptr && s_CurrentFinalRT != nullptr)
    {
        RenderSurfaceBase* sourceDepth = s_CurrentSrcRT->GetDepthSurface();
        const RenderSurfaceBase* activeDepth = device.GetActiveRenderDepthSurface();
        // A missing active depth surface counts as 0 by 0, which matches no real source depth, so
        // the target is then left as it is.
        const int width = activeDepth != nullptr ? activeDepth->width : 0;
        const int height = activeDepth != nullptr ? activeDepth->height : 0;
        const int samples = activeDepth != nullptr ? activeDepth->samples : 1;
        if (activeDepth != sourceDepth && width == sourceDepth->width && height == sourceDepth->height &&
            samples == sourceDepth->samples)
        {
            // The colour surface stays the same; only the depth surface is replaced.
            RenderSurfaceBase* activeColor = device.GetActiveRenderColorSurface(0);
            RenderTexture* textures[1] = {s_CurrentFinalRT};
            RenderTexture::SetActive(1, &activeColor, sourceDepth, textures, 0, -1, 0);
        }
    }

    if (!filters.empty() || copied)
        m_TargetFinal = destination;

    // Returns the leftover temporaries. The source, the destination and the prepared targets have
    // other owners and are skipped; with two filters it is the single temporary that is released
    // here.
    for (RenderTexture* texture : {spare, current})
        if (texture != nullptr && !IsPreparedTarget(texture) && texture != source && texture != destination)
            ReleaseTemporaryRT(texture);

    if (!afterOpaque)
    {
        // This texture is about to go back to the pool, so the result must not keep pointing at
        // it.
        if (m_TargetFinal != nullptr && m_TargetFinal == m_TargetAfterOpaque)
            m_TargetFinal = nullptr;
        ReleaseTemporaryRT(m_TargetBeforeOpaque);
        ReleaseTemporaryRT(m_TargetAfterOpaque);
        m_TargetBeforeOpaque = nullptr;
        m_TargetAfterOpaque = nullptr;
    }

    s_InsideFilterChain = savedInside;
    s_CurrentSrcRT = savedSource;
    s_CurrentFinalRT = savedFinal;
}

// Gives the prepared textures back without running any filter. It may be called with nothing
// prepared, since releasing null does nothing.
void ImageFilters::ReleasePreparedTargets()
{
    ReleaseTemporaryRT(m_TargetBeforeOpaque);
    ReleaseTemporaryRT(m_TargetAfterOpaque);
    m_TargetBeforeOpaque = nullptr;
    m_TargetAfterOpaque = nullptr;
    m_TargetFinal = nullptr;
}

// ---- Blits ----

Orvane::Material* ImageFilters::GetBlitCopyMaterial()
{
    // The reference reads as null if the material has been destroyed. A missing shader is not
    // remembered either, so a later call tries again.
    if (Orvane::Material* material = s_BlitMaterial)
        return material;
    Shader* shader = FindBlitCopyShader();
    if (shader == nullptr)
    {
        ErrorString("Unable to use Blit. Shader is not yet initialized!");
        return nullptr;
    }
    Orvane::Material* material = Orvane::Material::CreateMaterial(*shader, kBlitMaterialHideFlags);
    s_BlitMaterial = material;
    return material;
}

void ImageFilters::CleanupImageFilterGlobals()
{
    s_BlitMaterial = nullptr;
}

// Makes the texture, or the back buffer for null, the active target. If the texture cannot be
// created, the previous target stays active.
void ImageFilters::SetCurrentRenderTarget(RenderTexture* texture, uint32_t flags, int cubeFace)
{
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    if (!GetDestRenderTargetSurfaces(texture, color, depth))
        return;
    RenderTexture* textures[1] = {texture};
    RenderTexture::SetActive(1, &color, depth, textures, 0, cubeFace, flags);
}

void ImageFilters::Blit(Texture* source, RenderTexture* destination)
{
    // With no source there is no texture to sample, so the destination is filled by grabbing
    // pixels. The area is the current camera's rectangle, or the destination's own size when no
    // camera is rendering.
    if (source == nullptr && destination != nullptr)
    {
        Rectf rect(0.0f, 0.0f, static_cast<float>(destination->GetWidth()),
                   static_cast<float>(destination->GetHeight()));
        if (const Camera* camera = GetRenderManager().GetCurrentCamera())
            rect = camera->GetRenderRectangle();
        // The casts drop fractions, so a width of 639.5 grabs 639 pixels.
        RectInt grab(static_cast<int>(rect.x), static_cast<int>(rect.y), static_cast<int>(rect.width),
                     static_cast<int>(rect.height));
        ApplyViewportOffsetIfNeeded(GetGfxDevice(), grab);
        destination->GrabPixels(grab.x, grab.y, grab.width, grab.height);
        return;
    }
    // Pass -1 draws every pass of the copy material, and the scale of 1 with offset 0 takes the
    // whole image.
    if (Orvane::Material* material = GetBlitCopyMaterial())
        Blit(source, destination, material, -1, true, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

void ImageFilters::Blit(Texture* source, RenderTexture* destination, Orvane::Material* material, int pass, bool setRT,
                        int cubeFace, const Vector2f& scale, const Vector2f& offset)
{
    if (material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // Has to be read before SetCurrentRenderTarget replaces the active texture.
    const uint32_t switchFlags = MultisampledSwitchFlags();
    // Even when the caller asks to keep the target, it is set again if the active one is
    // multisampled or a random-write target is bound.
    if (switchFlags != 0 || setRT || device.HasActiveRandomWriteTarget())
        SetCurrentRenderTarget(destination, switchFlags, cubeFace);

    // Looked up per blit: the name table starts over when the shader system is cleaned up.
    const Prismel::FastPropertyName kMainTex("_MainTex");
    // Remembers whether a texture was bound, so that only then is it unbound at the end.
    bool boundMainTex = false;
    bool flip = false;
    float uvMaxX = 1.0f;
    float uvMaxY = 1.0f;
    if (source != nullptr)
    {
        if (material->HasProperty(kMainTex))
        {
            material->SetTexture(kMainTex, source);
            material->SetTextureScaleAndOffset(kMainTex, scale, offset);
            boundMainTex = true;
        }
        // A negative texel height marks an image stored upside down, which the quad compensates
        // for.
        flip = source->GetTexelSizeY() < 0.0f;
        // A padded texture holds the image in its lower-left part only.
        if (source->GetUsageMode() == 6 && source->GetGLWidth() > 0 && source->GetGLHeight() > 0)
        {
            // Limits the quad to the part that holds the image: 640 data pixels in a 1024 wide
            // texture give 0.625.
            uvMaxX = static_cast<float>(source->GetDataWidth()) / static_cast<float>(source->GetGLWidth());
            uvMaxY = static_cast<float>(source->GetDataHeight()) / static_cast<float>(source->GetGLHeight());
        }
    }

    {
        // The matrices are restored when this block ends, which covers every path through the
        // passes, including the error.
        DeviceMVPMatricesState saved(device);
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, device);
        ShaderPassContext& context = GetDefaultPassContext();
        const int passCount = material->GetPassCount();
        auto draw = [&](int p)
        {
            // A pass that cannot be set returns null and is skipped, and the others are still
            // drawn.
            if (const ChannelAssigns* channels = material->SetPassSlow(p, context))
                GraphicsHelper::DrawQuad(device, channels, flip, uvMaxX, uvMaxY);
        };
        if (pass == -1)
        {
            for (int p = 0; p < passCount; ++p)
                draw(p);
        }
        else if (pass >= 0 && pass < passCount)
        {
            draw(pass);
        }
        else
        {
            // Reached for a pass below -1 or not less than the pass count. A long material name is
            // cut to fit the buffer, and nothing is drawn.
            char message[256];
            std::snprintf(message, sizeof(message),
                          "Invalid pass number (%d) for Graphics.Blit. Material=%s, npasses=%d", pass,
                          material->GetName(), passCount);
            ErrorString(message);
        }
    }
    // The material outlives the blit, while the source may be a temporary that soon goes back to
    // the pool, so the material must not keep it.
    if (boundMainTex)
        material->SetTexture(kMainTex, nullptr);
}

// Draws a full-screen quad with every pass of the material, giving each vertex one texture
// coordinate per tap. Offsets are in source pixels, and the array must hold at least tapCount
// entries unless it is null, in which case all taps sample the same point.
void ImageFilters::BlitMultiTap(Texture* source, RenderTexture* destination, Orvane::Material* material, int tapCount,
                                const Vector2f* offsets, int cubeFace)
{
    if (material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    SetCurrentRenderTarget(destination, MultisampledSwitchFlags(), cubeFace);

    const Prismel::FastPropertyName kMainTex("_MainTex");
    const Prismel::FastPropertyName kBlurOffsets("_BlurOffsets");
    bool boundMainTex = false;
    float width = 0.0f;
    float height = 0.0f;
    bool flip = false;
    if (source != nullptr)
    {
        if (material->HasProperty(kMainTex))
        {
            material->SetTexture(kMainTex, source);
            boundMainTex = true;
        }
        width = static_cast<float>(source->GetGLWidth());
        height = static_cast<float>(source->GetGLHeight());
        flip = source->GetTexelSizeY() < 0.0f;
    }
    // Guards the divisions by width and height below. Without a source both sizes are 0, and the
    // taps then carry no offset.
    const bool useOffsets = source != nullptr && width > 0.0f && height > 0.0f && offsets != nullptr;
    // A negative count is treated as 0, and the quad is then drawn without texture coordinates.
    tapCount = std::max(tapCount, 0);

    {
        DeviceMVPMatricesState saved(device);
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, device);
        ShaderPassContext& context = GetDefaultPassContext();
        // The corners go around the unit square in order, as a quad primitive needs; listing them
        // row by row would twist it.
        static const float kCorners[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
        for (int p = 0; p < material->GetPassCount(); ++p)
        {
            const Vector2f first = offsets != nullptr && tapCount > 0 ? offsets[0] : Vector2f(0.0f, 0.0f);
            // The first offset goes to the shader in x and y, and the last component is 1 for a
            // flipped source. It is set before SetPassSlow so that the pass is applied with the
            // new value.
            material->SetColor(kBlurOffsets, ColorRGBAf(first.x, first.y, 0.0f, flip ? 1.0f : 0.0f));
            const ChannelAssigns* channels = material->SetPassSlow(p, context);
            if (channels == nullptr)
                continue;
            device.ImmediateBegin(kPrimitiveQuads, channels);
            for (const float* corner : kCorners)
            {
                const float u = corner[0];
                // For a flipped source the bottom corner samples v = 1 and the top corner v = 0.
                const float v = flip ? 1.0f - corner[1] : corner[1];
                for (int tap = 0; tap < tapCount; ++tap)
                {
                    float du = 0.0f, dv = 0.0f;
                    if (useOffsets)
                    {
                        // Converts pixels to texture coordinates: an offset of 2 in a 512 wide
                        // source is 0.00390625. The vertical offset changes sign for a flipped
                        // source, because v then runs the other way.
                        du = offsets[tap].x / width;
                        dv = (flip ? -offsets[tap].y : offsets[tap].y) / height;
                    }
                    // The tap number selects the texture coordinate set. All sets must be given
                    // before ImmediateVertex, which completes the vertex.
                    device.ImmediateTexCoord(tap, u + du, v + dv, 0.0f);
                }
                device.ImmediateVertex(corner[0], corner[1], 0.1f);
            }
            device.ImmediateEnd();
        }
    }
    if (boundMainTex)
        material->SetTexture(kMainTex, nullptr);
}

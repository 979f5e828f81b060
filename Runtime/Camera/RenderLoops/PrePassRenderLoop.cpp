/*
 * Draws opaque objects with deferred lighting in two geometry passes. A base pass writes normals
 * and depth, the lights are accumulated into a buffer from those, and a final pass draws the same
 * objects again while reading that light. The object list is sorted once and shared by both
 * passes, and the base pass also yields the shadow receivers' bounds and the objects left for
 * forward drawing, which the later steps need. The light material is kept between renders and the
 * stages pass their textures on through the default pass context.
 */
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/RenderLoops/DeferredLightPass.h"
#include "Runtime/Camera/RenderLoops/DeferredLightingUtils.h"
#include "Runtime/Camera/RenderLoops/DeferredObjectPass.h"
#include "Runtime/Camera/RenderLoops/RenderSort.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
// By identity: anything may destroy the material between two renders, and the next render then
// makes a new one instead of drawing through the old pointer.
PPtr<Orvane::Material> s_PrePassLightMaterial;

// There is no start-up callback, because RenderLighting makes the material when it is first
// needed.
RegisterRuntimeInitializeAndCleanup s_PrePassCallbacks(nullptr, &CleanupPrepassRenderLoop, 0);

void SetTextureProperty(const char* name, Texture* texture)
{
    GetDefaultPassContext().properties.SetTexture(Prismel::FastPropertyName(name), texture);
}

// Returns null when no temporary texture is available. Nothing is drawn then, forwardObjects and
// the receiver outputs stay as they were, and the caller carries on without normals.
RenderTexture* RenderBasePass(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects,
                              const LightingLayers& layers, dynamic_array<RenderObjectData>& forwardObjects,
                              bool& outHasShadowReceivers, MinMaxAABB& receiverBounds)
{
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *context.camera;
    RenderTexture* target = camera.GetCurrentTargetTexture();
    device.SetBackfaceMode(false);
    // Linear, because the texels are data rather than colours and an sRGB conversion would bend
    // the stored normals.
    RenderTexture* normals =
        GetDeferredTempTexture(0, 0, kDepthFormatNone, kRTFormatARGB32, kRTReadWriteLinear, "Deferred NormalsSpec");
    if (normals == nullptr)
        return nullptr;
    // The depth surface belongs to the camera's target and may hold earlier drawing. A camera that
    // clears nothing therefore gets the narrower clear mask, 1 in place of 7.
    const bool dontClear = camera.GetClearFlags() == kCameraClearNothing;
    RenderTexture* textures[1] = {normals};
    SetActiveTargets(1, textures, target != nullptr ? target->GetDepthSurface() : nullptr, dontClear ? 4 : 12);
    AddRenderLoopTempBuffer(context.renderLoop, 7, normals);
    device.Clear(dontClear ? 1 : 7, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    device.SetViewMatrix(context.worldToCamera);
    ShaderPassContext& passContext = GetDefaultPassContext();
    // Command buffers 4 and 5 bracket the base pass, so they run with the normals texture and the
    // target's depth bound.
    camera.ExecuteCommandBuffers(4, passContext);
    DeferredObjectPassSettings settings;
    settings.pathIndex = kPathIndexPrePass;
    settings.lightMode = Prismel::kPassPrePassBase;
    RenderDeferredObjectPass(context, objects, settings, layers, &forwardObjects, outHasShadowReceivers,
                             receiverBounds);
    camera.ExecuteCommandBuffers(5, passContext);
    return normals;
}

// Returns the buffer the final pass reads, or null when there is no light material or no buffer
// could be had; RenderFinalPass then puts a constant texture in its place.
RenderTexture* RenderLighting(RenderLoopContext& context, ActiveLightingContext& lights, RenderTexture* target,
                              TextureID depthTexture, RenderTexture* normals, const Vector4f& shadowFade,
                              const LightingLayers& layers, bool hasShadowReceivers)
{
    // The reference gives null if the material was destroyed since the last render. The result is
    // written back below, so that a material made now is found again next time.
    Orvane::Material* lightMaterial = s_PrePassLightMaterial;
    if (const GraphicsSettings* settings = GetGraphicsSettingsPtr())
        settings->GetBuiltinShaderSettings(GraphicsSettings::kLegacyDeferredLighting)
            .CreateMaterialIfNeeded(lightMaterial, 2);
    s_PrePassLightMaterial = lightMaterial;
    if (lightMaterial == nullptr)
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& passContext = GetDefaultPassContext();
    Camera& camera = *context.camera;
    // Both names get the same depth texture. The size comes from the normals texture and the texel
    // size from the target, hence the null checks on both.
    if (CanSampleDepthWithStencil() && normals != nullptr && target != nullptr)
    {
        for (const char* name : {"_CameraDepthTexture", "_LastCameraDepthTexture"})
            passContext.properties.SetTextureWithExplicitSize(Prismel::FastPropertyName(name), depthTexture,
                                                              normals->GetWidth(), normals->GetHeight(),
                                                              target->GetTexelSizeX(), target->GetTexelSizeY());
    }
    SetTextureProperty("_CameraNormalsTexture", normals);
    SetTextureProperty("_LastCameraNormalsTexture", normals);

    LightPassTarget pass;
    pass.prePass = true;
    pass.hdr = camera.GetUsingHDR();
    pass.material = lightMaterial;
    pass.cameraTarget = target;
    pass.hasShadowReceivers = hasShadowReceivers;
    RenderDeferredLights(context, lights, pass, shadowFade, layers);

    // Read only after RenderDeferredLights, which sets the target when it draws a light.
    RenderTexture* lightBuffer = pass.lightTarget;
    if (lightBuffer == nullptr)
    {
        // No light drew: a small buffer of "no light" keeps the final pass's input valid.
        lightBuffer =
            GetDeferredTempTexture(16, 16, kDepthFormatNone, kRTFormatARGB32, kRTReadWriteLinear, "Fake Light Buffer");
        if (lightBuffer != nullptr)
        {
            RenderTexture::SetActive(lightBuffer, 0, -1, 0);
            // The two encodings disagree on what no light looks like: black with HDR, where light
            // is added up from zero, and white without it. The fallback textures in
            // RenderFinalPass follow the same rule, and the two places must change together.
            const float clear = pass.hdr ? 0.0f : 1.0f;
            device.Clear(1, ColorRGBAf(clear, clear, clear, clear), 1.0f, 0);
            if (target != nullptr)
                device.IgnoreNextUnresolveOnRS(target->GetDepthSurface());
        }
    }
    AddRenderLoopTempBuffer(context.renderLoop, 8, lightBuffer);
    camera.ExecuteCommandBuffers(7, passContext);
    return lightBuffer;
}

// Draws the sorted objects a second time into the camera's target. It relies on the depth of the
// base pass, so both passes must get the same objects.
void RenderFinalPass(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, RenderTexture* target,
                     RenderTexture* lightBuffer, bool hdr)
{
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *context.camera;
    ShaderPassContext& passContext = GetDefaultPassContext();
    device.SetBackfaceMode(false);
    RenderTexture::SetActive(target, 0, -1, 0);
    // Colour only: the final passes and the objects drawn forward afterwards test against the
    // base pass's depth.
    camera.ClearNoSkybox(true);
    // Black or white stands for no light here, depending on the encoding, so objects are still
    // drawn with ambient and their own emission when lighting gave no buffer.
    Texture* light = lightBuffer;
    if (light == nullptr)
        light = hdr ? static_cast<Texture*>(builtintex::GetBlackTexture())
                    : static_cast<Texture*>(builtintex::GetWhiteTexture());
    passContext.properties.SetTextureWithPlacement(Prismel::FastPropertyName("_LightBuffer"), light,
                                                   Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    camera.ExecuteCommandBuffers(8, passContext);
    DeferredObjectPassSettings settings;
    settings.pathIndex = kPathIndexPrePass;
    settings.lightMode = Prismel::kPassPrePassFinal;
    settings.writeStencil = false;
    settings.applyAmbient = true;
    // The base pass has already collected the receivers and the forward leftovers. These outputs
    // are dropped and the forward list is null, so that no object is handed back twice.
    bool unusedReceivers = false;
    MinMaxAABB unusedBounds;
    const LightingLayers noLayers(0);
    RenderDeferredObjectPass(context, objects, settings, noLayers, nullptr, unusedReceivers, unusedBounds);
    camera.ExecuteCommandBuffers(9, passContext);
}
} // namespace

// Drops the reference only; the material itself is not destroyed here. A later render makes or
// finds one again.
void CleanupPrepassRenderLoop(void*)
{
    s_PrePassLightMaterial = PPtr<Orvane::Material>();
}

// The order of the stages is fixed by their data: the sort before the base pass, the base pass
// before the light setup, depth before lighting, and lighting before the final pass.
void DoPrePassRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects,
                         dynamic_array<RenderObjectData>& forwardObjects, RenderTexture*& outDepthColorTarget,
                         RenderTexture*& outDepthNormals, ActiveLights& lights, bool* outDepthResolved)
{
    // The outputs are reset first, so the caller never sees values from an earlier render.
    ClearDeferredOutputs(outDepthColorTarget, outDepthNormals, outDepthResolved);
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *context.camera;
    ShaderPassContext& passContext = GetDefaultPassContext();

    dynamic_array<PrePassRenderData> order(kMemTempAlloc);
    // The storage is not initialised, so the loop must write every index. Entry i simply names
    // position i of the object list, and the list itself is what gets sorted.
    order.resize_uninitialized(objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
        order[i].index = static_cast<int32_t>(i);
    RenderDeferredObjectSorter sorter;
    sorter.sortByDistance =
        DeferredSortByDistance(camera.GetOpaqueSortMode(), GetGraphicsCaps().hasNoDefaultOpaqueDistanceSort);
    sorter.usePriority = true;
    JobFence sortFence;
    // The sort may still be running on job workers after this returns. Until the fence completes
    // below, the objects must not be read, changed or resized; the steps in between touch only
    // camera, target and device state.
    SortRecordsMT(sortFence, objects.data(), static_cast<int>(objects.size()), sorter);

    Vector4f shadowFade;
    SetAmbientAndFadeCenter(context, shadowFade);
    SetBuiltinVector(device, "orvane_LightmapFade", shadowFade);
    RenderTexture* target = camera.GetCurrentTargetTexture();
    // The target's depth surface is bound by the base pass, so the target has to be created before
    // that.
    if (target != nullptr)
        target->Create();
    const LightingLayers layers(CalculateLightingLayers());
    // Stays 0 through the base pass and the lighting and goes back to 1 before the final pass. A
    // return added in between would leave the shared context changed for later drawing.
    passContext.m_SetStencilState = 0;
    CompleteFenceInternal(sortFence);

    bool hasShadowReceivers = false;
    MinMaxAABB receiverBounds;
    RenderTexture* normals =
        RenderBasePass(context, objects, layers, forwardObjects, hasShadowReceivers, receiverBounds);
    outDepthColorTarget = normals;
    ActiveLightingContext lighting;
    // Has to wait for the base pass, which fills in the receiver bounds.
    // CleanupActiveLightsContext at the end is its counterpart.
    SetupLightingAfterObjects(lighting, context, lights, receiverBounds);

    TextureID depthTexture = target != nullptr ? target->GetDepthTextureID() : TextureID();
    RenderSurfaceBase* depthColor = normals != nullptr ? normals->GetColorSurface() : nullptr;
    RenderSurfaceBase* depthSurface = target != nullptr ? target->GetDepthSurface() : nullptr;
    RenderTexture* depthOwner = normals;
    if (device.GetRenderer() == kGfxRendererOpenGLES20)
    {
        // Without depth textures of the scene's own buffer, the base passes draw a depth copy.
        if (RenderTexture* baseDepth = RenderBasePassDepth(context, objects, order, passContext))
        {
            depthTexture = baseDepth->GetTextureID();
            outDepthColorTarget = baseDepth;
            depthColor = baseDepth->GetColorSurface();
            depthSurface = baseDepth->GetDepthSurface();
            depthOwner = baseDepth;
            if (outDepthResolved != nullptr)
                *outDepthResolved = true;
        }
    }
    const int mode = camera.GetDepthTextureMode();
    // The forward leftovers were not in the base pass, so their depth is added here, once the list
    // is complete and before the depth is resolved for the lights.
    if (CanSampleDepthWithStencil() && ForwardObjectsNeedDepth(mode, lights))
        RenderForwardObjectsIntoDepth(context, depthOwner, &forwardObjects, depthColor, depthSurface, (mode & 1) != 0);
    // The resolve may replace depthTexture, so it must come before RenderLighting reads it. OpenGL
    // ES 2.0 is left out, as its depth comes from the copy above.
    if (device.GetRenderer() != kGfxRendererOpenGLES20 && context.renderLoop != nullptr)
        ResolveDepthIntoTextureIfNeeded(device, *context.renderLoop,
                                        target != nullptr ? target->GetDepthFormat() : kDepthFormat24,
                                        outDepthColorTarget, &depthTexture, outDepthResolved);

    RenderTexture* lightBuffer =
        RenderLighting(context, lighting, target, depthTexture, normals, shadowFade, layers, hasShadowReceivers);
    passContext.m_SetStencilState = 1;

    RenderFinalPass(context, objects, target, lightBuffer, camera.GetUsingHDR());
    if (lightBuffer != nullptr)
    {
        // Done only after the final pass, which is the last step here to sample the light buffer.
        device.SetSurfaceFlags(lightBuffer->GetColorSurface(), 0, ~3u);
        device.SetSurfaceFlags(lightBuffer->GetDepthSurface(), 0, ~3u);
    }
    // Bit 2 of the mode asks for the combined depth and normals texture. The camera's target is
    // bound again afterwards, so that later drawing does not land in another one.
    if ((camera.GetDepthTextureMode() & 2) != 0)
    {
        outDepthNormals = CombineDepthNormalsTexture(context);
        RenderTexture::SetActive(target, 0, -1, 0);
    }
    // Leaves the device with the camera's view and normal face culling for the drawing that
    // follows, whatever the passes above have set.
    device.SetViewMatrix(context.worldToCamera);
    device.SetBackfaceMode(false);
    CleanupActiveLightsContext(lighting);
}

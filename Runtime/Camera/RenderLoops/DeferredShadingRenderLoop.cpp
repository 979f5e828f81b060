/*
 * Renders one camera's deferred frame from start to end. The entry point sorts the objects on jobs
 * while it prepares materials and shader constants, has the geometry buffer filled, resolves
 * depth, publishes the results as shader textures, then runs reflections and lights. Light gathers
 * in the fourth geometry target, which in HDR is the camera's own target, so a final decode is
 * needed in LDR alone. The steps communicate through the default pass context, whose texture
 * properties and stencil flag are shared, so their order matters.
 */
#include "Runtime/Camera/RenderLoops/DeferredShadingRenderLoop.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/RenderLoops/DeferredLightPass.h"
#include "Runtime/Camera/RenderLoops/DeferredLightingUtils.h"
#include "Runtime/Camera/RenderLoops/DeferredObjectPass.h"
#include "Runtime/Camera/RenderLoops/DeferredReflections.h"
#include "Runtime/Camera/RenderLoops/RenderSort.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
// By identity: anything may destroy a material between two renders, and the next render then
// makes a new one instead of drawing through the old pointer.
PPtr<Orvane::Material> s_DeferredLightMaterial;
PPtr<Orvane::Material> s_DeferredReflectionsMaterial;

RenderTexture* MakeGBufferTarget(RenderTextureFormat format, RenderTextureReadWrite readWrite)
{
    // Made without depth, since the four targets are bound together with the camera target's depth
    // surface.
    return GetDeferredTempTexture(0, 0, kDepthFormatNone, format, readWrite, "Deferred GBuffer");
}

// Fills outTargets with RT0 to RT3 (RT3 is the camera target in HDR); false when the pool
// could not provide them.
bool RenderGBuffer(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, RenderTexture* target,
                   const LightingLayers& layers, dynamic_array<RenderObjectData>& forwardObjects,
                   bool& outHasShadowReceivers, MinMaxAABB& receiverBounds, RenderTexture** outTargets, bool hdr)
{
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *context.camera;
    ShaderPassContext& passContext = GetDefaultPassContext();
    device.SetBackfaceMode(false);
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Ten bits per colour channel where the device can render to it, else eight; used for target 2
    // and, in LDR, for the emission in target 3.
    const RenderTextureFormat wide =
        caps.supportsRenderTextureFormat[kRTFormatA2R10G10B10] ? kRTFormatA2R10G10B10 : kRTFormatARGB32;
    outTargets[0] = MakeGBufferTarget(kRTFormatARGB32, kRTReadWriteDefault);
    outTargets[1] = MakeGBufferTarget(kRTFormatARGB32, kRTReadWriteDefault);
    outTargets[2] = MakeGBufferTarget(wide, kRTReadWriteLinear);
    outTargets[3] = hdr ? target : MakeGBufferTarget(wide, kRTReadWriteLinear);
    // Registers the temporaries under ids 10 to 13, or 10 to 12 in HDR, where slot 3 is the
    // camera's target and not a temporary. This comes before the null test, so the textures that
    // were obtained are handed to the loop even when another one is missing.
    for (int i = 0; i < 4; ++i)
        if (!hdr || i < 3)
            AddRenderLoopTempBuffer(context.renderLoop, 10 + i, outTargets[i]);
    // An HDR camera without a target texture fails here too, because its slot 3 is null.
    for (int i = 0; i < 4; ++i)
        if (outTargets[i] == nullptr)
            return false;

    RenderSurfaceBase* depth = target != nullptr ? target->GetDepthSurface() : nullptr;
    if (hdr)
    {
        // The camera's own clear has to happen here in HDR: the clear to zero further down binds
        // three targets and does not reach this colour.
        RenderTexture::SetActive(target, 0, -1, 1);
        camera.ClearNoSkybox(false);
    }
    const bool dontClear = camera.GetClearFlags() == kCameraClearNothing;
    const uint32_t flags = (dontClear ? 4u : 12u) | (hdr ? 1u : 0u);
    // Binding three targets in HDR keeps the clear to zero away from the camera's colour; in LDR
    // the fourth is bound as well, so emission starts from black. A clearing HDR camera gets flags
    // 12 | 1 = 13, an LDR camera that clears nothing gets 4.
    SetActiveTargets(hdr ? 3 : 4, outTargets, depth, flags);
    device.Clear(dontClear ? 1 : 7, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    // The camera's target joins without the don't-care flags: what they discard is what was
    // just cleared, and the target's own colour, which a camera that does not clear keeps.
    if (hdr)
        SetActiveTargets(4, outTargets, depth, flags & ~(kRTSwitchDontCareColor | kRTSwitchDontCareDepth));
    device.SetViewMatrix(context.worldToCamera);
    // Events 4 and 5 bracket the object pass, so these buffers run with all four targets bound and
    // the camera's view matrix set.
    camera.ExecuteCommandBuffers(4, passContext);

    DeferredObjectPassSettings settings;
    settings.pathIndex = kPathIndexDeferred;
    settings.lightMode = Prismel::kPassDeferred;
    settings.flushWhereBatchingDisabled = true;
    settings.applyAmbient = true;
    // Besides drawing, this reports whether there are shadow receivers and their bounds, which the
    // caller needs to set up the lighting.
    RenderDeferredObjectPass(context, objects, settings, layers, &forwardObjects, outHasShadowReceivers,
                             receiverBounds);
    camera.ExecuteCommandBuffers(5, passContext);
    return true;
}

// Decodes the light gathered in lightBuffer into the camera's target with the light material's
// second pass. Used in LDR only, and it puts the wireframe setting back as it found it.
void RenderFinalPass(RenderLoopContext& context, Orvane::Material* lightMaterial, RenderTexture* target,
                     RenderTexture* lightBuffer)
{
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *context.camera;
    ShaderPassContext& passContext = GetDefaultPassContext();
    device.SetBackfaceMode(false);
    RenderTexture::SetActive(target, 0, -1, 0);
    const bool wireframe = device.GetWireframe();
    // With wireframe left on, the full-screen draw would produce lines instead of filled pixels.
    device.SetWireframe(false);
    passContext.properties.SetFloat(Prismel::FastPropertyName("_StencilNonBackground"), 128.0f);
    // Colour only: the decode writes object pixels by their stencil mark, and the objects drawn
    // forward afterwards test against the G-buffer's depth.
    camera.ClearNoSkybox(true);
    Texture* light = lightBuffer != nullptr ? static_cast<Texture*>(lightBuffer)
                                            : static_cast<Texture*>(builtintex::GetWhiteTexture());
    passContext.properties.SetTextureWithPlacement(Prismel::FastPropertyName("_LightBuffer"), light,
                                                   Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    camera.ExecuteCommandBuffers(8, passContext);
    // No source texture is given, as the input was bound as _LightBuffer above.
    ImageFilters::Blit(nullptr, target, lightMaterial, 1, false, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    camera.ExecuteCommandBuffers(9, passContext);
    device.SetWireframe(wireframe);
}

} // namespace

void ResetDeferredShadingMaterialsForTests()
{
    // Drops the references only; the materials themselves are not destroyed here.
    s_DeferredLightMaterial = PPtr<Orvane::Material>();
    s_DeferredReflectionsMaterial = PPtr<Orvane::Material>();
}

// Needs a camera in the context. The outputs are cleared first, so both early exits leave them
// cleared: one when there is no light material, before anything is drawn, and one when the
// geometry buffer cannot be made.
void DoDeferredRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects,
                          dynamic_array<RenderObjectData>& forwardObjects, RenderTexture*& outDepthColorTarget,
                          RenderTexture*& outDepthNormals, ActiveLights& lights, bool* outDepthResolved)
{
    ClearDeferredOutputs(outDepthColorTarget, outDepthNormals, outDepthResolved);
    const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
    // The stored reference is resolved to a plain pointer, which the settings may replace, and the
    // result is stored again for the next render.
    Orvane::Material* lightMaterial = s_DeferredLightMaterial;
    if (graphics != nullptr)
        graphics->GetBuiltinShaderSettings(GraphicsSettings::kDeferredShading).CreateMaterialIfNeeded(lightMaterial, 2);
    s_DeferredLightMaterial = lightMaterial;
    if (lightMaterial == nullptr)
        return;

    GfxDevice& device = GetGfxDevice();
    Camera& camera = *context.camera;
    ShaderPassContext& passContext = GetDefaultPassContext();
    RenderDeferredObjectSorter sorter;
    sorter.sortByDistance =
        DeferredSortByDistance(camera.GetOpaqueSortMode(), GetGraphicsCaps().hasNoDefaultOpaqueDistanceSort);
    JobFence sortFence;
    // The sort runs while the setup below proceeds, so objects must not be read before the fence
    // is completed.
    SortRecordsMT(sortFence, objects.data(), static_cast<int>(objects.size()), sorter);

    Vector4f shadowFade;
    SetAmbientAndFadeCenter(context, shadowFade);
    RenderTexture* target = camera.GetCurrentTargetTexture();
    // Makes sure the target's surfaces exist before its depth surface is asked for.
    if (target != nullptr)
        target->Create();
    const LightingLayers layers(CalculateLightingLayers());
    bool reflectionsOn = false;
    Orvane::Material* reflectionsMaterial = s_DeferredReflectionsMaterial;
    if (graphics != nullptr)
    {
        const BuiltinShaderSettings& reflections =
            graphics->GetBuiltinShaderSettings(GraphicsSettings::kDeferredReflections);
        reflections.CreateMaterialIfNeeded(reflectionsMaterial, 1);
        s_DeferredReflectionsMaterial = reflectionsMaterial;
        // Reflections need both a mode other than disabled and a material; without graphics
        // settings they stay off.
        reflectionsOn =
            reflections.m_Mode != BuiltinShaderSettings::kBuiltinShaderDisabled && reflectionsMaterial != nullptr;
    }
    // Stays 0 through the geometry buffer, reflections and lights. Both the failure exit and the
    // normal path set it back to 1, because the pass context is shared with whatever renders next.
    passContext.m_SetStencilState = 0;
    // While objects are drawn, z and w are held at 1; the complete fade vector replaces this just
    // before the lights.
    SetBuiltinVector(device, "orvane_LightmapFade", Vector4f(shadowFade.x, shadowFade.y, 1.0f, 1.0f));
    CompleteFenceInternal(sortFence);

    const bool hdr = camera.GetUsingHDR();
    bool hasShadowReceivers = false;
    MinMaxAABB receiverBounds;
    RenderTexture* gbuffer[4] = {};
    if (!RenderGBuffer(context, objects, target, layers, forwardObjects, hasShadowReceivers, receiverBounds, gbuffer,
                       hdr))
    {
        // Undoes the state changed so far. Lighting has not been set up at this point, so it needs
        // no cleanup.
        passContext.m_SetStencilState = 1;
        RenderTexture::SetActive(target, 0, -1, 0);
        return;
    }
    outDepthColorTarget = gbuffer[0];
    ActiveLightingContext lighting;
    // Has to follow the object pass, since receiverBounds is known only then. The matching cleanup
    // is the last statement of this function.
    SetupLightingAfterObjects(lighting, context, lights, receiverBounds);
    TextureID depthTexture = target != nullptr ? target->GetDepthTextureID() : TextureID();
    const DepthBufferFormat depthFormat = target != nullptr ? target->GetDepthFormat() : kDepthFormat24;

    const int mode = camera.GetDepthTextureMode();
    if (CanSampleDepthWithStencil() && ForwardObjectsNeedDepth(mode, lights))
    {
        // Forward objects are not in the geometry buffer's depth, so they are added now, before
        // the resolve, and the depth texture then contains them as well.
        RenderForwardObjectsIntoDepth(context, gbuffer[0], &forwardObjects, gbuffer[0]->GetColorSurface(),
                                      target != nullptr ? target->GetDepthSurface() : nullptr, (mode & 1) != 0);
        if (hdr)
            RenderTexture::SetActive(target, 0, -1, 0);
    }
    if (context.renderLoop != nullptr)
        ResolveDepthIntoTextureIfNeeded(device, *context.renderLoop, depthFormat, outDepthColorTarget, &depthTexture,
                                        outDepthResolved);
    if (CanSampleDepthWithStencil() && target != nullptr)
    {
        // The depth is a bare texture id, so its size and texel size are supplied from the target.
        for (const char* name : {"_CameraDepthTexture", "_LastCameraDepthTexture"})
            passContext.properties.SetTextureWithExplicitSize(Prismel::FastPropertyName(name), depthTexture,
                                                              target->GetWidth(), target->GetHeight(),
                                                              target->GetTexelSizeX(), target->GetTexelSizeY());
    }
    const char* const gbufferNames[4] = {"_CameraGBufferTexture0", "_CameraGBufferTexture1", "_CameraGBufferTexture2",
                                         "_CameraGBufferTexture3"};
    // Set before reflections and lights, which are computed from these textures.
    for (int i = 0; i < 4; ++i)
        passContext.properties.SetTexture(Prismel::FastPropertyName(gbufferNames[i]), gbuffer[i]);

    if (reflectionsOn)
    {
        RenderTexture* reflections = RenderDeferredReflections(context, reflectionsMaterial, target, hdr);
        AddReflectionsToEmission(context, reflectionsMaterial, reflections, gbuffer[3], hdr);
    }

    SetBuiltinVector(device, "orvane_LightmapFade", shadowFade);
    passContext.properties.SetTexture(Prismel::FastPropertyName("_CameraNormalsTexture"), gbuffer[2]);
    passContext.properties.SetTexture(Prismel::FastPropertyName("_LastCameraNormalsTexture"), gbuffer[2]);
    LightPassTarget pass;
    pass.hdr = hdr;
    pass.material = lightMaterial;
    // In HDR lightTarget and cameraTarget are the same texture; in LDR the light goes to a
    // temporary that the final pass decodes.
    pass.lightTarget = gbuffer[3];
    pass.cameraTarget = target;
    pass.hasShadowReceivers = hasShadowReceivers;
    RenderDeferredLights(context, lighting, pass, shadowFade, layers);
    passContext.m_SetStencilState = 1;

    if (hdr)
    {
        // There is nothing to decode in HDR, but events 8 and 9 still run, so command buffers
        // attached to them execute in both modes.
        camera.ExecuteCommandBuffers(8, passContext);
        camera.ExecuteCommandBuffers(9, passContext);
    }
    else
    {
        RenderFinalPass(context, lightMaterial, target, gbuffer[3]);
    }
    // Made on request only: mode 3 has bit 2 set and gets the texture, while mode 1 leaves the
    // output cleared.
    if ((mode & 2) != 0)
        outDepthNormals = CombineDepthNormalsTexture(context);
    // The passes above bind targets and change matrices and culling of their own, so the camera's
    // state is put back for what is drawn next.
    RenderTexture::SetActive(target, 0, -1, 0);
    device.SetViewMatrix(context.worldToCamera);
    device.SetBackfaceMode(false);
    SetupOddNegativeScale(device, false);
    CleanupActiveLightsContext(lighting);
}

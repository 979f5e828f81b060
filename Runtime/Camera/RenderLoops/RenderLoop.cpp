/*
 * Drives one camera's frame: the visible nodes become sorted-out draw records, the opaque ones go
 * through the loop of the chosen path, and the transparent ones are drawn forward after the skybox
 * and the after-opaque filters. The stages share state through the RenderLoop: the matrices and
 * sort flag set by PrepareFrame, the two object lists, the temporary buffers and the camera
 * pointer. That pointer doubles as a liveness flag, since callbacks may destroy the camera, so it
 * is tested again after steps that can run them. A RenderLoopRunScope around the render keeps the
 * loop itself allocated until the stack has unwound.
 */
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/CameraDepthTexture.h"
#include "Runtime/Camera/RenderLoops/DeferredShadingRenderLoop.h"
#include "Runtime/Camera/RenderLoops/DepthPass.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderRuntime.h"

#include <algorithm>

// The self pointer lets code that receives only the RenderLoopContext part reach the full loop. It
// would point at the wrong object in a copy, which is why copying is deleted.
RenderLoop::RenderLoop(Camera& owner)
{
    camera = &owner;
    renderLoop = this;
}

RenderLoop* CreateRenderLoop(Camera& camera)
{
    return new RenderLoop(camera);
}

// With a render under way the memory must stay valid, because functions further up the stack still
// hold references to the loop. Clearing camera tells them to stop drawing, and makes the last
// RenderLoopRunScope do the delete. A null loop falls through to the plain delete, which does
// nothing.
void DeleteRenderLoop(RenderLoop* loop)
{
    if (loop != nullptr && loop->runningRenders > 0)
    {
        loop->camera = nullptr;
        loop->imageFilters.Abandon();
        return;
    }
    delete loop;
}

// Scopes nest by counting: a render started inside another raises the count to 2, and the inner
// scope's end brings it back to 1 without freeing anything.
RenderLoopRunScope::RenderLoopRunScope(RenderLoop& loop) : m_Loop(loop)
{
    ++m_Loop.runningRenders;
}

RenderLoopRunScope::~RenderLoopRunScope()
{
    // Both conditions are needed: an outer render may still use the loop, and a loop whose camera
    // is alive still belongs to that camera.
    if (--m_Loop.runningRenders > 0 || m_Loop.camera != nullptr)
        return;
    // The camera was destroyed inside: what its render still held goes back to the pool.
    CleanupAfterRenderLoop(m_Loop);
    m_Loop.imageFilters.ReleasePreparedTargets();
    // The loop has to come from new, as in CreateRenderLoop. Nothing may use m_Loop after this
    // statement, nor may the code that held the scope touch the loop once the scope has ended.
    delete &m_Loop;
}

ImageFilters& GetRenderLoopImageFilters(RenderLoop& loop)
{
    return loop.imageFilters;
}

// Needs a live camera, and has to run before BuildRenderObjectLists, which reads the matrix,
// position and sort flag set here and appends to the lists emptied here.
void RenderLoop::PrepareFrame(bool skipRenderables, bool hasReplacement)
{
    worldToCamera = camera->GetWorldToCameraMatrix();
    cameraPosition = camera->GetPosition();
    renderRect = camera->GetRenderRectangle();
    const int mode = camera->GetTransparencySortMode();
    // Mode 2 forces view depth and mode 1 forces distance from the camera; with any other value an
    // orthographic camera sorts by view depth and a perspective one by distance.
    sortByViewDepth = mode == 2 ? true : (mode == 1 ? false : camera->GetOrthographic());
    skipCameraRenderables = skipRenderables;
    hasReplacementShader = hasReplacement;
    opaqueObjects.resize_uninitialized(0);
    transparentObjects.resize_uninitialized(0);
    // This drops the pointers without releasing the textures, so CleanupAfterRenderLoop must
    // already have returned the previous frame's buffers to the pool.
    std::fill(tempBuffers, tempBuffers + kBuiltinRenderTextureTypeCount, nullptr);
    stats = RenderLoopStats();
}

// ---- Object lists ----

void BuildRenderObjectLists(RenderLoop& loop, CullResults& results)
{
    // The records keep raw pointers to the nodes, so results.nodes must not be resized or freed
    // while either list is in use.
    const ShaderReplaceData& replace = results.shaderReplaceData;
    Shader* replacement = replace.replacementShader;
    const Matrix4x4f& worldToCamera = loop.worldToCamera;
    for (VisibleNode& node : results.nodes)
    {
        BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr || renderer->GetShadowCastingMode() == kShadowCastingShadowsOnly)
            continue;
        const Vector3f center = node.transformInfo.worldAABB.GetCenter();
        // Only the third row of the matrix is needed to get the view-space z of the bounds'
        // centre. It is negative in front of the camera, so a centre 10 units straight ahead gives
        // z = -10 and a viewDepth of 10.
        const float z = worldToCamera.Get(2, 0) * center.x + worldToCamera.Get(2, 1) * center.y +
                        worldToCamera.Get(2, 2) * center.z + worldToCamera.Get(2, 3);
        const Vector3f offset = center - loop.cameraPosition;
        // Both keys fall as objects get farther away: 10 units straight ahead gives -10 by view
        // depth or -100 by squared distance. A positive fudge is subtracted later and so acts like
        // extra distance: with a fudge of 5, -10 becomes -15.
        const float distance =
            loop.sortByViewDepth ? z : -(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
        const float fudge = renderer->GetSortingFudge();
        const int materialCount = renderer->GetMaterialCount();
        if (materialCount <= 0)
            continue;
        const int staticBatchIndex = renderer->GetStaticBatchIndex();
        const bool oddNegativeScale = (node.transformInfo.transformType & 4u) != 0;
        for (int slot = 0; slot < materialCount; ++slot)
        {
            Orvane::Material* material = renderer->GetMaterial(slot);
            if (material == nullptr)
                material = Orvane::Material::GetDefault();
            if (material == nullptr)
                continue;
            Shader* materialShader = material->GetShader();
            int subShader = kSubShaderIndexUnset;
            if (replacement != nullptr)
            {
                subShader = CalculateSubShaderIndexToUse(materialShader, replacement, replace.replacementTagID,
                                                         material->GetOverrideTag(replace.replacementTagID));
                // Under a replacement shader, a material for which no subshader is found is left
                // out of the frame altogether, not drawn with its own shader.
                if (subShader < 0)
                    continue;
            }
            // A negative custom queue means the material sets none, so the queue comes from the
            // shader that will really draw: the chosen subshader of the replacement, or else the
            // material's own shader. Without a runtime shader it is 2000, which lands in the
            // opaque list.
            int queue = material->GetCustomRenderQueue();
            if (queue < 0)
            {
                if (replacement != nullptr)
                {
                    Prismel::IntShader* runtime = replacement->GetPrismelShader();
                    queue = runtime != nullptr ? runtime->GetRenderQueue(subShader) : 2000;
                }
                else
                {
                    Prismel::IntShader* runtime =
                        materialShader != nullptr ? materialShader->GetPrismelShader() : nullptr;
                    queue = runtime != nullptr ? runtime->GetRenderQueue() : 2000;
                }
            }
            // Clamping keeps the value within int16_t for the cast below and within the queue
            // range: 6000 becomes 5000. The split is inclusive on the opaque side, so 2500 is
            // opaque and 2501 transparent.
            queue = std::clamp(queue, static_cast<int>(kQueueIndexMin), static_cast<int>(kQueueIndexMax));
            RenderObjectData& object = queue <= kGeometryQueueIndexMax ? loop.opaqueObjects.emplace_back()
                                                                       : loop.transparentObjects.emplace_back();
            object.material = material;
            object.renderQueue = static_cast<int16_t>(queue);
            object.subsetIndex = static_cast<int16_t>(renderer->GetSubsetIndex(slot));
            // The sign flag shares the word with the index: subshader 3 with an odd negative scale
            // is stored as 0x8003. Without a replacement the index stays kSubShaderIndexUnset,
            // giving 0x7FFF or 0xFFFF.
            object.subShaderWord = static_cast<uint16_t>((subShader & 0x7FFF) | (oddNegativeScale ? 0x8000 : 0));
            object.materialSlot = static_cast<int16_t>(slot);
            object.lightmapIndices = renderer->GetLightmapIndices();
            object.staticBatchIndex = staticBatchIndex;
            object.distance = distance - fudge;
            object.viewDepth = -z;
            object.node = &node;
            object.shader = replacement != nullptr ? replacement : materialShader;
            object.distanceSortPriority = static_cast<uint16_t>(renderer->GetDistanceSortPriority());
            object.sortingKey = renderer->GetSortingKey();
        }
    }
}

// ---- The frame ----

void DoRenderLoop(RenderLoop& loop, RenderingPath path, CullResults& results, ShadowMapCache* shadowMapCache,
                  bool skipCameraRenderables)
{
    // The caller should hold a RenderLoopRunScope: otherwise a callback that destroys the camera
    // would delete the loop while this function is still using it.
    GfxDevice& device = GetGfxDevice();
    loop.cullResults = &results;
    loop.shadowCullData = results.shadowCullData;
    loop.shadowMapCache = shadowMapCache;
    const bool wireframe = device.GetWireframe();
    // Runs on both ways out. The cull results and shadow data are only borrowed for the frame, so
    // their pointers must not outlive it, and the wireframe state goes back to what it was on
    // entry.
    auto endFrame = [&loop, &device, wireframe]
    {
        loop.cullResults = nullptr;
        loop.shadowCullData = nullptr;
        loop.shadowMapCache = nullptr;
        device.SetWireframe(wireframe);
    };

    // The order matters: the lists are filled by appending, so without the reset the last frame's
    // records, with their old node pointers, would be drawn again.
    loop.PrepareFrame(skipCameraRenderables, results.shaderReplaceData.replacementShader != nullptr);
    BuildRenderObjectLists(loop, results);
    device.SetSRGBWrite(GetActiveColorSpace() == kLinearColorSpace);

    // Opaque stage. The camera already fell back from the paths this device cannot run.
    loop.queueStart = kQueueIndexMin;
    loop.queueEnd = kGeometryQueueIndexMax + 1;
    // The forward path leaves both pointers null, which turns the UpdateCameraDepthTextures call
    // at the end of the frame into a no-op.
    RenderTexture* depth = nullptr;
    RenderTexture* depthNormals = nullptr;
    bool depthWasCopied = false;
    if (path == kRenderPathDeferred || path == kRenderPathPrePass)
    {
        // Collects the objects that the deferred or pre-pass loop hands back. They are drawn
        // forward before the skybox and the after-opaque filters, so those still see a complete
        // opaque scene.
        dynamic_array<RenderObjectData> remaining(kMemTempAlloc);
        if (path == kRenderPathDeferred)
            DoDeferredRenderLoop(loop, loop.opaqueObjects, remaining, depth, depthNormals, results.activeLights,
                                 &depthWasCopied);
        else
            DoPrePassRenderLoop(loop, loop.opaqueObjects, remaining, depth, depthNormals, results.activeLights,
                                &depthWasCopied);
        RenderRemainingObjectsThatCantHandleDeferred(path, loop, results, depthWasCopied, depth, depthNormals,
                                                     remaining);
    }
    else
    {
        DoForwardShaderRenderLoop(loop, loop.opaqueObjects, true, false, results.activeLights, true, 0, &loop.stats);
    }

    // A command buffer's plug-in event or an after-opaque filter may destroy the camera at each
    // step: nothing more of it is drawn then.
    if (loop.camera != nullptr)
        loop.camera->RenderSkybox();
    if (loop.camera != nullptr)
        RenderImageFilters(loop, loop.camera->GetCurrentTargetTexture(), true);
    if (loop.camera == nullptr)
    {
        endFrame();
        return;
    }

    // Transparent objects are always drawn forward, whatever the path.
    loop.queueStart = kGeometryQueueIndexMax + 1;
    loop.queueEnd = kQueueIndexMax;
    DoForwardShaderRenderLoop(loop, loop.transparentObjects, false, false, results.activeLights, false, 0, &loop.stats);

    // Transparent objects were not part of the opaque loop that produced these textures, so they
    // are added here, after they have been drawn.
    if (loop.camera != nullptr)
        UpdateCameraDepthTextures(*loop.camera, depth, depthNormals, loop.transparentObjects, results.shaderReplaceData,
                                  depthWasCopied, false, false, GetDefaultPassContext());
    endFrame();
}

void RenderImageFilters(RenderLoop& loop, RenderTexture* target, bool afterOpaque)
{
    // The camera must be alive on entry, as it is dereferenced at once. The event numbers come in
    // pairs around the filters: 12 and 13 for the after-opaque stage, 18 and 19 for the final one.
    ShaderPassContext& context = GetDefaultPassContext();
    Camera& camera = *loop.camera;
    // Each callback may destroy the camera, which then clears loop.camera.
    if (!camera.ExecuteCommandBuffers(afterOpaque ? 12 : 18, context))
        return;
    ImageFilters& filters = loop.imageFilters;
    const bool intoRT = camera.CalculateNeedsToRenderIntoRT();
    const bool anyFilter = filters.HasImageFilters();
    const bool usesScreen = anyFilter && camera.GetUsesScreenForCompositing(intoRT);
    if (usesScreen)
    {
        // The scene went to the screen: the first filter's source is a copy of it.
        RenderTexture* source = nullptr;
        // The after-opaque stage asks for a source only if it has filters of its own; the final
        // stage always asks. A null source skips the copy.
        if (!afterOpaque)
            source = filters.GetTargetAfterOpaque(intoRT, true);
        else if (!filters.GetAfterOpaqueFilters().empty())
            source = filters.GetTargetBeforeOpaque();
        if (source != nullptr)
        {
            GfxDevice& device = GetGfxDevice();
            device.IgnoreNextUnresolveOnCurrentRenderTarget();
            RectInt rect = RectfToRectInt(camera.GetCameraRect(false));
            ApplyViewportOffsetIfNeeded(device, rect);
            // The copy is limited to the smaller size on each axis: a 1280x720 camera rectangle
            // and a 1024x1024 source copy 1024x720.
            source->GrabPixels(rect.x, rect.y, std::min(source->GetWidth(), rect.width),
                               std::min(source->GetHeight(), rect.height));
            source->CorrectVerticalTexelSize(false);
        }
    }
    filters.DoRender(target, intoRT, afterOpaque, usesScreen, camera.GetUsingHDR());
    // The test goes through loop.camera because the local reference dangles once the camera has
    // been destroyed.
    if (loop.camera == nullptr)
        return;
    // Without prepared targets the scene stays in the camera's own target.
    if (afterOpaque && !usesScreen)
    {
        // Moves the camera on to the target holding the filtered image, so that the
        // skybox-complete scene and the later transparent objects end up in the same texture. Null
        // keeps the current target.
        if (RenderTexture* next = filters.GetTargetAfterOpaque(intoRT, false))
            camera.SetCurrentTargetTexture(next);
    }
    camera.ExecuteCommandBuffers(afterOpaque ? 13 : 19, context);
}

void RenderRemainingObjectsThatCantHandleDeferred(RenderingPath path, RenderLoop& loop, CullResults& results,
                                                  bool depthWasCopied, RenderTexture* depth,
                                                  RenderTexture* depthNormals, dynamic_array<RenderObjectData>& objects)
{
    // Returning here also avoids touching the fog setting when there is nothing to draw.
    if (objects.empty())
        return;
    // Deferred shading has no fog of its own, so its leftovers are drawn without fog too.
    RenderSettings* settings = path == kRenderPathDeferred ? GetRenderSettingsPtr() : nullptr;
    const bool fog = settings != nullptr && settings->GetUseFog();
    if (settings != nullptr)
        settings->SetUseFogNoDirty(false);
    DoForwardShaderRenderLoop(loop, objects, true, true, results.activeLights, false, kRenderFlagDeferredLeftovers,
                              &loop.stats);
    // Passing skipDepth as true leaves only the depth-normals texture to update. A depth texture
    // is still required, because the function returns early without one.
    if (loop.camera != nullptr)
        UpdateCameraDepthTextures(*loop.camera, depth, depthNormals, objects, results.shaderReplaceData, depthWasCopied,
                                  true, true, GetDefaultPassContext());
    // Stands outside the camera check, so the global fog setting is restored even if the camera
    // was destroyed during the draw.
    if (settings != nullptr)
        settings->SetUseFogNoDirty(fog);
}

namespace
{
// The colour surface of the texture over the depth of what the camera draws into.
void TargetOverCameraDepth(Camera& camera, RenderTexture& texture)
{
    // With no current target texture, a null depth surface is passed along with the colour
    // surface.
    RenderTexture* current = camera.GetCurrentTargetTexture();
    RenderSurfaceBase* color = texture.GetColorSurface();
    RenderTexture* textures[1] = {&texture};
    RenderTexture::SetActive(1, &color, current != nullptr ? current->GetDepthSurface() : nullptr, textures, 0, -1, 0);
}
} // namespace

void UpdateCameraDepthTextures(Camera& camera, RenderTexture* depth, RenderTexture* depthNormals,
                               dynamic_array<RenderObjectData>& objects, const ShaderReplaceData& replace,
                               bool depthWasCopied, bool skipDepth, bool afterForward, ShaderPassContext& context)
{
    // A null depth also rules out the depth-normals update, even when depthNormals is set.
    if (depth == nullptr || objects.empty())
        return;
    const int restoreFlags = afterForward ? 2 : 18;
    const int mode = camera.GetDepthTextureMode();
    // The mode is a bit mask: bit 1 asks for depth and bit 2 for depth plus normals, so a mode of
    // 3 can run both passes.
    if (!skipDepth && GetGraphicsCaps().hasNativeDepthTexture && (mode & 1) != 0)
    {
        // A copied depth texture is separate from the camera's depth, so it is bound whole and
        // drawn into directly. Otherwise its colour surface is paired with the depth surface the
        // camera is using.
        if (depthWasCopied)
            RenderTexture::SetActive(depth, 0, -1, 0);
        else
            TargetOverCameraDepth(camera, *depth);
        RenderSceneDepthPass(objects, replace, false, context);
        // The pass above changed the active target, so the camera's own setup is applied again
        // before anything else draws.
        camera.SetupRender(context, restoreFlags);
    }
    Shader* normalsShader = depthNormals != nullptr && (mode & 2) != 0 ? GetCameraDepthNormalsTextureShader() : nullptr;
    if (normalsShader != nullptr)
    {
        TargetOverCameraDepth(camera, *depthNormals);
        RenderSceneShaderReplacement(objects, normalsShader, "RenderType", context);
        camera.SetupRender(context, restoreFlags);
    }
}

// Stores the texture without releasing whatever the slot held. From then on the loop is
// responsible for it, and CleanupAfterRenderLoop gives it back to the pool. Valid types run from 0
// to 14; others are ignored.
void AddRenderLoopTempBuffer(RenderLoop* loop, int type, RenderTexture* texture)
{
    if (loop == nullptr || type < 0 || type >= kBuiltinRenderTextureTypeCount)
        return;
    loop->tempBuffers[type] = texture;
}

RenderTexture* GetRenderLoopTempBuffer(RenderLoop& loop, int type)
{
    // Answered before the slots are consulted, so the result depends on what is bound at the time
    // of the call.
    if (type == 1)
        return RenderTexture::GetActive(0);
    if (type < 0 || type >= kBuiltinRenderTextureTypeCount)
        return nullptr;
    return loop.tempBuffers[type];
}

void CleanupAfterRenderLoop(RenderLoop& loop)
{
    RenderBufferManager* buffers = GetRenderBufferManagerPtr();
    // Iterating by reference lets the loop clear the slots themselves. A second call then finds
    // only nulls and releases nothing twice, which matters because RenderLoopRunScope may also
    // clean up.
    for (RenderTexture*& texture : loop.tempBuffers)
    {
        if (texture != nullptr && buffers != nullptr)
            buffers->ReleaseTempBuffer(texture);
        texture = nullptr;
    }
    // Grabs copy once per camera frame: the frame's copies go back to the pool with it.
    Prismel::ClearGrabPassFrameState();
}

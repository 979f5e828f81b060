// One camera's culling entry points and render: the fixed order of the steps of a render,
// the device set-up (target, viewport, matrices, per-camera shader globals), stand-alone
// renders asked for by scripts, and the clean-up after a render.
#include "Runtime/Camera/Camera.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingGroupManager.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GI/OverlayManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Graphics/CommandBuffer/RenderEventsContext.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderRuntime.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
void SendCameraMessage(Camera& camera, const MessageIdentifier& message)
{
    if (Orvane::GameObject* go = camera.GetGameObjectPtr())
    {
        MessageData data;
        go->SendMessageAny(message, data);
    }
}

// The script side hears of the camera through a static of its camera class.
void FireScriptCallback(Camera& camera, const char* method)
{
    if (GetMonoManagerPtr() == nullptr)
        return;
    if (ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(&camera))
        Scripting::CallStaticMethodWithObject("Camera", method, wrapper);
}

// A handler may destroy its camera at once; the camera is then asked for by its instance ID and
// a dead one's cull or render ends there, touching none of its members again.
bool IsAlive(int instanceID)
{
    return Object::IDToPointer(instanceID) != nullptr;
}

// Sends the message and fires the script callback; false when a handler destroyed the camera.
bool SendCameraCallbacks(Camera& camera, const MessageIdentifier& message, const char* method)
{
    // The ID is read first because the object may be gone once the message returns. The message
    // goes out before the script callback, and the camera is looked up again after each.
    const int instanceID = camera.GetInstanceID();
    SendCameraMessage(camera, message);
    if (!IsAlive(instanceID))
        return false;
    FireScriptCallback(camera, method);
    return IsAlive(instanceID);
}

// What a shadowed light's buffers took in a render goes back to the pool.
void ReleaseShadowedLightTempRTs(const CullResults& results)
{
    for (const ShadowedLight& shadowed : results.shadowedLights)
    {
        // A negative index turns into a huge unsigned value, so this one comparison rejects both
        // ends of the range.
        const size_t index = static_cast<size_t>(shadowed.lightIndex);
        if (index < results.activeLights.lights.size())
            if (SharedLightData* light = results.activeLights.lights[index].light)
                light->m_RenderEvents.ReleaseTempRTs();
    }
}

void SetKeyword(ShaderKeywordSet& set, const char* name, bool enabled)
{
    const int keyword = keywords::Create(name);
    if (enabled)
        set.Enable(keyword);
    else
        set.Disable(keyword);
}

// What a stand-alone render puts back afterwards. The depth textures are the ones an
// enclosing camera published: the stand-alone render publishes (and releases) its own.
struct CameraRenderOldState
{
    // The present flag tells a texture that was published from one that was not;
    // RestoreStateTexture writes only in the first case.
    struct SavedTexture
    {
        bool present = false;
        ShaderPropertySheet::TextureProperty property;
    };
    SavedTexture depthTexture;
    SavedTexture depthNormalsTexture;
    RectInt viewport;
    // The camera and the texture are kept as PPtr and turned into plain pointers only at restore.
    // A camera that no longer resolves by then takes the branch that sets no current camera.
    PPtr<Camera> camera;
    PPtr<RenderTexture> activeTexture;
    bool sRGBWrite = false;
    Matrix4x4f world;
    Matrix4x4f view;
    Matrix4x4f projection;
};

const Prismel::KeptPropertyName kStateDepthTexture("_CameraDepthTexture");
const Prismel::KeptPropertyName kStateDepthNormalsTexture("_CameraDepthNormalsTexture");
const Prismel::KeptPropertyName kReflectionMatrix("_Reflection");

void SaveStateTexture(const ShaderPropertySheet& sheet, Prismel::FastPropertyName name,
                      CameraRenderOldState::SavedTexture& out)
{
    const int32_t offset = sheet.FindPropertyOffset(name, ShaderPropertySheet::kTexture);
    out.present = offset >= 0;
    if (out.present)
        out.property = sheet.GetTextureProperty(offset);
}

void RestoreStateTexture(ShaderPropertySheet& sheet, Prismel::FastPropertyName name,
                         const CameraRenderOldState::SavedTexture& saved)
{
    if (saved.present)
        sheet.SetTextureProperty(name, saved.property);
}

// Must run before the new camera is made current or any target is changed, since it reads the
// current camera, the active texture and the device's matrices as they are at the call.
void StoreRenderState(CameraRenderOldState& state, const ShaderPassContext& context)
{
    SaveStateTexture(context.properties, kStateDepthTexture.Get(), state.depthTexture);
    SaveStateTexture(context.properties, kStateDepthNormalsTexture.Get(), state.depthNormalsTexture);
    GfxDevice& device = GetGfxDevice();
    state.viewport = device.GetViewport();
    state.activeTexture = RenderTexture::GetActive(0);
    state.sRGBWrite = device.GetSRGBWrite();
    state.camera = GetRenderManager().GetCurrentCamera();
    state.world = device.GetWorldMatrix();
    state.view = device.GetViewMatrix();
    state.projection = device.GetProjectionMatrix();
}

// The order matters. SetupRender of the earlier camera brings back its keywords and shader globals
// but also writes the device's view and projection, so the saved device values go in after it. The
// depth textures come last, over whatever that set-up left in the sheet.
void RestoreRenderState(const CameraRenderOldState& state, ShaderPassContext& context)
{
    GfxDevice& device = GetGfxDevice();
    RenderManager& manager = GetRenderManager();
    if (Camera* camera = state.camera)
    {
        manager.SetCurrentCamera(camera);
        // With flags 0 the set-up neither prepares the image filters nor switches the render
        // target; the target and viewport are put back from the saved values below.
        camera->SetupRender(context, 0);
    }
    else
    {
        manager.SetCurrentCamera(nullptr);
    }
    RenderTexture::SetActive(state.activeTexture, 0, -1, kRTSwitchKeepViewport);
    device.SetSRGBWrite(state.sRGBWrite);
    device.SetViewport(state.viewport);
    device.SetProjectionMatrix(state.projection);
    device.SetViewMatrix(state.view);
    device.SetWorldMatrix(state.world);
    // Runs after the saved matrices are back on the device, so that the clipping plane globals go
    // with them and not with the render that just ended.
    SetClippingPlaneShaderProps(device);
    RestoreStateTexture(context.properties, kStateDepthTexture.Get(), state.depthTexture);
    RestoreStateTexture(context.properties, kStateDepthNormalsTexture.Get(), state.depthNormalsTexture);
}
} // namespace

// A null shader leaves out untouched, so it keeps whatever the caller had in it. An empty tag is
// stored as -1 in place of a tag ID.
void InitShaderReplaceData(Shader* shader, const std::string& tag, ShaderReplaceData& out)
{
    if (shader == nullptr)
        return;
    out.replacementShader = shader;
    out.replacementTagID = tag.empty() ? -1 : shadertag::GetShaderTagID(tag.c_str());
}

// ---- Culling ----

void Camera::Cull(CullResults& results)
{
    CameraCullingParameters parameters;
    parameters.camera = this;
    parameters.cullingFlags = kCullFlagShadowCasters | (m_OcclusionCulling ? kCullFlagOcclusion : 0);
    CustomCull(parameters, results);
}

// The standalone flag is what lets a disabled camera, or one on an inactive game object, get past
// the check in CustomCull. A null replacement leaves the choice to the camera's own replacement
// shader.
void Camera::StandaloneCull(Shader* replacement, const std::string& tag, CullResults& results)
{
    CameraCullingParameters parameters;
    parameters.camera = this;
    parameters.cullingFlags =
        kCullFlagStandalone | kCullFlagShadowCasters | (m_OcclusionCulling ? kCullFlagOcclusion : 0);
    InitShaderReplaceData(replacement, tag, parameters.replaceData);
    CustomCull(parameters, results);
}

// Fills results for a later Render. isValid is set only at the very end, and Render returns at
// once without it, so each early exit here also cancels the render. Pre-cull callbacks run before
// the camera's state is read, so what they change on the camera counts in this cull.
void Camera::CustomCull(const CameraCullingParameters& parameters, CullResults& results)
{
    if (m_IsCulling)
    {
        ErrorStringObject("Recursive culling with the same camera is not possible.", GetInstanceID());
        return;
    }
    if (!IsValidToRender())
        return;
    const int instanceID = GetInstanceID();
    if (!SendCameraCallbacks(*this, kPreCull, "FireOnPreCull"))
        return;
    // Pre-cull scripts may have disabled the camera or its game object.
    Orvane::GameObject* go = GetGameObjectPtr();
    const bool usable = go != nullptr && go->IsActive() && GetEnabled();
    if (!usable && (parameters.cullingFlags & kCullFlagStandalone) == 0)
        return;
    // Held until the cull ends, so that events sent on the way, such as those of the culling
    // groups, cannot start a second cull of this camera. The exits for a destroyed camera leave it
    // alone because the member is gone with the object.
    m_IsCulling = true;
    // Has to precede the terrain, occlusion and culling group steps, which all take the parameters
    // it writes.
    PrepareCullingParameters(parameters, CalculateRenderingPath(), results);
    ITerrainManager* terrain = GetITerrainManager();
    if (terrain != nullptr && m_CullingMask.m_Bits != 0)
        terrain->CullAllTerrains(*this, results.sceneCullParameters);
    if (results.sceneCullingOutput.useOcclusionCulling)
        CullStaticSceneWithUmbra(results.occlusionCullingFence, results.sceneCullParameters,
                                 results.sceneCullingOutput);
    if (CullingGroupManager* groups = GetCullingGroupManagerPtr())
    {
        // The groups also receive the occlusion fence, since the query started just above may
        // still be running. Their events reach user code, hence the check that follows.
        groups->CullAndSendEvents(results.sceneCullParameters, *this, results.sceneCullingOutput,
                                  results.occlusionCullingFence);
        if (!IsAlive(instanceID))
            return;
    }
    // Renderers enabled since the frame's update (by a pre-cull script, or before a scripted
    // render) join the scene now, so this cull sees them.
    Renderer::UpdateAllRenderersInternal(false);
    Orvane::RendererScene& scene = Orvane::GetRendererScene();
    // The next call hands out raw pointers to the scene's boxes and nodes together with their
    // counts. Renderers must have joined and bounds must be up to date before that, or the cull
    // would read stale boxes or a list that has since changed.
    scene.RecalculateDirtyBounds();
    PrepareCullingParametersRendererArrays(parameters, results);
    // A replacement passed with this cull wins over the one set on the camera.
    if (parameters.replaceData.replacementShader != nullptr)
        results.shaderReplaceData = parameters.replaceData;
    else
        InitShaderReplaceData(GetReplacementShader(), m_ReplacementTag, results.shaderReplaceData);
    if (results.sceneCullParameters.cullLights)
    {
        // Allocated only when lights are culled, so code that reads shadowCullData has to reckon
        // with culls that did not make one.
        results.shadowCullData = ORVANE_NEW(ShadowCullData, kMemTempAlloc)();
        SetupShadowCullData(*this, GetPosition(), results.shaderReplaceData, &results.sceneCullParameters,
                            *results.shadowCullData);
    }
    CullScene(results.sceneCullParameters, this, results);
    // A renderer's will-render call may have destroyed the camera: its results are not valid.
    if (!IsAlive(instanceID))
        return;
    results.isValid = true;
    m_IsCulling = false;
}

// Writes the part of the parameters that does not depend on renderer lists. Init has to come
// first, because whether it set up occlusionVisibility decides if occlusion is used at all.
void Camera::PrepareCullingParameters(const CameraCullingParameters& parameters, RenderingPath path,
                                      CullResults& results)
{
    // Occlusion culling needs the camera to ask for it, the scene's occlusion data as the
    // renderer scene arranged its nodes for it, and the module to query it.
    const Orvane::RendererScene& rendererScene = Orvane::GetRendererScene();
    const void* tome = nullptr;
    if ((parameters.cullingFlags & kCullFlagOcclusion) != 0 && GetIUmbra() != nullptr)
        tome = rendererScene.GetUmbraTome();
    results.Init(tome);
    SceneCullingParameters& scene = results.sceneCullParameters;
    CalculateCullingParameters(scene);
    scene.sceneCullingOutput = &results.sceneCullingOutput;
    scene.passThrough[0] = parameters.passThrough[0];
    scene.passThrough[1] = parameters.passThrough[1];
    // The occlusion data, the portal states and the flag are switched by this one value, so they
    // are set or cleared together. CustomCull starts the occlusion query only when the flag is
    // set.
    const bool useOcclusion = results.sceneCullingOutput.occlusionVisibility != nullptr;
    scene.occlusionTome = useOcclusion ? tome : nullptr;
    scene.portalStates = useOcclusion ? rendererScene.GetPortalStates() : nullptr;
    results.sceneCullingOutput.useOcclusionCulling = useOcclusion;
    scene.cameraType = m_CameraType;
    scene.cullLights = (parameters.cullingFlags & kCullFlagShadowCasters) != 0;
    scene.isForwardRenderingPath = path == kRenderPathForward;
    scene.renderingPath = path;
}

// Each kind of renderer has a fixed slot in the list array. The entries refer to storage owned by
// the scene, the camera and results, so none of these may change its lists while the cull is
// running.
void Camera::PrepareCullingParametersRendererArrays(const CameraCullingParameters&, CullResults& results)
{
    Orvane::RendererScene& scene = Orvane::GetRendererScene();
    RendererCullData* lists = results.sceneCullParameters.renderers;
    lists[kStaticRenderers] =
        RendererCullData{scene.GetStaticBoundingBoxes(), scene.GetStaticSceneNodes(), scene.GetStaticObjectCount()};
    lists[kDynamicRenderers] =
        RendererCullData{scene.GetDynamicBoundingBoxes(), scene.GetDynamicSceneNodes(), scene.GetDynamicObjectCount()};
    lists[kSceneIntermediateRenderers] = scene.GetIntermediateRenderers().GetCullData();
    lists[kCameraIntermediateRenderers] = m_IntermediateRenderers.GetCullData();
    results.treeSceneNodes.clear();
    results.treeBoundingBoxes.clear();
    if (ITerrainManager* terrain = GetITerrainManager())
        terrain->CollectTreeRenderers(*this, results.treeSceneNodes, results.treeBoundingBoxes);
    // The pointers are taken only after the terrains have added their trees, since a growing array
    // may move its storage.
    lists[kTreeRenderers] = RendererCullData{results.treeBoundingBoxes.data(), results.treeSceneNodes.data(),
                                             static_cast<int>(results.treeSceneNodes.size())};
    results.InitDynamic(lists);
    PrepareLODCullingData(results);
}

// Runs after the view parameters are filled in, as each manager works out its levels from them.
// Entry i belongs to manager i, and a null manager keeps a default entry so that the later indices
// do not shift.
void Camera::PrepareLODCullingData(CullResults& results) const
{
    dynamic_array<LODGroupManager*> managers(kMemTempAlloc);
    LODGroupManager::CollectAllLODGroupManagers(*this, managers, false);
    results.lodDataArrays.resize_initialized(managers.size(), LODDataArray());
    const TimeManager* time = GetTimeManagerPtr();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    for (size_t i = 0; i < managers.size(); ++i)
    {
        results.lodDataArrays[i] = LODDataArray();
        if (managers[i] == nullptr)
            continue;
        results.lodDataArrays[i] = managers[i]->CalculateLODDataArray(results.sceneCullParameters, this, deltaTime);
        managers[i]->GarbageCollectCameraLODData();
    }
    // Published last: the array is sized once above and must not be resized while the cull holds
    // this pointer.
    results.sceneCullParameters.lodDataArrays = results.lodDataArrays.data();
}

void Camera::CalculateCullingParameters(CullingParameters& out) const
{
    const Matrix4x4f& worldToClip = GetWorldToClipMatrix();
    out.worldToClipMatrix = worldToClip;
    out.position = GetPosition();
    Plane planes[6];
    float base = 0.0f;
    CalculateFrustumPlanes(planes, worldToClip, m_FarClip, base, false);
    // Has to run before the layer distances are set, because it resets layerCull to none; in the
    // other order the layer settings would be lost.
    CalculateCustomCullingParameters(out, planes, 6);
    if (m_LayerCullSpherical)
    {
        // Spherical distances are copied unchanged, zeros included, as they are radii and not
        // plane constants.
        std::copy(m_LayerCullDistances, m_LayerCullDistances + 32, out.layerCullDistances);
        out.layerCull = kLayerCullSpherical;
        return;
    }
    // Absolute distances along the far plane's normal; 0 means the far clip plane.
    for (int i = 0; i < 32; ++i)
    {
        // With a base of 30 and a far clip of 1000, a layer distance of 50 gives 80 and a distance
        // of 0 gives 1030, which is the far plane itself.
        const float distance = m_LayerCullDistances[i] != 0.0f ? m_LayerCullDistances[i] : m_FarClip;
        out.layerCullDistances[i] = base + distance;
    }
    out.layerCull = kLayerCullPlanar;
}

bool Camera::CalculateCanDoShadows() const
{
    // An oblique near plane breaks the shadow projection.
    const Matrix4x4f& projection = GetProjectionMatrix();
    return ShouldUseShadows(true) && projection.Get(2, 0) == 0.0f && projection.Get(2, 1) == 0.0f;
}

float Camera::CalculateShadowDistance() const
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr)
        return m_FarClip;
    // Shadows are not wanted beyond what the camera can see: a quality setting of 150 with a far
    // clip of 100 gives 100. Without quality settings the far clip alone decides.
    return std::min(quality->GetShadowDistanceForRendering(), m_FarClip);
}

// The part shared by culls with any set of planes. It takes the planes from the caller and leaves
// layer culling off; CalculateCullingParameters turns it on afterwards.
void Camera::CalculateCustomCullingParameters(CullingParameters& out, const Plane* planes, int count) const
{
    out.isOrthographic = m_Orthographic;
    out.lodPosition = GetPosition();
    out.lodFieldOfView = GetFov();
    out.orthoSize = m_OrthographicSize;
    out.cameraPixelHeight = static_cast<int>(GetCameraRect(false).height);
    SetCullingPlanes(out, planes, count);
    out.layerCull = kLayerCullNone;
    out.cullingMask = m_CullingMask.m_Bits;
}

// ---- Rendering ----

CameraRenderingParams Camera::ExtractCameraRenderingParams() const
{
    return CameraRenderingParams{GetWorldToCameraMatrix(), GetProjectionMatrix(), GetPosition()};
}

void Camera::Render(CullResults& results, ShaderPassContext& context, int flags)
{
    Render(results, context, nullptr, flags);
}

// Runs callbacks, depth textures, device set-up, the render loop, image filters, GUI layer and
// clean-up in that order. User code can run at several of these points and destroy the camera, so
// after each one the instance ID is tested before a member is touched. A null params means the
// camera's own matrices; RenderStereo passes those of an eye.
void Camera::Render(CullResults& results, ShaderPassContext& context, const CameraRenderingParams* params, int flags)
{
    if (!IsValidToRender() || !results.isValid)
        return;
    // Catches a callback that renders the same camera from inside its own render, which would
    // overwrite the loop, the filters and the current target still in use.
    if (m_IsRendering)
    {
        DebugStringToFile("Attempting to render from a camera that is currently rendering. Create a copy of the camera "
                          "(Camera.CopyFrom) if you wish to do this.",
                          0, "", __LINE__, kLogModeScriptWarning, GetInstanceID());
        return;
    }
    GfxDevice& device = GetGfxDevice();
    if (!device.IsInsideFrame())
        device.BeginFrame();
    // Filters and render-object handlers inside the loop may destroy the camera; the loop
    // outlives it until this render returns.
    RenderLoopRunScope running(*m_RenderLoop);
    m_IsRendering = true;

    const Vector3f position = GetPosition();
    TimeManager* time = GetTimeManagerPtr();
    // Distance moved since the last render times the inverse frame time: 0.5 units at 50 per
    // second is a velocity of 25. Without a time manager it is zero. The last position must be
    // updated after this line, not before.
    m_Velocity = (position - m_LastPosition) * (time != nullptr ? time->GetInvDeltaTime() : 0.0f);
    m_LastPosition = position;

    GetRenderManager().SetCurrentCamera(this);
    GlobalCallbacks::Get().beforeCameraRender.Invoke(*this);
    const int instanceID = GetInstanceID();
    // Destroyed by a callback: the render ends as it would have, less what went with the camera.
    // The cull's jobs are done with before the loop (and, later, the results) are freed; the
    // camera's own buffers went with it, the lights' are shared and outlive it.
    auto endForDestroyedCamera = [&results]
    {
        SyncFenceCullResults(results);
        ReleaseShadowedLightTempRTs(results);
    };
    if ((flags & kRenderFlagNoScriptCallbacks) == 0 && !SendCameraCallbacks(*this, kPreRender, "FireOnPreRender"))
    {
        endForDestroyedCamera();
        return;
    }
    // Read after the pre-render callbacks, so a script that moves the camera or sets a matrix
    // there still affects this render.
    const CameraRenderingParams extracted = params != nullptr ? *params : ExtractCameraRenderingParams();
    // A false result is handled exactly like a destroyed camera. The device set-up follows it, so
    // target, viewport and matrices are those of the main pass when the loop starts.
    if (!UpdateDepthTextures(results))
    {
        endForDestroyedCamera();
        return;
    }
    // The filters are prepared here and not in the other set-ups in this file, such as the one
    // that restores an earlier camera.
    SetupRender(context, extracted, flags | kRenderFlagPrepareImageFilters);
    DoRender(results, nullptr, flags);
    if (!IsAlive(instanceID))
    {
        endForDestroyedCamera();
        return;
    }

    // Enabled is asked for again because a callback in the loop may have switched the camera off.
    // A stand-alone render finishes regardless of it.
    const bool standaloneOrEnabled = (flags & kRenderFlagStandalone) != 0 || GetEnabled();
    if (standaloneOrEnabled)
    {
        // Flares and render-object callbacks bring their own materials, so they are left out when
        // a replacement shader is in force.
        if (results.shaderReplaceData.replacementShader == nullptr)
            DoRenderPostLayers();
        if (IsAlive(instanceID))
            RenderImageFilters(*m_RenderLoop, GetTargetTexture(), false);
        // One check covers both the post layers and the filters: each may run user code.
        if (!IsAlive(instanceID))
        {
            endForDestroyedCamera();
            return;
        }
    }

    // With the filters done, the current target is the camera's real one again, so the GUI layer
    // and the last command buffers draw there and not into an intermediate texture.
    m_CurrentTargetTexture = GetTargetTexture();
    m_IsRendering = false;

    if (standaloneOrEnabled)
    {
        if ((flags & kRenderFlagNoScriptCallbacks) == 0)
            DoRenderGUILayer();
        if (!ExecuteCommandBuffers(20, context))
        {
            endForDestroyedCamera();
            return;
        }
    }
    // The cull was given pointers into the camera's intermediate renderers, so its jobs must have
    // finished before those renderers are cleared on the next lines.
    SyncFenceCullResults(results);
    if ((flags & kRenderFlagKeepIntermediateRenderers) == 0)
        ClearIntermediateRenderers(0);
    CleanupAfterRendering(&results);
}

// Runs the caller's function in place of the standard loop when one is given. Camera members are
// out of bounds once a handler may have destroyed it, which is why the steps after the post-render
// callbacks use only globals.
void Camera::DoRender(CullResults& results, RenderFunction function, int flags)
{
    if (!IsValidToRender())
        return;
    const int instanceID = GetInstanceID();
    if (function != nullptr)
        function(*this, *m_RenderLoop, results);
    else
        DoRenderLoop(*m_RenderLoop, results.GetRenderingPath(), results, GetShadowMapCache(), false);
    if (!IsAlive(instanceID))
        return;
    if ((flags & kRenderFlagNoScriptCallbacks) == 0)
        SendCameraCallbacks(*this, kPostRender, "FireOnPostRender");
    if (OverlayManager::IsAvailable())
        OverlayManager::Get().RenderOverlays();
    // A mirrored draw inside the loop must not leave the next camera's faces inverted.
    GetGfxDevice().SetBackfaceMode(false);
    Shader::HandleShadersWithErrors();
}

void Camera::DoRenderPostLayers()
{
    Orvane::GameObject* go = GetGameObjectPtr();
    FlareLayer* flares = go != nullptr ? go->QueryComponent<FlareLayer>() : nullptr;
    if (flares != nullptr && flares->GetEnabled())
        GetFlareManager().RenderFlares();
    GetRenderManager().InvokeOnRenderObjectCallbacks();
}

void Camera::DoRenderGUILayer()
{
    Orvane::GameObject* go = GetGameObjectPtr();
    GUILayer* layer = go != nullptr ? go->QueryComponent<GUILayer>() : nullptr;
    if (layer != nullptr && layer->GetEnabled())
        layer->RenderGUILayer();
}

void Camera::SetupRender(ShaderPassContext& context, int flags)
{
    SetupRender(context, ExtractCameraRenderingParams(), flags);
}

// Chooses the texture to draw into, optionally binds it, then loads matrices and shader globals.
// Without kRenderFlagSetRenderTarget the choice is only recorded in m_CurrentTargetTexture and the
// device's target and viewport stay as they are.
void Camera::SetupRender(ShaderPassContext& context, const CameraRenderingParams& params, int flags)
{
    GfxDevice& device = GetGfxDevice();
    // Settled first, because the shader keyword and the format the filters prepare both depend on
    // it.
    m_UsingHDR = CalculateUsingHDR();
    SetKeyword(context.keywords, "ORVANE_HDR_ON", m_UsingHDR);
    SetKeyword(context.keywords, "ORVANE_COLORSPACE_GAMMA", GetActiveColorSpace() != kLinearColorSpace);
    const bool needsRT = CalculateNeedsToRenderIntoRT();
    const int antiAliasing = CalculateAntiAliasingForRT();
    ImageFilters& filters = GetRenderLoopImageFilters(*m_RenderLoop);
    if ((flags & kRenderFlagPrepareImageFilters) != 0)
        filters.Prepare(needsRT, m_UsingHDR, antiAliasing);
    // Null stays in place when the camera composites straight to the screen; the block below
    // replaces it in the other cases.
    m_CurrentTargetTexture = nullptr;
    if (!GetUsesScreenForCompositing(needsRT))
    {
        if ((flags & kRenderFlagImageFilterFinalTarget) != 0)
        {
            m_CurrentTargetTexture = filters.GetTargetFinal();
        }
        else
        {
            m_CurrentTargetTexture = filters.GetTargetBeforeOpaque();
            RenderTexture* target = GetTargetTexture();
            // A camera that does not clear draws over what its target already held.
            if (m_CurrentTargetTexture != nullptr && target != nullptr &&
                (m_ClearFlags == kCameraClearDepth || m_ClearFlags == kCameraClearNothing) &&
                (flags & kRenderFlagDontCopyTargetIntoFilters) == 0)
                ImageFilters::Blit(target, m_CurrentTargetTexture);
        }
        // The filters may have no texture to offer, for instance when none are needed; drawing
        // then goes straight to the camera's target.
        if (m_CurrentTargetTexture == nullptr)
            m_CurrentTargetTexture = GetTargetTexture();
    }
    if ((flags & kRenderFlagSetRenderTarget) != 0)
    {
        // The order is create, bind, then viewport: the binding reports whether the back buffer is
        // in use, and that decides which rectangle the viewport is taken from.
        m_CurrentTargetTexture = EnsureRenderTextureIsCreated(m_CurrentTargetTexture);
        const bool backBuffer = ApplyRenderTexture();
        RectInt viewport = RectfToRectInt(backBuffer ? GetCameraRect(false) : GetRenderRectangle());
        ApplyViewportOffsetIfNeeded(device, viewport);
        device.SetViewport(viewport);
    }
    // The matrices go to the device before the shader globals, since SetCameraShaderProps and the
    // clipping plane set-up read state back from the device.
    device.SetProjectionMatrix(params.projection);
    device.SetViewMatrix(params.worldToCamera);
    SetCameraShaderProps(context, params);
    BillboardBatchManager::SetBillboardShaderProps(context.keywords, device.GetBuiltinParamValues(),
                                                   BillboardBatchManager::QualityFacesCameraPosition(),
                                                   params.worldToCamera, params.position);
}

// Publishes the per-camera globals from params, so that a stereo eye gets its own matrices and
// position. The clip distances come from the camera's projection instead, which is why
// ExtractStereoCameraRenderingParams also stores the eye's matrices on the camera.
void Camera::SetCameraShaderProps(ShaderPassContext& context, const CameraRenderingParams& params)
{
    GfxDevice& device = GetGfxDevice();
    Prismel::UpdateGlobalShaderProperties(-1.0f);
    SetBuiltinVector(device, "_WorldSpaceCameraPos",
                     Vector4f(params.position.x, params.position.y, params.position.z, 0.0f));
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    // Flips z a second time, so for an implicit view shaders see a camera space with +Z forward: a
    // point 10 units ahead has z = 10 here and -10 in the view matrix.
    const Matrix4x4f worldToCamera = flip * params.worldToCamera;
    Matrix4x4f cameraToWorld = worldToCamera;
    cameraToWorld.Invert_Full();
    SetBuiltinMatrix(device, "_WorldToCamera", worldToCamera);
    SetBuiltinMatrix(device, "_CameraToWorld", cameraToWorld);
    // Planar reflection shaders mirror the view about the camera's horizontal plane.
    if (const Prismel::FastPropertyName reflection = kReflectionMatrix.Get(); reflection.IsValid())
    {
        Matrix4x4f mirrorY;
        mirrorY.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
        // The mirror stands on the right, so a point's y is negated before the view is applied:
        // (1, 2, 3) enters the view as (1, -2, 3).
        context.properties.SetMatrix(reflection, worldToCamera * mirrorY);
    }
    SetClippingPlaneShaderProps(device);

    const float nearPlane = GetProjectionNear();
    const float farPlane = GetProjectionFar();
    // A projection may yield a distance of 0; 1 stands in for the reciprocal so that no infinity
    // gets into the shader globals.
    const float invNear = nearPlane == 0.0f ? 1.0f : 1.0f / nearPlane;
    const float invFar = farPlane == 0.0f ? 1.0f : 1.0f / farPlane;
    SetBuiltinVector(device, "_ProjectionParams",
                     Vector4f(device.GetInvertProjectionMatrix() ? -1.0f : 1.0f, nearPlane, farPlane, invFar));
    const Rectf rect = GetCameraRect(true);
    // The last two hold one plus the size of a texel: a width of 800 gives 1.00125. Shaders get
    // the texel size by subtracting 1.
    SetBuiltinVector(device, "_ScreenParams",
                     Vector4f(rect.width, rect.height, 1.0f + 1.0f / rect.width, 1.0f + 1.0f / rect.height));
    const float r = farPlane * invNear;
    // Coefficients that make depth linear without a matrix. Near 0.5 and far 100 give r = 200 and
    // (-199, 200, -1.99, 2): depth 1 yields 1 / (-199 + 200) = 1, the far plane, and depth 0
    // yields 1 / 200, which is near over far. The subtraction is done in double to keep precision
    // when r is large.
    SetBuiltinVector(device, "_ZBufferParams",
                     Vector4f(static_cast<float>(1.0 - static_cast<double>(r)), r,
                              static_cast<float>((1.0 - static_cast<double>(r)) * static_cast<double>(invFar)),
                              r * invFar));
    const Matrix4x4f& projection = params.projection;
    // Decided by the last row of the matrix, (0, 0, 0, 1) for an orthographic projection, and not
    // by m_Orthographic, so that an explicit projection is described as what it is.
    const bool orthographic = projection.Get(3, 0) == 0.0f && projection.Get(3, 1) == 0.0f &&
                              projection.Get(3, 2) == 0.0f && projection.Get(3, 3) == 1.0f;
    SetBuiltinVector(device, "orvane_OrthoParams",
                     Vector4f(m_OrthographicSize * m_Aspect, m_OrthographicSize, 0.0f, orthographic ? 1.0f : 0.0f));
    Matrix4x4f inverseProjection = projection;
    inverseProjection.Invert_Full();
    SetBuiltinMatrix(device, "orvane_CameraProjection", projection);
    SetBuiltinMatrix(device, "orvane_CameraInvProjection", inverseProjection);
}

void Camera::StandaloneSetup(ShaderPassContext& context)
{
    GetRenderManager().SetCurrentCamera(this);
    SetupRender(context, kRenderFlagStandalone | kRenderFlagSetRenderTarget);
}

// Renders at once, outside the normal camera order, possibly while another camera is rendering. It
// saves the device state, culls, renders and puts the state back. The flag
// kRenderFlagDontRestoreRenderState leaves this camera's state on the device instead.
void Camera::StandaloneRender(int flags, Shader* replacement, const std::string& tag)
{
    RenderManager& manager = GetRenderManager();
    manager.UpdateAllRenderers();
    if (gPlayerLoopCallbacks.PreRenderHook != nullptr)
        gPlayerLoopCallbacks.PreRenderHook();
    GlobalCallbacks::Get().beforeStandaloneRender.Invoke(*this);

    ShaderPassContext& context = GetDefaultPassContext();
    CameraRenderOldState state;
    const bool restore = (flags & kRenderFlagDontRestoreRenderState) == 0;
    // Must come before SetCurrentCamera, or this camera would be saved as the one to go back to.
    if (restore)
        StoreRenderState(state, context);
    manager.SetCurrentCamera(this);
    if (m_ImplicitAspect)
        ResetAspect();

    const int instanceID = GetInstanceID();
    CullResults results;
    StandaloneCull(replacement, tag, results);
    GfxDevice& device = GetGfxDevice();
    bool beganFrame = false;
    // Stays true inside a frame someone else began. If a frame begun here finds the device in an
    // invalid state, both the render and the restore are skipped, but the frame is still ended.
    bool valid = true;
    if (!device.IsInsideFrame())
    {
        device.BeginFrame();
        beganFrame = true;
        valid = device.IsValidState();
    }
    if (valid)
    {
        // The restore runs even when the camera died in its cull, because the saved state belongs
        // to the enclosing render. With a replacement shader the pre-render and post-render
        // callbacks are left out.
        if (IsAlive(instanceID))
            Render(results, context, nullptr,
                   flags | kRenderFlagStandalone | (replacement != nullptr ? kRenderFlagNoScriptCallbacks : 0));
        if (restore)
            RestoreRenderState(state, context);
    }
    // The results are a local variable, so the jobs writing to them have to finish before the
    // function returns.
    SyncFenceCullResults(results);
    if (beganFrame)
        device.EndFrame();
}

// ---- Stereo ----

float Camera::GetStereoSeparation() const
{
    // The device's value applies only while it also supplies the view matrices; once a script has
    // set its own, the stored separation is returned.
    IVRDevice* device = GetIVRDevice();
    if (m_ImplicitStereoViewMatrices && device != nullptr && device->GetOverrideStereoSeparation())
        return device->GetStereoSeparation();
    return m_StereoSeparation;
}

// One cull can serve both eyes only when the device supplies all four matrices and both eyes are
// drawn: m_TargetEye 3 is bit 1 for the left eye plus bit 2 for the right. In mirror mode one cull
// is used in any case.
bool Camera::IsSingleCullStereoCamera() const
{
    if (GetStereoEnabled() && m_ImplicitStereoViewMatrices && m_ImplicitStereoProjectionMatrices && m_TargetEye == 3)
        return true;
    return m_StereoMirrorMode;
}

bool Camera::IsSingleRenderStereoCamera() const
{
    return false;
}

// Asks an enabled device afresh at each call, as the head moves between calls; otherwise the last
// stored matrix is returned. The reference is to a member, so the next call for the same eye may
// change what it shows. An index other than 1 means the left eye.
const Matrix4x4f& Camera::GetStereoViewMatrix(int eye)
{
    eye = eye == 1 ? 1 : 0;
    IVRDevice* device = GetIVRDevice();
    if (m_ImplicitStereoViewMatrices && device != nullptr && device->GetEnabled())
        m_StereoViewMatrices[eye] = device->GetViewMatrix(eye);
    return m_StereoViewMatrices[eye];
}

const Matrix4x4f& Camera::GetStereoProjectionMatrix(int eye)
{
    eye = eye == 1 ? 1 : 0;
    IVRDevice* device = GetIVRDevice();
    if (m_ImplicitStereoProjectionMatrices && device != nullptr && device->GetEnabled())
        m_StereoProjectionMatrices[eye] = device->GetProjectionMatrix(eye);
    return m_StereoProjectionMatrices[eye];
}

void Camera::SetStereoViewMatrices(const Matrix4x4f& left, const Matrix4x4f& right)
{
    m_StereoViewMatrices[0] = left;
    m_StereoViewMatrices[1] = right;
    // Stops GetStereoViewMatrix from overwriting these values with the device's, and rules out the
    // shared cull unless the camera is in mirror mode.
    m_ImplicitStereoViewMatrices = false;
}

void Camera::SetStereoProjectionMatrices(const Matrix4x4f& left, const Matrix4x4f& right)
{
    m_StereoProjectionMatrices[0] = left;
    m_StereoProjectionMatrices[1] = right;
    m_ImplicitStereoProjectionMatrices = false;
}

// Not a plain getter: it makes the eye's matrices the camera's explicit ones, so code that asks
// the camera during the render sees the eye. RenderStereo undoes this with the state it saved
// beforehand.
CameraRenderingParams Camera::ExtractStereoCameraRenderingParams(int eye)
{
    CameraRenderingParams params;
    params.worldToCamera = GetStereoViewMatrix(eye);
    SetWorldToCameraMatrix(params.worldToCamera);
    params.projection = GetStereoProjectionMatrix(eye);
    SetProjectionMatrix(params.projection);
    Matrix4x4f cameraToWorld = params.worldToCamera;
    cameraToWorld.Invert_Full();
    // The eye's position is read from the inverse view, since the game object's transform has one
    // position for both eyes.
    params.position = cameraToWorld.GetPosition();
    return params;
}

// Culls once for both eyes or once per eye, then renders each eye into the device's target.
// Viewport and matrices are changed on the way and put back at the end; when the camera is
// destroyed there is nothing to put back and only the device's frame is closed.
void Camera::RenderStereo(int flags)
{
    m_IsRenderingStereo = true;
    const Rectf viewport = m_NormalizedViewPortRect;
    MatrixState saved;
    // Taken before the first matrix is overridden; the explicit flags are part of the state, so an
    // implicit camera follows its transform again afterwards.
    SaveMatrixState(saved);
    IVRDevice* device = GetIVRDevice();
    if (device == nullptr)
    {
        m_IsRenderingStereo = false;
        return;
    }
    device->SetActiveCameraPreRender(this);
    const int instanceID = GetInstanceID();
    CullResults results[2];
    // Destroyed by a callback: the device's frame is closed, and nothing of the camera is touched.
    auto endForDestroyedCamera = [device, &results]
    {
        device->SetStereoRenderTarget(0);
        device->PostRender();
        for (CullResults& culled : results)
            SyncFenceCullResults(culled);
    };
    // The range of eyes is half open. Target eye 3 gives 0 to 2, 1 gives 0 to 1 and 2 gives 1 to
    // 2; 0 gives 1 to 1, so no eye is drawn. Mirror mode keeps 0 to 1.
    int firstEye = 0;
    int endEye = 1;
    if (!m_StereoMirrorMode)
    {
        firstEye = (m_TargetEye & 1) != 0 ? 0 : 1;
        endEye = (m_TargetEye & 2) != 0 ? 2 : 1;
    }
    const bool singleCull = IsSingleCullStereoCamera();
    if (singleCull)
    {
        Matrix4x4f view;
        Matrix4x4f projection;
        float separation = 0.0f;
        // The device supplies one view and one projection for the cull both eyes share; each eye's
        // own matrices are set later, just before it is drawn.
        device->GetCullingParameters(view, projection, separation);
        SetWorldToCameraMatrix(view);
        SetProjectionMatrix(projection);
        Cull(results[0]);
        if (!IsAlive(instanceID))
        {
            endForDestroyedCamera();
            return;
        }
    }
    else
    {
        m_IsRenderingStereo = false;
        for (int eye = firstEye; eye < endEye; ++eye)
        {
            SetWorldToCameraMatrix(GetStereoViewMatrix(eye));
            SetProjectionMatrix(GetStereoProjectionMatrix(eye));
            // Each eye keeps its own results, as all culls are made before the first eye is drawn.
            Cull(results[eye]);
            if (!IsAlive(instanceID))
            {
                endForDestroyedCamera();
                return;
            }
        }
        m_IsRenderingStereo = true;
    }
    ShaderPassContext& context = GetDefaultPassContext();
    for (int eye = firstEye; eye < endEye; ++eye)
    {
        device->SetStereoRenderTarget(eye);
        CameraRenderingParams params = ExtractStereoCameraRenderingParams(eye);
        // Intermediate renderers are kept for the eyes still to come.
        const int eyeFlags = flags | (eye + 1 < endEye ? kRenderFlagKeepIntermediateRenderers : 0);
        // With a shared cull both eyes read slot 0, so the results must not be released between
        // the eyes.
        CullResults& culled = singleCull ? results[0] : results[eye];
        if (culled.isValid)
        {
            Render(culled, context, &params, eyeFlags);
            if (!IsAlive(instanceID))
            {
                endForDestroyedCamera();
                return;
            }
        }
        // Called even when the eye's cull was not valid, so that each SetStereoRenderTarget is
        // matched by an EndEye.
        device->EndEye(eye);
        m_NormalizedViewPortRect = viewport;
        if (m_ImplicitAspect)
            ResetAspect();
    }
    device->SetStereoRenderTarget(0);
    SetTargetTexture(nullptr);
    device->PostRender();
    m_CurrentTargetTexture = GetTargetTexture();
    ApplyRenderTexture();
    // CleanupAfterRendering leaves the shadow map cache alone while m_IsRenderingStereo is set, so
    // that it lasts from one eye to the next; here it is cleared for both.
    ClearShadowMapCache(m_ShadowMapCache);

    m_NormalizedViewPortRect = viewport;
    if (m_ImplicitAspect)
        ResetAspect();
    // Follows the aspect reset and marks the matrices dirty, so the implicit ones are rebuilt from
    // the restored viewport and aspect.
    RestoreMatrixState(saved);
    m_IsRenderingStereo = false;
    for (CullResults& culled : results)
        SyncFenceCullResults(culled);
}

// ---- Cube faces ----

namespace
{
// The rotation rows of each face's view, in face order +X, -X, +Y, -Y, +Z, -Z.
constexpr float kCubeFaceRows[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},  {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};

// For face 0 the rows send world (1, 0, 0) to view (0, 0, -1), straight ahead. The face must be 0
// to 5, as the table is indexed without a check.
Matrix4x4f CubeFaceRotation(int face)
{
    Matrix4x4f rotation;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rotation.Get(r, c) = kCubeFaceRows[face][r][c];
    return rotation;
}
} // namespace

// Renders the faces named in faceMask one after another into a square temporary texture and copies
// each to the target. The camera's lens, path, target and view are overridden for the duration. It
// returns false with a logged error for an unsuitable target, and without one when the hardware
// lacks the feature.
bool Camera::StandaloneRenderToCubemap(Texture* target, int faceMask, CustomCullCallback callback, void* userData)
{
    Cubemap* cubemap = dynamic_cast<Cubemap*>(target);
    // At most one of the two pointers is set, and the copy at the end of each face picks its way
    // by that.
    RenderTexture* cubeTexture = cubemap == nullptr ? dynamic_cast<RenderTexture*>(target) : nullptr;
    GfxDevice& device = GetGfxDevice();
    RenderTextureFormat colorFormat = device.GetDefaultRTFormat();
    int antiAliasing = 1;
    if (cubemap != nullptr)
    {
        if (!cubemap->IsReadable())
        {
            ErrorString("Unable to render to cubemap, make sure it's marked as'Readable'");
            return false;
        }
        const TextureFormat format = cubemap->GetDataFormat();
        if (format != kTexFormatARGB32 && format != kTexFormatRGB24 && static_cast<int>(format) != -1)
        {
            ErrorStringObject("Unsupported cubemap format - needs to be ARGB32 or RGB24", GetInstanceID());
            return false;
        }
    }
    else if (cubeTexture != nullptr)
    {
        if (cubeTexture->GetDimension() != kTexDimCUBE)
        {
            ErrorStringObject("Render texture must be a cubemap", GetInstanceID());
            return false;
        }
        // The temporary texture takes the target's format and sample count, so the copy between
        // them needs no conversion.
        colorFormat = cubeTexture->GetColorFormat();
        antiAliasing = cubeTexture->GetAntiAliasing();
    }
    else
    {
        ErrorStringObject("A valid Cubemap texture or render texture must be provided", GetInstanceID());
        return false;
    }
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasRenderToTexture || !caps.hasRenderToCubemap)
        return false;
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
    {
        device.BeginFrame();
        if (!device.IsValidState())
        {
            // From here on each early return has to end a frame that was begun here, and leave
            // alone one that was not.
            device.EndFrame();
            return false;
        }
    }
    RenderManager& manager = GetRenderManager();
    manager.UpdateAllRenderers();
    const int size = target->GetDataWidth();
    RenderTexture* temporary = size > 0
                                   ? GetRenderBufferManager().GetTempBuffer(size, size, kDepthFormat24, colorFormat, 0,
                                                                            kRTReadWriteDefault, antiAliasing)
                                   : nullptr;
    if (temporary == nullptr)
    {
        ErrorString("Error while rendering to cubemap - failed to get temporary render texture");
        if (beganFrame)
            device.EndFrame();
        return false;
    }

    ShaderPassContext& context = GetDefaultPassContext();
    CameraRenderOldState state;
    // Saved before this camera becomes current and before its fields are changed, for the same
    // reason as in StandaloneRender.
    StoreRenderState(state, context);
    manager.SetCurrentCamera(this);
    const PPtr<RenderTexture> oldTarget = m_TargetTexture;
    const float oldFieldOfView = m_FieldOfView;
    const int oldPath = m_RenderingPath;
    const bool oldImplicitAspect = m_ImplicitAspect;
    const bool oldImplicitFieldOfView = m_ImplicitFieldOfView;
    const float oldAspect = m_Aspect;
    m_TargetTexture = temporary;
    // Six square views of 90 degrees meet exactly at the cube's edges. The implicit flags are
    // cleared so that neither the target's shape nor a device replaces these values.
    m_FieldOfView = 90.0f;
    m_Aspect = 1.0f;
    m_ImplicitAspect = false;
    m_ImplicitFieldOfView = false;
    // The fields were written directly and not through setters, so the cached matrices have to be
    // marked by hand.
    MarkMatricesDirty(false, true, true);
    // The faces need the forward path: the deferred paths cannot render a square cube face.
    const RenderingPath path = CalculateRenderingPath();
    if (path == kRenderPathPrePass || path == kRenderPathDeferred)
        m_RenderingPath = kRenderPathForward;

    // Read once, so all faces share one viewpoint even if a callback moves the camera. With the
    // camera at (10, 0, 0), a point at (15, 0, 0) becomes (5, 0, 0), and face 0 takes it to (0, 0,
    // -5).
    const Matrix4x4f translation = Matrix4x4f().SetTranslate(-GetPosition());
    // The face rotations lack the z flip of an ordinary view, so triangles come out with the
    // opposite winding; without this switch the wrong sides would be culled.
    device.SetUserBackfaceMode(true);
    const int instanceID = GetInstanceID();
    bool alive = true;
    for (int face = 0; face < 6 && alive; ++face)
    {
        // Bit i stands for face i: a mask of 5 renders faces 0 and 2, that is +X and +Y.
        if ((faceMask & (1 << face)) == 0)
            continue;
        // Needed for every face, because copying the previous one may have left the cube texture
        // bound.
        RenderTexture::SetActive(temporary, 0, -1, 0);
        m_WorldToCameraMatrix = CubeFaceRotation(face) * translation;
        m_ImplicitWorldToCameraMatrix = false;
        m_DirtyWorldToClipMatrix = true;
        CullResults results;
        // The results are new for each face, so the custom cull callback has to be handed over
        // each time, and before the cull starts.
        results.sceneCullParameters.customCullCallback = callback;
        results.sceneCullParameters.customCullUserData = userData;
        StandaloneCull(nullptr, std::string(), results);
        alive = IsAlive(instanceID);
        if (alive && results.isValid)
        {
            Render(results, context, nullptr, kRenderFlagStandalone | kRenderFlagSetRenderTarget);
            alive = IsAlive(instanceID);
        }
        if (!alive)
        {
            SyncFenceCullResults(results);
            break;
        }
        if (cubemap != nullptr)
        {
            // Takes the pixels from the bound target into the cubemap's own memory; they are
            // passed on once, by UpdateImageData after the last face.
            cubemap->ReadPixels(face, 0, 0, size, size, 0, 0, device.GetInvertProjectionMatrix(), false);
        }
        else
        {
            RenderTexture::SetActive(cubeTexture, 0, face, 0);
            device.IgnoreNextUnresolveOnCurrentRenderTarget();
            ImageFilters::Blit(temporary, cubeTexture, ImageFilters::GetBlitCopyMaterial(), -1, false, face,
                               Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
        }
        SyncFenceCullResults(results);
    }
    if (!alive)
    {
        // Destroyed by a face's callback: the target keeps the faces rendered before.
        RestoreRenderState(state, context);
        device.SetUserBackfaceMode(false);
        GetRenderBufferManager().ReleaseTempBuffer(temporary);
        if (beganFrame)
            device.EndFrame();
        return false;
    }

    // The camera's fields are put back before RestoreRenderState, because the camera that was
    // current may be this very one and its SetupRender reads the target, path and matrices.
    m_ImplicitWorldToCameraMatrix = true;
    m_RenderingPath = oldPath;
    m_FieldOfView = oldFieldOfView;
    m_Aspect = oldAspect;
    m_ImplicitAspect = oldImplicitAspect;
    m_ImplicitFieldOfView = oldImplicitFieldOfView;
    MarkMatricesDirty(true, true, true);
    m_TargetTexture = oldTarget;
    RestoreRenderState(state, context);
    device.SetUserBackfaceMode(false);
    // Released only after the restore has bound the earlier target, so that the texture is no
    // longer active when it goes back to the pool.
    GetRenderBufferManager().ReleaseTempBuffer(temporary);
    if (cubemap != nullptr)
    {
        cubemap->SetStoredColorSpace(kTexColorSpaceSRGB);
        cubemap->UpdateImageData();
    }
    if (beganFrame)
        device.EndFrame();
    return true;
}

// ---- Copying ----

void Camera::CopyFrom(const Camera& other)
{
    // Position and rotation are copied in world space, so the two cameras coincide even under
    // different parents. Scale is copied as the local value. Both cameras need a game object.
    Transform& transform = GetGameObject().GetComponentTransform();
    const Transform& source = other.GetGameObject().GetComponentTransform();
    transform.SetLocalScale(source.GetLocalScale());
    transform.SetPosition(source.GetPosition());
    transform.SetRotation(NormalizeSafe(source.GetRotation()));
    GetGameObject().SetLayer(static_cast<int>(other.GetGameObject().GetLayer()));

    m_ClearFlags = other.m_ClearFlags;
    m_BackGroundColor = other.m_BackGroundColor;
    m_ReplacementShader = other.m_ReplacementShader;
    m_ReplacementTag = other.m_ReplacementTag;
    m_NormalizedViewPortRect = other.m_NormalizedViewPortRect;
    m_CullingMask = other.m_CullingMask;
    m_EventMask = other.m_EventMask;
    m_Depth = other.m_Depth;
    m_Velocity = other.m_Velocity;
    m_ClearStencilAfterLightingPass = other.m_ClearStencilAfterLightingPass;
    m_LastPosition = other.m_LastPosition;
    m_OrthographicSize = other.m_OrthographicSize;
    m_FieldOfView = other.m_FieldOfView;
    m_NearClip = other.m_NearClip;
    m_FarClip = other.m_FarClip;
    m_Aspect = other.m_Aspect;
    // The matrices travel with their dirty and implicit flags. Copying a matrix without its flags
    // could leave a stale cache marked clean, or an explicit matrix that the next read overwrites.
    m_WorldToCameraMatrix = other.m_WorldToCameraMatrix;
    m_ProjectionMatrix = other.m_ProjectionMatrix;
    m_WorldToClipMatrix = other.m_WorldToClipMatrix;
    m_DirtyWorldToCameraMatrix = other.m_DirtyWorldToCameraMatrix;
    m_DirtyProjectionMatrix = other.m_DirtyProjectionMatrix;
    m_DirtyWorldToClipMatrix = other.m_DirtyWorldToClipMatrix;
    m_ImplicitWorldToCameraMatrix = other.m_ImplicitWorldToCameraMatrix;
    m_ImplicitProjectionMatrix = other.m_ImplicitProjectionMatrix;
    m_ImplicitAspect = other.m_ImplicitAspect;
    m_ImplicitFieldOfView = other.m_ImplicitFieldOfView;
    m_Orthographic = other.m_Orthographic;
    m_TargetTexture = other.m_TargetTexture;
    m_CurrentTargetTexture = other.m_CurrentTargetTexture;
    std::copy(std::begin(other.m_TargetColorBuffer), std::end(other.m_TargetColorBuffer), m_TargetColorBuffer);
    m_TargetColorBufferCount = other.m_TargetColorBufferCount;
    std::copy(std::begin(other.m_TargetBuffersOriginatedFrom), std::end(other.m_TargetBuffersOriginatedFrom),
              m_TargetBuffersOriginatedFrom);
    m_TargetDepthBuffer = other.m_TargetDepthBuffer;
    m_DepthTextureMode = other.m_DepthTextureMode;
    std::copy(std::begin(other.m_LayerCullDistances), std::end(other.m_LayerCullDistances), m_LayerCullDistances);
    m_StereoSeparation = other.m_StereoSeparation;
    m_StereoConvergence = other.m_StereoConvergence;
    m_StereoMirrorMode = other.m_StereoMirrorMode;
    m_TargetDisplay = other.m_TargetDisplay;
    m_TargetEye = other.m_TargetEye;
    m_RenderingPath = other.m_RenderingPath;
    m_OpaqueSortMode = other.m_OpaqueSortMode;
    m_TransparencySortMode = other.m_TransparencySortMode;
    m_LayerCullSpherical = other.m_LayerCullSpherical;
    m_OcclusionCulling = other.m_OcclusionCulling;
    m_CameraType = other.m_CameraType;
}

// Gives back what one render took: temporary textures of lights and camera, the loop's buffers and
// the depth textures. Null results skip the lights only. Render calls it last, when the GUI layer
// and the final command buffers no longer need any of these.
void Camera::CleanupAfterRendering(const CullResults* results)
{
    // A shadowed light's buffers ran inside this render.
    if (results != nullptr)
        ReleaseShadowedLightTempRTs(*results);
    if (m_RenderEvents)
        m_RenderEvents->ReleaseTempRTs();
    CleanupAfterRenderLoop(*m_RenderLoop);
    CleanupDepthTextures();
    // Between the two eyes of a stereo render the cache is kept for reuse; RenderStereo clears it
    // itself.
    if (!m_IsRenderingStereo)
        ClearShadowMapCache(m_ShadowMapCache);
}

// Type 2 is answered by the camera, since its current target changes during a render; the other
// types are looked up in the render loop.
RenderTexture* Camera::GetBuiltinRenderTexture(int type) const
{
    if (type == 2)
        return m_CurrentTargetTexture;
    return GetRenderLoopTempBuffer(*m_RenderLoop, type);
}

// A camera without command buffers counts as a success. Render takes false to mean that the camera
// was destroyed, so it must not be returned for a mere absence of work.
bool Camera::ExecuteCommandBuffers(int cameraEvent, ShaderPassContext& context)
{
    return !m_RenderEvents || m_RenderEvents->ExecuteCommandBuffers(cameraEvent, context);
}

/*
 * Walks the listed cameras once per call, culling and rendering each, and hooks that work into the
 * player loop. AddCamera files a camera by target texture and depth, and the render methods pass
 * each listed camera through CullAndRender or, for enabled stereo cameras, RenderStereo. While a
 * walk runs, m_InsideRenderCameras diverts additions and removals to pending lists so the walked
 * list keeps its nodes; AddRemoveCamerasDelayed replays them once the flag is down. One-frame
 * renderers are emptied separately, through BatchModeUpdate.
 */
#include "Runtime/Camera/RenderManager.h"

#include "Runtime/Camera/RendererScene.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderingLifecycle.h"
#include "Runtime/Graphics/DisplayHost.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Misc/PlayerLoopCoreSteps.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <cstring>

namespace
{
RenderManager* s_RenderManager = nullptr;

bool HasTargetTexture(Camera& camera)
{
    return camera.GetTargetTexture() != nullptr;
}

// The cull and render of one camera from the manager's walk; the enabled state is read again
// after culling, so a camera disabled (or destroyed) by its culling callbacks is not rendered.
void CullAndRender(Camera& camera)
{
    // Culling callbacks may destroy the camera, which leaves the C++ reference dangling. After
    // Cull the object is reached only through this PPtr, which resolves to null once the camera is
    // gone.
    const PPtr<Camera> reference(&camera);
    CullResults results;
    if (camera.GetEnabled())
        camera.Cull(results);
    Camera* const alive = reference;
    if (alive != nullptr && alive->GetEnabled())
        alive->Render(results, GetDefaultPassContext(), kRenderFlagSetRenderTarget);
    // Runs on every path, even when the render was skipped, because results is a local that goes
    // out of scope right after.
    SyncFenceCullResults(results);
}
} // namespace

void RenderManager::InitializeClass()
{
    // GetRenderManager may already have made the instance; it is kept, along with any cameras
    // registered in it.
    if (s_RenderManager == nullptr)
        s_RenderManager = new RenderManager();
    InitializeHaloManager();
    GfxDevice::ResetGfxDeviceDynamicResourcesCallbacks().Register(&RenderManager::RemoveAllIntermediateRenderers);
    PlayerLoopCoreSteps& steps = gPlayerLoopCoreSteps;
    // The hooks look the manager up at each call instead of capturing a pointer, so they hold no
    // stale instance.
    steps.renderOffscreenCameras = [] { GetRenderManager().RenderOffscreenCameras(); };
    steps.renderCameras = [](int display) { GetRenderManager().RenderCameras(display); };
    steps.batchModeUpdate = [] { GetRenderManager().BatchModeUpdate(); };
    steps.clearIntermediateRenderers = &RenderManager::RemoveAllIntermediateRenderers;
    steps.notifyInvisibleRenderers = []
    {
        if (Orvane::RendererScene* scene = Orvane::GetRendererScenePtr())
            scene->NotifyInvisible();
    };
    steps.displayCount = &GetCameraDisplayCount;
    steps.displayActive = &IsCameraDisplayActive;
}

void RenderManager::CleanupClass()
{
    // The hooks go first: several of them call GetRenderManager, which would build a new manager
    // if the loop ran one after the delete below.
    PlayerLoopCoreSteps& steps = gPlayerLoopCoreSteps;
    steps.renderOffscreenCameras = nullptr;
    steps.renderCameras = nullptr;
    steps.batchModeUpdate = nullptr;
    steps.clearIntermediateRenderers = nullptr;
    steps.notifyInvisibleRenderers = nullptr;
    steps.displayCount = nullptr;
    steps.displayActive = nullptr;
    GfxDevice::ResetGfxDeviceDynamicResourcesCallbacks().Unregister(&RenderManager::RemoveAllIntermediateRenderers);
    CleanupHaloManager();
    CleanupFlareManager();
    delete s_RenderManager;
    s_RenderManager = nullptr;
    Orvane::DestroyRendererScene();
}

RenderManager::~RenderManager()
{
    // Dropping the entries deletes no renderable: the map holds raw pointers that the manager does
    // not own.
    m_Renderables.clear();
    m_OnRenderObjectCallbacks.clear();
}

RenderManager& GetRenderManager()
{
    if (s_RenderManager == nullptr)
        s_RenderManager = new RenderManager();
    return *s_RenderManager;
}

RenderManager* GetRenderManagerPtr()
{
    return s_RenderManager;
}

int GetCameraDisplayCount()
{
    return std::max(1, GetDisplayHost().GetDisplayCount());
}

bool IsCameraDisplayActive(int display)
{
    return GetDisplayHost().IsDisplayActive(display);
}

// ---- Cameras ----

Camera* RenderManager::GetCurrentCamera() const
{
    return m_CurrentCamera;
}

void RenderManager::SetCurrentCamera(Camera* camera)
{
    m_CurrentCamera = camera;
}

// Removes every matching entry and does nothing when there is none, so callers need not check
// membership first.
void RenderManager::RemoveFromList(CameraList& list, Camera* camera)
{
    const PPtr<Camera> reference(camera);
    list.remove(reference);
}

void RenderManager::AddCamera(Camera* camera)
{
    if (camera == nullptr)
        return;
    const PPtr<Camera> reference(camera);
    // In a walk an add cancels a pending removal, so the last request wins. Repeated adds may
    // queue the camera twice; each replay re-sorts it, leaving one entry.
    if (m_InsideRenderCameras)
    {
        RemoveFromList(m_CamerasToRemove, camera);
        m_CamerasToAdd.push_back(reference);
        return;
    }
    // Taking the camera off all four lists first keeps it listed once, and lets a repeated call
    // move it after its depth or target texture has changed.
    RemoveFromList(m_CamerasToAdd, camera);
    RemoveFromList(m_CamerasToRemove, camera);
    RemoveFromList(m_Cameras, camera);
    RemoveFromList(m_OffScreenCameras, camera);

    CameraList& list = HasTargetTexture(*camera) ? m_OffScreenCameras : m_Cameras;
    const float depth = camera->GetDepth();
    // Before the first deeper camera: equal depths keep the order in which they came.
    auto position = std::find_if(list.begin(), list.end(),
                                 [depth](const PPtr<Camera>& entry)
                                 {
                                     // A destroyed entry never counts as deeper, so the search
                                     // passes over it. With depths 0, 1, 1, 5, a new camera of
                                     // depth 1 lands just before the 5; with none deeper it goes
                                     // to the end.
                                     Camera* other = entry;
                                     return other != nullptr && other->GetDepth() > depth;
                                 });
    list.insert(position, reference);
}

void RenderManager::RemoveCamera(Camera* camera)
{
    if (camera == nullptr)
        return;
    // Clearing both pending lists first makes a removal cancel an add queued in the same walk, and
    // keeps the camera from being queued for removal twice.
    RemoveFromList(m_CamerasToAdd, camera);
    RemoveFromList(m_CamerasToRemove, camera);
    if (m_InsideRenderCameras)
    {
        m_CamerasToRemove.push_back(PPtr<Camera>(camera));
    }
    else
    {
        RemoveFromList(m_Cameras, camera);
        RemoveFromList(m_OffScreenCameras, camera);
    }
    // A removed current camera is replaced by the front of the on-screen list, or by null when
    // that list is empty.
    if (m_CurrentCamera == PPtr<Camera>(camera))
        m_CurrentCamera = m_Cameras.empty() ? PPtr<Camera>() : m_Cameras.front();
}

// Must run with m_InsideRenderCameras false; otherwise AddCamera and RemoveCamera would only queue
// the requests again.
void RenderManager::AddRemoveCamerasDelayed()
{
    CameraList removals;
    // Swapped into a local because RemoveCamera edits m_CamerasToRemove itself and would erase the
    // node this loop stands on. The additions below are swapped out for the same reason.
    removals.swap(m_CamerasToRemove);
    for (const PPtr<Camera>& entry : removals)
    {
        if (Camera* camera = entry)
            RemoveCamera(camera);
        else
        {
            // Gone since: only its stale entries remain to drop.
            m_Cameras.remove(entry);
            m_OffScreenCameras.remove(entry);
        }
    }
    CameraList additions;
    additions.swap(m_CamerasToAdd);
    for (const PPtr<Camera>& entry : additions)
        if (Camera* camera = entry)
            AddCamera(camera);
}

// ---- The frame ----

void RenderManager::RenderOffscreenCameras()
{
    m_InsideRenderCameras = true;
    for (const PPtr<Camera>& entry : m_OffScreenCameras)
    {
        Camera* camera = entry;
        m_CurrentCamera = camera;
        if (camera != nullptr)
            CullAndRender(*camera);
    }
    // Realtime probes render between the off-screen cameras and the on-screen ones.
    if (ReflectionProbes* probes = GetReflectionProbesPtr())
        probes->Update();
    // Lowered only after the probes have updated, so camera changes made during that update are
    // deferred too.
    m_InsideRenderCameras = false;
    AddRemoveCamerasDelayed();
}

void RenderManager::RenderCameras(int display)
{
    m_InsideRenderCameras = true;
    for (const PPtr<Camera>& entry : m_Cameras)
    {
        Camera* camera = entry;
        if (camera == nullptr)
            continue;
        if (camera->GetTargetDisplay() != display || !IsCameraDisplayActive(display))
            continue;
        Orvane::RendererScene& scene = Orvane::GetRendererScene();
        scene.BeginCameraRender();
        m_CurrentCamera = camera;
        // RenderStereo takes no cull results, so it replaces the whole cull and render pair. A
        // disabled camera takes the other branch, where CullAndRender neither culls nor renders
        // it.
        if (camera->GetEnabled() && camera->GetStereoEnabled())
            camera->RenderStereo(kRenderFlagSetRenderTarget);
        else
            CullAndRender(*camera);
        // Removals deferred while the camera culled and rendered happen now.
        scene.EndCameraRender();
    }
    m_InsideRenderCameras = false;
    AddRemoveCamerasDelayed();
}

// Culls and draws nothing. RemoveAllIntermediateRenderers calls it too, so it also serves device
// resets and the loop's clear step.
void RenderManager::BatchModeUpdate()
{
    Orvane::GetRendererScene().RecalculateDirtyBounds();
    for (const CameraList* list : {&m_OffScreenCameras, &m_Cameras})
        for (const PPtr<Camera>& entry : *list)
            if (Camera* camera = entry)
                camera->ClearIntermediateRenderers(0);
    // Cameras on neither list never render by themselves: their queues would grow every frame.
    for (const PPtr<Camera>& entry : m_CamerasWithOwnIntermediateRenderers)
        if (Camera* camera = entry)
            camera->ClearIntermediateRenderers(0);
    // Each note lasts for one clear: a camera given new renderers later has to be noted again.
    m_CamerasWithOwnIntermediateRenderers.clear();
}

void RenderManager::NoteCameraIntermediateRenderers(Camera& camera)
{
    // Duplicates are harmless, as a second entry only repeats the clear.
    m_CamerasWithOwnIntermediateRenderers.push_back(PPtr<Camera>(&camera));
}

void RenderManager::UpdateAllRenderers()
{
    // No particle module here, so there are no particle jobs to wait for first.
    Renderer::UpdateAllRenderersInternal(true);
}

void RenderManager::OnWindowSizeHasChanged()
{
    // Off-screen cameras are left out, since they draw into a target texture and not the window.
    for (const PPtr<Camera>& entry : m_Cameras)
        if (Camera* camera = entry)
            camera->WindowSizeHasChanged();
}

void RenderManager::OnRenderSurfaceDestroyed(RenderSurfaceBase* surface, RenderTexture* texture)
{
    // A camera may drop its target (and re-add itself) in the call: walk a copy.
    const CameraList cameras = m_OffScreenCameras;
    for (const PPtr<Camera>& entry : cameras)
        if (Camera* camera = entry)
            camera->OnRenderSurfaceDestroyed(surface, texture);
}

void RenderManager::RemoveAllIntermediateRenderers()
{
    ClearRendererSceneIntermediateRenderers();
    // The pointer getter is used so that a reset without a manager does not create one. The
    // scene's own renderers are cleared before this check and so in either case.
    RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr)
        return;
    manager->BatchModeUpdate();
}

// ---- Camera renderables ----

void Renderable::AddAsRenderNode(RenderNodeQueue& queue, int value)
{
    // Caller values and probe anchors default to -1 in a Node, so they are zeroed by hand below.
    // What is not set keeps its default: rendererDataOffset stays -1 and the draw callbacks stay
    // null.
    RenderNodeQueue::Node node;
    node.callerValues[0] = value;
    node.callerValues[1] = 0;
    node.worldMatrix.SetZero();
    for (Vector4f& st : node.lightmapST)
        st = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    for (uint16_t& index : node.lightmapIndices.indices)
        index = 0;
    node.probeAnchor[0] = node.probeAnchor[1] = 0;
    node.worldAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    node.cameraRenderable = 1;
    // A raw pointer with no counted reference: the renderable must outlive its use through the
    // queue.
    node.renderable = this;
    queue.nodes.push_back(node);
}

void RenderManager::AddCameraRenderable(Renderable* renderable, int renderQueue)
{
    // Entries of equal queue keep the order in which they were added, and one renderable may be
    // registered at several queues.
    m_Renderables.emplace(renderQueue, renderable);
}

void RenderManager::RemoveCameraRenderable(Renderable* renderable)
{
    for (auto it = m_Renderables.begin(); it != m_Renderables.end();)
        it = it->second == renderable ? m_Renderables.erase(it) : std::next(it);
}

// ---- OnRenderObject ----

void RenderManager::InvokeOnRenderObjectCallbacks()
{
    if (m_OnRenderObjectCallbacks.empty())
        return;
    // A behaviour that removes itself or another during its call is neither called twice nor
    // after its removal.
    SafeIterator iterator(m_OnRenderObjectCallbacks);
    // The cast is unchecked, so each behaviour registered through AddOnRenderObject must be a
    // MonoBehaviour, although the list accepts any Behaviour node.
    while (BehaviourListNode* node = iterator.Next())
        static_cast<MonoBehaviour*>(node->GetData())->InvokeOnRenderObject();
}

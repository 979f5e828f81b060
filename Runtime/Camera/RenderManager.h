#pragma once
// The render manager: the engine-wide registry of enabled cameras, sorted by depth into an
// on-screen and an off-screen (target texture) list, and the per-frame driver that culls and
// renders them. It also keeps the camera renderables (objects drawn at a render queue) and the
// behaviours whose scripts render after a camera's scene (OnRenderObject).
//
// Cameras are held by reference and never owned: a listed camera that no longer exists is
// skipped by every walk. Additions and removals asked for while cameras render take effect
// when that render call ends.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/BehaviourManager.h"

#include <list>
#include <map>
#include <vector>

class Camera;
class CullResults;
class RenderTexture;
struct RenderNodeQueue;
struct RenderSurfaceBase;
struct ShaderPassContext;

// Something a camera draws between the objects of one render queue.
class Renderable
{
public:
    virtual ~Renderable() = default;
    virtual void RenderRenderable(const CullResults& results, ShaderPassContext& context) = 0;
    // Appends a node standing for this renderable (kind 1), the value as its first caller value,
    // everything else zero.
    virtual void AddAsRenderNode(RenderNodeQueue& queue, int value);
};

class RenderManager
{
public:
    using CameraList = std::list<PPtr<Camera>>;
    using Renderables = std::multimap<int, Renderable*>;

    static void InitializeClass();
    static void CleanupClass();

    RenderManager() = default;
    ~RenderManager();
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // ---- Cameras ----
    // Adds or re-sorts: behind every camera of the same or a lower depth.
    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);
    void AddRemoveCamerasDelayed();
    const CameraList& GetOnscreenCameras() const { return m_Cameras; }
    const CameraList& GetOffscreenCameras() const { return m_OffScreenCameras; }
    // The camera being culled or rendered; null outside that (or for none).
    Camera* GetCurrentCamera() const;
    void SetCurrentCamera(Camera* camera);
    bool IsInsideRenderCameras() const { return m_InsideRenderCameras; }

    // ---- The frame ----
    void RenderOffscreenCameras();
    // The on-screen cameras whose target display is this one, when the display is active.
    void RenderCameras(int display);
    // Without graphics: bounds and one-frame renderers only.
    void BatchModeUpdate();
    void UpdateAllRenderers();
    void OnWindowSizeHasChanged();
    void OnRenderSurfaceDestroyed(RenderSurfaceBase* surface, RenderTexture* texture);
    static void RemoveAllIntermediateRenderers();
    // A camera given one-frame renderers of its own: the per-frame clear empties its queue even
    // when it is on neither camera list (a disabled camera that a script draws into).
    void NoteCameraIntermediateRenderers(Camera& camera);

    // ---- Camera renderables ----
    void AddCameraRenderable(Renderable* renderable, int renderQueue);
    // Every entry of the renderable, whatever its queue.
    void RemoveCameraRenderable(Renderable* renderable);
    const Renderables& GetRenderables() const { return m_Renderables; }

    // ---- OnRenderObject ----
    void AddOnRenderObject(ListNode<Behaviour>& node) { m_OnRenderObjectCallbacks.push_back(node); }
    void InvokeOnRenderObjectCallbacks();

private:
    static void RemoveFromList(CameraList& list, Camera* camera);

    PPtr<Camera> m_CurrentCamera;
    CameraList m_Cameras;
    CameraList m_OffScreenCameras;
    CameraList m_CamerasToAdd;
    CameraList m_CamerasToRemove;
    bool m_InsideRenderCameras = false;
    std::vector<PPtr<Camera>> m_CamerasWithOwnIntermediateRenderers;
    Renderables m_Renderables;
    List<Behaviour> m_OnRenderObjectCallbacks;
};

// The displays cameras may target: the display manager's count, and never fewer than the main
// display (it exists before the shell has registered any screen).
int GetCameraDisplayCount();
bool IsCameraDisplayActive(int display);

// The instance; made on first use where the class initialisation has not run (tools, tests).
RenderManager& GetRenderManager();
RenderManager* GetRenderManagerPtr();

#pragma once
// The process-wide registry of every renderer cameras may draw. Culling reads it as renderer
// lists 0 (static: the nodes of the baked occlusion data, in its object order) and 1
// (dynamic: the rest). While culling jobs or pre-render script messages use the arrays,
// adding is refused and removal only disables the node; the removal itself happens at
// EndCameraRender. Without occlusion data every node is dynamic and stays dense through
// swap-removal.
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class BaseRenderer;
class IUmbra;
class SceneSettings;
namespace Umbra
{
class Tome;
}

namespace Orvane
{
class RendererScene
{
public:
    enum VisibilityBits : uint8_t
    {
        kVisibleThisFrame = 1 << 0,
        kVisibleLastFrame = 1 << 1,
        kBecameVisibleCalled = 1 << 2,
    };

    RendererScene();
    ~RendererScene();
    RendererScene(const RendererScene&) = delete;
    RendererScene& operator=(const RendererScene&) = delete;

    // The handle, or -1 while adding is blocked.
    int AddRenderer(BaseRenderer* renderer);
    int AddRendererInternal(BaseRenderer* renderer, int layer, const AABB& bounds);
    // The node's former renderer, or null for an invalid handle (with an error).
    BaseRenderer* RemoveRenderer(int handle);
    // Queues a node whose renderer's bounds changed; read again before the next culling.
    void SetDirtyBounds(int handle);
    void RecalculateDirtyBounds();

    int GetStaticObjectCount() const { return m_StaticObjectCount; }
    int GetDynamicObjectCount() const { return static_cast<int>(m_SceneNodes.size()) - m_StaticObjectCount; }
    const SceneNode* GetStaticSceneNodes() const { return m_SceneNodes.data(); }
    const AABB* GetStaticBoundingBoxes() const { return m_BoundingBoxes.data(); }
    const SceneNode* GetDynamicSceneNodes() const { return m_SceneNodes.data() + m_StaticObjectCount; }
    const AABB* GetDynamicBoundingBoxes() const { return m_BoundingBoxes.data() + m_StaticObjectCount; }
    int GetNodeCount() const { return static_cast<int>(m_SceneNodes.size()); }
    SceneNode& GetNode(int handle) { return m_SceneNodes[handle]; }
    // The node's culling bounds, written by its renderer's update.
    AABB& GetBoundingBox(int handle) { return m_BoundingBoxes[handle]; }
    uint8_t GetVisibilityFlags(int handle) const { return m_VisibilityFlags[handle]; }

    // Nesting allowed.
    void SetPreventAddRemoveRenderer(bool prevent) { m_PreventAddRemoveCount += prevent ? 1 : -1; }
    bool IsAddRemoveBlocked() const { return m_PreventAddRemoveCount != 0; }
    // The removals held back while blocked, in the order they came, each with the renderer that
    // left: a pointer to compare only, as a destroyed renderer's memory is already freed.
    size_t GetPendingRemovalCount() const { return m_PendingRemovals.size(); }
    const BaseRenderer* GetPendingRemovalRenderer(size_t i) const
    {
        return m_SceneNodes[static_cast<size_t>(m_PendingRemovals[i])].renderer;
    }

    // Occlusion data: with the scene settings' data and an occlusion module, node i becomes
    // the renderer of occlusion object i (an empty node where it has none) and the portals
    // get their gate states. Without either, set-up only brings bounds up to date.
    void InitializeUmbra();
    void CleanupUmbra();
    void CleanupPVSAndRequestRebuild();
    // The scene settings' occlusion data in use since the last rebuild; null without.
    const Umbra::Tome* GetUmbraTome() const { return m_UmbraTome; }
    // The gate states of the occlusion data (owned here, label Culling); null without portals.
    void* GetPortalStates() const { return m_PortalStates; }
    // Hands one portal's state to the occlusion module; nothing without occlusion data.
    void SetOcclusionPortalEnabled(int portalIndex, bool open);

    void BeginCameraRender();
    // Performs the removals deferred while blocked, highest handle first.
    void EndCameraRender();
    // Once per frame: became-invisible calls, then this frame's visibility becomes last frame's.
    void NotifyInvisible();

    // The one-frame renderers for all cameras (renderer list 2).
    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }
    // Once per frame, and when every intermediate renderer is dropped.
    void ClearIntermediateRenderers() { m_IntermediateRenderers.Clear(0); }

    // Registered with the after-culling-output-ready callbacks while the scene exists.
    static void SceneAfterCullingOutputReady(const IndexList* visible, const RendererCullData* lists);

private:
    void RemoveNode(int handle);
    void AssignOcclusionNodes(IUmbra& umbra, const SceneSettings& settings);
    void SwapNodes(int a, int b);
    void OnCullingOutputReady(const IndexList* visible);

    IntermediateRenderers m_IntermediateRenderers;
    dynamic_array<int> m_PendingRemovals;
    dynamic_array<SceneNode> m_SceneNodes;
    dynamic_array<AABB> m_BoundingBoxes;
    dynamic_array<uint8_t> m_VisibilityFlags;
    dynamic_array<int> m_DirtyBoundsHandles;
    int m_StaticObjectCount = 0;
    int m_PreventAddRemoveCount = 0;
    bool m_RebuildOcclusionRequested = false;
    const Umbra::Tome* m_UmbraTome = nullptr;
    void* m_PortalStates = nullptr;
};

// Made on first use.
RendererScene& GetRendererScene();
// Null before first use.
RendererScene* GetRendererScenePtr();
// Tests only: drops the instance so the next use starts empty.
void DestroyRendererSceneForTests();
// At shut-down, once no renderer is left in it: frees the scene and its node arrays.
void DestroyRendererScene();
} // namespace Orvane

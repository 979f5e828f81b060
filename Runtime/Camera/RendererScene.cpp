#include "Runtime/Camera/RendererScene.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Interfaces/IUmbra.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <memory>

namespace Orvane
{
namespace
{
std::unique_ptr<RendererScene>& Instance()
{
    static std::unique_ptr<RendererScene> scene;
    return scene;
}
} // namespace

RendererScene& GetRendererScene()
{
    std::unique_ptr<RendererScene>& scene = Instance();
    if (!scene)
        scene = std::make_unique<RendererScene>();
    return *scene;
}

RendererScene* GetRendererScenePtr()
{
    return Instance().get();
}

void DestroyRendererSceneForTests()
{
    Instance().reset();
}

void DestroyRendererScene()
{
    // A renderer still in the scene would later remove itself from a new, empty one.
    std::unique_ptr<RendererScene>& scene = Instance();
    if (scene && scene->GetNodeCount() == 0)
        scene.reset();
}

RendererScene::RendererScene()
{
    GlobalCallbacks::Get().afterCullingOutputReady.Register(&RendererScene::SceneAfterCullingOutputReady);
}

RendererScene::~RendererScene()
{
    m_IntermediateRenderers.Clear(0);
    CleanupUmbra();
    GlobalCallbacks::Get().afterCullingOutputReady.Unregister(&RendererScene::SceneAfterCullingOutputReady);
}

int RendererScene::AddRenderer(BaseRenderer* renderer)
{
    if (m_PreventAddRemoveCount != 0 || renderer == nullptr)
        return -1;
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    return AddRendererInternal(renderer, renderer->GetLayer(), bounds);
}

int RendererScene::AddRendererInternal(BaseRenderer* renderer, int layer, const AABB& bounds)
{
    SceneNode node;
    node.renderer = renderer;
    node.layer = static_cast<uint32_t>(layer);
    m_SceneNodes.push_back(node);
    m_BoundingBoxes.push_back(bounds);
    m_VisibilityFlags.push_back(0);
    return static_cast<int>(m_SceneNodes.size()) - 1;
}

BaseRenderer* RendererScene::RemoveRenderer(int handle)
{
    if (handle < 0 || handle >= GetNodeCount())
    {
        ErrorString("Invalid SceneHandle");
        return nullptr;
    }
    BaseRenderer* renderer = m_SceneNodes[handle].renderer;
    if (m_PreventAddRemoveCount != 0)
    {
        // Jobs may be reading the arrays: keep the slot, but never show it again.
        m_PendingRemovals.push_back(handle);
        m_SceneNodes[handle].disable = true;
        return renderer;
    }
    RemoveNode(handle);
    return renderer;
}

void RendererScene::RemoveNode(int handle)
{
    if (handle < m_StaticObjectCount)
    {
        m_VisibilityFlags[handle] = 0;
        m_SceneNodes[handle].renderer = nullptr;
        m_SceneNodes[handle].dirtyBounds = false;
        return;
    }
    const int last = GetNodeCount() - 1;
    if (handle != last && m_SceneNodes[last].renderer != nullptr)
    {
        m_SceneNodes[handle] = m_SceneNodes[last];
        m_BoundingBoxes[handle] = m_BoundingBoxes[last];
        // The moved node may get a fresh became-visible call in the next frame it is seen.
        m_VisibilityFlags[handle] = m_VisibilityFlags[last] != 0 ? kVisibleThisFrame : 0;
        if (m_SceneNodes[handle].dirtyBounds)
            m_DirtyBoundsHandles.push_back(handle);
        m_SceneNodes[handle].renderer->NotifySceneHandleChange(handle);
    }
    m_SceneNodes.resize_uninitialized(last);
    m_BoundingBoxes.resize_uninitialized(last);
    m_VisibilityFlags.resize_uninitialized(last);
}

void RendererScene::SetDirtyBounds(int handle)
{
    if (handle < 0 || handle >= GetNodeCount() || m_SceneNodes[handle].dirtyBounds)
        return;
    m_SceneNodes[handle].dirtyBounds = true;
    m_DirtyBoundsHandles.push_back(handle);
}

void RendererScene::RecalculateDirtyBounds()
{
    for (int handle : m_DirtyBoundsHandles)
    {
        if (handle >= GetNodeCount())
            continue;
        SceneNode& node = m_SceneNodes[handle];
        if (!node.dirtyBounds)
            continue;
        if (node.renderer != nullptr)
            node.renderer->GetWorldAABB(m_BoundingBoxes[handle]);
        node.dirtyBounds = false;
    }
    m_DirtyBoundsHandles.clear();
}

void RendererScene::InitializeUmbra()
{
    RecalculateDirtyBounds();
    CleanupUmbra();
    const SceneSettings* settings = GetSceneSettingsPtr();
    IUmbra* umbra = GetIUmbra();
    if (settings == nullptr || settings->GetUmbraTome() == nullptr || umbra == nullptr)
        return;
    m_UmbraTome = settings->GetUmbraTome();
    AssignOcclusionNodes(*umbra, *settings);
    m_PortalStates = umbra->SetupPortals();
}

void RendererScene::AssignOcclusionNodes(IUmbra& umbra, const SceneSettings& settings)
{
    const int objectCount = std::max(umbra.GetUmbraObjectCount(m_UmbraTome), 0);
    const dynamic_array<PPtr<Renderer>>& table = settings.GetPVSObjectsArray();
    for (int i = 0; i < objectCount; ++i)
    {
        const int userID = umbra.GetObjectUserID(m_UmbraTome, i);
        int handle = -1;
        if (userID >= 0 && static_cast<size_t>(userID) < table.size())
        {
            Renderer* renderer = dynamic_cast<Renderer*>(Object::IDToPointer(table[userID].GetInstanceID()));
            if (renderer != nullptr && renderer->GetSceneHandle() >= 0 && renderer->GetSceneHandle() < GetNodeCount())
                handle = renderer->GetSceneHandle();
        }
        // Every occlusion object owns exactly one slot: an object without a renderer of its
        // own (unknown, missing, or one already claimed by an earlier object) gets an empty
        // node, so the static part is always the data's object count long.
        if (handle == -1 || m_SceneNodes[handle].occlusionIndex != -1)
            handle = AddRendererInternal(nullptr, 0, AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)));
        m_SceneNodes[handle].occlusionIndex = i;
    }
    // Each swap puts one node in its final slot, so the walk ends after at most n swaps.
    for (int i = 0; i < GetNodeCount(); ++i)
    {
        for (;;)
        {
            const int target = m_SceneNodes[i].occlusionIndex;
            if (target == -1 || target == i)
                break;
            SwapNodes(i, target);
        }
    }
    m_StaticObjectCount = objectCount;
}

void RendererScene::SwapNodes(int a, int b)
{
    std::swap(m_SceneNodes[a], m_SceneNodes[b]);
    std::swap(m_BoundingBoxes[a], m_BoundingBoxes[b]);
    std::swap(m_VisibilityFlags[a], m_VisibilityFlags[b]);
    if (m_SceneNodes[a].renderer != nullptr)
        m_SceneNodes[a].renderer->NotifySceneHandleChange(a);
    if (m_SceneNodes[b].renderer != nullptr)
        m_SceneNodes[b].renderer->NotifySceneHandleChange(b);
}

void RendererScene::SetOcclusionPortalEnabled(int portalIndex, bool open)
{
    IUmbra* umbra = GetIUmbra();
    if (umbra != nullptr && m_UmbraTome != nullptr)
        umbra->SetOcclusionPortalEnabled(m_UmbraTome, m_PortalStates, portalIndex, open);
}

void RendererScene::CleanupUmbra()
{
    m_UmbraTome = nullptr;
    if (m_PortalStates != nullptr)
    {
        ORVANE_FREE(kMemCulling, m_PortalStates);
        m_PortalStates = nullptr;
    }
    m_StaticObjectCount = 0;
    for (SceneNode& node : m_SceneNodes)
        node.occlusionIndex = -1;
    // Removal moves the last node into the slot, so the same index is examined again.
    for (int i = 0; i < GetNodeCount();)
    {
        if (m_SceneNodes[i].renderer == nullptr)
            RemoveNode(i);
        else
            ++i;
    }
}

void RendererScene::CleanupPVSAndRequestRebuild()
{
    CleanupUmbra();
    m_RebuildOcclusionRequested = true;
}

void RendererScene::BeginCameraRender()
{
    if (!m_RebuildOcclusionRequested)
        return;
    m_RebuildOcclusionRequested = false;
    InitializeUmbra();
}

void RendererScene::EndCameraRender()
{
    if (m_PendingRemovals.empty())
        return;
    std::sort(m_PendingRemovals.begin(), m_PendingRemovals.end());
    // Highest first, so a swap-removal never moves a node that is still to be removed into
    // a lower slot.
    int previous = -1;
    for (size_t i = m_PendingRemovals.size(); i-- > 0;)
    {
        const int handle = m_PendingRemovals[i];
        if (handle == previous || handle >= GetNodeCount())
            continue;
        previous = handle;
        RemoveNode(handle);
    }
    m_PendingRemovals.clear();
}

void RendererScene::NotifyInvisible()
{
    // A node waiting for its removal may have lost its renderer already: it is told nothing.
    for (size_t i = 0; i < m_SceneNodes.size(); ++i)
        if (m_VisibilityFlags[i] == kVisibleLastFrame && m_SceneNodes[i].renderer != nullptr &&
            !m_SceneNodes[i].disable)
            m_SceneNodes[i].renderer->RendererBecameInvisible();
    for (uint8_t& flags : m_VisibilityFlags)
        flags = (flags & kVisibleThisFrame) ? kVisibleLastFrame : 0;
}

void RendererScene::SceneAfterCullingOutputReady(const IndexList* visible, const RendererCullData* lists)
{
    RendererScene* scene = Instance().get();
    // Only a pass over this scene's own lists says anything about its nodes' visibility.
    if (scene == nullptr || lists[kStaticRenderers].nodes != scene->GetStaticSceneNodes() ||
        lists[kDynamicRenderers].nodes != scene->GetDynamicSceneNodes() ||
        lists[kStaticRenderers].rendererCount != scene->GetStaticObjectCount() ||
        lists[kDynamicRenderers].rendererCount != scene->GetDynamicObjectCount())
        return;
    scene->OnCullingOutputReady(visible);
}

void RendererScene::OnCullingOutputReady(const IndexList* visible)
{
    const IndexList& staticList = visible[kStaticRenderers];
    for (int i = 0; i < staticList.size; ++i)
        m_VisibilityFlags[staticList.indices[i]] |= kVisibleThisFrame;
    const IndexList& dynamicList = visible[kDynamicRenderers];
    for (int i = 0; i < dynamicList.size; ++i)
        m_VisibilityFlags[m_StaticObjectCount + dynamicList.indices[i]] |= kVisibleThisFrame;
    // Became-visible handlers may add or remove renderers: refused and deferred meanwhile.
    SetPreventAddRemoveRenderer(true);
    for (size_t i = 0; i < m_SceneNodes.size(); ++i)
    {
        if (m_VisibilityFlags[i] != kVisibleThisFrame)
            continue;
        m_VisibilityFlags[i] |= kBecameVisibleCalled;
        // An earlier handler may have removed (and destroyed) this node's renderer.
        if (BaseRenderer* renderer = m_SceneNodes[i].renderer; renderer != nullptr && !m_SceneNodes[i].disable)
            renderer->RendererBecameVisible();
    }
    SetPreventAddRemoveRenderer(false);
}
} // namespace Orvane

/*
 * Keeps the list of active terrains, drives their culling and drawing for each camera, and answers
 * other modules' requests about them. A culling makes several passes over the terrains: it applies
 * pending changes and chooses levels, links neighbours, runs the second heightmap step, then
 * submits heightmap, details and trees. The tree collection calls that follow look up the
 * per-camera entries the culling left behind and do not create new ones. When the culling output
 * is ready, a global callback leads back into the manager to update the visible trees. Module
 * initialisation creates the manager and registers that callback, and clean-up undoes both.
 */
#include "Runtime/Terrain/TerrainManager.h"

#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/ITerrainPhysics.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace
{
bool LayerVisible(const Terrain& terrain, uint32_t cullingMask)
{
    // The & 31 keeps the shift within the 32-bit mask, since shifting by 32 or more is undefined.
    // Layer 8 tests bit 0x100.
    return (cullingMask & (1u << (terrain.GetGameObject().GetLayer() & 31))) != 0;
}

// Each pass of CullAllTerrains asks this again instead of storing the answer, so the flags must
// stay the same during a culling for a terrain to go through either all the heightmap steps or
// none.
bool DrawsHeightmap(const Terrain& terrain)
{
    return (terrain.GetEditorRenderFlags() & Terrain::kRenderHeightmap) != 0 && terrain.m_DrawHeightmap;
}

// Used by the drawing and by both tree collection calls, so trees are collected under the same
// settings they are drawn under.
bool DrawsTrees(const Terrain& terrain)
{
    // The comparison is made in double on purpose: the float nearest to 0.001 is slightly larger
    // than the double 0.001, so a distance set to exactly 0.001f still draws. A float comparison
    // would turn it away.
    return (terrain.GetEditorRenderFlags() & Terrain::kRenderTrees) != 0 && terrain.m_DrawTreesAndFoliage &&
           double(terrain.m_TreeDistance) > 0.001;
}

// The terrain's own baked probes for its trees: (offset, count) in the scene's light probes,
// (-1, 0) when it bakes none or the scene has no probes.
std::pair<int, int> TreeProbeSet(const Terrain& terrain)
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    LightProbes* probes = settings != nullptr ? settings->GetLightProbes() : nullptr;
    if (!terrain.m_BakeLightProbesForTrees || terrain.GetTerrainData() == nullptr || probes == nullptr)
        return std::make_pair(-1, 0);
    // A non-null probes pointer can only have come from non-null settings, so settings needs no
    // test of its own here.
    const Hash128 hash = settings->GetEnlightenSceneMapping().GetInstanceHash(terrain.GetInstanceID());
    return probes->GetNonTetrahedralizedProbeSetIndexOffsetAndSize(hash);
}

// A neighbour's renderer for the camera, when it draws its heightmap and already has an entry.
TerrainRenderer* NeighborRenderer(Terrain* neighbor, Camera& camera)
{
    if (neighbor == nullptr || !DrawsHeightmap(*neighbor))
        return nullptr;
    // Passing false only looks the entry up, so linking neighbours does not create a renderer for
    // a terrain this camera has none for.
    Terrain::Renderer* entry = neighbor->GetRenderer(camera, false);
    return entry != nullptr ? entry->terrain.get() : nullptr;
}

// The directional lights that light the layer, in the light manager's order.
void DirectionalLightsOfLayer(int layer, dynamic_array<Light*>& out)
{
    LightManager& manager = GetLightManager();
    for (size_t i = 0; i < manager.GetLightCount(); ++i)
    {
        Light* light = manager.GetLight(i);
        // The light and its shared data sit at the same index; type and culling mask are read from
        // the shared data, the light pointer is only passed on.
        const SharedLightData& block = manager.GetLightData(i);
        if (light != nullptr && block.m_Type == kLightDirectional &&
            (block.m_CullingMask & (1u << (uint32_t(layer) & 31))) != 0)
            out.push_back(light);
    }
}

void RegisterModuleClasses_Terrain(ClassRegistrationContext&)
{
    // TerrainData and Terrain are registered with the engine's class list (ClassRegistration.cpp),
    // which every program shares; the tree component comes with the tree store.
}
// Registers nothing; it fills the second callback that RegisterModule is given.
void RegisterModuleICalls_Terrain() {}
} // namespace

// ---- Culling and drawing ----

void TerrainManager::CullAllTerrains(const Camera& constCamera, const SceneCullingParameters& parameters)
{
    // The camera's one-frame renderer list is filled during its culling.
    Camera& camera = const_cast<Camera&>(constCamera);
    // Terrains that passed the layer test and have an entry for this camera. The later passes walk
    // this list instead of the active one, which is why they use GetRenderer(camera, false)
    // without testing for null.
    std::vector<Terrain*> drawn;
    drawn.reserve(m_ActiveTerrains.size());
    for (Terrain* terrain : m_ActiveTerrains)
    {
        if (!LayerVisible(*terrain, parameters.cullingMask))
            continue;
        const Vector3f position = terrain->GetPosition();
        if (!(position == terrain->GetLastPosition()))
        {
            // Stored right away, so one move costs one Flush even when several cameras cull the
            // terrain afterwards.
            terrain->SetLastPosition(position);
            terrain->Flush();
        }
        // Both calls come before GetRenderer, so the entry used below is fetched after old
        // renderers are collected and pending changes applied, not held across them.
        terrain->GarbageCollectRenderers();
        terrain->FlushDirty();
        Terrain::Renderer* entry = terrain->GetRenderer(camera, true);
        if (entry == nullptr)
            continue;
        drawn.push_back(terrain);
        TerrainData* data = terrain->GetTerrainData();
        data->GetSplatDatabase().RecalculateBasemapIfDirty();
        if (DrawsHeightmap(*terrain))
        {
            // With the heightmap as the only flag set, the base map distance becomes the largest
            // float, so in practice no patch lies beyond it. This is an equality, not a bit test:
            // with other flags set as well, the terrain's own distance applies.
            const float baseMapDistance = terrain->GetEditorRenderFlags() == Terrain::kRenderHeightmap
                                              ? std::numeric_limits<float>::max()
                                              : terrain->m_SplatMapDistance;
            entry->terrain->RenderStep1(camera, terrain->m_HeightmapMaximumLOD, terrain->m_HeightmapPixelError,
                                        baseMapDistance);
        }
    }
    // Links are made in a second loop because a neighbour may come later in the list; by now
    // RenderStep1 has run on each drawn terrain that shows its heightmap.
    for (Terrain* terrain : drawn)
    {
        if (!DrawsHeightmap(*terrain))
            continue;
        terrain->GetRenderer(camera, false)
            ->terrain->SetNeighbors(NeighborRenderer(terrain->GetLeftNeighbor(), camera),
                                    NeighborRenderer(terrain->GetTopNeighbor(), camera),
                                    NeighborRenderer(terrain->GetRightNeighbor(), camera),
                                    NeighborRenderer(terrain->GetBottomNeighbor(), camera));
    }
    // A loop of its own, so RenderStep2 finds the links of all drawn terrains in place, whatever
    // their order in the list.
    for (Terrain* terrain : drawn)
        if (DrawsHeightmap(*terrain))
            terrain->GetRenderer(camera, false)->terrain->RenderStep2();
    for (Terrain* terrain : drawn)
    {
        Terrain::Renderer* entry = terrain->GetRenderer(camera, false);
        const int layer = int(terrain->GetGameObject().GetLayer());
        if (DrawsHeightmap(*terrain))
        {
            // Stays empty, with a null base map, when the terrain has no splat materials;
            // RenderStep3 is called all the same.
            dynamic_array<Orvane::Material*> materials(kMemTempAlloc);
            Orvane::Material* baseMap = nullptr;
            if (SplatMaterials* splat = terrain->GetSplatMaterials())
            {
                splat->GetMaterials(materials);
                baseMap = splat->GetSplatBaseMaterial();
            }
            // The terrain's transform is passed as anchor only for a usage of 1 or more; otherwise
            // the anchor is null.
            Transform* anchor =
                terrain->m_ReflectionProbeUsage >= 1 ? &terrain->GetGameObject().GetComponentTransform() : nullptr;
            entry->terrain->RenderStep3(&camera, layer, terrain->m_CastShadows, terrain->m_ReflectionProbeUsage, anchor,
                                        materials, baseMap);
        }
        // Details have their own flag and distance but share m_DrawTreesAndFoliage with the trees,
        // so clearing that one drops both and leaves the heightmap drawn.
        if ((terrain->GetEditorRenderFlags() & Terrain::kRenderDetails) != 0 && terrain->m_DrawTreesAndFoliage &&
            double(terrain->m_DetailObjectDistance) > 0.001)
            entry->details->Render(camera, terrain->m_DetailObjectDistance, layer, terrain->GetDetailObjectDensity(),
                                   terrain->GetCollectDetailPatches());
        if (DrawsTrees(*terrain))
        {
            const std::pair<int, int> probes = TreeProbeSet(*terrain);
            // Set on each culling before Render, so a changed probe set or setting reaches the
            // trees at the next culling; (-1, 0) stands for no set.
            entry->trees->UpdateProbeIndex(probes.first, probes.second);
            dynamic_array<Light*> lights(kMemTempAlloc);
            DirectionalLightsOfLayer(layer, lights);
            entry->trees->Render(camera, lights, terrain->m_TreeDistance, terrain->m_TreeBillboardDistance,
                                 terrain->m_TreeCrossFadeLength, terrain->m_TreeMaximumFullLODCount, layer);
        }
    }
}

// Must follow CullAllTerrains for the same camera, since the tree lists read here are filled by
// that culling.
void TerrainManager::CollectTreeRenderers(const Camera& constCamera, dynamic_array<SceneNode>& sceneNodes,
                                          dynamic_array<AABB>& boundingBoxes)
{
    // Only the entries this camera's culling drew trees with this frame: their near lists are
    // the frame's.
    Camera& camera = const_cast<Camera&>(constCamera);
    for (Terrain* terrain : m_ActiveTerrains)
    {
        if (!DrawsTrees(*terrain))
            continue;
        Terrain::Renderer* entry = terrain->GetRenderer(camera, false);
        if (entry != nullptr && entry->trees != nullptr)
            entry->trees->CollectTreeRenderers(sceneNodes, boundingBoxes);
    }
}

// Puts each terrain's tree LOD manager in the slot of its own index and leaves the other slots as
// the caller set them. With count 4, indices 1 to 3 are stored, while 0 and anything from 4 up are
// passed over.
void TerrainManager::CollectLODGroupManagers(const Camera& constCamera, LODGroupManager** managers, int count)
{
    Camera& camera = const_cast<Camera&>(constCamera);
    for (Terrain* terrain : m_ActiveTerrains)
    {
        if (!DrawsTrees(*terrain))
            continue;
        Terrain::Renderer* entry = terrain->GetRenderer(camera, false);
        LODGroupManager* manager = entry != nullptr && entry->trees != nullptr ? entry->trees->GetTreeLODGroupManager()
                                                                               : nullptr;
        // Slot 0 is the global manager's.
        if (manager != nullptr && manager->GetManagerIndex() > 0 && manager->GetManagerIndex() < count)
            managers[manager->GetManagerIndex()] = manager;
    }
}

void TerrainManager::WillRenderTrees(const IndexList& visible, const RendererCullData& trees)
{
    if (trees.nodes == nullptr || trees.rendererCount <= 0 || visible.size <= 0)
        return;
    // One zeroed byte for each culled tree node, so marks from an earlier culling do not make a
    // tree look already handled.
    m_TreeVisibility.assign(size_t(trees.rendererCount), 0);
    TreeRenderer::WillRenderTrees(visible.indices, visible.size, trees.nodes, size_t(trees.rendererCount),
                                  m_TreeVisibility.data());
}

// Static because it is registered as a plain callback, so it has to fetch the manager itself. The
// cast relies on the installed manager being a TerrainManager, the type InitializeModule_Terrain
// creates.
void TerrainManager::AfterCullingOutputReady(const IndexList* visible, const RendererCullData* lists)
{
    if (auto* manager = static_cast<TerrainManager*>(GetITerrainManager()); manager != nullptr && visible != nullptr &&
                                                                            lists != nullptr)
        manager->WillRenderTrees(visible[kTreeRenderers], lists[kTreeRenderers]);
}

// ---- The list ----

void TerrainManager::AddTerrain(Terrain* terrain)
{
    // Null and already listed terrains are ignored, so each terrain is culled once per camera
    // pass. New ones go to the back, which leaves the active terrain at the front unchanged.
    if (terrain != nullptr &&
        std::find(m_ActiveTerrains.begin(), m_ActiveTerrains.end(), terrain) == m_ActiveTerrains.end())
        m_ActiveTerrains.push_back(terrain);
}

void TerrainManager::RemoveTerrain(Terrain* terrain)
{
    // Does nothing when the terrain is not listed. The list does not own its terrains, so nothing
    // is deleted.
    m_ActiveTerrains.remove(terrain);
}

Terrain* TerrainManager::GetActiveTerrain() const
{
    return m_ActiveTerrains.empty() ? nullptr : m_ActiveTerrains.front();
}

// ---- Queries ----

bool TerrainManager::GetTerrainWorldAABB(const Orvane::GameObject& gameObject, AABB& out) const
{
    // On false, out is left untouched.
    const Terrain* terrain = gameObject.QueryComponent<Terrain>();
    if (terrain == nullptr)
        return false;
    out = terrain->GetWorldAABB();
    return true;
}

// The object is the terrain data, not the terrain, so the caller supplies the terrain's position.
// Only that offset and the size are applied; rotation and scale play no part.
bool TerrainManager::GetInterpolatedHeight(const Object& object, const Vector3f& position, const Vector3f& point,
                                           float& height) const
{
    const TerrainData* data = dynamic_object_cast<TerrainData>(const_cast<Object*>(&object));
    if (data == nullptr)
        return false;
    const Vector3f size = data->GetHeightmap().GetSize();
    // Maps the point to 0..1 across the terrain. With position.x 100 and size.x 500, a point at x
    // 350 gives u = 0.5, and one at x 650 gives 1.1 and is rejected below.
    const float u = (point.x - position.x) * (1.0f / size.x);
    const float v = (point.z - position.z) * (1.0f / size.z);
    // Written as a negated range test so that NaN fails too, for instance from a zero size with
    // the point exactly at the position. Both borders count as inside.
    if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f))
        return false;
    height = position.y + data->GetHeightmap().GetInterpolatedHeight(u, v);
    return true;
}

Orvane::Material* TerrainManager::TryGetSplatBaseMaterial(Terrain* terrain)
{
    return terrain != nullptr ? terrain->TryGetSplatBaseMaterial() : nullptr;
}

Mesh* TerrainManager::GetEnlightenProxyMesh(Terrain* terrain)
{
    return terrain != nullptr ? terrain->GetEnlightenProxyMesh() : nullptr;
}

// False means there was no proxy mesh and nothing was drawn.
bool TerrainManager::DrawEnlightenMeta(Terrain* terrain, const ChannelAssigns& channels)
{
    Mesh* proxy = terrain != nullptr ? terrain->GetEnlightenProxyMesh() : nullptr;
    if (proxy == nullptr)
        return false;
    DrawUtil::DrawMeshRaw(channels, *proxy, 0);
    return true;
}

// ---- Lightmaps ----

uint16_t TerrainManager::OffsetLightmapIndex(uint16_t index, int offset)
{
    // 0xFFFE and 0xFFFF are the reserved values and pass through unchanged; index 3 with offset 5
    // becomes 8.
    return index < 0xFFFE ? static_cast<uint16_t>(index + offset) : index;
}

// Shifts only terrains found in the load queue, so those already in the scene keep their indices.
void TerrainManager::OffsetLightmapIndices(const AwakeFromLoadQueue& queue, int bakedOffset, int realtimeOffset)
{
    for (int q = 0; q < AwakeFromLoadQueue::kMaxQueues; ++q)
        for (const AwakeFromLoadQueue::Item& item : queue.GetQueue(q))
        {
            Terrain* terrain = dynamic_object_cast<Terrain>(Object::IDToPointer(item.instanceID));
            if (terrain == nullptr)
                continue;
            // The low 16 bits hold the baked index and the high 16 the realtime one, each shifted
            // separately so that neither carries into the other. 0xFFFF0002 with a baked offset of
            // 3 becomes 0xFFFF0005.
            const uint32_t packed = terrain->GetLightmapIndices();
            const uint16_t baked = OffsetLightmapIndex(uint16_t(packed & 0xFFFF), bakedOffset);
            const uint16_t realtime = OffsetLightmapIndex(uint16_t(packed >> 16), realtimeOffset);
            terrain->SetLightmapIndices(uint32_t(baked) | (uint32_t(realtime) << 16));
        }
}

// Unlike the queue version, this goes over the active terrains and moves only indices from first
// upward. With first 4 and shift 2, index 5 becomes 7 and index 3 stays.
void TerrainManager::OffsetLightmapIndices(const RemapLightmapIndex& bakedRemap,
                                           const RemapLightmapIndex& realtimeRemap)
{
    auto remap = [](uint16_t index, const RemapLightmapIndex& r)
    { return index >= r.first && index < 0xFFFE ? static_cast<uint16_t>(index + r.shift) : index; };
    for (Terrain* terrain : m_ActiveTerrains)
    {
        const uint32_t packed = terrain->GetLightmapIndices();
        terrain->SetLightmapIndices(uint32_t(remap(uint16_t(packed & 0xFFFF), bakedRemap)) |
                                    (uint32_t(remap(uint16_t(packed >> 16), realtimeRemap)) << 16));
    }
}

void TerrainManager::ClearLightmapsOnAllTerrains()
{
    // Searches for Terrain objects by class instead of walking m_ActiveTerrains, so terrains that
    // are not in the list are cleared as well.
    dynamic_array<Object*> terrains(kMemTempAlloc);
    Object::FindObjectsOfType(Terrain::kClassID, terrains, false);
    for (Object* object : terrains)
    {
        Terrain* terrain = static_cast<Terrain*>(object);
        if (terrain->IsPersistent())
            continue;
        // Both lightmap slots are reset together: index -1, and a scale of 1 with offset 0, which
        // leaves lightmap coordinates unchanged.
        terrain->SetLightmapIndex(-1, 0);
        terrain->SetLightmapIndex(-1, 1);
        terrain->SetLightmapST(Vector4f(1, 1, 0, 0), 0);
        terrain->SetLightmapST(Vector4f(1, 1, 0, 0), 1);
    }
}

// ---- Device ----

void TerrainManager::UnloadTerrainsFromGfxDevice()
{
    // Goes through the renderers of every camera, not just one, and touches only their heightmap
    // part. ReloadTerrainsToGfxDevice walks the same entries to bring them back.
    for (Terrain* terrain : m_ActiveTerrains)
        for (Terrain::Renderer* entry : terrain->GetRenderers())
            entry->terrain->UnloadFromGfxDevice();
}

void TerrainManager::ReloadTerrainsToGfxDevice()
{
    for (Terrain* terrain : m_ActiveTerrains)
        for (Terrain::Renderer* entry : terrain->GetRenderers())
            entry->terrain->ReloadToGfxDevice();
}

// ---- Game objects ----

Orvane::GameObject* TerrainManager::CreateTerrainGameObject(Object* object)
{
    // Null when the object is not terrain data; the game object is still created then, but gets no
    // collider.
    TerrainData* data = dynamic_object_cast<TerrainData>(object);
    Orvane::GameObject& go = CreateGameObject("Terrain", "Transform", "Terrain", nullptr);
    go.QueryComponent<Terrain>()->SetTerrainData(data);
    if (ITerrainPhysics* physics = GetITerrainPhysics(); physics != nullptr && data != nullptr)
        physics->AttachTerrainCollider(go, *data);
    return &go;
}

void TerrainManager::ReconnectTerrainData()
{
    // Works on a copy, because taking a terrain out of the manager and adding it back can change
    // m_ActiveTerrains during the walk.
    const std::list<Terrain*> terrains = m_ActiveTerrains;
    for (Terrain* terrain : terrains)
    {
        TerrainData* data = terrain->GetTerrainData();
        if (data != nullptr && !data->HasUser(terrain->GetGameObjectPtr()))
        {
            // Removal has to come first, since AddTerrain ignores a terrain that is still listed.
            terrain->RemoveFromManager();
            terrain->AddToManager();
        }
    }
}

physx::PxHeightField* TerrainManager::Heightmap_GetPxHeightField(Heightmap& heightmap)
{
    return heightmap.GetPxHeightField();
}

bool TerrainManager::Heightmap_GetSize(const Heightmap& heightmap, Vector3f& size) const
{
    size = heightmap.GetSize();
    return true;
}

void TerrainManager::ReleaseHeightFields()
{
    // Covers the terrain data objects found by class, whether or not an active terrain uses them.
    dynamic_array<Object*> assets(kMemTempAlloc);
    Object::FindObjectsOfType(TerrainData::kClassID, assets, false);
    for (Object* asset : assets)
        static_cast<TerrainData*>(asset)->GetHeightmap().ReleasePhysics();
}

// ---- Module ----

void InitializeModule_Terrain()
{
    // Module set-up can run twice; the second run keeps the manager the first one made.
    if (GetITerrainManager() == nullptr)
        SetITerrainManager(new TerrainManager());
    // Tested separately from the manager, so a repeated set-up does not register the callback
    // twice and handle each culling twice.
    if (!GlobalCallbacks::Get().afterCullingOutputReady.IsRegistered(&TerrainManager::AfterCullingOutputReady))
        GlobalCallbacks::Get().afterCullingOutputReady.Register(&TerrainManager::AfterCullingOutputReady);
}

void CleanupModule_Terrain()
{
    // The callback goes before the manager it uses. Clearing the pointer after the delete lets
    // null tests work again and lets a later InitializeModule_Terrain create a new manager.
    GlobalCallbacks::Get().afterCullingOutputReady.Unregister(&TerrainManager::AfterCullingOutputReady);
    delete GetITerrainManager();
    SetITerrainManager(nullptr);
}

void RegisterModule_Terrain()
{
    // Only hands over the four functions; the manager itself is not created until
    // InitializeModule_Terrain runs.
    ModuleManager::Get().RegisterModule(&RegisterModuleClasses_Terrain, &RegisterModuleICalls_Terrain,
                                        &InitializeModule_Terrain, &CleanupModule_Terrain);
}

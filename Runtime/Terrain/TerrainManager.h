#pragma once
// The terrain module's manager: the list of active terrains, their per-camera culling and drawing
// (all level choices first, then neighbour links and one-level transitions, then the patches
// handed to the camera), height queries for other modules and the lightmap requests they forward.
#include "Runtime/Interfaces/ITerrainManager.h"

#include <list>

class TerrainManager : public ITerrainManager
{
public:
    TerrainManager() = default;
    ~TerrainManager() override = default;

    void CullAllTerrains(const Camera& camera, const SceneCullingParameters& parameters) override;
    void CollectTreeRenderers(const Camera& camera, dynamic_array<SceneNode>& sceneNodes,
                              dynamic_array<AABB>& boundingBoxes) override;
    void CollectLODGroupManagers(const Camera& camera, LODGroupManager** managers, int count) override;
    // After a culling: the visible LOD-group tree renderers take their trees' wind, once each.
    void WillRenderTrees(const IndexList& visible, const RendererCullData& trees);
    static void AfterCullingOutputReady(const IndexList* visible, const RendererCullData* lists);
    bool GetTerrainWorldAABB(const Orvane::GameObject& gameObject, AABB& out) const override;
    bool GetInterpolatedHeight(const Object& terrainData, const Vector3f& position, const Vector3f& point,
                               float& height) const override;
    void OffsetLightmapIndices(const AwakeFromLoadQueue& queue, int bakedOffset, int realtimeOffset) override;
    void OffsetLightmapIndices(const RemapLightmapIndex& baked, const RemapLightmapIndex& realtime) override;

    void AddTerrain(Terrain* terrain) override;
    void RemoveTerrain(Terrain* terrain) override;
    Terrain* GetActiveTerrain() const override;
    const std::list<Terrain*>& GetActiveTerrains() const { return m_ActiveTerrains; }
    void ClearLightmapsOnAllTerrains() override;
    void UnloadTerrainsFromGfxDevice() override;
    void ReloadTerrainsToGfxDevice() override;
    Orvane::Material* TryGetSplatBaseMaterial(Terrain* terrain) override;
    Mesh* GetEnlightenProxyMesh(Terrain* terrain) override;
    bool DrawEnlightenMeta(Terrain* terrain, const ChannelAssigns& channels) override;
    Orvane::GameObject* CreateTerrainGameObject(Object* terrainData) override;
    void ReconnectTerrainData() override;
    physx::PxHeightField* Heightmap_GetPxHeightField(Heightmap& heightmap) override;
    bool Heightmap_GetSize(const Heightmap& heightmap, Vector3f& size) const override;
    void ReleaseHeightFields() override;

    // A lightmap index with an offset added, unless it is one of the two reserved values.
    static uint16_t OffsetLightmapIndex(uint16_t index, int offset);

private:
    std::list<Terrain*> m_ActiveTerrains;
    // Which of the culled tree nodes already took their wind in this pass.
    dynamic_array<uint8_t> m_TreeVisibility;
};

// The module's entry points.
void RegisterModule_Terrain();
void InitializeModule_Terrain();
void CleanupModule_Terrain();

#pragma once
// What culling asks of the terrain module, when one is linked.
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace physx
{
class PxHeightField;
}
class AABB;
class AwakeFromLoadQueue;
class Heightmap;
class Camera;
class LODGroupManager;
struct ChannelAssigns;
class Mesh;
class Object;
class Terrain;
struct Vector3f;
struct RemapLightmapIndex;
namespace Orvane
{
class GameObject;
class Material;
} // namespace Orvane

class ITerrainManager
{
public:
    virtual ~ITerrainManager() = default;
    // Culls the terrains for the camera before its scene is culled.
    virtual void CullAllTerrains(const Camera& camera, const SceneCullingParameters& parameters) = 0;
    // Appends the tree renderers the camera may see: culled as renderer list 4.
    virtual void CollectTreeRenderers(const Camera& camera, dynamic_array<SceneNode>& sceneNodes,
                                      dynamic_array<AABB>& boundingBoxes) = 0;
    // Puts the tree renderers' LOD group managers into their slots (by manager index).
    virtual void CollectLODGroupManagers(const Camera&, LODGroupManager**, int) {}
    // The world box of the terrain on the game object; false when it carries none.
    virtual bool GetTerrainWorldAABB(const Orvane::GameObject&, AABB&) const { return false; }
    // The ground height at point of the terrain data placed at position: false when the object is
    // not terrain data or the point lies outside its x-z rectangle. Called from job workers.
    virtual bool GetInterpolatedHeight(const Object& terrainData, const Vector3f& position, const Vector3f& point,
                                       float& height) const
    {
        (void)terrainData, (void)position, (void)point, (void)height;
        return false;
    }
    // An additively loaded scene's terrains take their lightmap indices past the current ones.
    virtual void OffsetLightmapIndices(const AwakeFromLoadQueue&, int bakedOffset, int realtimeOffset)
    {
        (void)bakedOffset;
        (void)realtimeOffset;
    }
    // A scene was unloaded: the terrains behind it move their indices as the remaps say.
    virtual void OffsetLightmapIndices(const RemapLightmapIndex&, const RemapLightmapIndex&) {}

    // The terrain components' own registration while they are enabled and active.
    virtual void AddTerrain(Terrain*) {}
    virtual void RemoveTerrain(Terrain*) {}
    // The first registered terrain, or null.
    virtual Terrain* GetActiveTerrain() const { return nullptr; }
    virtual void ClearLightmapsOnAllTerrains() {}
    virtual void UnloadTerrainsFromGfxDevice() {}
    virtual void ReloadTerrainsToGfxDevice() {}
    virtual Orvane::Material* TryGetSplatBaseMaterial(Terrain*) { return nullptr; }
    virtual const char* GetSplatBaseMaterialTextureName() const { return "_MainTex"; }
    // The mesh that stands for the terrain in realtime GI (its debug views draw it); none
    // without a terrain module.
    virtual Mesh* GetEnlightenProxyMesh(Terrain*) { return nullptr; }
    // The terrain's meta draw for realtime GI's albedo and emission: its proxy mesh with the pass
    // the caller set (its realtime UVs are the terrain's 0..1 coordinates); false, drawing
    // nothing, without a terrain module or a proxy mesh.
    virtual bool DrawEnlightenMeta(Terrain*, const ChannelAssigns&) { return false; }
    // A game object named "Terrain" showing the asset (with a collider when the terrain physics
    // module is installed); null without the module.
    virtual Orvane::GameObject* CreateTerrainGameObject(Object*) { return nullptr; }
    // Terrains whose asset no longer lists them re-register, rebuilding their materials.
    virtual void ReconnectTerrainData() {}
    // For the terrain collider: the heightmap's physics height field (made on first use; null
    // without physics) and its size in world units.
    virtual physx::PxHeightField* Heightmap_GetPxHeightField(Heightmap&) { return nullptr; }
    virtual bool Heightmap_GetSize(const Heightmap&, Vector3f&) const { return false; }
    // The physics kit is going: every heightmap gives its height field back while the kit can
    // still free it (one that outlived the kit would leak); the next use builds a new one.
    virtual void ReleaseHeightFields() {}
};

#pragma once
// Terrain: the script face of the component that shows a terrain asset. The drawing settings
// read and write the component's own; the ones with side effects (the asset, density, lightmap
// indices and offsets, material, legacy specular and shininess) go through the component's
// setters. Floats that are not finite are refused with a log line: the quad tree and the tree
// and detail distances would otherwise take them. `splatmapDistance` is the older name of
// `basemapDistance`.
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/Color.h"
#include "scripting-api/RendererRef.h"
#include "scripting-api/Terrain/TerrainData.h"
#include "scripting-api/Vector2.h"
#include "scripting-api/Vector3.h"
#include "scripting-api/Vector4.h"

#include <vector>

class Terrain;

namespace OrvaneEngine
{
class Material;

enum class TerrainRenderFlags : int
{
    heightmap = 1,
    trees = 2,
    details = 4,
    all = 7,
};

class TerrainRef : public BehaviourRef
{
public:
    enum class MaterialType : int
    {
        BuiltInStandard = 0,
        BuiltInLegacyDiffuse = 1,
        BuiltInLegacySpecular = 2,
        Custom = 3,
    };

    using BehaviourRef::BehaviourRef;
    ::Terrain& Native() const;

    ObjectRef<TerrainData> get_terrainData() const;
    void set_terrainData(const ObjectRef<TerrainData>& value) const;
    float get_treeDistance() const;
    void set_treeDistance(float value) const;
    float get_treeBillboardDistance() const;
    void set_treeBillboardDistance(float value) const;
    float get_treeCrossFadeLength() const;
    void set_treeCrossFadeLength(float value) const;
    int get_treeMaximumFullLODCount() const;
    void set_treeMaximumFullLODCount(int value) const;
    float get_detailObjectDistance() const;
    void set_detailObjectDistance(float value) const;
    float get_detailObjectDensity() const;
    void set_detailObjectDensity(float value) const;
    bool get_collectDetailPatches() const;
    void set_collectDetailPatches(bool value) const;
    float get_heightmapPixelError() const;
    void set_heightmapPixelError(float value) const;
    int get_heightmapMaximumLOD() const;
    void set_heightmapMaximumLOD(int value) const;
    float get_basemapDistance() const;
    void set_basemapDistance(float value) const;
    float get_splatmapDistance() const { return get_basemapDistance(); }
    void set_splatmapDistance(float value) const { set_basemapDistance(value); }
    int get_lightmapIndex() const;
    void set_lightmapIndex(int value) const;
    int get_realtimeLightmapIndex() const;
    void set_realtimeLightmapIndex(int value) const;
    Vector4 get_lightmapScaleOffset() const;
    void set_lightmapScaleOffset(const Vector4& value) const;
    Vector4 get_realtimeLightmapScaleOffset() const;
    void set_realtimeLightmapScaleOffset(const Vector4& value) const;
    bool get_castShadows() const;
    void set_castShadows(bool value) const;
    int get_reflectionProbeUsage() const;
    void set_reflectionProbeUsage(int value) const;
    MaterialType get_materialType() const;
    void set_materialType(MaterialType value) const;
    Material* get_materialTemplate() const;
    void set_materialTemplate(Material* value) const;
    // Stored in 8 bits a channel: (0.5, 0.5, 0.5, 1) reads back as 128/255.
    Color get_legacySpecular() const;
    void set_legacySpecular(const Color& value) const;
    float get_legacyShininess() const;
    void set_legacyShininess(float value) const;
    bool get_drawHeightmap() const;
    void set_drawHeightmap(bool value) const;
    bool get_drawTreesAndFoliage() const;
    void set_drawTreesAndFoliage(bool value) const;
    TerrainRenderFlags get_editorRenderFlags() const;
    void set_editorRenderFlags(TerrainRenderFlags value) const;

    float SampleHeight(const Vector3& worldPosition) const;
    Vector3 GetPosition() const;
    void AddTreeInstance(const TreeInstance& instance) const;
    void RemoveTrees(const Vector2& position, float radius, int prototypeIndex) const;
    // A null neighbour is none.
    void SetNeighbors(const TerrainRef& left, const TerrainRef& top, const TerrainRef& right,
                      const TerrainRef& bottom) const;
    void Flush() const;
    void ApplyDelayedHeightmapModification() const;
    void GetClosestReflectionProbes(std::vector<ReflectionProbeBlendInfo>& result) const;

    // Null without an active terrain.
    static TerrainRef get_activeTerrain();
    static std::vector<TerrainRef> get_activeTerrains();
    static GameObjectRef CreateTerrainGameObject(const ObjectRef<TerrainData>& assignTerrain);

    static void Register();
};
} // namespace OrvaneEngine

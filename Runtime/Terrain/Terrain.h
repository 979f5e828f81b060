#pragma once
// Terrain: the component that shows a terrain asset in the scene. It carries the drawing settings,
// owns the splat materials of its asset while it is registered with the terrain manager, keeps for
// every camera that sees it a set of renderers (made on first use, aged out after 100 rendered
// frames without use), and applies the change flags its asset sent before the next culling.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <memory>

class Camera;
class DetailRenderer;
class TreeRenderer;
class Mesh;
class SplatMaterials;
class TerrainData;
class TerrainRenderer;
namespace Orvane
{
class Material;
}

class Terrain : public Behaviour
{
    ORVANE_DECLARE_OBJECT(Terrain, Behaviour, 218, "Terrain")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    enum MaterialType
    {
        kMaterialBuiltInStandard = 0,
        kMaterialBuiltInLegacyDiffuse = 1,
        kMaterialBuiltInLegacySpecular = 2,
        kMaterialCustom = 3,
    };
    enum RenderFlags
    {
        kRenderHeightmap = 1,
        kRenderTrees = 2,
        kRenderDetails = 4,
        kRenderAll = 7,
    };
    // One camera's renderers: terrain patches, trees and details, destroyed in that order.
    struct Renderer
    {
        Renderer();
        ~Renderer();
        Camera* camera = nullptr;
        std::unique_ptr<DetailRenderer> details;
        std::unique_ptr<TerrainRenderer> terrain;
        std::unique_ptr<TreeRenderer> trees;
        int lastUsedFrame = 0;
    };

    Terrain(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Terrain() override;

    void Reset() override;
    void SmartReset() override;
    void MainThreadCleanup() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Null when none is set or it was destroyed.
    TerrainData* GetTerrainData() const;
    void SetTerrainData(TerrainData* data);
    PPtr<Orvane::Material> GetMaterialTemplate() const { return m_MaterialTemplate; }
    void SetMaterialTemplate(PPtr<Orvane::Material> material);
    int GetMaterialType() const { return m_MaterialType; }
    void SetMaterialType(int type);
    void SetLegacySpecular(ColorRGBA32 color);
    ColorRGBA32 GetLegacySpecular() const { return m_LegacySpecular; }
    void SetLegacyShininess(float shininess);
    float GetLegacyShininess() const { return m_LegacyShininess; }
    // Clamped to 0..1; a change reloads every detail renderer.
    void SetDetailObjectDensity(float density);
    float GetDetailObjectDensity() const { return m_DetailObjectDensity; }

    // -1 clears the index; 0..0xFFFF is stored; anything else clears it with an error.
    void SetLightmapIndex(int index, int type);
    // Static index in the low 16 bits, realtime in the high 16.
    void SetLightmapIndices(uint32_t packed);
    uint32_t GetLightmapIndices() const { return uint32_t(m_LightmapIndex) | (uint32_t(m_LightmapIndexDynamic) << 16); }
    void SetLightmapST(const Vector4f& scaleOffset, int type);
    // As set, type 0 the baked and 1 the realtime lightmap's.
    const Vector4f& GetLightmapST(int type) const
    {
        return type == 1 ? m_LightmapTilingOffsetDynamic : m_LightmapTilingOffset;
    }
    Vector4f GetLightmapSTConsideringDynamicUVRect(int type) const;

    // The camera's entry, made when create is set and the asset resolves; none for a camera that
    // culls the terrain's layer.
    Renderer* GetRenderer(Camera& camera, bool create);
    void GarbageCollectRenderers();
    void FlushDirty();
    void Flush();
    const dynamic_array<Renderer*>& GetRenderers() const { return m_Renderers; }

    // TerrainData::ChangedFlags: 8 flushes at once, anything else waits for FlushDirty.
    void OnTerrainChanged(int flags);
    // One tree instance changed; the tree renderers that update it come with them.
    void OnTreeUpdated(int treeIndex);
    int GetDirtyFlags() const { return m_DirtyFlags; }
    void ApplyDelayedHeightmapModification();

    void SetNeighbors(Terrain* left, Terrain* top, Terrain* right, Terrain* bottom);
    Terrain* GetLeftNeighbor() const { return m_LeftNeighbor; }
    Terrain* GetRightNeighbor() const { return m_RightNeighbor; }
    Terrain* GetTopNeighbor() const { return m_TopNeighbor; }
    Terrain* GetBottomNeighbor() const { return m_BottomNeighbor; }

    float SampleHeight(const Vector3f& worldPosition) const;
    Vector3f GetPosition() const;
    AABB GetWorldAABB() const;
    Orvane::Material* TryGetSplatBaseMaterial() const;
    SplatMaterials* GetSplatMaterials() const { return m_SplatMaterials.get(); }
    Mesh* GetEnlightenProxyMesh();

    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    void SetLastPosition(const Vector3f& position) { m_LastPosition = position; }
    // Handed to the detail renderer when it draws.
    bool GetCollectDetailPatches() const { return m_CollectDetailPatches; }
    void SetCollectDetailPatches(bool collect) { m_CollectDetailPatches = collect; }
    int GetEditorRenderFlags() const { return m_EditorRenderFlags; }
    void SetEditorRenderFlags(int flags) { m_EditorRenderFlags = flags; }

    // Drawing settings, read and written directly by the manager and the script interface.
    float m_TreeDistance;
    float m_TreeBillboardDistance;
    float m_TreeCrossFadeLength;
    int m_TreeMaximumFullLODCount;
    float m_DetailObjectDistance;
    float m_HeightmapPixelError;
    float m_SplatMapDistance;
    int m_HeightmapMaximumLOD;
    bool m_CastShadows;
    bool m_DrawHeightmap;
    bool m_DrawTreesAndFoliage;
    int m_ReflectionProbeUsage;
    bool m_BakeLightProbesForTrees;
    Vector4f m_DynamicUVST;
    Vector4f m_ChunkDynamicUVST;

private:
    void SetDefaultValues();
    const char* const* ShaderNames() const;
    PPtr<Orvane::Material> TemplateForType() const;
    void UpdateTerrainRendererLightmapST(int type);
    void DestroyRenderer(size_t index);

    PPtr<TerrainData> m_TerrainData;
    float m_DetailObjectDensity;
    int m_MaterialType;
    ColorRGBA32 m_LegacySpecular;
    float m_LegacyShininess;
    PPtr<Orvane::Material> m_MaterialTemplate;
    uint16_t m_LightmapIndex;
    uint16_t m_LightmapIndexDynamic;
    Vector4f m_LightmapTilingOffset;
    Vector4f m_LightmapTilingOffsetDynamic;

    bool m_CollectDetailPatches = true;
    int m_EditorRenderFlags = kRenderAll;
    std::unique_ptr<SplatMaterials> m_SplatMaterials;
    bool m_Registered = false;
    Vector3f m_LastPosition{0.0f, 0.0f, 0.0f};
    PPtr<Terrain> m_LeftNeighbor, m_RightNeighbor, m_BottomNeighbor, m_TopNeighbor;
    int m_DirtyFlags = 0;
    dynamic_array<Renderer*> m_Renderers = dynamic_array<Renderer*>(kMemTerrain);
    Mesh* m_ProxyMesh = nullptr;
    int m_ProxyMeshID = 0;
};

void RegisterClass_Terrain();

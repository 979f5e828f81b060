#pragma once
// TreeDatabase: the trees of a terrain asset, their prototypes (prefabs that may be placed),
// every placed instance, and per prototype a prepared description the tree renderer draws from
// (kind, mesh or LOD group, bounds, sizes and material copies set up for billboard imposters).
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <memory>
#include <vector>

class TerrainData;
class LODGroup;
class Renderer;
class BillboardRenderer;
class Mesh;
namespace Orvane
{
class GameObject;
class Material;
}

// A placed tree, in normalized terrain space (x, z across the terrain, y over its height).
struct TreeInstance
{
    DECLARE_SERIALIZE_NO_PPTR(TreeInstance)
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    float widthScale = 1.0f;
    float heightScale = 1.0f;
    float rotation = 0.0f;
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    ColorRGBA32 lightmapColor = ColorRGBA32(255, 255, 255, 255);
    int index = 0;
    // Scratch for the tree renderer; not stored.
    float temporaryDistance = 0.0f;
};

struct TreePrototype
{
    DECLARE_SERIALIZE(TreePrototype)
    PPtr<Orvane::GameObject> prefab;
    float bendFactor = 1.0f;
};

class TreeDatabase
{
public:
    // A tree prototype made ready for drawing. It owns its material copies and destroys them.
    class Prototype
    {
    public:
        enum Kind
        {
            kNotUsable = 0,
            kMeshTree = 1,
            kLODGroupTree = 2
        };
        Prototype() = default;
        ~Prototype();
        Prototype(const Prototype&) = delete;
        Prototype& operator=(const Prototype&) = delete;

        void Set(const PPtr<Orvane::GameObject>& prefab, float bendFactor, bool ignorePrefabScale);
        // False when the material's shader has no billboard dependency (the imposter then keeps
        // the material's own shader).
        bool SetMaterial(int slot, Orvane::Material* material);
        void Cleanup();
        void GetTreeInstanceMatrix(Matrix4x4f& out, const Vector3f& worldPosition,
                                   const TreeInstance& instance) const;

        PPtr<Orvane::GameObject> prefab;
        int kind = kNotUsable;
        PPtr<LODGroup> lodGroup;
        PPtr<BillboardRenderer> billboardRenderer;
        PPtr<Mesh> mesh;
        AABB bounds = AABB::zero;
        Vector3f scale = Vector3f(1.0f, 1.0f, 1.0f);
        std::vector<float> inverseAlphaCutoff;
        std::vector<Orvane::Material*> materials;
        std::vector<ColorRGBAf> originalMaterialColors;
        std::vector<Orvane::Material*> imposterMaterials;
        float treeHeight = 0.0f;
        float treeVisibleHeight = 0.0f;
        float treeWidth = 0.0f;
        float treeAspectRatio = 0.0f;
        float bendFactor = 0.0f;

    private:
        bool CheckMaterialsNotNull(const Renderer& renderer, const char* name) const;
    };

    explicit TreeDatabase(TerrainData& owner) : m_SourceData(owner) {}
    ~TreeDatabase();
    TreeDatabase(const TreeDatabase&) = delete;
    TreeDatabase& operator=(const TreeDatabase&) = delete;

    void RefreshPrototypes();
    void SetTreePrototypes(const dynamic_array<TreePrototype>& prototypes);
    void RemoveTreePrototype(int index);
    bool AddTree(const TreeInstance& tree);
    int RemoveTrees(const Vector2f& position, float radius, int prototypeIndex);
    // Callers change only scales, rotation or colours; the script entry refuses the rest.
    void SetTree(int index, const TreeInstance& tree);
    void UpdateTreeInstances();
    void RecalculateTreePositions();
    void ValidateTrees();
    bool NeedUpgradeScaledPrototypes() const;
    void MainThreadCleanup();

    const std::vector<std::unique_ptr<Prototype>>& GetPrototypes() const { return m_Prototypes; }
    TerrainData& GetTerrainData() const { return m_SourceData; }
    dynamic_array<TreePrototype>& GetTreePrototypes() { return m_TreePrototypes; }
    const dynamic_array<TreePrototype>& GetTreePrototypes() const { return m_TreePrototypes; }
    dynamic_array<TreeInstance>& GetInstances() { return m_Instances; }
    const dynamic_array<TreeInstance>& GetInstances() const { return m_Instances; }
    // Set when the data was stored before prototypes applied the prefab's scale.
    bool GetIgnorePrefabScale() const { return m_IgnorePrefabScale; }
    void SetIgnorePrefabScale(bool ignore) { m_IgnorePrefabScale = ignore; }

    // The two stored fields, written inside the detail database's record.
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);

private:
    TerrainData& m_SourceData;
    dynamic_array<TreePrototype> m_TreePrototypes = dynamic_array<TreePrototype>(kMemTerrain);
    dynamic_array<TreeInstance> m_Instances = dynamic_array<TreeInstance>(kMemTerrain);
    std::vector<std::unique_ptr<Prototype>> m_Prototypes;
    bool m_IgnorePrefabScale = false;
};

template<class TransferFunction>
void TreeInstance::Transfer(TransferFunction& transfer)
{
    TRANSFER(position);
    TRANSFER(widthScale);
    TRANSFER(heightScale);
    TRANSFER(rotation);
    TRANSFER(color);
    TRANSFER(lightmapColor);
    TRANSFER(index);
}

template<class TransferFunction>
void TreePrototype::Transfer(TransferFunction& transfer)
{
    TRANSFER(prefab);
    TRANSFER(bendFactor);
}

template<class TransferFunction>
void TreeDatabase::TransferFields(TransferFunction& transfer)
{
    transfer.Transfer(m_Instances, "m_TreeInstances");
    transfer.Transfer(m_TreePrototypes, "m_TreePrototypes");
}

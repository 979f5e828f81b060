#pragma once
// TreeDatabase: the trees of a terrain asset, their prototypes (prefabs that may be placed) and
// every placed instance. So far it keeps what the asset stores, so a file reads and writes back
// unchanged; the prepared prototypes and the editing operations come with the tree renderer.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/dynamic_array.h"

class TerrainData;
namespace Orvane
{
class GameObject;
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
    explicit TreeDatabase(TerrainData& owner) : m_SourceData(owner) {}

    TerrainData& GetTerrainData() const { return m_SourceData; }
    dynamic_array<TreePrototype>& GetTreePrototypes() { return m_TreePrototypes; }
    const dynamic_array<TreePrototype>& GetTreePrototypes() const { return m_TreePrototypes; }
    dynamic_array<TreeInstance>& GetInstances() { return m_Instances; }
    const dynamic_array<TreeInstance>& GetInstances() const { return m_Instances; }
    // Set when the data was stored before prototypes applied the prefab's scale.
    bool NeedUpgradeScaledPrototypes() const { return m_IgnorePrefabScale; }
    void SetIgnorePrefabScale(bool ignore) { m_IgnorePrefabScale = ignore; }

    // The two stored fields, written inside the detail database's record.
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);

private:
    TerrainData& m_SourceData;
    dynamic_array<TreePrototype> m_TreePrototypes = dynamic_array<TreePrototype>(kMemTerrain);
    dynamic_array<TreeInstance> m_Instances = dynamic_array<TreeInstance>(kMemTerrain);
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

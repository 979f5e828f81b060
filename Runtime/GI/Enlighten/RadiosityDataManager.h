#pragma once
// The loaded GI data of every system and probe set, by radiosity hash. A newly loaded hash is
// pending until AppendPending publishes it; a purge drops what the scenes no longer name.
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/SortedHashArray.h"
#include "Runtime/Utilities/Hash128.h"

#include <map>
#include <string>

namespace Enlighten
{
struct AlbedoBuffer;
struct EmissiveBuffer;
struct DynamicMaterialWorkspace;
} // namespace Enlighten

struct SystemCoreData
{
    Enlighten::InputWorkspace* inputWorkspace = nullptr;
    Enlighten::PrecomputedVisibilityData* visibilityData = nullptr;
    Enlighten::RadSystemCore* radSystemCore = nullptr;
    Enlighten::ClusterAlbedoWorkspaceMaterialData* materialData = nullptr;
    Geo::GeoRGBXTexture* albedoTexture = nullptr;
    ChartMask* chartMask = nullptr;
    // Built on first use.
    uint8_t* albedoTextureData = nullptr;
    uint8_t* emissiveTextureData = nullptr;
    Enlighten::DynamicMaterialWorkspace* dynamicMaterialWorkspace = nullptr;
    Enlighten::AlbedoBuffer* albedoBuffer = nullptr;
    Enlighten::EmissiveBuffer* emissiveBuffer = nullptr;

    uint8_t* GetAlbedoTextureData();
    uint8_t* GetEmissiveTextureData();
    Enlighten::AlbedoBuffer* GetAlbedoBuffer();
    Enlighten::EmissiveBuffer* GetEmissiveBuffer();
    Enlighten::DynamicMaterialWorkspace* GetDynamicMaterialWorkspace();
    const uint8_t* GetAlbedoTextureData() const { return albedoTextureData; }
    const uint8_t* GetEmissiveTextureData() const { return emissiveTextureData; }
    const Enlighten::AlbedoBuffer* GetAlbedoBuffer() const { return albedoBuffer; }
    const Enlighten::EmissiveBuffer* GetEmissiveBuffer() const { return emissiveBuffer; }
    const Enlighten::DynamicMaterialWorkspace* GetDynamicMaterialWorkspace() const { return dynamicMaterialWorkspace; }
    bool GetAlbedoSize(int& width, int& height) const;
    // Needs the radiosity core, the material data and the input workspace; true when all five
    // runtime buffers exist.
    bool AllocateTextureData();
    void ReleaseTextureData();
    void ReleaseData();

private:
    void BuildTextureDataOnFirstUse();
};

struct ProbeSetData
{
    Enlighten::RadProbeSetCore* radProbeSetCore = nullptr;
    ProbeSetPositions* probeSetPositions = nullptr;
    void ReleaseData();
};

class RadiosityDataManager
{
public:
    using HashArray = gi::SortedHashArray<Hash128>;

    RadiosityDataManager() = default;
    ~RadiosityDataManager();
    RadiosityDataManager(const RadiosityDataManager&) = delete;
    RadiosityDataManager& operator=(const RadiosityDataManager&) = delete;

    bool AddInputWorkspace(const std::string& folder, const Hash128& hash);
    bool AddVisibilityData(const std::string& folder, const Hash128& hash);
    bool AddAlbedoData(const std::string& folder, const Hash128& hash);
    // "rsc", then "rgb" and "ecm": a system missing either of those is dropped whole; one
    // that has all three is pending.
    bool AddRadiosityData(const std::string& folder, const Hash128& hash);
    bool AddProbeSetData(const std::string& folder, const Hash128& hash);

    void RemoveSystemCoreData(const Hash128& hash);
    void RemoveProbeSetData(const Hash128& hash);
    void AppendPending();
    void PurgeSystems(HashArray& keep);
    void PurgeProbeSets(HashArray& keep);

    SystemCoreData* GetSystemData(const Hash128& hash);
    const SystemCoreData* GetSystemData(const Hash128& hash) const;
    ProbeSetData* GetProbeSetData(const Hash128& hash);
    void ReleaseTextureData();

    HashArray& GetSystemHashes() { return m_SystemHashes; }
    HashArray& GetPendingSystemHashes() { return m_PendingSystemHashes; }
    HashArray& GetProbeSetHashes() { return m_ProbeSetHashes; }
    HashArray& GetPendingProbeSetHashes() { return m_PendingProbeSetHashes; }
    size_t GetSystemDataCount() const { return m_SystemCoreData.size(); }
    size_t GetProbeSetDataCount() const { return m_ProbeSetData.size(); }

private:
    template<class T>
    bool AddSystemKind(const std::string& folder, const Hash128& hash, T* SystemCoreData::*member);

    HashArray m_SystemHashes;
    HashArray m_PendingSystemHashes;
    std::map<Hash128, SystemCoreData> m_SystemCoreData;
    HashArray m_ProbeSetHashes;
    HashArray m_PendingProbeSetHashes;
    std::map<Hash128, ProbeSetData> m_ProbeSetData;
};

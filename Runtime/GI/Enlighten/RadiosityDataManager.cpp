/*
 * Keeps the loaded GI data of systems and probe sets by hash and owns it until it is removed,
 * purged or the manager is destroyed. The Add methods read files into map entries, and a completed
 * system or probe set has its hash put on a pending list. AppendPending moves those hashes to the
 * main lists, which the Purge methods compare with the hashes to keep. Each system entry also
 * holds runtime buffers that its getters build on first use and that can be dropped without
 * touching the loaded data.
 */
#include "Runtime/GI/Enlighten/RadiosityDataManager.h"

#include "Platform/GI/KitBuffers.h"
#include "Runtime/GI/Enlighten/ProbeSetPositions.h"

#include <cstring>

namespace
{
// Selects the "neo" file kinds.
constexpr int kGIDataSolverType = -1;

// A size of 0 gives null rather than an empty block.
template<class T>
void* AllocateGIBuffer(size_t size)
{
    return size == 0 ? nullptr : Geo::AlignedMalloc(size, 16, "GI runtime buffer");
}

// Takes the pointer by reference to null it: a repeated release then finds nothing to free, and
// BuildTextureDataOnFirstUse sees that the buffer is gone.
template<class T>
void FreeGIBuffer(T*& pointer)
{
    Geo::AlignedFree(pointer);
    pointer = nullptr;
}
} // namespace

// ---- SystemCoreData ----

bool SystemCoreData::GetAlbedoSize(int& width, int& height) const
{
    // Without a core the outputs are left untouched, so callers must look at the result.
    if (radSystemCore == nullptr)
        return false;
    Enlighten::GetTextureSize(radSystemCore, width, height);
    return true;
}

bool SystemCoreData::AllocateTextureData()
{
    // The workspace is sized from the materials, the two buffers from the input workspace and the
    // textures from the core, so all three must be loaded first.
    if (radSystemCore == nullptr || materialData == nullptr || inputWorkspace == nullptr)
        return false;
    // Frees earlier buffers, so pointers obtained from the getters before this call go stale.
    ReleaseTextureData();
    dynamicMaterialWorkspace = Enlighten::CreateDynamicMaterialWorkspace(
        materialData, AllocateGIBuffer<void>(Enlighten::CalcDynamicMaterialWorkspaceSize(materialData)));
    albedoBuffer = Enlighten::CreateAlbedoBuffer(
        inputWorkspace, AllocateGIBuffer<void>(Enlighten::CalcAlbedoBufferSize(inputWorkspace)));
    emissiveBuffer = Enlighten::CreateEmissiveBuffer(
        inputWorkspace, AllocateGIBuffer<void>(Enlighten::CalcEmissiveBufferSize(inputWorkspace)));
    int width = 0, height = 0;
    Enlighten::GetTextureSize(radSystemCore, width, height);
    // A size outside the limits leaves both textures null and the result false. Otherwise they
    // take 4 bytes a texel: 512 × 256 gives 524288 bytes.
    if (width > 0 && height > 0 && width <= Geo::kMaxTextureSide && height <= Geo::kMaxTextureSide)
    {
        const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4u;
        albedoTextureData = static_cast<uint8_t*>(Geo::AlignedMalloc(bytes, 16, "GI albedo texture"));
        emissiveTextureData = static_cast<uint8_t*>(Geo::AlignedMalloc(bytes, 16, "GI emissive texture"));
        // Fresh memory holds arbitrary bytes; clearing it makes the texture start as zeros.
        if (albedoTextureData != nullptr)
            std::memset(albedoTextureData, 0, bytes);
        if (emissiveTextureData != nullptr)
            std::memset(emissiveTextureData, 0, bytes);
    }
    // False can mean a partial build: the pieces that succeeded stay in place for their getters
    // until ReleaseTextureData.
    return dynamicMaterialWorkspace != nullptr && albedoBuffer != nullptr && emissiveBuffer != nullptr &&
           albedoTextureData != nullptr && emissiveTextureData != nullptr;
}

// The getters build the runtime buffers once. A piece the kit could not build (a system without
// materials has no dynamic material workspace) stays null: building again would free the buffers
// an earlier getter already handed out.
void SystemCoreData::BuildTextureDataOnFirstUse()
{
    // One piece being present is enough to skip the build. If all are null, as when the core was
    // not yet loaded, the next getter tries again.
    if (albedoTextureData == nullptr && emissiveTextureData == nullptr && dynamicMaterialWorkspace == nullptr &&
        albedoBuffer == nullptr && emissiveBuffer == nullptr)
        AllocateTextureData();
}

uint8_t* SystemCoreData::GetAlbedoTextureData()
{
    // May return null, and the pointer lasts only until the texture data is released or allocated
    // again.
    BuildTextureDataOnFirstUse();
    return albedoTextureData;
}

uint8_t* SystemCoreData::GetEmissiveTextureData()
{
    BuildTextureDataOnFirstUse();
    return emissiveTextureData;
}

Enlighten::AlbedoBuffer* SystemCoreData::GetAlbedoBuffer()
{
    BuildTextureDataOnFirstUse();
    return albedoBuffer;
}

Enlighten::EmissiveBuffer* SystemCoreData::GetEmissiveBuffer()
{
    BuildTextureDataOnFirstUse();
    return emissiveBuffer;
}

Enlighten::DynamicMaterialWorkspace* SystemCoreData::GetDynamicMaterialWorkspace()
{
    BuildTextureDataOnFirstUse();
    return dynamicMaterialWorkspace;
}

void SystemCoreData::ReleaseTextureData()
{
    FreeGIBuffer(albedoTextureData);
    FreeGIBuffer(emissiveTextureData);
    FreeGIBuffer(dynamicMaterialWorkspace);
    FreeGIBuffer(albedoBuffer);
    FreeGIBuffer(emissiveBuffer);
}

void SystemCoreData::ReleaseData()
{
    ReleaseHashedData(inputWorkspace);
    ReleaseHashedData(visibilityData);
    ReleaseHashedData(radSystemCore);
    ReleaseHashedData(materialData);
    ReleaseHashedData(albedoTexture);
    ReleaseHashedData(chartMask);
    // Nulled because the release functions take the pointer by value and leave these members
    // dangling.
    inputWorkspace = nullptr;
    visibilityData = nullptr;
    radSystemCore = nullptr;
    materialData = nullptr;
    albedoTexture = nullptr;
    chartMask = nullptr;
    ReleaseTextureData();
}

void ProbeSetData::ReleaseData()
{
    ReleaseHashedData(radProbeSetCore);
    ReleaseHashedData(probeSetPositions);
    radProbeSetCore = nullptr;
    probeSetPositions = nullptr;
}

// ---- RadiosityDataManager ----

RadiosityDataManager::~RadiosityDataManager()
{
    for (auto& entry : m_SystemCoreData)
        entry.second.ReleaseData();
    for (auto& entry : m_ProbeSetData)
        entry.second.ReleaseData();
}

template<class T>
bool RadiosityDataManager::AddSystemKind(const std::string& folder, const Hash128& hash, T* SystemCoreData::*member)
{
    // Read into a local first, so a failed load leaves the object already held under this hash in
    // place.
    T* data = nullptr;
    if (!ReadHashedData(&data, folder, hash, kGIDataSolverType, false) || data == nullptr)
        return false;
    // Creates the entry if this is the first kind loaded for the hash; other kinds join the same
    // entry in later calls.
    SystemCoreData& entry = m_SystemCoreData[hash];
    // Loading a kind again replaces the old object, which has to be freed before its pointer is
    // overwritten.
    ReleaseHashedData(entry.*member);
    entry.*member = data;
    return true;
}

bool RadiosityDataManager::AddInputWorkspace(const std::string& folder, const Hash128& hash)
{
    return AddSystemKind(folder, hash, &SystemCoreData::inputWorkspace);
}

bool RadiosityDataManager::AddVisibilityData(const std::string& folder, const Hash128& hash)
{
    return AddSystemKind(folder, hash, &SystemCoreData::visibilityData);
}

bool RadiosityDataManager::AddAlbedoData(const std::string& folder, const Hash128& hash)
{
    // Fills materialData; the albedo texture comes in with AddRadiosityData.
    return AddSystemKind(folder, hash, &SystemCoreData::materialData);
}

bool RadiosityDataManager::AddRadiosityData(const std::string& folder, const Hash128& hash)
{
    // If the core fails to load, the entry is left as it was.
    if (!AddSystemKind(folder, hash, &SystemCoreData::radSystemCore))
        return false;
    if (!AddSystemKind(folder, hash, &SystemCoreData::albedoTexture) ||
        !AddSystemKind(folder, hash, &SystemCoreData::chartMask))
    {
        // A core without its albedo texture or chart mask is not kept. The whole entry goes,
        // including an input workspace, visibility or material data added earlier for this hash.
        RemoveSystemCoreData(hash);
        return false;
    }
    // Queued only once all three kinds are in, so a listed hash had its core, texture and mask
    // loaded.
    m_PendingSystemHashes.push_back(hash);
    return true;
}

bool RadiosityDataManager::AddProbeSetData(const std::string& folder, const Hash128& hash)
{
    Enlighten::RadProbeSetCore* core = nullptr;
    if (!ReadHashedData(&core, folder, hash, kGIDataSolverType, false) || core == nullptr)
        return false;
    ProbeSetData& entry = m_ProbeSetData[hash];
    ReleaseHashedData(entry.radProbeSetCore);
    entry.radProbeSetCore = core;
    ProbeSetPositions* positions = nullptr;
    if (!ReadHashedData(&positions, folder, hash, kGIDataSolverType, false) || positions == nullptr)
    {
        // Frees the core stored just above and erases the entry, so the reference to it must not
        // be used after this call.
        RemoveProbeSetData(hash);
        return false;
    }
    ReleaseHashedData(entry.probeSetPositions);
    entry.probeSetPositions = positions;
    m_PendingProbeSetHashes.push_back(hash);
    return true;
}

void RadiosityDataManager::RemoveSystemCoreData(const Hash128& hash)
{
    const auto found = m_SystemCoreData.find(hash);
    if (found != m_SystemCoreData.end())
    {
        // The objects are freed before the erase, while their pointers can still be reached.
        found->second.ReleaseData();
        m_SystemCoreData.erase(found);
    }
    // The hash may be on either list, depending on whether AppendPending has run since it was
    // added.
    m_SystemHashes.remove(hash);
    m_PendingSystemHashes.remove(hash);
}

void RadiosityDataManager::RemoveProbeSetData(const Hash128& hash)
{
    const auto found = m_ProbeSetData.find(hash);
    if (found != m_ProbeSetData.end())
    {
        found->second.ReleaseData();
        m_ProbeSetData.erase(found);
    }
    m_ProbeSetHashes.remove(hash);
    m_PendingProbeSetHashes.remove(hash);
}

void RadiosityDataManager::AppendPending()
{
    // With A and B listed and C pending, the main list becomes A, B, C and the pending list is
    // emptied.
    for (const Hash128& hash : m_PendingSystemHashes)
        m_SystemHashes.push_back(hash);
    for (const Hash128& hash : m_PendingProbeSetHashes)
        m_ProbeSetHashes.push_back(hash);
    m_PendingSystemHashes.clear();
    m_PendingProbeSetHashes.clear();
}

void RadiosityDataManager::PurgeSystems(HashArray& keep)
{
    gi::JobArray<Hash128, Hash128> changes;
    // Only the main list is compared, so hashes still pending are not purged.
    if (gi::CompareHashes(m_SystemHashes, keep, changes) == 0)
        return;
    // Walks the separate list of changes, because RemoveSystemCoreData takes hashes out of
    // m_SystemHashes during the loop.
    for (const Hash128& hash : changes.removed)
        RemoveSystemCoreData(hash);
}

void RadiosityDataManager::PurgeProbeSets(HashArray& keep)
{
    gi::JobArray<Hash128, Hash128> changes;
    if (gi::CompareHashes(m_ProbeSetHashes, keep, changes) == 0)
        return;
    for (const Hash128& hash : changes.removed)
        RemoveProbeSetData(hash);
}

SystemCoreData* RadiosityDataManager::GetSystemData(const Hash128& hash)
{
    const auto found = m_SystemCoreData.find(hash);
    // An unknown hash gives null and creates no entry. The pointer must not be used once the entry
    // is removed.
    return found != m_SystemCoreData.end() ? &found->second : nullptr;
}

const SystemCoreData* RadiosityDataManager::GetSystemData(const Hash128& hash) const
{
    const auto found = m_SystemCoreData.find(hash);
    return found != m_SystemCoreData.end() ? &found->second : nullptr;
}

ProbeSetData* RadiosityDataManager::GetProbeSetData(const Hash128& hash)
{
    const auto found = m_ProbeSetData.find(hash);
    return found != m_ProbeSetData.end() ? &found->second : nullptr;
}

void RadiosityDataManager::ReleaseTextureData()
{
    // Drops only the runtime buffers; the loaded data stays, so the next getter can build them
    // again.
    for (auto& entry : m_SystemCoreData)
        entry.second.ReleaseTextureData();
}

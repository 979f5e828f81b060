/*
 * Keeps the kit's systems, probe sets and output textures matched to the loaded scenes and drives
 * one solve per frame. A sync loads the data the scenes name, compares it by hash with what the
 * kit holds and queues the removals and additions. Update then passes on materials, environment,
 * lights and settings, ticks the kit and applies the atlas textures it wrote. The kit runs queued
 * commands later and reads memory owned here, so commands are flushed before that memory is freed,
 * moved or rewritten. Replacing the update manager removes everything from the kit and adds it
 * again from data kept here.
 */
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"

#include "Platform/GI/Materials.h"
#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GI/Enlighten/AtlasedSystem.h"
#include "Runtime/GI/Enlighten/DynamicOutputTextures.h"
#include "Runtime/GI/Enlighten/EnlightenModule.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/ProbeSetPositions.h"
#include "Runtime/GI/GIUtils.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/SceneManager/OrvaneScene.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
EnlightenRuntimeManager* s_EnlightenRuntimeManager = nullptr;
// Must outlive the manager, as the kit allocates and frees through it; CleanupClass deletes it
// last.
Geo::AnsiAllocator* s_GIKitAllocator = nullptr;

// Synchronous mode solves until no system wants another solve: one published tick, as every
// counter is set to 1; the bound only guards against a kit that never settles.
constexpr int kMaxSynchronousUpdates = 8;

void LogGIError(const std::string& text)
{
    ErrorString(text.c_str());
}

void LogGIWarning(const std::string& text)
{
    WarningString(text.c_str());
}
} // namespace

// Copies the 16 bytes unchanged, as Hash128ToGuid does in the other direction, so a value survives
// the round trip and either form can serve as the key.
Hash128 GuidToHash128(const Geo::GeoGuid& guid)
{
    Hash128 hash;
    std::memcpy(hash.hashData.u8, &guid, sizeof(guid));
    return hash;
}

Geo::GeoGuid Hash128ToGuid(const Hash128& hash)
{
    Geo::GeoGuid guid;
    std::memcpy(&guid, hash.hashData.u8, sizeof(guid));
    return guid;
}

// ---- Class life ----

EnlightenRuntimeManager::EnlightenRuntimeManager() : m_ProcessorCount(systeminfo::GetProcessorCount())
{
    if (m_ProcessorCount < 1)
        m_ProcessorCount = 1;
}

EnlightenRuntimeManager::~EnlightenRuntimeManager()
{
    // The light probes hold a pointer to m_PendingCoefficients, a member about to go, so it is
    // withdrawn first.
    if (const LightmapSettings* settings = GetLightmapSettingsPtr())
        if (LightProbes* probes = settings->GetLightProbes())
            probes->SetRealtimeCoefficients(nullptr);
    // Clear needs a working update manager to carry out the removals, so the manager is stopped
    // and released only afterwards.
    Clear();
    if (m_UpdateManager != nullptr)
    {
        m_UpdateManager->FlushCommands();
        m_UpdateManager->StopWorking();
        m_UpdateManager->Release();
        m_UpdateManager = nullptr;
    }
    m_EnvironmentData.clear();
    delete m_FalloffTable;
    m_FalloffTable = nullptr;
}

void EnlightenRuntimeManager::InitializeClass()
{
    // Module set-up may run more than once; the one manager stays.
    if (s_EnlightenRuntimeManager != nullptr)
        return;
    s_GIKitAllocator = new Geo::AnsiAllocator();
    // Set before the manager is made, so that whatever the kit allocates for it comes from this
    // allocator.
    Geo::SetMemoryAllocator(s_GIKitAllocator);
    s_EnlightenRuntimeManager = new EnlightenRuntimeManager();
    SetIEnlighten(s_EnlightenRuntimeManager);
    gPlayerLoopCallbacks.UpdateEnlightenRuntimeManager = &UpdateEnlightenRuntimeManager;
}

void EnlightenRuntimeManager::CleanupClass()
{
    // The callback and the interface are withdrawn only if they are still ours; another
    // registration made since then is left in place.
    if (gPlayerLoopCallbacks.UpdateEnlightenRuntimeManager == &UpdateEnlightenRuntimeManager)
        gPlayerLoopCallbacks.UpdateEnlightenRuntimeManager = nullptr;
    if (GetIEnlighten() == s_EnlightenRuntimeManager)
        SetIEnlighten(nullptr);
    // The manager goes before the allocator is unset and deleted, because its destructor still
    // makes the kit free memory.
    delete s_EnlightenRuntimeManager;
    s_EnlightenRuntimeManager = nullptr;
    Geo::SetMemoryAllocator(nullptr);
    delete s_GIKitAllocator;
    s_GIKitAllocator = nullptr;
}

bool EnlightenRuntimeManager::IsAvailable()
{
    return s_EnlightenRuntimeManager != nullptr;
}

EnlightenRuntimeManager& EnlightenRuntimeManager::Get()
{
    // There must be a manager: ask IsAvailable first, since no instance is created on demand.
    return *s_EnlightenRuntimeManager;
}

void EnlightenRuntimeManager::SetInstanceForTests(EnlightenRuntimeManager* manager)
{
    // Only swaps the pointer. The previous manager is not deleted and the new one is not owned
    // through this call.
    s_EnlightenRuntimeManager = manager;
}

void UpdateEnlightenRuntimeManager()
{
    if (EnlightenRuntimeManager::IsAvailable())
        EnlightenRuntimeManager::Get().Update();
}

namespace
{
void RegisterModuleClasses_GI(ClassRegistrationContext&) {}
void RegisterModuleICalls_GI() {}
} // namespace

void RegisterModule_GI()
{
    // Only the last two callbacks do work here; the class and script-call registrations are empty
    // but still handed over.
    ModuleManager::Get().RegisterModule(&RegisterModuleClasses_GI, &RegisterModuleICalls_GI,
                                        &EnlightenRuntimeManager::InitializeClass,
                                        &EnlightenRuntimeManager::CleanupClass);
}

// ---- Scheduling (the material and environment stages consume these) ----

void EnlightenRuntimeManager::FastUpdateEmissive(const Renderer& renderer, const ColorRGBAf& color)
{
    // Drops the result of the overload by id, so a caller that must know whether the colour was
    // taken should use that one.
    FastUpdateEmissive(renderer.GetInstanceID(), color);
}

void EnlightenRuntimeManager::ScheduleMaterialUpdate(const Renderer& renderer)
{
    ScheduleMaterialUpdate(renderer.GetInstanceID());
}

bool EnlightenRuntimeManager::ScheduleMaterialUpdate(int instanceID)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return false;
    // The zero hash means that the mapping knows no system for this object.
    const Hash128 inputSystem = settings->GetEnlightenSceneMapping().GetInputSystemHash(instanceID);
    if (inputSystem == Hash128())
        return false;
    const Geo::GeoGuid guid = Hash128ToGuid(inputSystem);
    // Only a loaded system can be rendered. One that loads later is scheduled by
    // IssueSystemUpdates when it is added.
    if (m_RuntimeSystems.count(guid) == 0)
        return false;
    m_ScheduledMaterialUpdates.insert(guid);
    return true;
}

// Turns a rectangle in normalised terrain coordinates into a half-open range of chunks that it
// touches. With nx = 4, x = 0.3 and width = 0.3 the edges are at 1.2 and 2.4 chunks, which gives
// x0 = 1 and x1 = 3, so columns 1 and 2. An edge lying exactly on a chunk border does not pull in
// the next chunk.
bool EnlightenRuntimeManager::TerrainChunkRange(int nx, int ny, const Rectf& rect, ChunkRange& range)
{
    // The plain formula would still schedule a column for an empty or NaN rectangle.
    if (nx <= 0 || ny <= 0 || !std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width) ||
        !std::isfinite(rect.height) || !(rect.width > 0.0f) || !(rect.height > 0.0f))
        return false;
    // Clamped while still a double, because converting a huge value straight to int would be
    // undefined.
    const auto clampTo = [](double value, int limit)
    { return static_cast<int>(std::min<double>(std::max<double>(value, 0.0), limit)); };
    const double stepX = 1.0 / nx;
    const double stepY = 1.0 / ny;
    range.x0 = clampTo(std::floor(rect.x / stepX), nx);
    range.x1 = clampTo(std::ceil((static_cast<double>(rect.x) + rect.width) / stepX), nx);
    range.y0 = clampTo(std::floor(rect.y / stepY), ny);
    range.y1 = clampTo(std::ceil((static_cast<double>(rect.y) + rect.height) / stepY), ny);
    // A rectangle wholly outside the terrain is clamped to an empty range, for example 4 to 4, and
    // reported as false.
    return range.x0 < range.x1 && range.y0 < range.y1;
}

void EnlightenRuntimeManager::ScheduleTerrainMaterialUpdate(const Terrain& terrain, const Rectf& rect)
{
    ScheduleTerrainMaterialUpdate(terrain.GetInstanceID(), rect);
}

// Schedules the systems of the chunks under the rectangle and returns how many it scheduled. A
// chunk that was already scheduled is counted again.
int EnlightenRuntimeManager::ScheduleTerrainMaterialUpdate(int terrainInstanceID, const Rectf& rect)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return 0;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    int firstSystem = -1;
    int nx = 0;
    int ny = 0;
    // A terrain without chunk information is treated like a renderer with a single system, and the
    // rectangle is ignored.
    if (!mapping.GetTerrainMainChunkSystemId(firstSystem, terrainInstanceID, &nx, &ny))
        return ScheduleMaterialUpdate(terrainInstanceID) ? 1 : 0;
    ChunkRange range;
    if (!TerrainChunkRange(nx, ny, rect, range))
        return 0;
    int scheduled = 0;
    for (int row = range.y0; row < range.y1; ++row)
    {
        for (int column = range.x0; column < range.x1; ++column)
        {
            // Chunk systems have consecutive ids, row by row. With a first id of 10 and nx = 4,
            // column 1 of row 2 is system 10 + 1 + 8 = 19.
            const int systemId = firstSystem + column + row * nx;
            if (systemId < 0 || systemId >= mapping.GetNumSystems())
                continue;
            const Geo::GeoGuid guid =
                Hash128ToGuid(mapping.GetSystems()[static_cast<size_t>(systemId)].inputSystemHash);
            if (m_RuntimeSystems.count(guid) == 0)
                continue;
            m_ScheduledMaterialUpdates.insert(guid);
            ++scheduled;
        }
    }
    return scheduled;
}

void EnlightenRuntimeManager::SetSynchronousMode(bool synchronous)
{
    // A synchronous solve leaves every system and probe set with no update pending. Back in the
    // normal mode they are solved every tick again; left at none, no later light, material or
    // emission change would reach the output.
    if (m_SynchronousMode && !synchronous && m_UpdateManager != nullptr)
        m_UpdateManager->EnqueueSetAllUpdateCounters(-1);
    m_SynchronousMode = synchronous;
}

void EnlightenRuntimeManager::ScheduleEnvironmentUpdate()
{
    // The environment stage resends whenever the hash it last sent is stale.
    m_EnvironmentHash = Hash128();
}

void EnlightenRuntimeManager::UpdateAllMaterials()
{
    for (const auto& entry : m_RuntimeSystems)
        m_ScheduledMaterialUpdates.insert(entry.first);
}

// ---- Syncing with the scenes ----

const EnlightenRuntimeManager::ProbeSetIndexMap* EnlightenRuntimeManager::GetProbeSetIndexMap() const
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    // Null settings or probes give a null map, which AllocateAndEnqueProbeSet treats as no place
    // for any probe set.
    const LightProbes* probes = settings != nullptr ? settings->GetLightProbes() : nullptr;
    return probes != nullptr ? &probes->GetPendingProbeSets() : nullptr;
}

void EnlightenRuntimeManager::SyncRuntimeData(int sceneHandle)
{
    OrvaneScene* scene = GetSceneManager().GetScene(sceneHandle);
    if (scene == nullptr)
        return;
    std::string scenePath = scene->GetPath();
    // A scene in the build list takes its path from the build settings when those exist.
    if (scene->GetBuildIndex() != -1)
        if (const BuildSettings* build = GetBuildSettingsPtr())
            scenePath = build->GetScenePathName(scene->GetBuildIndex());
    const std::string folder = AppendPathName(DeleteLastPathNameComponent(scenePath), "GI");
    const std::string name = DeletePathNameExtension(GetLastPathNameComponent(scenePath));
    SyncRuntimeData(AppendPathName(folder, name).c_str());
}

// Brings the runtime in line with the current lightmap settings. The order matters: load the
// wanted data, give the probes their storage, make sure of an update manager, repair the kit's
// state, and only then purge what nothing wants. With no settings both wanted lists stay empty and
// everything is unloaded.
void EnlightenRuntimeManager::SyncRuntimeData(const char* dataPath)
{
    const std::string folder = dataPath != nullptr ? dataPath : "";
    if (m_UpdateManager != nullptr)
        m_UpdateManager->FlushCommands();
    LightmapSettings* settings = GetLightmapSettingsPtr();
    HashArray wantedSystems;
    if (settings != nullptr)
    {
        dynamic_array<Hash128> hashes;
        settings->GetEnlightenSceneMapping().GetRadiositySystemHashes(hashes);
        for (const Hash128& hash : hashes)
            wantedSystems.push_back(hash);
    }
    HashArray wantedProbeSets;
    LightProbes* probes = settings != nullptr ? settings->GetLightProbes() : nullptr;
    if (probes != nullptr)
    {
        for (const ProbeSetIndex& set : probes->GetData().m_ProbeSets)
            wantedProbeSets.push_back(set.m_Hash);
        probes->ApplyFromSceneLoad();
    }
    LoadSystemsData(folder, wantedSystems);
    LoadProbeSetsData(folder, wantedProbeSets);

    const int probeCount = probes != nullptr ? probes->GetData().GetNumProbes() : 0;
    // The size alone is not enough: two scenes with 100 probes each but different sets need the
    // same array with other offsets, so the sets themselves are compared too.
    if (static_cast<size_t>(probeCount) != m_PendingCoefficients.size() ||
        !(wantedProbeSets.GetCombinedHash() == m_LoadedProbeSets.GetCombinedHash()))
        ReallocatePendingCoefficients(probeCount);

    if (m_UpdateManager == nullptr)
        Prepare();
    // Removed systems leave the kit here, before the purge below can free the data they were built
    // from.
    RepairSystemState(wantedSystems, true);
    RepairProbeSetState(wantedProbeSets, true, GetProbeSetIndexMap());

    m_RadiosityDataManager.AppendPending();
    m_RadiosityDataManager.PurgeSystems(wantedSystems);
    m_RadiosityDataManager.PurgeProbeSets(wantedProbeSets);
    // Compares once more, now against what the data manager holds, so data that was already there
    // but not yet in the kit is added too.
    UpdateFromDataManager();

    // Passed on after any reallocation, so the probes point at the array the kit writes into.
    if (probes != nullptr)
        probes->SetRealtimeCoefficients(&m_PendingCoefficients);
    if (settings != nullptr && settings->GetGISettings().m_EnableRealtimeLightmaps)
    {
        // A fresh sync knows nothing of what changed in the scenes, so all materials and the
        // environment are sent again.
        UpdateAllMaterials();
        ScheduleEnvironmentUpdate();
    }
    // Comes last because it finds the textures through the systems that the repairs have just
    // added.
    PatchLightmapsOnLightmapSettings();
}

void EnlightenRuntimeManager::LoadSystemsData(const std::string& folder, HashArray& wanted)
{
    for (const Hash128& hash : wanted)
    {
        // Neither published nor pending: an entry exists only for a whole system.
        if (m_RadiosityDataManager.GetSystemData(hash) != nullptr)
            continue;
        // The parts are loaded in turn and the first failure stops the rest.
        const bool loaded = m_RadiosityDataManager.AddInputWorkspace(folder, hash) &&
                            m_RadiosityDataManager.AddVisibilityData(folder, hash) &&
                            m_RadiosityDataManager.AddRadiosityData(folder, hash) &&
                            m_RadiosityDataManager.AddAlbedoData(folder, hash);
        if (!loaded)
        {
            // Whatever loaded before the failure goes too, so a later sync tries again.
            m_RadiosityDataManager.RemoveSystemCoreData(hash);
            LogGIError(Format("Failed loading Enlighten system data for hash: 0x%s", Hash128ToString(hash).c_str()));
        }
    }
}

void EnlightenRuntimeManager::LoadProbeSetsData(const std::string& folder, HashArray& wanted)
{
    for (const Hash128& hash : wanted)
        if (m_RadiosityDataManager.GetProbeSetData(hash) == nullptr)
            m_RadiosityDataManager.AddProbeSetData(folder, hash);
}

// Gives the probes a zeroed array of the new size; a negative count is taken as 0. Probe sets in
// the kit hold its address, so they are removed first, with their data kept for adding them again.
void EnlightenRuntimeManager::ReallocatePendingCoefficients(int count)
{
    if (m_UpdateManager != nullptr)
    {
        m_UpdateManager->FlushCommands();
        // Probe sets write at offsets into the array: take them out of the kit before it moves;
        // the repair that follows adds each again at its new place.
        if (!m_LoadedProbeSets.empty())
        {
            HashArray none;
            RepairProbeSetState(none, false, nullptr);
            // A tick in flight may still be writing coefficients. Finishing it and flushing again
            // makes sure that nothing uses the old array when it is resized.
            m_UpdateManager->FinishTick();
            m_UpdateManager->FlushCommands();
        }
    }
    m_PendingCoefficients.resize_initialized(static_cast<size_t>(std::max(count, 0)));
    for (SphericalHarmonicsL1& entry : m_PendingCoefficients)
        std::fill(std::begin(entry.sh), std::end(entry.sh), 0.0f);
}

void EnlightenRuntimeManager::UpdateFromDataManager()
{
    if (m_UpdateManager == nullptr)
    {
        // Prepare calls back here once it has a manager. If creation fails it returns before doing
        // so, so the two cannot call each other endlessly.
        Prepare();
        return;
    }
    RepairSystemState(m_RadiosityDataManager.GetSystemHashes(), true);
    RepairProbeSetState(m_RadiosityDataManager.GetProbeSetHashes(), true, GetProbeSetIndexMap());
}

// Takes everything out of the kit by repairing towards empty lists. With removeData false the
// loaded data stays, which lets Prepare rebuild the same state in a new manager.
void EnlightenRuntimeManager::RemoveRuntimeSystemAndProbeState(bool removeData)
{
    HashArray none;
    RepairSystemState(none, removeData);
    HashArray noProbeSets;
    RepairProbeSetState(noProbeSets, removeData, nullptr);
}

// Makes the kit's systems match the wanted hashes. When nothing differs it returns without queuing
// a command, so it is cheap to call repeatedly. A system that could not be added stays out of
// m_LoadedSystems and is tried again by the next repair.
void EnlightenRuntimeManager::RepairSystemState(HashArray& wanted, bool removeData)
{
    gi::JobArray<Hash128, LoadedSystemData> changes;
    if (gi::CompareHashes(m_LoadedSystems, wanted, changes) == 0)
        return;
    IssueSystemUpdates(changes);
    if (!removeData)
        return;
    for (const LoadedSystemData& removed : changes.removed)
    {
        // The removal is only queued so far and the system still refers to this data, so the queue
        // must run before the data is freed.
        if (m_UpdateManager != nullptr)
            m_UpdateManager->FlushCommands();
        m_RadiosityDataManager.RemoveSystemCoreData(removed.hash);
    }
}

// The counterpart of RepairSystemState for probe sets. The index map is needed only for additions,
// so callers that just remove pass null.
void EnlightenRuntimeManager::RepairProbeSetState(HashArray& wanted, bool removeData, const ProbeSetIndexMap* indexMap)
{
    gi::JobArray<Hash128, LoadedProbeSetData> changes;
    if (gi::CompareHashes(m_LoadedProbeSets, wanted, changes) == 0)
        return;
    IssueProbeSetUpdates(changes, indexMap);
    if (!removeData)
        return;
    for (const LoadedProbeSetData& removed : changes.removed)
    {
        // As for systems, the queued removal must have run before the probe set's data goes.
        if (m_UpdateManager != nullptr)
            m_UpdateManager->FlushCommands();
        m_RadiosityDataManager.RemoveProbeSetData(removed.hash);
    }
}

void EnlightenRuntimeManager::IssueSystemUpdates(const gi::JobArray<Hash128, LoadedSystemData>& changes)
{
    bool changed = false;
    for (const LoadedSystemData& removed : changes.removed)
    {
        const Geo::GeoGuid guid = Hash128ToGuid(removed.guid);
        // Without a manager there is nothing to tell the kit, but the records below are still
        // cleaned up.
        if (m_UpdateManager != nullptr)
            m_UpdateManager->EnqueueRemoveSystem(guid, 0);
        m_SystemHashes.erase(guid);
        m_RuntimeSystems.erase(guid);
        // A guid left in either set would make a later Update work on a system that no longer
        // exists; in the pending set it would log a failed albedo update.
        m_ScheduledMaterialUpdates.erase(guid);
        m_PendingAlbedoUpdates.erase(guid);
        m_LoadedSystems.remove(removed.hash);
        changed = true;
    }
    for (const Hash128& hash : changes.added)
    {
        // With no manager nothing can be added. The hashes stay out of m_LoadedSystems, so the
        // repair made after a manager is created finds them again.
        if (m_UpdateManager == nullptr)
            break;
        const SystemCoreData* data = m_RadiosityDataManager.GetSystemData(hash);
        const std::string text = Hash128ToString(hash);
        if (data == nullptr || data->radSystemCore == nullptr)
        {
            LogGIWarning(Format("Error adding Enlighten system data: %s. RadiosityData is missing.", text.c_str()));
            continue;
        }
        // The core's first 16 bytes are the system's GUID.
        const Geo::GeoGuid guid = data->radSystemCore->header.systemId;
        std::string why;
        Enlighten::BaseSystem* system =
            m_UpdateManager->AllocateSystem(data->radSystemCore, data->inputWorkspace, data->visibilityData, 1, why);
        if (system == nullptr)
        {
            LogGIError(Format("Error adding Enlighten system %s: Failed to allocate system.", text.c_str()));
            continue;
        }
        auto* atlased = dynamic_cast<AtlasedSystem*>(system);
        if (!m_UpdateManager->EnqueueAddSystem(system))
        {
            m_UpdateManager->EnqueueRemoveSystem(guid, 0);
            LogGIError(Format("Error adding Enlighten system %s: Failed to add system to manager.", text.c_str()));
            continue;
        }
        // Addressed by guid and queued after the add, so the system is known by the time the
        // command runs. Every system is tied to the same environment guid, and the environment
        // itself can be sent or replaced separately.
        m_UpdateManager->EnqueueSetObjectParameter<Enlighten::BaseSystem, Geo::GeoGuid>(
            guid, &Enlighten::BaseSystem::SetEmissiveEnvironment, m_EnvironmentGuid);
        // Recorded only after the add was queued. The loaded list is keyed by radiosity hash, the
        // two maps by guid, and the entry stores both so a removal can reach all of them.
        m_LoadedSystems.push_back(LoadedSystemData{hash, GuidToHash128(guid)});
        m_RuntimeSystems[guid] = atlased;
        m_SystemHashes[guid] = hash;
        // A new system has no material data in the kit yet, so its first render is scheduled here.
        m_ScheduledMaterialUpdates.insert(guid);
        changed = true;
    }
    // One reset after the whole batch. A change to one system can alter the light that others
    // receive, so all are put back to solving every tick.
    if (changed && m_UpdateManager != nullptr)
        m_UpdateManager->EnqueueSetAllUpdateCounters(-1);
}

void EnlightenRuntimeManager::IssueProbeSetUpdates(const gi::JobArray<Hash128, LoadedProbeSetData>& changes,
                                                   const ProbeSetIndexMap* indexMap)
{
    bool changed = false;
    for (const LoadedProbeSetData& removed : changes.removed)
    {
        const Geo::GeoGuid guid = Hash128ToGuid(removed.guid);
        if (m_UpdateManager != nullptr)
            m_UpdateManager->EnqueueRemoveProbeSet(guid, 0);
        m_RuntimeProbeSets.erase(guid);
        // This map holds the guids of probe sets as well as those of systems.
        m_SystemHashes.erase(guid);
        m_LoadedProbeSets.remove(removed.hash);
        changed = true;
    }
    for (const Hash128& hash : changes.added)
    {
        if (m_UpdateManager == nullptr)
            break;
        const ProbeSetData* data = m_RadiosityDataManager.GetProbeSetData(hash);
        if (data == nullptr || data->radProbeSetCore == nullptr)
        {
            LogGIWarning(
                Format("Error adding Enlighten probeset %s: Data not available.", Hash128ToString(hash).c_str()));
            continue;
        }
        Geo::GeoGuid guid;
        // The guid is filled in only on success, and only then is the set recorded as loaded.
        if (AllocateAndEnqueProbeSet(hash, *data, indexMap, guid))
        {
            m_LoadedProbeSets.push_back(LoadedProbeSetData{hash, GuidToHash128(guid)});
            changed = true;
        }
    }
    if (changed && m_UpdateManager != nullptr)
        m_UpdateManager->EnqueueSetAllUpdateCounters(-1);
}

// Creates one probe set that writes its results straight into m_PendingCoefficients. False means
// that nothing was recorded, so a later repair tries again.
bool EnlightenRuntimeManager::AllocateAndEnqueProbeSet(const Hash128& hash, const ProbeSetData& data,
                                                       const ProbeSetIndexMap* indexMap, Geo::GeoGuid& guid)
{
    // A set without a place in the pending array, or any set when there is no map, is skipped
    // without a message.
    const int offset = indexMap != nullptr ? LightProbes::GetPendingCoefficientsOffset(*indexMap, hash) : -1;
    if (offset < 0)
        return false;
    Enlighten::ProbeOutput output;
    // The raw address is kept as the place for the results, which is why
    // ReallocatePendingCoefficients removes every probe set before it resizes the array.
    output.base = m_PendingCoefficients.data();
    output.capacity = m_PendingCoefficients.size();
    output.offset = offset;
    const ProbeSetPositions* positions = data.probeSetPositions;
    // Positions are optional; without them a null pointer goes along with a count of 0.
    const void* points = positions != nullptr ? static_cast<const void*>(positions->GetPositions().data()) : nullptr;
    const size_t pointCount = positions != nullptr ? positions->GetPositions().size() : 0;
    const std::string text = Hash128ToString(hash);
    Enlighten::BaseProbeSet* probeSet =
        m_UpdateManager->AllocateProbeSet(data.radProbeSetCore, false, points, pointCount, 4, output);
    if (probeSet == nullptr)
    {
        LogGIError(Format("Error adding Enlighten probe set: Failed to allocate probe set %s.", text.c_str()));
        return false;
    }
    guid = probeSet->GetId();
    if (!m_UpdateManager->EnqueueAddProbeSet(probeSet))
    {
        LogGIError(
            Format("Error adding Enlighten probe set: Failed to add probe set %s to update manager.", text.c_str()));
        return false;
    }
    m_UpdateManager->EnqueueSetObjectParameter<Enlighten::BaseProbeSet, Geo::GeoGuid>(
        guid, &Enlighten::BaseProbeSet::SetEmissiveEnvironment, m_EnvironmentGuid);
    m_RuntimeProbeSets[guid] = probeSet;
    m_SystemHashes[guid] = hash;
    return true;
}

// ---- The update manager ----

int EnlightenRuntimeManager::ComputeThreadCount(int processors)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    // Turns the CPU usage percentage into a whole number of threads, rounded down but at least 1.
    // Without settings 25 percent is assumed: 8 processors give 2 threads, while 2 processors give
    // 0.5, which is raised to 1.
    float usage = static_cast<float>(settings != nullptr ? settings->GetRuntimeCPUUsage() : 25) / 100.0f;
    usage = std::clamp(usage, 0.0f, 1.0f);
    int threads = static_cast<int>(static_cast<float>(processors) * usage);
    threads = std::min(threads, processors);
    return std::max(threads, 1);
}

// Replaces the update manager with a new one, at first use and whenever the thread count changes.
// The loaded data is kept, so the same systems and probe sets are added again at the end.
void EnlightenRuntimeManager::Prepare()
{
    RemoveRuntimeSystemAndProbeState(false);
    if (m_UpdateManager != nullptr)
    {
        // The flush carries out the queued removals before the workers stop and the old manager is
        // released.
        m_UpdateManager->FlushCommands();
        m_UpdateManager->StopWorking();
        m_UpdateManager->Release();
        m_UpdateManager = nullptr;
    }
    // The new manager knows no lights and no environment. Forgetting what was sent to the old one
    // makes the next Update send them all again.
    m_Lights.clear();
    m_EnvironmentHash = Hash128();

    Enlighten::UpdateManagerProperties properties;
    // The address of a member is handed over, so the update manager must be released before this
    // object goes; the destructor sees to that.
    properties.m_TextureAllocator = &m_TextureAllocator;
    properties.m_SolveType = 1;
    properties.m_IrradianceOutputFormat = Enlighten::TextureFormat_RGBM;
    properties.m_CubemapOutputFormat = Enlighten::TextureFormat_RGBM;
    properties.m_OutputFormatByteOrder = 1;
    properties.m_InputLightingPrecisionHint = 0;
    properties.m_UseEntireProbeSetSolver = false;
    // Remembered so that Update can notice a changed setting by computing the count again.
    m_ThreadCount = ComputeThreadCount(m_ProcessorCount);
    properties.m_ThreadGroup = HLRTThreadGroup::Create(m_ThreadCount);
    properties.m_WorkerThreadAffinity = ~uint64_t(0);
    properties.m_MaxProbeSetsPerTask = 4;
    m_UpdateManager = HLRTManager::Create(properties);
    if (m_UpdateManager == nullptr)
    {
        // No manager took over the thread group, so it is released here. m_UpdateManager stays
        // null, and Update does nothing until a later sync tries again.
        properties.m_ThreadGroup->Release();
        return;
    }
    // Forced because the stored properties may equal the wanted ones although this manager has
    // never received them.
    SetWorkerProperties(true);
    UpdateFromDataManager();
}

// Sends the bounce, output and coherence settings when they differ from those last stored, with 1
// for each when there are no settings. Update calls it every frame, so the comparison keeps an
// unchanged scene from queuing commands.
void EnlightenRuntimeManager::SetWorkerProperties(bool force)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    const float bounce = settings != nullptr ? settings->GetGISettings().m_BounceScale : 1.0f;
    const float indirect = settings != nullptr ? settings->GetGISettings().m_IndirectOutputScale : 1.0f;
    const float temporal = settings != nullptr ? settings->GetGISettings().m_TemporalCoherenceThreshold : 1.0f;
    Enlighten::UpdateManagerWorkerProperties& p = m_WorkerProperties;
    if (!force && p.m_BounceScale == bounce && p.m_IndirectOutputScale == indirect &&
        p.m_TemporalCoherenceThreshold == temporal && !p.m_TrailingFlag && p.m_Mode == 2)
        return;
    p.m_FirstFactor = 0.2f;
    p.m_TrailingFlag = false;
    p.m_BounceScale = bounce;
    p.m_IndirectOutputScale = indirect;
    p.m_TemporalCoherenceThreshold = temporal;
    p.m_Mode = 2;
    if (m_UpdateManager == nullptr)
        return;
    m_UpdateManager->EnqueueSetWorkerProperties(p);
    // New scales change the result of every system, so those that had settled must solve again.
    m_UpdateManager->EnqueueSetAllUpdateCounters(-1);
}

// The per-frame step: queue every input change, tick the kit, apply the textures it wrote and free
// atlases nobody uses. It does nothing while realtime lightmaps are off.
void EnlightenRuntimeManager::Update()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr || !settings->GetGISettings().m_EnableRealtimeLightmaps || m_UpdateManager == nullptr)
        return;
    if (ComputeThreadCount(m_ProcessorCount) != m_ThreadCount)
        Prepare();
    // Asked again because Prepare may have failed. A limited update is skipped before any stage
    // runs, so scheduled work simply waits for a later frame; synchronous mode ignores the limit.
    if (m_UpdateManager == nullptr || (m_UpdateManager->IsUpdateLimited() && !m_SynchronousMode))
        return;
    // Must precede the loop over m_PendingAlbedoUpdates, which it fills. That way a scheduled
    // material is rendered and sent within the same frame.
    UpdateMaterialsScheduled();
    UpdateEnvironmentLighting();
    UpdateLights();
    SetWorkerProperties(false);
    for (const Geo::GeoGuid& guid : m_PendingAlbedoUpdates)
        if (!ApplyAlbedoData(guid))
            LogGIError("Failed to issue albedo update.");
    if (!m_PendingAlbedoUpdates.empty())
    {
        ++m_AlbedoUpdateCount;
        m_PendingAlbedoUpdates.clear();
    }

    if (m_SynchronousMode)
    {
        // A tick still in flight is published first. The counters go through the queue: set
        // from here they could be overwritten by a SetAllUpdateCounters(-1) still queued (a
        // sync or a settings change this frame), and the loop would stop at once with its tick
        // unpublished. Queued, they come after every earlier command and before the tick.
        m_UpdateManager->FinishTick();
        for (const auto& entry : m_RuntimeSystems)
            m_UpdateManager->EnqueueSetObjectParameter<Enlighten::BaseSystem, int>(
                entry.first, &Enlighten::BaseSystem::SetUpdateCounter, 1);
        int updates = 0;
        bool pending = true;
        // Normally runs once: each counter was set to 1, and the solve brings it down. A counter
        // still above 0 asks for another round.
        while (pending && updates < kMaxSynchronousUpdates)
        {
            m_UpdateManager->Update();
            ++m_UpdateCount;
            ++updates;
            // Published before the counters are read: they then say what the kit has finished,
            // and what the caller reads next is this solve.
            m_UpdateManager->FinishTick();
            pending = false;
            for (const auto& entry : m_RuntimeSystems)
                pending = pending || entry.second->GetUpdateCounter() > 0;
        }
    }
    else
    {
        m_UpdateManager->Update();
        ++m_UpdateCount;
    }

    bool applied = false;
    for (auto& entry : m_Atlases)
    {
        DynamicOutputTextures& atlas = *entry.second;
        for (int slot = 0; slot < kDynamicTextureTypeCount; ++slot)
        {
            // Only textures a system wrote to since the last apply are uploaded, each once however
            // many systems share it.
            if (!atlas.m_Dirty[slot])
                continue;
            atlas.m_Dirty[slot] = false;
            applied = true;
            // A texture destroyed in the meantime resolves to null and is skipped, with its flag
            // already cleared.
            if (Texture2D* texture = atlas.m_Textures[slot])
                texture->Apply(false, false);
        }
    }
    if (applied)
        ++m_OutputUpdateCount;
    // The results already lie in the coefficient array, so the flags are read only to reset them.
    for (auto& entry : m_RuntimeProbeSets)
        entry.second->GetAndClearUpdated();

    for (auto it = m_Atlases.begin(); it != m_Atlases.end();)
    {
        // Systems give their shares back when the kit destroys them, possibly on another thread,
        // so the textures are not destroyed at that moment but here, on a later pass that finds
        // the count at 0.
        if (it->second->m_UseCount.load() != 0)
        {
            ++it;
            continue;
        }
        it->second->ReleaseTextures();
        delete it->second;
        // Erasing returns the next entry, which is why only the other path advances the iterator.
        it = m_Atlases.erase(it);
    }
}

// Unloads everything but keeps the update manager for later use.
void EnlightenRuntimeManager::Clear()
{
    RemoveRuntimeSystemAndProbeState(true);
    if (m_UpdateManager != nullptr)
    {
        // The removals must really happen and not just be queued: destroying the systems returns
        // their shares of the atlases, and ReleaseTextures refuses to destroy textures while a
        // share is held.
        m_UpdateManager->Update();
        m_UpdateManager->FinishTick();
        m_UpdateManager->FlushCommands();
    }
    m_ScheduledMaterialUpdates.clear();
    m_PendingAlbedoUpdates.clear();
    m_AlbedoInFlight.clear();
    FreeAllocatedAtlases();
    m_Lights.clear();
    m_EnvironmentHash = Hash128();
}

void EnlightenRuntimeManager::FreeAllocatedAtlases()
{
    for (auto& entry : m_Atlases)
    {
        entry.second->ReleaseTextures();
        delete entry.second;
    }
    m_Atlases.clear();
}

// Hands a system's rendered material buffers to the kit. It brings both buffers up to date with
// the material workspace and queues one command that refers to them. False means that nothing was
// queued, and Update logs it.
bool EnlightenRuntimeManager::ApplyAlbedoData(const Geo::GeoGuid& guid)
{
    if (m_UpdateManager == nullptr)
        return false;
    const auto found = m_SystemHashes.find(guid);
    if (found == m_SystemHashes.end())
        return false;
    SystemCoreData* data = m_RadiosityDataManager.GetSystemData(found->second);
    if (data == nullptr || data->materialData == nullptr)
        return false;
    // The two calls below write into the buffers, so an earlier command still waiting to read them
    // has to finish first.
    FlushBeforeRewritingAlbedo(guid);
    Enlighten::SystemAlbedoData albedo;
    albedo.albedoBuffer = data->GetAlbedoBuffer();
    albedo.emissiveBuffer = data->GetEmissiveBuffer();
    albedo.materialWorkspace = data->GetDynamicMaterialWorkspace();
    if (albedo.albedoBuffer == nullptr || albedo.emissiveBuffer == nullptr || albedo.materialWorkspace == nullptr)
        return false;
    Enlighten::UpdateAlbedoBuffer(albedo.materialWorkspace, albedo.albedoBuffer);
    Enlighten::UpdateEmissiveBuffer(albedo.materialWorkspace, albedo.emissiveBuffer);
    // The kit copies both buffers when the command runs; until then they must stay as they are.
    m_UpdateManager->EnqueueSetObjectParameter(guid, &Enlighten::BaseSystem::SetAlbedoData, albedo);
    // From now until the next flush the buffers count as borrowed; FlushBeforeRewritingAlbedo
    // checks this set.
    m_AlbedoInFlight.insert(guid);
    return true;
}

// Gives the radiosity hash of a loaded system or probe set, or the zero hash when the guid is
// unknown.
Hash128 EnlightenRuntimeManager::GetSystemHash(const Geo::GeoGuid& guid) const
{
    const auto found = m_SystemHashes.find(guid);
    return found != m_SystemHashes.end() ? found->second : Hash128();
}

DynamicOutputTextures* EnlightenRuntimeManager::FindAtlas(const Hash128& atlasHash) const
{
    const auto found = m_Atlases.find(atlasHash);
    return found != m_Atlases.end() ? found->second : nullptr;
}

AtlasedSystem* EnlightenRuntimeManager::FindRuntimeSystem(const Geo::GeoGuid& guid) const
{
    const auto found = m_RuntimeSystems.find(guid);
    return found != m_RuntimeSystems.end() ? found->second : nullptr;
}

// ---- Outputs ----

int EnlightenRuntimeManager::GetSystemTexturePitch(const Geo::GeoGuid& guid, int) const
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return 0;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const EnlightenSystemAtlasInformation* atlas = mapping.GetSystemAtlasForInputSystemHash(GuidToHash128(guid));
    // The pitch is that of the whole atlas and not of the system's rectangle, because rows are
    // written in place: a 256 texel atlas gives 1024 bytes. 0 means that no atlas was found.
    if (atlas == nullptr || atlas->atlasSize <= 0)
        return 0;
    return static_cast<int>(GetRowBytesFromWidthAndFormat(atlas->atlasSize, kTexFormatRGBA32));
}

// Finds where a system's output goes in its atlas, creating the atlas and its textures on first
// need, and takes one share of the use count. A null atlasOut means that no share was taken. Once
// it is set the caller holds a share and must give it back, even if the returned pointer is null.
uint8_t* EnlightenRuntimeManager::GetSystemTexturePointer(const Geo::GeoGuid& guid, DynamicOutputTextures*& atlasOut,
                                                          int outputType, int width, int height, Texture2D** textureOut,
                                                          size_t* offsetOut)
{
    atlasOut = nullptr;
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return nullptr;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const Hash128 inputHash = GuidToHash128(guid);
    const EnlightenSystemInformation* system = mapping.GetEnlightenSystemForInputSystemHash(inputHash);
    const EnlightenSystemAtlasInformation* info = system != nullptr ? mapping.GetSystemAtlas(system) : nullptr;
    if (system == nullptr || info == nullptr)
        return nullptr;
    const int size = info->atlasSize;
    // Checked before anything is created, because the kit writes through the returned pointer with
    // no further bounds. The sums are done in 64 bits so that a large offset plus a width cannot
    // wrap round and appear to fit.
    const bool fits = size > 0 && size <= Geo::kMaxTextureSide && width >= 0 && height >= 0 &&
                      system->atlasOffsetX >= 0 && system->atlasOffsetY >= 0 &&
                      static_cast<int64_t>(system->atlasOffsetX) + width <= size &&
                      static_cast<int64_t>(system->atlasOffsetY) + height <= size;
    if (!fits)
    {
        // Logged once per system, however often the output is requested.
        if (m_AtlasOverrunReported.insert(guid).second)
            LogGIError(Format("Enlighten system %s: its output (%dx%d at %d,%d) does not fit its %d texel atlas.",
                              Hash128ToString(inputHash).c_str(), width, height, system->atlasOffsetX,
                              system->atlasOffsetY, size));
        return nullptr;
    }
    // A reference to the map's entry, so assigning to it stores the new atlas directly.
    DynamicOutputTextures*& atlas = m_Atlases[info->atlasHash];
    // A new atlas starts with a use count of 1, which is already this caller's share; only an
    // existing atlas needs the increment.
    if (atlas == nullptr)
        atlas = new DynamicOutputTextures();
    else
        atlas->m_UseCount.fetch_add(1);

    const int slot = GetDynamicTextureType(outputType);
    if (static_cast<Texture2D*>(atlas->m_Textures[slot]) == nullptr)
    {
        // Types 3 (linear RGBM) and 4 (directionality colours) of BuildSystemTexture.
        atlas->m_Textures[slot] =
            BuildSystemTexture(size, size, static_cast<GITextureType>(3), "Orvane GI SystemTex RGBM");
        atlas->m_Dirty[slot] = true;
    }
    // Output type 1 brings a third texture with it. The directionality is not solved but copied
    // from the system's precomputed texture, so it is filled here and marked dirty to be uploaded
    // with the next apply.
    if (outputType == 1)
    {
        if (static_cast<Texture2D*>(atlas->m_Textures[kDynamicTextureDirectionality]) == nullptr)
            atlas->m_Textures[kDynamicTextureDirectionality] =
                BuildSystemTexture(size, size, static_cast<GITextureType>(4), "Orvane GI SystemTex Directionality");
        if (Texture2D* directionality = atlas->m_Textures[kDynamicTextureDirectionality])
            BlitDirectionality(system->radiositySystemHash, *directionality, system->atlasOffsetX,
                               system->atlasOffsetY);
        atlas->m_Dirty[kDynamicTextureDirectionality] = true;
    }
    atlasOut = atlas;
    Texture2D* texture = atlas->m_Textures[slot];
    ImageReference image;
    if (texture == nullptr || !texture->GetWriteImageReference(&image, 0, 0))
        return nullptr;
    // Whole rows down and then 4 bytes per texel across: at offset 8, 4 with 1024 bytes per row
    // the output starts at byte 4 * 1024 + 8 * 4 = 4128.
    const size_t offset = static_cast<size_t>(system->atlasOffsetY) * static_cast<size_t>(image.GetRowBytes()) +
                          static_cast<size_t>(system->atlasOffsetX) * 4u;
    if (textureOut != nullptr)
        *textureOut = texture;
    if (offsetOut != nullptr)
        *offsetOut = offset;
    return image.GetImageData() + offset;
}

void EnlightenRuntimeManager::BlitDirectionality(const Hash128& radiosityHash, Texture2D& texture, int x, int y)
{
    const SystemCoreData* data = m_RadiosityDataManager.GetSystemData(radiosityHash);
    const Geo::GeoRGBXTexture* source = data != nullptr ? data->albedoTexture : nullptr;
    ImageReference image;
    if (source == nullptr || !texture.GetWriteImageReference(&image, 0, 0))
        return;
    // Clipped to the atlas: a precomputed texture larger than its rectangle loses its overhang.
    const int width = std::min(source->GetWidth(), image.GetWidth() - x);
    const int height = std::min(source->GetHeight(), image.GetHeight() - y);
    for (int row = 0; row < height; ++row)
        std::memcpy(image.GetImageData() + static_cast<size_t>(y + row) * static_cast<size_t>(image.GetRowBytes()) +
                        static_cast<size_t>(x) * 4u,
                    source->GetData() + static_cast<size_t>(row) * static_cast<size_t>(source->GetWidth()) * 4u,
                    static_cast<size_t>(std::max(width, 0)) * 4u);
}

// Goes from the radiosity hash to the loaded entry, from its guid to the runtime system and from
// there to the atlas. Any gap on the way, or a type out of range, gives null.
Texture2D* EnlightenRuntimeManager::GetSystemTexture(const Hash128& radiosityHash, int type)
{
    const LoadedSystemData* loaded = m_LoadedSystems.find(radiosityHash);
    if (loaded == m_LoadedSystems.end() || type < 0 || type >= kDynamicTextureTypeCount)
        return nullptr;
    const AtlasedSystem* system = FindRuntimeSystem(Hash128ToGuid(loaded->guid));
    if (system == nullptr || system->GetAtlas() == nullptr)
        return nullptr;
    return system->GetAtlas()->m_Textures[type];
}

// Tells the lightmap settings which textures each atlas now uses, so it must run after systems
// were added or removed.
void EnlightenRuntimeManager::PatchLightmapsOnLightmapSettings()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    dynamic_array<RealtimeLightmapIDData> ids;
    for (const EnlightenSystemAtlasInformation& atlas : mapping.GetSystemAtlases())
    {
        Texture2D* textures[kDynamicTextureTypeCount] = {nullptr, nullptr, nullptr};
        // The systems of an atlas share its textures, so the first one answers for all of them.
        if (atlas.firstSystemId >= 0 && atlas.firstSystemId < mapping.GetNumSystems())
        {
            const EnlightenSystemInformation& system = mapping.GetSystems()[static_cast<size_t>(atlas.firstSystemId)];
            for (int type = 0; type < kDynamicTextureTypeCount; ++type)
                textures[type] = GetSystemTexture(system.radiositySystemHash, type);
            // Only missing irradiance is reported; the other two textures may be absent without a
            // message.
            if (textures[kDynamicTextureIrradiance] == nullptr)
                LogGIWarning(Format("GI output for inputsystem: %s (%s) is missing.",
                                    Hash128ToString(system.inputSystemHash).c_str(),
                                    Hash128ToString(system.radiositySystemHash).c_str()));
        }
        RealtimeLightmapIDData entry;
        // An entry is written even when textures are missing, with black in their place, so that
        // position i in the list still belongs to atlas i.
        entry.lightmap = GetTextureIDOrBlackFallback(textures[kDynamicTextureIrradiance]);
        entry.directionality = GetTextureIDOrBlackFallback(textures[kDynamicTextureDirectional]);
        entry.normal = GetTextureIDOrBlackFallback(textures[kDynamicTextureDirectionality]);
        ids.push_back(entry);
    }
    settings->SetDynamicGILightmapTextures(ids.data(), ids.size());
}

#pragma once
// The one object that runs realtime GI: it keeps the systems and probe sets the loaded scenes
// name in step with the kit (changes found through combined hashes), lets the kit solve once
// per frame on its worker threads, and hands the atlases it wrote to the lightmap settings
// and the probe values to the light probes. Everything here runs on the main thread; the
// kit's commands reach its command thread in order.
#include "Platform/GI/UpdateManager.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/GI/Enlighten/OrvaneGPUTexture.h"
#include "Runtime/GI/Enlighten/RadiosityDataManager.h"
#include "Runtime/GI/SortedHashArray.h"
#include "Runtime/Interfaces/IEnlighten.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

class AtlasedSystem;
class ImageReference;
class HLRTManager;
class Texture2D;
struct DynamicOutputTextures;

static_assert(sizeof(Geo::GeoGuid) == sizeof(Hash128), "a GUID and a hash are the same 16 bytes");
static_assert(sizeof(SphericalHarmonicsL1) == Enlighten::ProbeOutput::kEntryBytes, "probe output entries");

Hash128 GuidToHash128(const Geo::GeoGuid& guid);
Geo::GeoGuid Hash128ToGuid(const Hash128& hash);

// A system or probe set in the kit: its radiosity hash (the key) and its GUID.
struct LoadedSystemData
{
    Hash128 hash;
    Hash128 guid;
};
using LoadedProbeSetData = LoadedSystemData;

class Light;

// One lit input point as the debug views list it: the lit colour packed as bytes (alpha byte
// 1), the lit colour as floats with 1.0, then the point's position and normal.
struct EnlightenDebugPoint
{
    uint32_t colour = 0;
    float lit[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float position[3] = {0.0f, 0.0f, 0.0f};
    float normal[3] = {0.0f, 0.0f, 0.0f};
};
static_assert(sizeof(EnlightenDebugPoint) == 44, "the debug point's stored size");

class EnlightenRuntimeManager : public IEnlighten
{
public:
    using HashArray = gi::SortedHashArray<Hash128>;
    struct LightData
    {
        Hash128 hash;
        int instanceID = 0;
    };
    // Sends the light's indirect share; false when it has none to send (no update manager, no
    // bounce, a kind the kit does not light with, values not finite).
    bool SetEnlightenLight(const Hash128& hash, const Light& light, HLRTManager* updateManager);
    // One table for every point and spot light, made on first use.
    const Enlighten::InputLightFalloffTable& GetFalloffTable();
    static void ComputeFalloffTable(Enlighten::InputLightFalloffTable& table);
    // The kit's record of the light; false as SetEnlightenLight says (without the manager).
    static bool BuildKitLight(const Hash128& hash, const Light& light, Enlighten::KitLight& kit);
    size_t GetSentLightCount() const { return m_Lights.size(); }
    void UpdateLightsForTests() { UpdateLights(); }
    using ProbeSetIndexMap = LightProbes::PendingProbeSets;

    EnlightenRuntimeManager();
    ~EnlightenRuntimeManager() override;
    EnlightenRuntimeManager(const EnlightenRuntimeManager&) = delete;
    EnlightenRuntimeManager& operator=(const EnlightenRuntimeManager&) = delete;

    static void InitializeClass();
    static void CleanupClass();
    static bool IsAvailable();
    static EnlightenRuntimeManager& Get();
    // Tests: makes a manager of their own the one Get answers (null restores none).
    static void SetInstanceForTests(EnlightenRuntimeManager* manager);

    // ---- IEnlighten ----
    void FastUpdateEmissive(const Renderer& renderer, const ColorRGBAf& color) override;
    void ScheduleMaterialUpdate(const Renderer& renderer) override;
    void ScheduleTerrainMaterialUpdate(const Terrain& terrain, const Rectf& rect) override;
    void ScheduleEnvironmentUpdate() override;
    bool GetSynchronousMode() const override { return m_SynchronousMode; }
    void SetSynchronousMode(bool synchronous) override;
    void SyncRuntimeData(int sceneHandle) override;
    void SyncRuntimeData(const char* dataPath) override;
    void UpdateAllMaterials() override;

    // ---- The runtime ----
    void Prepare();
    void Clear();
    void RemoveRuntimeSystemAndProbeState(bool removeData);
    void UpdateFromDataManager();
    void SetWorkerProperties(bool force);
    void Update();

    Hash128 GetSystemHash(const Geo::GeoGuid& guid) const;
    static int ComputeThreadCount(int processors);
    static int GetDynamicTextureType(int outputType) { return outputType == 1 ? 1 : 0; }

    // ---- Outputs ----
    int GetSystemTexturePitch(const Geo::GeoGuid& guid, int outputType) const;
    // The system's rectangle in its atlas's texture for the output type (creating the atlas and
    // the texture on first use), and the texture and byte offset it lies at; null, with atlas
    // null, without an atlas for the system or when its output does not fit the atlas.
    uint8_t* GetSystemTexturePointer(const Geo::GeoGuid& guid, DynamicOutputTextures*& atlas, int outputType, int width,
                                     int height, Texture2D** texture = nullptr, size_t* offset = nullptr);
    Texture2D* GetSystemTexture(const Hash128& radiosityHash, int type);
    void PatchLightmapsOnLightmapSettings();

    // ---- State the tests and the scripting API read ----
    HLRTManager* GetUpdateManager() const { return m_UpdateManager; }
    // Zero unless the environment lighting is realtime.
    static Hash128 ComputeHashForEnvironmentLighting();
    // Six faces (+X, −X, +Y, −Y, +Z, −Z) of resolution² texels of four floats from the ambient.
    static bool GenerateEnvironmentData(int resolution, float* output);
    const Hash128& GetEnvironmentHash() const { return m_EnvironmentHash; }
    const Geo::GeoGuid& GetEnvironmentGuid() const { return m_EnvironmentGuid; }
    int GetEnvironmentResolution() const { return m_EnvironmentResolution; }
    int GetThreadCount() const { return m_ThreadCount; }
    void SetProcessorCountForTests(int processors) { m_ProcessorCount = processors; }
    const dynamic_array<SphericalHarmonicsL1>& GetPendingCoefficients() const { return m_PendingCoefficients; }
    RadiosityDataManager& GetRadiosityDataManager() { return m_RadiosityDataManager; }
    size_t GetRuntimeSystemCount() const { return m_RuntimeSystems.size(); }
    size_t GetRuntimeProbeSetCount() const { return m_RuntimeProbeSets.size(); }
    size_t GetAtlasCount() const { return m_Atlases.size(); }
    DynamicOutputTextures* FindAtlas(const Hash128& atlasHash) const;
    AtlasedSystem* FindRuntimeSystem(const Geo::GeoGuid& guid) const;
    uint64_t GetUpdateCount() const { return m_UpdateCount; }
    int GetOutputUpdateCount() const { return m_OutputUpdateCount; }
    size_t GetScheduledMaterialUpdateCount() const { return m_ScheduledMaterialUpdates.size(); }
    // Hands the system's albedo and emissive buffers to the kit; false when its data or any
    // buffer is missing.
    bool ApplyAlbedoData(const Geo::GeoGuid& guid);
    // Renders the system's albedo and emission and fills its buffers; true queues it for the
    // kit. `vertexControl` places the objects by their baked lightmap UVs.
    bool UpdateMaterialsForSystem(const Geo::GeoGuid& guid);
    bool UpdateAlbedo(const Geo::GeoGuid& guid, bool realtime, bool vertexControl);
    // The renderer's emission set to a colour (sRGB) without rendering; false when the scene
    // mapping places it in no loaded system, its system's materials lack it, or the colour is not
    // finite.
    bool FastUpdateEmissive(int instanceID, const ColorRGBAf& color);
    // Flushes made so that the engine could rewrite buffers a queued SetAlbedoData still reads.
    int GetAlbedoFlushCount() const { return m_AlbedoFlushCount; }
    void AddPendingAlbedoUpdateForTests(const Geo::GeoGuid& guid) { m_PendingAlbedoUpdates.insert(guid); }
    int GetAlbedoUpdateCount() const { return m_AlbedoUpdateCount; }
    void ClearScheduledMaterialUpdatesForTests() { m_ScheduledMaterialUpdates.clear(); }
    bool IsMaterialUpdateScheduled(const Hash128& inputSystemHash) const
    {
        return m_ScheduledMaterialUpdates.count(Hash128ToGuid(inputSystemHash)) != 0;
    }
    // Schedules the system the object with this instance ID belongs to; false when the scene
    // mapping places it in no loaded system.
    bool ScheduleMaterialUpdate(int instanceID);
    // The terrain's rectangle (0..1 terrain coordinates) scheduled chunk by chunk; a terrain
    // without a chunk layout is scheduled whole. The number of systems scheduled.
    int ScheduleTerrainMaterialUpdate(int terrainInstanceID, const Rectf& rect);

    // ---- Runtime textures and debug queries, by input-system hash ----
    // Types: 0 and 3 irradiance, 1 albedo, 2 emissive, 4 directionality, 7 lit input points;
    // any other type, or a hash that is no loaded system, gives nothing.
    bool GetRuntimeTextureSize(const Hash128& inputHash, int type, int& width, int& height);
    // Changes whenever the texture of that type would.
    Hash128 GetRuntimeTextureHash(const Hash128& inputHash, int type) const;
    // Types 1, 2 and 7 into `pixels` (RGBA32, bottom row first); false for fewer than
    // width × height pixels.
    bool GetRuntimeTextureData(const Hash128& inputHash, int type, ColorRGBA32* pixels, size_t count);
    // A new hidden texture the caller owns, or null.
    Texture2D* CreateRuntimeTexture(const Hash128& inputHash, int type);
    // The system's input points, or -1.
    int GetNumLitDusterPoints(const Hash128& inputHash) const;
    // Waits for the kit's copy of the points' lighting (it flushes the commands).
    bool GetLitDusterPoints(const Hash128& inputHash, dynamic_array<EnlightenDebugPoint>& points);
    // Every system's albedo and emissive textures are dropped; the next material pass makes them.
    void ClearAlbedoAndEmissiveInputs();

    // The chunk columns [x0, x1) and rows [y0, y1) of an nx × ny chunk layout a rectangle
    // touches; false (nothing) for a width or height that is not above 0 or not finite.
    struct ChunkRange
    {
        int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    };
    static bool TerrainChunkRange(int nx, int ny, const Rectf& rect, ChunkRange& range);

private:
    SystemCoreData* FindSystemData(const Hash128& inputHash) const;
    void RepairSystemState(HashArray& wanted, bool removeData);
    void RepairProbeSetState(HashArray& wanted, bool removeData, const ProbeSetIndexMap* indexMap);
    void IssueSystemUpdates(const gi::JobArray<Hash128, LoadedSystemData>& changes);
    void IssueProbeSetUpdates(const gi::JobArray<Hash128, LoadedProbeSetData>& changes,
                              const ProbeSetIndexMap* indexMap);
    bool AllocateAndEnqueProbeSet(const Hash128& hash, const ProbeSetData& data, const ProbeSetIndexMap* indexMap,
                                  Geo::GeoGuid& guid);
    void LoadSystemsData(const std::string& folder, HashArray& wanted);
    void LoadProbeSetsData(const std::string& folder, HashArray& wanted);
    void ReallocatePendingCoefficients(int count);
    void FreeAllocatedAtlases();
    const ProbeSetIndexMap* GetProbeSetIndexMap() const;
    void BlitDirectionality(const Hash128& radiosityHash, Texture2D& texture, int x, int y);
    // The material, environment and light steps of Update.
    void UpdateMaterialsScheduled();
    // Before the engine rewrites a system's albedo or emissive buffers: while a SetAlbedoData
    // that reads them may still be queued, the queue is flushed (once; it covers every system).
    void FlushBeforeRewritingAlbedo(const Geo::GeoGuid& guid);
    void UpdateEnvironmentLighting();
    void UpdateLights();
    void UpdateLights(const gi::JobArray<LightData, LightData>& changes);

    bool m_SynchronousMode = false;
    std::set<Geo::GeoGuid> m_ScheduledMaterialUpdates;
    std::set<Geo::GeoGuid> m_PendingAlbedoUpdates;
    // Systems whose SetAlbedoData was enqueued since the last flush: the kit may not have
    // copied their buffers yet.
    std::set<Geo::GeoGuid> m_AlbedoInFlight;
    int m_AlbedoFlushCount = 0;
    int m_AlbedoUpdateCount = 0;
    int m_OutputUpdateCount = 0;
    RadiosityDataManager m_RadiosityDataManager;
    int m_ThreadCount = 1;
    HLRTManager* m_UpdateManager = nullptr;
    Enlighten::UpdateManagerWorkerProperties m_WorkerProperties;
    OrvaneGPUTextureAllocator m_TextureAllocator;
    std::map<Geo::GeoGuid, Hash128> m_SystemHashes;
    std::map<Geo::GeoGuid, AtlasedSystem*> m_RuntimeSystems;
    std::map<Hash128, DynamicOutputTextures*> m_Atlases;
    // The lights sent to the kit, by hash.
    gi::SortedHashArray<LightData> m_Lights;
    std::set<Hash128> m_NonFiniteLightsReported;
    std::map<Geo::GeoGuid, Enlighten::BaseProbeSet*> m_RuntimeProbeSets;
    dynamic_array<SphericalHarmonicsL1> m_PendingCoefficients;
    gi::SortedHashArray<LoadedSystemData> m_LoadedSystems;
    gi::SortedHashArray<LoadedProbeSetData> m_LoadedProbeSets;
    Hash128 m_EnvironmentHash;
    int m_EnvironmentResolution = 8;
    dynamic_array<float> m_EnvironmentData;
    Geo::GeoGuid m_EnvironmentGuid = Geo::GeoGuid::Create(0, 8);
    uint64_t m_UpdateCount = 0;
    int m_ProcessorCount = 1;
    Enlighten::InputLightFalloffTable* m_FalloffTable = nullptr;
    // Systems whose output was found not to fit their atlas (reported once each).
    std::set<Geo::GeoGuid> m_AtlasOverrunReported;
};

// The conversion the realtime GI inputs use: linear below 0.04045, the sRGB curve below 1, and
// a plain 2.2 power above 1.
float GIGammaToLinear(float x);
// One face of an 8-bit RGBA image into the environment's output (linear, alpha 1).
void CalculateEnlightenEnvironmentFaceProcessor(const uint8_t* rgba32, int resolution, int face, float multiplier,
                                                float* output);
// One read-back face of the sky (bytes A, R, G, B or floats A, R, G, B; square) into the
// environment's output, linear with alpha 1, rows flipped on request; other formats write nothing.
void CalculateEnlightenEnvironmentFaceProcessor(const ImageReference& image, int face, float multiplier, bool flip,
                                                float* output);

// The light's colour × intensity × bounce intensity, red, green and blue to linear; alpha as is.
void GetIndirectIntensity(const Light& light, float out[4]);
// The light's forward (its rotation applied to +Z), w 0; zero for a point light.
void GetEnlightenLightDirection(const Light& light, float out[4]);

// The player-loop step.
void UpdateEnlightenRuntimeManager();

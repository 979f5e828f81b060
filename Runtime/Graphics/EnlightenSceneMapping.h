#pragma once
// The table that ties a scene's renderers and terrains to the realtime-GI data baked for them:
// which renderers belong to which realtime-GI system, where each system sits in which realtime
// lightmap atlas, the hashes naming each system's data files, the terrains split into chunk
// systems and the probe sets. Additive loads append a scene's table to the current one and
// unloads cut it out again; both keep every cross-index consistent.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <string>
#include <utility>

class BaseRenderer;

// A loaded scene's run of an indexed list (lightmaps, GI systems).
struct SceneRange
{
    // Written as zeros and never read.
    uint32_t sceneIdentity[4] = {0, 0, 0, 0};
    int sceneHandle = 0;
    int first = 0;
    int count = 0;
};

// What cutting a scene's run out of an indexed list does to the indices behind it: every index
// at or above `first` (compared unsigned) moves by `shift`; first 0xFFFFFFFF moves nothing.
struct RemapLightmapIndex
{
    uint32_t first = 0xFFFFFFFFu;
    int shift = 0;
};

// The first range of `ranges` owned by the scene, or -1.
int FindSceneIndex(const dynamic_array<SceneRange>& ranges, int sceneHandle);
// The list becomes one range over [0, count) of the scene; count 0 leaves it as it is.
void InitializeMainSceneRange(int sceneHandle, int count, dynamic_array<SceneRange>& ranges);
void AppendSceneRange(int sceneHandle, int first, int count, dynamic_array<SceneRange>& ranges);

struct EnlightenRendererInformation
{
    DECLARE_SERIALIZE(EnlightenRendererInformation)
    PPtr<Object> renderer;
    // Scale x, y and offset x, y of the object's UVs inside its system.
    Vector4f dynamicLightmapSTInSystem = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    int systemId = 0;
    Hash128 instanceHash;
};

struct EnlightenSystemInformation
{
    DECLARE_SERIALIZE_NO_PPTR(EnlightenSystemInformation)
    unsigned rendererIndex = 0;
    unsigned rendererSize = 0;
    int atlasIndex = 0;
    int atlasOffsetX = 0;
    int atlasOffsetY = 0;
    Hash128 inputSystemHash;
    Hash128 radiositySystemHash;
};

struct EnlightenSystemAtlasInformation
{
    DECLARE_SERIALIZE_NO_PPTR(EnlightenSystemAtlasInformation)
    int atlasSize = 0;
    Hash128 atlasHash;
    int firstSystemId = 0;
};

struct EnlightenTerrainChunksInformation
{
    DECLARE_SERIALIZE_NO_PPTR(EnlightenTerrainChunksInformation)
    int firstSystemId = 0;
    int numChunksInX = 0;
    int numChunksInY = 0;
};

class EnlightenSceneMapping
{
public:
    DECLARE_SERIALIZE(EnlightenSceneMapping)

    const dynamic_array<EnlightenRendererInformation>& GetRenderers() const { return m_Renderers; }
    const dynamic_array<EnlightenSystemInformation>& GetSystems() const { return m_Systems; }
    const dynamic_array<Hash128>& GetProbesets() const { return m_Probesets; }
    const dynamic_array<SceneRange>& GetSceneRanges() const { return m_SceneRanges; }
    const dynamic_array<EnlightenSystemAtlasInformation>& GetSystemAtlases() const { return m_SystemAtlases; }
    const dynamic_array<EnlightenTerrainChunksInformation>& GetTerrainChunks() const { return m_TerrainChunks; }
    int GetNumSystems() const { return static_cast<int>(m_Systems.size()); }
    int GetNumAtlases() const { return static_cast<int>(m_SystemAtlases.size()); }

    // Building a table by hand (the baker's side, tests); BuildRemapTables must follow.
    dynamic_array<EnlightenRendererInformation>& Renderers() { return m_Renderers; }
    dynamic_array<EnlightenSystemInformation>& Systems() { return m_Systems; }
    dynamic_array<Hash128>& Probesets() { return m_Probesets; }
    dynamic_array<EnlightenSystemAtlasInformation>& SystemAtlases() { return m_SystemAtlases; }
    dynamic_array<EnlightenTerrainChunksInformation>& TerrainChunks() { return m_TerrainChunks; }

    // ---- Queries: null, -1, false or the zero hash when absent ----
    const EnlightenRendererInformation* GetRenderersBegin(int systemId) const;
    int GetRenderersSize(int systemId) const;
    const EnlightenRendererInformation* GetRendererInformation(int instanceID) const;
    Hash128 GetInstanceHash(int instanceID) const;
    Hash128 GetInputSystemHash(int instanceID) const;
    void GetRadiositySystemHashes(dynamic_array<Hash128>& out) const;
    int FindSceneIndex(int sceneHandle) const { return ::FindSceneIndex(m_SceneRanges, sceneHandle); }
    int GetSystemIdFromInputSystemHash(const Hash128& hash) const;
    const EnlightenSystemInformation* GetEnlightenSystemForInputSystemHash(const Hash128& hash) const;
    const EnlightenSystemAtlasInformation* GetSystemAtlas(const EnlightenSystemInformation* system) const;
    const EnlightenSystemAtlasInformation* GetSystemAtlasForInputSystemHash(const Hash128& hash) const;
    bool GetTerrainMainChunkSystemId(int& systemId, int terrainInstanceID, int* numChunksInX,
                                     int* numChunksInY) const;
    Hash128 GetTerrainInstanceHash(int terrainInstanceID) const;
    // The scale and offset of the chunk system with that hash inside its terrain's UVs.
    bool GetTerrainChunkUVST(Vector4f& st, int terrainInstanceID, const Hash128& inputSystemHash) const;
    bool GetTerrainNumChunks(int& numChunksInX, int& numChunksInY, const Hash128& inputSystemHash) const;
    // The stored scale and offset, undone by the realtime scale and offset a static batch has
    // already baked into the renderer's UVs.
    static Vector4f GetDynamicLightmapSTInSystem(const BaseRenderer* renderer,
                                                 const EnlightenRendererInformation& info);

    // ---- Changes ----
    // The instance-ID lookup from the renderer list; the first of equal IDs wins.
    void BuildRemapTables();
    // Everything present belongs to one scene.
    void SetSceneHandle(int sceneHandle);
    // Appends another scene's table; its realtime lightmap indices move by the atlases present
    // before (the caller shifts them).
    void Append(int sceneHandle, const EnlightenSceneMapping& other);
    // Cuts out the scene of range `sceneIndex`; how the realtime lightmap indices behind it move.
    RemapLightmapIndex Erase(int sceneIndex);
    void Clear();

    // Empty string when every index of the table lies inside the arrays it names, else the
    // first fault. Stored tables are checked after every read.
    std::string CheckConsistency() const;

private:
    // A stored table that fails the check is emptied, with one error: the scene has no
    // realtime GI rather than lookups through bad indices.
    void ValidateAfterRead();

    dynamic_array<EnlightenRendererInformation> m_Renderers;
    dynamic_array<EnlightenSystemInformation> m_Systems;
    dynamic_array<Hash128> m_Probesets;
    dynamic_array<SceneRange> m_SceneRanges;
    dynamic_array<EnlightenSystemAtlasInformation> m_SystemAtlases;
    dynamic_array<EnlightenTerrainChunksInformation> m_TerrainChunks;
    // Renderer instance ID to index in m_Renderers, sorted by ID.
    dynamic_array<std::pair<int, unsigned>> m_RendererIndexMap;
};

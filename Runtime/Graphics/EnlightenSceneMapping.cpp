/*
 * Keeps the tables that tie renderers to systems, systems to atlases and terrains to grids of
 * systems, for one scene or several joined ones. Entries name each other by index, so Append
 * shifts the indices it brings in and Erase shifts those behind the cut. Scene ranges record which
 * block of systems belongs to which scene handle. A sorted map from instance ID to renderer index
 * is derived from the renderer list and must be rebuilt when that list changes. Data that was read
 * goes through CheckConsistency first, because queries and Erase index the tables on the strength
 * of its rules.
 */
#include "Runtime/Graphics/EnlightenSceneMapping.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

// ---- Scene ranges ----

int FindSceneIndex(const dynamic_array<SceneRange>& ranges, int sceneHandle)
{
    for (size_t i = 0; i < ranges.size(); ++i)
        if (ranges[i].sceneHandle == sceneHandle)
            return static_cast<int>(i);
    // Erase indexes the ranges with what it is given, so a caller must not pass this -1 on.
    return -1;
}

void InitializeMainSceneRange(int sceneHandle, int count, dynamic_array<SceneRange>& ranges)
{
    // The ranges stay as they were here, which is why SetSceneHandle clears them first: a mapping
    // without systems then has no range.
    if (count == 0)
        return;
    ranges.resize_initialized(1);
    // An element that was already there is reset whole, including its first system, which is not
    // set below.
    ranges[0] = SceneRange();
    ranges[0].sceneHandle = sceneHandle;
    ranges[0].count = count;
}

void AppendSceneRange(int sceneHandle, int first, int count, dynamic_array<SceneRange>& ranges)
{
    // A scene without systems gets a range here too, unlike in InitializeMainSceneRange, so its
    // handle can still be found and erased.
    SceneRange range;
    range.sceneHandle = sceneHandle;
    range.first = first;
    range.count = count;
    ranges.push_back(range);
}

// ---- Queries ----

const EnlightenRendererInformation* EnlightenSceneMapping::GetRenderersBegin(int systemId) const
{
    // A known system with an empty run still gives a pointer, possibly one past the last renderer.
    // Read through it only as far as GetRenderersSize allows.
    if (systemId < 0 || systemId >= GetNumSystems())
        return nullptr;
    return m_Renderers.data() + m_Systems[systemId].rendererIndex;
}

int EnlightenSceneMapping::GetRenderersSize(int systemId) const
{
    if (systemId < 0 || systemId >= GetNumSystems())
        return 0;
    return static_cast<int>(m_Systems[systemId].rendererSize);
}

const EnlightenRendererInformation* EnlightenSceneMapping::GetRendererInformation(int instanceID) const
{
    // The binary search needs the map sorted by instance ID. With IDs 12, 20 and 31, a search for
    // 20 stops at its entry, while 25 stops at 31 and the comparison below turns that into null.
    const auto found =
        std::lower_bound(m_RendererIndexMap.begin(), m_RendererIndexMap.end(), instanceID,
                         [](const std::pair<int, unsigned>& entry, int id) { return entry.first < id; });
    if (found == m_RendererIndexMap.end() || found->first != instanceID)
        return nullptr;
    // This points into the renderer list, so it must not be kept across Append, Erase or Clear.
    return &m_Renderers[found->second];
}

Hash128 EnlightenSceneMapping::GetInstanceHash(int instanceID) const
{
    const EnlightenRendererInformation* info = GetRendererInformation(instanceID);
    // An unknown renderer gives a default hash, which callers cannot tell apart from a stored hash
    // of that value.
    return info != nullptr ? info->instanceHash : Hash128();
}

Hash128 EnlightenSceneMapping::GetInputSystemHash(int instanceID) const
{
    const EnlightenRendererInformation* info = GetRendererInformation(instanceID);
    // A renderer outside every run keeps its stored system: it may lie past a cut-out scene.
    if (info == nullptr || info->systemId < 0 || info->systemId >= GetNumSystems())
        return Hash128();
    return m_Systems[info->systemId].inputSystemHash;
}

void EnlightenSceneMapping::GetRadiositySystemHashes(dynamic_array<Hash128>& out) const
{
    // The position in the output is the system ID; earlier contents are overwritten.
    out.resize_uninitialized(m_Systems.size());
    for (size_t i = 0; i < m_Systems.size(); ++i)
        out[i] = m_Systems[i].radiositySystemHash;
}

int EnlightenSceneMapping::GetSystemIdFromInputSystemHash(const Hash128& hash) const
{
    // If systems share an input hash, the one with the lowest ID answers.
    for (size_t i = 0; i < m_Systems.size(); ++i)
        if (m_Systems[i].inputSystemHash == hash)
            return static_cast<int>(i);
    return -1;
}

const EnlightenSystemInformation* EnlightenSceneMapping::GetEnlightenSystemForInputSystemHash(
    const Hash128& hash) const
{
    const int id = GetSystemIdFromInputSystemHash(hash);
    return id >= 0 ? &m_Systems[id] : nullptr;
}

const EnlightenSystemAtlasInformation* EnlightenSceneMapping::GetSystemAtlas(
    const EnlightenSystemInformation* system) const
{
    if (system == nullptr || system->atlasIndex < 0 || system->atlasIndex >= GetNumAtlases())
        return nullptr;
    return &m_SystemAtlases[system->atlasIndex];
}

const EnlightenSystemAtlasInformation* EnlightenSceneMapping::GetSystemAtlasForInputSystemHash(
    const Hash128& hash) const
{
    // An unknown hash becomes a null system, which GetSystemAtlas accepts and answers with null.
    return GetSystemAtlas(GetEnlightenSystemForInputSystemHash(hash));
}

namespace
{
// Whether the chunks entry's main system starts with the terrain's renderer entry.
bool NamesTerrain(const EnlightenSceneMapping& mapping, const EnlightenTerrainChunksInformation& chunks,
                  int terrainInstanceID)
{
    // An unknown system gives null, and the size is tested before the entry is read because an
    // empty run has no first renderer to look at.
    const EnlightenRendererInformation* first = mapping.GetRenderersBegin(chunks.firstSystemId);
    return first != nullptr && mapping.GetRenderersSize(chunks.firstSystemId) > 0 &&
           first->renderer.GetInstanceID() == terrainInstanceID;
}
} // namespace

bool EnlightenSceneMapping::GetTerrainMainChunkSystemId(int& systemId, int terrainInstanceID, int* numChunksInX,
                                                        int* numChunksInY) const
{
    // The outputs are written on a match alone; when this returns false they hold what the caller
    // put there.
    for (const EnlightenTerrainChunksInformation& chunks : m_TerrainChunks)
    {
        if (!NamesTerrain(*this, chunks, terrainInstanceID))
            continue;
        systemId = chunks.firstSystemId;
        if (numChunksInX != nullptr)
            *numChunksInX = chunks.numChunksInX;
        if (numChunksInY != nullptr)
            *numChunksInY = chunks.numChunksInY;
        return true;
    }
    return false;
}

Hash128 EnlightenSceneMapping::GetTerrainInstanceHash(int terrainInstanceID) const
{
    int systemId = -1;
    // A terrain with no chunks entry is looked up like an ordinary renderer.
    if (!GetTerrainMainChunkSystemId(systemId, terrainInstanceID, nullptr, nullptr))
        return GetInstanceHash(terrainInstanceID);
    // The match above has already shown that this system has a first renderer, so the pointer can
    // be followed.
    return GetRenderersBegin(systemId)->instanceHash;
}

bool EnlightenSceneMapping::GetTerrainChunkUVST(Vector4f& st, int terrainInstanceID,
                                                const Hash128& inputSystemHash) const
{
    for (const EnlightenTerrainChunksInformation& chunks : m_TerrainChunks)
    {
        if (!NamesTerrain(*this, chunks, terrainInstanceID))
            continue;
        // The counts were checked against the systems when the table was read or appended.
        const int count = chunks.numChunksInX * chunks.numChunksInY;
        // The chunks of a terrain are consecutive systems, stored row by row along X. If either
        // count is 0 the loop does not run, so the divisions below never see a zero.
        for (int j = 0; j < count; ++j)
        {
            if (m_Systems[chunks.firstSystemId + j].inputSystemHash != inputSystemHash)
                continue;
            const float invX = 1.0f / static_cast<float>(chunks.numChunksInX);
            const float invY = 1.0f / static_cast<float>(chunks.numChunksInY);
            const int column = j % chunks.numChunksInX;
            const int row = j / chunks.numChunksInX;
            // Scale comes first, then offset. In a 4 x 2 grid, j = 6 is column 2 of row 1, which
            // gives (0.25, 0.5, 0.5, 0.5).
            st = Vector4f(invX, invY, static_cast<float>(column) * invX, static_cast<float>(row) * invY);
            return true;
        }
    }
    return false;
}

bool EnlightenSceneMapping::GetTerrainNumChunks(int& numChunksInX, int& numChunksInY,
                                                const Hash128& inputSystemHash) const
{
    for (const EnlightenTerrainChunksInformation& chunks : m_TerrainChunks)
    {
        // Just the first system of a grid is compared, so the hash of a later chunk finds nothing
        // here, whereas GetTerrainChunkUVST accepts it.
        if (m_Systems[chunks.firstSystemId].inputSystemHash != inputSystemHash)
            continue;
        numChunksInX = chunks.numChunksInX;
        numChunksInY = chunks.numChunksInY;
        return true;
    }
    return false;
}

Vector4f EnlightenSceneMapping::GetDynamicLightmapSTInSystem(const BaseRenderer* renderer,
                                                             const EnlightenRendererInformation& info)
{
    const Vector4f& i = info.dynamicLightmapSTInSystem;
    // Without a renderer, or with static batch index 0, the stored transform is used as it is.
    if (renderer == nullptr || renderer->GetStaticBatchIndex() == 0)
        return i;
    const Vector4f& r = renderer->GetLightmapST(kDynamicLightmap);
    // This takes the renderer's own transform r back out, so that applying r and then the result
    // equals applying i. In X, with i scale 0.5 and offset 0.25 and r scale 0.25 and offset 0.5,
    // the result is scale 2 and offset -0.75: coordinate 1 goes to 0.75 through r and stays 0.75,
    // the same as 1 * 0.5 + 0.25. Both scales of r must be non-zero.
    return Vector4f(i.x / r.x, i.y / r.y, i.z - i.x * r.z / r.x, i.w - i.y * r.w / r.y);
}

// ---- Changes ----

void EnlightenSceneMapping::BuildRemapTables()
{
    m_RendererIndexMap.resize_uninitialized(m_Renderers.size());
    for (size_t i = 0; i < m_Renderers.size(); ++i)
        m_RendererIndexMap[i] = std::make_pair(m_Renderers[i].renderer.GetInstanceID(), static_cast<unsigned>(i));
    // The sort must be stable: entries with the same ID stay in list order, and std::unique keeps
    // the first of them. IDs 40, 12, 40 become (12, 1), (40, 0), (40, 2), and then (40, 2) is
    // dropped, so a lookup of 40 finds renderer 0.
    std::stable_sort(m_RendererIndexMap.begin(), m_RendererIndexMap.end(),
                     [](const std::pair<int, unsigned>& a, const std::pair<int, unsigned>& b)
                     { return a.first < b.first; });
    const auto last =
        std::unique(m_RendererIndexMap.begin(), m_RendererIndexMap.end(),
                    [](const std::pair<int, unsigned>& a, const std::pair<int, unsigned>& b) { return a.first == b.first; });
    m_RendererIndexMap.resize_uninitialized(static_cast<size_t>(last - m_RendererIndexMap.begin()));
}

void EnlightenSceneMapping::SetSceneHandle(int sceneHandle)
{
    // All present systems become one range under this handle. Call it before the first Append,
    // since afterwards it would merge the joined scenes into one.
    m_SceneRanges.clear();
    InitializeMainSceneRange(sceneHandle, GetNumSystems(), m_SceneRanges);
}

void EnlightenSceneMapping::Append(int sceneHandle, const EnlightenSceneMapping& other)
{
    // The old sizes are the shifts for the new entries, so they are taken before anything is
    // inserted. With 5 renderers and 2 systems present, an appended system's rendererIndex 0
    // becomes 5 and a renderer's systemId 0 becomes 2.
    const unsigned r = static_cast<unsigned>(m_Renderers.size());
    const int s = GetNumSystems();
    const int a = GetNumAtlases();
    const size_t t = m_TerrainChunks.size();
    AppendSceneRange(sceneHandle, s, other.GetNumSystems(), m_SceneRanges);
    m_Renderers.insert(m_Renderers.end(), other.m_Renderers.begin(), other.m_Renderers.end());
    m_Systems.insert(m_Systems.end(), other.m_Systems.begin(), other.m_Systems.end());
    m_SystemAtlases.insert(m_SystemAtlases.end(), other.m_SystemAtlases.begin(), other.m_SystemAtlases.end());
    m_TerrainChunks.insert(m_TerrainChunks.end(), other.m_TerrainChunks.begin(), other.m_TerrainChunks.end());
    // The loops start at the old sizes, as the entries already present keep their indices.
    for (size_t i = r; i < m_Renderers.size(); ++i)
        m_Renderers[i].systemId += s;
    for (size_t i = static_cast<size_t>(s); i < m_Systems.size(); ++i)
    {
        m_Systems[i].rendererIndex += r;
        m_Systems[i].atlasIndex += a;
    }
    for (size_t i = static_cast<size_t>(a); i < m_SystemAtlases.size(); ++i)
        m_SystemAtlases[i].firstSystemId += s;
    for (size_t i = t; i < m_TerrainChunks.size(); ++i)
        m_TerrainChunks[i].firstSystemId += s;
    // The new IDs have to be sorted in among the old ones. If a renderer is in both mappings, the
    // earlier entry goes on answering.
    BuildRemapTables();
}

RemapLightmapIndex EnlightenSceneMapping::Erase(int sceneIndex)
{
    const SceneRange range = m_SceneRanges[sceneIndex];
    // This is taken before the range is erased, when the size still counts it.
    const bool wasLast = static_cast<size_t>(sceneIndex) + 1 == m_SceneRanges.size();
    const int s0 = range.first;
    const int n = range.count;

    unsigned r0 = 0, r1 = 0;
    // These start values are the wrong way round on purpose: the first system's atlas replaces
    // both. Without systems they stay, and the maximum below makes the span empty.
    int a0 = GetNumAtlases(), a1 = 0;
    if (n > 0)
    {
        r0 = m_Systems[s0].rendererIndex;
        // The runs follow each other in system order, so the first and last system bound the whole
        // block. If the last system's run starts at 14 with 6 renderers and the first starts at
        // 10, renderers 10 to 19 go.
        r1 = m_Systems[s0 + n - 1].rendererIndex + m_Systems[s0 + n - 1].rendererSize;
        for (int s = s0; s < s0 + n; ++s)
        {
            // Systems may share an atlas or use them in any order, so the span comes from the
            // lowest and highest index and not from the end systems.
            a0 = std::min(a0, m_Systems[s].atlasIndex);
            a1 = std::max(a1, m_Systems[s].atlasIndex + 1);
        }
    }
    // A range without systems removes no atlas.
    a1 = std::max(a1, a0);

    // Every bound was worked out above, because the systems they are read from are erased here as
    // well.
    m_Renderers.erase(m_Renderers.begin() + r0, m_Renderers.begin() + r1);
    m_Systems.erase(m_Systems.begin() + s0, m_Systems.begin() + s0 + n);
    m_SceneRanges.erase(m_SceneRanges.begin() + sceneIndex);
    m_SystemAtlases.erase(m_SystemAtlases.begin() + a0, m_SystemAtlases.begin() + a1);

    // After the erase, position r0 holds the first renderer behind the cut. For a scene without
    // systems the shifts are all 0 and these loops change nothing.
    for (size_t i = r0; i < m_Renderers.size(); ++i)
        m_Renderers[i].systemId -= n;
    for (size_t i = static_cast<size_t>(s0); i < m_Systems.size(); ++i)
    {
        m_Systems[i].rendererIndex -= r1 - r0;
        m_Systems[i].atlasIndex -= a1 - a0;
    }
    for (size_t i = static_cast<size_t>(sceneIndex); i < m_SceneRanges.size(); ++i)
        m_SceneRanges[i].first -= n;
    for (size_t i = static_cast<size_t>(a0); i < m_SystemAtlases.size(); ++i)
        m_SystemAtlases[i].firstSystemId -= n;
    for (size_t i = 0; i < m_TerrainChunks.size();)
    {
        // An entry before the cut stays, one behind it moves down and one inside it goes with its
        // scene. With s0 = 2 and n = 3, first system 1 stays, 4 is removed and 5 becomes 2.
        const unsigned first = static_cast<unsigned>(m_TerrainChunks[i].firstSystemId);
        if (first < static_cast<unsigned>(s0))
            ++i;
        else if (first >= static_cast<unsigned>(s0 + n))
        {
            m_TerrainChunks[i].firstSystemId -= n;
            ++i;
        }
        else
            m_TerrainChunks.erase(m_TerrainChunks.begin() + i); // the next entry moves here
    }
    BuildRemapTables();

    RemapLightmapIndex remap;
    if (!wasLast)
    {
        // This is the first atlas behind the cut in the numbering from before the erase. Removing
        // atlases 2 and 3 gives first 4 and shift -2, so old index 5 is now 3. When the last scene
        // goes nothing lies behind it, and the default remap is returned.
        remap.first = static_cast<uint32_t>(a1);
        remap.shift = -(a1 - a0);
    }
    return remap;
}

void EnlightenSceneMapping::Clear()
{
    m_Renderers.clear();
    m_Systems.clear();
    m_Probesets.clear();
    m_SceneRanges.clear();
    m_SystemAtlases.clear();
    m_TerrainChunks.clear();
    // The map holds indices into the renderer list, so it must be emptied along with it.
    m_RendererIndexMap.clear();
}

// ---- Consistency ----

std::string EnlightenSceneMapping::CheckConsistency() const
{
    // The values may come straight from a file, so the sums are made in 64 bits, where an index
    // plus a size cannot wrap round and pass a range test.
    const int64_t renderers = static_cast<int64_t>(m_Renderers.size());
    const int64_t systems = static_cast<int64_t>(m_Systems.size());
    const int64_t atlases = static_cast<int64_t>(m_SystemAtlases.size());
    // The renderer runs tile the list in system order, each naming its own system: the cut-out of
    // a scene removes one block and shifts everything behind it by the same amounts.
    int64_t runEnd = 0;
    for (int64_t s = 0; s < systems; ++s)
    {
        const EnlightenSystemInformation& system = m_Systems[s];
        const int64_t begin = system.rendererIndex;
        const int64_t end = begin + system.rendererSize;
        // A system without renderers must also start where the previous run ended, because Erase
        // takes its bounds from the first and last system whatever their sizes. The end is tested
        // before the loop below reads the run.
        if (begin != runEnd || end > renderers)
            return Format("system %lld has renderers [%lld, %lld), not following the previous run within the %lld",
                          static_cast<long long>(s), static_cast<long long>(begin), static_cast<long long>(end),
                          static_cast<long long>(renderers));
        for (int64_t r = begin; r < end; ++r)
            if (m_Renderers[r].systemId != s)
                return Format("renderer %lld in the run of system %lld names system %d", static_cast<long long>(r),
                              static_cast<long long>(s), m_Renderers[r].systemId);
        runEnd = end;
        if (system.atlasIndex < 0 || system.atlasIndex >= atlases)
            return Format("system %lld names atlas %d of %lld", static_cast<long long>(s), system.atlasIndex,
                          static_cast<long long>(atlases));
    }
    if (runEnd != renderers)
        return Format("%lld renderers lie outside every system's run", static_cast<long long>(renderers - runEnd));
    // Each scene's systems use one run of atlases from the end of the previous scene's run, so
    // that cutting a scene out removes exactly its atlases. Without ranges the table is one scene.
    dynamic_array<SceneRange> whole;
    const dynamic_array<SceneRange>* ranges = &m_SceneRanges;
    if (m_SceneRanges.empty())
    {
        // The handle is a filler that the checks do not read. With no systems this adds no range,
        // and the final comparison then demands that there are no atlases either.
        InitializeMainSceneRange(0, static_cast<int>(systems), whole);
        ranges = &whole;
    }
    int64_t nextSystem = 0, nextAtlas = 0;
    for (const SceneRange& range : *ranges)
    {
        if (range.first != nextSystem || range.count < 0 || range.first + int64_t(range.count) > systems)
            return Format("scene range (%d, %d) does not follow the previous one within %lld systems", range.first,
                          range.count, static_cast<long long>(systems));
        // For a range without systems these values leave nextAtlas unchanged.
        int64_t low = atlases, high = nextAtlas;
        for (int64_t s = range.first; s < range.first + int64_t(range.count); ++s)
        {
            low = std::min<int64_t>(low, m_Systems[s].atlasIndex);
            high = std::max<int64_t>(high, m_Systems[s].atlasIndex + 1);
        }
        // If the first scene uses atlases 0 and 1, the lowest atlas of the next one must be 2. A
        // lower one would be shared with the first scene and vanish with it in Erase.
        if (range.count > 0 && low != nextAtlas)
            return Format("the systems of scene range %d start at atlas %lld, not %lld", range.first,
                          static_cast<long long>(low), static_cast<long long>(nextAtlas));
        nextSystem = range.first + int64_t(range.count);
        nextAtlas = high;
    }
    // Systems or atlases left over at the end belong to no scene, so no Erase would remove them.
    if (nextSystem != systems || nextAtlas != atlases)
        return Format("%lld systems and %lld atlases, the scene ranges cover %lld and %lld",
                      static_cast<long long>(systems), static_cast<long long>(atlases),
                      static_cast<long long>(nextSystem), static_cast<long long>(nextAtlas));
    for (int64_t i = 0; i < atlases; ++i)
    {
        const EnlightenSystemAtlasInformation& atlas = m_SystemAtlases[i];
        if (atlas.atlasSize < 0)
            return Format("atlas %lld has size %d", static_cast<long long>(i), atlas.atlasSize);
        if (atlas.firstSystemId < 0 || atlas.firstSystemId >= systems)
            return Format("atlas %lld names system %d of %lld", static_cast<long long>(i), atlas.firstSystemId,
                          static_cast<long long>(systems));
    }
    for (size_t i = 0; i < m_TerrainChunks.size(); ++i)
    {
        const EnlightenTerrainChunksInformation& chunks = m_TerrainChunks[i];
        const int64_t count = static_cast<int64_t>(chunks.numChunksInX) * chunks.numChunksInY;
        // A grid of 0 chunks passes, but its first system must exist even then, since
        // GetTerrainNumChunks reads it without a test.
        if (chunks.numChunksInX < 0 || chunks.numChunksInY < 0 || chunks.firstSystemId < 0 ||
            chunks.firstSystemId >= systems || chunks.firstSystemId + count > systems)
            return Format("terrain chunks %zu (%d x %d from system %d) leave the %lld systems", i, chunks.numChunksInX,
                          chunks.numChunksInY, chunks.firstSystemId, static_cast<long long>(systems));
    }
    return std::string();
}

void EnlightenSceneMapping::ValidateAfterRead()
{
    const std::string fault = CheckConsistency();
    if (fault.empty())
    {
        // The map is not part of the stored data, so lookups by instance ID work only from here
        // on.
        BuildRemapTables();
        return;
    }
    ErrorString(Format("EnlightenSceneMapping: invalid data (%s); the scene has no realtime GI", fault.c_str()).c_str());
    // Nothing is kept in part: with the tables empty, the lookups report nothing found instead of
    // following bad indices.
    Clear();
}

// ---- Serialised form ----

template<class TransferFunction>
void EnlightenRendererInformation::Transfer(TransferFunction& transfer)
{
    TRANSFER(renderer);
    transfer.Transfer(dynamicLightmapSTInSystem, "dynamicLightmapSTInSystem", kTransferAsVectorMask);
    TRANSFER(systemId);
    TRANSFER(instanceHash);
}

template<class TransferFunction>
void EnlightenSystemInformation::Transfer(TransferFunction& transfer)
{
    TRANSFER(rendererIndex);
    TRANSFER(rendererSize);
    TRANSFER(atlasIndex);
    TRANSFER(atlasOffsetX);
    TRANSFER(atlasOffsetY);
    TRANSFER(inputSystemHash);
    TRANSFER(radiositySystemHash);
}

template<class TransferFunction>
void EnlightenSystemAtlasInformation::Transfer(TransferFunction& transfer)
{
    TRANSFER(atlasSize);
    TRANSFER(atlasHash);
    TRANSFER(firstSystemId);
}

template<class TransferFunction>
void EnlightenTerrainChunksInformation::Transfer(TransferFunction& transfer)
{
    TRANSFER(firstSystemId);
    TRANSFER(numChunksInX);
    TRANSFER(numChunksInY);
}

template<class TransferFunction>
void EnlightenSceneMapping::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Renderers);
    // A remap pass deals with object references, which the renderer entries hold, so it stops
    // after them and does not reach the validation.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        TRANSFER(m_Systems);
        TRANSFER(m_Probesets);
        TRANSFER(m_SystemAtlases);
        TRANSFER(m_TerrainChunks);
        // Validation comes last because it compares the tables with one another. The scene ranges
        // are not transferred, so SetSceneHandle has to supply the handle after a load.
        if constexpr (TransferFunction::IsReading())
            ValidateAfterRead();
    }
}

// The Transfer templates are defined in this source file, so the instantiations other code links
// against have to be made here.
INSTANTIATE_TEMPLATE_TRANSFER(EnlightenRendererInformation)
INSTANTIATE_TEMPLATE_TRANSFER(EnlightenSystemInformation)
INSTANTIATE_TEMPLATE_TRANSFER(EnlightenSystemAtlasInformation)
INSTANTIATE_TEMPLATE_TRANSFER(EnlightenTerrainChunksInformation)
INSTANTIATE_TEMPLATE_TRANSFER(EnlightenSceneMapping)

/*
 * Owns the program's one navigation mesh, together with its queries, crowd and carving, and drives
 * them from the player loop. Scene data goes through a registry, so data held by several scenes is
 * loaded once, and becomes a numbered layer of tiles and off-mesh connections. The first load
 * builds the systems; when the last layer goes, the mesh and its queries are freed, while the
 * crowd and carving objects stay for the next load. Tiles loaded from an asset point straight into
 * the asset's bytes, so the data must be purged before those bytes go. In a frame, Update applies
 * finished carving, refreshes links, steps the crowd and writes agent transforms; after the
 * scripts, obstacles are updated and the next carving starts.
 */
#include "Runtime/AI/Internal/NavMeshManager.h"

#include "Runtime/AI/Internal/Components/NavMeshAgent.h"
#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"
#include "Runtime/AI/Internal/Components/OffMeshLink.h"
#include "Runtime/AI/Internal/Crowd/Crowd.h"
#include "Runtime/AI/Internal/HeightMesh/HeightMeshQuery.h"
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshAlloc.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"
#include "Runtime/AI/Internal/Obstacles/NavMeshCarving.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
NavMeshManager* s_NavMeshManager = nullptr;

// Shared by the manager's own query and by the crowd, which receives it in setNavMesh.
constexpr int kQueryNodeCount = 4096;
constexpr float kParamTolerance = 1e-5f;

// Asks for 16-byte alignment and for null on exhaustion, so code that allocates through this hook
// has to check the result. The label must match the one in OrvaneDetourFree, because the memory is
// released under the label it was taken with.
void* OrvaneDetourAlloc(int size)
{
    return malloc_internal(size_t(size), 16, kMemAI, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}
void OrvaneDetourFree(void* p)
{
    free_alloc_internal(p, kMemAI);
}
// Temporary memory has its own label, so a block from here must go back through
// OrvaneDetourFreeTemp and not through OrvaneDetourFree.
void* OrvaneDetourAllocTemp(int size)
{
    return malloc_internal(size_t(size), 16, kMemTempAlloc, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}
void OrvaneDetourFreeTemp(void* p)
{
    free_alloc_internal(p, kMemTempAlloc);
}
void* OrvaneDetourRealloc(void* p, int size)
{
    return realloc_internal(p, size_t(size), 16, kMemAI, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

// A NaN differs from everything.
bool SameParam(float a, float b)
{
    // The tolerance is absolute, not relative. Values of 0.5 and 0.500001 match, while 0.5 and
    // 0.5001 do not. Two equal infinities also count as different, since their difference is NaN.
    return std::fabs(a - b) <= kParamTolerance;
}

// Decides whether further data may join the mesh that is already built; LoadData refuses the data
// when this returns false.
bool CompareNavMeshParams(const NavMeshParams& a, const NavMeshParams& b)
{
    return SameParam(a.tileSize, b.tileSize) && SameParam(a.walkableHeight, b.walkableHeight) &&
           SameParam(a.walkableRadius, b.walkableRadius) && SameParam(a.walkableClimb, b.walkableClimb);
}

// Turns an area number into a one-bit mask: area 3 gives 8. Shifting a 32-bit value by 32 or more
// is undefined in C++, so larger areas give 0, which SetOffMeshConnectionActive reads as inactive.
uint32_t AreaFlags(unsigned area)
{
    return area < 32 ? 1u << area : 0u;
}

void AIUpdate()
{
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->Update();
}

// Obstacles come first so that the carving started here already knows which of them were added or
// dropped this frame.
void AIUpdatePostScript()
{
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
    {
        manager->UpdateNavMeshObstacles();
        manager->UpdateCarving();
    }
}

// The jobs' table, as the job system reads it while the main thread waits.
NavMeshManager::UpdateTransformGetMessagesInfo s_WriteBackJobs[NavMeshManager::kMaxWriteBackJobs];

// Adapts the job system's untyped callback to the manager's static method; the index picks one
// entry of the table.
void WriteBackJob(void* userData, unsigned index)
{
    NavMeshManager::UpdateTransformsGetMessagesMultiThreaded(
        static_cast<NavMeshManager::UpdateTransformGetMessagesInfo*>(userData), index);
}

const char* const kAgentAndObstacleWarning = "NavMeshAgent and NavMeshObstacle components are active at the same "
                                             "time. This can lead to errorneous behavior.";

// Removes in constant time by moving the last element into the gap, so list order is not kept.
// Removing index 0 from A, B, C leaves C, B, and C is told that its handle is now 0.
template<class T>
void SwapRemove(dynamic_array<T*>& list, int& index)
{
    if (index < 0 || size_t(index) >= list.size())
        return;
    list[size_t(index)] = list.back();
    // The handle is set before index becomes -1. When the removed element is itself the last one,
    // it briefly gets its old index back, and the final write to index must win if the caller
    // passed the component's own handle.
    list[size_t(index)]->SetManagerHandle(index);
    list.pop_back();
    index = -1;
}

// The result points into the tile's own bytes and lives no longer than they do. Callers have to
// handle null for tiles that are empty or too short.
const dtMeshHeader* HeaderOf(const NavMeshTileData& tile)
{
    // Loading refused anything shorter than a header, so a stored tile here holds one.
    if (tile.m_MeshData.size() < sizeof(dtMeshHeader))
        return nullptr;
    return reinterpret_cast<const dtMeshHeader*>(tile.m_MeshData.data());
}
} // namespace

// ---- registry ----

void NavMeshSceneDataRegistry::Add(int scene, const NavMeshData* data)
{
    // Duplicates are accepted: the same scene and data may be listed twice, and RemoveScene drops
    // both.
    m_Entries.push_back(SceneData{scene, data});
}

void NavMeshSceneDataRegistry::RemoveScene(int scene)
{
    for (size_t i = 0; i < m_Entries.size();)
    {
        // After a swap the index stays put, because the entry moved in from the back has not been
        // tested yet. Advancing here would skip it.
        if (m_Entries[i].scene == scene)
        {
            m_Entries[i] = m_Entries.back();
            m_Entries.pop_back();
        }
        else
            ++i;
    }
}

void NavMeshSceneDataRegistry::GetData(int scene, dynamic_array<const NavMeshData*>& out) const
{
    for (const SceneData& entry : m_Entries)
    {
        if (entry.scene == scene)
            out.push_back(entry.data);
    }
}

// The inverse of GetData. An empty result tells UnloadNavMeshData that no scene needs the data any
// more.
void NavMeshSceneDataRegistry::GetScenes(const NavMeshData* data, dynamic_array<int>& out) const
{
    for (const SceneData& entry : m_Entries)
    {
        if (entry.data == data)
            out.push_back(entry.scene);
    }
}

bool NavMeshSceneDataRegistry::HoldsData(const NavMeshData* data) const
{
    for (const SceneData& entry : m_Entries)
    {
        if (entry.data == data)
            return true;
    }
    return false;
}

// ---- life cycle ----

void InitializeNavMeshManager()
{
    s_NavMeshManager = ORVANE_NEW(NavMeshManager, kMemAI)();
    gPlayerLoopCallbacks.AIUpdate = &AIUpdate;
    gPlayerLoopCallbacks.AIUpdatePostScript = &AIUpdatePostScript;
}

// The callbacks are cleared first so the player loop cannot enter a manager that is being
// destroyed. The global pointer is cleared before the delete, so GetNavMeshManagerPtr returns null
// to code that runs during destruction.
void CleanupNavMeshManager()
{
    gPlayerLoopCallbacks.AIUpdate = nullptr;
    gPlayerLoopCallbacks.AIUpdatePostScript = nullptr;
    NavMeshManager* manager = s_NavMeshManager;
    s_NavMeshManager = nullptr;
    if (manager != nullptr)
        ORVANE_DELETE(manager, kMemAI);
}

NavMeshManager* GetNavMeshManagerPtr()
{
    return s_NavMeshManager;
}

// Dereferences without a check, so it may be called only between InitializeNavMeshManager and
// CleanupNavMeshManager. Elsewhere use GetNavMeshManagerPtr and test for null.
NavMeshManager& GetNavMeshManager()
{
    return *s_NavMeshManager;
}

NavMeshManager::NavMeshManager()
{
    // The hooks are global and must be in place before the first mesh or query is allocated, so
    // that memory is taken and released by the same pair of functions.
    dtAllocSetCustom(&OrvaneDetourAlloc, &OrvaneDetourFree, &OrvaneDetourAllocTemp, &OrvaneDetourFreeTemp,
                     &OrvaneDetourRealloc);
}

NavMeshManager::~NavMeshManager()
{
    // The class is cleaned up after every object is gone: components still listed are freed
    // memory, and nothing may tell them the mesh goes.
    m_Agents.clear();
    m_Obstacles.clear();
    m_OffMeshLinks.clear();
    // The carving goes first: its end completes the carve job still in flight, which reads the
    // layers' source tiles that the clean-up frees.
    if (m_Carving != nullptr)
        ORVANE_DELETE(m_Carving, kMemAI);
    // With the three lists empty, the notification inside Cleanup reaches no component.
    Cleanup();
    if (m_Crowd != nullptr)
        ORVANE_DELETE(m_Crowd, kMemAI);
    // The hooks are reset last, because the mesh, the queries and the crowd are freed above and
    // their memory must go back through the functions that supplied it.
    dtAllocSetCustom(nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Called while the mesh still exists, so components can let go of agents, connections and handles
// that refer to it.
void NavMeshManager::NotifyNavMeshCleanup()
{
    for (NavMeshAgent* agent : m_Agents)
        agent->RemoveFromCrowdSystem();
    for (NavMeshObstacleInfo& info : m_Obstacles)
        info.obstacle->OnNavMeshCleanup();
    for (OffMeshLink* link : m_OffMeshLinks)
        link->OnNavMeshCleanup();
}

// Brings the manager back to its state before the first load. It also works on a half-built set of
// systems, which is why the error path uses it. The crowd and carving objects are kept, and the
// two crowd settings return to 2.0 and 100.
void NavMeshManager::Cleanup()
{
    NotifyNavMeshCleanup();
    dtFreeNavMeshQuery(m_NavMeshQuery);
    m_NavMeshQuery = nullptr;
    dtFreeNavMesh(m_NavMesh);
    m_NavMesh = nullptr;
    if (m_HeightMeshQuery != nullptr)
        ORVANE_DELETE(m_HeightMeshQuery, kMemAI);
    m_HeightMeshQuery = nullptr;
    // Layer numbers start over at 1 after this, which is possible because no tile or layer with an
    // old number is left.
    m_NextLayer = 0;
    m_Layers.clear();
    m_AvoidancePredictionTime = 2.0f;
    m_PathfindingIterationsPerFrame = 100;
}

// Reports the step that failed and then drops everything built so far. The resulting null
// m_NavMesh is how LoadData learns of the failure.
void NavMeshManager::CleanupWithError(const char* step)
{
    if (step != nullptr)
    {
        char message[96];
        std::snprintf(message, sizeof(message), "Creating NavMesh failed: '%s'", step);
        ErrorString(message);
    }
    else
        ErrorString("Creating NavMesh failed");
    Cleanup();
}

void NavMeshManager::InitializeNavMeshSystems(const NavMeshData* data)
{
    // Starting from a clean state leaves each pointer either null or valid, so any later step can
    // fail and hand over to CleanupWithError.
    Cleanup();
    // Data without tiles is not an error: no mesh is built, nothing is logged, and LoadData
    // returns 0.
    if (data->GetNavMeshTiles().empty())
        return;
    // These values become the reference that all later data is compared with, for as long as this
    // mesh lives.
    m_Params = data->GetNavMeshParams();
    m_QueryExtents = Vector3f(m_Params.walkableRadius, m_Params.walkableHeight, m_Params.walkableRadius);
    m_NavMesh = dtAllocNavMesh();
    if (m_NavMesh == nullptr)
        return CleanupWithError("Out of memory");
    const dtNavMeshParams params = {m_Params.tileSize, m_Params.walkableHeight, m_Params.walkableRadius,
                                    m_Params.walkableClimb, m_Params.cellSize};
    if (NavStatusFailed(m_NavMesh->init(params)))
        return CleanupWithError("Initialization");
    // The query is bound to the mesh at creation, so the mesh has to be allocated and initialized
    // first, and Cleanup frees the two in the opposite order.
    m_NavMeshQuery = dtAllocNavMeshQuery(m_NavMesh, kQueryNodeCount);
    if (m_NavMeshQuery == nullptr)
        return CleanupWithError("Query allocation");
    m_HeightMeshQuery = ORVANE_NEW(HeightMeshQuery, kMemAI)();
    if (m_HeightMeshQuery == nullptr)
        return CleanupWithError("Height query allocation");
    // The height query gets 5% more than the walkable climb; a climb of 0.4 becomes 0.42.
    m_HeightMeshQuery->Init(m_Params.walkableClimb * 1.05f, m_Params.cellSize);
    if (!InitializeCrowdSystem(m_Params.walkableRadius * 10.0f))
        return CleanupWithError("Crowd initialization");
    InitializeCarvingSystem();
    // Obstacles hear of the new mesh last, when the crowd and the carving they may depend on are
    // both ready.
    for (NavMeshObstacleInfo& info : m_Obstacles)
        info.obstacle->OnNavMeshInitialize();
}

// The crowd is created once and outlives single meshes. Later calls skip the creation and only
// point it at the new mesh and height query. The caller passes ten times the walkable radius as
// extentBase, so a radius of 0.5 gives 5.
bool NavMeshManager::InitializeCrowdSystem(float extentBase)
{
    if (m_Crowd == nullptr)
    {
        m_Crowd = ORVANE_NEW(dtCrowd, kMemAI)();
        if (m_Crowd->init(4) != kNavSuccess)
            return false;
        // The four finer avoidance qualities differ from the first only in their adaptive sampling.
        static const uint8_t kSampling[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
        for (int i = 0; i < 4; ++i)
        {
            // Each pass starts from a fresh copy of quality 0, so nothing carries over between
            // qualities. Pass i writes quality i + 1: for i = 2, quality 3 gets 7 divisions, 2
            // rings and depth 3.
            dtObstacleAvoidanceParams params = m_Crowd->getObstacleAvoidanceParams(0);
            params.adaptiveDivisions = kSampling[i][0];
            params.adaptiveRings = kSampling[i][1];
            params.adaptiveDepth = kSampling[i][2];
            m_Crowd->setObstacleAvoidanceParams(i + 1, params);
        }
    }
    // Copied on each initialization because Cleanup has just reset the members, and a crowd kept
    // from an earlier mesh would otherwise run with its old values.
    m_Crowd->avoidancePredictionTime = m_AvoidancePredictionTime;
    m_Crowd->pathfindingIterationsPerFrame = m_PathfindingIterationsPerFrame;
    return m_Crowd->setNavMesh(m_NavMesh, m_HeightMeshQuery, extentBase, kQueryNodeCount);
}

void NavMeshManager::InitializeCarvingSystem()
{
    if (m_Carving == nullptr)
        m_Carving = ORVANE_NEW(NavMeshCarving, kMemAI)();
}

// ---- loading ----

int NavMeshManager::LoadData(const NavMeshData* data)
{
    // No carve job may read a source tile while the layers change.
    if (m_Carving != nullptr)
        m_Carving->ApplyCarveResults();
    // The first data defines the mesh and its parameters; once a mesh exists, further data must
    // match them.
    if (m_NavMesh == nullptr)
    {
        InitializeNavMeshSystems(data);
        if (m_NavMesh == nullptr)
            return 0;
    }
    else if (!CompareNavMeshParams(data->GetNavMeshParams(), m_Params))
    {
        ErrorString("Loading additional NavMesh failed. NavMeshes must be baked using identical bake settings.");
        return 0;
    }
    // Layer 0 is never handed out, so 0 can stand for failure here and for the caller.
    const int layer = LoadDataInternal(data);
    if (layer != 0)
    {
        // Agents are told after the layer is complete, with tiles, heights and connections in
        // place, so they can look for a position on it at once.
        for (NavMeshAgent* agent : m_Agents)
            agent->OnNavMeshAdded();
    }
    else if (m_Layers.empty())
        Cleanup();
    return layer;
}

int NavMeshManager::LoadDataInternal(const NavMeshData* data)
{
    const int layer = m_NextLayer == 0 ? 1 : m_NextLayer;
    // The number is used up even when the load fails below. Tiles left under it therefore cannot
    // share a layer with those of a later load.
    m_NextLayer = layer + 1;

    LayerData entry;
    entry.data = data;
    const std::vector<NavMeshTileData>& tiles = data->GetNavMeshTiles();
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        // Empty tiles are normal and are skipped without being recorded, so entry.tiles can be
        // shorter than the asset's list.
        if (tiles[i].m_MeshData.empty())
            continue;
        // Flags 0: the bytes stay the asset's; the mesh only reads them.
        auto* bytes = const_cast<uint8_t*>(tiles[i].m_MeshData.data());
        const NavStatus status =
            m_NavMesh->addTile(bytes, int(tiles[i].m_MeshData.size()), 0, uint32_t(layer), nullptr);
        if (NavStatusFailed(status))
        {
            // A status can carry several bits. The format and memory cases are tested first for a
            // readable message; anything else is printed as a hexadecimal code with the tile's
            // index.
            if (NavStatusHas(status, kNavWrongMagic) || NavStatusHas(status, kNavWrongVersion))
                ErrorString("Loading NavMesh failed - wrong format. Please rebake the NavMesh.");
            else if (NavStatusHas(status, kNavOutOfMemory))
                ErrorString("Loading NavMesh failed - out of memory.");
            else
            {
                char message[96];
                std::snprintf(message, sizeof(message), "Loading NavMesh tile #%i failed. Error code: %x", int(i),
                              unsigned(status));
                ErrorString(message);
            }
            return 0;
        }
        const dtMeshHeader* header = HeaderOf(tiles[i]);
        // The position is stored instead of a tile reference, because carving may replace the
        // tile. UnloadData looks up whatever stands at that position at the time.
        entry.tiles.push_back(TilePosition{header->x, header->y});
    }

    // Only checked height meshes reach the query, whose walks trust their indices.
    dynamic_array<const HeightMeshData*> heightMeshes;
    for (const HeightMeshData& mesh : data->GetHeightMeshes())
    {
        if (IsValidHeightMesh(mesh))
            heightMeshes.push_back(&mesh);
        else
        {
            const std::string message = "Invalid height mesh in NavMeshData '" + std::string(data->GetName()) + "'";
            ErrorString(message.c_str());
        }
    }
    m_HeightMeshQuery->AddHeightData(layer, heightMeshes, &data->GetHeightmaps());

    for (const AutoOffMeshLinkData& link : data->GetOffMeshLinks())
    {
        dtOffMeshConnectionParams params = {};
        for (int k = 0; k < 3; ++k)
        {
            params.startPos[k] = link.m_Start[k];
            params.endPos[k] = link.m_End[k];
        }
        params.radius = link.m_Radius;
        params.costModifier = -1.0f;
        params.direction = link.m_LinkDirection;
        params.flags = AreaFlags(link.m_Area);
        params.area = link.m_Area;
        params.linkType = int16_t(link.m_LinkType);
        // A user id of 0 marks a connection with no link component behind it. Update relies on
        // this to ignore agents on baked links.
        params.userId = 0;
        // A reference of 0 means the connection was not made. Leaving it out keeps the list to
        // connections UnloadData really has to remove.
        if (const uint64_t ref = m_NavMesh->addOffMeshConnection(params))
            entry.connections.push_back(ref);
    }
    m_Layers[layer] = std::move(entry);
    // Marked after the layer is stored, since GetSourceTileDataAt finds nothing for a layer that
    // is not yet in m_Layers.
    if (m_Carving != nullptr)
        m_Carving->SetDirtyLayer(layer);
    return layer;
}

// Scenes share data: if scenes 1 and 2 both bring the same asset, only the first call loads it,
// and the second just adds a registry entry.
void NavMeshManager::LoadNavMeshData(int scene, const NavMeshData* data)
{
    if (data == nullptr)
        return;
    // A data that failed to load stays registered and is not tried again by later scenes.
    if (!m_SceneRegistry.HoldsData(data))
        LoadData(data);
    m_SceneRegistry.Add(scene, data);
}

void NavMeshManager::UnloadNavMeshData(int scene)
{
    dynamic_array<const NavMeshData*> held;
    // The scene's data is copied out before its entries are removed, and the removal comes before
    // the check below. Otherwise the scene would still count as a holder and nothing would be
    // purged. If the scene listed the same data twice, the second purge finds nothing left to do.
    m_SceneRegistry.GetData(scene, held);
    m_SceneRegistry.RemoveScene(scene);
    for (const NavMeshData* data : held)
    {
        dynamic_array<int> scenes;
        m_SceneRegistry.GetScenes(data, scenes);
        if (scenes.empty())
            PurgeData(data);
    }
}

void NavMeshManager::PurgeData(const NavMeshData* data)
{
    // Layer numbers are collected first because UnloadData erases from m_Layers, which would
    // invalidate the iterator of a running loop.
    dynamic_array<int> layers;
    for (const auto& [layer, entry] : m_Layers)
    {
        if (entry.data == data)
            layers.push_back(layer);
    }
    for (int layer : layers)
        UnloadData(layer);
    // This runs after the layers are unloaded. If the last of them took the mesh with it, the call
    // returns at its null check.
    RemoveTilesReadingFrom(data);
    dynamic_array<int> scenes;
    m_SceneRegistry.GetScenes(data, scenes);
    for (int scene : scenes)
        m_SceneRegistry.RemoveScene(scene);
}

void NavMeshManager::RemoveTilesReadingFrom(const NavMeshData* data)
{
    // A load that failed part-way leaves the tiles before the failing one in the mesh with no
    // layer entry; they still read the asset's bytes, which are about to go.
    if (m_NavMesh == nullptr)
        return;
    for (const NavMeshTileData& source : data->GetNavMeshTiles())
    {
        if (source.m_MeshData.empty())
            continue;
        for (int i = 0, n = m_NavMesh->getTileSlotCapacity(); i < n; ++i)
        {
            const dtMeshTile* tile = m_NavMesh->getTile(i);
            // Tiles are recognized by the address of their bytes, not by position. A tile built by
            // carving has its own bytes and does not match. A slot without a header is free.
            if (tile->header == nullptr || tile->blob != source.m_MeshData.data())
                continue;
            const uint64_t ref = m_NavMesh->getTileRefAt(tile->layer, tile->header->x, tile->header->y);
            // The reference is resolved back to the same slot before removal, so another tile
            // found at that layer and position is not removed by mistake.
            if (ref != 0 && m_NavMesh->getTileByRef(ref) == tile)
                m_NavMesh->removeTile(ref, nullptr, nullptr);
        }
    }
}

void NavMeshManager::UnloadData(int layer)
{
    // Waits for carving, because a running job may still be reading the source tiles of this
    // layer.
    if (m_Carving != nullptr)
        m_Carving->ApplyCarveResults();
    auto found = m_Layers.find(layer);
    if (found == m_Layers.end())
        return;
    m_HeightMeshQuery->RemoveHeightData(layer);
    // Removes the tile now standing at each recorded position, whether it is the asset's own or
    // one that carving put there.
    for (const TilePosition& tile : found->second.tiles)
        m_NavMesh->removeTile(m_NavMesh->getTileRefAt(uint32_t(layer), tile.x, tile.y), nullptr, nullptr);
    for (uint64_t ref : found->second.connections)
        m_NavMesh->removeOffMeshConnection(ref);
    m_Layers.erase(found);
    // Must stay the last step: it frees the mesh and the height query that the lines above use.
    if (m_Layers.empty())
        Cleanup();
}

// The index is a position in the iteration over the layers, not a layer number. Past the end the
// result is 0.
int NavMeshManager::GetNavMeshDataInstanceID(int index) const
{
    auto it = m_Layers.begin();
    for (int i = 0; i < index && it != m_Layers.end(); ++i)
        ++it;
    return it != m_Layers.end() ? it->second.data->GetInstanceID() : 0;
}

// ---- source tiles ----

void NavMeshManager::GetSourceTileDataBounds(dynamic_array<TileLocation>& out) const
{
    size_t count = 0;
    for (const auto& [layer, entry] : m_Layers)
        count += entry.data->GetNavMeshTiles().size();
    // The results are appended to what the caller already has. The count is an upper limit, since
    // tiles too short for a header are skipped below.
    out.reserve(out.size() + count);
    for (const auto& [layer, entry] : m_Layers)
    {
        for (const NavMeshTileData& tile : entry.data->GetNavMeshTiles())
        {
            const dtMeshHeader* header = HeaderOf(tile);
            if (header == nullptr)
                continue;
            TileLocation location;
            location.bounds = MinMaxAABB(Vector3f(header->boundsMin[0], header->boundsMin[1], header->boundsMin[2]),
                                         Vector3f(header->boundsMax[0], header->boundsMax[1], header->boundsMax[2]));
            location.x = header->x;
            location.y = header->y;
            location.layer = layer;
            out.push_back(location);
        }
    }
}

// Searches the asset, not the mesh, so it returns the uncarved tile even while a carved one is in
// use. The pointer belongs to the asset and is valid only as long as the asset is.
const NavMeshTileData* NavMeshManager::GetSourceTileDataAt(int layer, int x, int y) const
{
    auto found = m_Layers.find(layer);
    if (found == m_Layers.end())
        return nullptr;
    for (const NavMeshTileData& tile : found->second.data->GetNavMeshTiles())
    {
        const dtMeshHeader* header = HeaderOf(tile);
        if (header != nullptr && header->x == x && header->y == y)
            return &tile;
    }
    return nullptr;
}

void NavMeshManager::RemoveTileAt(int layer, int x, int y)
{
    if (m_NavMesh == nullptr)
        return;
    if (const uint64_t ref = m_NavMesh->getTileRefAt(uint32_t(layer), x, y))
        m_NavMesh->removeTile(ref, nullptr, nullptr);
}

// Puts the asset's tile back in place of a carved one. Without a mesh, or without source bytes for
// the position, nothing changes.
void NavMeshManager::RestoreTileAt(int layer, int x, int y)
{
    const NavMeshTileData* source = GetSourceTileDataAt(layer, x, y);
    if (m_NavMesh == nullptr || source == nullptr || source->m_MeshData.empty())
        return;
    auto* bytes = const_cast<uint8_t*>(source->m_MeshData.data());
    if (const dtMeshTile* present = m_NavMesh->getTileAt(uint32_t(layer), x, y))
    {
        // The same address means that the original is already in place, so removing and adding it
        // again would be wasted work.
        if (present->blob == bytes)
            return;
        m_NavMesh->removeTile(m_NavMesh->getTileRefAt(uint32_t(layer), x, y), nullptr, nullptr);
    }
    m_NavMesh->addTile(bytes, int(source->m_MeshData.size()), 0, uint32_t(layer), nullptr);
}

// Takes ownership of the bytes in every case: the mesh keeps them on success, and they are freed
// here on failure. The caller must have got them from the matching dt allocator and must not touch
// them afterwards.
void NavMeshManager::AddTile(unsigned char* data, int size, int layer)
{
    // Flag 1: the mesh owns the bytes from here on.
    if (m_NavMesh == nullptr || NavStatusFailed(m_NavMesh->addTile(data, size, 1, uint32_t(layer), nullptr)))
        dtFree(data);
}

// ---- off-mesh connections ----

uint64_t NavMeshManager::AddOffMeshConnection(const Vector3f& start, const Vector3f& end, int instanceID,
                                              bool bidirectional, unsigned char area)
{
    if (m_NavMesh == nullptr)
        return 0;
    dtOffMeshConnectionParams params = {};
    for (int k = 0; k < 3; ++k)
    {
        params.startPos[k] = start[k];
        params.endPos[k] = end[k];
    }
    params.radius = m_NavMesh->getParams().walkableRadius;
    params.costModifier = -1.0f;
    params.direction = bidirectional ? 1 : 0;
    params.flags = AreaFlags(area);
    params.area = area;
    params.linkType = 0;
    // Update reads this id back to find the link component. The cast to unsigned and back keeps
    // negative instance ids intact.
    params.userId = uint32_t(instanceID);
    return m_NavMesh->addOffMeshConnection(params);
}

void NavMeshManager::RemoveOffMeshConnection(uint64_t ref)
{
    if (m_NavMesh != nullptr)
        m_NavMesh->removeOffMeshConnection(ref);
}

// The outputs are written only when the result is true; on false they keep whatever the caller had
// in them.
bool NavMeshManager::GetOffMeshConnection(uint64_t ref, Vector3f* start, Vector3f* end, float* radius) const
{
    const dtOffMeshConnection* connection = m_NavMesh != nullptr ? m_NavMesh->getOffMeshConnection(ref) : nullptr;
    if (connection == nullptr)
        return false;
    const float* a = connection->ends[0].position;
    const float* b = connection->ends[1].position;
    *start = Vector3f(a[0], a[1], a[2]);
    *end = Vector3f(b[0], b[1], b[2]);
    *radius = connection->radius;
    return true;
}

void NavMeshManager::SetOffMeshConnectionActive(uint64_t ref, bool active)
{
    const dtOffMeshConnection* connection = m_NavMesh != nullptr ? m_NavMesh->getOffMeshConnection(ref) : nullptr;
    if (connection == nullptr)
        return;
    // Flags other than 0 mean active, so a request for the current state ends here. Otherwise the
    // flags are rebuilt from the area, which is why switching a connection off loses nothing: area
    // 3 goes from 8 to 0 and back to 8.
    if ((connection->flags != 0) == active)
        return;
    m_NavMesh->setOffMeshConnectionFlags(ref, active ? AreaFlags(connection->area) : 0u);
}

void NavMeshManager::SetOffMeshConnectionCostOverride(uint64_t ref, float cost)
{
    if (m_NavMesh != nullptr)
        m_NavMesh->setOffMeshConnectionCostModifier(ref, cost);
}

bool NavMeshManager::IsOffMeshConnectionOccupied(uint64_t ref) const
{
    return m_Crowd != nullptr && m_Crowd->IsRefOccupied(ref);
}

// ---- settings ----

void NavMeshManager::SetAvoidancePredictionTime(float t)
{
    // Written so that a NaN also becomes 0, since it fails the comparison just as negative values
    // do.
    m_AvoidancePredictionTime = t > 0.0f ? t : 0.0f;
    if (m_Crowd != nullptr)
        m_Crowd->avoidancePredictionTime = m_AvoidancePredictionTime;
}

void NavMeshManager::SetPathfindingIterationsPerFrame(int n)
{
    m_PathfindingIterationsPerFrame = n > 0 ? n : 0;
    if (m_Crowd != nullptr)
        m_Crowd->pathfindingIterationsPerFrame = m_PathfindingIterationsPerFrame;
}

void NavMeshManager::UpdateAllNavMeshAgentCosts(int area, float cost)
{
    if (m_Crowd != nullptr)
        m_Crowd->UpdateFilterCost(area, cost);
}

// ---- registration ----

void NavMeshManager::RegisterAgent(NavMeshAgent& agent, int& index)
{
    index = int(m_Agents.size());
    m_Agents.push_back(&agent);
    const auto* obstacle = static_cast<const NavMeshObstacle*>(
        agent.GetGameObject().QueryComponentImplementation(NavMeshObstacle::kClassID));
    // A handle of 0 or more means the obstacle is registered now. RegisterObstacle makes the same
    // test the other way round, so the warning appears whichever component comes second.
    if (obstacle != nullptr && obstacle->GetManagerHandle() >= 0)
        DebugStringToFile(kAgentAndObstacleWarning, 0, "", __LINE__, kLogModeScriptWarning,
                          agent.GetGameObject().GetInstanceID());
}

void NavMeshManager::UnregisterAgent(int& index)
{
    SwapRemove(m_Agents, index);
}

void NavMeshManager::RegisterObstacle(NavMeshObstacle& obstacle, int& index)
{
    // Both handles start at -1, meaning neither in the carving nor in the crowd.
    // UpdateNavMeshObstacles assigns them later.
    m_Obstacles.push_back(NavMeshObstacleInfo{&obstacle, -1, -1});
    index = int(m_Obstacles.size()) - 1;
    const auto* agent =
        static_cast<const NavMeshAgent*>(obstacle.GetGameObject().QueryComponentImplementation(NavMeshAgent::kClassID));
    if (agent != nullptr && agent->GetManagerHandle() >= 0)
        DebugStringToFile(kAgentAndObstacleWarning, 0, "", __LINE__, kLogModeScriptWarning,
                          obstacle.GetGameObject().GetInstanceID());
}

void NavMeshManager::UnregisterObstacle(int& index)
{
    if (index < 0 || size_t(index) >= m_Obstacles.size())
        return;
    NavMeshObstacleInfo& info = m_Obstacles[size_t(index)];
    // Both handles are released before the entry is overwritten, because afterwards nothing would
    // know them and the obstacle would stay in the carving or the crowd.
    if (m_Carving != nullptr && info.carveHandle != -1)
        m_Carving->RemoveObstacle(info.carveHandle);
    if (m_Crowd != nullptr && info.crowdHandle != -1)
        m_Crowd->RemoveObstacle(info.crowdHandle);
    m_Obstacles[size_t(index)] = m_Obstacles.back();
    m_Obstacles[size_t(index)].obstacle->SetManagerHandle(index);
    m_Obstacles.pop_back();
    index = -1;
}

void NavMeshManager::RegisterOffMeshLink(OffMeshLink& link, int& index)
{
    index = int(m_OffMeshLinks.size());
    m_OffMeshLinks.push_back(&link);
}

void NavMeshManager::UnregisterOffMeshLink(int& index)
{
    SwapRemove(m_OffMeshLinks, index);
}

// ---- the frame ----

void NavMeshManager::Update()
{
    // Without a query there is no mesh. This check also keeps the crowd, which outlives a mesh,
    // from being stepped without one.
    if (m_NavMeshQuery == nullptr)
        return;
    // Finished carving goes into the mesh first, so that links and agents below work on the
    // current tiles.
    if (m_Carving != nullptr)
        m_Carving->ApplyCarveResults();
    // Agents in the middle of a link made by a link component, which may make it again below.
    struct AgentLinkState
    {
        int agent;
        int linkInstanceID;
    };
    dynamic_array<AgentLinkState> onLinks(kMemTempAlloc);
    for (size_t i = 0; i < m_Agents.size(); ++i)
    {
        // The state is noted before UpdateOffMeshLinks, because a link that makes its connection
        // again gets a new reference and the agent's old one can no longer be resolved.
        const uint64_t ref = m_Agents[i]->GetInternalAnimationPolyRef();
        uint32_t userId = 0;
        if (ref != 0 && NavStatusSucceeded(m_NavMesh->getOffMeshConnectionUserId(ref, &userId)) && userId != 0)
            onLinks.push_back(AgentLinkState{int(i), int(userId)});
    }
    UpdateOffMeshLinks();
    for (const AgentLinkState& state : onLinks)
    {
        // The link is looked up by id, not kept as a pointer, so a link that no longer exists
        // gives null and the agent is left as it is.
        const auto* link = dynamic_object_cast<OffMeshLink>(Object::IDToPointer(state.linkInstanceID));
        if (link != nullptr && link->GetConnectionRef() != 0)
            m_Agents[size_t(state.agent)]->SetInternalAnimationPolyRef(link->GetConnectionRef());
    }
    UpdateCrowdSystem();
}

void NavMeshManager::UpdateOffMeshLinks()
{
    const bool playing = IsWorldPlaying();
    for (OffMeshLink* link : m_OffMeshLinks)
    {
        if (playing)
            link->UpdateMovedPositions();
        else
            link->UpdatePositions();
    }
}

// Allows one job for each ten agents, plus one, up to the limit. Dividing what remains by the jobs
// left spreads the remainder, so the counts differ by at most one: 25 agents in 3 jobs give 8, 8
// and 9.
int NavMeshManager::SplitWriteBackJobs(int agentCount, int* counts)
{
    const int jobs = std::min(agentCount / 10 + 1, kMaxWriteBackJobs);
    int remaining = agentCount;
    for (int k = 0; k < jobs; ++k)
    {
        counts[k] = remaining / (jobs - k);
        remaining -= counts[k];
    }
    return jobs;
}

// Runs on worker threads. Each job writes to its own stretch of masks and transforms, so no lock
// is needed, but the arrays must not be resized until the jobs are done.
void NavMeshManager::UpdateTransformsGetMessagesMultiThreaded(UpdateTransformGetMessagesInfo* infos, unsigned index)
{
    const UpdateTransformGetMessagesInfo& info = infos[index];
    for (int i = 0; i < info.count; ++i)
        info.masks[i] = info.agents[i]->UpdateTransformGetMessageMask(info.deltaTime, &info.transforms[i]);
}

void NavMeshManager::UpdateCrowdSystem()
{
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // A zero time step, as when time stands still, leaves both the crowd and the transforms
    // untouched.
    if (dt == 0.0f || m_Agents.empty() || m_Crowd == nullptr)
        return;
    m_Crowd->update(dt, nullptr, 0);
    WriteBackTransforms(dt);
}

// Works in three stages: agents with no agent above them are moved in jobs, nested agents on this
// thread, and then the change messages go out, again on this thread.
void NavMeshManager::WriteBackTransforms(float dt)
{
    const size_t count = m_Agents.size();
    // An agent below another agent in a hierarchy is written after the jobs, parents first, so
    // that each job's transforms lie in hierarchies no other job touches.
    dynamic_array<const Transform*> agentTransforms(kMemTempAlloc);
    for (NavMeshAgent* agent : m_Agents)
        agentTransforms.push_back(agent->GetGameObject().QueryComponentTransform());
    // Sorted by address so the ancestor test below can use a binary search; the order has no other
    // meaning.
    std::sort(agentTransforms.begin(), agentTransforms.end());
    dynamic_array<NavMeshAgent*> inJobs(kMemTempAlloc);
    dynamic_array<std::pair<int, size_t>> nested(kMemTempAlloc); // (depth, index in the agents)
    dynamic_array<size_t> slotOf(kMemTempAlloc);                 // each agent's slot in the outputs
    slotOf.resize_initialized(count, 0);
    for (size_t a = 0; a < count; ++a)
    {
        NavMeshAgent* agent = m_Agents[a];
        int depth = 0;
        bool below = false;
        // The walk goes up to the root even after an agent is found, because depth must count
        // every ancestor for the sort below.
        for (const Transform* t = agent->GetGameObject().QueryComponentTransform()->GetParent(); t != nullptr;
             t = t->GetParent())
        {
            ++depth;
            below = below || std::binary_search(agentTransforms.begin(), agentTransforms.end(), t);
        }
        if (below)
            nested.push_back({depth, a});
        else
        {
            // Job agents take the first slots and nested ones follow. With agents 0 to 3 and agent
            // 1 nested, agents 0, 2 and 3 get slots 0, 1 and 2, and agent 1 gets slot 3.
            slotOf[a] = inJobs.size();
            inJobs.push_back(agent);
        }
    }
    dynamic_array<Transform*> transforms(kMemTempAlloc);
    dynamic_array<int> masks(kMemTempAlloc);
    transforms.resize_initialized(count, nullptr);
    masks.resize_initialized(count, 0);

    int counts[kMaxWriteBackJobs];
    // The empty case is handled here because SplitWriteBackJobs returns one job even for no
    // agents.
    const int jobs = inJobs.empty() ? 0 : SplitWriteBackJobs(int(inJobs.size()), counts);
    m_LastWriteBackJobs.assign(counts, counts + jobs);
    m_LastMainThreadWriteBacks = int(nested.size());
    int first = 0;
    for (int k = 0; k < jobs; ++k)
    {
        s_WriteBackJobs[k] = UpdateTransformGetMessagesInfo{inJobs.data() + first, transforms.data() + first,
                                                            masks.data() + first, counts[k], dt};
        first += counts[k];
    }
    if (jobs > 0)
    {
        JobFence fence;
        ScheduleJobForEachInternal(fence, &WriteBackJob, s_WriteBackJobs, jobs, nullptr, kHighJobPriority);
        // The jobs use local arrays and a shared static table, so they must be finished before
        // this method goes on.
        CompleteFenceInternal(fence);
    }
    // A parent has fewer ancestors than its child, so sorting by depth writes parents first. A
    // child written earlier would be carried away from its position when its parent moves.
    std::stable_sort(nested.begin(), nested.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < nested.size(); ++i)
    {
        const size_t slot = inJobs.size() + i;
        slotOf[nested[i].second] = slot;
        masks[slot] = m_Agents[nested[i].second]->UpdateTransformGetMessageMask(dt, &transforms[slot]);
    }

    // The agents do not react to their own moves; every other listener hears them, in agent order.
    Orvane::MessageHandler& handler = Orvane::GameObject::GetMessageHandler();
    // The bit is shared by all agents, so it must be switched on again after the loop, or agents
    // would miss later moves made by other code.
    handler.SetMessageCallbackBit(NavMeshAgent::kClassID, kTransformChanged.messageID, false);
    for (size_t a = 0; a < count; ++a)
    {
        const size_t slot = slotOf[a];
        // A mask of 0 or a null transform means there is no change to report for this agent.
        if (masks[slot] != 0 && transforms[slot] != nullptr)
            transforms[slot]->SendTransformChanged(masks[slot]);
    }
    handler.SetMessageCallbackBit(NavMeshAgent::kClassID, kTransformChanged.messageID, true);
}

// Keeps each obstacle in one of two systems: a carving obstacle at rest cuts the mesh, while any
// other is avoided by the crowd. Both handles record where it is now, so nothing is added twice.
void NavMeshManager::UpdateNavMeshObstacles()
{
    for (NavMeshObstacleInfo& info : m_Obstacles)
    {
        NavMeshObstacle& obstacle = *info.obstacle;
        obstacle.UpdateState();
        const bool carving = obstacle.GetCarving();
        const bool stationary = obstacle.IsStationary();
        if (m_Carving != nullptr)
        {
            // Adding is tied to a handle of -1 and removal to any other value, so an obstacle
            // whose state has not changed costs no carving call.
            if (carving && stationary && info.carveHandle == -1)
                m_Carving->AddObstacle(obstacle, info.carveHandle);
            else if ((!carving || !stationary) && info.carveHandle != -1)
                m_Carving->RemoveObstacle(info.carveHandle);
        }
        if (m_Crowd == nullptr)
            continue;
        if (carving && stationary)
        {
            if (info.crowdHandle != -1)
            {
                m_Crowd->RemoveObstacle(info.crowdHandle);
                // Back to -1 so that a later frame adds the obstacle to the crowd again once it
                // moves or stops carving.
                info.crowdHandle = -1;
            }
            continue;
        }
        if (info.crowdHandle == -1)
            info.crowdHandle = m_Crowd->AddObstacle();
        const Vector3f extents = obstacle.GetWorldExtents();
        const Vector3f velocity = obstacle.GetVelocity();
        Vector3f centre;
        Vector3f axes[3];
        obstacle.GetWorldCenterAndAxes(centre, axes);
        // Position, velocity and shape are sent each frame, since an obstacle in the crowd may
        // move or change its size at any time. The crowd takes plain float pointers, so the
        // address of x stands for the whole vector.
        m_Crowd->SetObstaclePositionAndVelocity(info.crowdHandle, &centre.x, &velocity.x);
        if (obstacle.GetShape() == NavMeshObstacle::kObstacleShapeBox)
            m_Crowd->SetObstacleBox(info.crowdHandle, &extents.x, &axes[0].x, &axes[1].x, &axes[2].x);
        else
            m_Crowd->SetObstacleCylinder(info.crowdHandle, &extents.x, &axes[0].x, &axes[1].x, &axes[2].x);
    }
}

void NavMeshManager::UpdateCarving()
{
    if (m_Carving == nullptr)
        return;
    m_Carving->PrepareCarving();
    m_Carving->Carve();
    // In play the results wait for the next Update, or for a load or unload, so the job can run
    // meanwhile. Outside play they are applied at once.
    if (!IsWorldPlaying())
        m_Carving->ApplyCarveResults();
}

/*
 * Runs carving in passes: PrepareCarving turns obstacle changes into one work item per affected
 * tile, Carve starts the jobs, and ApplyCarveResults waits for them and swaps tiles in the
 * manager. The calls must come in that order, and a pass must be applied before the next is
 * prepared, because the jobs hold raw pointers into the item and result arrays. Item i and result
 * i belong to the same tile throughout. Obstacles register by handle, an index into a table whose
 * freed slots are reused.
 */
#include "Runtime/AI/Internal/Obstacles/NavMeshCarving.h"

#include "Runtime/AI/Internal/NavMesh/NavMeshAlloc.h"
#include "Runtime/AI/Internal/NavMeshData.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Internal/Obstacles/NavMeshTileCarving.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/JobSystem.h"

#include <algorithm>

namespace
{
// Just above the square root of 2: a square corner grown by the radius moves out by radius *
// 1.4142, so an obstacle that far from a tile can still cut it. Radius 0.5 gives a margin of
// 0.7075.
constexpr float kCarveTileExpansion = 1.415f;

// The one batch in flight: the jobs read its items and write its results.
struct CarveJobInfo
{
    int count;
    NavMeshCarving::CarveDataArrays* items;
    NavMeshCarving::CarveResult* results;
};
CarveJobInfo s_CarveJobInfo = {0, nullptr, nullptr};

NavMeshCarveData ZeroCarveData()
{
    NavMeshCarveData data;
    data.shape = 0;
    data.center = data.extents = data.xAxis = data.yAxis = data.zAxis = Vector3f(0.0f, 0.0f, 0.0f);
    data.bounds = MinMaxAABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    return data;
}
} // namespace

NavMeshCarving::NavMeshCarving()
    : m_ObstacleInfo(kMemAI), m_FreeHandles(kMemAI), m_DirtyBounds(kMemAI), m_Results(kMemAI)
{
}

NavMeshCarving::~NavMeshCarving()
{
    ApplyCarveResultsWithoutSwap();
}

// The wait comes first because running jobs still write m_Results. Both lists end empty, so the
// destructor frees nothing twice after an explicit call.
void NavMeshCarving::ApplyCarveResultsWithoutSwap()
{
    CompleteFenceInternal(m_CarveFence);
    for (CarveResult& result : m_Results)
        dtFree(result.data);
    m_Results.clear();
    m_CarveData.clear();
}

// Keeps the obstacle's address, so the obstacle must stay alive until it is removed. The slot
// freed last is reused first: after removing 1 and then 0, the next two adds get 0 and 1.
void NavMeshCarving::AddObstacle(NavMeshObstacle& obstacle, int& handle)
{
    if (!m_FreeHandles.empty())
    {
        handle = m_FreeHandles.back();
        m_FreeHandles.pop_back();
    }
    else
    {
        handle = static_cast<int>(m_ObstacleInfo.size());
        m_ObstacleInfo.push_back(ObstacleCarveInfo());
    }
    ObstacleCarveInfo& info = m_ObstacleInfo[static_cast<size_t>(handle)];
    info.carveData = ZeroCarveData();
    info.carvedBounds = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    info.obstacle = &obstacle;
    info.version = -1;
}

void NavMeshCarving::RemoveObstacle(int& handle)
{
    // A handle out of range or naming a free slot is only reset to -1, so a slot cannot enter the
    // free list twice.
    if (handle < 0 || handle >= static_cast<int>(m_ObstacleInfo.size()) ||
        m_ObstacleInfo[static_cast<size_t>(handle)].obstacle == nullptr)
    {
        handle = -1;
        return;
    }
    ObstacleCarveInfo& info = m_ObstacleInfo[static_cast<size_t>(handle)];
    info.obstacle = nullptr;
    // The tiles this obstacle cut must be redone without it, and the slot may be reused before the
    // next pass, so its box is saved now.
    m_DirtyBounds.push_back(info.carvedBounds);
    m_FreeHandles.push_back(handle);
    handle = -1;
}

bool NavMeshCarving::AnyOverlaps(const dynamic_array<MinMaxAABB>& boxes, const MinMaxAABB& box)
{
    for (const MinMaxAABB& b : boxes)
        if (IntersectAABBAABB(b, box))
            return true;
    return false;
}

bool NavMeshCarving::CompareCarveData(const NavMeshCarveData& a, const NavMeshCarveData& b)
{
    if (a.center.x != b.center.x)
        return a.center.x < b.center.x;
    if (a.center.z != b.center.z)
        return a.center.z < b.center.z;
    if (a.center.y != b.center.y)
        return a.center.y < b.center.y;
    return SqrMagnitude(a.extents) > SqrMagnitude(b.extents);
}

// Returns 0 for a tile to leave alone, 1 to restore and 2 to carve. When an obstacle moves, the
// tile it left matches m_DirtyBounds and the tile it entered matches changed. All obstacles
// touching the tile are collected, moved or not, since a carve starts over from the source tile.
int NavMeshCarving::CollectCarveDataAndOperation(CarveDataArrays& item, const MinMaxAABB& tileBounds,
                                                 const dynamic_array<MinMaxAABB>& changed) const
{
    const bool left = AnyOverlaps(m_DirtyBounds, tileBounds);
    if (!left && !AnyOverlaps(changed, tileBounds))
        return 0;
    for (const ObstacleCarveInfo& info : m_ObstacleInfo)
        if (info.obstacle != nullptr && IntersectAABBAABB(info.carvedBounds, tileBounds))
            item.carveData.push_back(info.carveData);
    if (!item.carveData.empty())
        return 2;
    return left ? 1 : 0;
}

void NavMeshCarving::PrepareCarving()
{
    int occupied = 0;
    for (const ObstacleCarveInfo& info : m_ObstacleInfo)
        occupied += info.obstacle != nullptr;
    if (occupied == 0 && m_DirtyBounds.empty())
        return;

    dynamic_array<MinMaxAABB> changed(kMemTempAlloc);
    for (ObstacleCarveInfo& info : m_ObstacleInfo)
    {
        if (info.obstacle == nullptr || info.obstacle->GetVersion() == info.version)
            continue;
        info.version = info.obstacle->GetVersion();
        // The old box must be saved before the new one replaces it, or the tiles the obstacle left
        // would keep their holes.
        m_DirtyBounds.push_back(info.carvedBounds);
        info.obstacle->GetCarveData(info.carveData);
        info.carvedBounds = info.carveData.bounds;
        changed.push_back(info.carvedBounds);
    }
    if (changed.empty() && m_DirtyBounds.empty() && m_DirtyLayers.empty())
        return;

    NavMeshManager& manager = GetNavMeshManager();
    const float h = manager.GetParams().walkableHeight;
    const float r = manager.GetParams().walkableRadius * kCarveTileExpansion;
    dynamic_array<TileLocation> tiles(kMemTempAlloc);
    manager.GetSourceTileDataBounds(tiles);
    for (const TileLocation& tile : tiles)
    {
        // Only the top is raised: a hull reaches down by the walkable height, so an obstacle up to
        // h above the tile still cuts it.
        const MinMaxAABB grown(tile.bounds.m_Min - Vector3f(r, 0.0f, r), tile.bounds.m_Max + Vector3f(r, h, r));
        CarveDataArrays item;
        item.layer = tile.layer;
        item.tileX = tile.x;
        item.tileY = tile.y;
        // In a dirty layer a tile is carved again if an obstacle touches it, even when no obstacle
        // changed.
        if (m_DirtyLayers.count(tile.layer) != 0)
        {
            for (const ObstacleCarveInfo& info : m_ObstacleInfo)
                if (info.obstacle != nullptr && IntersectAABBAABB(info.carvedBounds, grown))
                    item.carveData.push_back(info.carveData);
            if (!item.carveData.empty())
                m_CarveData.push_back(std::move(item));
        }
        else if (CollectCarveDataAndOperation(item, grown, changed) != 0)
            m_CarveData.push_back(std::move(item));
    }
    // Status 0 with null data means remove, so Carve must run before these are applied.
    m_Results.resize_initialized(m_CarveData.size(), CarveResult{nullptr, 0, 0});
    m_DirtyLayers.clear();
    m_DirtyBounds.clear();
}

void NavMeshCarving::Carve()
{
    if (m_CarveData.empty())
        return;
    s_CarveJobInfo.count = static_cast<int>(m_CarveData.size());
    s_CarveJobInfo.items = m_CarveData.data();
    s_CarveJobInfo.results = m_Results.data();
    ScheduleJobForEachInternal(m_CarveFence, &CarveJobMultithreaded, &s_CarveJobInfo, s_CarveJobInfo.count, nullptr,
                               kHighJobPriority);
}

// Each job writes only its own item and result. The result starts as remove and stays so when the
// source tile is missing or empty.
void NavMeshCarving::CarveJobMultithreaded(void* userData, unsigned index)
{
    CarveJobInfo& info = *static_cast<CarveJobInfo*>(userData);
    CarveDataArrays& item = info.items[index];
    CarveResult& result = info.results[index];
    result = CarveResult{nullptr, 0, 2};
    const NavMeshManager& manager = GetNavMeshManager();
    const NavMeshTileData* source = manager.GetSourceTileDataAt(item.layer, item.tileX, item.tileY);
    if (source == nullptr || source->m_MeshData.empty())
        return;
    std::sort(item.carveData.begin(), item.carveData.end(), &NavMeshCarving::CompareCarveData);
    const NavMeshParams& params = manager.GetParams();
    result.status =
        CarveNavMeshTile(&result.data, &result.dataSize, source->m_MeshData.data(),
                         static_cast<int>(source->m_MeshData.size()), static_cast<unsigned>(item.carveData.size()),
                         item.carveData.data(), params.walkableHeight, params.walkableRadius, params.tileSize);
}

void NavMeshCarving::ApplyCarveResults()
{
    CompleteFenceInternal(m_CarveFence);
    NavMeshManager& manager = GetNavMeshManager();
    for (size_t i = 0; i < m_CarveData.size() && i < m_Results.size(); ++i)
    {
        const CarveDataArrays& item = m_CarveData[i];
        CarveResult& result = m_Results[i];
        if (result.status == 1)
            manager.RestoreTileAt(item.layer, item.tileX, item.tileY);
        else
        {
            // The old tile goes out before the new one is added at the same place. A blob passed
            // to AddTile is no longer freed here.
            manager.RemoveTileAt(item.layer, item.tileX, item.tileY);
            if (result.status == 0 && result.data != nullptr && result.dataSize > 0)
                manager.AddTile(result.data, result.dataSize, item.layer);
            else
                dtFree(result.data);
        }
        result.data = nullptr;
    }
    m_CarveData.clear();
    m_Results.clear();
}

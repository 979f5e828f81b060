#pragma once
// Cuts carving obstacles out of the navigation mesh while the game runs: keeps the obstacle
// table, finds each pass the tiles that obstacles entered, left or changed, rebuilds each on a
// job worker from its source tile, and swaps the results in at the next apply. A tile no obstacle
// touches any more gets its source tile back.
#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <set>
#include <vector>

class NavMeshCarving
{
public:
    struct ObstacleCarveInfo
    {
        NavMeshCarveData carveData;
        MinMaxAABB carvedBounds;   // all zero in a new slot
        NavMeshObstacle* obstacle; // null: a free slot
        int32_t version;           // -1 in a new slot: the first pass takes the obstacle
    };

    struct CarveDataArrays
    {
        int32_t layer = 0;
        int32_t tileX = 0;
        int32_t tileY = 0;
        dynamic_array<NavMeshCarveData> carveData{kMemAI}; // empty: restore
    };

    struct CarveResult
    {
        uint8_t* data;
        int32_t dataSize;
        int32_t status; // 0 replace (remove without data), 1 restore, 2 remove
    };

    NavMeshCarving();
    ~NavMeshCarving();
    NavMeshCarving(const NavMeshCarving&) = delete;
    NavMeshCarving& operator=(const NavMeshCarving&) = delete;

    void AddObstacle(NavMeshObstacle& obstacle, int& handle);
    void RemoveObstacle(int& handle);
    void SetDirtyLayer(int layer) { m_DirtyLayers.insert(layer); }
    void PrepareCarving();
    void Carve();
    void ApplyCarveResults();
    // Waits for the jobs and frees what they wrote, swapping nothing in (the manager is going away).
    void ApplyCarveResultsWithoutSwap();

    // Larger first among equal centres, so a tile's result does not hang on registration order.
    static bool CompareCarveData(const NavMeshCarveData& a, const NavMeshCarveData& b);
    static bool AnyOverlaps(const dynamic_array<MinMaxAABB>& boxes, const MinMaxAABB& box);

    // A test's view.
    bool IsLayerDirty(int layer) const { return m_DirtyLayers.count(layer) != 0; }
    const std::vector<CarveDataArrays>& GetWorkItems() const { return m_CarveData; }
    const dynamic_array<ObstacleCarveInfo>& GetObstacleInfo() const { return m_ObstacleInfo; }
    size_t GetDirtyBoundsCount() const { return m_DirtyBounds.size(); }

private:
    int CollectCarveDataAndOperation(CarveDataArrays& item, const MinMaxAABB& tileBounds,
                                     const dynamic_array<MinMaxAABB>& changed) const;
    static void CarveJobMultithreaded(void* userData, unsigned index);

    JobFence m_CarveFence;
    dynamic_array<ObstacleCarveInfo> m_ObstacleInfo;
    dynamic_array<int32_t> m_FreeHandles;
    dynamic_array<MinMaxAABB> m_DirtyBounds;
    std::set<int32_t> m_DirtyLayers;
    std::vector<CarveDataArrays> m_CarveData;
    dynamic_array<CarveResult> m_Results;
};

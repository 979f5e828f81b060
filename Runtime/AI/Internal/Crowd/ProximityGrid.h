#pragma once
// A hashed uniform grid over the ground plane, rebuilt every frame: each agent and obstacle is
// entered with the box it may sweep, and a query returns the ids near a box, nearest cells first.
// Ids and links are 16-bit, so one grid holds at most 65535 items. Written on the main thread,
// read by the crowd's jobs.
#include <cstdint>

class dtProximityGrid
{
public:
    enum
    {
        kMaxItems = 65535,
    };

    dtProximityGrid() = default;
    ~dtProximityGrid();
    dtProximityGrid(const dtProximityGrid&) = delete;
    dtProximityGrid& operator=(const dtProximityGrid&) = delete;

    bool init(int poolSize);
    void resetCellSize(float cellSizeX, float cellSizeZ);
    // bounds: minX, minZ, maxX, maxZ.
    void addItem(int id, const float* bounds);
    int queryItems(const float* bounds, uint16_t* ids, int maxIds) const;

    int getPoolSize() const { return m_PoolSize; }
    int getItemCount() const { return m_PoolHead; }
    int getBucketCount() const { return m_BucketCount; }
    // Cells left out because the pool was full, since the last reset.
    int getDroppedCount() const { return m_Dropped; }
    // minX, minZ, maxX, maxZ of the cells in use.
    void getBounds(int* bounds) const;

private:
    struct Item
    {
        uint16_t id;
        uint16_t next;
        int16_t x, z;
    };

    void clear();
    int hashPos(int x, int z) const;

    float m_InvCellSizeX = 1.0f;
    float m_InvCellSizeZ = 1.0f;
    Item* m_Pool = nullptr;
    int m_PoolHead = 0;
    int m_PoolSize = 0;
    uint16_t* m_Buckets = nullptr;
    int m_BucketCount = 0;
    int m_MinX = 65535, m_MinZ = 65535, m_MaxX = -65535, m_MaxZ = -65535;
    int m_Dropped = 0;
    bool m_WarnedFull = false;
};

dtProximityGrid* dtAllocProximityGrid();
void dtFreeProximityGrid(dtProximityGrid* grid);

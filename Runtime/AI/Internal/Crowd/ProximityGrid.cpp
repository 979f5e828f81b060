/*
 * Finds the items near a box by hashing grid cells into buckets of linked pool entries. addItem
 * stores one entry for each cell an item's box covers, and queryItems walks the cells of a box
 * from its middle outwards and collects distinct ids. init allocates the pool and buckets; for
 * each new set of items, clear or resetCellSize empties the grid before they are added. The bounds
 * of the used cells are kept along the way, so that queries skip empty space.
 */
#include "Runtime/AI/Internal/Crowd/ProximityGrid.h"

#include "Runtime/AI/Internal/NavMesh/NavMeshAlloc.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
// Marks both an empty bucket and the end of a chain, so no pool index may reach this value.
constexpr uint16_t kGridEnd = 0xffff;

// Gives 128 for 100, and 1 for values of 1 or less.
int GridPowerOfTwo(int v)
{
    int p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

// Cell coordinates are kept in 16 bits; a far or non-finite box is clamped into their range
// instead of wrapping onto unrelated cells.
int GridCellOf(float v, float invSize)
{
    // floor keeps cells even across zero: -0.5 falls in cell -1, where a plain cast would put it
    // in cell 0 with 0.5.
    const float c = std::floor(v * invSize);
    // Written as a negated comparison so that NaN, which fails every ordered comparison, also ends
    // up here and never reaches the cast.
    if (!(c >= -32768.0f))
        return -32768;
    if (c > 32767.0f)
        return 32767;
    return static_cast<int>(c);
}
} // namespace

dtProximityGrid* dtAllocProximityGrid()
{
    void* memory = dtAllocBytes(sizeof(dtProximityGrid));
    return memory != nullptr ? new (memory) dtProximityGrid() : nullptr;
}

void dtFreeProximityGrid(dtProximityGrid* grid)
{
    if (grid == nullptr)
        return;
    grid->~dtProximityGrid();
    dtFree(grid);
}

dtProximityGrid::~dtProximityGrid()
{
    dtFree(m_Buckets);
    dtFree(m_Pool);
}

bool dtProximityGrid::init(int poolSize)
{
    poolSize = std::max(1, std::min(poolSize, int(kMaxItems)));
    // hashPos masks with the bucket count minus one, which reaches all buckets only if the count
    // is a power of two.
    const int bucketCount = GridPowerOfTwo(poolSize);
    dtFree(m_Buckets);
    dtFree(m_Pool);
    m_Buckets = static_cast<uint16_t*>(dtAllocBytes(sizeof(uint16_t) * size_t(bucketCount)));
    m_Pool = static_cast<Item*>(dtAllocBytes(sizeof(Item) * size_t(poolSize)));
    if (m_Buckets == nullptr || m_Pool == nullptr)
    {
        dtFree(m_Buckets);
        dtFree(m_Pool);
        m_Buckets = nullptr;
        m_Pool = nullptr;
        m_BucketCount = 0;
        m_PoolSize = 0;
        return false;
    }
    // Set before clear, which uses the count to mark every bucket empty; the new memory holds no
    // valid chains until then.
    m_BucketCount = bucketCount;
    m_PoolSize = poolSize;
    clear();
    m_InvCellSizeX = 1.0f;
    m_InvCellSizeZ = 1.0f;
    return true;
}

void dtProximityGrid::clear()
{
    for (int i = 0; i < m_BucketCount; ++i)
        m_Buckets[i] = kGridEnd;
    m_PoolHead = 0;
    m_Dropped = 0;
    // An inverted range outside the 16-bit cells: the first item replaces it, and a query on an
    // empty grid gets minX above maxX and returns 0.
    m_MinX = 65535;
    m_MinZ = 65535;
    m_MaxX = -65535;
    m_MaxZ = -65535;
}

// The items have to go, since their cells were computed with the old size. Both sizes must be
// above zero.
void dtProximityGrid::resetCellSize(float cellSizeX, float cellSizeZ)
{
    clear();
    m_InvCellSizeX = 1.0f / cellSizeX;
    m_InvCellSizeZ = 1.0f / cellSizeZ;
}

void dtProximityGrid::getBounds(int* bounds) const
{
    bounds[0] = m_MinX;
    bounds[1] = m_MinZ;
    bounds[2] = m_MaxX;
    bounds[3] = m_MaxZ;
}

int dtProximityGrid::hashPos(int x, int z) const
{
    // Unsigned arithmetic lets negative cells and large products wrap in a defined way. Different
    // cells can share a bucket, so queryItems compares x and z as well.
    const uint32_t h = (uint32_t(x) * 73856093u) ^ (uint32_t(z) * 19349663u);
    return int(h & uint32_t(m_BucketCount - 1));
}

void dtProximityGrid::addItem(int id, const float* bounds)
{
    if (m_Pool == nullptr)
        return;
    const int minX = GridCellOf(bounds[0], m_InvCellSizeX);
    const int minZ = GridCellOf(bounds[1], m_InvCellSizeZ);
    const int maxX = GridCellOf(bounds[2], m_InvCellSizeX);
    const int maxZ = GridCellOf(bounds[3], m_InvCellSizeZ);
    m_MinX = std::min(m_MinX, minX);
    m_MinZ = std::min(m_MinZ, minZ);
    m_MaxX = std::max(m_MaxX, maxX);
    m_MaxZ = std::max(m_MaxZ, maxZ);
    for (int z = minZ; z <= maxZ; ++z)
    {
        for (int x = minX; x <= maxX; ++x)
        {
            if (m_PoolHead >= m_PoolSize)
            {
                // Counts the cells left, the present one included. For a box of 3 by 2 cells that
                // fills the pool at its second cell, that is 1 * 3 + 2 = 5.
                m_Dropped += (maxZ - z) * (maxX - minX + 1) + (maxX - x + 1);
                if (!m_WarnedFull)
                {
                    m_WarnedFull = true;
                    WarningString("Crowd proximity grid is full; some neighbours are ignored");
                }
                return;
            }
            const int index = m_PoolHead++;
            Item& item = m_Pool[index];
            item.id = static_cast<uint16_t>(id);
            item.x = static_cast<int16_t>(x);
            item.z = static_cast<int16_t>(z);
            const int h = hashPos(x, z);
            // New entries go to the head of the chain, so adding takes no walk.
            item.next = m_Buckets[h];
            m_Buckets[h] = static_cast<uint16_t>(index);
        }
    }
}

int dtProximityGrid::queryItems(const float* bounds, uint16_t* ids, int maxIds) const
{
    if (m_Pool == nullptr || maxIds <= 0)
        return 0;
    // Clamping to the used cells keeps a huge query box from walking empty ones.
    const int minX = std::max(GridCellOf(bounds[0], m_InvCellSizeX), m_MinX);
    const int minZ = std::max(GridCellOf(bounds[1], m_InvCellSizeZ), m_MinZ);
    const int maxX = std::min(GridCellOf(bounds[2], m_InvCellSizeX), m_MaxX);
    const int maxZ = std::min(GridCellOf(bounds[3], m_InvCellSizeZ), m_MaxZ);
    if (minX > maxX || minZ > maxZ)
        return 0;
    int n = 0;
    auto visit = [&](int x, int z) {
        for (uint16_t i = m_Buckets[hashPos(x, z)]; i != kGridEnd; i = m_Pool[i].next)
        {
            const Item& item = m_Pool[i];
            if (item.x != x || item.z != z)
                continue;
            // An item that covers several cells is met once in each, but must be reported once.
            if (std::find(ids, ids + n, item.id) != ids + n)
                continue;
            ids[n++] = item.id;
            if (n >= maxIds)
                return true;
        }
        return false;
    };
    if (minX == maxX && minZ == maxZ)
    {
        visit(minX, minZ);
        return n;
    }
    const int midX = (minX + maxX) / 2;
    const int midZ = (minZ + maxZ) / 2;
    // The spiral covers an odd square around the middle, so even extents are rounded up: 4 cells
    // give 5. Cells of the square outside the box are skipped in the loop.
    const int w = std::max((maxX - minX + 1) | 1, (maxZ - minZ + 1) | 1);
    // Going outwards from the middle means that, when maxIds cuts the result, the central cells
    // were served first.
    int dx = 0, dz = 0, sx = 0, sz = -1;
    for (int step = 0; step < w * w; ++step)
    {
        const int x = midX + dx, z = midZ + dz;
        if (x >= minX && x <= maxX && z >= minZ && z <= maxZ && visit(x, z))
            return n;
        // Turns at the corners of each ring: the offsets run (0,0), (1,0), (1,1), (0,1), (-1,1),
        // (-1,0), (-1,-1), (0,-1), (1,-1), then on to the next ring at (2,-1).
        if (dx == dz || (dx < 0 && dx == -dz) || (dx > 0 && dx == 1 - dz))
        {
            const int t = sx;
            sx = -sz;
            sz = t;
        }
        dx += sx;
        dz += sz;
    }
    return n;
}

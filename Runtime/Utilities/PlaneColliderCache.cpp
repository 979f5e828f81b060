#include "Runtime/Utilities/PlaneColliderCache.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/MurmurHash2.h"
#include "Runtime/Utilities/stl_allocator.h"

#include <sparsehash/dense_hash_map>

#include <climits>
#include <cmath>
#include <cstdint>

// The table's allocator and hash are in a named namespace: the map type, declared in the
// header, holds a table of them.
namespace PlaneColliderCacheDetail
{
// sparsehash wants the pre-C++11 allocator members; the memory comes from the "STL" label.
template<typename T>
class DenseHashAllocator : public stl_allocator<T, kMemSTL>
{
public:
    using pointer = T*;
    using const_pointer = const T*;
    using reference = T&;
    using const_reference = const T&;

    template<typename U>
    struct rebind
    {
        using other = DenseHashAllocator<U>;
    };

    DenseHashAllocator() noexcept = default;
    template<typename U>
    DenseHashAllocator(const DenseHashAllocator<U>&) noexcept
    {
    }

    size_t max_size() const noexcept { return size_t(-1) / sizeof(T); }
};

// Keys are hashes already: the table uses them as they are.
struct KeyIsHash
{
    size_t operator()(uint64_t key) const { return static_cast<size_t>(key); }
};
} // namespace PlaneColliderCacheDetail

namespace
{

constexpr uint64_t kCellSeed = (uint64_t(0xDEADBEEF) << 32) | 0x186726FE;

// floor(value) as a 32-bit int. Out-of-range values saturate and NaN maps to INT_MIN (what the
// processor's own conversion yields), instead of the undefined behaviour of a plain cast.
int32_t FloorToCell(float value)
{
    const float f = std::floor(value);
    if (!(f >= -2147483648.0f))
        return INT_MIN;
    if (f >= 2147483648.0f)
        return INT_MAX;
    return static_cast<int32_t>(f);
}

uint32_t DirectionClass(const Vector3f& n)
{
    const float ax = std::fabs(n.x);
    const float ay = std::fabs(n.y);
    const float az = std::fabs(n.z);
    if (ax >= ay && ax >= az)
        return n.x > 0.0f ? 0 : 1;
    if (ay >= az)
        return n.y > 0.0f ? 2 : 3;
    return n.z > 0.0f ? 4 : 5;
}

uint64_t CellKey(int32_t x, int32_t y, int32_t z, uint32_t directionClass)
{
    const int32_t cell[3] = {x, y, z};
    return MurmurHash64A(cell, sizeof(cell), kCellSeed) ^ directionClass;
}

uint64_t ComputeKey(const Vector3f& position, const Vector3f& normal, float cellSize)
{
    return CellKey(FloorToCell(position.x / cellSize), FloorToCell(position.y / (4.0f * cellSize)),
                   FloorToCell(position.z / cellSize), DirectionClass(normal));
}

const uint64_t kEmptyKey = CellKey(INT_MAX, INT_MAX, INT_MAX, 0);
const uint64_t kDeletedKey = CellKey(0, 0, 0, 0);
} // namespace

// The table cannot hold its two marker keys, yet both are keys of real cells (the deleted
// marker is the origin cell with a +x normal). Entries under those keys live beside the table.
struct PlaneColliderCache_dense_hashmap::Map
{
    using Table =
        google::dense_hash_map<uint64_t, PlaneData, PlaneColliderCacheDetail::KeyIsHash, std::equal_to<uint64_t>,
                               PlaneColliderCacheDetail::DenseHashAllocator<std::pair<const uint64_t, PlaneData>>>;

    Map()
    {
        table.set_empty_key(kEmptyKey);
        table.set_deleted_key(kDeletedKey);
    }

    PlaneData* MarkerEntry(uint64_t key, bool& present)
    {
        if (key == kEmptyKey)
        {
            present = hasEmptyKeyEntry;
            return &emptyKeyEntry;
        }
        if (key == kDeletedKey)
        {
            present = hasDeletedKeyEntry;
            return &deletedKeyEntry;
        }
        return nullptr;
    }

    Table table;
    PlaneData emptyKeyEntry{};
    PlaneData deletedKeyEntry{};
    bool hasEmptyKeyEntry = false;
    bool hasDeletedKeyEntry = false;
};

void PlaneColliderCache_dense_hashmap::MapDeleter::operator()(Map* map) const
{
    ORVANE_DELETE(map, kMemSTL);
}

PlaneColliderCache_dense_hashmap::PlaneColliderCache_dense_hashmap() : m_Map(ORVANE_NEW(Map, kMemSTL)()) {}

PlaneColliderCache_dense_hashmap::~PlaneColliderCache_dense_hashmap() = default;

bool PlaneColliderCache_dense_hashmap::Replace(const Vector3f& position, const Vector3f& normal, const Plane& plane,
                                               int first, int second, float cellSize)
{
    const uint64_t key = ComputeKey(position, normal, cellSize);
    const PlaneData data = {plane, first, second};
    bool present = false;
    if (PlaneData* marker = m_Map->MarkerEntry(key, present))
    {
        *marker = data;
        (key == kEmptyKey ? m_Map->hasEmptyKeyEntry : m_Map->hasDeletedKeyEntry) = true;
        return true;
    }
    const auto inserted = m_Map->table.insert(Map::Table::value_type(key, data));
    if (!inserted.second)
        inserted.first->second = data;
    return true;
}

bool PlaneColliderCache_dense_hashmap::Find(const Vector3f& position, const Vector3f& normal, Plane& plane, int& first,
                                            int& second, float cellSize) const
{
    const uint64_t key = ComputeKey(position, normal, cellSize);
    const PlaneData* found = nullptr;
    bool present = false;
    if (const PlaneData* marker = m_Map->MarkerEntry(key, present))
    {
        if (!present)
            return false;
        found = marker;
    }
    else
    {
        const auto it = m_Map->table.find(key);
        if (it == m_Map->table.end())
            return false;
        found = &it->second;
    }
    plane = found->plane;
    first = found->first;
    second = found->second;
    return true;
}

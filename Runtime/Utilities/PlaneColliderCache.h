#pragma once
// A spatial hash that remembers, per grid cell and per dominant direction of a normal, one
// plane found by an earlier collision query, so that particles moving through the same cell
// can reuse it instead of querying the physics scene again. It stores and finds; it never
// evicts. Cells are four times as tall as they are wide.
#include "Runtime/Geometry/Plane.h"

#include <memory>

// What the cache holds per key: the plane and two ints the caller stores with it.
struct PlaneData
{
    Plane plane;
    int first;
    int second;
};

class PlaneColliderCache_dense_hashmap
{
public:
    PlaneColliderCache_dense_hashmap();
    ~PlaneColliderCache_dense_hashmap();
    PlaneColliderCache_dense_hashmap(const PlaneColliderCache_dense_hashmap&) = delete;
    PlaneColliderCache_dense_hashmap& operator=(const PlaneColliderCache_dense_hashmap&) = delete;

    // Stores the entry under the key of (the cell of position, the direction class of normal),
    // overwriting an entry already there. Returns true. The key is the 64-bit hash of the
    // cell's three ints XOR the class of the normal's largest component: 0 +x, 1 -x, 2 +y,
    // 3 -y, 4 +z, 5 -z (x wins ties over y, y over z; zero counts as negative).
    bool Replace(const Vector3f& position, const Vector3f& normal, const Plane& plane, int first, int second,
                 float cellSize);
    // Copies the entry of that key out and returns true; false and the outputs untouched when
    // the key holds nothing.
    bool Find(const Vector3f& position, const Vector3f& normal, Plane& plane, int& first, int& second,
              float cellSize) const;

private:
    struct Map;
    struct MapDeleter
    {
        void operator()(Map* map) const;
    };
    std::unique_ptr<Map, MapDeleter> m_Map;
};

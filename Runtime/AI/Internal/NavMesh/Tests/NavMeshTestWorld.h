#pragma once
// Shared by the navigation tests: meshes made of builder tiles.
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "tools/navmesh-tiles/TileBuilder.h"

#include <list>
#include <utility>
#include <vector>

namespace NavMeshTestWorld
{
using navmeshtiles::TileDescription;

inline dtNavMeshParams Params(float tileSize = 16.0f, float cellSize = 0.25f)
{
    return dtNavMeshParams{tileSize, 2.0f, 0.5f, 0.5f, cellSize};
}

// A mesh and the blobs its tiles point into (kept at fixed addresses until the mesh is freed).
struct TestMesh
{
    dtNavMesh* mesh = nullptr;
    std::list<std::vector<uint8_t>> blobs;

    explicit TestMesh(const dtNavMeshParams& params = Params())
    {
        mesh = dtAllocNavMesh();
        if (mesh != nullptr && NavStatusFailed(mesh->init(params)))
        {
            dtFreeNavMesh(mesh);
            mesh = nullptr;
        }
    }
    ~TestMesh() { dtFreeNavMesh(mesh); }
    TestMesh(const TestMesh&) = delete;
    TestMesh& operator=(const TestMesh&) = delete;

    NavStatus add(std::vector<uint8_t> blob, uint32_t layer = 0, uint64_t* ref = nullptr)
    {
        // Exactly the blob's bytes, so that a read past them is an overrun the sanitizer sees.
        blob.shrink_to_fit();
        blobs.push_back(std::move(blob));
        return mesh->addTile(blobs.back().data(), static_cast<int>(blobs.back().size()), 0, layer, ref);
    }
    NavStatus add(const TileDescription& d, uint32_t layer = 0, uint64_t* ref = nullptr)
    {
        return add(navmeshtiles::BuildTileBlob(d), layer, ref);
    }
    // Reference of the polygon of cell (cx, cz) in the tile at (tileX, tileY) of a layer.
    uint64_t cellRef(const TileDescription& d, int cx, int cz, uint32_t layer = 0) const
    {
        const int index = navmeshtiles::TilePolygonIndex(d, cx, cz);
        if (index < 0)
            return 0;
        return mesh->getTileRefAt(layer, d.tileX, d.tileY) | static_cast<uint64_t>(index);
    }
};

} // namespace NavMeshTestWorld

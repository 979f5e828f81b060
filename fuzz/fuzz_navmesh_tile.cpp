// A navigation tile blob is outside input (baked data, carving output): any bytes are read as
// one, turned to the native byte order when they are in the other, and added to a mesh that
// already holds a neighbour tile and an off-mesh connection waiting for a tile under its end;
// then the mesh and a query are asked about it (nearest polygon, a sliced search bounded to 200
// iterations, string pulling, a ray cast, the local queries) and the tile is removed again.
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshSwapEndian.h"
#include "Runtime/AI/Internal/NavMesh/Testing/NavMeshTestAlloc.h"
#include "tools/navmesh-tiles/TileBuilder.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace NavmeshTileFuzz
{
const std::vector<uint8_t>& NavTileNeighbourBlob()
{
    static const std::vector<uint8_t> blob = []
    {
        navmeshtiles::TileDescription d;
        d.tileX = 1;
        d.gridX = d.gridZ = 4;
        d.detailPoints = 1;
        d.bvTree = true;
        return navmeshtiles::BuildTileBlob(d);
    }();
    return blob;
}

void NavTileAskAbout(dtNavMesh& mesh, const dtMeshHeader& header)
{
    dtNavMeshQuery* query = dtAllocNavMeshQuery(&mesh, 512);
    if (query == nullptr)
        return;
    dtQueryFilter filter;
    float centre[3] = {8, 0, 8};
    for (int k = 0; k < 3; ++k)
    {
        const float c = (header.boundsMin[k] + header.boundsMax[k]) * 0.5f;
        if (std::isfinite(c) && std::fabs(c) < 1e6f)
            centre[k] = c;
    }
    const float extents[3] = {8, 8, 8};
    const float near[3] = {24, 0, 8};
    uint64_t startRef = 0, endRef = 0;
    float start[3], end[3];
    query->findNearestPoly(near, extents, &filter, &startRef, start);
    query->findNearestPoly(centre, extents, &filter, &endRef, end);
    mesh.findNearestPoly(centre, extents, end);

    NavStatus status = query->initSlicedFindPath(startRef, endRef, start, end, &filter);
    for (int slice = 0; slice < 10 && NavStatusInProgress(status); ++slice)
        status = query->updateSlicedFindPath(20, nullptr);
    int count = 0;
    query->finalizeSlicedFindPath(&count);
    uint64_t path[64];
    if (NavStatusSucceeded(query->getPath(path, &count, 64)) && count > 0)
    {
        float points[16 * 3];
        uint8_t flags[16];
        uint64_t refs[16];
        int pointCount = 0;
        query->findStraightPath(start, end, path, count, points, flags, refs, &pointCount, 16);
    }
    if (startRef != 0)
    {
        dtRaycastResult hit;
        uint64_t visited[32];
        int visitedCount = 0;
        query->raycast(startRef, start, centre, &filter, &hit, visited, &visitedCount, 32);
        float result[3];
        query->moveAlongSurface(startRef, start, centre, &filter, result, visited, &visitedCount, 32);
    }
    if (endRef != 0)
    {
        float distance, position[3], normal[3];
        query->findDistanceToWall(endRef, end, &filter, &distance, position, normal, nullptr);
        float segments[32 * 6];
        uint64_t segmentRefs[32];
        int segmentCount = 0;
        query->getPolyWallSegments(endRef, &filter, segments, segmentRefs, &segmentCount, 32);
        query->getPolyWallSegments(endRef, &filter, segments, nullptr, &segmentCount, 32);
        uint64_t refs[32], parents[32];
        int found = 0;
        query->findLocalNeighbourhood(endRef, end, 4.0f, &filter, refs, parents, &found, 32);
        float height;
        query->getPolyHeight(endRef, centre, &height);
    }
    dtFreeNavMeshQuery(query);
}
} // namespace NavmeshTileFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace NavmeshTileFuzz;
    NavMeshTestAlloc::Install();
    // Exactly the input's bytes, so a read past them is an overrun the sanitizer sees.
    std::vector<uint8_t> blob(data, data + size);
    blob.shrink_to_fit();
    const int blobSize = static_cast<int>(blob.size());
    if (blobSize >= 8)
    {
        uint32_t magic;
        std::memcpy(&magic, blob.data(), 4);
        if (magic != kNavMeshMagic)
        {
            // The other byte order converts back header first.
            if (dtNavMeshHeaderSwapEndian(blob.data(), blobSize))
                dtNavMeshDataSwapEndian(blob.data(), blobSize);
        }
        else if (dtNavMeshDataSwapEndian(blob.data(), blobSize))
            dtNavMeshDataSwapEndian(blob.data(), blobSize);
    }

    dtNavMesh* mesh = dtAllocNavMesh();
    std::vector<uint8_t> neighbour = NavTileNeighbourBlob();
    const dtNavMeshParams params = {16.0f, 2.0f, 0.5f, 0.5f, 0.25f};
    if (mesh != nullptr && !NavStatusFailed(mesh->init(params)) &&
        !NavStatusFailed(mesh->addTile(neighbour.data(), static_cast<int>(neighbour.size()), 0, 0, nullptr)))
    {
        dtOffMeshConnectionParams connection = {{20, 0, 8}, {8, 0, 8}, 0.5f, -1.0f, 1, 1, 0, 0, 7};
        mesh->addOffMeshConnection(connection);
        uint64_t ref = 0;
        if (!blob.empty() && NavStatusSucceeded(mesh->addTile(blob.data(), blobSize, 0, 0, &ref)))
        {
            dtMeshHeader header;
            std::memcpy(&header, blob.data(), sizeof(header));
            NavTileAskAbout(*mesh, header);
            mesh->removeTile(ref, nullptr, nullptr);
            NavTileAskAbout(*mesh, header);
        }
    }
    dtFreeNavMesh(mesh);
    return 0;
}

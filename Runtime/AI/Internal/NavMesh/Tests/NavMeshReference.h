/*
 * Gives slow, plain answers that a fast query's results can be held against. ReachableCells floods
 * over the tile description alone and needs no mesh, while BruteForceNearest scans a built mesh
 * slot by slot. The second borrows only closestPointOnPolyInTile from the query, so it checks
 * which polygon is chosen and not the closest-point arithmetic.
 */
#pragma once
// The references the query tests compare with: a breadth-first search over the builder's
// adjacency (reachability, which decides the partial bit) and a brute-force nearest polygon.
#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"
#include "Runtime/AI/Internal/NavMesh/Tests/NavMeshTestWorld.h"

#include <algorithm>
#include <cfloat>
#include <set>
#include <utility>
#include <vector>

namespace NavMeshReference
{
using navmeshtiles::TileDescription;

// Cells reachable from (sx, sz) through the builder's internal adjacency.
inline std::set<std::pair<int, int>> ReachableCells(const TileDescription& d, int sx, int sz)
{
    std::set<std::pair<int, int>> seen;
    // A start cell without a polygon gives an empty set, not a set holding just the start.
    if (navmeshtiles::TilePolygonIndex(d, sx, sz) < 0)
        return seen;
    std::vector<std::pair<int, int>> queue = {{sx, sz}};
    seen.insert({sx, sz});
    // Indexed on purpose: push_back below may reallocate the vector, which would invalidate
    // iterators. The cell is copied out for the same reason.
    for (size_t i = 0; i < queue.size(); ++i)
    {
        const auto [x, z] = queue[i];
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& s : steps)
        {
            const std::pair<int, int> next = {x + s[0], z + s[1]};
            // The polygon test runs before the insert, so holes never enter the set, and a cell is
            // queued only the first time it is seen.
            if (navmeshtiles::TilePolygonIndex(d, next.first, next.second) >= 0 && seen.insert(next).second)
                queue.push_back(next);
        }
    }
    return seen;
}

// Every polygon of every tile, nearest by the query's closest point; the first on ties.
inline uint64_t BruteForceNearest(const dtNavMesh& mesh, const dtNavMeshQuery& query, const float* center,
                                  const float* extents, float* point)
{
    // Stays 0, with point left unwritten, when no polygon overlaps the box.
    uint64_t best = 0;
    float bestDistance = FLT_MAX;
    for (int t = 0; t < mesh.getTileSlotCapacity(); ++t)
    {
        const dtMeshTile* tile = mesh.getTile(t);
        if (tile->header == nullptr)
            continue;
        for (int i = 0; i < tile->header->polygonCount; ++i)
        {
            const dtPoly* poly = &tile->polygons[i];
            bool overlaps = true;
            float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
            for (int v = 0; v < poly->vertexCount; ++v)
            {
                for (int k = 0; k < 3; ++k)
                {
                    lo[k] = std::min(lo[k], tile->vertices[poly->vertexIndices[v] * 3 + k]);
                    hi[k] = std::max(hi[k], tile->vertices[poly->vertexIndices[v] * 3 + k]);
                }
            }
            // Inclusive on both sides, so a box that just touches the polygon's bounds counts. The
            // bounds come from the polygon's own vertices, not from detail points.
            for (int k = 0; k < 3; ++k)
                overlaps = overlaps && center[k] - extents[k] <= hi[k] && center[k] + extents[k] >= lo[k];
            if (!overlaps)
                continue;
            const uint64_t ref = mesh.getPolyRefBase(tile) | static_cast<uint64_t>(i);
            float closest[3];
            query.closestPointOnPolyInTile(tile, poly, ref, center, closest);
            const float dx = closest[0] - center[0], dy = closest[1] - center[1], dz = closest[2] - center[2];
            const float d = dx * dx + dy * dy + dz * dz;
            if (d < bestDistance)
            {
                bestDistance = d;
                best = ref;
                for (int k = 0; k < 3; ++k)
                    point[k] = closest[k];
            }
        }
    }
    return best;
}
} // namespace NavMeshReference

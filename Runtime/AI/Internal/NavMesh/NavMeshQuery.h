#pragma once
// Searches over a navigation mesh: the sliced A* path search with its two finalisations, string
// pulling, points and heights on polygons, and the local queries agents ask every frame. One
// query object serves one thread; several may read one unchanging mesh at once.
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMesh/NodePool.h"
#include "Runtime/AI/Internal/NavMesh/QueryFilter.h"

#include <cstdint>

enum : uint8_t
{
    kStraightPathStart = 1,
    kStraightPathEnd = 2,
    kStraightPathOffMeshConnection = 4,
};

struct dtRaycastResult
{
    float t;
    float normal[2]; // x, z
    float pathCost;
    uint64_t lastPolygon;
    uint64_t hitPolygon;
};

class dtNavMeshQuery
{
public:
    dtNavMeshQuery() = default;
    ~dtNavMeshQuery();
    dtNavMeshQuery(const dtNavMeshQuery&) = delete;
    dtNavMeshQuery& operator=(const dtNavMeshQuery&) = delete;

    // nodeCapacity 0: only the local queries that use the small pool.
    NavStatus initPools(const dtNavMesh* mesh, int nodeCapacity);

    // ---- path search ----
    NavStatus initSlicedFindPath(uint64_t startRef, uint64_t endRef, const float* startPos, const float* endPos,
                                 const dtQueryFilter* filter);
    NavStatus updateSlicedFindPath(int maxIter, int* doneIters);
    NavStatus finalizeSlicedFindPath(int* pathCount);
    NavStatus finalizeSlicedFindPathPartial(int* pathCount, const uint64_t* existing, int existingSize);
    NavStatus getPath(uint64_t* path, int* pathCount, int maxPath);

    NavStatus getPortalPoints(uint64_t from, uint64_t to, float* left, float* right) const;
    NavStatus findStraightPath(const float* startPos, const float* endPos, const uint64_t* path, int pathSize,
                               float* points, uint8_t* flags, uint64_t* refs, int* count, int maxPoints) const;

    // ---- points on polygons ----
    NavStatus closestPointOnPoly(uint64_t ref, const float* pos, float* closest) const;
    void closestPointOnPolyInTile(const dtMeshTile* tile, const dtPoly* poly, uint64_t ref, const float* pos,
                                  float* closest) const;
    NavStatus closestPointOnPolyBoundary(uint64_t ref, const float* pos, float* closest) const;
    NavStatus getPolyHeight(uint64_t ref, const float* pos, float* height) const;

    // ---- local queries ----
    NavStatus findNearestPoly(const float* center, const float* extents, const dtQueryFilter* filter, uint64_t* ref,
                              float* point) const;
    NavStatus moveAlongSurface(uint64_t startRef, const float* startPos, const float* endPos,
                               const dtQueryFilter* filter, float* resultPos, uint64_t* visited, int* visitedCount,
                               int maxVisited);
    NavStatus raycast(uint64_t startRef, const float* startPos, const float* endPos, const dtQueryFilter* filter,
                      dtRaycastResult* hit, uint64_t* path, int* pathCount, int maxPath) const;
    NavStatus findLocalNeighbourhood(uint64_t startRef, const float* center, float radius, const dtQueryFilter* filter,
                                     uint64_t* refs, uint64_t* parents, int* count, int maxCount);
    NavStatus getPolyWallSegments(uint64_t ref, const dtQueryFilter* filter, float* segments, uint64_t* segmentRefs,
                                  int* count, int maxSegments) const;
    NavStatus findDistanceToWall(uint64_t startRef, const float* center, const dtQueryFilter* filter, float* hitDist,
                                 float* hitPos, float* hitNormal, uint32_t* hitFlags);

    const dtNavMesh* getAttachedNavMesh() const { return m_Mesh; }
    // The nodes of the last path search (null for a query made without search nodes).
    const dtNodePool* getNodePool() const { return m_SearchPool; }

private:
    struct SearchState
    {
        NavStatus status;
        dtNode* bestNode;
        dtNode* pathHead;
        float bestHeuristic;
        uint64_t startRef, endRef;
        float startPos[3], endPos[3];
        const dtQueryFilter* filter;
    };

    void clearSearch();
    // current: the polygon being left, decoded once per expansion (tile and poly null for a
    // connection); currentCost: its cost per unit of distance.
    struct Expansion
    {
        uint64_t ref;
        const dtNode* node;
        const dtMeshTile* tile;
        const dtPoly* poly;
        float costModifier;
    };
    void updateNeighbourLink(const dtLink& link, uint64_t parentRef, const Expansion& current);
    int reversePathFrom(dtNode* node);
    void releasePools();

    const dtNavMesh* m_Mesh = nullptr;
    SearchState m_Search = {};
    dtNodePool* m_SmallPool = nullptr;
    dtNodePool* m_SearchPool = nullptr;
    dtNodeQueue* m_OpenQueue = nullptr;
};

dtNavMeshQuery* dtAllocNavMeshQuery(const dtNavMesh* mesh, int nodeCapacity);
void dtFreeNavMeshQuery(dtNavMeshQuery* query);

/*
 * Keeps an agent's polygon corridor in one heap array and edits it in place as the agent moves,
 * crosses links, finds shortcuts or is given a new path. Both merge functions find the polygon
 * furthest along the path that a query also visited and replace what lies before it; movePosition
 * and the optimize methods store the count they return. Staleness is judged by comparing the
 * stored stamp with the mesh's current one, and a stored 0 is stale whatever the mesh says. init
 * must come first, since it supplies the buffer and the step by which setCorridor grows it.
 */
#include "Runtime/AI/Internal/Crowd/PathCorridor.h"

#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshAlloc.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
// The furthest polygon of the path that was visited: its path index and its lowest visited
// index, or false.
bool CorridorFurthestCommon(const uint64_t* path, int pathCount, const uint64_t* visited, int visitedCount, int& furthestPath,
                        int& furthestVisited)
{
    // Scanning the path from its end makes the first match the furthest one, so a merge drops as
    // much of the old front as it can.
    for (int i = pathCount - 1; i >= 0; --i)
    {
        for (int j = 0; j < visitedCount; ++j)
        {
            if (path[i] == visited[j])
            {
                furthestPath = i;
                furthestVisited = j;
                return true;
            }
        }
    }
    return false;
}
} // namespace

// With path A B C D and visited A B C, the shared polygon is C, so the result is C D. With visited
// A X the shared polygon is A, and the path grows backwards to X A B C D. Without a shared polygon
// the path is left alone.
int dtMergeCorridorStartMoved(uint64_t* path, int pathCount, int maxPath, const uint64_t* visited, int visitedCount)
{
    int furthestPath = -1, furthestVisited = -1;
    if (!CorridorFurthestCommon(path, pathCount, visited, visitedCount, furthestPath, furthestVisited))
        return pathCount;
    // Counts from the shared polygon to the newest visited one, both included. If maxPath cuts
    // this, the newest survive, because the copy below starts at the end of visited.
    const int req = std::min(visitedCount - furthestVisited, maxPath);
    const int orig = std::min(furthestPath + 1, pathCount);
    int size = std::max(0, pathCount - orig);
    // The far end of the path gives way when space runs out: with maxPath 4, req 2 and three tail
    // polygons, size becomes 2.
    if (req + size > maxPath)
        size = maxPath - req;
    // The tail has to move before the front is written over its old place, and the two ranges can
    // overlap.
    if (size > 0)
        std::memmove(path + req, path + orig, sizeof(uint64_t) * size_t(size));
    for (int i = 0; i < req; ++i)
        path[i] = visited[(visitedCount - 1) - i];
    return req + size;
}

// With path A B C D E and visited A X D, the shared polygon is D, at path index 3 and visited
// index 2. A X is copied in front of D E, giving A X D E.
int dtMergeCorridorStartShortcut(uint64_t* path, int pathCount, int maxPath, const uint64_t* visited,
                                 int visitedCount)
{
    int furthestPath = -1, furthestVisited = -1;
    if (!CorridorFurthestCommon(path, pathCount, visited, visitedCount, furthestPath, furthestVisited))
        return pathCount;
    // A match at visited index 0 has no visited polygons before it, so there is nothing to splice
    // in.
    if (furthestVisited <= 0)
        return pathCount;
    const int req = std::min(furthestVisited, maxPath);
    int size = std::max(0, pathCount - furthestPath);
    if (req + size > maxPath)
        size = maxPath - req;
    if (size > 0)
        std::memmove(path + req, path + furthestPath, sizeof(uint64_t) * size_t(size));
    for (int i = 0; i < req; ++i)
        path[i] = visited[i];
    return req + size;
}

dtPathCorridor::~dtPathCorridor()
{
    dtFree(m_Path);
}

// The member initialisers run before the body, so the assignment finds a null m_Path instead of an
// indeterminate pointer to free.
dtPathCorridor::dtPathCorridor(dtPathCorridor&& other) noexcept
{
    *this = std::move(other);
}

dtPathCorridor& dtPathCorridor::operator=(dtPathCorridor&& other) noexcept
{
    // Without this check a self-move would free the buffer it is about to take over.
    if (this == &other)
        return *this;
    dtFree(m_Path);
    dtVcopy(m_Position, other.m_Position);
    dtVcopy(m_Target, other.m_Target);
    m_NavMesh = other.m_NavMesh;
    m_Path = std::exchange(other.m_Path, nullptr);
    m_PathCount = std::exchange(other.m_PathCount, 0);
    m_Capacity = std::exchange(other.m_Capacity, 0);
    m_GrowStep = other.m_GrowStep;
    m_Flags = other.m_Flags;
    m_Stamp = other.m_Stamp;
    return *this;
}

// A corridor without a mesh gets 0 here, which isPathStale reports as stale.
int dtPathCorridor::currentStamp() const
{
    return m_NavMesh != nullptr ? m_NavMesh->getChangeStamp() : 0;
}

// Can be called again, as the old buffer is freed first. On failure the capacity stays 0, which
// turns reset and invalidate into no-ops. Position and target are not touched; reset sets them.
bool dtPathCorridor::init(const dtNavMesh* mesh, int maxPath)
{
    dtFree(m_Path);
    m_Path = nullptr;
    m_Capacity = 0;
    m_PathCount = 0;
    m_NavMesh = mesh;
    m_GrowStep = maxPath;
    if (maxPath <= 0)
        return false;
    m_Path = static_cast<uint64_t*>(dtAllocBytes(sizeof(uint64_t) * size_t(maxPath)));
    if (m_Path == nullptr)
        return false;
    m_Capacity = maxPath;
    m_Flags = kPathValid;
    m_Stamp = currentStamp();
    return true;
}

void dtPathCorridor::freePath()
{
    dtFree(m_Path);
    m_Path = nullptr;
    m_PathCount = 0;
    m_Capacity = 0;
}

// A ref of 0 still gives a path of one entry, with no flags set and the old position and target
// kept.
void dtPathCorridor::reset(uint64_t ref, const float* pos)
{
    if (m_Capacity < 1)
        return;
    m_Path[0] = ref;
    m_PathCount = 1;
    if (ref != 0)
    {
        dtVcopy(m_Position, pos);
        dtVcopy(m_Target, pos);
        m_Flags = kPathValid;
    }
    else
        m_Flags = 0;
    m_Stamp = currentStamp();
}

void dtPathCorridor::invalidate()
{
    if (m_Capacity < 1)
        return;
    m_Path[0] = 0;
    m_PathCount = 1;
    m_Flags = 0;
    m_Stamp = currentStamp();
}

// Jumps to the target without a query: only the last polygon is kept, while flags and stamp stay
// as they were.
void dtPathCorridor::setToEnd()
{
    if (m_PathCount < 1)
        return;
    dtVcopy(m_Position, m_Target);
    m_Path[0] = m_Path[m_PathCount - 1];
    m_PathCount = 1;
}

void dtPathCorridor::SetPathValid(bool valid)
{
    if (valid)
        m_Flags |= kPathValid;
    else
        m_Flags &= static_cast<uint8_t>(~kPathValid);
}

// Clearing staleness adopts the mesh's present stamp, so the path then counts as made for the mesh
// as it is now.
void dtPathCorridor::SetPathStale(bool stale)
{
    m_Stamp = stale ? 0 : currentStamp();
}

bool dtPathCorridor::isPathStale() const
{
    return m_Stamp == 0 || m_Stamp != currentStamp();
}

// Leaves the corridor unchanged and filters the query's corners in the caller's arrays, which need
// room for maxCorners entries. Success with a count of 0 is possible, so callers must check the
// count too.
NavStatus dtPathCorridor::findCorners(float* cornerVerts, uint8_t* cornerFlags, uint64_t* cornerPolys,
                                      int* cornerCount, int maxCorners, const dtNavMeshQuery* query) const
{
    *cornerCount = 0;
    if (m_PathCount < 1 || maxCorners < 1)
        return kNavFailure | kNavInvalidParam;
    int n = 0;
    const NavStatus status = query->findStraightPath(m_Position, m_Target, m_Path, m_PathCount, cornerVerts,
                                                     cornerFlags, cornerPolys, &n, maxCorners);
    if (NavStatusFailed(status))
        return status;
    if (n == 0)
        return kNavSuccess;
    // Corners the agent already stands on are dropped, but never a link's entry.
    int first = 0;
    // The limit is a squared distance, so 0.0001 means within 0.01 units on the ground plane.
    // Height is ignored.
    while (first < n && (cornerFlags[first] & kStraightPathOffMeshConnection) == 0 &&
           dtVdist2DSqr(&cornerVerts[first * 3], m_Position) <= 0.0001f)
        ++first;
    if (first > 0)
    {
        std::memmove(cornerVerts, cornerVerts + first * 3, sizeof(float) * 3 * size_t(n - first));
        std::memmove(cornerFlags, cornerFlags + first, size_t(n - first));
        if (cornerPolys != nullptr)
            std::memmove(cornerPolys, cornerPolys + first, sizeof(uint64_t) * size_t(n - first));
        n -= first;
    }
    // Nothing beyond a link.
    for (int i = 0; i < n; ++i)
    {
        // The link's own corner is kept as the last one: if corner 1 of 4 is a link entry, n
        // becomes 2.
        if ((cornerFlags[i] & kStraightPathOffMeshConnection) != 0)
        {
            n = i + 1;
            break;
        }
    }
    *cornerCount = n;
    return kNavSuccess | (status & kNavPartialResult);
}

// Casts a ray from the position to next and, if it gets there, replaces the path's front by the
// polygons the ray crossed.
void dtPathCorridor::optimizePathVisibilitySimple(const float* next, const dtNavMeshQuery* query,
                                                  const dtQueryFilter* filter)
{
    if (m_PathCount < 1)
        return;
    enum
    {
        kMaxRes = 32
    };
    uint64_t visited[kMaxRes];
    int count = 0;
    dtRaycastResult hit;
    query->raycast(m_Path[0], m_Position, next, filter, &hit, visited, &count, kMaxRes);
    // A ray stopped before 99% of the way proves no clear line. One visited polygon is just the
    // start, which offers no shortcut.
    if (count > 1 && hit.t > 0.99f)
        m_PathCount = dtMergeCorridorStartShortcut(m_Path, m_PathCount, m_Capacity, visited, count);
}

// Runs a short sliced search between the corridor's ends and splices its first polygons into the
// front. The search state lives in query, so a query with another sliced search under way must not
// be passed. True means the merge ran, not that the path changed.
bool dtPathCorridor::optimizePathTopology(dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    // Two polygons or fewer have nothing between the ends that could be replaced.
    if (m_PathCount < 3)
        return false;
    enum
    {
        kMaxIter = 8,
        kMaxRes = 8
    };
    uint64_t result[kMaxRes];
    int count = 0;
    NavStatus status =
        query->initSlicedFindPath(m_Path[0], m_Path[m_PathCount - 1], m_Position, m_Target, filter);
    if (NavStatusInProgress(status))
        status = query->updateSlicedFindPath(kMaxIter, nullptr);
    if (!NavStatusSucceeded(status))
        return false;
    // Eight iterations may not reach the goal, so the search is finalized against the present
    // path, which lets a partial result rejoin it.
    status = query->finalizeSlicedFindPathPartial(&count, m_Path, m_PathCount);
    if (!NavStatusSucceeded(status))
        return false;
    status = query->getPath(result, &count, kMaxRes);
    if (!NavStatusSucceeded(status) || count <= 0)
        return false;
    m_PathCount = dtMergeCorridorStartShortcut(m_Path, m_PathCount, m_Capacity, result, count);
    return true;
}

bool dtPathCorridor::moveOverOffmeshConnection(uint64_t link, float* startPos, float* endPos,
                                               const dtNavMeshQuery* query)
{
    uint64_t prev = 0;
    int k = -1;
    for (int i = 0; i < m_PathCount; ++i)
    {
        if (m_Path[i] == link)
        {
            k = i;
            break;
        }
        prev = m_Path[i];
    }
    // A link in last place has no polygon after it to continue on, so a path of two or more
    // entries is refused before it is changed.
    if (k < 0 || (k == m_PathCount - 1 && m_PathCount >= 2))
        return false;
    // Drops the link and all before it: for A L B C with link L, k is 1, drop is 2 and B C
    // remains. prev still holds A, which the end point lookup needs.
    if (k > 0)
    {
        const int drop = k + 1;
        std::memmove(m_Path, m_Path + drop, sizeof(uint64_t) * size_t(m_PathCount - drop));
        m_PathCount -= drop;
    }
    const dtNavMesh* mesh = query->getAttachedNavMesh();
    if (mesh == nullptr || NavStatusFailed(mesh->getOffMeshConnectionEndPoints(prev, link, startPos, endPos)))
        return false;
    dtVcopy(m_Position, endPos);
    return true;
}

void dtPathCorridor::movePosition(const float* pos, dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    if (m_PathCount < 1)
        return;
    // Only x and z are compared, so a change in height alone does not start a query.
    if (pos[0] == m_Position[0] && pos[2] == m_Position[2])
        return;
    enum
    {
        kMaxVisited = 16
    };
    float result[3];
    uint64_t visited[kMaxVisited];
    int count = 0;
    const NavStatus status =
        query->moveAlongSurface(m_Path[0], m_Position, pos, filter, result, visited, &count, kMaxVisited);
    // Path and position stay as they were; just the valid flag is cleared.
    if (NavStatusFailed(status))
    {
        SetPathValid(false);
        return;
    }
    // The merge comes before the height lookup, because m_Path[0] must already be the polygon
    // under result.
    m_PathCount = dtMergeCorridorStartMoved(m_Path, m_PathCount, m_Capacity, visited, count);
    float height = m_Position[1];
    query->getPolyHeight(m_Path[0], result, &height);
    m_Position[0] = result[0];
    m_Position[1] = height;
    m_Position[2] = result[2];
}

// Copies the path in and replaces the flags, but does not touch position or stamp; the caller
// records the search's stamp through setStamp.
void dtPathCorridor::setCorridor(const float* target, const dtNavMeshQuery* query, const uint64_t* path, int count,
                                 bool partial)
{
    count = std::max(0, count);
    if (count > m_Capacity && m_GrowStep > 0)
    {
        // Rounds up to whole growth steps: with a step of 256, a count of 300 gives 512.
        const int capacity = ((count + m_GrowStep - 1) / m_GrowStep) * m_GrowStep;
        void* grown = dtReallocBytes(m_Path, sizeof(uint64_t) * size_t(capacity));
        if (grown != nullptr)
        {
            m_Path = static_cast<uint64_t*>(grown);
            m_Capacity = capacity;
        }
    }
    // A buffer that could not grow keeps the front of the path, marked partial: the agent walks
    // toward the target and asks again from nearer.
    if (count > m_Capacity)
    {
        count = m_Capacity;
        partial = true;
    }
    dtVcopy(m_Target, target);
    if (count > 0)
        std::memcpy(m_Path, path, sizeof(uint64_t) * size_t(count));
    m_PathCount = count;
    m_Flags = count > 0 ? kPathValid : 0;
    if (partial)
        m_Flags |= kPathPartial;
    // The target's height is taken from the last stored polygon, which after a cut is not the one
    // the search ended on.
    if (count > 0)
    {
        float height = m_Target[1];
        if (NavStatusSucceeded(query->getPolyHeight(m_Path[count - 1], m_Target, &height)))
            m_Target[1] = height;
    }
}

// Moves the target within the last polygon, which leaves the polygon list valid as it is. False
// tells the caller that the path does not end in ref or is stale.
bool dtPathCorridor::updateTargetPosition(uint64_t ref, const float* pos)
{
    if (m_PathCount < 1 || m_Path[m_PathCount - 1] != ref)
        return false;
    if (m_Stamp == 0 || m_Stamp != currentStamp())
        return false;
    dtVcopy(m_Target, pos);
    return true;
}

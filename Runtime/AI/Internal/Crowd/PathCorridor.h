#pragma once
// An agent's path as the list of polygons from the one it stands on to the one of its target,
// with its position and target. Each frame it yields the next corners of the straight path; as
// the agent moves the front of the list is trimmed or extended so that it always starts under
// the agent, and shortcuts are spliced into the front. It remembers the mesh's change stamp of
// when the path was made, so paths from before a change are known to be stale.
#include "Runtime/AI/Internal/NavMesh/NavMeshStatus.h"

#include <cstdint>

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

class dtPathCorridor
{
public:
    enum : uint8_t
    {
        kPathValid = 1,
        kPathPartial = 2,
    };

    dtPathCorridor() = default;
    ~dtPathCorridor();
    dtPathCorridor(const dtPathCorridor&) = delete;
    dtPathCorridor& operator=(const dtPathCorridor&) = delete;
    // Moves take the buffer; the source is left without one.
    dtPathCorridor(dtPathCorridor&& other) noexcept;
    dtPathCorridor& operator=(dtPathCorridor&& other) noexcept;

    bool init(const dtNavMesh* mesh, int maxPath);
    void freePath();
    void reset(uint64_t ref, const float* pos);
    void invalidate();
    void setToEnd();

    void SetPathValid(bool valid);
    void SetPathStale(bool stale);
    bool isPathStale() const;
    bool isPathValid() const { return (m_Flags & kPathValid) != 0; }
    bool isPathPartial() const { return (m_Flags & kPathPartial) != 0; }

    NavStatus findCorners(float* cornerVerts, uint8_t* cornerFlags, uint64_t* cornerPolys, int* cornerCount,
                          int maxCorners, const dtNavMeshQuery* query) const;
    void optimizePathVisibilitySimple(const float* next, const dtNavMeshQuery* query, const dtQueryFilter* filter);
    bool optimizePathTopology(dtNavMeshQuery* query, const dtQueryFilter* filter);
    bool moveOverOffmeshConnection(uint64_t link, float* startPos, float* endPos, const dtNavMeshQuery* query);
    void movePosition(const float* pos, dtNavMeshQuery* query, const dtQueryFilter* filter);
    void setCorridor(const float* target, const dtNavMeshQuery* query, const uint64_t* path, int count, bool partial);
    bool updateTargetPosition(uint64_t ref, const float* pos);

    const float* getPos() const { return m_Position; }
    float* getPos() { return m_Position; }
    const float* getTarget() const { return m_Target; }
    uint64_t getFirstPoly() const { return m_PathCount > 0 ? m_Path[0] : 0; }
    uint64_t getLastPoly() const { return m_PathCount > 0 ? m_Path[m_PathCount - 1] : 0; }
    const uint64_t* getPath() const { return m_Path; }
    int getPathCount() const { return m_PathCount; }
    int getCapacity() const { return m_Capacity; }
    uint8_t getFlags() const { return m_Flags; }
    int getStamp() const { return m_Stamp; }
    // The mesh change stamp the path was searched at (0: stale from the start).
    void setStamp(int stamp) { m_Stamp = stamp; }
    const dtNavMesh* getNavMesh() const { return m_NavMesh; }
    void setNavMesh(const dtNavMesh* mesh) { m_NavMesh = mesh; }

private:
    int currentStamp() const;

    float m_Position[3] = {};
    float m_Target[3] = {};
    const dtNavMesh* m_NavMesh = nullptr;
    uint64_t* m_Path = nullptr;
    int m_PathCount = 0;
    int m_Capacity = 0;
    int m_GrowStep = 0;
    uint8_t m_Flags = 0;
    int m_Stamp = 0;
};

// Splice visited polygons into the front of a path in place; both return the new count, which
// never exceeds maxPath. Moved: visited runs from the old start polygon to the new one.
int dtMergeCorridorStartMoved(uint64_t* path, int pathCount, int maxPath, const uint64_t* visited, int visitedCount);
// Shortcut: visited runs from the start polygon forward.
int dtMergeCorridorStartShortcut(uint64_t* path, int pathCount, int maxPath, const uint64_t* visited,
                                 int visitedCount);

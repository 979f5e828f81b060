#pragma once
// The crowd's sliced path searches: one request slot, advanced by a bounded number of search
// iterations per call, so that a burst of move requests is spread over frames. Main thread only.
#include "Runtime/AI/Internal/Crowd/PathQueryInfo.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshStatus.h"
#include "Runtime/AI/Internal/NavMesh/QueryFilter.h"

#include <cstdint>

class dtNavMesh;
class dtNavMeshQuery;

class dtPathQueue
{
public:
    dtPathQueue();
    ~dtPathQueue();
    dtPathQueue(const dtPathQueue&) = delete;
    dtPathQueue& operator=(const dtPathQueue&) = delete;

    bool init(int maxPathSize, int maxSearchNodes, const dtNavMesh* mesh);
    void clear();
    // 0 while the slot holds another request.
    uint32_t request(uint64_t startRef, uint64_t endRef, const float* startPos, const float* endPos,
                     const dtQueryFilter* filter, bool recordQuery);
    void update(int maxIterations, int* iterationsDone);
    NavStatus getRequestStatus(uint32_t ref) const;
    int getRequestPathSize(uint32_t ref) const;
    void setStaleInProgress(uint32_t ref);
    NavStatus getPathResult(uint32_t ref, uint64_t* path, int* count, float* endPos, int* stamp,
                            dtPathQueryInfo* info, int maxPath);

    // For tests of the id wrap: the id the next request gets.
    uint32_t getNextHandle() const { return m_NextHandle; }
    void setNextHandle(uint32_t handle) { m_NextHandle = handle; }
    const dtNavMeshQuery* getNavQuery() const { return m_NavQuery; }

private:
    struct PathQuery
    {
        uint32_t ref;
        float startPos[3], endPos[3];
        uint64_t startRef, endRef;
        uint64_t* path;
        int pathCount;
        int pathCapacity;
        NavStatus status;
        int keepAlive;
        int stamp;
        dtQueryFilter filter;
        bool recordQuery;
        dtPathQueryInfo queryInfo;
    };

    void finish(NavStatus searchStatus);

    PathQuery m_Queue;
    uint32_t m_NextHandle = 1;
    int m_MaxPathSize = 0;
    dtNavMeshQuery* m_NavQuery = nullptr;
};

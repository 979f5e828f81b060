/*
 * Runs one path search at a time over several update calls and holds the result until it is
 * collected or expires. request fills the slot and returns a handle, update starts and advances
 * the search, finish stores the path, and getPathResult hands it over and frees the slot. A ref of
 * 0 marks the slot free, and a status of 0 marks a request whose search has not begun. init must
 * succeed before a request is updated, as it creates the query and the path buffer.
 */
#include "Runtime/AI/Internal/Crowd/PathQueue.h"

#include "Runtime/AI/Internal/NavMesh/NavMeshAlloc.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"

#include <algorithm>
#include <cstring>

// The plain fields of m_Queue have no initialisers of their own, so they are set here; filter and
// queryInfo have constructors.
dtPathQueue::dtPathQueue()
{
    m_Queue.ref = 0;
    std::memset(m_Queue.startPos, 0, sizeof(m_Queue.startPos));
    std::memset(m_Queue.endPos, 0, sizeof(m_Queue.endPos));
    m_Queue.startRef = 0;
    m_Queue.endRef = 0;
    m_Queue.path = nullptr;
    m_Queue.pathCount = 0;
    m_Queue.pathCapacity = 0;
    m_Queue.status = 0;
    m_Queue.keepAlive = 0;
    m_Queue.stamp = 0;
    m_Queue.recordQuery = false;
}

dtPathQueue::~dtPathQueue()
{
    dtFreeNavMeshQuery(m_NavQuery);
    dtFree(m_Queue.path);
    m_Queue.queryInfo.purge();
}

// Can be called again: the old query and buffer go first, and a request still in the slot is
// dropped. maxPathSize is also the step by which finish grows the buffer.
bool dtPathQueue::init(int maxPathSize, int maxSearchNodes, const dtNavMesh* mesh)
{
    dtFreeNavMeshQuery(m_NavQuery);
    m_NavQuery = nullptr;
    dtFree(m_Queue.path);
    m_Queue.path = nullptr;
    m_Queue.pathCapacity = 0;
    m_Queue.pathCount = 0;
    m_NavQuery = dtAllocNavMeshQuery(mesh, maxSearchNodes);
    if (m_NavQuery == nullptr)
        return false;
    m_MaxPathSize = maxPathSize;
    m_Queue.ref = 0;
    m_Queue.status = 0;
    m_Queue.path = maxPathSize > 0 ? static_cast<uint64_t*>(dtAllocBytes(sizeof(uint64_t) * size_t(maxPathSize)))
                                   : nullptr;
    if (m_Queue.path == nullptr)
        return false;
    m_Queue.pathCapacity = maxPathSize;
    return true;
}

// Frees the slot but keeps its buffers; a recorded query stays until the next request purges it.
void dtPathQueue::clear()
{
    m_Queue.ref = 0;
    m_Queue.status = 0;
}

uint32_t dtPathQueue::request(uint64_t startRef, uint64_t endRef, const float* startPos, const float* endPos,
                              const dtQueryFilter* filter, bool recordQuery)
{
    if (m_Queue.ref != 0)
        return 0;
    m_Queue.ref = m_NextHandle++;
    // Handle 0 means no request, so the counter skips it: after 0xffffffff is handed out, the next
    // handle is 1.
    if (m_NextHandle == 0)
        m_NextHandle = 1;
    dtVcopy(m_Queue.startPos, startPos);
    dtVcopy(m_Queue.endPos, endPos);
    m_Queue.startRef = startRef;
    m_Queue.endRef = endRef;
    // Copied by value, since the search reads the filter in later updates, when the caller's may
    // be gone.
    m_Queue.filter = filter != nullptr ? *filter : dtQueryFilter();
    m_Queue.recordQuery = recordQuery;
    m_Queue.status = 0;
    m_Queue.pathCount = 0;
    m_Queue.keepAlive = 0;
    m_Queue.queryInfo.purge();
    return m_Queue.ref;
}

void dtPathQueue::finish(NavStatus searchStatus)
{
    // The record is taken before the path is read: reading it turns the parents of the path's
    // nodes around, and the record keeps the search tree as the search left it.
    if (m_Queue.recordQuery)
        m_Queue.queryInfo.set(m_Queue.startRef, m_Queue.endRef, m_Queue.startPos, m_Queue.endPos, m_NavQuery);
    int count = 0;
    NavStatus status = m_NavQuery->finalizeSlicedFindPath(&count);
    if (NavStatusSucceeded(status))
    {
        if (count > m_Queue.pathCapacity && m_MaxPathSize > 0)
        {
            // Rounds up to whole steps: with m_MaxPathSize 256, a count of 300 gives 2 steps and a
            // capacity of 512. If growing fails, the old buffer and capacity stay in use.
            const int steps = (count + m_MaxPathSize - 1) / m_MaxPathSize;
            const int capacity = steps * m_MaxPathSize;
            void* grown = dtReallocBytes(m_Queue.path, sizeof(uint64_t) * size_t(capacity));
            if (grown != nullptr)
            {
                m_Queue.path = static_cast<uint64_t*>(grown);
                m_Queue.pathCapacity = capacity;
            }
        }
        status = m_NavQuery->getPath(m_Queue.path, &m_Queue.pathCount, m_Queue.pathCapacity);
    }
    // Detail bits of the search, such as kNavOutOfNodes, would be lost with the status
    // overwritten, and getPathResult needs them.
    m_Queue.status = status | (searchStatus & kNavDetailMask);
}

// One call can start, advance and finish a search. iterationsDone gets the iterations really used,
// which is 0 when the slot is empty or its request is already done.
void dtPathQueue::update(int maxIterations, int* iterationsDone)
{
    int left = maxIterations;
    if (m_Queue.ref != 0)
    {
        const NavStatus status = m_Queue.status;
        if (!NavStatusSucceeded(status) && !NavStatusFailed(status))
        {
            if (status == 0)
            {
                m_Queue.status = m_NavQuery->initSlicedFindPath(m_Queue.startRef, m_Queue.endRef, m_Queue.startPos,
                                                                m_Queue.endPos, &m_Queue.filter);
                // Taken once, when the search starts, so a mesh change between slices leaves the
                // path with an outdated stamp.
                const dtNavMesh* mesh = m_NavQuery->getAttachedNavMesh();
                m_Queue.stamp = mesh != nullptr ? mesh->getChangeStamp() : 0;
            }
            if (NavStatusInProgress(m_Queue.status))
            {
                int used = 0;
                m_Queue.status = m_NavQuery->updateSlicedFindPath(left, &used);
                left -= used;
            }
            if (NavStatusSucceeded(m_Queue.status))
                finish(m_Queue.status);
        }
        else
        {
            // An uncollected result lives through two more updates.
            if (m_Queue.keepAlive++ > 1)
                clear();
        }
    }
    if (iterationsDone != nullptr)
        *iterationsDone = maxIterations - left;
}

NavStatus dtPathQueue::getRequestStatus(uint32_t ref) const
{
    return ref != 0 && ref == m_Queue.ref ? m_Queue.status : kNavFailure;
}

int dtPathQueue::getRequestPathSize(uint32_t ref) const
{
    return ref != 0 && ref == m_Queue.ref ? m_Queue.pathCount : 0;
}

// A request still waiting needs no mark, because update takes a fresh stamp when its search
// starts.
void dtPathQueue::setStaleInProgress(uint32_t ref)
{
    if (ref != 0 && ref == m_Queue.ref && NavStatusInProgress(m_Queue.status))
        m_Queue.stamp = 0;
}

// Check getRequestStatus first: collecting frees the slot, and the returned status carries
// kNavSuccess whatever the stored one was. A search that ran out of nodes hands out stamp 0, so
// its path counts as stale at once.
NavStatus dtPathQueue::getPathResult(uint32_t ref, uint64_t* path, int* count, float* endPos, int* stamp,
                                     dtPathQueryInfo* info, int maxPath)
{
    if (ref == 0 || ref != m_Queue.ref)
        return kNavFailure;
    // The handle is void from here on, but the slot's other fields stay readable until the next
    // request overwrites them.
    m_Queue.ref = 0;
    const int n = std::max(0, std::min(m_Queue.pathCount, maxPath));
    if (n > 0)
        std::memcpy(path, m_Queue.path, sizeof(uint64_t) * size_t(n));
    *count = n;
    dtVcopy(endPos, m_Queue.endPos);
    *stamp = NavStatusHas(m_Queue.status, kNavOutOfNodes) ? 0 : m_Queue.stamp;
    if (info != nullptr)
    {
        info->copyFrom(m_Queue.queryInfo);
        m_Queue.queryInfo.purge();
    }
    return (m_Queue.status & kNavDetailMask) | kNavSuccess;
}

/*
 * Keeps a crowd's agents and obstacles in growable slot arrays and hands out slot indices as
 * handles; unused slots form free lists threaded through the records themselves. init must come
 * before setNavMesh, because it purges everything, the mesh query included, and addAgent fails
 * until both have succeeded. A move target either adjusts the agent's corridor directly or enters
 * a request queue in which only the front entry may own the search running in the path queue.
 * Changes of mask or area cost mark paths stale instead of replanning on the spot. Public calls
 * check handles and float input first, and log each kind of failure once per call site.
 */
#include "Runtime/AI/Internal/Crowd/Crowd.h"

#include "Runtime/AI/Internal/Crowd/PathQueryInfo.h"
#include "Runtime/AI/Internal/Crowd/ProximityGrid.h"
#include "Runtime/AI/Internal/HeightMesh/HeightMeshQuery.h"
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshAlloc.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"
#include "Runtime/AI/Internal/Obstacles/HullAvoidance.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace
{
// One set for the whole process, shared by all crowds. Entries are null before
// AllocateStaticQueries and after FreeStaticQueries, so a caller of GetStaticQuery has to expect
// null.
dtNavMeshQuery* gMTNavMeshQuery[kCrowdStaticQueryCount] = {};
// The crowd whose mesh the per-thread queries were made on: only it frees them when purged, so
// a second crowd (a tool's, a test's) going away leaves the first one's queries alone.
const dtCrowd* gStaticQueriesOwner = nullptr;

// A null pointer counts as not finite, so callers that pass this result to finiteOrLog get their
// null check from it as well.
bool CrowdFinite3(const float* v)
{
    return v != nullptr && std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

bool CrowdFiniteParams(const dtCrowdAgentParams* p)
{
    return p != nullptr && std::isfinite(p->radius) && std::isfinite(p->height) &&
           std::isfinite(p->maxAcceleration) && std::isfinite(p->maxSpeed) && std::isfinite(p->stoppingDistance);
}

// Arrays of crowd records live in the navigation allocator. Growing moves the old records into
// the new block and value-initialises (zeroes, then constructs) the rest.
template<typename T>
bool CrowdGrowArray(T*& array, int oldCount, int newCount)
{
    // The allocation comes first, so on failure the old array and its records are untouched and
    // the caller can carry on with the old capacity.
    void* memory = dtAllocBytes(sizeof(T) * size_t(newCount));
    if (memory == nullptr)
        return false;
    T* grown = static_cast<T*>(memory);
    for (int i = 0; i < oldCount; ++i)
        new (&grown[i]) T(std::move(array[i]));
    for (int i = oldCount; i < newCount; ++i)
        new (&grown[i]) T();
    for (int i = 0; i < oldCount; ++i)
        array[i].~T();
    // The old block goes away here, so every pointer or reference into the array is invalid after
    // a growth. Callers take references only once growing is done.
    dtFree(array);
    array = grown;
    return true;
}

// The count must be the number of records constructed, since each one is destroyed before the
// block is released. The pointer is nulled, so a second call does nothing.
template<typename T>
void CrowdFreeArray(T*& array, int count)
{
    if (array == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        array[i].~T();
    dtFree(array);
    array = nullptr;
}
} // namespace

// ---- per-thread queries and path length ----

void AllocateStaticQueries(const dtNavMesh* mesh)
{
    // The old pointers are overwritten without being freed, which is why setNavMesh calls
    // FreeStaticQueries just before this.
    for (dtNavMeshQuery*& query : gMTNavMeshQuery)
        query = dtAllocNavMeshQuery(mesh, kCrowdStaticQueryNodes);
}

void FreeStaticQueries()
{
    for (dtNavMeshQuery*& query : gMTNavMeshQuery)
    {
        dtFreeNavMeshQuery(query);
        query = nullptr;
    }
}

dtNavMeshQuery* GetStaticQuery(int index)
{
    return index >= 0 && index < kCrowdStaticQueryCount ? gMTNavMeshQuery[index] : nullptr;
}

// Length of the route through the known corners, or infinity when they do not reach the end of the
// path. From (0,0,0) with corners (3,0,0) and (3,0,4), the last one flagged as the end, the result
// is 3 + 4 = 7.
float CalculateKnownPathLength(const float* pos, int cornerCount, const uint8_t* cornerFlags, const float* cornerVerts,
                               const dtPathCorridor* corridor)
{
    // Without corners the length is known only when the corridor is a single polygon: the way to
    // the target is then a straight line.
    if (cornerCount == 0)
        return corridor->getPathCount() == 1 ? dtVdist(pos, corridor->getTarget())
                                             : std::numeric_limits<float>::infinity();
    // A last corner without the end flag means that the route goes on beyond the corners held
    // here, so a sum would be too short.
    if ((cornerFlags[cornerCount - 1] & kStraightPathEnd) == 0)
        return std::numeric_limits<float>::infinity();
    float length = dtVdist(pos, cornerVerts);
    for (int i = 1; i < cornerCount; ++i)
        length += dtVdist(&cornerVerts[(i - 1) * 3], &cornerVerts[i * 3]);
    return length;
}

// ---- life cycle ----

dtCrowd::dtCrowd() = default;

dtCrowd::~dtCrowd()
{
    purge();
}

void dtCrowd::purge()
{
    // Corridors give up their paths while the records still exist; the array is destroyed right
    // after.
    for (int i = 0; i < m_MaxAgents; ++i)
        m_Agents[i].corridor.freePath();
    CrowdFreeArray(m_Agents, m_MaxAgents);
    CrowdFreeArray(m_LinkAnimations, m_MaxAgents);
    CrowdFreeArray(m_AgentFilters, m_MaxAgents);
    dtFree(m_ActiveAgentIds);
    m_ActiveAgentIds = nullptr;
    dtFree(m_MoveRequestQueue);
    m_MoveRequestQueue = nullptr;
    // The capacity is cleared only after the arrays above are released, because CrowdFreeArray
    // needs it to know how many records to destroy. With capacity and head both 0 the free list is
    // empty and consistent.
    m_MaxAgents = 0;
    m_AgentFreeHead = 0;
    m_ActiveAgentCount = 0;
    m_MoveRequestCount = 0;
    m_ActiveMoveRequest = 0;
    CrowdFreeArray(m_Obstacles, m_MaxObstacles);
    dtFree(m_ActiveObstacleIds);
    m_ActiveObstacleIds = nullptr;
    m_MaxObstacles = 0;
    m_ObstacleFreeHead = 0;
    m_ActiveObstacleCount = 0;
    m_ObstaclesInUse = 0;
    if (m_DefaultFilter != nullptr)
    {
        m_DefaultFilter->~dtQueryFilter();
        dtFree(m_DefaultFilter);
        m_DefaultFilter = nullptr;
    }
    dtFree(m_PathResult);
    m_PathResult = nullptr;
    dtFree(m_Snapshot);
    m_Snapshot = nullptr;
    m_SnapshotCapacity = 0;
    m_PathResultCapacity = 0;
    dtFreeProximityGrid(m_ProximityGrid);
    m_ProximityGrid = nullptr;
    dtFreeNavMeshQuery(m_NavQuery);
    m_NavQuery = nullptr;
    // The crowd owns the path query infos that addPathQueryInfo accepted, and frees them here.
    for (int i = 0; i < m_PathQueryInfoCount; ++i)
        dtFreePathQueryInfo(m_PathQueryInfos[i]);
    dtFree(m_PathQueryInfos);
    m_PathQueryInfos = nullptr;
    m_PathQueryInfoCount = 0;
    m_OccupiedLinks.clear();
    if (gStaticQueriesOwner == this)
    {
        FreeStaticQueries();
        gStaticQueriesOwner = nullptr;
    }
}

NavStatus dtCrowd::init(int maxAgents)
{
    // Starting from an empty crowd makes init repeatable. It also drops the mesh query, so
    // setNavMesh has to be called again after each init.
    purge();
    for (dtObstacleAvoidanceParams& params : m_AvoidanceParams)
        params = dtObstacleAvoidanceParams();
    void* memory = dtAllocBytes(sizeof(dtQueryFilter));
    if (memory == nullptr)
        return kNavFailure | kNavOutOfMemory;
    m_DefaultFilter = new (memory) dtQueryFilter();
    // After the purge the capacity is 0, so a maxAgents of 0 or less makes ReserveAgents return
    // false and init fail.
    if (!ReserveAgents(maxAgents))
        return kNavFailure | kNavInvalidParam;
    if (!ReserveObstacles(maxAgents))
        return kNavFailure | kNavOutOfMemory;
    m_PathResult = static_cast<uint64_t*>(dtAllocBytes(sizeof(uint64_t) * kPathResultStep));
    if (m_PathResult == nullptr)
        return kNavFailure | kNavOutOfMemory;
    m_PathResultCapacity = kPathResultStep;
    return kNavSuccess;
}

bool dtCrowd::setNavMesh(const dtNavMesh* mesh, const HeightMeshQuery* heights, float extentBase, int maxSearchNodes)
{
    if (!m_PathQueue.init(kPathResultStep, maxSearchNodes, mesh))
        return false;
    // The new query is made before the old one is freed, so a failed allocation leaves m_NavQuery
    // usable. The crowd's own query takes at most 512 nodes, even when the path queue was given
    // more.
    dtNavMeshQuery* query = dtAllocNavMeshQuery(mesh, std::min(maxSearchNodes, 512));
    if (query == nullptr)
        return false;
    dtFreeNavMeshQuery(m_NavQuery);
    m_NavQuery = query;
    FreeStaticQueries();
    AllocateStaticQueries(mesh);
    // The last crowd to set a mesh takes over the shared queries. A former owner that is purged
    // later no longer frees them.
    gStaticQueriesOwner = this;
    m_HeightMeshQuery = heights;
    // Half as much again up and down, twice the base sideways: a base of 2 gives extents of 4, 3
    // and 4. All nearest-polygon lookups of the crowd use this box.
    m_QueryExtents[0] = 2.0f * extentBase;
    m_QueryExtents[1] = 1.5f * extentBase;
    m_QueryExtents[2] = 2.0f * extentBase;
    // The corridors read the mesh's change stamp: they follow it to the new mesh, so none keeps
    // the address of one that may be gone.
    for (int i = 0; i < m_MaxAgents; ++i)
    {
        // Free slots are skipped, since addAgent initialises the corridor with the current mesh
        // when a slot is taken. Marking the path stale is needed because its polygons were found
        // on the other mesh.
        dtPathCorridor& corridor = m_Agents[i].corridor;
        if ((m_Agents[i].flags & AgentFlagActive) != 0 && corridor.getNavMesh() != mesh)
        {
            corridor.setNavMesh(mesh);
            corridor.SetPathStale(true);
        }
    }
    return true;
}

const dtNavMesh* dtCrowd::getNavMesh() const
{
    return m_NavQuery != nullptr ? m_NavQuery->getAttachedNavMesh() : nullptr;
}

// Grows the agent arrays together, so that one index serves the agent, its filter, its link
// animation and its place in the queues. The free list must be used up before a call: the head is
// set to the first new slot, which would drop any slots still listed. Returns false when n is not
// larger than the capacity, unlike ReserveObstacles, which returns true.
bool dtCrowd::ReserveAgents(int n)
{
    if (m_MaxAgents >= n)
        return false;
    const int old = m_MaxAgents;
    if (!CrowdGrowArray(m_Agents, old, n) || !CrowdGrowArray(m_MoveRequestQueue, old, n) || !CrowdGrowArray(m_AgentFilters, old, n) ||
        !CrowdGrowArray(m_LinkAnimations, old, n) || !CrowdGrowArray(m_ActiveAgentIds, old, n))
        return false;
    for (int i = old; i < n; ++i)
    {
        m_Agents[i].flags = 0;
        // In a free slot neighbourCount holds the index of the next free slot, and the capacity
        // itself is the end mark. Growing from 2 to 4 gives head 2, then 3, then 4, which ends the
        // list.
        m_Agents[i].neighbourCount = i + 1;
        m_LinkAnimations[i].linkRef = 0;
    }
    // The capacity changes only after all arrays have grown. If one of them fails, the crowd goes
    // on with the old count, which the already enlarged arrays still cover.
    m_MaxAgents = n;
    m_AgentFreeHead = old;
    ResizeProximityGrid();
    return true;
}

// Same scheme as ReserveAgents, with nextFree as the link, and the same condition: the free list
// must be empty when the array grows. Records move, so pointers from getObstacle do not survive
// it.
bool dtCrowd::ReserveObstacles(int n)
{
    if (m_MaxObstacles >= n)
        return true;
    const int old = m_MaxObstacles;
    if (!CrowdGrowArray(m_Obstacles, old, n) || !CrowdGrowArray(m_ActiveObstacleIds, old, n))
        return false;
    for (int i = old; i < n; ++i)
    {
        m_Obstacles[i].shape = dtCrowdObstacle::kShapeFree;
        m_Obstacles[i].nextFree = i + 1;
    }
    m_MaxObstacles = n;
    m_ObstacleFreeHead = old;
    ResizeProximityGrid();
    return true;
}

// Sizes the grid for agents and obstacles together, so it runs after either capacity changes. The
// new grid replaces the old one only once it is initialised; on failure the old grid stays in use.
void dtCrowd::ResizeProximityGrid()
{
    dtProximityGrid* grid = dtAllocProximityGrid();
    if (grid == nullptr)
        return;
    // The sum is done in 64 bits so that large capacities cannot overflow before the clamp to
    // kMaxItems.
    const int64_t items = (int64_t(m_MaxAgents) + m_MaxObstacles) * kGridItemsPerSlot;
    if (!grid->init(int(std::min<int64_t>(items, dtProximityGrid::kMaxItems))))
    {
        dtFreeProximityGrid(grid);
        return;
    }
    dtFreeProximityGrid(m_ProximityGrid);
    m_ProximityGrid = grid;
}

// Ownership passes to the crowd only when this returns true; on false the caller still holds the
// info.
bool dtCrowd::addPathQueryInfo(dtPathQueryInfo* info)
{
    void* grown = dtReallocBytes(m_PathQueryInfos, sizeof(dtPathQueryInfo*) * size_t(m_PathQueryInfoCount + 1));
    if (grown == nullptr)
        return false;
    m_PathQueryInfos = static_cast<dtPathQueryInfo**>(grown);
    m_PathQueryInfos[m_PathQueryInfoCount++] = info;
    return true;
}

// ---- checks ----

bool dtCrowd::CheckConsistency() const
{
    // Walks the free list up to its end mark. Counting the steps against the capacity stops the
    // walk if the list has a loop, and an active agent on the list is an error.
    int freeAgents = 0;
    for (int i = m_AgentFreeHead; i != m_MaxAgents; i = m_Agents[i].neighbourCount)
    {
        if (i < 0 || i > m_MaxAgents || freeAgents >= m_MaxAgents || (m_Agents[i].flags & AgentFlagActive) != 0)
            return false;
        ++freeAgents;
    }
    int activeAgents = 0, requests = 0;
    for (int i = 0; i < m_MaxAgents; ++i)
    {
        if ((m_Agents[i].flags & AgentFlagActive) == 0)
            continue;
        ++activeAgents;
        requests += m_Agents[i].moveRequestState != MoveRequestNone ? 1 : 0;
    }
    // Each slot is either free or active, and each agent with a request state has one queue entry.
    // With 4 slots, agents 1 and 3 active and a free list of 0, 2, the sum is 2 + 2 = 4.
    if (freeAgents + activeAgents != m_MaxAgents || requests != m_MoveRequestCount)
        return false;
    for (int k = 0; k < m_MoveRequestCount; ++k)
    {
        const int index = m_MoveRequestQueue[k];
        if (index < 0 || index >= m_MaxAgents || (m_Agents[index].flags & AgentFlagActive) == 0)
            return false;
        const uint8_t state = m_Agents[index].moveRequestState;
        // Only the front of the queue may be waiting on a running search. Others rely on this:
        // markPathStale and removeAgent treat the one active search as belonging to whichever
        // agent is in that state.
        if (state == MoveRequestNone || (state == MoveRequestWaitingForQueue && k != 0))
            return false;
        for (int j = 0; j < k; ++j)
            if (m_MoveRequestQueue[j] == index)
                return false;
    }
    // A search reference without a waiting agent at the front would mean a result that nobody
    // claims.
    if (m_ActiveMoveRequest != 0 &&
        (m_MoveRequestCount == 0 || m_Agents[m_MoveRequestQueue[0]].moveRequestState != MoveRequestWaitingForQueue))
        return false;
    int freeObstacles = 0;
    for (int i = m_ObstacleFreeHead; i != m_MaxObstacles; i = m_Obstacles[i].nextFree)
    {
        if (i < 0 || i > m_MaxObstacles || freeObstacles >= m_MaxObstacles ||
            m_Obstacles[i].shape != dtCrowdObstacle::kShapeFree)
            return false;
        ++freeObstacles;
    }
    return freeObstacles + m_ObstaclesInUse == m_MaxObstacles;
}

// Tests range and active flag, so a handle of -1 or of a removed agent fails. A slot that has been
// reused passes again, because the handle carries only the index.
bool dtCrowd::validAgent(int index, CallSite site) const
{
    if (index >= 0 && index < m_MaxAgents && (m_Agents[index].flags & AgentFlagActive) != 0)
        return true;
    // One bit per call site limits the log to a single message for each, even if a bad handle is
    // used every frame. Agent and obstacle checks share this mask, which has room for 32 sites.
    const uint32_t bit = 1u << site;
    if ((m_LoggedSites & bit) == 0)
    {
        m_LoggedSites |= bit;
        ErrorString("Invalid crowd handle");
    }
    return false;
}

bool dtCrowd::validObstacle(int index, CallSite site) const
{
    if (index >= 0 && index < m_MaxObstacles && m_Obstacles[index].shape != dtCrowdObstacle::kShapeFree)
        return true;
    const uint32_t bit = 1u << site;
    if ((m_LoggedSites & bit) == 0)
    {
        m_LoggedSites |= bit;
        ErrorString("Invalid crowd handle");
    }
    return false;
}

// Keeps its own mask, apart from that of the handle checks, so a site can report a bad handle once
// and a bad number once.
bool dtCrowd::finiteOrLog(bool finite, CallSite site) const
{
    if (finite)
        return true;
    const uint32_t bit = 1u << site;
    if ((m_LoggedNonFinite & bit) == 0)
    {
        m_LoggedNonFinite |= bit;
        ErrorString("Crowd value is not a finite number; the call is ignored");
    }
    return false;
}

// ---- agents ----

bool dtCrowd::addAgent(dtCrowdHandle& h, const float* pos, const dtCrowdAgentParams* p)
{
    // The handle is invalid until a slot is really taken, so every early return leaves the caller
    // with -1.
    h = -1;
    if (!finiteOrLog(CrowdFinite3(pos) && CrowdFiniteParams(p), kSiteAddAgent))
        return false;
    if (m_NavQuery == nullptr || m_DefaultFilter == nullptr)
        return false;
    // The agent starts with the crowd's default area costs and its own walkable mask. The filter
    // is needed before a slot exists, because the polygon to stand on must be one the agent may
    // walk on.
    dtQueryFilter filter = *m_DefaultFilter;
    filter.setIncludeMask(p->walkableMask);
    uint64_t ref = 0;
    float nearest[3];
    m_NavQuery->findNearestPoly(pos, m_QueryExtents, &filter, &ref, nearest);
    // No polygon within the query extents: the agent cannot be placed, and nothing has been
    // changed yet.
    if (ref == 0)
        return false;
    if (m_HeightMeshQuery != nullptr)
        m_HeightMeshQuery->SetPositionHeight(nearest);
    // Capacity doubles when the free list is empty, from 8 to 16 for example, or from 0 to 1. This
    // may move the records, so the reference to the agent is taken below it.
    if (m_AgentFreeHead == m_MaxAgents && !ReserveAgents(std::max(2 * m_MaxAgents, 1)))
        return false;
    const dtNavMesh* mesh = m_NavQuery->getAttachedNavMesh();
    if (mesh == nullptr)
        return false;
    const int index = m_AgentFreeHead;
    dtCrowdAgent& agent = m_Agents[index];
    // The corridor is set up before the slot leaves the free list, so a failure here does not lose
    // the slot.
    if (!agent.corridor.init(mesh, kCorridorPathSize))
        return false;
    m_AgentFilters[index] = filter;
    // The next free index has to be read before neighbourCount is set to 0 for its use in an
    // active agent.
    m_AgentFreeHead = agent.neighbourCount;
    h = index;
    agent.corridor.reset(ref, nearest);
    agent.boundary.reset();
    // The active flag must be set before updateAgentParameters, which rejects inactive slots. As
    // the filter already carries the same mask, that call does not mark the new path stale.
    agent.flags = AgentFlagActive;
    updateAgentParameters(h, p);
    agent.neighbourCount = 0;
    agent.cornerCount = 0;
    dtVcopy(agent.position, nearest);
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    dtVcopy(agent.displacement, zero);
    dtVcopy(agent.desiredVelocity, zero);
    dtVcopy(agent.velocity, zero);
    dtVcopy(agent.newVelocity, zero);
    dtVcopy(agent.movementVelocity, zero);
    agent.topologyOptimizationTime = 0.0f;
    agent.desiredSpeed = 0.0f;
    // A negative distance means unknown; CalculateRemainingPath then works it out from the
    // corridor.
    agent.remainingDistance = -1.0f;
    agent.state = AgentStateIdle;
    agent.targetRef = 0;
    agent.moveRequestState = MoveRequestNone;
    dtVcopy(agent.requestedTarget, nearest);
    return true;
}

void dtCrowd::removeMoveRequest(int index)
{
    for (int k = 0; k < m_MoveRequestCount; ++k)
    {
        if (m_MoveRequestQueue[k] != index)
            continue;
        // Later entries move down by one, so requests keep their order of arrival.
        std::memmove(&m_MoveRequestQueue[k], &m_MoveRequestQueue[k + 1],
                     sizeof(int) * size_t(m_MoveRequestCount - k - 1));
        --m_MoveRequestCount;
        return;
    }
}

void dtCrowd::removeAgent(dtCrowdHandle& h)
{
    if (!validAgent(h, kSiteRemoveAgent))
        return;
    const int i = h;
    dtCrowdAgent& agent = m_Agents[i];
    // The link is released while the agent is still active, because completeOffMeshLink checks the
    // handle. Otherwise the link would stay listed as occupied.
    completeOffMeshLink(i, false);
    agent.flags &= static_cast<uint8_t>(~AgentFlagActive);
    agent.corridor.freePath();
    agent.neighbourCount = m_AgentFreeHead;
    m_AgentFreeHead = i;
    if (agent.moveRequestState != MoveRequestNone)
    {
        if (agent.moveRequestState == MoveRequestWaitingForQueue)
        {
            // The running search is this agent's. It is dropped together with its reference, so
            // its result cannot be taken for that of the agent next in the queue or of a new one
            // in this slot.
            m_PathQueue.clear();
            m_ActiveMoveRequest = 0;
        }
        removeMoveRequest(i);
        agent.moveRequestState = MoveRequestNone;
    }
    for (int k = 0; k < m_PathQueryInfoCount; ++k)
    {
        // A path query still tied to this index would otherwise end up with whichever agent gets
        // the slot next.
        const dtPathQueryData* data = m_PathQueryInfos[k]->get();
        if (data != nullptr && data->agentIndex == i)
        {
            m_PathQueryInfos[k]->purge();
            break;
        }
    }
    h = -1;
}

void dtCrowd::updateAgentParameters(const dtCrowdHandle& h, const dtCrowdAgentParams* p)
{
    if (!validAgent(h, kSiteUpdateParameters) || !finiteOrLog(CrowdFiniteParams(p), kSiteUpdateParameters))
        return;
    m_Agents[h].params = *p;
    dtQueryFilter& filter = m_AgentFilters[h];
    // A changed mask can make polygons of the current path forbidden, or open a better way, so the
    // path is marked stale. Equal masks leave it alone.
    if (filter.getIncludeMask() != p->walkableMask)
    {
        filter.setIncludeMask(p->walkableMask);
        markPathStale(h);
    }
}

const dtCrowdAgent* dtCrowd::getAgent(const dtCrowdHandle& h) const
{
    return validAgent(h, kSiteGetAgent) ? &m_Agents[h] : nullptr;
}

dtCrowdAgentLinkAnimation* dtCrowd::getAgentAnimation(const dtCrowdHandle& h)
{
    return validAgent(h, kSiteGetAnimation) ? &m_LinkAnimations[h] : nullptr;
}

const dtQueryFilter* dtCrowd::getAgentFilter(int index) const
{
    return validAgent(index, kSiteGetFilter) ? &m_AgentFilters[index] : nullptr;
}

// Places the agent at pos. An agent that is not idle gets just the raw position; an idle one is
// also moved along the mesh, and its corridor is cut down to the polygon it ends on.
void dtCrowd::updateAgentPosition(const dtCrowdHandle& h, const float* pos)
{
    if (!validAgent(h, kSiteUpdatePosition) || !finiteOrLog(CrowdFinite3(pos), kSiteUpdatePosition))
        return;
    dtCrowdAgent& agent = m_Agents[h];
    dtVcopy(agent.position, pos);
    agent.remainingDistance = -1.0f;
    if (agent.state != AgentStateIdle || m_NavQuery == nullptr)
        return;
    agent.corridor.movePosition(pos, m_NavQuery, &m_AgentFilters[h]);
    float corridorPos[3];
    // Copied out first, since getPos points into the corridor that reset is about to rewrite.
    dtVcopy(corridorPos, agent.corridor.getPos());
    agent.corridor.reset(agent.corridor.getFirstPoly(), corridorPos);
    dtVcopy(agent.position, agent.corridor.getPos());
    agent.cornerCount = 0;
}

void dtCrowd::moveAgent(const dtCrowdHandle& h, const float* pos)
{
    if (!validAgent(h, kSiteMoveAgent) || !finiteOrLog(CrowdFinite3(pos), kSiteMoveAgent) || m_NavQuery == nullptr)
        return;
    dtCrowdAgent& agent = m_Agents[h];
    // The corridor limits the move to the mesh, so the agent may end short of pos. Height is then
    // corrected on the agent's position only, not on the corridor's.
    agent.corridor.movePosition(pos, m_NavQuery, &m_AgentFilters[h]);
    dtVcopy(agent.position, agent.corridor.getPos());
    if (m_HeightMeshQuery != nullptr)
        m_HeightMeshQuery->SetPositionHeight(agent.position);
    agent.remainingDistance = -1.0f;
}

void dtCrowd::updateAgentVelocity(const dtCrowdHandle& h, const float* vel)
{
    if (!validAgent(h, kSiteUpdateVelocity) || !finiteOrLog(CrowdFinite3(vel), kSiteUpdateVelocity))
        return;
    dtVcopy(m_Agents[h].velocity, vel);
}

void dtCrowd::stopExplicit(const dtCrowdHandle& h, bool stop)
{
    if (!validAgent(h, kSiteStop))
        return;
    if (stop)
        m_Agents[h].flags |= AgentFlagStopped;
    else
        m_Agents[h].flags &= static_cast<uint8_t>(~AgentFlagStopped);
}

// ---- targets and paths ----

bool dtCrowd::requestMoveTarget(int index, const float* pos)
{
    if (!validAgent(index, kSiteRequestTarget) || !finiteOrLog(CrowdFinite3(pos), kSiteRequestTarget) ||
        m_NavQuery == nullptr)
        return false;
    dtCrowdAgent& agent = m_Agents[index];
    // The wish is stored even when no polygon is found near it; a targetRef of 0 then records that
    // the target has no place on the mesh.
    dtVcopy(agent.requestedTarget, pos);
    agent.flags |= AgentFlagTargetByPosition;
    uint64_t ref = 0;
    float nearest[3];
    m_NavQuery->findNearestPoly(pos, m_QueryExtents, &m_AgentFilters[index], &ref, nearest);
    if (ref == 0)
    {
        agent.targetRef = 0;
        return false;
    }
    requestMoveTarget(index, ref, nearest);
    // An agent on an off-mesh link finishes the crossing first; completeOffMeshLink sets it
    // walking afterwards.
    if (agent.state != AgentStateOffMeshLink)
        agent.state = AgentStateWalking;
    return true;
}

void dtCrowd::requestMoveTarget(int index, uint64_t ref, const float* pos)
{
    if (!validAgent(index, kSiteRequestTarget) || !finiteOrLog(CrowdFinite3(pos), kSiteRequestTarget))
        return;
    dtCrowdAgent& agent = m_Agents[index];
    switch (agent.moveRequestState)
    {
        case MoveRequestWaitingForQueue:
            if (ref == agent.targetRef)
                return;
            // The running search is for the old target: it is dropped and the agent queues again.
            m_PathQueue.clear();
            m_ActiveMoveRequest = 0;
            removeMoveRequest(index);
            break;
        case MoveRequestPending:
            agent.targetRef = ref;
            return;
        default:
            // With no request outstanding the corridor is tried first. If it can take the new
            // target itself, no search is queued.
            if (agent.corridor.updateTargetPosition(ref, pos))
                return;
            break;
    }
    // The queue has one place per agent slot, so an agent must not be in it twice. That is why a
    // waiting agent was taken out above; it rejoins at the back.
    m_MoveRequestQueue[m_MoveRequestCount++] = index;
    agent.targetRef = ref;
    agent.moveRequestState = MoveRequestPending;
    agent.flags |= AgentFlagMoveRequestPending;
    dtVcopy(agent.moveTarget, pos);
}

void dtCrowd::getMoveTarget(const dtCrowdHandle& h, float* out) const
{
    if (!validAgent(h, kSiteGetMoveTarget))
        return;
    const dtCrowdAgent& agent = m_Agents[h];
    // While a request is pending the corridor still ends at the old target, so the requested one
    // is reported instead. A bad handle leaves out untouched.
    dtVcopy(out, (agent.flags & AgentFlagMoveRequestPending) != 0 ? agent.moveTarget : agent.corridor.getTarget());
}

void dtCrowd::resetAgentPath(const dtCrowdHandle& h)
{
    if (!validAgent(h, kSiteResetPath))
        return;
    const int i = h;
    dtCrowdAgent& agent = m_Agents[i];
    // This has to precede the lines below, because it sets the agent walking whenever it was on a
    // link, and the state must end up idle.
    completeOffMeshLink(i, false);
    agent.cornerCount = 0;
    agent.flags &= static_cast<uint8_t>(~AgentFlagMoveRequestPending);
    // The corridor shrinks to the polygon the agent stands on, so it keeps a valid place on the
    // mesh without a route.
    agent.corridor.reset(agent.corridor.getFirstPoly(), agent.position);
    agent.state = AgentStateIdle;
    agent.remainingDistance = -1.0f;
    agent.desiredVelocity[0] = agent.desiredVelocity[1] = agent.desiredVelocity[2] = 0.0f;
    agent.flags &= static_cast<uint8_t>(~(AgentFlagStopped | AgentFlagTargetByPosition | AgentFlagRepathRequested));
    agent.targetRef = 0;
    dtVcopy(agent.requestedTarget, agent.position);
}

void dtCrowd::setAgentPath(const dtCrowdHandle& h, const float* startPos, const float* endPos, const uint64_t* path,
                           int count, bool partial)
{
    if (!validAgent(h, kSiteSetPath) || m_NavQuery == nullptr)
        return;
    // An empty path needs no positions or polygon list, so null is accepted when count is 0 or
    // less; the call then just clears the path.
    if (count > 0 && !finiteOrLog(CrowdFinite3(startPos) && CrowdFinite3(endPos) && path != nullptr, kSiteSetPath))
        return;
    const int i = h;
    dtCrowdAgent& agent = m_Agents[i];
    dtCrowdAgentLinkAnimation& animation = m_LinkAnimations[i];
    const dtQueryFilter& filter = m_AgentFilters[i];
    if (animation.linkRef != 0)
    {
        // The crossing is given up where the agent is now. The corridor is rebuilt around the
        // nearest polygon so that the search below for the agent's polygon in the path starts from
        // its real place.
        m_OccupiedLinks.erase(animation.linkRef);
        animation.linkRef = 0;
        uint64_t ref = 0;
        float nearest[3];
        m_NavQuery->findNearestPoly(agent.position, m_QueryExtents, &filter, &ref, nearest);
        agent.corridor.reset(ref, nearest);
        agent.corridor.SetPathValid(false);
        agent.state = AgentStateIdle;
        agent.remainingDistance = -1.0f;
    }
    agent.cornerCount = 0;
    // Polygon and position are saved before setCorridor overwrites the corridor, so that fail can
    // put the agent back where it stood, without a path.
    const uint64_t cur = agent.corridor.getFirstPoly();
    float position[3];
    dtVcopy(position, agent.position);
    auto fail = [&]() {
        agent.corridor.reset(cur, position);
        agent.corridor.SetPathValid(false);
        agent.state = AgentStateIdle;
        agent.remainingDistance = -1.0f;
    };
    if (count <= 0)
    {
        fail();
        return;
    }
    int k = -1;
    if (cur != 0)
    {
        // Looks for the agent's own polygon, so the part of the path already behind it can be left
        // out. For polygons 10, 11, 12, 13 and an agent on 12, k is 2 and the corridor receives 12
        // and 13.
        for (int j = 0; j < count; ++j)
        {
            if (path[j] == cur)
            {
                k = j;
                break;
            }
        }
    }
    const dtNavMesh* mesh = m_NavQuery->getAttachedNavMesh();
    if (k >= 0)
    {
        for (int j = k; j < count; ++j)
        {
            // One polygon ahead without a flag in the agent's mask rejects the whole path. Those
            // before k do not matter, as they are cut off.
            if ((mesh->getPolyFlags(path[j]) & filter.getIncludeMask()) == 0)
            {
                fail();
                return;
            }
        }
        agent.corridor.setCorridor(endPos, m_NavQuery, path + k, count - k, partial);
    }
    else
    {
        // The agent is not on the path. The whole path is installed from its start, then the
        // corridor is moved to the agent's position; the path is accepted only if that ends on the
        // agent's polygon.
        agent.corridor.setCorridor(endPos, m_NavQuery, path, count, partial);
        dtVcopy(agent.corridor.getPos(), startPos);
        agent.corridor.movePosition(position, m_NavQuery, &filter);
        if (agent.corridor.getFirstPoly() != cur)
        {
            fail();
            return;
        }
    }
    // Corners are worked out at once, so hasPath, getSteerTarget and the like have them before the
    // next crowd update.
    agent.corridor.findCorners(agent.cornerVerts, agent.cornerFlags, agent.cornerPolys, &agent.cornerCount,
                               dtCrowdAgent::kMaxCorners, m_NavQuery);
    agent.state = AgentStateWalking;
    agent.remainingDistance = -1.0f;
    dtVcopy(agent.requestedTarget, endPos);
    dtVcopy(agent.moveTarget, endPos);
}

bool dtCrowd::hasPath(int index) const
{
    if (!validAgent(index, kSiteHasPath))
        return false;
    const dtCrowdAgent& agent = m_Agents[index];
    // An agent on a link counts as having a path even if its corridor and corners are empty. A
    // one-polygon path is recognised by its corners.
    return agent.cornerCount > 0 || agent.corridor.getPathCount() > 1 || m_LinkAnimations[index].linkRef != 0;
}

float dtCrowd::CalculateRemainingPath(const dtCrowdHandle& h) const
{
    if (!validAgent(h, kSiteRemainingPath))
        return 0.0f;
    const dtCrowdAgent& agent = m_Agents[h];
    // The stored value is used while it is valid. Otherwise corners are computed into local
    // arrays, so this const call changes neither the agent's corners nor the stored distance.
    if (agent.remainingDistance >= 0.0f)
        return agent.remainingDistance;
    if (agent.state == AgentStateOffMeshLink || m_NavQuery == nullptr)
        return std::numeric_limits<float>::infinity();
    float verts[dtCrowdAgent::kMaxCorners * 3];
    uint8_t flags[dtCrowdAgent::kMaxCorners];
    uint64_t polys[dtCrowdAgent::kMaxCorners];
    int count = 0;
    agent.corridor.findCorners(verts, flags, polys, &count, dtCrowdAgent::kMaxCorners, m_NavQuery);
    return CalculateKnownPathLength(agent.position, count, flags, verts, &agent.corridor);
}

void dtCrowd::getSteerTarget(const dtCrowdHandle& h, float* out) const
{
    if (!validAgent(h, kSiteSteerTarget))
        return;
    const dtCrowdAgent& agent = m_Agents[h];
    // On a link the goal is its far end, not the corridor. Otherwise it is the first corner, which
    // lies at the start of cornerVerts, or the target itself when there are no corners.
    if (agent.state == AgentStateOffMeshLink)
        dtVcopy(out, m_LinkAnimations[h].endPosition);
    else if (agent.cornerCount == 0)
        dtVcopy(out, agent.corridor.getTarget());
    else
        dtVcopy(out, agent.cornerVerts);
}

void dtCrowd::markPathStale(int index)
{
    if (!validAgent(index, kSiteMarkStale))
        return;
    dtCrowdAgent& agent = m_Agents[index];
    // An idle agent with no route has nothing to replan. A partial path counts even in a single
    // polygon, since a change may let it get further.
    if (agent.cornerCount > 0 || agent.corridor.getPathCount() > 1 || agent.corridor.isPathPartial())
        agent.corridor.SetPathStale(true);
    // A search in progress began under the old mask or costs, so its result must be known as stale
    // too.
    if (agent.moveRequestState == MoveRequestWaitingForQueue)
        m_PathQueue.setStaleInProgress(m_ActiveMoveRequest);
}

// ---- area costs ----

void dtCrowd::initializeAgentFilter(const dtCrowdHandle& h, const float* costs, int n)
{
    if (!validAgent(h, kSiteInitFilter) || n < 1 || costs == nullptr)
        return;
    // Extra costs beyond the filter's areas are ignored. Paths are not marked stale here, unlike
    // in updateAgentFilterCost.
    const int count = std::min(n, int(dtQueryFilter::kAreaCount));
    for (int area = 0; area < count; ++area)
        m_AgentFilters[h].setAreaCost(area, costs[area]);
}

void dtCrowd::updateAgentFilterCost(int index, int area, float cost)
{
    if (!validAgent(index, kSiteUpdateFilterCost))
        return;
    dtQueryFilter& filter = m_AgentFilters[index];
    // Without this test, setting the same cost repeatedly would mark the path stale each time.
    if (filter.getAreaCost(area) == cost)
        return;
    filter.setAreaCost(area, cost);
    markPathStale(index);
}

void dtCrowd::UpdateFilterCost(int area, float cost)
{
    if (m_DefaultFilter == nullptr)
        return;
    // The default filter changes too, so agents added later start with this cost. Active agents
    // get it even if they had a cost of their own for the area; free slots are skipped because
    // addAgent overwrites their filter.
    m_DefaultFilter->setAreaCost(area, cost);
    for (int i = 0; i < m_MaxAgents; ++i)
    {
        if ((m_Agents[i].flags & AgentFlagActive) == 0 || m_AgentFilters[i].getAreaCost(area) == cost)
            continue;
        m_AgentFilters[i].setAreaCost(area, cost);
        markPathStale(i);
    }
}

float dtCrowd::GetFilterCost(int area) const
{
    return m_DefaultFilter != nullptr ? m_DefaultFilter->getAreaCost(area) : 1.0f;
}

// ---- off-mesh links ----

void dtCrowd::completeOffMeshLink(int index, bool warpToEnd)
{
    if (!validAgent(index, kSiteCompleteLink))
        return;
    dtCrowdAgentLinkAnimation& animation = m_LinkAnimations[index];
    // A linkRef of 0 means that the agent is on no link, so callers may call this without asking
    // first.
    if (animation.linkRef == 0)
        return;
    dtCrowdAgent& agent = m_Agents[index];
    m_OccupiedLinks.erase(animation.linkRef);
    animation.linkRef = 0;
    agent.state = AgentStateWalking;
    agent.remainingDistance = -1.0f;
    // Only the agent's position jumps to the far end; the corridor is left as it is.
    if (warpToEnd)
        dtVcopy(agent.position, animation.endPosition);
}

void dtCrowd::setAgentAnimationPolyRef(const dtCrowdHandle& h, uint64_t ref)
{
    // A value other than 0 makes hasPath true and lets completeOffMeshLink release the link later.
    // The agent's state and the set of occupied links are not changed here.
    if (validAgent(h, kSiteAnimationRef))
        m_LinkAnimations[h].linkRef = ref;
}

// ---- obstacles ----

bool dtCrowd::AddObstacle(dtCrowdHandle& h)
{
    h = -1;
    if (m_ObstacleFreeHead == m_MaxObstacles && !ReserveObstacles(std::max(2 * m_MaxObstacles, 1)))
        return false;
    const int index = m_ObstacleFreeHead;
    dtCrowdObstacle& obstacle = m_Obstacles[index];
    // The link to the next free slot must be read before the memset below wipes it.
    m_ObstacleFreeHead = obstacle.nextFree;
    std::memset(&obstacle, 0, sizeof(obstacle));
    // Any shape but kShapeFree marks the slot as used. Until a shape call follows, extents and
    // axes are all 0.
    obstacle.shape = dtCrowdObstacle::kShapeCapsule;
    ++m_ObstaclesInUse;
    h = index;
    return true;
}

dtCrowdHandle dtCrowd::AddObstacle()
{
    dtCrowdHandle h = -1;
    AddObstacle(h);
    // Stays -1 when the array could not grow.
    return h;
}

void dtCrowd::RemoveObstacle(dtCrowdHandle& h)
{
    if (!validObstacle(h, kSiteRemoveObstacle))
        return;
    dtCrowdObstacle& obstacle = m_Obstacles[h];
    // The free mark is what makes validObstacle reject old handles, until the slot is used again.
    obstacle.shape = dtCrowdObstacle::kShapeFree;
    obstacle.nextFree = m_ObstacleFreeHead;
    m_ObstacleFreeHead = h;
    --m_ObstaclesInUse;
    h = -1;
}

void dtCrowd::SetObstaclePositionAndVelocity(const dtCrowdHandle& h, const float* pos, const float* vel)
{
    if (!validObstacle(h, kSiteObstaclePosition) ||
        !finiteOrLog(CrowdFinite3(pos) && CrowdFinite3(vel), kSiteObstaclePosition))
        return;
    dtVcopy(m_Obstacles[h].position, pos);
    dtVcopy(m_Obstacles[h].velocity, vel);
}

void dtCrowd::SetObstacleCylinder(const dtCrowdHandle& h, const float* extents, const float* xAxis,
                                  const float* yAxis, const float* zAxis)
{
    if (!validObstacle(h, kSiteObstacleCylinder) ||
        !finiteOrLog(CrowdFinite3(extents) && CrowdFinite3(xAxis) && CrowdFinite3(yAxis) && CrowdFinite3(zAxis), kSiteObstacleCylinder))
        return;
    dtCrowdObstacle& obstacle = m_Obstacles[h];
    obstacle.shape = dtCrowdObstacle::kShapeCapsule;
    dtVcopy(obstacle.extents, extents);
    dtVcopy(obstacle.xAxis, xAxis);
    dtVcopy(obstacle.yAxis, yAxis);
    dtVcopy(obstacle.zAxis, zAxis);
    // World extents depend on the extents and all three axes, so a change to any of them has to
    // come through here or SetObstacleBox. Setting the shape each time lets an obstacle switch
    // between the two kinds.
    CalcCapsuleWorldExtents(obstacle.worldExtents, extents, xAxis, yAxis, zAxis);
}

void dtCrowd::SetObstacleBox(const dtCrowdHandle& h, const float* extents, const float* xAxis, const float* yAxis,
                             const float* zAxis)
{
    if (!validObstacle(h, kSiteObstacleBox) ||
        !finiteOrLog(CrowdFinite3(extents) && CrowdFinite3(xAxis) && CrowdFinite3(yAxis) && CrowdFinite3(zAxis), kSiteObstacleBox))
        return;
    dtCrowdObstacle& obstacle = m_Obstacles[h];
    obstacle.shape = dtCrowdObstacle::kShapeBox;
    dtVcopy(obstacle.extents, extents);
    dtVcopy(obstacle.xAxis, xAxis);
    dtVcopy(obstacle.yAxis, yAxis);
    dtVcopy(obstacle.zAxis, zAxis);
    CalcBoxWorldExtents(obstacle.worldExtents, extents, xAxis, yAxis, zAxis);
}

const dtCrowdObstacle* dtCrowd::getObstacle(const dtCrowdHandle& h) const
{
    // The pointer is good only until AddObstacle grows the array, so it should not be kept.
    return validObstacle(h, kSiteGetObstacle) ? &m_Obstacles[h] : nullptr;
}

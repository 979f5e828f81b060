/*
 * Advances the crowd one frame through a fixed sequence of phases, alternating parallel job
 * batches with steps on the calling thread. dtCrowd::update rebuilds the active lists and passes
 * the crowd's arrays to CrowdUpdateMultiThreaded, which runs the phases in order. Jobs work on
 * separate slices of active slots with a query per job index, while shared state such as the move
 * request queue is handled between batches. Agent flags carry messages across: a path job raises
 * AgentFlagRepathRequested, RequestRepaths turns it into a move request, and UpdateMoveRequest
 * searches within a budget and installs the result in the corridor that UpdateMoveJob moves along.
 */
#include "Runtime/AI/Internal/Crowd/CrowdUpdate.h"

#include "Runtime/AI/Internal/Crowd/PathQueryInfo.h"
#include "Runtime/AI/Internal/HeightMesh/HeightMeshQuery.h"
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshAlloc.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"
#include "Runtime/Jobs/JobSystem.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
// These keep a corridor repair local and bounded: how many leading polygons are checked, how far
// past a blockage a way back onto the path is sought, how many search iterations are allowed, and
// how many polygons the detour buffer on the stack holds.
enum
{
    kRepairScanPolys = 8,
    kRepairWindow = 20,
    kRepairSearchIterations = 128,
    kRepairPathSize = 128,
    // A mended path with fewer polygons than this, and with a different end polygon, also asks for
    // a full repath if the agent has kAutoRepath.
    kRepathBelowLength = 8,
};
// Accumulated walking time, in the units of dt, that an agent must exceed before its corridor is
// considered for topology optimization.
constexpr float kTopologyOptimizationDelay = 0.5f;

// The tests are ordered so that a zero reference or a query without a mesh answers false before
// any flags are read. Flags come from the mesh at call time, so a change to them shows up at the
// next check.
bool CrowdUpdatePolyWalkable(const dtNavMeshQuery* query, const dtQueryFilter& filter, uint64_t ref)
{
    const dtNavMesh* mesh = query->getAttachedNavMesh();
    return ref != 0 && mesh != nullptr && filter.passFilter(mesh->getPolyFlags(ref));
}

// Brings the agent to a standstill with a repath pending. A non-zero first leaves a one-polygon
// corridor under the agent, which gives the next request a start polygon; UpdateMoveRequest
// abandons a request whose corridor has none. Zero means no walkable polygon was found nearby, so
// the corridor is invalidated instead.
void CrowdUpdateRepairFailed(dtCrowdAgent& agent, uint64_t first)
{
    if (first == 0)
        agent.corridor.invalidate();
    else
        agent.corridor.reset(first, agent.position);
    // RequestRepaths acts on this later in the same frame, on the calling thread, because path
    // jobs run in parallel and must not touch the shared request queue.
    agent.flags |= AgentFlagRepathRequested;
    agent.boundary.reset();
    agent.cornerCount = 0;
    agent.neighbourCount = 0;
    // Withdraws an earlier request: UpdateMoveRequest drops a queued entry when it finds this flag
    // clear.
    agent.flags &= static_cast<uint8_t>(~AgentFlagMoveRequestPending);
    agent.targetRef = 0;
    agent.state = AgentStateIdle;
    agent.remainingDistance = -1.0f;
    agent.desiredVelocity[0] = agent.desiredVelocity[1] = agent.desiredVelocity[2] = 0.0f;
}

// Keeps the corridor walkable after the mesh's flags changed under it: a blocked stretch near
// the front is searched around and the detour spliced in; an agent whose path cannot be mended
// stops where it is and asks for a new one.
void CrowdUpdateRepairPath(dtCrowdAgent& agent, dtNavMeshQuery* q, const dtQueryFilter& filter,
                           const float* extents)
{
    dtPathCorridor& corridor = agent.corridor;
    float target[3];
    dtVcopy(target, corridor.getTarget());
    uint64_t first = corridor.getFirstPoly();
    float pos[3];
    dtVcopy(pos, agent.position);

    // The polygon under the agent has itself become unwalkable, so the agent is moved to the
    // nearest point that passes its filter, looked for within extents. If there is none, no repair
    // can start.
    if (!CrowdUpdatePolyWalkable(q, filter, first))
    {
        uint64_t nearest = 0;
        float point[3];
        q->findNearestPoly(pos, extents, &filter, &nearest, point);
        if (nearest == 0)
        {
            CrowdUpdateRepairFailed(agent, 0);
            return;
        }
        // From here on first may differ from the polygon stored at the front of the corridor. The
        // scan below still reads the stored path, so it reports index 0 as blocked and the detour
        // then starts from this replacement.
        first = nearest;
        dtVcopy(agent.position, point);
        dtVcopy(pos, point);
    }

    const uint64_t* path = corridor.getPath();
    const int length = corridor.getPathCount();
    const int scan = std::min<int>(length, kRepairScanPolys);
    int blocked = -1;
    for (int i = 0; i < scan; ++i)
    {
        if (!CrowdUpdatePolyWalkable(q, filter, path[i]))
        {
            blocked = i;
            break;
        }
    }
    if (blocked < 0)
        return;

    // The last index is clamped to the path. With length 30 and blocked 3 the window covers 4 to
    // 23; with length 10 it covers 4 to 9.
    const int windowEnd = std::min(blocked + kRepairWindow, length - 1);
    int resume = -1;
    for (int i = blocked + 1; i <= windowEnd; ++i)
    {
        if (CrowdUpdatePolyWalkable(q, filter, path[i]))
        {
            resume = i;
            break;
        }
    }
    uint64_t endRef = resume >= 0 ? path[resume] : 0;
    if (resume < 0)
    {
        bool found = false;
        // True when the window reached the last polygon, so nothing walkable remains on the old
        // path after the blockage. With blocked 3, a length of 24 qualifies (24 >= 24) but 25 does
        // not, since index 24 was not examined. In the first case the walkable polygon nearest the
        // target becomes the new end.
        if (blocked + kRepairWindow + 1 >= length)
        {
            float point[3];
            q->findNearestPoly(target, extents, &filter, &endRef, point);
            if (endRef != 0)
            {
                // Treating the last index as the rejoining point makes the tail length zero, so
                // none of the old path is appended after the detour.
                resume = length - 1;
                found = true;
            }
        }
        if (!found)
        {
            // The blocked stretch is still far enough ahead to keep walking toward it.
            if (blocked < 2)
                CrowdUpdateRepairFailed(agent, first);
            return;
        }
    }

    // The last polygon before the blockage is where the detour starts. Blocked 3 gives keep 2;
    // blocked 0 or 1 gives keep 0, and the search then starts from first at the agent's position.
    const int keep = std::max(blocked - 1, 0);
    uint64_t startRef = first;
    float startPos[3];
    dtVcopy(startPos, pos);
    if (keep != 0)
    {
        startRef = path[keep];
        q->closestPointOnPoly(startRef, pos, startPos);
    }
    if (startRef == endRef)
    {
        corridor.setCorridor(target, q, &endRef, 1, corridor.isPathPartial());
        return;
    }

    uint64_t found[kRepairPathSize];
    int foundCount = 0;
    int done = 0;
    // The sliced search runs to its end inside this call, with one update capped at
    // kRepairSearchIterations. Every step depends on the status of the one before, so a failure
    // falls through to the check below.
    NavStatus status = q->initSlicedFindPath(startRef, endRef, startPos, target, &filter);
    if (!NavStatusFailed(status))
        status = q->updateSlicedFindPath(kRepairSearchIterations, &done);
    int finalCount = 0;
    if (!NavStatusFailed(status))
        status = q->finalizeSlicedFindPath(&finalCount);
    if (!NavStatusFailed(status) && !NavStatusHas(status, kNavPartialResult))
        status = q->getPath(found, &foundCount, kRepairPathSize);
    // A partial detour stops short of endRef and could not be joined to the rest of the old path,
    // so it is treated like a failed search.
    if (NavStatusFailed(status) || NavStatusHas(status, kNavPartialResult) || foundCount == 0)
    {
        CrowdUpdateRepairFailed(agent, first);
        return;
    }

    const int tail = length - 1 - resume;
    // The joints are counted once. With length 10, blocked 3 and resume 5, keep is 2 and tail is
    // 4; a detour of 4 polygons then gives 2 + 4 + 4 = 10 entries.
    const int spliced = keep + foundCount + tail;
    uint64_t* temp = static_cast<uint64_t*>(dtAllocTemp(int(sizeof(uint64_t)) * spliced));
    if (temp == nullptr)
    {
        CrowdUpdateRepairFailed(agent, first);
        return;
    }
    int n = 0;
    // Uses first rather than path[0], because the front polygon may have been replaced by the
    // nearest walkable one.
    temp[n++] = first;
    for (int i = 1; i <= keep; ++i)
        temp[n++] = path[i];
    // Starts at 1 because the detour begins with startRef, which the entries above already
    // contain. The tail starts at resume + 1 for the same reason: the detour ends with endRef.
    for (int i = 1; i < foundCount; ++i)
        temp[n++] = found[i];
    for (int i = resume + 1; i < length; ++i)
        temp[n++] = path[i];
    // The end polygon differs when the target's own polygon was replaced by the nearest walkable
    // one. On such a short path the agent soon arrives, so a full search for the requested target
    // is asked for now.
    if (n < kRepathBelowLength && (agent.params.updateFlags & kAutoRepath) != 0 &&
        temp[n - 1] != corridor.getLastPoly())
        agent.flags |= AgentFlagRepathRequested;
    corridor.setCorridor(target, q, temp, n, corridor.isPathPartial());
    dtFreeTemp(temp);
}
} // namespace

// ---- job split ----

int CalculateNumberOfJobs(const UpdateCrowdInfo& all)
{
    // The extra one counts the calling thread beside the job queue's workers.
    const int threads = GetJobQueueThreadCount() + 1;
    if (threads <= 1 || all.count < kCrowdAgentsPerJob)
        return 1;
    const int most = std::min(kCrowdJobsPerThread * threads, int(kCrowdMaxJobs));
    // Rounding down gives each job at least kCrowdAgentsPerJob agents, and the earlier test for
    // small crowds keeps the quotient from being zero. The cap also keeps job indices within the
    // kCrowdMaxJobs queries filled by CrowdUpdateMultiThreaded.
    return std::min(all.count / kCrowdAgentsPerJob, most);
}

// Divides the list of active ids, not the agents: all slices share the full agent and link arrays,
// which are indexed by slot. The id ranges do not overlap, so two jobs of a batch do not own the
// same agent.
void PrepareJobData(const UpdateCrowdInfo& all, UpdateCrowdInfo* slices, int jobs)
{
    int start = 0;
    for (int j = 0; j < jobs; ++j)
    {
        // Dividing what is left by the jobs still to fill hands out every id without a separate
        // remainder step. Ten agents over three jobs become 10/3 = 3, 7/2 = 3 and 4/1 = 4.
        const int share = (all.count - start) / (jobs - j);
        slices[j].agents = all.agents;
        slices[j].linkAnimations = all.linkAnimations;
        slices[j].ids = all.ids + start;
        slices[j].count = share;
        start += share;
    }
}

namespace
{
// Acts as a barrier: it returns once the batch has finished. Callers depend on that twice over,
// since info lives on their stack and the next phase reads what this one wrote.
void CrowdUpdateRunBatch(JobForEachFunc* func, CrowdInfo& info, int jobs)
{
    JobFence fence;
    ScheduleJobForEachInternal(fence, func, &info, jobs, nullptr, kHighJobPriority);
    if (fence.IsSet())
        CompleteFenceInternal(fence);
}
} // namespace

// The order of phases is part of the contract, as each one consumes results of earlier ones. The
// calls on crowd between batches change state shared by all agents and must not overlap with
// running jobs.
void CrowdUpdateMultiThreaded(const ReadonlyCrowdInfo& ro, UpdateCrowdInfo& all, dtCrowd* crowd, float dt)
{
    CrowdInfo info;
    const int jobs = CalculateNumberOfJobs(all);
    PrepareJobData(all, info.slices, jobs);
    // A query keeps the state of its sliced search between calls, so concurrent jobs need separate
    // ones; a job picks its query by its own index.
    for (int i = 0; i < kCrowdMaxJobs; ++i)
        info.queries[i] = GetStaticQuery(i);
    info.readonlyInfo = ro;
    info.crowd = crowd;
    info.dt = dt;

    CrowdUpdateRunBatch(&UpdatePathJob, info, jobs);
    // Has to follow the path jobs, which raise the repath flags, and precede UpdateMoveRequest, so
    // that a new request can start searching in the same frame.
    crowd->RequestRepaths();
    crowd->UpdateMoveRequest();
    crowd->UpdateTopologyOptimization(dt);
    crowd->UpdateProximityGrid();
    CrowdUpdateRunBatch(&UpdateProximityJob, info, jobs);
    // Without a snapshot the steering and avoidance would read live records another job moves;
    // a frame that cannot copy is skipped past those phases rather than made order-dependent.
    const bool snapshot = crowd->TakeSnapshot();
    // Read after the copy is taken because growing the buffer can move it.
    info.readonlyInfo.snapshot = crowd->getSnapshot();
    if (snapshot)
        CrowdUpdateRunBatch(&UpdateSteeringJob, info, jobs);
    // The second copy lets avoidance see the velocities steering has just written. It reuses the
    // buffer: the first call made room for all active agents and their number does not change in
    // between, so the pointer stored above stays valid.
    if (snapshot && crowd->TakeSnapshot())
        CrowdUpdateRunBatch(&UpdateAvoidanceJob, info, jobs);
    crowd->ResolveCollisions();
    CrowdUpdateRunBatch(&UpdateMoveJob, info, jobs);
    crowd->UpdateOffMeshLinks(dt);
    CrowdUpdateRunBatch(&UpdateVelocityJob, info, jobs);
}

// ---- the frame ----

void dtCrowd::UpdateActiveAgentIDs()
{
    // Rebuilt from scratch each frame in ascending slot order. Slices and snapshots are both laid
    // out in this order, so the list must stay unchanged until the frame is over.
    m_ActiveAgentCount = 0;
    m_OccupiedLinks.clear();
    for (int i = 0; i < m_MaxAgents; ++i)
    {
        if ((m_Agents[i].flags & AgentFlagActive) == 0)
            continue;
        m_ActiveAgentIds[m_ActiveAgentCount++] = i;
        if (m_LinkAnimations[i].linkRef != 0)
            m_OccupiedLinks.insert(m_LinkAnimations[i].linkRef);
    }
}

void dtCrowd::UpdateActiveObstacleIDs()
{
    m_ActiveObstacleCount = 0;
    for (int i = 0; i < m_MaxObstacles; ++i)
        if (m_Obstacles[i].shape != dtCrowdObstacle::kShapeFree)
            m_ActiveObstacleIds[m_ActiveObstacleCount++] = i;
}

void dtCrowd::update(float dt, dtCrowdAgentDebugInfo*, int)
{
    // Counts calls, including those that return early below.
    ++m_UpdateCount;
    if (m_NavQuery == nullptr || GetStaticQuery(0) == nullptr)
        return;
    UpdateActiveAgentIDs();
    if (m_ActiveAgentCount == 0)
        return;
    UpdateActiveObstacleIDs();

    ReadonlyCrowdInfo ro;
    ro.heightMeshQuery = m_HeightMeshQuery;
    ro.avoidanceParams = m_AvoidanceParams;
    ro.proximityGrid = m_ProximityGrid;
    ro.agentFilters = m_AgentFilters;
    ro.agents = m_Agents;
    ro.obstacles = m_Obstacles;
    ro.activeAgentIds = m_ActiveAgentIds;
    ro.activeObstacleIds = m_ActiveObstacleIds;
    ro.activeAgentCount = m_ActiveAgentCount;
    ro.activeObstacleCount = m_ActiveObstacleCount;
    ro.avoidancePredictionTime = avoidancePredictionTime;
    // Stays null through the path and proximity batches; CrowdUpdateMultiThreaded sets it once the
    // first copy has been attempted.
    ro.snapshot = nullptr;

    UpdateCrowdInfo all;
    all.agents = m_Agents;
    all.linkAnimations = m_LinkAnimations;
    all.ids = m_ActiveAgentIds;
    all.count = m_ActiveAgentCount;
    CrowdUpdateMultiThreaded(ro, all, this, dt);
}

// Copies the fields neighbours read from one another, so that results do not depend on which job
// runs first. Entry i describes the agent in slot m_ActiveAgentIds[i], so the index is a position
// in the active list and not a slot.
bool dtCrowd::TakeSnapshot()
{
    if (m_SnapshotCapacity < m_ActiveAgentCount)
    {
        // Grows straight to m_MaxAgents, which the active count cannot exceed, so one successful
        // allocation is enough until that maximum changes. On failure the pointer and capacity
        // keep their old values.
        void* grown = dtReallocBytes(m_Snapshot, sizeof(dtCrowdAgentSnapshot) * size_t(m_MaxAgents));
        if (grown == nullptr)
            return false;
        m_Snapshot = static_cast<dtCrowdAgentSnapshot*>(grown);
        m_SnapshotCapacity = m_MaxAgents;
    }
    for (int i = 0; i < m_ActiveAgentCount; ++i)
    {
        const dtCrowdAgent& agent = m_Agents[m_ActiveAgentIds[i]];
        dtCrowdAgentSnapshot& s = m_Snapshot[i];
        dtVcopy(s.position, agent.position);
        dtVcopy(s.velocity, agent.velocity);
        dtVcopy(s.desiredVelocity, agent.desiredVelocity);
        s.radius = agent.params.radius;
        s.height = agent.params.height;
        s.avoidanceImportance = agent.params.avoidanceImportance;
        s.neighbourCount = agent.neighbourCount;
        std::memcpy(s.neighbours, agent.neighbours, sizeof(s.neighbours));
    }
    return true;
}

// Turns repath flags into ordinary move requests toward the target the agent was last given. The
// flag is cleared whatever the outcome of the request, so a refusal is not repeated until
// something raises the flag again.
void dtCrowd::RequestRepaths()
{
    for (int i = 0; i < m_ActiveAgentCount; ++i)
    {
        const int slot = m_ActiveAgentIds[i];
        dtCrowdAgent& agent = m_Agents[slot];
        if ((agent.flags & AgentFlagRepathRequested) == 0)
            continue;
        float target[3];
        // A local copy keeps the argument from pointing into the agent record that the call is
        // about to work on.
        dtVcopy(target, agent.requestedTarget);
        requestMoveTarget(slot, target);
        agent.flags &= static_cast<uint8_t>(~AgentFlagRepathRequested);
    }
}

// ---- path jobs ----

void UpdatePathJob(void* data, unsigned index)
{
    CrowdInfo& info = *static_cast<CrowdInfo*>(data);
    const UpdateCrowdInfo& slice = info.slices[index];
    dtNavMeshQuery* q = info.queries[index];
    const float* extents = info.crowd->getQueryExtents();
    // Repair runs first for the whole slice, since it can invalidate a corridor and the second
    // loop tests for that. Agents crossing an off-mesh link are left alone in both loops.
    for (int i = 0; i < slice.count; ++i)
    {
        const int slot = slice.ids[i];
        dtCrowdAgent& agent = slice.agents[slot];
        if (agent.state == AgentStateOffMeshLink)
            continue;
        CrowdUpdateRepairPath(agent, q, info.readonlyInfo.agentFilters[slot], extents);
    }
    for (int i = 0; i < slice.count; ++i)
    {
        dtCrowdAgent& agent = slice.agents[slice.ids[i]];
        // Automatic repathing applies to agents whose target was given as a position and who have
        // kAutoRepath set. A failed repair above asks for a new path regardless of either.
        if (agent.state == AgentStateOffMeshLink || (agent.flags & AgentFlagTargetByPosition) == 0 ||
            (agent.params.updateFlags & kAutoRepath) == 0)
            continue;
        // An invalid path is requested again at once. A partial one must also be stale, with the
        // agent standing at its end: the next corner is the path's last and lies within the
        // agent's radius, measured horizontally. With radius 0.5 the squared distance must be
        // below 0.25.
        if (!agent.corridor.isPathValid())
        {
            agent.flags |= AgentFlagRepathRequested;
        }
        else if (agent.corridor.isPathPartial() && agent.corridor.isPathStale() && agent.cornerCount > 0 &&
                 (agent.cornerFlags[0] & kStraightPathEnd) != 0 &&
                 dtVdist2DSqr(agent.position, agent.cornerVerts) < agent.params.radius * agent.params.radius)
        {
            agent.flags |= AgentFlagRepathRequested;
        }
    }
}

void UpdateMoveJob(void* data, unsigned index)
{
    CrowdInfo& info = *static_cast<CrowdInfo*>(data);
    const UpdateCrowdInfo& slice = info.slices[index];
    dtNavMeshQuery* q = info.queries[index];
    for (int i = 0; i < slice.count; ++i)
    {
        const int slot = slice.ids[i];
        dtCrowdAgent& agent = slice.agents[slot];
        if (agent.state == AgentStateOffMeshLink)
        {
            // The length of the path beyond the link is not worked out while the agent is crossing
            // it.
            agent.remainingDistance = std::numeric_limits<float>::infinity();
            continue;
        }
        // The corridor has the last word on position: the agent's moved position goes in, and the
        // point the corridor settles on is copied back, which keeps the two in step.
        agent.corridor.movePosition(agent.position, q, &info.readonlyInfo.agentFilters[slot]);
        dtVcopy(agent.position, agent.corridor.getPos());
        // An idle agent may still be pushed by others. Resetting the corridor to the polygon it
        // ended up on stops a path from building up behind it.
        if (agent.state == AgentStateIdle)
            agent.corridor.reset(agent.corridor.getFirstPoly(), agent.position);
        // Computed after the move so that the corners match the new position. UpdatePathJob reads
        // them in the next frame to tell whether the agent has reached the end of a partial path.
        agent.corridor.findCorners(agent.cornerVerts, agent.cornerFlags, agent.cornerPolys, &agent.cornerCount,
                                   dtCrowdAgent::kMaxCorners, q);
        agent.remainingDistance = CalculateKnownPathLength(agent.position, agent.cornerCount, agent.cornerFlags,
                                                           agent.cornerVerts, &agent.corridor);
    }
    // Height correction comes last and changes agent.position alone, so the corridor, corners and
    // remaining distance above are worked out from the navmesh position.
    const HeightMeshQuery* heights = info.readonlyInfo.heightMeshQuery;
    if (heights != nullptr && heights->GetEntryCount() > 0)
    {
        for (int i = 0; i < slice.count; ++i)
        {
            dtCrowdAgent& agent = slice.agents[slice.ids[i]];
            if (agent.state != AgentStateOffMeshLink)
                heights->SetPositionHeight(agent.position);
        }
    }
}

// ---- move requests ----

void dtCrowd::UpdateMoveRequest()
{
    // One iteration budget is shared by all requests of the frame. A search that uses it up stays
    // in the waiting state and resumes next frame.
    int budget = pathfindingIterationsPerFrame;
    int entry = 0;
    while (entry < m_MoveRequestCount && budget > 0)
    {
        const int slot = m_MoveRequestQueue[entry];
        dtCrowdAgent& agent = m_Agents[slot];
        bool finished = false;
        if ((agent.flags & AgentFlagActive) == 0 || (agent.flags & AgentFlagMoveRequestPending) == 0)
        {
            if (agent.moveRequestState == MoveRequestWaitingForQueue)
            {
                m_PathQueue.clear();
                m_ActiveMoveRequest = 0;
            }
            agent.moveRequestState = MoveRequestNone;
            finished = true;
        }
        if (!finished && agent.moveRequestState == MoveRequestPending)
        {
            float end[3];
            uint64_t targetRef = 0;
            // The point the request was made with: the nearest point of a target given by
            // position, or the point given with a polygon.
            float wanted[3];
            dtVcopy(wanted, agent.moveTarget);
            m_NavQuery->findNearestPoly(wanted, m_QueryExtents, &m_AgentFilters[slot], &targetRef,
                                        end);
            // Remembered so that the finished path can be compared with it; a result ending on
            // another polygon needs its end point adjusted.
            agent.targetRef = targetRef;
            const uint64_t start = agent.corridor.getFirstPoly();
            if (targetRef == 0 || start == 0)
            {
                agent.moveRequestState = MoveRequestNone;
                finished = true;
            }
            else
            {
                // From now on moveTarget holds the point on the mesh, which later serves as the
                // initial end position for the result.
                dtVcopy(agent.moveTarget, end);
                m_ActiveMoveRequest = m_PathQueue.request(start, targetRef, agent.corridor.getPos(), end,
                                                          &m_AgentFilters[slot], recordPathQueries);
                if (m_ActiveMoveRequest == 0)
                {
                    agent.moveRequestState = MoveRequestNone;
                    finished = true;
                }
                else
                {
                    agent.moveRequestState = MoveRequestWaitingForQueue;
                    float here[3];
                    dtVcopy(here, agent.position);
                    // While the search runs the corridor shrinks to the start polygon with the
                    // agent's own position as target, so the old path is no longer followed. The
                    // result is expected to begin at this polygon.
                    agent.corridor.setCorridor(here, m_NavQuery, &start, 1, false);
                }
            }
        }
        if (!finished && agent.moveRequestState == MoveRequestWaitingForQueue)
        {
            int used = 0;
            m_PathQueue.update(budget, &used);
            budget -= used;
            const NavStatus status = m_PathQueue.getRequestStatus(m_ActiveMoveRequest);
            if (NavStatusFailed(status))
            {
                // UpdatePathJob sees the invalid path next frame and, for agents that repath
                // automatically, requests the target again.
                agent.corridor.SetPathValid(false);
                agent.moveRequestState = MoveRequestNone;
                finished = true;
            }
            else if (NavStatusSucceeded(status))
            {
                const uint64_t* old = agent.corridor.getPath();
                const int oldCount = agent.corridor.getPathCount();
                // The join point: the result is accepted if its first polygon is the corridor's
                // last. With a corridor A, B and a result B, C, D the prefix is A alone, and the
                // joined path is A, B, C, D.
                const uint64_t oldLast = oldCount > 0 ? old[oldCount - 1] : 0;
                const int prefixCount = oldCount > 1 ? oldCount - 1 : 0;
                // The old corridor's front is copied before the result buffer is touched: when
                // it is longer than one polygon it is prepended below.
                uint64_t* front = nullptr;
                if (prefixCount > 0)
                {
                    front = static_cast<uint64_t*>(dtAllocTemp(int(sizeof(uint64_t)) * prefixCount));
                    if (front != nullptr)
                        std::memcpy(front, old, sizeof(uint64_t) * size_t(prefixCount));
                }
                const int resultSize = m_PathQueue.getRequestPathSize(m_ActiveMoveRequest);
                // Rounds up to a multiple of kPathResultStep so that slightly longer paths do not
                // reallocate each time. If the step were 4, a result of 5 would ask for 8. The
                // minimum of 1 makes an empty result still ask for one step.
                const int wanted = (std::max(resultSize, 1) + kPathResultStep - 1) / kPathResultStep * kPathResultStep;
                if (wanted > m_PathResultCapacity)
                {
                    void* grown = dtReallocBytes(m_PathResult, sizeof(uint64_t) * size_t(wanted));
                    if (grown != nullptr)
                    {
                        m_PathResult = static_cast<uint64_t*>(grown);
                        m_PathResultCapacity = wanted;
                    }
                }
                dtPathQueryInfo* record = recordPathQueries ? dtAllocPathQueryInfo() : nullptr;
                int count = 0;
                int stamp = 0;
                float endPos[3];
                dtVcopy(endPos, agent.moveTarget);
                const NavStatus result = m_PathQueue.getPathResult(m_ActiveMoveRequest, m_PathResult, &count, endPos,
                                                                   &stamp, record, m_PathResultCapacity);
                // Ownership of the record moves to m_PathQueryInfos, either in place of an older
                // record for the same slot, which is freed, or through addPathQueryInfo. If that
                // refuses it, the record is freed here.
                if (record != nullptr)
                {
                    record->setAgentIdx(slot);
                    bool replaced = false;
                    for (int i = 0; i < m_PathQueryInfoCount; ++i)
                    {
                        if (m_PathQueryInfos[i]->get() != nullptr && m_PathQueryInfos[i]->get()->agentIndex == slot)
                        {
                            dtFreePathQueryInfo(m_PathQueryInfos[i]);
                            m_PathQueryInfos[i] = record;
                            replaced = true;
                        }
                    }
                    if (!replaced && !addPathQueryInfo(record))
                        dtFreePathQueryInfo(record);
                }
                if (NavStatusSucceeded(result) && count > 0 && oldLast == m_PathResult[0] &&
                    (prefixCount == 0 || front != nullptr))
                {
                    bool ok = true;
                    if (prefixCount > 0)
                    {
                        // The joined path has to fit the buffer, so the far end of the result is
                        // cut off if necessary. Should the prefix leave no room at all, the result
                        // is rejected.
                        count = std::min(count, m_PathResultCapacity - prefixCount);
                        if (count > 0)
                        {
                            // Source and destination overlap, hence memmove, and the shift must
                            // come before the prefix is written over the start of the buffer.
                            std::memmove(m_PathResult + prefixCount, m_PathResult, sizeof(uint64_t) * size_t(count));
                            std::memcpy(m_PathResult, front, sizeof(uint64_t) * size_t(prefixCount));
                            count += prefixCount;
                        }
                        else
                        {
                            ok = false;
                        }
                    }
                    // The path stops short of the target, through a partial result or the cut
                    // above. The end point is then pulled onto the last polygon, so that the
                    // corridor's target lies inside the corridor.
                    if (ok && m_PathResult[count - 1] != agent.targetRef)
                    {
                        float closest[3];
                        if (NavStatusSucceeded(m_NavQuery->closestPointOnPoly(m_PathResult[count - 1], endPos, closest)))
                            dtVcopy(endPos, closest);
                        else
                            ok = false;
                    }
                    if (ok)
                        agent.corridor.setCorridor(endPos, m_NavQuery, m_PathResult, count,
                                                   NavStatusHas(result, kNavPartialResult));
                }
                agent.corridor.setStamp(stamp);
                dtFreeTemp(front);
                agent.moveRequestState = MoveRequestNone;
                finished = true;
            }
        }
        if (finished)
        {
            // The queue and the active request are cleared too, leaving them free for the next
            // entry. The index is not advanced, because removing this request changes which one
            // sits at the current position.
            agent.flags &= static_cast<uint8_t>(~AgentFlagMoveRequestPending);
            m_PathQueue.clear();
            m_ActiveMoveRequest = 0;
            removeMoveRequest(slot);
            continue;
        }
        ++entry;
    }
}

// Optimizes at most one corridor per frame to bound the cost, choosing the agent that has waited
// longest. With accumulated times of 0.6, 0.9 and 0.7 the second is chosen; the others keep their
// time and get their turn later.
void dtCrowd::UpdateTopologyOptimization(float dt)
{
    int best = -1;
    float bestTime = kTopologyOptimizationDelay;
    for (int i = 0; i < m_ActiveAgentCount; ++i)
    {
        const int slot = m_ActiveAgentIds[i];
        dtCrowdAgent& agent = m_Agents[slot];
        // Paths of one or two polygons are passed over. A skipped agent's timer is paused and not
        // reset.
        if (agent.state != AgentStateWalking || agent.corridor.getPathCount() < 3)
            continue;
        agent.topologyOptimizationTime += dt;
        if (agent.topologyOptimizationTime > bestTime)
        {
            bestTime = agent.topologyOptimizationTime;
            best = slot;
        }
    }
    if (best < 0)
        return;
    dtCrowdAgent& agent = m_Agents[best];
    agent.corridor.optimizePathTopology(m_NavQuery, &m_AgentFilters[best]);
    agent.topologyOptimizationTime = 0.0f;
    if (!recordPathQueries)
        return;
    // Optimization may have changed the polygons, so the recorded query for this agent is
    // refreshed from the corridor.
    for (int i = 0; i < m_PathQueryInfoCount; ++i)
    {
        dtPathQueryInfo* record = m_PathQueryInfos[i];
        if (record->get() != nullptr && record->get()->agentIndex == best)
            record->set(agent.corridor.getFirstPoly(), agent.corridor.getLastPoly(), agent.corridor.getPos(),
                        agent.corridor.getTarget(), m_NavQuery);
    }
}

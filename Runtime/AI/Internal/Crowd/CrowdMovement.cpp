// The crowd frame's movement phases: the proximity grid, neighbours and walls, steering with
// braking and separation, sampled avoidance and integration, collision resolution, off-mesh
// links and the effective velocity.
#include "Runtime/AI/Internal/Crowd/CrowdUpdate.h"
#include "Runtime/AI/Internal/Crowd/ProximityGrid.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"
#include "Runtime/AI/Internal/Obstacles/HullAvoidance.h"

#include <algorithm>
#include <cmath>

namespace
{
// The grid query writes at most 64 ids, and the candidate array in CollectNeighbourObstacles has
// the same size, so its count cannot run past the end. Raising one means raising both, which
// sharing this constant does.
enum
{
    kMovementGridQueryIds = 64,
    kMovementCollisionIterations = 4,
};
// Measured in agent radii between centres: an agent of radius 0.5 is separated from agents up to
// 1.25 away.
constexpr float kMovementSeparationRange = 2.5f;
constexpr float kMovementSeparationWeight = 0.7f;
constexpr float kMovementCollisionShare = 0.7f;
// Also in agent radii, and used twice: as the distance at which a link's start counts as reached,
// and as the upper limit on the approach part of the crossing.
constexpr float kMovementLinkReach = 2.25f;
constexpr float kMovementLinkApproach = 0.15f;

inline float MovementLen(const float* v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}
inline float MovementLenSqr(const float* v)
{
    return v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
}
// The share of a push or a separation A takes from B: all of it when A matters less.
inline float MovementShare(uint8_t a, uint8_t b)
{
    // Equal importance gives 0.5 on both sides, so the two shares of a pair sum to 1. The zero
    // case does not arise for neighbours gathered by CollectNeighbourObstacles, which drops agents
    // of lower importance.
    return a == b ? 0.5f : (a < b ? 1.0f : 0.0f);
}
// Horizontal unit direction from a to b, (0, 0) when they coincide.
inline void MovementDir2D(float* dir, const float* a, const float* b)
{
    dir[0] = b[0] - a[0];
    dir[1] = b[2] - a[2];
    const float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1]);
    // The second component is z, not y. Coincident points keep (0, 0) instead of dividing by zero,
    // so callers get no direction and hence no speed from it.
    if (len > 0.0f)
    {
        dir[0] /= len;
        dir[1] /= len;
    }
}
// Turns a position in a slice into the agent's proximity id, its index in the whole active list.
// This needs slice.ids to point into ro.activeAgentIds: a slice starting at entry 32 gives 35 for
// i = 3.
inline int MovementActiveIndex(const UpdateCrowdInfo& slice, const ReadonlyCrowdInfo& ro, int i)
{
    return int(slice.ids - ro.activeAgentIds) + i;
}
} // namespace

// ---- proximity grid ----

void CalculateRangeBounds(float t, float* bounds, const float* pos, const float* vel, const float* ext)
{
    // The box covers the whole straight sweep over t, ordered min x, min z, max x, max z. With x =
    // 10, velocity -2, t = 2 and extent 0.5 the end is 6, so x spans 5.5 to 10.5. Height is left
    // out; neighbours are tested for it later.
    const float endX = pos[0] + vel[0] * t;
    const float endZ = pos[2] + vel[2] * t;
    bounds[0] = std::min(pos[0], endX) - ext[0];
    bounds[1] = std::min(pos[2], endZ) - ext[2];
    bounds[2] = std::max(pos[0], endX) + ext[0];
    bounds[3] = std::max(pos[2], endZ) + ext[2];
}

// Sizes the cells to the average swept footprint, separately in x and z and not below 1. An agent
// of radius 0.5 moving at 3 along x with a prediction time of 2 adds 1 + 6 = 7 to the x sum. The
// active id lists must be current, since the counts index into them.
void dtCrowd::UpdateProximityGridCellSize(float* cellSizeX, float* cellSizeZ, int agentCount,
                                          int obstacleCount) const
{
    *cellSizeX = 1.0f;
    *cellSizeZ = 1.0f;
    // With nothing active the average would divide by zero, so the size of 1 set above stands.
    if (agentCount + obstacleCount == 0)
        return;
    const float t = avoidancePredictionTime;
    double sumX = 0.0, sumZ = 0.0;
    for (int i = 0; i < agentCount; ++i)
    {
        const dtCrowdAgent& a = m_Agents[m_ActiveAgentIds[i]];
        sumX += 2.0f * a.params.radius + t * std::fabs(a.velocity[0]);
        sumZ += 2.0f * a.params.radius + t * std::fabs(a.velocity[2]);
    }
    for (int j = 0; j < obstacleCount; ++j)
    {
        const dtCrowdObstacle& o = m_Obstacles[m_ActiveObstacleIds[j]];
        // Obstacle extents are half sizes, hence the doubling, as for the agent's radius.
        sumX += 2.0f * o.worldExtents[0] + t * std::fabs(o.velocity[0]);
        sumZ += 2.0f * o.worldExtents[2] + t * std::fabs(o.velocity[2]);
    }
    const double n = double(agentCount + obstacleCount);
    *cellSizeX = std::max(1.0f, float(sumX / n));
    *cellSizeZ = std::max(1.0f, float(sumZ / n));
}

// Refills the grid from the active lists. Agents get ids from 0 in active-list order and obstacles
// follow them; neighbour ids keep that numbering through the frame, so the lists must not change
// until collisions are resolved.
void dtCrowd::UpdateProximityGrid()
{
    if (m_ProximityGrid == nullptr)
        return;
    const int a = std::min<int>(m_ActiveAgentCount, dtProximityGrid::kMaxItems);
    // Agents take room first and obstacles share what is left, so their total stays within the
    // grid's item limit.
    const int o = std::min<int>(m_ActiveObstacleCount, dtProximityGrid::kMaxItems - a);
    float sizeX = 1.0f, sizeZ = 1.0f;
    UpdateProximityGridCellSize(&sizeX, &sizeZ, a, o);
    m_ProximityGrid->resetCellSize(sizeX, sizeZ);
    float bounds[4];
    for (int i = 0; i < a; ++i)
    {
        const dtCrowdAgent& agent = m_Agents[m_ActiveAgentIds[i]];
        const float ext[3] = {agent.params.radius, 0.0f, agent.params.radius};
        CalculateRangeBounds(avoidancePredictionTime, bounds, agent.position, agent.velocity, ext);
        m_ProximityGrid->addItem(i, bounds);
    }
    for (int j = 0; j < o; ++j)
    {
        const dtCrowdObstacle& obstacle = m_Obstacles[m_ActiveObstacleIds[j]];
        CalculateRangeBounds(avoidancePredictionTime, bounds, obstacle.position, obstacle.velocity,
                             obstacle.worldExtents);
        // Readers subtract the active agent count to find the obstacle, so the offset is the full
        // count, not the clamped a. The two differ only when agents fill the grid, and then o is 0
        // and this loop does not run.
        m_ProximityGrid->addItem(m_ActiveAgentCount + j, bounds);
    }
}

// ---- neighbours and walls ----

void CollectNeighbourObstacles(dtCrowdAgent& agent, const ReadonlyCrowdInfo& ro)
{
    // Other agents are read live here, not from a snapshot. That works because the proximity job
    // writes neighbours and walls, not the positions, velocities or parameters read below; a write
    // to those here would make results depend on the split.
    const float t = ro.avoidancePredictionTime;
    // The farthest the agent can reach within the prediction time: radius 0.5 and top speed 3.5
    // over 2 seconds give 7.5. Since grid items are stored with their own sweep, something
    // approaching from outside this box can still be found.
    const float range = agent.params.radius + agent.params.maxSpeed * t;
    const float box[4] = {agent.position[0] - range, agent.position[2] - range, agent.position[0] + range,
                          agent.position[2] + range};
    uint16_t ids[kMovementGridQueryIds];
    const int n = ro.proximityGrid != nullptr ? ro.proximityGrid->queryItems(box, ids, kMovementGridQueryIds) : 0;

    const float speed = MovementLen(agent.desiredVelocity);
    // An agent that wants to move at 0.01 or less has no useful heading, so the test for things
    // behind it is turned off and it considers every direction.
    const bool heading = speed > 0.01f;
    const float dir[2] = {heading ? agent.desiredVelocity[0] / speed : 0.0f,
                          heading ? agent.desiredVelocity[2] / speed : 0.0f};
    const float bottom = agent.position[1];
    const float top = agent.position[1] + agent.params.height;

    dtCrowdNeighbour candidates[kMovementGridQueryIds];
    int count = 0;
    for (int k = 0; k < n; ++k)
    {
        const int id = ids[k];
        const float* pos;
        const float* vel;
        float radius, low, high;
        if (id < ro.activeAgentCount)
        {
            const dtCrowdAgent& other = ro.agents[ro.activeAgentIds[id]];
            // Less important agents are left out, as they are the ones expected to give way.
            // Neighbour lists are therefore not symmetric, which the avoidance job checks for.
            if (&other == &agent || other.params.avoidanceImportance < agent.params.avoidanceImportance)
                continue;
            pos = other.position;
            vel = other.velocity;
            radius = other.params.radius;
            low = other.position[1];
            high = other.position[1] + other.params.height;
        }
        else
        {
            // Ids from the agent count upward are obstacles. The range check keeps an id beyond
            // the active list from indexing outside it.
            const int j = id - ro.activeAgentCount;
            if (j >= ro.activeObstacleCount)
                continue;
            const dtCrowdObstacle& o = ro.obstacles[ro.activeObstacleIds[j]];
            pos = o.position;
            vel = o.velocity;
            // The circle around the obstacle's horizontal extents, so its corners are covered:
            // half sizes 3 and 4 give a radius of 5.
            radius = std::sqrt(o.worldExtents[0] * o.worldExtents[0] + o.worldExtents[2] * o.worldExtents[2]);
            // An obstacle's position is its centre, while an agent's is its base, so the two
            // height spans are built differently.
            low = o.position[1] - o.worldExtents[1];
            high = o.position[1] + o.worldExtents[1];
        }
        if (low > top || bottom > high)
            continue;
        const float dx = pos[0] - agent.position[0];
        const float dz = pos[2] - agent.position[2];
        // Drops what lies behind the agent by more than both radii along its heading; something
        // touching it from behind is kept.
        if (heading && dir[0] * dx + dir[1] * dz < -(agent.params.radius + radius))
            continue;
        // Assumes the agent at top speed and the other at its current speed head straight for each
        // other, so this is the earliest contact. Centres 6 apart, radii 0.5 each and speeds 3 and
        // 2 give 5 / 5 = 1 second. Overlapping pairs come out negative and sort first.
        const float time = (std::sqrt(dx * dx + dz * dz) - radius - agent.params.radius) /
                           (agent.params.maxSpeed + MovementLen(vel));
        // Written as a negation so that NaN is rejected too: two motionless items that exactly
        // touch give 0 / 0, which would break the ordering the sort relies on.
        if (!(time <= t))
            continue;
        candidates[count].id = id;
        candidates[count].time = time;
        ++count;
    }
    // If there are more than the agent can hold, the soonest contacts are kept, in ascending
    // order.
    const int keep = std::min<int>(count, dtCrowdAgent::kMaxNeighbours);
    std::partial_sort(candidates, candidates + keep, candidates + count,
                      [](const dtCrowdNeighbour& a, const dtCrowdNeighbour& b) { return a.time < b.time; });
    for (int i = 0; i < keep; ++i)
        agent.neighbours[i] = candidates[i];
    agent.neighbourCount = keep;
}

// Fills the neighbours and then the wall segments of one slice. Each job uses the query at its own
// index, so jobs with different indices do not share a query's search state.
void UpdateProximityJob(void* data, unsigned index)
{
    CrowdInfo& info = *static_cast<CrowdInfo*>(data);
    const UpdateCrowdInfo& slice = info.slices[index];
    const ReadonlyCrowdInfo& ro = info.readonlyInfo;
    dtNavMeshQuery* q = info.queries[index];
    for (int i = 0; i < slice.count; ++i)
    {
        dtCrowdAgent& agent = slice.agents[slice.ids[i]];
        // The count is cleared rather than left alone because steering and collision resolution
        // look at the neighbour count, not at the avoidance flag; an old list would hold ids from
        // an earlier frame's numbering.
        if (agent.state != AgentStateOffMeshLink && (agent.params.updateFlags & kObstacleAvoidance) != 0)
            CollectNeighbourObstacles(agent, ro);
        else
            agent.neighbourCount = 0;
    }
    for (int i = 0; i < slice.count; ++i)
    {
        const int slot = slice.ids[i];
        dtCrowdAgent& agent = slice.agents[slot];
        if (agent.state == AgentStateOffMeshLink || (agent.params.updateFlags & kObstacleAvoidance) == 0)
            continue;
        const dtPathCorridor& corridor = agent.corridor;
        // Walls matter while the path still crosses polygons and the next corner is an ordinary
        // one. When the next corner is the goal or a link, or the goal is in the current polygon,
        // they are dropped so that they cannot hold the agent off its destination.
        const bool wallsWanted =
            corridor.getPathCount() > 0 && corridor.getFirstPoly() != corridor.getLastPoly() &&
            (agent.cornerCount == 0 ||
             (agent.cornerFlags[0] & (kStraightPathEnd | kStraightPathOffMeshConnection)) == 0);
        if (!wallsWanted)
        {
            agent.boundary.reset();
            continue;
        }
        const float range = agent.params.radius + ro.avoidancePredictionTime * MovementLen(agent.velocity);
        // The wall search is repeated once the agent has moved a quarter of its range from where
        // the last one was centred. Radius 0.5 and speed 3 over 2 seconds give a range of 6.5, so
        // a new search after 1.625.
        const float moved = std::sqrt(dtVdist2DSqr(agent.boundary.getCenter(), agent.position));
        if (moved >= range * 0.25f)
            agent.boundary.update(corridor.getFirstPoly(), agent.position, range, q, &ro.agentFilters[slot]);
    }
}

// ---- steering ----

float GetDistanceToGoal(const dtCrowdAgent& agent, float range)
{
    // Horizontal distance, capped at range. If the known corners stop short of the path's end the
    // result is range itself, so callers read anything below range as a goal that is really near.
    float d;
    if (agent.cornerCount == 0)
        d = std::sqrt(dtVdist2DSqr(agent.position, agent.corridor.getTarget()));
    else if ((agent.cornerFlags[agent.cornerCount - 1] & kStraightPathEnd) != 0)
        d = std::sqrt(dtVdist2DSqr(agent.position, &agent.cornerVerts[(agent.cornerCount - 1) * 3]));
    else
        d = range;
    return std::min(d, range);
}

namespace
{
// Refreshes the corners and the remaining distance, then tries to straighten the corridor. Corners
// are not recomputed after a shortcut, so this frame still steers at the old ones and the gain
// shows at the next refresh.
void SteeringShortcuts(dtCrowdAgent& agent, dtNavMeshQuery* q, const dtQueryFilter* filter)
{
    const NavStatus status = agent.corridor.findCorners(agent.cornerVerts, agent.cornerFlags, agent.cornerPolys,
                                                        &agent.cornerCount, dtCrowdAgent::kMaxCorners, q);
    agent.remainingDistance = CalculateKnownPathLength(agent.position, agent.cornerCount, agent.cornerFlags,
                                                       agent.cornerVerts, &agent.corridor);
    const float* from = agent.corridor.getPos();
    if (agent.cornerCount == 1)
    {
        // A single corner from a partial result means the corridor no longer leads on, so the path
        // is marked invalid instead of being shortened.
        if (NavStatusHas(status, kNavPartialResult))
            agent.corridor.SetPathValid(false);
        else if (dtVdist2DSqr(from, agent.cornerVerts) >= 0.0001f)
        {
            float next[3];
            dtVcopy(next, agent.cornerVerts);
            agent.corridor.optimizePathVisibilitySimple(next, q, filter);
        }
        return;
    }
    // The second corner starts at index 3. Without one, or when the agent already stands on it,
    // there is nothing to cut.
    if (agent.cornerCount < 2 || dtVdist2DSqr(from, &agent.cornerVerts[3]) < 0.0001f)
        return;
    float start[3], c0[3], c1[3];
    dtVcopy(start, from);
    dtVcopy(c0, agent.cornerVerts);
    dtVcopy(c1, &agent.cornerVerts[3]);
    dtRaycastResult hit = {};
    q->raycast(agent.corridor.getFirstPoly(), start, c1, filter, &hit, nullptr, nullptr, 0);
    // The ray parameter is far above 1 when no wall is hit, so it is clamped to get the length
    // actually covered. Less than 1 unit of free way is not worth two more raycasts.
    const float d1 = std::min(hit.t, 1.0f) * std::sqrt(dtVdistSqr(start, c1));
    if (d1 < 1.0f)
        return;
    dtRaycastResult hit2 = {};
    q->raycast(agent.corridor.getFirstPoly(), start, c0, filter, &hit2, nullptr, nullptr, 0);
    const float d2 = std::min(hit2.t, 1.0f) * std::sqrt(dtVdistSqr(start, c0));
    dtRaycastResult hit3 = {};
    q->raycast(agent.cornerPolys[0], c0, c1, filter, &hit3, nullptr, nullptr, 0);
    const float d3 = std::min(hit3.t, 1.0f) * std::sqrt(dtVdistSqr(c0, c1));
    // Compares the direct way with the one through the first corner. With legs of 3 and 4 at a
    // right angle and clear rays, 5 < 7 and the corridor is straightened; when the first corner
    // lies on the line the two are equal and nothing is done.
    if (d1 < d2 + d3)
        agent.corridor.optimizePathVisibilitySimple(c1, q, filter);
}
} // namespace

// Works in two passes: corners and remaining distance are refreshed for the walking agents, then
// the desired velocity is derived from them. The second pass can snap an agent to its goal, so
// other agents are read from the snapshot.
void UpdateSteeringJob(void* data, unsigned index)
{
    CrowdInfo& info = *static_cast<CrowdInfo*>(data);
    const UpdateCrowdInfo& slice = info.slices[index];
    const ReadonlyCrowdInfo& ro = info.readonlyInfo;
    dtNavMeshQuery* q = info.queries[index];
    const float dt = info.dt;
    for (int i = 0; i < slice.count; ++i)
    {
        const int slot = slice.ids[i];
        dtCrowdAgent& agent = slice.agents[slot];
        if (agent.state == AgentStateWalking)
            SteeringShortcuts(agent, q, &ro.agentFilters[slot]);
    }
    for (int i = 0; i < slice.count; ++i)
    {
        dtCrowdAgent& agent = slice.agents[slice.ids[i]];
        const uint8_t flags = agent.flags;
        // Braking is decided afresh each frame. The bit tells the avoidance job to follow the
        // desired velocity instead of the sampled one.
        agent.flags &= static_cast<uint8_t>(~AgentFlagBraking);
        // Idle agents, those on a link and those waiting for one want no movement. Their
        // separation is skipped with the rest.
        if (agent.state != AgentStateWalking)
        {
            agent.desiredSpeed = 0.0f;
            agent.desiredVelocity[0] = agent.desiredVelocity[1] = agent.desiredVelocity[2] = 0.0f;
            continue;
        }
        float dir[2] = {0.0f, 0.0f};
        if (agent.cornerCount > 0)
            MovementDir2D(dir, agent.position, agent.cornerVerts);
        else if (agent.corridor.getPathCount() > 0)
            MovementDir2D(dir, agent.position, agent.corridor.getTarget());

        agent.desiredSpeed = (flags & AgentFlagStopped) != 0 ? 0.0f : agent.params.maxSpeed;
        // The remaining distance was refreshed in the first pass. It is infinite while the path's
        // end lies beyond the known corners, so such an agent cannot stop early here.
        if (agent.remainingDistance < agent.params.stoppingDistance &&
            (agent.cornerCount > 0 || agent.corridor.getPathCount() > 1))
            agent.desiredSpeed = 0.0f;

        if ((agent.params.updateFlags & kAutoBraking) != 0)
        {
            const float reach = 2.0f * agent.params.radius;
            const float d = GetDistanceToGoal(agent, reach);
            const float speed = MovementLen(agent.velocity);
            const float step = dt * speed;
            // Stops the agent if this frame's step would carry it to the goal. The second test is
            // for steps longer than the braking range: with reach 1, a step of 2 and the goal 1.5
            // away, d is capped at 1 and the first test fails, but measuring again with range 2
            // gives 1.5 < 2.
            if ((d < reach && d < step + 0.0001f) || (reach < step && GetDistanceToGoal(agent, step) < step))
            {
                agent.desiredSpeed = 0.0f;
                // The corridor moves first because the agent's position is taken from it. Velocity
                // is zeroed since integration still adds it to the position later in the frame,
                // and the walls belong to the place just left.
                agent.corridor.setToEnd();
                dtVcopy(agent.position, agent.corridor.getPos());
                agent.velocity[0] = agent.velocity[1] = agent.velocity[2] = 0.0f;
                agent.boundary.reset();
                agent.flags |= AgentFlagBraking;
            }
            else if (d < reach && d * agent.params.maxSpeed < reach * speed)
            {
                // Constant deceleration v * v / (2 * d) brings the agent to rest after distance d.
                // At speed 3 with 0.5 to go it is 9, so a step of 0.02 gives 2.82. The branch is
                // entered when speed exceeds a linear ramp, maxSpeed * d / reach. Here d is more
                // than one step, as shorter distances were handled above, so there is no division
                // by zero and less than half the speed is lost.
                agent.desiredSpeed = speed - dt * speed * speed / (2.0f * d);
                agent.boundary.reset();
                agent.flags |= AgentFlagBraking;
            }
        }
        agent.desiredVelocity[0] = dir[0] * agent.desiredSpeed;
        agent.desiredVelocity[1] = 0.0f;
        agent.desiredVelocity[2] = dir[1] * agent.desiredSpeed;

        if (agent.neighbourCount == 0 || ro.snapshot == nullptr)
            continue;
        const float range = kMovementSeparationRange * agent.params.radius;
        float sum[3] = {0.0f, 0.0f, 0.0f};
        float counted = 0.0f;
        for (int k = 0; k < agent.neighbourCount; ++k)
        {
            const int id = agent.neighbours[k].id;
            // Separation acts between agents; obstacles are left to avoidance and collision
            // resolution.
            if (id >= ro.activeAgentCount)
                continue;
            const dtCrowdAgentSnapshot& other = ro.snapshot[id];
            const float diff[3] = {agent.position[0] - other.position[0], 0.0f,
                                   agent.position[2] - other.position[2]};
            const float d2 = diff[0] * diff[0] + diff[2] * diff[2];
            // Nearly coincident agents have no usable direction and would divide by almost zero.
            // ResolveCollisions pushes those apart.
            if (d2 < 0.00001f || d2 > range * range)
                continue;
            const float dist = std::sqrt(d2);
            const float w = MovementShare(agent.params.avoidanceImportance, other.avoidanceImportance);
            const float ratio = dist / range;
            // The push is strongest close up and falls to zero at the edge of the range; dividing
            // by dist makes diff a unit vector. At half the range with equal importance its size
            // is 0.75 * 0.7 * 2 * 0.5 = 0.525.
            const float scale = (1.0f - ratio * ratio) * kMovementSeparationWeight * 2.0f * w / dist;
            sum[0] += diff[0] * scale;
            sum[2] += diff[2] * scale;
            counted += 1.0f;
        }
        if (counted > 0.0001f)
        {
            // Averaging keeps a crowd of neighbours from pushing harder than a single close one
            // could.
            agent.desiredVelocity[0] += sum[0] / counted;
            agent.desiredVelocity[2] += sum[2] / counted;
            const float len2 = MovementLenSqr(agent.desiredVelocity);
            const float max2 = agent.desiredSpeed * agent.desiredSpeed;
            // Separation may turn the agent but not make it want to go faster than desiredSpeed.
            // For a stopped agent that limit is 0, so the push is scaled away entirely and it does
            // not drift.
            if (len2 > max2)
            {
                const float s = max2 / len2;
                for (float& c : agent.desiredVelocity)
                    c *= s;
            }
        }
    }
}

// ---- avoidance and integration ----

void UpdateAvoidanceJob(void* data, unsigned index)
{
    CrowdInfo& info = *static_cast<CrowdInfo*>(data);
    const UpdateCrowdInfo& slice = info.slices[index];
    const ReadonlyCrowdInfo& ro = info.readonlyInfo;
    const float dt = info.dt;
    // One query object serves the whole slice; the reset for each agent drops the shapes added for
    // the one before.
    dtObstacleAvoidanceQuery query;
    for (int i = 0; i < slice.count; ++i)
    {
        dtCrowdAgent& agent = slice.agents[slice.ids[i]];
        if (agent.state == AgentStateOffMeshLink)
            continue;
        if ((agent.params.updateFlags & kObstacleAvoidance) == 0 || ro.snapshot == nullptr)
        {
            dtVcopy(agent.newVelocity, agent.desiredVelocity);
            continue;
        }
        // The agent's own proximity id, needed to find it in its neighbours' lists.
        const int self = MovementActiveIndex(slice, ro, i);
        query.reset(agent.position, agent.params.radius, agent.params.height);
        for (int k = 0; k < agent.neighbourCount; ++k)
        {
            const int id = agent.neighbours[k].id;
            if (id < ro.activeAgentCount)
            {
                const dtCrowdAgentSnapshot& other = ro.snapshot[id];
                float weight = MovementShare(agent.params.avoidanceImportance, other.avoidanceImportance);
                bool seen = false;
                for (int m = 0; m < other.neighbourCount; ++m)
                    seen = seen || other.neighbours[m].id == self;
                // The other agent does not have this one in its list, because of importance,
                // heading or the limit of 8, so it will not dodge. This agent then takes the full
                // avoidance instead of half.
                if (!seen)
                    weight = 1.0f;
                query.addCircle(other.position, other.radius, weight, other.velocity, other.desiredVelocity);
                continue;
            }
            const int j = id - ro.activeAgentCount;
            if (j >= ro.activeObstacleCount)
                continue;
            const dtCrowdObstacle& o = ro.obstacles[ro.activeObstacleIds[j]];
            if (o.shape == dtCrowdObstacle::kShapeBox)
                query.addBox(o.position, o.extents, o.xAxis, o.yAxis, o.zAxis, o.velocity);
            else if (o.shape == dtCrowdObstacle::kShapeCapsule)
                query.addCapsule(o.position, o.extents, o.yAxis, o.velocity);
        }
        for (int s = 0; s < agent.boundary.getSegmentCount(); ++s)
        {
            // A segment is six floats, the start point followed by the end point.
            const float* seg = agent.boundary.getSegment(s);
            query.addBoundarySegment(seg, seg + 3);
        }
        // The type is unsigned, so only the upper end needs a limit: 200 becomes preset 4, the
        // last of the five.
        const int preset = std::min<int>(agent.params.obstacleAvoidanceType, dtCrowd::kMaxObstacleAvoidanceParams - 1);
        query.sampleVelocityAdaptive(agent.velocity, agent.desiredVelocity, agent.params.radius, agent.params.height,
                                     agent.desiredSpeed, agent.newVelocity, ro.avoidancePredictionTime,
                                     &ro.avoidanceParams[preset], nullptr);
    }
    for (int i = 0; i < slice.count; ++i)
    {
        dtCrowdAgent& agent = slice.agents[slice.ids[i]];
        // Until UpdateVelocityJob runs, movementVelocity holds the position at the start of the
        // move, not a velocity. It is set before the link check because agents on links need it
        // too.
        dtVcopy(agent.movementVelocity, agent.position);
        if (agent.state == AgentStateOffMeshLink)
            continue;
        // The position advances with the velocity from before this frame's change, so the velocity
        // chosen below moves the agent in the next frame.
        for (int k = 0; k < 3; ++k)
            agent.position[k] += agent.velocity[k] * dt;
        const float maxDelta = agent.params.maxAcceleration * dt;
        // Steps the current velocity towards the wanted one by at most maxDelta. Acceleration 8
        // over 0.02 seconds allows 0.16, so going from rest to 3.5 starts at 0.16. The difference
        // is taken before anything is written, so out may be the agent's own velocity.
        auto limited = [&](float* out, const float* wanted) {
            float dv[3];
            dtVsub(dv, wanted, agent.velocity);
            const float len2 = MovementLenSqr(dv);
            if (len2 > maxDelta * maxDelta)
            {
                const float s = maxDelta / std::sqrt(len2);
                for (int k = 0; k < 3; ++k)
                    out[k] = agent.velocity[k] + dv[k] * s;
            }
            else
            {
                dtVcopy(out, wanted);
            }
        };
        if ((agent.flags & AgentFlagBraking) == 0)
        {
            limited(agent.velocity, agent.newVelocity);
        }
        else if (MovementLenSqr(agent.desiredVelocity) <= MovementLenSqr(agent.velocity))
        {
            // Slowing down at the goal ignores both the sampled velocity and the acceleration
            // limit; with either, the agent could run past its target.
            dtVcopy(agent.newVelocity, agent.desiredVelocity);
            dtVcopy(agent.velocity, agent.desiredVelocity);
        }
        else
        {
            float v[3];
            // Speeding up while braking still obeys the acceleration limit, and all three
            // velocities are set to the same result so that they agree.
            limited(v, agent.desiredVelocity);
            dtVcopy(agent.velocity, v);
            dtVcopy(agent.desiredVelocity, v);
            dtVcopy(agent.newVelocity, v);
        }
    }
}

// ---- collisions ----

void dtCrowd::ResolveCollisions()
{
    // Each iteration first computes all pushes from unchanged positions and then applies them, so
    // the agents' order does not favour anyone. The neighbour lists from the proximity phase are
    // reused, and pairs absent from them are not separated.
    for (int iteration = 0; iteration < kMovementCollisionIterations; ++iteration)
    {
        for (int i = 0; i < m_ActiveAgentCount; ++i)
        {
            const int slot = m_ActiveAgentIds[i];
            dtCrowdAgent& a = m_Agents[slot];
            // An agent crossing a link follows its animation and is not pushed, though it can
            // still push agents that list it as a neighbour.
            if (a.state == AgentStateOffMeshLink)
                continue;
            a.displacement[0] = a.displacement[1] = a.displacement[2] = 0.0f;
            float w = 0.0f;
            for (int k = 0; k < a.neighbourCount; ++k)
            {
                const int id = a.neighbours[k].id;
                if (id < m_ActiveAgentCount)
                {
                    const int otherSlot = m_ActiveAgentIds[id];
                    const dtCrowdAgent& b = m_Agents[otherSlot];
                    float diff[3] = {a.position[0] - b.position[0], 0.0f, a.position[2] - b.position[2]};
                    const float d2 = diff[0] * diff[0] + diff[2] * diff[2];
                    const float reach = a.params.radius + b.params.radius;
                    if (d2 > reach * reach)
                        continue;
                    const float dist = std::sqrt(d2);
                    if (dist < 0.0001f)
                    {
                        // Coincident agents: pushed sideways to their heading, opposite ways by slot order.
                        const float sign = otherSlot < slot ? 1.0f : -1.0f;
                        // Two agents on one spot that both want (0, 0, 3) get x pushes of -0.03
                        // for the higher slot and 0.03 for the lower. That gives the next
                        // iteration a real direction to work with.
                        a.displacement[0] += -sign * a.desiredVelocity[2] * 0.01f;
                        a.displacement[2] += sign * a.desiredVelocity[0] * 0.01f;
                    }
                    else
                    {
                        const float k2 = MovementShare(a.params.avoidanceImportance, b.params.avoidanceImportance);
                        // Only part of the overlap is removed per iteration, which keeps pushes
                        // from several sides from overshooting. With reach 1, distance 0.6 and
                        // equal importance each agent moves 0.4 * 0.5 * 0.7 = 0.14, leaving an
                        // overlap of 0.12.
                        const float s = (reach - dist) * k2 * kMovementCollisionShare / dist;
                        a.displacement[0] += diff[0] * s;
                        a.displacement[2] += diff[2] * s;
                    }
                    w += 1.0f;
                    continue;
                }
                const int j = id - m_ActiveAgentCount;
                if (j >= m_ActiveObstacleCount)
                    continue;
                const dtCrowdObstacle& o = m_Obstacles[m_ActiveObstacleIds[j]];
                float pen = 0.0f;
                bool overlap = false;
                const float yMin = a.position[1];
                const float yMax = a.position[1] + a.params.height;
                if (o.shape == dtCrowdObstacle::kShapeBox)
                {
                    float corners[24];
                    CalculateOrientedBoxCorners(corners, o.position, o.extents, o.xAxis, o.yAxis, o.zAxis);
                    overlap = AlignedCylinderOverlapsOrientedBox(pen, corners, a.position, a.params.radius, yMin, yMax);
                }
                else if (o.shape == dtCrowdObstacle::kShapeCapsule)
                {
                    overlap = AlignedCylinderOverlapsOrientedCapsule(pen, o.position, o.extents, o.yAxis, a.position,
                                                                     a.params.radius, yMin, yMax);
                }
                if (!overlap)
                    continue;
                float dir[2];
                const float dx = a.position[0] - o.position[0];
                const float dz = a.position[2] - o.position[2];
                const float len = std::sqrt(dx * dx + dz * dz);
                // An agent exactly over the obstacle's centre has no direction away from it, so a
                // fixed one, +x, is used.
                if (len <= 0.0001f)
                {
                    dir[0] = 1.0f;
                    dir[1] = 0.0f;
                }
                else
                {
                    dir[0] = dx / len;
                    dir[1] = dz / len;
                }
                // The obstacle does not yield, so the agent takes the whole push and no share is
                // applied.
                a.displacement[0] += dir[0] * pen * kMovementCollisionShare;
                a.displacement[2] += dir[1] * pen * kMovementCollisionShare;
                w += 1.0f;
            }
            if (w > 0.0001f)
            {
                // The average, not the sum, of the pushes is used, so touching several things at
                // once does not throw the agent away.
                const float inv = 1.0f / w;
                for (float& c : a.displacement)
                    c *= inv;
            }
        }
        for (int i = 0; i < m_ActiveAgentCount; ++i)
        {
            dtCrowdAgent& a = m_Agents[m_ActiveAgentIds[i]];
            if (a.state == AgentStateOffMeshLink)
                continue;
            for (int k = 0; k < 3; ++k)
                a.position[k] += a.displacement[k];
        }
    }
}

// ---- off-mesh links ----

void dtCrowd::UpdateOffMeshLinks(float dt)
{
    // The first loop lets agents enter links, the second advances the crossings; an agent that
    // enters is therefore moved along its link in the same frame.
    for (int i = 0; i < m_ActiveAgentCount; ++i)
    {
        const int slot = m_ActiveAgentIds[i];
        dtCrowdAgent& agent = m_Agents[slot];
        if (agent.state == AgentStateOffMeshLink)
            continue;
        const int last = agent.cornerCount - 1;
        bool reached = false;
        if (last >= 0 && (agent.cornerFlags[last] & kStraightPathOffMeshConnection) != 0)
        {
            const float d2 = dtVdist2DSqr(agent.position, &agent.cornerVerts[last * 3]);
            const float reach = kMovementLinkReach * agent.params.radius;
            // The link is reached within 2.25 radii, or when this frame's movement would cover the
            // distance, so that a fast agent does not step past it.
            reached = d2 < reach * reach || d2 < dt * dt * MovementLenSqr(agent.velocity);
        }
        if (!reached)
        {
            // A waiting agent that was pushed out of reach goes back to walking, which lets
            // steering bring it to the link again.
            if (agent.state == AgentStateWaitingForLink)
                agent.state = AgentStateWalking;
            continue;
        }
        // The state is set before the occupancy test, so an agent that finds the link taken stands
        // still and tries again next frame.
        agent.state = AgentStateWaitingForLink;
        const uint64_t ref = agent.cornerPolys[last];
        if (IsRefOccupied(ref))
            continue;
        dtCrowdAgentLinkAnimation& anim = m_LinkAnimations[slot];
        if (!agent.corridor.moveOverOffmeshConnection(ref, anim.startPosition, anim.endPosition, m_NavQuery))
        {
            agent.corridor.SetPathValid(false);
            continue;
        }
        // The link is claimed after the corridor has moved over it. Claiming earlier would leave
        // it occupied after a failure, with no agent crossing it.
        OccupyRef(ref);
        dtVcopy(anim.initialPosition, agent.position);
        anim.linkRef = ref;
        anim.t = 0.0f;
        // The animation clock runs in units of horizontal distance, not seconds.
        anim.tMax = std::sqrt(dtVdist2DSqr(anim.startPosition, anim.endPosition));
        agent.state = AgentStateOffMeshLink;
        agent.cornerCount = 0;
        agent.neighbourCount = 0;
    }

    for (int i = 0; i < m_ActiveAgentCount; ++i)
    {
        const int slot = m_ActiveAgentIds[i];
        dtCrowdAgent& agent = m_Agents[slot];
        dtCrowdAgentLinkAnimation& anim = m_LinkAnimations[slot];
        // A stopped agent pauses in mid-crossing. Agents without automatic traversal are not moved
        // here, and a zero linkRef means there is no crossing to advance.
        if ((agent.flags & AgentFlagStopped) != 0 || anim.linkRef == 0 ||
            (agent.params.updateFlags & kAutoTraverseOffMeshLink) == 0)
            continue;
        // Crossing runs at twice the top speed: a link 6 long takes 1 second at a maxSpeed of 3.
        anim.t += 2.0f * agent.params.maxSpeed * dt;
        // The first part of the clock takes the agent from where it stood to the link's start.
        // Radius 0.5 and length 6 give min(1.125, 0.9) = 0.9.
        const float ta = std::min(kMovementLinkReach * agent.params.radius, kMovementLinkApproach * anim.tMax);
        float dir[2] = {0.0f, 0.0f};
        const float span = anim.tMax - ta;
        // The fraction of the crossing after the approach. A link without horizontal length would
        // divide by zero and counts as finished. In the last step u can exceed 1: t = 6.2 with the
        // values above gives 5.3 / 5.1, about 1.04.
        const float u = span == 0.0f ? 1.0f : (anim.t - ta) / span;
        if (anim.t < ta)
        {
            const float approach = ta == 0.0f ? 1.0f : anim.t / ta;
            dtVlerp(agent.position, anim.initialPosition, anim.startPosition, approach);
            MovementDir2D(dir, anim.initialPosition, anim.startPosition);
        }
        else if (anim.t < anim.tMax)
        {
            dtVlerp(agent.position, anim.startPosition, anim.endPosition, u);
            MovementDir2D(dir, anim.startPosition, anim.endPosition);
        }
        else
        {
            float start[3], end[3];
            // Copied before the link is completed, so the lines after that call do not depend on
            // what it leaves in the animation record.
            dtVcopy(start, anim.startPosition);
            dtVcopy(end, anim.endPosition);
            completeOffMeshLink(slot, false);
            // With u above 1 this lands slightly beyond the link's end, so the surplus of the last
            // step is not lost. Moving the corridor there then keeps the agent on the mesh, and
            // the corridor's position is the one taken.
            dtVlerp(agent.position, start, end, u);
            float moved[3];
            dtVcopy(moved, agent.position);
            agent.corridor.movePosition(moved, m_NavQuery, &m_AgentFilters[slot]);
            dtVcopy(agent.position, agent.corridor.getPos());
            MovementDir2D(dir, end, agent.position);
        }
        // Gives the agent a velocity along its direction of travel, so that others can predict it
        // and it does not leave the link from a standstill. If it finished exactly on the end
        // point, dir is zero and so is the velocity.
        agent.velocity[0] = agent.newVelocity[0] = dir[0] * agent.params.maxSpeed;
        agent.velocity[1] = agent.newVelocity[1] = 0.0f;
        agent.velocity[2] = agent.newVelocity[2] = dir[1] * agent.params.maxSpeed;
    }
}

// ---- effective velocity ----

void UpdateVelocityJob(void* data, unsigned index)
{
    CrowdInfo& info = *static_cast<CrowdInfo*>(data);
    const UpdateCrowdInfo& slice = info.slices[index];
    // A frame of zero length reports zero velocity instead of dividing by zero.
    const float inv = info.dt > 0.0f ? 1.0f / info.dt : 0.0f;
    for (int i = 0; i < slice.count; ++i)
    {
        dtCrowdAgent& agent = slice.agents[slice.ids[i]];
        // Replaces the stored start position with the real movement per second, including
        // collision pushes and link crossings: from 2 to 2.07 in 0.02 seconds is 3.5. It must run
        // once per frame after the avoidance job, since a second run would take the velocity for a
        // position.
        for (int k = 0; k < 3; ++k)
            agent.movementVelocity[k] = (agent.position[k] - agent.movementVelocity[k]) * inv;
    }
}

/*
 * Checks the crowd's storage and its per-agent and per-obstacle operations without running a full
 * crowd update. Each test calls Make, which builds a World and attaches the crowd to its mesh,
 * then places agents by cell and reads their state back through handles. Where an operation
 * depends on a search in flight, dtCrowdTestAccess plays the part of the update: it starts the
 * oldest request or hands it a finished path. The later tests feed in bad handles, non-finite
 * numbers and random sequences, and expect refusals that leave the storage consistent. On Floor(8,
 * 8) cells are 2 units wide, so a coordinate halved and rounded down gives its column or row.
 */
#include "Runtime/AI/Internal/Crowd/Crowd.h"

#include "Runtime/AI/Internal/Crowd/PathQueryInfo.h"
#include "Runtime/AI/Internal/Crowd/ProximityGrid.h"
#include "Runtime/AI/Internal/Crowd/Tests/CrowdTestWorld.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"

#include <cmath>
#include <algorithm>
#include <limits>
#include <random>

// What the crowd update's move-request phase does to an agent's request, for the tests of the
// operations that meet a request in flight.
struct dtCrowdTestAccess
{
    // The oldest request's search starts in the path queue.
    static uint32_t StartFrontRequest(dtCrowd& crowd)
    {
        // The queue must not be empty, since its first entry is read unchecked. The agent stays at
        // the front of the queue; only its state and the crowd's active reference change. The last
        // argument, false, leaves the search's record off.
        const int index = crowd.m_MoveRequestQueue[0];
        dtCrowdAgent& agent = crowd.m_Agents[index];
        crowd.m_ActiveMoveRequest =
            crowd.m_PathQueue.request(agent.corridor.getFirstPoly(), agent.targetRef, agent.position,
                                      agent.moveTarget, &crowd.m_AgentFilters[index], false);
        agent.moveRequestState = MoveRequestWaitingForQueue;
        return crowd.m_ActiveMoveRequest;
    }
    // The oldest request's path arrives.
    static void DeliverFront(dtCrowd& crowd, const uint64_t* path, int count)
    {
        // The index is read first because the removal takes that entry off the front. The queue
        // entry, the state, the pending flag and the active reference are then all cleared
        // together, so the agent no longer counts as waiting when its corridor is set. No search
        // has to have been started: the path is whatever the caller passes.
        const int index = crowd.m_MoveRequestQueue[0];
        dtCrowdAgent& agent = crowd.m_Agents[index];
        crowd.removeMoveRequest(index);
        agent.moveRequestState = MoveRequestNone;
        agent.flags &= static_cast<uint8_t>(~AgentFlagMoveRequestPending);
        crowd.m_ActiveMoveRequest = 0;
        agent.corridor.setCorridor(agent.moveTarget, crowd.m_NavQuery, path, count, false);
    }
};

namespace CrowdTests
{
using CrowdTestWorld::Floor;
using CrowdTestWorld::LogLines;
using CrowdTestWorld::World;

// The baseline that tests copy and then change one field of, so that a refusal or a stale path can
// be put down to that field. The mask has every bit set and so excludes no polygon that carries a
// flag.
dtCrowdAgentParams Params()
{
    dtCrowdAgentParams p = {};
    p.radius = 0.5f;
    p.height = 2.0f;
    p.maxAcceleration = 8.0f;
    p.maxSpeed = 3.5f;
    p.stoppingDistance = 0.0f;
    p.walkableMask = 0xFFFFFFFFu;
    p.avoidanceImportance = 50;
    p.updateFlags = kObstacleAvoidance | kAutoTraverseOffMeshLink | kAutoBraking | kAutoRepath;
    p.obstacleAvoidanceType = 0;
    return p;
}

class CrowdTest : public NavMeshAllocFixture
{
protected:
    // The ASSERT macros return from this function only, so a test carries on after a failed
    // set-up. The capacity sizes the agent slots and the obstacle slots alike. A second Make in
    // one test needs a crowd.purge() before it, because the old world is destroyed on the first
    // line.
    void Make(const navmeshtiles::TileDescription& d, int capacity = 4)
    {
        world = std::make_unique<World>(d);
        ASSERT_NE(world->query, nullptr);
        ASSERT_EQ(crowd.init(capacity), kNavSuccess);
        ASSERT_TRUE(crowd.setNavMesh(world->mesh.mesh, nullptr, 1.0f, 4096));
    }
    // The crowd lets go of the mesh before the world frees it, and both are gone before the base
    // fixture's own teardown runs. Some tests have already purged by then, so purge must also work
    // on an empty crowd.
    void TearDown() override
    {
        crowd.purge();
        world.reset();
        NavMeshAllocFixture::TearDown();
    }
    dtCrowdHandle Add(int cx, int cz)
    {
        dtCrowdHandle h = -1;
        const dtCrowdAgentParams p = Params();
        EXPECT_TRUE(crowd.addAgent(h, world->centre(cx, cz).data(), &p));
        return h;
    }
    // Dereferences without a check, so pass only the handle of a live agent: getAgent gives null
    // for others. The reference points into the crowd's storage, so copy values out of it if they
    // are to be compared after a change.
    const dtCrowdAgent& Agent(dtCrowdHandle h) { return *crowd.getAgent(h); }

    std::unique_ptr<World> world;
    dtCrowd crowd;
};

TEST_F(CrowdTest, InitAndSetUp)
{
    dtCrowd empty;
    EXPECT_TRUE(NavStatusFailed(empty.init(0))) << "nothing to grow";
    Make(Floor(8, 8));
    // This counts slots, not live agents: it is 4 although none has been added.
    EXPECT_EQ(crowd.getAgentCount(), 4);
    EXPECT_EQ(crowd.getObstacleCapacity(), 4);
    EXPECT_EQ(crowd.getNavMesh(), world->mesh.mesh);
    EXPECT_EQ(crowd.getQueryExtents()[0], 2.0f);
    EXPECT_EQ(crowd.getQueryExtents()[1], 1.5f);
    ASSERT_NE(crowd.getProximityGrid(), nullptr);
    // Eight grid items for each agent slot and each obstacle slot: (4 + 4) * 8 = 64.
    EXPECT_EQ(crowd.getProximityGrid()->getPoolSize(), (4 + 4) * 8);
    for (int i = 0; i < dtCrowd::kMaxObstacleAvoidanceParams; ++i)
    {
        const dtObstacleAvoidanceParams& p = crowd.getObstacleAvoidanceParams(i);
        EXPECT_EQ(p.velocityBias, 0.7f);
        EXPECT_EQ(p.adaptiveDivisions, 7);
        EXPECT_EQ(p.adaptiveRings, 3);
        EXPECT_EQ(p.adaptiveDepth, 3);
    }
    // The static queries are reached through a free function and not through a crowd, so the
    // question for the rest of the test is which crowd's purge may free them.
    for (int i = 0; i < kCrowdStaticQueryCount; ++i)
        EXPECT_NE(GetStaticQuery(i), nullptr) << i;
    EXPECT_EQ(GetStaticQuery(0)->getAttachedNavMesh(), world->mesh.mesh);
    {
        // The inner scope ends this crowd's life before the next check. It was initialised but
        // never given a mesh, so it did not set up the static queries and must not take them down.
        dtCrowd other;
        ASSERT_EQ(other.init(2), kNavSuccess);
    }
    EXPECT_NE(GetStaticQuery(0), nullptr) << "another crowd's purge leaves them";
    crowd.purge();
    EXPECT_EQ(GetStaticQuery(0), nullptr);
    EXPECT_EQ(crowd.getAgentCount(), 0);
}

TEST_F(CrowdTest, FullCrowdDoublesAndFreedSlotsComeBackLastFirst)
{
    Make(Floor(8, 8));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Add(i, 0), i);
    // The fifth agent finds all four slots taken. The slots double to 8 and the new agent gets the
    // first new one, 4.
    EXPECT_EQ(Add(4, 0), 4);
    EXPECT_EQ(crowd.getAgentCount(), 8);
    // Only the agent side has grown, so the pool is (8 + 4) * 8 = 96 items.
    EXPECT_EQ(crowd.getProximityGrid()->getPoolSize(), (8 + 4) * 8);
    EXPECT_EQ(Add(5, 0), 5);
    dtCrowdHandle two = 2, five = 5;
    // Slot 2 is freed first and slot 5 second, and each goes to the head of the free list, which
    // then reads 5, 2, 6, 7. The three adds below take 5, 2 and 6. The handles are passed by
    // reference and come back as -1.
    crowd.removeAgent(two);
    crowd.removeAgent(five);
    EXPECT_EQ(two, -1);
    EXPECT_EQ(crowd.getAgent(2), nullptr);
    EXPECT_EQ(Add(6, 6), 5);
    EXPECT_EQ(Add(7, 7), 2);
    EXPECT_EQ(Add(1, 5), 6) << "then the untouched slots in order";
    // Agents kept their state through the growth.
    EXPECT_NEAR(Agent(1).position[0], world->centre(1, 0)[0], 1e-5f);
    EXPECT_EQ(Agent(1).corridor.getFirstPoly(), world->cell(1, 0));
}

TEST_F(CrowdTest, AddAgentPlacesTheAgentOnTheMesh)
{
    Make(Floor(8, 8));
    dtCrowdHandle h = 99;
    const dtCrowdAgentParams p = Params();
    // The point lies in column 1 (x from 2 to 4) and row 2 (z from 4 to 6), 0.8 above the floor.
    // That is within the vertical search extent of 1.5, so the agent is put on the polygon below
    // at height 0.
    const float above[3] = {3.0f, 0.8f, 5.0f};
    ASSERT_TRUE(crowd.addAgent(h, above, &p));
    const dtCrowdAgent& a = Agent(h);
    EXPECT_EQ(a.position[1], 0.0f);
    EXPECT_EQ(a.state, AgentStateIdle);
    EXPECT_EQ(a.flags, AgentFlagActive);
    EXPECT_EQ(a.remainingDistance, -1.0f);
    EXPECT_EQ(a.corridor.getFirstPoly(), world->cell(1, 2));
    EXPECT_EQ(a.requestedTarget[0], 3.0f);
    const float off[3] = {40.0f, 0.0f, 40.0f};
    // Starts at a value that could be a handle, so the -1 checked below must have been written by
    // the failing call.
    dtCrowdHandle none = 5;
    EXPECT_FALSE(crowd.addAgent(none, off, &p)) << "no polygon near";
    EXPECT_EQ(none, -1);
    dtCrowdAgentParams masked = p;
    // The floor's polygons are found with the full mask but not with this one. The point is the
    // same one that worked above, so only the mask can cause the refusal.
    masked.walkableMask = 2;
    EXPECT_FALSE(crowd.addAgent(none, above, &masked)) << "no polygon the agent may walk";
}

TEST_F(CrowdTest, TargetOnTheCorridorsLastPolygonOnlyMovesItsTarget)
{
    Make(Floor(8, 8));
    const dtCrowdHandle h = Add(1, 1);
    float near[3] = {3.4f, 0.0f, 3.3f}; // the agent's own cell
    // A new agent's corridor is its own polygon, which is therefore also the last one. A target
    // inside it needs no search, so the agent walks at once and nothing is queued.
    EXPECT_TRUE(crowd.requestMoveTarget(h, near));
    EXPECT_EQ(crowd.getMoveRequestCount(), 0);
    EXPECT_EQ(Agent(h).corridor.getTarget()[0], 3.4f);
    EXPECT_EQ(Agent(h).state, AgentStateWalking);
    EXPECT_EQ(Agent(h).flags & AgentFlagTargetByPosition, AgentFlagTargetByPosition);
    // After the mesh changed the corridor is stale: a search is queued.
    world->mesh.mesh->setChangeStamp(world->mesh.mesh->getChangeStamp() + 1);
    EXPECT_TRUE(crowd.requestMoveTarget(h, near));
    EXPECT_EQ(crowd.getMoveRequestCount(), 1);
    EXPECT_EQ(Agent(h).moveRequestState, MoveRequestPending);
    // A second request while waiting to start only changes the target polygon.
    const float far[3] = {13.0f, 0.0f, 13.0f};
    // The point (13, 13) is in cell (6, 6). The search has not begun, so the queued entry is
    // reused: targetRef moves to the new polygon while moveTarget stays at 3.4.
    EXPECT_TRUE(crowd.requestMoveTarget(h, far));
    EXPECT_EQ(crowd.getMoveRequestCount(), 1);
    EXPECT_EQ(Agent(h).targetRef, world->cell(6, 6));
    EXPECT_EQ(Agent(h).moveTarget[0], 3.4f) << "the pending request keeps its point";
    // A target off the mesh: refused, the target polygon cleared.
    const float off[3] = {50.0f, 0.0f, 50.0f};
    EXPECT_FALSE(crowd.requestMoveTarget(h, off));
    EXPECT_EQ(Agent(h).targetRef, 0u);
    // The point asked for is recorded even when the request is refused.
    EXPECT_EQ(Agent(h).requestedTarget[0], 50.0f);
}

TEST_F(CrowdTest, ASecondTargetAbandonsTheRunningSearch)
{
    Make(Floor(8, 8));
    const dtCrowdHandle a = Add(0, 0), b = Add(0, 7);
    const float ta[3] = {13.0f, 0.0f, 1.0f}, tb[3] = {13.0f, 0.0f, 15.0f};
    ASSERT_TRUE(crowd.requestMoveTarget(a, ta));
    ASSERT_TRUE(crowd.requestMoveTarget(b, tb));
    // Agent a asked first, so it is at the front and this search is its own.
    const uint32_t search = dtCrowdTestAccess::StartFrontRequest(crowd);
    ASSERT_NE(search, 0u);
    // A budget of one step starts the search but doesn't finish it. The assertion below guards
    // this: with a finished search the rest of the test would not show what happens to a running
    // one.
    crowd.getPathQueue().update(1, nullptr);
    ASSERT_TRUE(NavStatusInProgress(crowd.getPathQueue().getRequestStatus(search)));
    // The same polygon again: the search goes on.
    const float sameCell[3] = {13.5f, 0.0f, 1.5f};
    // Both (13, 1) and (13.5, 1.5) are in cell (6, 0). The comparison is by polygon, so the search
    // in progress is still good.
    ASSERT_TRUE(crowd.requestMoveTarget(a, sameCell));
    EXPECT_EQ(crowd.getActiveMoveRequest(), search);
    EXPECT_EQ(Agent(a).moveRequestState, MoveRequestWaitingForQueue);
    // Another polygon: the search is dropped and the agent queues behind b.
    const float other[3] = {9.0f, 0.0f, 9.0f};
    ASSERT_TRUE(crowd.requestMoveTarget(a, other));
    EXPECT_EQ(crowd.getActiveMoveRequest(), 0u);
    // The path queue no longer knows the reference and answers with a failure, which shows that
    // the search was dropped there and not just forgotten by the crowd.
    EXPECT_EQ(crowd.getPathQueue().getRequestStatus(search), kNavFailure);
    ASSERT_EQ(crowd.getMoveRequestCount(), 2);
    EXPECT_EQ(crowd.getMoveRequestQueue()[0], b);
    EXPECT_EQ(crowd.getMoveRequestQueue()[1], a);
    EXPECT_EQ(Agent(a).moveRequestState, MoveRequestPending);
    // Unlike a request that is still waiting to start, the one queued afresh takes the new point.
    EXPECT_EQ(Agent(a).moveTarget[0], 9.0f);
}

TEST_F(CrowdTest, MoveTargetIsTheRequestUntilThePathArrives)
{
    Make(Floor(8, 8));
    const dtCrowdHandle h = Add(0, 0);
    const float target[3] = {7.0f, 0.6f, 1.0f};
    ASSERT_TRUE(crowd.requestMoveTarget(h, target));
    float out[3];
    crowd.getMoveTarget(h, out);
    EXPECT_EQ(out[0], 7.0f);
    EXPECT_EQ(out[1], 0.0f) << "the nearest point on the mesh";
    const std::vector<uint64_t> path = world->cells({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    // From here the answer comes from the corridor's target and no longer from the request. The
    // path ends in cell (3, 0), where the point (7, 1) lies.
    dtCrowdTestAccess::DeliverFront(crowd, path.data(), int(path.size()));
    crowd.getMoveTarget(h, out);
    EXPECT_EQ(out[0], Agent(h).corridor.getTarget()[0]);
    EXPECT_EQ(Agent(h).corridor.getLastPoly(), world->cell(3, 0));
    // Dropping the path forgets the target.
    crowd.resetAgentPath(h);
    EXPECT_EQ(Agent(h).state, AgentStateIdle);
    EXPECT_EQ(Agent(h).corridor.getPathCount(), 1);
    EXPECT_EQ(Agent(h).targetRef, 0u);
    // Exactly the active flag is left: the flags for a pending request and for a target given by
    // position must both be gone.
    EXPECT_EQ(Agent(h).flags, AgentFlagActive);
}

TEST_F(CrowdTest, SetAgentPathKeepsThePathFromTheAgentsPolygon)
{
    Make(Floor(8, 8));
    const dtCrowdHandle h = Add(3, 0);
    const std::vector<uint64_t> path = world->cells({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
    const auto start = world->centre(0, 0), end = world->centre(5, 0);
    // The path starts three cells behind the agent, which stands in cell (3, 0). Those three are
    // cut off so that the corridor's first polygon is the one under the agent.
    crowd.setAgentPath(h, start.data(), end.data(), path.data(), int(path.size()), false);
    const dtCrowdAgent& a = Agent(h);
    EXPECT_EQ(std::vector<uint64_t>(a.corridor.getPath(), a.corridor.getPath() + a.corridor.getPathCount()),
              world->cells({{3, 0}, {4, 0}, {5, 0}}));
    EXPECT_EQ(a.state, AgentStateWalking);
    // The remaining cells lie in a straight row, so the only corner is the end itself, and its
    // flag says so.
    ASSERT_EQ(a.cornerCount, 1);
    EXPECT_EQ(a.cornerFlags[0] & kStraightPathEnd, kStraightPathEnd);
    EXPECT_EQ(a.moveTarget[0], end[0]);
    // The end is at x = 11 and the agent at x = 7, so 4 units remain.
    EXPECT_NEAR(crowd.CalculateRemainingPath(h), end[0] - world->centre(3, 0)[0], 1e-4f);
    EXPECT_TRUE(crowd.hasPath(h));
}

TEST_F(CrowdTest, SetAgentPathFailuresLeaveTheAgentIdle)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> cells;
        uint32_t mask;
        bool walking;
    } cases[] = {
        {"empty", {}, 0xFFFFFFFFu, false},
        {"a polygon the agent may not walk", {{3, 0}, {4, 0}}, 2u, false},
        // The path starts beside the agent: it is walked onto from its start.
        {"reached from the start", {{3, 1}, {3, 0}, {4, 0}}, 0xFFFFFFFFu, true},
        {"never reached", {{6, 6}, {7, 6}}, 0xFFFFFFFFu, false},
    };
    // Each case gets a new world and crowd, so a corridor left by one can't affect the next.
    for (const Case& c : cases)
    {
        // Column 5 is a gap: the right part cannot be walked to.
        Make(Floor(8, 8, {{5, 0}, {5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 5}, {5, 6}, {5, 7}}));
        const dtCrowdHandle h = Add(3, 0);
        if (c.mask != 0xFFFFFFFFu)
        {
            // Only the path check sees the mask: the agent is already placed.
            dtCrowdAgentParams p = Params();
            p.walkableMask = c.mask;
            crowd.updateAgentParameters(h, &p);
        }
        const std::vector<uint64_t> path = world->cells(c.cells);
        // An empty path has no first cell to start from, so the agent's own centre stands in.
        const auto start = c.cells.empty() ? world->centre(3, 0) : world->centre(c.cells[0].first, c.cells[0].second);
        const auto end = world->centre(4, 0);
        crowd.setAgentPath(h, start.data(), end.data(), path.data(), int(path.size()), false);
        const dtCrowdAgent& a = Agent(h);
        EXPECT_EQ(a.state == AgentStateWalking, c.walking) << c.name;
        EXPECT_EQ(a.corridor.isPathValid(), c.walking) << c.name;
        // A refused path leaves the corridor at the agent's own polygon. The corridor then still
        // has a first polygon to work from, and isPathValid is what tells it from an accepted
        // path.
        if (!c.walking)
        {
            EXPECT_EQ(a.corridor.getPathCount(), 1) << c.name;
            EXPECT_EQ(a.corridor.getFirstPoly(), world->cell(3, 0)) << c.name;
        }
        // Must come before the next Make, which destroys the world whose mesh this crowd is
        // attached to.
        crowd.purge();
    }
}

TEST_F(CrowdTest, FilterCostsMarkOnlyChangedPathsStale)
{
    Make(Floor(8, 8));
    const dtCrowdHandle h = Add(0, 0);
    const std::vector<uint64_t> path = world->cells({{0, 0}, {1, 0}, {2, 0}});
    const auto end = world->centre(2, 0);
    crowd.setAgentPath(h, end.data(), end.data(), path.data(), 3, false);
    ASSERT_FALSE(Agent(h).corridor.isPathStale());
    // Area costs start at 1, so this changes nothing and the path stays good. The next call, with
    // 2, does change the cost. It reaches the crowd's own table and the filter of the agent, whose
    // path may no longer be the cheapest.
    crowd.UpdateFilterCost(3, 1.0f);
    EXPECT_FALSE(Agent(h).corridor.isPathStale()) << "same cost";
    crowd.UpdateFilterCost(3, 2.0f);
    EXPECT_TRUE(Agent(h).corridor.isPathStale());
    EXPECT_EQ(crowd.GetFilterCost(3), 2.0f);
    EXPECT_EQ(crowd.getAgentFilter(h)->getAreaCost(3), 2.0f);
    // Reset (a fresh stamp) and given the path again.
    crowd.resetAgentPath(h);
    crowd.setAgentPath(h, end.data(), end.data(), path.data(), 3, false);
    ASSERT_FALSE(Agent(h).corridor.isPathStale());
    // The same rule for the cost of a single agent: equal to the current value does nothing, and a
    // lower cost marks the path stale just as a higher one does.
    crowd.updateAgentFilterCost(h, 4, 1.0f);
    EXPECT_FALSE(Agent(h).corridor.isPathStale());
    crowd.updateAgentFilterCost(h, 4, 0.5f);
    EXPECT_TRUE(Agent(h).corridor.isPathStale());
    // The 38 entries not listed are zero, so area 1 reads 6 and area 31 reads 0.
    const float costs[40] = {5.0f, 6.0f};
    crowd.initializeAgentFilter(h, costs, 40);
    EXPECT_EQ(crowd.getAgentFilter(h)->getAreaCost(1), 6.0f);
    EXPECT_EQ(crowd.getAgentFilter(h)->getAreaCost(31), 0.0f);
}

TEST_F(CrowdTest, RemainingPathIsUnknownBeyondFourCorners)
{
    Make(Floor(8, 3));
    const dtCrowdHandle h = Add(0, 0);
    // Up one column, down the next: every change of column is a corner, alternately at the top
    // and at the bottom.
    std::vector<std::pair<int, int>> zigzag;
    // Even columns run through rows 0, 1, 2 and odd ones through 2, 1, 0, so neighbours in the
    // list always share an edge: (0, 2) is followed by (1, 2), and (1, 0) by (2, 0). Column 7 is
    // odd and finishes in row 0, where the end point lies.
    for (int x = 0; x < 8; ++x)
        for (int k = 0; k < 3; ++k)
            zigzag.push_back({x, (x & 1) == 0 ? k : 2 - k});
    const std::vector<uint64_t> path = world->cells(zigzag);
    const auto start = world->centre(0, 0), end = world->centre(7, 0);
    crowd.setAgentPath(h, start.data(), end.data(), path.data(), int(path.size()), false);
    // Four points of the straight path, the first (the agent's own position) dropped.
    ASSERT_EQ(Agent(h).cornerCount, 3);
    // The last corner held is not the end of the path, so the distance beyond it is unknown.
    // CalculateRemainingPath reports infinity and not the shorter sum of the corners it has.
    EXPECT_EQ(Agent(h).cornerFlags[2] & kStraightPathEnd, 0);
    EXPECT_EQ(crowd.CalculateRemainingPath(h), std::numeric_limits<float>::infinity());
    float steer[3];
    crowd.getSteerTarget(h, steer);
    EXPECT_EQ(steer[0], Agent(h).cornerVerts[0]);
}

TEST_F(CrowdTest, LinksAreFreedWhenTheirAgentLeaves)
{
    Make(Floor(8, 8));
    const auto a = world->centre(1, 1), b = world->centre(6, 6);
    const uint64_t link = world->mesh.mesh->addOffMeshConnection(CrowdTestWorld::Connection(a.data(), b.data()));
    ASSERT_NE(link, 0u);
    dtCrowdHandle h = Add(1, 1);
    const dtCrowdHandle other = Add(2, 2);
    // What the update does when the agent enters the link.
    crowd.setAgentAnimationPolyRef(h, link);
    crowd.OccupyRef(link);
    dtCrowdAgentLinkAnimation* animation = crowd.getAgentAnimation(h);
    ASSERT_NE(animation, nullptr);
    animation->endPosition[0] = b[0];
    EXPECT_TRUE(crowd.IsRefOccupied(link));
    // No target was ever set for this agent. Being on a link is enough to count as having a path.
    EXPECT_TRUE(crowd.hasPath(h));
    // If the mark outlived the agent, nothing would be left to clear it and the link would stay
    // occupied.
    crowd.removeAgent(h);
    EXPECT_FALSE(crowd.IsRefOccupied(link));
    // Finishing a link with a warp puts the agent at its end.
    crowd.setAgentAnimationPolyRef(other, link);
    crowd.OccupyRef(link);
    crowd.getAgentAnimation(other)->endPosition[0] = b[0];
    crowd.getAgentAnimation(other)->endPosition[2] = b[2];
    // Passing true moves the agent to the animation's end position, so x and z are filled in
    // first. The link is freed, its reference is cleared to 0, and the agent goes on walking.
    crowd.completeOffMeshLink(other, true);
    EXPECT_FALSE(crowd.IsRefOccupied(link));
    EXPECT_EQ(Agent(other).position[0], b[0]);
    EXPECT_EQ(Agent(other).state, AgentStateWalking);
    EXPECT_EQ(crowd.getAgentAnimation(other)->linkRef, 0u);
}

TEST_F(CrowdTest, TeleportAndSurfaceMoves)
{
    Make(Floor(8, 8));
    const dtCrowdHandle h = Add(0, 0);
    const auto far = world->centre(5, 5);
    // The agent has no path, so its corridor is simply placed again at the new spot, with no need
    // for cells (0, 0) and (5, 5) to be joined by a walk.
    crowd.updateAgentPosition(h, far.data());
    EXPECT_EQ(Agent(h).corridor.getFirstPoly(), world->cell(5, 5)) << "an idle agent's corridor follows";
    EXPECT_EQ(Agent(h).position[0], far[0]);
    // A surface move stops at the mesh's edge.
    const float out[3] = {far[0], 0.0f, 20.0f};
    // The target z of 20 lies beyond the tile, which ends at 16. The agent slides from row 5 to
    // the edge and ends in row 7, which covers z from 14 to 16; its corridor follows.
    crowd.moveAgent(h, out);
    EXPECT_NEAR(Agent(h).position[2], 16.0f, 1e-4f);
    EXPECT_EQ(Agent(h).corridor.getFirstPoly(), world->cell(5, 7));
    const float v[3] = {1, 0, 2};
    crowd.updateAgentVelocity(h, v);
    EXPECT_EQ(Agent(h).velocity[2], 2.0f);
    crowd.stopExplicit(h, true);
    EXPECT_EQ(Agent(h).flags & AgentFlagStopped, AgentFlagStopped);
    crowd.stopExplicit(h, false);
    EXPECT_EQ(Agent(h).flags & AgentFlagStopped, 0);
}

TEST_F(CrowdTest, ObstacleSlots)
{
    Make(Floor(8, 8), 2);
    dtCrowdHandle a = -1, b = -1, c = -1;
    ASSERT_TRUE(crowd.AddObstacle(a));
    ASSERT_TRUE(crowd.AddObstacle(b));
    // Two slots were asked for, so the third obstacle doubles them to 4 and takes slot 2.
    ASSERT_TRUE(crowd.AddObstacle(c));
    EXPECT_EQ(c, 2);
    EXPECT_EQ(crowd.getObstacleCapacity(), 4);
    EXPECT_EQ(crowd.getObstacle(a)->shape, dtCrowdObstacle::kShapeCapsule);
    // The box's axes are turned a quarter about z: its x axis points along world y and its y axis
    // along negative world x. The world extent along x is therefore |0| * 1 + |-1| * 2 + |0| * 3 =
    // 2, the box's own y extent.
    const float e[3] = {1, 2, 3}, x[3] = {0, 1, 0}, y[3] = {-1, 0, 0}, z[3] = {0, 0, 1};
    crowd.SetObstacleBox(b, e, x, y, z);
    EXPECT_EQ(crowd.getObstacle(b)->shape, dtCrowdObstacle::kShapeBox);
    EXPECT_EQ(crowd.getObstacle(b)->worldExtents[0], 2.0f);
    crowd.SetObstacleCylinder(b, e, x, y, z);
    EXPECT_EQ(crowd.getObstacle(b)->shape, dtCrowdObstacle::kShapeCapsule);
    const float p[3] = {4, 0, 4}, v[3] = {1, 0, 0};
    crowd.SetObstaclePositionAndVelocity(b, p, v);
    EXPECT_EQ(crowd.getObstacle(b)->position[0], 4.0f);
    // This counts obstacles in use, 3 of 4 slots, whereas getAgentCount gives the number of slots.
    EXPECT_EQ(crowd.getObstacleCount(), 3);
    crowd.RemoveObstacle(a);
    EXPECT_EQ(a, -1);
    // The overload without an argument returns the handle. Slot 0 was just freed and comes back
    // before slot 3, which has not been used yet.
    EXPECT_EQ(crowd.AddObstacle(), 0) << "the freed slot first";
    EXPECT_EQ(crowd.getObstacleCount(), 3);
}

// Handles out of range or of free slots: an error per call site and nothing else changes.
TEST_F(CrowdTest, InvalidHandlesAreIgnoredWithAnError)
{
    Make(Floor(8, 8));
    const dtCrowdHandle keep = Add(2, 2);
    const dtCrowdHandle freed = Add(3, 3);
    dtCrowdHandle gone = freed;
    crowd.removeAgent(gone);
    const float before[3] = {Agent(keep).position[0], Agent(keep).position[1], Agent(keep).position[2]};
    LogLines log;
    const float p[3] = {5, 0, 5};
    const dtCrowdAgentParams params = Params();
    // One below the range, the first past the four slots, one far outside, and a slot that exists
    // but is free. No obstacle is ever added, so all four are bad as obstacle handles too.
    for (int bad : {-1, 4, 1000, freed})
    {
        // removeAgent takes its handle by reference, so it is given a copy and the loop's value
        // stays as it was for the calls below.
        dtCrowdHandle h = bad;
        crowd.removeAgent(h);
        crowd.updateAgentParameters(bad, &params);
        EXPECT_EQ(crowd.getAgent(bad), nullptr);
        EXPECT_EQ(crowd.getAgentAnimation(bad), nullptr);
        EXPECT_EQ(crowd.getAgentFilter(bad), nullptr);
        crowd.updateAgentPosition(bad, p);
        crowd.moveAgent(bad, p);
        crowd.updateAgentVelocity(bad, p);
        crowd.stopExplicit(bad, true);
        EXPECT_FALSE(crowd.requestMoveTarget(bad, p));
        float out[3] = {7, 7, 7};
        crowd.getMoveTarget(bad, out);
        // The output is left untouched for a bad handle, so a caller must not count on it being
        // filled in.
        EXPECT_EQ(out[0], 7.0f);
        crowd.resetAgentPath(bad);
        crowd.setAgentPath(bad, p, p, nullptr, 0, false);
        EXPECT_FALSE(crowd.hasPath(bad));
        EXPECT_EQ(crowd.CalculateRemainingPath(bad), 0.0f);
        crowd.markPathStale(bad);
        crowd.updateAgentFilterCost(bad, 1, 3.0f);
        crowd.completeOffMeshLink(bad, true);
        crowd.setAgentAnimationPolyRef(bad, 5);
        dtCrowdHandle o = bad;
        crowd.RemoveObstacle(o);
        crowd.SetObstaclePositionAndVelocity(bad, p, p);
        EXPECT_EQ(crowd.getObstacle(bad), nullptr);
    }
    // The loop body holds 22 calls that take a bad handle. Over four handles that is 88 calls, yet
    // each call site logs only once. Adding or removing a call in the loop changes this number.
    EXPECT_EQ(log.Count("Invalid crowd handle"), 22) << "once per call site";
    EXPECT_EQ(crowd.getMoveRequestCount(), 0);
    EXPECT_EQ(Agent(keep).position[0], before[0]);
    EXPECT_EQ(Agent(keep).position[2], before[2]);
    EXPECT_EQ(Agent(keep).flags, AgentFlagActive);
    EXPECT_EQ(crowd.getAgentFilter(keep)->getAreaCost(1), 1.0f);
    EXPECT_EQ(Add(6, 6), freed) << "the free list is intact";
}

TEST_F(CrowdTest, NonFiniteValuesAreRefused)
{
    Make(Floor(8, 8));
    const dtCrowdHandle h = Add(2, 2);
    const float before[3] = {Agent(h).position[0], Agent(h).position[1], Agent(h).position[2]};
    LogLines log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The first has NaN in x, the second infinity in y. The bad value sits in a different
    // component, so a check of x alone would let the second through.
    const float bad[3] = {nan, 0, 1}, huge[3] = {1, inf, 1};
    dtCrowdHandle added = 3;
    const dtCrowdAgentParams good = Params();
    EXPECT_FALSE(crowd.addAgent(added, bad, &good));
    EXPECT_EQ(added, -1);
    dtCrowdAgentParams fast = Params();
    fast.maxSpeed = inf;
    EXPECT_FALSE(crowd.addAgent(added, before, &fast));
    // The speed is made finite again so that the radius is the only bad value in the next call.
    fast.maxSpeed = 3.0f;
    fast.radius = nan;
    crowd.updateAgentParameters(h, &fast);
    EXPECT_EQ(Agent(h).params.radius, 0.5f);
    EXPECT_FALSE(crowd.requestMoveTarget(h, bad));
    EXPECT_EQ(crowd.getMoveRequestCount(), 0);
    crowd.moveAgent(h, huge);
    crowd.updateAgentPosition(h, bad);
    crowd.updateAgentVelocity(h, huge);
    EXPECT_EQ(Agent(h).position[0], before[0]);
    EXPECT_EQ(Agent(h).position[1], before[1]);
    EXPECT_EQ(Agent(h).velocity[1], 0.0f);
    dtCrowdHandle o = -1;
    ASSERT_TRUE(crowd.AddObstacle(o));
    const float one[3] = {1, 1, 1}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
    crowd.SetObstaclePositionAndVelocity(o, bad, one);
    crowd.SetObstacleBox(o, huge, x, y, z);
    // The extents are finite here and only an axis is bad, so this shows that the axes are checked
    // as well.
    crowd.SetObstacleCylinder(o, one, bad, y, z);
    // All three setters refused their whole input: the obstacle still has the zero position, zero
    // extents and capsule shape it was created with.
    EXPECT_EQ(crowd.getObstacle(o)->position[0], 0.0f);
    EXPECT_EQ(crowd.getObstacle(o)->extents[1], 0.0f);
    EXPECT_EQ(crowd.getObstacle(o)->shape, dtCrowdObstacle::kShapeCapsule);
    EXPECT_GE(log.Count("not a finite number"), 9);
}

TEST_F(CrowdTest, WalkableMaskChangeMarksThePathStale)
{
    Make(Floor(8, 8));
    const dtCrowdHandle h = Add(0, 0);
    const std::vector<uint64_t> path = world->cells({{0, 0}, {1, 0}, {2, 0}});
    const auto end = world->centre(2, 0);
    crowd.setAgentPath(h, end.data(), end.data(), path.data(), 3, false);
    dtCrowdAgentParams p = Params();
    p.maxSpeed = 1.0f;
    crowd.updateAgentParameters(h, &p);
    EXPECT_FALSE(Agent(h).corridor.isPathStale());
    EXPECT_EQ(Agent(h).params.maxSpeed, 1.0f);
    // The speed alone left the path good. A changed mask alters which polygons the agent may use,
    // so the path is marked stale and the agent's filter takes on the new mask.
    p.walkableMask = 3;
    crowd.updateAgentParameters(h, &p);
    EXPECT_TRUE(Agent(h).corridor.isPathStale());
    EXPECT_EQ(crowd.getAgentFilter(h)->getIncludeMask(), 3u);
}
} // namespace CrowdTests

namespace CrowdTests
{
// Random operations, bad handles and bad polygons among them, keep the storage consistent.
TEST_F(CrowdTest, RandomOperationsKeepTheStorageConsistent)
{
    // The gap closes half of column 4, so paths have to bend round it, and a capacity of 2 makes
    // the agent slots grow during the run.
    Make(Floor(8, 8, {{4, 0}, {4, 1}, {4, 2}, {4, 3}}), 2);
    const auto a = world->centre(1, 6), b = world->centre(6, 1);
    world->mesh.mesh->addOffMeshConnection(CrowdTestWorld::Connection(a.data(), b.data()));
    LogLines log; // the bad handles' errors stay out of the output
    // A fixed seed repeats the same run with the same standard library. Another library may draw
    // different coordinates, because the standard fixes the engine's numbers but not the
    // distribution's.
    std::mt19937 rng(120);
    // Reaches 2 units past the 16-unit tile on every side, so some points lie off the mesh.
    std::uniform_real_distribution<float> coord(-2.0f, 18.0f);
    std::vector<dtCrowdHandle> agents, obstacles;
    // One time in five, or when the list is empty, the handle is a number from -5 to 34. That may
    // happen to be a live one, which is why the callers below judge by the result and not by how
    // the handle was drawn.
    auto pick = [&](const std::vector<dtCrowdHandle>& from) {
        // Mostly a live handle, sometimes one that never was or is gone.
        if (from.empty() || rng() % 5 == 0)
            return int(rng() % 40) - 5;
        return from[rng() % from.size()];
    };
    auto randomPoly = [&]() -> uint64_t {
        // Two statements keep the order of the draws fixed. As arguments of one call they could be
        // evaluated in either order, and a compiler could then change the run.
        const int x = int(rng() % 8);
        const int z = int(rng() % 8);
        const uint64_t ref = world->cell(x, z);
        return rng() % 10 == 0 ? ref + 1000 : ref; // some name no polygon
    };
    for (int step = 0; step < 3000; ++step)
    {
        const float p[3] = {coord(rng), 0.0f, coord(rng)};
        switch (rng() % 12)
        {
            case 0:
            case 1:
            {
                dtCrowdHandle h = -1;
                const dtCrowdAgentParams params = Params();
                if (crowd.addAgent(h, p, &params))
                    agents.push_back(h);
                break;
            }
            case 2:
            {
                dtCrowdHandle h = pick(agents);
                const dtCrowdHandle old = h;
                crowd.removeAgent(h);
                // A handle set to -1 means the agent was removed, so its old value leaves the
                // list. If the draw was already -1, nothing in the list matches and the erase does
                // nothing.
                if (h == -1)
                    agents.erase(std::remove(agents.begin(), agents.end(), old), agents.end());
                break;
            }
            case 3:
            case 4:
                crowd.requestMoveTarget(pick(agents), p);
                break;
            case 5:
            {
                std::vector<uint64_t> path;
                for (int n = int(rng() % 12); n > 0; --n)
                    path.push_back(randomPoly());
                // The handle and the flag are drawn before the call for the same reason: the order
                // in which arguments are evaluated is not fixed.
                const dtCrowdHandle h = pick(agents);
                const bool partial = rng() % 2 == 0;
                crowd.setAgentPath(h, p, p, path.data(), int(path.size()), partial);
                break;
            }
            case 6:
                if (rng() % 2 == 0)
                    crowd.resetAgentPath(pick(agents));
                else
                    crowd.updateAgentPosition(pick(agents), p);
                break;
            case 7:
                crowd.moveAgent(pick(agents), p);
                break;
            case 8:
                // StartFrontRequest reads the front entry unchecked and overwrites the active
                // reference, so it needs a queued request and no search already active.
                if (crowd.getMoveRequestCount() > 0 && crowd.getActiveMoveRequest() == 0)
                    dtCrowdTestAccess::StartFrontRequest(crowd);
                // A budget of 0 to 19 steps leaves searches at various stages when the next
                // operation arrives.
                crowd.getPathQueue().update(int(rng() % 20), nullptr);
                break;
            case 9:
            {
                dtCrowdAgentParams params = Params();
                params.walkableMask = rng() % 2 == 0 ? 0xFFFFFFFFu : 3u;
                crowd.updateAgentParameters(pick(agents), &params);
                const int area = int(rng() % 32);
                crowd.UpdateFilterCost(area, float(rng() % 3));
                break;
            }
            case 10:
            {
                dtCrowdHandle h = -1;
                // Half the steps try to add. The others, and any add that fails, go on to remove
                // an obstacle instead.
                if (rng() % 2 == 0 && crowd.AddObstacle(h))
                    obstacles.push_back(h);
                else
                {
                    h = pick(obstacles);
                    const dtCrowdHandle old = h;
                    crowd.RemoveObstacle(h);
                    if (h == -1)
                        obstacles.erase(std::remove(obstacles.begin(), obstacles.end(), old), obstacles.end());
                }
                break;
            }
            default:
            {
                const dtCrowdHandle h = pick(agents);
                // The reference drawn is that of a floor cell, or one moved by 1000, and the crowd
                // was never told that it is occupied. Completing it must still leave the storage
                // consistent.
                crowd.setAgentAnimationPolyRef(h, randomPoly());
                crowd.completeOffMeshLink(h, rng() % 2 == 0);
                crowd.markPathStale(h);
                crowd.CalculateRemainingPath(h);
                break;
            }
        }
        // Checked after every operation, so the step printed is the one that broke the storage.
        ASSERT_TRUE(crowd.CheckConsistency()) << "step " << step;
    }
    EXPECT_GT(crowd.getAgentCount(), 2) << "the crowd grew";
    // No agent may vanish without a removal: each handle still in the list must lead to an agent.
    for (dtCrowdHandle h : agents)
        EXPECT_NE(crowd.getAgent(h), nullptr);
}
} // namespace CrowdTests

namespace CrowdTests
{
// The records of agents' last searches: removing an agent empties the first record that is its.
TEST_F(CrowdTest, RemovingAnAgentPurgesItsSearchRecord)
{
    Make(Floor(8, 8));
    // Passed on to the path queue below, so that the searches keep the nodes the record is filled
    // from.
    crowd.recordPathQueries = true;
    dtCrowdHandle keep = Add(0, 0), gone = Add(7, 7);
    const float ta[3] = {13.0f, 0.0f, 13.0f};
    ASSERT_TRUE(crowd.requestMoveTarget(gone, ta));
    // A search recorded through the path queue, as the update keeps them.
    for (dtCrowdHandle owner : {keep, gone})
    {
        dtPathQueue& queue = crowd.getPathQueue();
        const auto a = world->centre(0, 0), b = world->centre(6, 6);
        // Both searches run between the same two cells, whoever the owner is. Only the agent index
        // set further down tells the two records apart.
        const uint32_t ref = queue.request(world->cell(0, 0), world->cell(6, 6), a.data(), b.data(),
                                           crowd.getAgentFilter(owner), crowd.recordPathQueries);
        // Started by the first update, then run until it ends (a bound guards the loop).
        queue.update(100, nullptr);
        for (int i = 0; i < 1000 && NavStatusInProgress(queue.getRequestStatus(ref)); ++i)
            queue.update(100, nullptr);
        ASSERT_TRUE(NavStatusSucceeded(queue.getRequestStatus(ref)));
        // The test never frees this: once added, the record belongs to the crowd.
        dtPathQueryInfo* info = dtAllocPathQueryInfo();
        ASSERT_NE(info, nullptr);
        uint64_t path[64];
        int count = 0, stamp = 0;
        float end[3];
        queue.getPathResult(ref, path, &count, end, &stamp, info, 64);
        info->setAgentIdx(owner);
        ASSERT_TRUE(crowd.addPathQueryInfo(info));
    }
    ASSERT_EQ(crowd.getPathQueryInfoCount(), 2);
    ASSERT_NE(crowd.getPathQueryInfo(1)->get(), nullptr);
    EXPECT_GT(crowd.getPathQueryInfo(1)->get()->nodeCount, 0);
    crowd.removeAgent(gone);
    EXPECT_EQ(crowd.getMoveRequestCount(), 0) << "its request went with it";
    // The record is emptied in place and not taken out of the list, so index 1 can still be asked
    // for and index 0 still holds the other agent's search.
    EXPECT_EQ(crowd.getPathQueryInfo(1)->get(), nullptr);
    ASSERT_NE(crowd.getPathQueryInfo(0)->get(), nullptr);
    EXPECT_EQ(crowd.getPathQueryInfo(0)->get()->agentIndex, keep);
}
} // namespace CrowdTests

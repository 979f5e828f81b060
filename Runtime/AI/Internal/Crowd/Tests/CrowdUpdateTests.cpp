/*
 * Exercises the crowd update at three levels: the split of agents into job slices, single phases
 * run on hand-prepared agent state, and whole frames through update(). The fixture owns a test
 * world and a crowd built on its mesh; a test adds agents, writes the fields a phase reads, runs
 * that phase and checks the agent's public state. Phases called directly work from the crowd's
 * active lists, so these are rebuilt first, either by the test or by the fixture's job runner. The
 * last test repeats one scenario with different worker counts and compares the resulting positions
 * bit for bit.
 */
#include "Runtime/AI/Internal/Crowd/CrowdUpdate.h"

#include "Runtime/AI/Internal/Crowd/ProximityGrid.h"
#include "Runtime/AI/Internal/Crowd/Tests/CrowdTestWorld.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"
#include "Runtime/Jobs/JobSystem.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace CrowdUpdateTests
{
using CrowdTestWorld::Floor;
using CrowdTestWorld::World;

// Baseline agent shared by the tests. Each test changes only the fields it is about, so a new
// default here shifts expected values elsewhere: 8.0 acceleration, 3.5 speed and the 0.5 radius
// are all worked into numbers further down.
dtCrowdAgentParams Params(float radius = 0.5f)
{
    dtCrowdAgentParams p = {};
    p.radius = radius;
    p.height = 2.0f;
    p.maxAcceleration = 8.0f;
    p.maxSpeed = 3.5f;
    p.stoppingDistance = 0.0f;
    // Accepts polygons with any flag bit set. Tests that block part of a path narrow this mask
    // later through updateAgentParameters, after the path exists.
    p.walkableMask = 0xFFFFFFFFu;
    p.avoidanceImportance = 50;
    p.updateFlags = kObstacleAvoidance | kAutoTraverseOffMeshLink | kAutoBraking | kAutoRepath;
    p.obstacleAvoidanceType = 0;
    return p;
}

// The job system for one test: created with the given workers, destroyed after.
struct Workers
{
    explicit Workers(int count) { CreateJobSystem(count); }
    ~Workers() { DestroyJobSystem(); }
    // Not copyable, because a copy's destructor would destroy the one job system a second time.
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
};

class CrowdUpdateTest : public NavMeshAllocFixture
{
protected:
    // Must run before the other helpers, which use the crowd without a null check. The capacity
    // limits how many agents fit, so a test with more than 8 has to pass its own.
    void Make(const navmeshtiles::TileDescription& d, int capacity = 8)
    {
        world = std::make_unique<World>(d);
        ASSERT_NE(world->query, nullptr);
        crowd = std::make_unique<dtCrowd>();
        ASSERT_EQ(crowd->init(capacity), kNavSuccess);
        ASSERT_TRUE(crowd->setNavMesh(world->mesh.mesh, nullptr, 1.0f, 4096));
    }
    void TearDown() override
    {
        // The crowd and world go first, so nothing the test allocated is still alive when the base
        // fixture tears down.
        Clear();
        NavMeshAllocFixture::TearDown();
    }
    // Between the cases of one table.
    void Clear()
    {
        // The crowd was given the world's mesh and so must go before it. A test that loops over
        // cases has to call Clear before the next Make, since Make replaces the world first and
        // would leave the old crowd pointing at a destroyed mesh.
        crowd.reset();
        world.reset();
    }
    // A failed add is reported but does not stop the test. The handle is used afterwards as an
    // array index by Live.
    dtCrowdHandle AddAt(const float* pos, const dtCrowdAgentParams& p = Params())
    {
        dtCrowdHandle h = -1;
        EXPECT_TRUE(crowd->addAgent(h, pos, &p));
        return h;
    }
    // Treats the handle as the agent's slot in the array, so changes through the reference take
    // effect in the crowd itself. No check is made that the slot is in use.
    dtCrowdAgent& Live(dtCrowdHandle h) { return crowd->getAgents()[h]; }
    // One slice over every active agent, as the frame builds it for a single job.
    void RunJob(JobForEachFunc* job, float dt)
    {
        // The slice below takes its ids and count from these lists, so they must be rebuilt before
        // it is filled; an agent added since the last rebuild would otherwise not be processed.
        crowd->UpdateActiveAgentIDs();
        crowd->UpdateActiveObstacleIDs();
        ASSERT_TRUE(crowd->TakeSnapshot());
        CrowdInfo info = {};
        info.slices[0].agents = crowd->getAgents();
        info.slices[0].linkAnimations = crowd->getLinkAnimations();
        // The slice wants a mutable pointer while the accessor returns a const one; the ids are
        // the crowd's own array, not a copy.
        info.slices[0].ids = const_cast<int*>(crowd->getActiveAgentIds());
        info.slices[0].count = crowd->getActiveAgentCount();
        for (int i = 0; i < kCrowdMaxJobs; ++i)
            info.queries[i] = GetStaticQuery(i);
        ReadonlyCrowdInfo& ro = info.readonlyInfo;
        ro.avoidanceParams = crowd->getAvoidanceParamsArray();
        ro.proximityGrid = crowd->getProximityGrid();
        ro.agentFilters = crowd->getAgentFilters();
        ro.agents = crowd->getAgents();
        ro.obstacles = crowd->getObstacles();
        ro.activeAgentIds = crowd->getActiveAgentIds();
        ro.activeAgentCount = crowd->getActiveAgentCount();
        // The job is told there are no obstacles, even if the crowd has some, so results depend on
        // the agents and the mesh alone.
        ro.activeObstacleCount = 0;
        ro.avoidancePredictionTime = crowd->avoidancePredictionTime;
        ro.snapshot = crowd->getSnapshot();
        info.crowd = crowd.get();
        info.dt = dt;
        // Called directly on this thread with index 0, which selects the one slice filled above.
        // The work is finished on return and no job system is needed.
        job(&info, 0);
    }
    // Writes the neighbour list by hand, so collision tests do not depend on the proximity phase.
    // The ids are agent slots, all at distance value 0. The list must fit the agent's fixed array,
    // as nothing here checks its length.
    void Neighbours(dtCrowdHandle a, const std::vector<int>& ids)
    {
        Live(a).neighbourCount = int(ids.size());
        for (size_t i = 0; i < ids.size(); ++i)
            Live(a).neighbours[i] = {ids[i], 0.0f};
    }

    // Members are destroyed in reverse order, so declaring the world before the crowd lets the
    // crowd go first here too.
    std::unique_ptr<World> world;
    std::unique_ptr<dtCrowd> crowd;
};

TEST(CrowdUpdateJobs, SplitTable)
{
    Workers workers(7);
    ASSERT_EQ(GetJobQueueThreadCount(), 7);
    struct Case
    {
        int agents;
        std::vector<int> sizes;
    };
    std::vector<int> thousand(8, 62);
    thousand.insert(thousand.end(), 8, 63);
    // 49 agents stay in one job, 100 make two of 50, and the odd one of 101 goes to the last
    // slice. 1000 agents give 16 jobs rather than the 20 that slices of 50 would need: 8 x 62 + 8
    // x 63 = 1000, smaller slices first. No agents still means one job, with an empty slice.
    const Case cases[] = {{49, {49}}, {100, {50, 50}}, {101, {50, 51}}, {1000, thousand}, {0, {0}}};
    std::vector<int> ids(1000);
    for (const Case& c : cases)
    {
        // The agent and animation pointers can be null because the split only deals in ids and
        // counts. The ids' values are irrelevant too; only their addresses are compared.
        UpdateCrowdInfo all = {nullptr, nullptr, ids.data(), c.agents};
        const int jobs = CalculateNumberOfJobs(all);
        ASSERT_EQ(jobs, int(c.sizes.size())) << c.agents;
        UpdateCrowdInfo slices[kCrowdMaxJobs];
        PrepareJobData(all, slices, jobs);
        int start = 0;
        for (int j = 0; j < jobs; ++j)
        {
            EXPECT_EQ(slices[j].count, c.sizes[size_t(j)]) << c.agents << " job " << j;
            // Each slice must begin exactly where the previous one ended, so no agent is skipped
            // or handled by two jobs.
            EXPECT_EQ(slices[j].ids, ids.data() + start);
            start += slices[j].count;
        }
    }
}

// No Workers object exists here, so there is no job system; the 1000 ids that make 16 jobs with
// seven workers stay in one.
TEST(CrowdUpdateJobs, NoWorkersIsOneJob)
{
    std::vector<int> ids(1000);
    UpdateCrowdInfo all = {nullptr, nullptr, ids.data(), 1000};
    EXPECT_EQ(CalculateNumberOfJobs(all), 1);
}

TEST_F(CrowdUpdateTest, FrameWithoutAgentsDoesNothing)
{
    Make(Floor(8, 8));
    dtCrowdHandle o = crowd->AddObstacle();
    const float ext[3] = {1, 1, 1}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
    crowd->SetObstacleBox(o, ext, x, y, z);
    crowd->update(0.1f, nullptr, 0);
    EXPECT_EQ(crowd->getActiveObstacleCount(), 0) << "not even the obstacle list is rebuilt";
    // The obstacle has not changed since the first frame. Adding an agent is what makes the next
    // update rebuild the obstacle list and count it.
    AddAt(world->centre(1, 1).data());
    crowd->update(0.1f, nullptr, 0);
    EXPECT_EQ(crowd->getActiveObstacleCount(), 1);
}

TEST_F(CrowdUpdateTest, RequestsAreServedOneAtATimeInOrder)
{
    Make(Floor(8, 8));
    const dtCrowdHandle a = AddAt(world->centre(0, 0).data());
    const dtCrowdHandle b = AddAt(world->centre(0, 7).data());
    ASSERT_TRUE(crowd->requestMoveTarget(a, world->centre(7, 7).data()));
    ASSERT_TRUE(crowd->requestMoveTarget(b, world->centre(7, 0).data()));
    // A budget too small for one search: only the first agent's search runs.
    crowd->pathfindingIterationsPerFrame = 2;
    crowd->update(0.02f, nullptr, 0);
    EXPECT_EQ(Live(a).moveRequestState, MoveRequestWaitingForQueue);
    EXPECT_EQ(Live(b).moveRequestState, MoveRequestPending);
    int frames = 1;
    // The limit of 100 frames turns a search that never ends into a failed check instead of a
    // hang.
    while (Live(a).moveRequestState != MoveRequestNone && frames < 100)
    {
        crowd->update(0.02f, nullptr, 0);
        ++frames;
        // The frame that completes the first search is left out, because what remains of its
        // budget may already go to the second request.
        if (Live(a).moveRequestState != MoveRequestNone)
        {
            EXPECT_EQ(Live(b).moveRequestState, MoveRequestPending) << "waits behind the first";
        }
    }
    // Shows that the search really was spread over several frames; finishing at once would make
    // the ordering checks above meaningless.
    EXPECT_GT(frames, 2);
    EXPECT_EQ(Live(a).corridor.getLastPoly(), world->cell(7, 7));
    // With a large budget both are served in one frame.
    crowd->pathfindingIterationsPerFrame = 1000;
    // The first agent asks again while the second may still be waiting, so this one update has to
    // serve both requests.
    ASSERT_TRUE(crowd->requestMoveTarget(a, world->centre(0, 7).data()));
    crowd->update(0.02f, nullptr, 0);
    EXPECT_EQ(Live(a).moveRequestState, MoveRequestNone);
    EXPECT_EQ(Live(b).moveRequestState, MoveRequestNone);
    EXPECT_EQ(Live(b).corridor.getLastPoly(), world->cell(7, 0));
    EXPECT_EQ(crowd->getMoveRequestCount(), 0);
    EXPECT_TRUE(crowd->CheckConsistency());
}

// Two rows of one-polygon tiles; the tile at (2, 0) carries flags 2, which the agent's mask
// leaves out after its path was made, so its corridor along row 0 is blocked third.
TEST_F(CrowdUpdateTest, BlockedThirdPolygonIsSplicedAround)
{
    NavMeshTestWorld::TestMesh mesh;
    std::vector<uint64_t> row0, row1;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
        {
            navmeshtiles::TileDescription d = Floor(1, 1);
            d.tileX = x;
            d.tileY = y;
            // Only this tile loses its walkability under mask 1, since 2 & 1 is 0 while 1 & 1 is
            // not.
            d.flags = (x == 2 && y == 0) ? 2u : 1u;
            ASSERT_EQ(mesh.add(d), kNavSuccess);
            (y == 0 ? row0 : row1).push_back(mesh.cellRef(d, 0, 0));
        }
    crowd = std::make_unique<dtCrowd>();
    ASSERT_EQ(crowd->init(4), kNavSuccess);
    ASSERT_TRUE(crowd->setNavMesh(mesh.mesh, nullptr, 1.0f, 4096));
    // Tiles are 16 wide, so these are the centres of the first and the sixth tile: 5 x 16 + 8 =
    // 88.
    const float start[3] = {8.0f, 0.0f, 8.0f}, end[3] = {88.0f, 0.0f, 8.0f};
    const dtCrowdHandle a = AddAt(start);
    crowd->setAgentPath(a, start, end, row0.data(), 6, false);
    ASSERT_EQ(Live(a).corridor.getPathCount(), 6);
    // The mask is narrowed only after the path is set, so the corridor holds a polygon its own
    // agent may no longer use.
    dtCrowdAgentParams p = Params();
    p.walkableMask = 1;
    crowd->updateAgentParameters(a, &p);
    RunJob(&UpdatePathJob, 0.02f);
    // The two polygons before the block are kept, three of row 1 lead around it, and the last
    // three of the old path are joined on again: 2 + 3 + 3 = 8, against 6 before.
    const std::vector<uint64_t> want = {row0[0], row0[1], row1[1], row1[2], row1[3], row0[3], row0[4], row0[5]};
    ASSERT_EQ(Live(a).corridor.getPathCount(), int(want.size()));
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(Live(a).corridor.getPath()[i], want[i]) << i;
    EXPECT_EQ(Live(a).state, AgentStateWalking);
    EXPECT_EQ(Live(a).flags & AgentFlagRepathRequested, 0) << "8 polygons: long enough";
    // The mesh is local to this test and is destroyed before TearDown runs, so the crowd using it
    // must go now.
    crowd.reset();
}

// A row of 30 one-polygon tiles; 26 of them, from the given index on, carry flags 2, which the
// agent's mask leaves out once its corridor runs along the whole row. The search window behind
// the first blocked polygon is 20 polygons: 25 blocked ones behind it leave nothing to reach.
TEST_F(CrowdUpdateTest, ALongBlockedStretchNearTheStartResetsTheAgentAndOneFurtherOnWaits)
{
    struct Case
    {
        int firstBlocked;
        bool resets;
    };
    // With 1 as the first blocked tile, 1 to 26 are closed and the next open one, 27, lies past
    // the 20-polygon window. With 2, tiles 2 to 27 are closed and the agent still has an open
    // polygon ahead of it, so its path is left alone for now.
    const Case cases[] = {{1, true}, {2, false}};
    for (const Case& c : cases)
    {
        NavMeshTestWorld::TestMesh mesh;
        std::vector<uint64_t> row;
        for (int x = 0; x < 30; ++x)
        {
            navmeshtiles::TileDescription d = Floor(1, 1);
            d.tileX = x;
            d.flags = (x >= c.firstBlocked && x < c.firstBlocked + 26) ? 2u : 1u;
            ASSERT_EQ(mesh.add(d), kNavSuccess);
            row.push_back(mesh.cellRef(d, 0, 0));
        }
        crowd = std::make_unique<dtCrowd>();
        ASSERT_EQ(crowd->init(4), kNavSuccess);
        ASSERT_TRUE(crowd->setNavMesh(mesh.mesh, nullptr, 1.0f, 4096));
        const float start[3] = {8.0f, 0.0f, 8.0f}, end[3] = {29.0f * 16.0f + 8.0f, 0.0f, 8.0f};
        const dtCrowdHandle a = AddAt(start);
        crowd->setAgentPath(a, start, end, row.data(), 30, false);
        ASSERT_EQ(Live(a).corridor.getPathCount(), 30);
        dtCrowdAgentParams p = Params();
        p.walkableMask = 1;
        crowd->updateAgentParameters(a, &p);
        // Set by hand so the outcome is visible: the reset must clear it, and the waiting case
        // must leave it.
        Live(a).flags |= AgentFlagMoveRequestPending;
        RunJob(&UpdatePathJob, 0.02f);
        const dtCrowdAgent& agent = Live(a);
        if (c.resets)
        {
            // After a reset the agent keeps only the polygon it stands on, which is still
            // walkable, and gives up its target and corners. The repath flag is what remains to
            // get it moving again.
            EXPECT_EQ(agent.corridor.getPathCount(), 1) << c.firstBlocked;
            EXPECT_EQ(agent.corridor.getFirstPoly(), row[0]);
            EXPECT_EQ(agent.state, AgentStateIdle);
            EXPECT_NE(agent.flags & AgentFlagRepathRequested, 0);
            EXPECT_EQ(agent.flags & AgentFlagMoveRequestPending, 0);
            EXPECT_EQ(agent.targetRef, 0u);
            EXPECT_EQ(agent.cornerCount, 0);
            // A remaining distance of -1 marks that there is no path to measure; 0 would read as
            // having arrived.
            EXPECT_EQ(agent.remainingDistance, -1.0f);
        }
        else
        {
            EXPECT_EQ(agent.corridor.getPathCount(), 30) << "the blocked stretch is still ahead";
            EXPECT_EQ(agent.flags & AgentFlagRepathRequested, 0);
            EXPECT_NE(agent.flags & AgentFlagMoveRequestPending, 0);
        }
        // As in the previous test, the crowd must not outlive this case's mesh, which ends with
        // the loop body.
        crowd.reset();
    }
}

// One row of 250 cells: the search from the first to the last expands each cell once, 250
// iterations, so a budget of 100 a frame delivers the path in the third frame.
TEST_F(CrowdUpdateTest, ASearchOf250IterationsAtABudgetOf100EndsInTheThirdFrame)
{
    Make(Floor(250, 1));
    const dtCrowdHandle a = AddAt(world->centre(0, 0).data());
    ASSERT_TRUE(crowd->requestMoveTarget(a, world->centre(249, 0).data()));
    crowd->pathfindingIterationsPerFrame = 100;
    // Progress carries over between frames: 100 of the 250 iterations are done after the first and
    // 200 after the second, which leaves 50 for the third.
    for (int frame = 1; frame <= 2; ++frame)
    {
        crowd->update(0.02f, nullptr, 0);
        EXPECT_EQ(Live(a).moveRequestState, MoveRequestWaitingForQueue) << frame;
        EXPECT_EQ(Live(a).corridor.getPathCount(), 1) << "waits on its own polygon";
    }
    crowd->update(0.02f, nullptr, 0);
    EXPECT_EQ(Live(a).moveRequestState, MoveRequestNone);
    EXPECT_EQ(Live(a).corridor.getLastPoly(), world->cell(249, 0));
}

TEST_F(CrowdUpdateTest, UnwalkableStartGoesIdleAndAsksAgain)
{
    Make(Floor(8, 8));
    const dtCrowdHandle a = AddAt(world->centre(0, 0).data());
    ASSERT_TRUE(crowd->requestMoveTarget(a, world->centre(7, 7).data()));
    crowd->update(0.02f, nullptr, 0);
    ASSERT_GT(Live(a).corridor.getPathCount(), 1);
    dtCrowdAgentParams p = Params();
    p.walkableMask = 2; // nothing of the floor is walkable now
    crowd->updateAgentParameters(a, &p);
    crowd->update(0.02f, nullptr, 0);
    EXPECT_EQ(Live(a).state, AgentStateIdle);
    // This differs from the reset above, where the agent's own polygon was still walkable and
    // stayed in the corridor. Here no polygon passes the mask, so the corridor starts with the
    // null reference.
    EXPECT_EQ(Live(a).corridor.getFirstPoly(), 0u) << "not even its own polygon is usable";
    EXPECT_EQ(Live(a).targetRef, 0u);
    EXPECT_EQ(Live(a).desiredVelocity[0], 0.0f);
}

TEST_F(CrowdUpdateTest, TopologyOptimisationTakesTheFirstOfEqualAgents)
{
    Make(Floor(8, 8));
    std::vector<dtCrowdHandle> h;
    for (int i = 0; i < 3; ++i)
    {
        h.push_back(AddAt(world->centre(0, 2 * i).data()));
        ASSERT_TRUE(crowd->requestMoveTarget(h.back(), world->centre(7, 2 * i).data()));
    }
    crowd->pathfindingIterationsPerFrame = 10000;
    // The large budget delivers all three paths in one frame, and the tiny step keeps the agents
    // practically where they started.
    crowd->update(0.001f, nullptr, 0);
    for (dtCrowdHandle a : h)
    {
        ASSERT_GE(Live(a).corridor.getPathCount(), 3);
        // Puts all three timers level again after the frame above, so only the order of the agents
        // can decide which is chosen.
        Live(a).topologyOptimizationTime = 0.0f;
    }
    crowd->UpdateActiveAgentIDs();
    crowd->UpdateTopologyOptimization(0.6f);
    // Every timer grows by 0.6, but only one agent is optimised per call and its timer returns to
    // 0. Among equals that is the first, and the others keep their 0.6 towards a later turn.
    EXPECT_EQ(Live(h[0]).topologyOptimizationTime, 0.0f);
    EXPECT_FLOAT_EQ(Live(h[1]).topologyOptimizationTime, 0.6f);
    EXPECT_FLOAT_EQ(Live(h[2]).topologyOptimizationTime, 0.6f);
}

TEST_F(CrowdUpdateTest, IdleAgentMovedByItsOwnerFollowsOntoTheNewPolygon)
{
    Make(Floor(8, 8));
    const dtCrowdHandle a = AddAt(world->centre(1, 1).data());
    crowd->update(0.02f, nullptr, 0);
    ASSERT_EQ(Live(a).state, AgentStateIdle);
    // The position is written straight into the agent without telling the crowd. The next frame
    // has to notice that the corridor's polygon no longer lies under it.
    dtVcopy(Live(a).position, world->centre(2, 1).data());
    crowd->update(0.02f, nullptr, 0);
    EXPECT_EQ(Live(a).corridor.getPathCount(), 1);
    EXPECT_EQ(Live(a).corridor.getFirstPoly(), world->cell(2, 1));
}

// ---- movement phases ----

TEST_F(CrowdUpdateTest, CoincidentAgentsArePushedApartBySlotOrder)
{
    Make(Floor(8, 8));
    const auto c = world->centre(3, 3);
    const dtCrowdHandle a = AddAt(c.data()), b = AddAt(c.data());
    // At the same point there is no direction between the two, so the desired velocity supplies
    // one. Heading along x makes the push run purely along z.
    for (dtCrowdHandle h : {a, b})
    {
        Live(h).desiredVelocity[0] = 2.0f;
        Live(h).desiredVelocity[2] = 0.0f;
    }
    // The two agents were added first to an empty crowd and so hold slots 0 and 1.
    Neighbours(a, {1});
    Neighbours(b, {0});
    crowd->UpdateActiveAgentIDs();
    crowd->ResolveCollisions();
    // The first iteration pushes each by 0.01 x the desired speed at right angles to it, the
    // lower slot to the right of its heading; the later ones push them on apart.
    EXPECT_LT(Live(a).position[2] - c[2], -0.02f);
    // Both must move equally far in opposite directions. The x checks below are exact, because a
    // push at right angles to the heading has no part along x.
    EXPECT_NEAR(Live(b).position[2] - c[2], -(Live(a).position[2] - c[2]), 1e-6f);
    EXPECT_EQ(Live(a).position[0], c[0]);
    EXPECT_EQ(Live(b).position[0], c[0]);
}

TEST_F(CrowdUpdateTest, OverlapIsSharedByImportance)
{
    struct Case
    {
        uint8_t ia, ib;
        float shareA, shareB;
    };
    // Equal importance halves the correction. Otherwise the less important agent takes all of it:
    // with 10 against 50 the first moves and the second stays exactly where it was.
    const Case cases[] = {{50, 50, 0.5f, 0.5f}, {10, 50, 1.0f, 0.0f}, {50, 10, 0.0f, 1.0f}};
    for (const Case& k : cases)
    {
        Make(Floor(8, 8));
        const auto c = world->centre(3, 3);
        // Two radii of 0.5 at a distance of 0.9 overlap by 1.0 - 0.9 = 0.1.
        float pa[3] = {c[0], c[1], c[2]}, pb[3] = {c[0] + 0.9f, c[1], c[2]};
        dtCrowdAgentParams p = Params();
        p.avoidanceImportance = k.ia;
        const dtCrowdHandle a = AddAt(pa, p);
        p.avoidanceImportance = k.ib;
        const dtCrowdHandle b = AddAt(pb, p);
        Neighbours(a, {1});
        Neighbours(b, {0});
        crowd->UpdateActiveAgentIDs();
        crowd->ResolveCollisions();
        // The first push takes 0.7 of each share of the 0.1 overlap; later ones the rest's 0.7.
        const float movedA = pa[0] - Live(a).position[0];
        // Both movements are measured away from the other agent, so a positive value means
        // separation and their sum is the overlap removed.
        const float movedB = Live(b).position[0] - pb[0];
        if (k.shareA == 0.0f)
        {
            EXPECT_EQ(movedA, 0.0f);
        }
        if (k.shareB == 0.0f)
        {
            EXPECT_EQ(movedB, 0.0f);
        }
        if (k.shareA == k.shareB)
        {
            EXPECT_NEAR(movedA, movedB, 1e-6f);
        }
        // One push removes 0.07 and a second 0.7 of the remaining 0.03, giving 0.091. The sum must
        // therefore exceed the first step yet never pass the full 0.1, which would push the agents
        // further apart than needed.
        EXPECT_GT(movedA + movedB, 0.07f);
        EXPECT_LE(movedA + movedB, 0.1f + 1e-6f);
        Clear();
    }
}

TEST_F(CrowdUpdateTest, BrakingNearTheGoal)
{
    struct Case
    {
        float distance;
        float desiredSpeed;
        bool snapped;
    };
    // At speed 2 with 0.5 left, stopping at the goal takes a deceleration of 2 x 2 / (2 x 0.5) =
    // 4, and 0.1 s of it leaves 2 - 0.4 = 1.6. With 0.15 left, one step would cover 0.2 and
    // overshoot, so the agent is placed on the goal and stopped.
    const Case cases[] = {{0.5f, 1.6f, false}, {0.15f, 0.0f, true}};
    for (const Case& k : cases)
    {
        Make(Floor(8, 8));
        const auto c = world->centre(3, 3);
        const dtCrowdHandle a = AddAt(c.data());
        const float goal[3] = {c[0] + k.distance, c[1], c[2]};
        const uint64_t poly = world->cell(3, 3);
        crowd->setAgentPath(a, c.data(), goal, &poly, 1, false);
        ASSERT_EQ(Live(a).state, AgentStateWalking);
        const float v[3] = {2.0f, 0.0f, 0.0f};
        // Braking depends on the current speed. A newly added agent has to be given one, or there
        // would be nothing to slow down.
        crowd->updateAgentVelocity(a, v);
        RunJob(&UpdateSteeringJob, 0.1f);
        EXPECT_NEAR(Live(a).desiredSpeed, k.desiredSpeed, 1e-5f) << k.distance;
        EXPECT_NE(Live(a).flags & AgentFlagBraking, 0);
        if (k.snapped)
        {
            EXPECT_NEAR(Live(a).position[0], goal[0], 1e-5f);
            EXPECT_EQ(Live(a).velocity[0], 0.0f);
        }
        Clear();
    }
}

TEST_F(CrowdUpdateTest, StoppingDistanceStopsShortOfTheGoal)
{
    Make(Floor(8, 8));
    const auto c = world->centre(3, 3);
    dtCrowdAgentParams p = Params();
    p.stoppingDistance = 1.0f;
    // Clears auto braking with the other flags, so only the stopping distance can bring the
    // desired speed down.
    p.updateFlags = 0;
    const dtCrowdHandle a = AddAt(c.data(), p);
    const float goal[3] = {c[0] + 2.4f, c[1], c[2]};
    const uint64_t path[2] = {world->cell(3, 3), world->cell(4, 3)};
    crowd->setAgentPath(a, c.data(), goal, path, 2, false);
    RunJob(&UpdateSteeringJob, 0.1f);
    EXPECT_EQ(Live(a).desiredSpeed, 3.5f) << "2.4 left";
    dtVcopy(Live(a).position, c.data());
    // The cells are 2 wide, so this lands in the second cell of the path with 2.4 - 1.6 = 0.8
    // left, inside the stopping distance of 1.0.
    Live(a).position[0] += 1.6f;
    // The move phase runs first so that the corridor follows the position written by hand before
    // steering measures what is left.
    RunJob(&UpdateMoveJob, 0.1f);
    RunJob(&UpdateSteeringJob, 0.1f);
    EXPECT_NEAR(Live(a).remainingDistance, 0.8f, 1e-4f);
    EXPECT_EQ(Live(a).desiredSpeed, 0.0f);
}

TEST_F(CrowdUpdateTest, NoWallsWhenTheNextCornerIsTheEnd)
{
    Make(Floor(8, 8));
    const dtCrowdHandle a = AddAt(world->centre(0, 0).data());
    const float goal[3] = {world->centre(0, 0)[0] + 0.5f, 0.0f, world->centre(0, 0)[2]};
    const uint64_t path[2] = {world->cell(0, 0), world->cell(0, 0)};
    crowd->setAgentPath(a, world->centre(0, 0).data(), goal, path, 1, false);
    // Declares the next corner to be the end of the path, the condition under which the proximity
    // phase is expected to drop its walls.
    Live(a).cornerCount = 1;
    Live(a).cornerFlags[0] = kStraightPathEnd;
    // A wall is planted so that a count of 0 afterwards proves the job cleared it. The temporary
    // vector lives until the end of the statement, long enough for the call.
    Live(a).boundary.addSegment(0.1f, std::vector<float>{0, 0, 0, 1, 0, 0}.data());
    RunJob(&UpdateProximityJob, 0.1f);
    EXPECT_EQ(Live(a).boundary.getSegmentCount(), 0);
}

TEST_F(CrowdUpdateTest, NeighboursAreTheNearestEightOfAtMostSixtyFourIds)
{
    Make(Floor(8, 8), 80);
    const auto c = world->centre(4, 4);
    std::vector<dtCrowdHandle> h;
    dtCrowdAgentParams p = Params(0.05f);
    for (int i = 0; i < 70; ++i)
    {
        const float a = float(i) * 0.7f;
        // The agents form a spiral with radii from 0.2 to 0.2 + 0.03 x 69 = 2.27, close enough
        // together that each has far more candidates than the eight it can keep.
        const float r = 0.2f + 0.03f * float(i);
        const float pos[3] = {c[0] + r * std::cos(a), c[1], c[2] + r * std::sin(a)};
        h.push_back(AddAt(pos, p));
    }
    // A zero step runs all phases, including the neighbour search, without letting time pass.
    crowd->update(0.0f, nullptr, 0);
    for (dtCrowdHandle a : h)
    {
        EXPECT_EQ(Live(a).neighbourCount, 8);
        // The list must be in ascending order; equal values are allowed.
        for (int k = 1; k < 8; ++k)
            EXPECT_LE(Live(a).neighbours[k - 1].time, Live(a).neighbours[k].time);
    }
}

TEST_F(CrowdUpdateTest, LinkTraversalTiming)
{
    Make(Floor(8, 8));
    const auto s = world->centre(0, 3), e = world->centre(5, 3);
    ASSERT_FLOAT_EQ(e[0] - s[0], 10.0f);
    const uint64_t link = world->mesh.mesh->addOffMeshConnection(CrowdTestWorld::Connection(s.data(), e.data()));
    ASSERT_NE(link, 0u);
    dtCrowdAgentParams p = Params();
    p.maxSpeed = 2.0f;
    float stand[3] = {s[0], s[1], s[2] - 1.0f};
    const dtCrowdHandle a = AddAt(stand, p);
    // Filled by hand to put the agent in mid-traversal without going through the entry check. The
    // link reference and the agent's state have to agree for the traversal to run.
    dtCrowdAgentLinkAnimation& anim = crowd->getLinkAnimations()[a];
    dtVcopy(anim.initialPosition, stand);
    dtVcopy(anim.startPosition, s.data());
    dtVcopy(anim.endPosition, e.data());
    anim.linkRef = link;
    anim.t = 0.0f;
    anim.tMax = 10.0f;
    Live(a).state = AgentStateOffMeshLink;
    crowd->UpdateActiveAgentIDs();
    // t grows by 4 a second: 0.25 s brings it to 1.0 of the 1.125 approach.
    crowd->UpdateOffMeshLinks(0.25f);
    EXPECT_FLOAT_EQ(anim.t, 1.0f);
    EXPECT_NEAR(Live(a).position[2], stand[2] + 1.0f / 1.125f, 1e-5f);
    EXPECT_NEAR(Live(a).velocity[2], 2.0f, 1e-5f) << "heading to the link's start";
    crowd->UpdateOffMeshLinks(0.25f); // t = 2
    // After the approach the agent is interpolated along the link over the rest of the time: (2 -
    // 1.125) / (10 - 1.125) is about 0.099, or 0.99 of the link's 10 units.
    EXPECT_NEAR(Live(a).position[0], s[0] + 10.0f * (2.0f - 1.125f) / (10.0f - 1.125f), 1e-4f);
    EXPECT_NEAR(Live(a).velocity[0], 2.0f, 1e-5f);
    int frames = 2;
    while (anim.linkRef != 0 && frames < 100)
    {
        crowd->UpdateOffMeshLinks(0.25f);
        ++frames;
    }
    // Each call adds 0.25 x 4 = 1 to t, so the tenth reaches tMax. Completion clears the link
    // reference, which ends the loop, and releases the link for others.
    EXPECT_EQ(frames, 10) << "t reaches 10 after 2.5 s";
    EXPECT_EQ(Live(a).state, AgentStateWalking);
    EXPECT_FALSE(crowd->IsRefOccupied(link));
}

TEST_F(CrowdUpdateTest, SecondAgentWaitsForAnOccupiedLink)
{
    Make(Floor(8, 8));
    const auto s = world->centre(0, 3), e = world->centre(5, 3);
    const uint64_t link = world->mesh.mesh->addOffMeshConnection(CrowdTestWorld::Connection(s.data(), e.data()));
    ASSERT_NE(link, 0u);
    const dtCrowdHandle first = AddAt(s.data());
    dtCrowdAgentLinkAnimation& anim = crowd->getLinkAnimations()[first];
    dtVcopy(anim.initialPosition, s.data());
    dtVcopy(anim.startPosition, s.data());
    dtVcopy(anim.endPosition, e.data());
    anim.linkRef = link;
    anim.tMax = 10.0f;
    Live(first).state = AgentStateOffMeshLink;

    const float near[3] = {s[0], s[1], s[2] + 0.8f};
    const dtCrowdHandle second = AddAt(near);
    const uint64_t path[3] = {world->cell(0, 3), link, world->cell(5, 3)};
    crowd->setAgentPath(second, near, e.data(), path, 3, false);
    ASSERT_EQ(Live(second).corridor.getPathCount(), 3);
    // Plays the part of steering by presenting the link as the agent's next corner, so the link
    // phase can be tested alone. It is called again before the second attempt because the steering
    // job has run in between.
    auto cornerAtLink = [&]
    {
        Live(second).cornerCount = 1;
        Live(second).cornerFlags[0] = kStraightPathOffMeshConnection;
        Live(second).cornerPolys[0] = link;
        dtVcopy(Live(second).cornerVerts, s.data());
    };
    cornerAtLink();
    crowd->UpdateActiveAgentIDs();
    ASSERT_TRUE(crowd->IsRefOccupied(link));
    crowd->UpdateOffMeshLinks(0.1f);
    EXPECT_EQ(Live(second).state, AgentStateWaitingForLink);
    RunJob(&UpdateSteeringJob, 0.1f);
    EXPECT_EQ(Live(second).desiredSpeed, 0.0f) << "waits in place";

    // Ends the first agent's traversal, which frees the link. Nothing tells the waiting agent; it
    // has to find out in its next link phase.
    crowd->completeOffMeshLink(first, true);
    cornerAtLink();
    crowd->UpdateActiveAgentIDs();
    crowd->UpdateOffMeshLinks(0.1f);
    EXPECT_EQ(Live(second).state, AgentStateOffMeshLink) << "enters in the first frame the link is free";
    EXPECT_TRUE(crowd->IsRefOccupied(link));
    EXPECT_EQ(crowd->getLinkAnimations()[second].linkRef, link);
    // The duration value comes from the 10 units between the link's ends; the 0.8 the agent still
    // stands away from the start does not add to it.
    EXPECT_NEAR(crowd->getLinkAnimations()[second].tMax, 10.0f, 1e-4f);
}

TEST_F(CrowdUpdateTest, StoppedAgentStaysOnItsLink)
{
    Make(Floor(8, 8));
    const auto s = world->centre(0, 3), e = world->centre(5, 3);
    const uint64_t link = world->mesh.mesh->addOffMeshConnection(CrowdTestWorld::Connection(s.data(), e.data()));
    const dtCrowdHandle a = AddAt(s.data());
    dtCrowdAgentLinkAnimation& anim = crowd->getLinkAnimations()[a];
    dtVcopy(anim.initialPosition, s.data());
    dtVcopy(anim.startPosition, s.data());
    dtVcopy(anim.endPosition, e.data());
    anim.linkRef = link;
    anim.tMax = 10.0f;
    anim.t = 5.0f;
    Live(a).state = AgentStateOffMeshLink;
    float held[3];
    dtVcopy(held, Live(a).position);
    crowd->stopExplicit(a, true);
    for (int i = 0; i < 5; ++i)
        crowd->update(0.1f, nullptr, 0);
    // Five frames of 0.1 s would otherwise have moved t on by 2. The position is compared exactly,
    // so even placing the agent where t = 5 belongs, halfway along the link, would fail.
    EXPECT_EQ(anim.t, 5.0f);
    EXPECT_EQ(Live(a).position[0], held[0]);
    EXPECT_EQ(Live(a).state, AgentStateOffMeshLink);
}

// ---- whole frames ----

// A floor with a wall down the middle and one door; agents walk from the left half to the
// right.
navmeshtiles::TileDescription Corridor()
{
    std::vector<std::pair<int, int>> holes;
    // Column 4 loses rows 0 to 6, which leaves the cell (4, 7) as the only way through.
    for (int z = 0; z < 7; ++z)
        holes.push_back({4, z});
    return Floor(8, 8, holes);
}

TEST_F(CrowdUpdateTest, AgentsReachTheirDestinationsThroughTheDoor)
{
    Make(Corridor(), 16);
    const int n = 8;
    std::vector<dtCrowdHandle> h;
    std::vector<std::vector<float>> goals;
    for (int i = 0; i < n; ++i)
    {
        // Starts fill columns 0 to 3 in rows 1 and 3, goals columns 5 to 7 in rows 1, 3 and 5. No
        // two agents share a start or a goal, so all can arrive.
        h.push_back(AddAt(world->centre(i % 4, i / 4 * 2 + 1).data(), Params(0.4f)));
        goals.push_back(world->centre(5 + i % 3, i / 3 * 2 + 1));
        ASSERT_TRUE(crowd->requestMoveTarget(h.back(), goals.back().data()));
    }
    // 1200 frames of 0.05 s are 60 simulated seconds. The mesh check runs in every frame, so a
    // failure names the first frame in which an agent left the floor.
    for (int frame = 0; frame < 1200; ++frame)
    {
        crowd->update(0.05f, nullptr, 0);
        for (dtCrowdHandle a : h)
        {
            uint64_t ref = 0;
            float nearest[3];
            // Almost no reach sideways but plenty in height, so a polygon is found only if the
            // agent is really above or below it.
            const float ext[3] = {0.01f, 2.0f, 0.01f};
            world->query->findNearestPoly(Live(a).position, ext, crowd->getAgentFilter(a), &ref, nearest);
            ASSERT_NE(ref, 0u) << "agent " << a << " off the mesh in frame " << frame;
        }
    }
    for (int i = 0; i < n; ++i)
        EXPECT_LT(std::sqrt(dtVdist2DSqr(Live(h[size_t(i)]).position, goals[size_t(i)].data())), 0.5f) << i;
    // Two radii of 0.4 touch at 0.8; the factor 0.9 allows a tenth of overlap, down to 0.72, at
    // the end of the run.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            EXPECT_GT(std::sqrt(dtVdist2DSqr(Live(h[size_t(i)]).position, Live(h[size_t(j)]).position)), 0.8f * 0.9f)
                << i << " " << j;
}

std::vector<float> RunDeterminism(int workers)
{
    // Declared first and so destroyed last: the job system outlives the crowd and the world that
    // use it.
    Workers jobs(workers);
    World world(Floor(16, 16));
    dtCrowd crowd;
    // EXPECT is used throughout because ASSERT needs a function returning void, and this one
    // returns the positions.
    EXPECT_EQ(crowd.init(256), kNavSuccess);
    EXPECT_TRUE(crowd.setNavMesh(world.mesh.mesh, nullptr, 1.0f, 4096));
    const auto s = world.centre(1, 8), e = world.centre(14, 8);
    dtOffMeshConnectionParams link = CrowdTestWorld::Connection(s.data(), e.data());
    world.mesh.mesh->addOffMeshConnection(link);
    const float ext[3] = {0.5f, 1.0f, 0.5f}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
    for (int i = 0; i < 4; ++i)
    {
        dtCrowdHandle o = crowd.AddObstacle();
        const float pos[3] = {3.0f + 3.0f * float(i), 0.0f, 4.0f + 2.0f * float(i)}, vel[3] = {0, 0, 0};
        crowd.SetObstaclePositionAndVelocity(o, pos, vel);
        if (i % 2 == 0)
            crowd.SetObstacleBox(o, ext, x, y, z);
        else
            crowd.SetObstacleCylinder(o, ext, x, y, z);
    }
    // The fixed seed gives each run the same starts and goals, so the number of workers is the
    // only difference between them.
    std::mt19937 random(7);
    // Keeps points at least 0.3 from the edges of the 16-unit floor, more than the agents' radius
    // of 0.25.
    std::uniform_real_distribution<float> u(0.3f, 15.7f);
    std::vector<dtCrowdHandle> handles;
    const dtCrowdAgentParams p = Params(0.25f);
    for (int i = 0; i < 200; ++i)
    {
        // Braced initialisers are evaluated from left to right, so x is drawn before z in every
        // run.
        const float pos[3] = {u(random), 0.0f, u(random)};
        dtCrowdHandle h = -1;
        EXPECT_TRUE(crowd.addAgent(h, pos, &p));
        const float goal[3] = {u(random), 0.0f, u(random)};
        crowd.requestMoveTarget(h, goal);
        handles.push_back(h);
    }
    crowd.pathfindingIterationsPerFrame = 2000;
    // 120 frames: the paths are delivered, agents meet at the obstacles, the link and each
    // other; more frames only repeat that under the sanitizers' cost.
    for (int frame = 0; frame < 120; ++frame)
        crowd.update(0.05f, nullptr, 0);
    std::vector<float> out;
    // Handle order is the order of insertion, so the same index means the same agent in every
    // result; 200 agents with three coordinates make 600 floats.
    for (dtCrowdHandle h : handles)
        out.insert(out.end(), crowd.getAgent(h)->position, crowd.getAgent(h)->position + 3);
    crowd.purge();
    return out;
}

// Shares the base fixture but not the world and crowd members, since each run builds its own.
class CrowdUpdateDeterminism : public NavMeshAllocFixture
{
};

TEST_F(CrowdUpdateDeterminism, SameFramesOnZeroOneAndThreeWorkers)
{
    const std::vector<float> zero = RunDeterminism(0);
    const std::vector<float> one = RunDeterminism(1);
    const std::vector<float> three = RunDeterminism(3);
    ASSERT_EQ(zero.size(), 600u);
    // A bytewise comparison leaves no tolerance: a result that depended on how agents were split
    // among threads, even in the last bit, would fail.
    EXPECT_EQ(std::memcmp(zero.data(), one.data(), zero.size() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(zero.data(), three.data(), zero.size() * sizeof(float)), 0);
    // The agents did move.
    float moved = 0.0f;
    for (float v : zero)
        moved += std::fabs(v);
    EXPECT_GT(moved, 0.0f);
}
} // namespace CrowdUpdateTests

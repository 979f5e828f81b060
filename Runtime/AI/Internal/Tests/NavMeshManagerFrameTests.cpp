/*
 * Runs the manager's frame with live agents, obstacles and links, and checks what the frame does
 * to each. Components register themselves when they are created or enabled, a loaded mesh brings
 * the crowd and carving, and the player loop callbacks are called by hand in place of the engine's
 * loop. Agents are written back in AIUpdate, partly in jobs and partly on the main thread, while
 * obstacles enter the crowd in AIUpdatePostScript. Tests that need time to pass call StartClock
 * first.
 */
#include "Runtime/AI/Internal/Components/NavMeshAgent.h"
#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"
#include "Runtime/AI/Internal/Components/OffMeshLink.h"
#include "Runtime/AI/Internal/Crowd/Crowd.h"
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/Obstacles/NavMeshCarving.h"
#include "Runtime/AI/Internal/Tests/NavMeshManagerFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace NavMeshManagerFrameTests
{
namespace
{
using NavMeshManagerTesting::NavMeshManagerTest;
using NavMeshManagerTesting::StartClock;
using ObjectModelTesting::Get;
using ObjectModelTesting::MakeGameObject;

// Compared with the logged text letter for letter, so it has to stay exactly as the manager spells
// it.
const char* const kBothWarning =
    "NavMeshAgent and NavMeshObstacle components are active at the same time. This can lead to errorneous behavior.";

navmeshtiles::TileDescription Floor()
{
    navmeshtiles::TileDescription d;
    d.gridX = d.gridZ = 4;
    return d;
}

// The agents register as they are made, so their order here is also their order in the manager
// when none were there before. Names start again at "agent 0" on each call.
std::vector<NavMeshAgent*> MakeAgents(int count)
{
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < count; ++i)
        agents.push_back(&Get<NavMeshAgent>(MakeGameObject(("agent " + std::to_string(i)).c_str(), "NavMeshAgent")));
    return agents;
}
} // namespace

TEST_F(NavMeshManagerTest, ComponentsRegisterWhileEnabledAndKeepTheirIndices)
{
    std::vector<NavMeshAgent*> agents = MakeAgents(3);
    ASSERT_EQ(Manager().GetAgents().size(), 3u);
    EXPECT_EQ(agents[2]->GetManagerHandle(), 2);
    // Removal fills the hole with the last entry: with agents 0, 1, 2 registered, taking out 0
    // moves agent 2 to index 0 and leaves agent 1 where it was. Agent 2's own handle has to be
    // updated along with the array. An agent that is enabled again goes to the end, here index 2,
    // not back to its old place.
    agents[0]->SetEnabled(false);
    EXPECT_EQ(agents[0]->GetManagerHandle(), -1);
    ASSERT_EQ(Manager().GetAgents().size(), 2u);
    EXPECT_EQ(Manager().GetAgents()[0], agents[2]) << "the last moves into the hole";
    EXPECT_EQ(agents[2]->GetManagerHandle(), 0);
    agents[0]->SetEnabled(true);
    EXPECT_EQ(agents[0]->GetManagerHandle(), 2);

    auto& link = Get<OffMeshLink>(MakeGameObject("link", "OffMeshLink"));
    auto& obstacle = Get<NavMeshObstacle>(MakeGameObject("obstacle", "NavMeshObstacle"));
    // Each kind of component counts its own indices, so both get 0 although three agents are
    // registered.
    EXPECT_EQ(link.GetManagerHandle(), 0);
    EXPECT_EQ(obstacle.GetManagerHandle(), 0);
    // -1 stands for no entry in carving or the crowd; no mesh has been loaded yet, so there is
    // neither to enter.
    EXPECT_EQ(Manager().GetObstacles()[0].carveHandle, -1);
    EXPECT_EQ(Manager().GetObstacles()[0].crowdHandle, -1);
}

TEST_F(NavMeshManagerTest, AnAgentAndAnObstacleOnOneObjectWarnAtTheSecondRegistration)
{
    // Whichever component comes first is silent, and the second one triggers the warning. It is a
    // warning only: both still get a valid handle.
    for (bool agentFirst : {true, false})
    {
        CapturedLog log;
        Orvane::GameObject& go = MakeGameObject("both", agentFirst ? "NavMeshAgent" : "NavMeshObstacle");
        EXPECT_EQ(log.Count(kBothWarning), 0u);
        AddComponents(go, agentFirst ? "NavMeshObstacle" : "NavMeshAgent", nullptr);
        EXPECT_EQ(log.Count(kBothWarning), 1u) << agentFirst;
        EXPECT_GE(Get<NavMeshAgent>(go).GetManagerHandle(), 0);
        EXPECT_GE(Get<NavMeshObstacle>(go).GetManagerHandle(), 0);
    }
}

TEST(NavMeshManagerSplitTest, WriteBackJobsTakeAboutTenAgentsEachAndAtMostSixteen)
{
    struct Case
    {
        int agents;
        std::vector<int> counts;
    };
    // The rows fit agents / 10 + 1 jobs, with the boundaries rounded down. For 25 agents that is 3
    // jobs with boundaries 0, 8, 16 and 25, hence 8, 8, 9. For 31 it is 4 jobs with boundaries 0,
    // 7, 15, 23 and 31.
    const Case cases[] = {
        {1, {1}}, {9, {9}}, {10, {5, 5}}, {25, {8, 8, 9}}, {31, {7, 8, 8, 8}},
    };
    for (const Case& c : cases)
    {
        int counts[NavMeshManager::kMaxWriteBackJobs];
        const int jobs = NavMeshManager::SplitWriteBackJobs(c.agents, counts);
        // The array has room for the largest number of jobs, and just the first entries, as many
        // as the call returns, are compared.
        EXPECT_EQ(std::vector<int>(counts, counts + jobs), c.counts) << c.agents;
    }
    int counts[NavMeshManager::kMaxWriteBackJobs];
    // 200 agents would ask for 21 jobs and are held to 16, which is 12.5 agents a job: the first
    // boundary is 12, and the last job runs from 187 to 200, which is 13. The sum shows that
    // rounding loses nobody.
    ASSERT_EQ(NavMeshManager::SplitWriteBackJobs(200, counts), 16);
    EXPECT_EQ(std::accumulate(counts, counts + 16, 0), 200);
    EXPECT_EQ(counts[0], 12);
    EXPECT_EQ(counts[15], 13);
}

TEST_F(NavMeshManagerTest, WriteBackOnWorkerThreadsReachesEveryAgentOnceWithAnyWorkerCount)
{
    StartClock();
    ASSERT_GT(GetTimeManager().GetDeltaTime(), 0.0f);
    ASSERT_NE(Manager().LoadData(&MakeData("floor", {Floor()})), 0);
    std::vector<NavMeshAgent*> agents = MakeAgents(200);
    // An agent below another agent: written on the main thread after the jobs.
    Transform& parent = agents[5]->GetGameObject().GetComponentTransform();
    agents[6]->GetGameObject().GetComponentTransform().SetParent(&parent, Transform::kLocalPositionStays);
    int round = 0;
    // The split must not depend on the number of workers, so the same frame is run with no job
    // system made here, then with one worker and with three.
    for (int workers : {0, 1, 3})
    {
        if (workers > 0)
            CreateJobSystem(workers);
        gPlayerLoopCallbacks.AIUpdate();
        ++round;
        if (workers > 0)
            DestroyJobSystem();
        EXPECT_EQ(Manager().GetLastWriteBackJobs().size(), 16u) << workers;
        EXPECT_EQ(Manager().GetLastMainThreadWriteBacks(), 1) << workers;
        const dynamic_array<int>& jobs = Manager().GetLastWriteBackJobs();
        // 199 agents in jobs and the one child on the main thread make up the 200.
        EXPECT_EQ(std::accumulate(jobs.begin(), jobs.end(), 0), 199) << workers;
        for (NavMeshAgent* agent : agents)
            ASSERT_EQ(agent->GetWriteBackCount(), round) << workers;
    }
    EXPECT_EQ(Manager().GetCrowd()->getUpdateCount(), 3);
}

TEST_F(NavMeshManagerTest, NoWriteBackWithoutAMeshTimeOrAgents)
{
    // Agents and a clock are both there for the first update, so the missing mesh is the one thing
    // that can hold the write-back off. The second update shows that it happens once the mesh is
    // loaded.
    std::vector<NavMeshAgent*> agents = MakeAgents(2);
    StartClock();
    gPlayerLoopCallbacks.AIUpdate(); // no mesh
    EXPECT_EQ(agents[0]->GetWriteBackCount(), 0);
    ASSERT_NE(Manager().LoadData(&MakeData("floor", {Floor()})), 0);
    gPlayerLoopCallbacks.AIUpdate();
    EXPECT_EQ(agents[0]->GetWriteBackCount(), 1);
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    gPlayerLoopCallbacks.AIUpdate(); // no clock: no time passed
    EXPECT_EQ(agents[0]->GetWriteBackCount(), 1);
}

TEST_F(NavMeshManagerTest, AnAgentOnALinkFollowsItsConnectionWhenTheLinkIsMadeAgain)
{
    StartClock();
    ASSERT_NE(Manager().LoadData(&MakeData("floor", {Floor()})), 0);
    OffMeshLink& link = NavMeshManagerTesting::MakeLink("link", Vector3f(1, 0, 1), Vector3f(5, 0, 5));
    // The vectors are temporaries, but the references are to the agents they point to, which live
    // on in the object model.
    NavMeshAgent& onLink = *MakeAgents(2)[0];
    NavMeshAgent& other = *MakeAgents(1)[0];
    // Stopped agents hold the connection they are handed: the crowd does not move them along it.
    onLink.Stop();
    other.Stop();
    gPlayerLoopCallbacks.AIUpdate();
    const uint64_t first = link.GetConnectionRef();
    ASSERT_NE(first, 0u);
    // The agent is put on the link by hand, without having to walk there.
    onLink.SetInternalAnimationPolyRef(first);
    // Unmoved in play mode: the same connection stays.
    gPlayerLoopCallbacks.AIUpdate();
    EXPECT_EQ(link.GetConnectionRef(), first);
    // Moved: a new connection, and the agent in the middle of the link goes on along it.
    link.SetAutoUpdatePositions(true);
    link.GetEndTransform()->SetPosition(Vector3f(6, 0, 5));
    const uint64_t stray = Manager().AddOffMeshConnection(Vector3f(2, 0, 2), Vector3f(3, 0, 3), 0, true, 0);
    other.SetInternalAnimationPolyRef(stray);
    gPlayerLoopCallbacks.AIUpdate();
    // The old connection is gone from the mesh, so an agent that still held the first ref would
    // point at nothing. The manager has to hand it the new ref in the same update.
    const uint64_t second = link.GetConnectionRef();
    EXPECT_NE(second, first);
    EXPECT_EQ(onLink.GetInternalAnimationPolyRef(), second);
    EXPECT_EQ(Manager().GetInternalNavMesh()->getOffMeshConnection(first), nullptr);
    // A connection no link component made (user id 0) is left alone.
    EXPECT_EQ(other.GetInternalAnimationPolyRef(), stray);
}

TEST_F(NavMeshManagerTest, TheCrowdAndCarvingComeWithTheFirstMeshAndOutliveIt)
{
    // Made before any mesh is loaded, so that it also sees the clean-up with which the first load
    // begins.
    auto& obstacle = Get<NavMeshObstacle>(MakeGameObject("obstacle", "NavMeshObstacle"));
    // The first load starts with a clean-up, which restores the defaults.
    Manager().SetAvoidancePredictionTime(4.0f);
    ASSERT_NE(Manager().LoadData(&MakeData("floor", {Floor()})), 0);
    dtCrowd* crowd = Manager().GetCrowd();
    ASSERT_NE(crowd, nullptr);
    ASSERT_NE(Manager().GetCarving(), nullptr);
    EXPECT_EQ(crowd->avoidancePredictionTime, 2.0f);
    // From here on the crowd exists, so the setters have to pass their values on to it as well as
    // store them.
    Manager().SetAvoidancePredictionTime(4.0f);
    Manager().SetPathfindingIterationsPerFrame(7);
    EXPECT_EQ(crowd->avoidancePredictionTime, 4.0f);
    EXPECT_EQ(crowd->pathfindingIterationsPerFrame, 7);
    EXPECT_EQ(crowd->getNavMesh(), Manager().GetInternalNavMesh());
    EXPECT_EQ(obstacle.GetInitializeCount(), 1);
    // One row for each parameter set in the crowd, in the order divisions, rings, depth. Agents
    // pick a set by its index, so the order of the rows matters.
    const uint8_t expected[5][3] = {{7, 3, 3}, {5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int i = 0; i < 5; ++i)
    {
        const dtObstacleAvoidanceParams& p = crowd->getObstacleAvoidanceParams(i);
        EXPECT_EQ(p.adaptiveDivisions, expected[i][0]) << i;
        EXPECT_EQ(p.adaptiveRings, expected[i][1]) << i;
        EXPECT_EQ(p.adaptiveDepth, expected[i][2]) << i;
    }
    // A moving obstacle is avoided by the crowd, after the scripts' update.
    gPlayerLoopCallbacks.AIUpdatePostScript();
    EXPECT_NE(Manager().GetObstacles()[0].crowdHandle, -1);
    EXPECT_EQ(crowd->getObstacleCount(), 1);
    // Area costs reach the crowd's filters.
    m_Areas->SetAreaCost(6, 2.5f);
    EXPECT_EQ(crowd->GetFilterCost(6), 2.5f);
    EXPECT_TRUE(Manager().GetCarving()->IsLayerDirty(1));

    // Layer 1 is the last one, so the mesh goes and the manager's settings return to 2 and 100.
    // The crowd object itself stays, which keeps the pointer taken above usable.
    Manager().UnloadData(1);
    EXPECT_EQ(Manager().GetInternalNavMesh(), nullptr);
    EXPECT_EQ(obstacle.GetCleanupCount(), 2) << "the first load's clean-up and the last unload's";
    EXPECT_EQ(Manager().GetCrowd(), crowd) << "the crowd survives the mesh";
    EXPECT_EQ(Manager().GetAvoidancePredictionTime(), 2.0f);
    EXPECT_EQ(Manager().GetPathfindingIterationsPerFrame(), 100);
    // An obstacle can be disabled when the mesh is already gone, and it still has to be taken out
    // of the crowd that remained.
    obstacle.SetEnabled(false);
    EXPECT_EQ(crowd->getObstacleCount(), 0);
    EXPECT_TRUE(Manager().GetObstacles().empty());
}
} // namespace NavMeshManagerFrameTests

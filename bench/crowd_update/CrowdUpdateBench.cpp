// One dtCrowd::update of 1,000 agents walking across an open 64 x 64 floor, run with no job
// workers (one job on the main thread) beside the same frame with one worker (the frame splits
// into 8 jobs over the two threads). The measured frames follow one another, the agents walking on
// toward their goals after 30 frames that deliver their paths.
//
// The same frame's phases in one job with the two copies of the agents that steering and
// avoidance read, beside the same phases reading a copy taken once before the run (no copy per
// frame): the cost of the copies.
//
// The navigation manager's frame over 1,000 agent components (the crowd's update and the
// write-back of every transform) with no worker and with one; and the write-back alone (position
// with the base offset and the turning yaw of every agent) beside a plain loop of
// SetPositionWithoutNotification on the same transforms, after each of a walking crowd's frames
// (and, reported, of one crowd state written again). Its own main(): the navigation classes
// register before the object model is built.
#include "Runtime/AI/Internal/Components/NavMeshAgent.h"
#include "Runtime/AI/Internal/Crowd/Crowd.h"
#include "Runtime/AI/Internal/Crowd/CrowdUpdate.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshAlloc.h"
#include "Runtime/AI/Internal/NavMesh/Tests/NavMeshTestWorld.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "bench/common/BenchSmoke.h"
#include "bench/common/NavigationBenchMain.h"
#include "tools/navmesh-tiles/AssetBuilder.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
// A smoke run walks a small crowd for a couple of frames: the same paths, a 20th of the agents.
const int kAgents = BenchSmoke::Size(1000, 50);
const int kWarmUpFrames = BenchSmoke::Size(30, 2);
constexpr float kFloor = 64.0f;
constexpr float kStep = 1.0f / 30.0f;
// Where agents start and go: the whole floor, or in a smoke run a corner of it that holds its 50
// agents as close together as the 1,000 on the floor, so they still meet and steer round each other.
const float kSpawnEdge = BenchSmoke::IsSmokeRun() ? 15.0f : kFloor - 1.0f;

struct CrowdUpdateBenchWorld
{
    NavMeshTestWorld::TestMesh mesh{NavMeshTestWorld::Params(kFloor, 0.25f)};
    dtCrowd crowd;

    CrowdUpdateBenchWorld()
    {
        navmeshtiles::TileDescription d;
        d.gridX = 32;
        d.gridZ = 32;
        d.tileSize = kFloor;
        mesh.add(d);
        crowd.init(kAgents);
        crowd.setNavMesh(mesh.mesh, nullptr, 1.0f, 4096);
        crowd.pathfindingIterationsPerFrame = 1 << 20;
        std::mt19937 random(11);
        std::uniform_real_distribution<float> u(1.0f, kSpawnEdge);
        dtCrowdAgentParams p = {};
        p.radius = 0.3f;
        p.height = 2.0f;
        p.maxAcceleration = 8.0f;
        p.maxSpeed = 3.5f;
        p.walkableMask = 0xFFFFFFFFu;
        p.avoidanceImportance = 50;
        p.updateFlags = kObstacleAvoidance | kAutoBraking | kAutoRepath | kAutoTraverseOffMeshLink;
        p.obstacleAvoidanceType = 0;
        for (int i = 0; i < kAgents; ++i)
        {
            const float pos[3] = {u(random), 0.0f, u(random)};
            dtCrowdHandle h = -1;
            crowd.addAgent(h, pos, &p);
            const float goal[3] = {u(random), 0.0f, u(random)};
            crowd.requestMoveTarget(h, goal);
        }
        // Paths delivered and the agents under way before anything is measured.
        for (int i = 0; i < kWarmUpFrames; ++i)
            crowd.update(kStep, nullptr, 0);
    }
};

void RunCrowdFrames(benchmark::State& state, int workers)
{
    CreateJobSystem(workers);
    {
        auto world = std::make_unique<CrowdUpdateBenchWorld>();
        for (auto _ : state)
            world->crowd.update(kStep, nullptr, 0);
        state.counters["agents"] = kAgents;
    }
    DestroyJobSystem();
}

void BM_CrowdUpdate_NoWorkers(benchmark::State& state)
{
    RunCrowdFrames(state, 0);
}
BENCHMARK(BM_CrowdUpdate_NoWorkers)->Unit(benchmark::kMillisecond);

void BM_CrowdUpdate_OneWorker(benchmark::State& state)
{
    RunCrowdFrames(state, 1);
}
BENCHMARK(BM_CrowdUpdate_OneWorker)->Unit(benchmark::kMillisecond);

// ---- the copies steering and avoidance read ----

// dtCrowd::update's phases in one job, as the frame runs them; fresh: the two copies of the
// agents are taken where the frame takes them, else the jobs read the copy taken before the run.
void RunPhasesInOneJob(dtCrowd& crowd, bool fresh)
{
    crowd.UpdateActiveAgentIDs();
    crowd.UpdateActiveObstacleIDs();
    CrowdInfo info = {};
    info.slices[0].agents = crowd.getAgents();
    info.slices[0].linkAnimations = crowd.getLinkAnimations();
    info.slices[0].ids = const_cast<int*>(crowd.getActiveAgentIds());
    info.slices[0].count = crowd.getActiveAgentCount();
    for (int i = 0; i < kCrowdMaxJobs; ++i)
        info.queries[i] = GetStaticQuery(i);
    ReadonlyCrowdInfo& ro = info.readonlyInfo;
    ro.heightMeshQuery = crowd.getHeightMeshQuery();
    ro.avoidanceParams = crowd.getAvoidanceParamsArray();
    ro.proximityGrid = crowd.getProximityGrid();
    ro.agentFilters = crowd.getAgentFilters();
    ro.agents = crowd.getAgents();
    ro.obstacles = crowd.getObstacles();
    ro.activeAgentIds = crowd.getActiveAgentIds();
    ro.activeAgentCount = crowd.getActiveAgentCount();
    ro.activeObstacleCount = crowd.getActiveObstacleCount();
    ro.avoidancePredictionTime = crowd.avoidancePredictionTime;
    ro.snapshot = crowd.getSnapshot();
    info.crowd = &crowd;
    info.dt = kStep;
    UpdatePathJob(&info, 0);
    crowd.RequestRepaths();
    crowd.UpdateMoveRequest();
    crowd.UpdateTopologyOptimization(kStep);
    crowd.UpdateProximityGrid();
    UpdateProximityJob(&info, 0);
    if (fresh)
        crowd.TakeSnapshot();
    UpdateSteeringJob(&info, 0);
    if (fresh)
        crowd.TakeSnapshot();
    UpdateAvoidanceJob(&info, 0);
    crowd.ResolveCollisions();
    UpdateMoveJob(&info, 0);
    crowd.UpdateOffMeshLinks(kStep);
    UpdateVelocityJob(&info, 0);
}

void RunPhases(benchmark::State& state, bool fresh)
{
    CreateJobSystem(0);
    {
        auto world = std::make_unique<CrowdUpdateBenchWorld>();
        world->crowd.UpdateActiveAgentIDs();
        world->crowd.TakeSnapshot();
        for (auto _ : state)
            RunPhasesInOneJob(world->crowd, fresh);
        state.counters["agents"] = kAgents;
    }
    DestroyJobSystem();
}

void BM_CrowdPhases_CopiedEachFrame(benchmark::State& state)
{
    RunPhases(state, true);
}
BENCHMARK(BM_CrowdPhases_CopiedEachFrame)->Unit(benchmark::kMillisecond);

void BM_CrowdPhases_CopyTakenOnce(benchmark::State& state)
{
    RunPhases(state, false);
}
BENCHMARK(BM_CrowdPhases_CopyTakenOnce)->Unit(benchmark::kMillisecond);

// ---- the manager's frame and the write-back ----

NavMeshData& OpenFloor()
{
    static NavMeshData* data = []
    {
        navmeshtiles::AssetDescription d;
        d.tile.gridX = d.tile.gridZ = 8;
        d.tilesX = d.tilesZ = 4;
        auto* asset =
            static_cast<NavMeshData*>(Object::Produce(NavMeshData::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        navmeshtiles::FillNavMeshData(d, *asset);
        return asset;
    }();
    return *data;
}

// 1,000 agent components walking over the floor; made, loaded and under way for each row, and
// gone after it.
struct AgentBenchWorld
{
    std::vector<Orvane::GameObject*> objects;
    std::vector<NavMeshAgent*> agents;
    int layer = 0;

    AgentBenchWorld()
    {
        NavMeshManager& manager = GetNavMeshManager();
        layer = manager.LoadData(&OpenFloor());
        std::mt19937 random(11);
        std::uniform_real_distribution<float> u(1.0f, kSpawnEdge);
        for (int i = 0; i < kAgents; ++i)
        {
            Orvane::GameObject& go = CreateGameObject("agent", "Transform", nullptr);
            go.GetComponentTransform().SetPosition(Vector3f{u(random), 0.0f, u(random)});
            AddComponents(go, "NavMeshAgent", nullptr);
            auto* agent = go.QueryComponent<NavMeshAgent>();
            agent->SetRadius(0.3f);
            agent->SetBaseOffset(1.0f);
            agent->SetDestination(Vector3f{u(random), 0.0f, u(random)});
            objects.push_back(&go);
            agents.push_back(agent);
        }
        manager.GetCrowd()->pathfindingIterationsPerFrame = 1 << 20;
        for (int i = 0; i < kWarmUpFrames; ++i)
            manager.UpdateCrowdSystem();
    }
    ~AgentBenchWorld()
    {
        for (Orvane::GameObject* go : objects)
            DestroyObjectHighLevel(go, true);
        GetNavMeshManager().UnloadData(layer);
    }
    AgentBenchWorld(const AgentBenchWorld&) = delete;
    AgentBenchWorld& operator=(const AgentBenchWorld&) = delete;
};

void RunManagerFrames(benchmark::State& state, int workers)
{
    CreateJobSystem(workers);
    {
        AgentBenchWorld world;
        for (auto _ : state)
            GetNavMeshManager().UpdateCrowdSystem();
        state.counters["agents"] = kAgents;
    }
    DestroyJobSystem();
}

void BM_ManagerFrame_NoWorkers(benchmark::State& state)
{
    RunManagerFrames(state, 0);
}
BENCHMARK(BM_ManagerFrame_NoWorkers)->Unit(benchmark::kMillisecond);

void BM_ManagerFrame_OneWorker(benchmark::State& state)
{
    RunManagerFrames(state, 1);
}
BENCHMARK(BM_ManagerFrame_OneWorker)->Unit(benchmark::kMillisecond);

void BM_AgentWriteBack(benchmark::State& state)
{
    AgentBenchWorld world;
    std::vector<Transform*> transforms(world.agents.size());
    std::vector<int> masks(world.agents.size());
    NavMeshManager::UpdateTransformGetMessagesInfo info = {world.agents.data(), transforms.data(), masks.data(),
                                                           int(world.agents.size()), kStep};
    for (auto _ : state)
    {
        NavMeshManager::UpdateTransformsGetMessagesMultiThreaded(&info, 0);
        benchmark::DoNotOptimize(masks.data());
    }
    state.SetItemsProcessed(state.iterations() * kAgents);
}
BENCHMARK(BM_AgentWriteBack)->Unit(benchmark::kMicrosecond);

void BM_PlainSetPositionLoop(benchmark::State& state)
{
    AgentBenchWorld world;
    std::vector<Transform*> transforms;
    std::vector<Vector3f> pivots;
    for (NavMeshAgent* agent : world.agents)
    {
        transforms.push_back(&agent->GetGameObject().GetComponentTransform());
        pivots.push_back(agent->GetPosition());
    }
    for (auto _ : state)
    {
        for (size_t i = 0; i < transforms.size(); ++i)
            transforms[i]->SetPositionWithoutNotification(pivots[i]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kAgents);
}
BENCHMARK(BM_PlainSetPositionLoop)->Unit(benchmark::kMicrosecond);

// ---- the write-back after each crowd frame ----

// As the manager's frame runs it: the crowd steps before each write-back (untimed), so every
// write-back places the agents where the crowd has just moved them and turns the walking ones
// towards their new velocity. (The two rows above write one crowd state again and again: the yaws
// settle after a few rounds and stop changing, so no sine or cosine is taken, and everything the
// write-back reads stays in cache; in a walking crowd neither holds.)
const int kSteppedFrames = BenchSmoke::Size(150, 3);

template<class WriteBack>
void RunWriteBackAfterEachFrame(benchmark::State& state, WriteBack writeBack)
{
    dtCrowd* crowd = GetNavMeshManager().GetCrowd();
    for (auto _ : state)
    {
        state.PauseTiming();
        crowd->update(kStep, nullptr, 0);
        state.ResumeTiming();
        writeBack();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kAgents);
}

void BM_AgentWriteBack_AfterEachFrame(benchmark::State& state)
{
    AgentBenchWorld world;
    std::vector<Transform*> transforms(world.agents.size());
    std::vector<int> masks(world.agents.size());
    NavMeshManager::UpdateTransformGetMessagesInfo info = {world.agents.data(), transforms.data(), masks.data(),
                                                           int(world.agents.size()), kStep};
    RunWriteBackAfterEachFrame(state, [&] { NavMeshManager::UpdateTransformsGetMessagesMultiThreaded(&info, 0); });
}
BENCHMARK(BM_AgentWriteBack_AfterEachFrame)->Unit(benchmark::kMicrosecond)->Iterations(kSteppedFrames);

// The same transforms given the positions the crowd has just computed, lifted by the base offset
// (the pivot of an upright, unscaled agent), in a plain loop.
void BM_PlainSetPositionLoop_AfterEachFrame(benchmark::State& state)
{
    AgentBenchWorld world;
    const dtCrowd* crowd = GetNavMeshManager().GetCrowd();
    std::vector<Transform*> transforms;
    std::vector<const dtCrowdAgent*> crowdAgents;
    for (NavMeshAgent* agent : world.agents)
    {
        transforms.push_back(&agent->GetGameObject().GetComponentTransform());
        crowdAgents.push_back(crowd->getAgent(agent->GetCrowdHandle()));
    }
    const float offset = world.agents[0]->GetBaseOffset();
    RunWriteBackAfterEachFrame(state,
                               [&]
                               {
                                   for (size_t i = 0; i < transforms.size(); ++i)
                                   {
                                       const float* p = crowdAgents[i]->position;
                                       transforms[i]->SetPositionWithoutNotification(
                                           Vector3f(p[0], p[1] + offset, p[2]));
                                   }
                               });
}
BENCHMARK(BM_PlainSetPositionLoop_AfterEachFrame)->Unit(benchmark::kMicrosecond)->Iterations(kSteppedFrames);

// Every manager frame lasts one 30th of a second.
void StartSteadyClock()
{
    auto* time =
        static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    time->Reset();
    time->ResetTime(true);
    time->SetCaptureFramerate(30);
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    time->Update();
    time->Update();
}
} // namespace

int main(int argc, char** argv)
{
    return RunNavigationBenchmarks(argc, argv, &StartSteadyClock);
}

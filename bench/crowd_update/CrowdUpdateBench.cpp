// One dtCrowd::update of 1,000 agents walking across an open 64 x 64 floor, run with no job
// workers (one job on the main thread) beside the same frame with one worker (the frame splits
// into 8 jobs over the two threads). The measured frames follow one another, the agents walking on
// toward their goals after 30 frames that deliver their paths.
#include "Runtime/AI/Internal/Crowd/Crowd.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshAlloc.h"
#include "Runtime/AI/Internal/NavMesh/Tests/NavMeshTestWorld.h"
#include "Runtime/Jobs/JobSystem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace
{
void* CrowdUpdateBenchAlloc(int size)
{
    return std::aligned_alloc(16, (static_cast<size_t>(size) + 15) & ~static_cast<size_t>(15));
}
void* CrowdUpdateBenchRealloc(void* p, int size)
{
    return std::realloc(p, static_cast<size_t>(size));
}
void CrowdUpdateBenchFree(void* p)
{
    std::free(p);
}
struct CrowdUpdateBenchHooks
{
    CrowdUpdateBenchHooks()
    {
        dtAllocSetCustom(CrowdUpdateBenchAlloc, CrowdUpdateBenchFree, CrowdUpdateBenchAlloc, CrowdUpdateBenchFree,
                         CrowdUpdateBenchRealloc);
    }
};
const CrowdUpdateBenchHooks gCrowdUpdateBenchHooks;

constexpr int kAgents = 1000;
constexpr float kFloor = 64.0f;

struct CrowdUpdateBenchWorld
{
    NavMeshTestWorld::TestMesh mesh{NavMeshTestWorld::Params(kFloor, 0.25f)};
    dtCrowd crowd;
    std::vector<dtCrowdHandle> handles;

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
        std::uniform_real_distribution<float> u(1.0f, kFloor - 1.0f);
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
            handles.push_back(h);
        }
        // Paths delivered and the agents under way before anything is measured.
        for (int i = 0; i < 30; ++i)
            crowd.update(1.0f / 30.0f, nullptr, 0);
    }
};

void RunCrowdFrames(benchmark::State& state, int workers)
{
    CreateJobSystem(workers);
    {
        auto world = std::make_unique<CrowdUpdateBenchWorld>();
        for (auto _ : state)
            world->crowd.update(1.0f / 30.0f, nullptr, 0);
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
} // namespace

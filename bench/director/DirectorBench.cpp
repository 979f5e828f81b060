// 1,000 playable controllers, each playing a ten-node native graph (a root, three inputs, two
// inputs below each), as a frame of the director sees them:
// - the clock advance: the manager's tick jobs against the same Tick calls in a serial loop
//   and against as many empty jobs on the job system (the floor any job-based advance pays);
// - the preparation walk with its topology hash and multithreadable flag against a plain
//   recursive walk over the same trees calling the same PrepareFrame;
// - connection lists from the pool against new and delete of lists of the same capacity.
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableController.h"
#include "Runtime/Jobs/JobSystem.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kControllers = 1000;

struct Scene
{
    // Owns the playables. Roots and connections hold raw pointers to them, and the unique_ptr
    // keeps each address fixed while the vector grows.
    std::vector<std::unique_ptr<Playable>> nodes;
    std::vector<std::unique_ptr<PlayableController>> controllers;
    // Entry c is the graph of controllers[c]; the prepare rows depend on the matching index.
    std::vector<Playable*> roots;

    Scene()
    {
        // Other benchmarks in the process create and destroy a job system of their own, so one is
        // created here only if none exists.
        if (!JobQueueCreated())
            CreateJobSystem();
        for (int c = 0; c < kControllers; ++c)
        {
            // Called ten times per controller: one root, three middle nodes and six leaves.
            const auto node = [&]
            {
                nodes.push_back(std::make_unique<Playable>());
                return nodes.back().get();
            };
            Playable* root = node();
            for (int i = 0; i < 3; ++i)
            {
                Playable* mid = node();
                // The child comes first and the parent second. The weight is then set on input i,
                // so the connections must land on the root's inputs in loop order.
                Playable::Connect(mid, root, 0, -1);
                root->SetInputWeight(i, 0.5f);
                for (int j = 0; j < 2; ++j)
                    Playable::Connect(node(), mid, 0, -1);
            }
            auto controller = std::make_unique<PlayableController>();
            controller->SetTimeUpdateMode(DirectorUpdateMode::DeltaTime);
            controller->Play(); // no bindings: registered for the clock only
            roots.push_back(root);
            controllers.push_back(std::move(controller));
        }
    }
    ~Scene()
    {
        // The manager is global and refers to the controllers, so they are taken out here, before
        // the members are destroyed.
        for (auto& controller : controllers)
            GetDirectorManager().RemoveFromManager(controller.get());
    }
};

Scene& TheScene()
{
    // One scene serves all the rows that use it, so the controllers' clocks run on from one row to
    // the next.
    static Scene s_Scene;
    return s_Scene;
}

void BM_AdvanceTime_TickJobs(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state)
        GetDirectorManager().OnAdvanceTime();
    benchmark::DoNotOptimize(scene.controllers[0]->GetTime());
    state.SetItemsProcessed(state.iterations() * kControllers);
}
BENCHMARK(BM_AdvanceTime_TickJobs)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_AdvanceTime_SerialTickLoop(benchmark::State& state)
{
    Scene& scene = TheScene();
    // The step is looked up for each controller inside the timed loop, as part of the serial cost.
    for (auto _ : state)
        for (auto& controller : scene.controllers)
            controller->Tick(DirectorManager::StepForMode(controller->GetTimeUpdateMode()));
    benchmark::DoNotOptimize(scene.controllers[0]->GetTime());
    state.SetItemsProcessed(state.iterations() * kControllers);
}
BENCHMARK(BM_AdvanceTime_SerialTickLoop)->UseRealTime()->Unit(benchmark::kMicrosecond);

void EmptyJob(void*, unsigned) {}

void BM_AdvanceTime_EmptyJobs(benchmark::State& state)
{
    // Called for its side effect: building the scene makes sure that a job system exists.
    TheScene();
    for (auto _ : state)
    {
        JobFence fence;
        // One index per controller with no data and no combine step, so what remains is the cost
        // of scheduling, dispatching and waiting.
        ScheduleJobForEachInternal(fence, &EmptyJob, nullptr, kControllers, nullptr);
        CompleteFenceInternal(fence);
    }
    state.SetItemsProcessed(state.iterations() * kControllers);
}
BENCHMARK(BM_AdvanceTime_EmptyJobs)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_Prepare_WalkWithHash(benchmark::State& state)
{
    Scene& scene = TheScene();
    uint64_t sum = 0;
    for (auto _ : state)
        for (int c = 0; c < kControllers; ++c)
        {
            // Passed by reference and started at zero for each graph, so one controller's hash
            // does not run into the next. The sum keeps the results in use.
            uint64_t hash = 0;
            scene.controllers[static_cast<size_t>(c)]->PrepareFrame(scene.roots[static_cast<size_t>(c)], hash);
            sum += hash;
        }
    benchmark::DoNotOptimize(sum);
    // An item here is one of the ten nodes, whereas the clock rows count controllers.
    state.SetItemsProcessed(state.iterations() * kControllers * 10);
}
BENCHMARK(BM_Prepare_WalkWithHash)->Unit(benchmark::kMicrosecond);

// The baseline: the same visits, nothing else.
void PlainWalk(const FrameData& frameData, Playable* node, Playable* output, float weight)
{
    // A node of zero weight is not prepared, yet the walk still goes on to its inputs.
    if (weight > 0.0f)
        node->PrepareFrame(frameData, output);
    const ConnectionList& connections = node->GetConnections();
    // An input is followed if it has weight or is playing. Weights multiply on the way down: a
    // middle node is reached with 1.0 * 0.5 = 0.5, and below a zero weight everything arrives with
    // zero.
    for (const PortConnection& input : connections.m_Inputs)
        if (input.m_Node != nullptr && (input.m_Weight > 0.0f || input.m_Node->GetPlayState() == PlayState::Playing))
            PlainWalk(frameData, input.m_Node, node, input.m_Weight * weight);
}

void BM_Prepare_PlainRecursiveWalk(benchmark::State& state)
{
    Scene& scene = TheScene();
    // Each walk starts at the root with full weight and no output node.
    for (auto _ : state)
        for (int c = 0; c < kControllers; ++c)
            PlainWalk(scene.controllers[static_cast<size_t>(c)]->GetFrameData(), scene.roots[static_cast<size_t>(c)],
                      nullptr, 1.0f);
    benchmark::ClobberMemory();
    state.SetItemsProcessed(state.iterations() * kControllers * 10);
}
BENCHMARK(BM_Prepare_PlainRecursiveWalk)->Unit(benchmark::kMicrosecond);

void BM_Lists_Pool(benchmark::State& state)
{
    DirectorManager::ConnectionPool& pool = DirectorManager::GetConnectionPool();
    // One list per node of the scene, 10,000 in all.
    std::vector<ConnectionList*> lists(kControllers * 10);
    for (auto _ : state)
    {
        // All the lists are taken before any is given back, so the pool has to supply 10,000 at
        // once and cannot keep recycling a single one.
        for (ConnectionList*& list : lists)
            list = pool.Allocate(0);
        for (ConnectionList* list : lists)
            pool.Free(list);
        // Part of the timed loop, so the pool's upkeep counts towards its cost.
        pool.GrowEmptyBuckets();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lists.size()));
}
BENCHMARK(BM_Lists_Pool)->Unit(benchmark::kMicrosecond);

void BM_Lists_NewDelete(benchmark::State& state)
{
    std::vector<ConnectionList*> lists(kControllers * 10);
    for (auto _ : state)
    {
        for (ConnectionList*& list : lists)
        {
            list = new ConnectionList();
            // Reserving both directions puts the cost of their storage into each new list, to
            // match what the pool hands out.
            list->m_Inputs.reserve(4);
            list->m_Outputs.reserve(4);
        }
        // Deleting in a second pass mirrors the pool row, with all 10,000 lists alive at the same
        // time.
        for (ConnectionList* list : lists)
            delete list;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lists.size()));
}
BENCHMARK(BM_Lists_NewDelete)->Unit(benchmark::kMicrosecond);
} // namespace

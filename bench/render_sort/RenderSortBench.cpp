// Sorting a frame's forward passes: the render sort without workers and with four, against
// std::sort and tbb::parallel_sort (four threads) over the same records and comparison. Each
// iteration sorts a fresh copy of the same shuffled list.
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderSort.h"
#include "Runtime/Jobs/JobSystem.h"

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>
#include <tbb/parallel_sort.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
// Builds a repeatable list of passes that refer to objects by index, then times three sorts of it
// with the same RenderObjectSorter. The frame is made once for a pass count and shared by the
// rows, which copy its passes into their own vector and leave the frame unchanged. Job system and
// thread limit are set up before the timed loops.
constexpr int kWorkers = 4;

struct Frame
{
    std::vector<RenderObjectData> objects;
    std::vector<RenderPassData> passes;
};

// Looks the count up in a small cache and builds the frame only on a miss. The returned reference
// points into a vector, so it holds only until a call with a new count, whose emplace_back may
// move the elements.
const Frame& MakeFrame(int passCount)
{
    static std::vector<std::pair<int, Frame>> s_Frames;
    for (const auto& f : s_Frames)
        if (f.first == passCount)
            return f.second;
    Frame frame;
    std::mt19937 random(4242);
    // Two passes share an object. With 5 passes the indices are 0, 0, 1, 1, 2, which need 5 / 2 +
    // 1 = 3 objects; without the + 1 the last would be out of range.
    frame.objects.resize(static_cast<size_t>(passCount / 2 + 1));
    for (RenderObjectData& o : frame.objects)
    {
        // Two queues, three batch indices and four lightmap indices leave many objects equal in
        // these fields.
        o.renderQueue = static_cast<int16_t>(2000 + random() % 2);
        o.distance = -static_cast<float>(random() % 100000) * 0.01f;
        o.staticBatchIndex = static_cast<int32_t>(random() % 3);
        o.lightmapIndices.indices[0] = static_cast<uint16_t>(random() % 4);
    }
    frame.passes.resize(static_cast<size_t>(passCount));
    for (size_t i = 0; i < frame.passes.size(); ++i)
    {
        frame.passes[i].objectIndex = static_cast<int32_t>(i / 2);
        // Passes 6 and 7 both belong to object 3: pass 6 gets number 0 with both flags, pass 7
        // gets number 1 and no flags.
        frame.passes[i].data =
            static_cast<uint32_t>(i % 2) | ((i % 2) == 0 ? kRenderPassFirst | kRenderPassSeveral : 0u);
    }
    std::shuffle(frame.passes.begin(), frame.passes.end(), random);
    s_Frames.emplace_back(passCount, std::move(frame));
    return s_Frames.back().second;
}

void BM_RenderSort(benchmark::State& state)
{
    const bool workers = state.range(1) != 0;
    if (workers)
        CreateJobSystem(kWorkers);
    const Frame& frame = MakeFrame(static_cast<int>(state.range(0)));
    const RenderObjectSorter<true> less{frame.objects.data(), true};
    std::vector<RenderPassData> passes;
    for (auto _ : state)
    {
        // Restores the shuffled order, as otherwise later iterations would sort sorted data. The
        // copy is timed in the three rows alike.
        passes = frame.passes;
        JobFence fence;
        SortRecordsMT(fence, passes.data(), static_cast<int>(passes.size()), less);
        // The sort may still be running in jobs until the fence completes, so this comes before
        // the passes are read or overwritten.
        CompleteFenceInternal(fence);
        benchmark::DoNotOptimize(passes.data());
    }
    if (workers)
        DestroyJobSystem();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RenderSort)->ArgsProduct({{10000, 50000}, {0, 1}})->Unit(benchmark::kMicrosecond);

void BM_StdSort(benchmark::State& state)
{
    const Frame& frame = MakeFrame(static_cast<int>(state.range(0)));
    const RenderObjectSorter<true> less{frame.objects.data(), true};
    std::vector<RenderPassData> passes;
    for (auto _ : state)
    {
        passes = frame.passes;
        std::sort(passes.begin(), passes.end(), less);
        benchmark::DoNotOptimize(passes.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdSort)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

void BM_TbbParallelSort(benchmark::State& state)
{
    // The calling thread and four workers, as the render sort with workers uses.
    tbb::global_control threads(tbb::global_control::max_allowed_parallelism, kWorkers + 1);
    const Frame& frame = MakeFrame(static_cast<int>(state.range(0)));
    const RenderObjectSorter<true> less{frame.objects.data(), true};
    std::vector<RenderPassData> passes;
    for (auto _ : state)
    {
        passes = frame.passes;
        tbb::parallel_sort(passes.begin(), passes.end(), less);
        benchmark::DoNotOptimize(passes.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TbbParallelSort)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);
} // namespace

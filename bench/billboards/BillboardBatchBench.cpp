// 10,000 billboards of one asset a frame: the batch manager's job-built groups against the
// plain loop they parallelise, run in the same program on the same instances.
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Graphics/Billboard/SharedBillboardData.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Jobs/JobSystem.h"
#include "bench/common/CpuBufferGfxDevice.h"

#include <benchmark/benchmark.h>

#include <algorithm>

#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kBillboards = 10000;

struct BillboardScene
{
    CpuBufferGfxDevice device;
    SharedBillboardData* data = SharedBillboardData::Create();
    std::vector<BillboardBatchManager::BillboardInstance> instances;
    ChannelAssigns channels;

    BillboardScene()
    {
        data->width = data->height = 1.0f;
        data->vertices = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
        data->indices = {0, 1, 2, 0, 2, 3};
        data->imageTexCoords = {Vector4f(0, 0, 1, 1)};
        channels.Bind(0, 0);
        channels.Bind(3, 3);
        channels.Bind(4, 4);
        instances.resize(kBillboards);
        for (uint32_t i = 0; i < kBillboards; ++i)
        {
            instances[i].data = data;
            instances[i].position = Vector3f(float(i % 100), 0, float(i / 100));
            instances[i].width = instances[i].height = 1.0f;
        }
    }
};

BillboardScene& Scene()
{
    static BillboardScene s_Scene;
    return s_Scene;
}

void BM_EndBatchAndSubmit(benchmark::State& state)
{
    BillboardScene& scene = Scene();
    SetGfxDevice(&scene.device);
    DestroyJobSystem();
    CreateJobSystem(static_cast<int>(state.range(0)));
    BillboardBatchManager& manager = BillboardBatchManager::Get();
    for (auto _ : state)
    {
        manager.BeginBatch(kBillboards);
        for (const auto& instance : scene.instances)
            manager.AddBatchInstance(*scene.data, instance.position, 1, 1, 0, 0);
        manager.EndBatchAndSubmit(scene.channels);
        scene.device.GetDynamicVBO().SwapBuffers(DynamicVBO::NextFrame() & 0xFFFF);
    }
    DestroyJobSystem();
    CreateJobSystem();
    state.SetItemsProcessed(state.iterations() * kBillboards);
}
BENCHMARK(BM_EndBatchAndSubmit)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TransformBillboardsLoop(benchmark::State& state)
{
    // The same instances written by one thread into one buffer (three groups of the 16-bit cap).
    BillboardScene& scene = Scene();
    std::vector<BillboardVertex> vertices(size_t(kBillboards) * 4);
    std::vector<uint16_t> indices(size_t(kBillboards) * 6);
    const uint32_t cap = BillboardBatchManager::MaxGroupInstances(4);
    for (auto _ : state)
    {
        for (uint32_t start = 0; start < kBillboards; start += cap)
        {
            const uint32_t end = std::min(kBillboards, start + cap);
            BillboardBatchManager::TransformBillboards(vertices.data() + size_t(start) * 4,
                                                       indices.data() + size_t(start) * 6, *scene.data,
                                                       scene.instances.data(), start, end, start);
        }
        benchmark::DoNotOptimize(vertices.data());
    }
    state.SetItemsProcessed(state.iterations() * kBillboards);
}
BENCHMARK(BM_TransformBillboardsLoop)->Unit(benchmark::kMicrosecond);

void BM_MemcpyOutput(benchmark::State& state)
{
    const size_t bytes = size_t(kBillboards) * (4 * sizeof(BillboardVertex) + 6 * 2);
    std::vector<uint8_t> source(bytes, 1), target(bytes);
    for (auto _ : state)
    {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}
BENCHMARK(BM_MemcpyOutput)->Unit(benchmark::kMicrosecond);
} // namespace

// Many tiny jobs and one parallel-for over a large array, on the engine's job system and on
// TBB with the same thread count: the engine's workers plus the waiting main thread, against a
// TBB arena of as many slots (the main thread takes one there too). Each pair follows one
// pattern on both sides: tiny jobs each under their own handle, scheduled first and then
// waited for one by one; the same jobs under one handle, waited for once; one parallel-for.
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Threads/PhysicalProcessorCount.h"

#include <benchmark/benchmark.h>
#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int kTinyJobs = 1000;
constexpr int kArraySize = 1 << 22; // 4M floats in, 4M out

// Work per tiny job: a few arithmetic steps on its own slot, so jobs do not contend.
struct alignas(64) TinySlot
{
    float value;
};

void TinyWork(TinySlot& slot)
{
    float v = slot.value;
    for (int i = 0; i < 8; ++i)
        v = v * 1.0001f + 0.5f;
    slot.value = v;
}

void TinyJob(void* data)
{
    TinyWork(*static_cast<TinySlot*>(data));
}

float ElementWork(float a, float b)
{
    return std::sqrt(a * a + b * b) * 0.5f + a;
}

struct ArrayData
{
    std::vector<float> a, b, out;
    BlockRange ranges[16];
    ArrayData() : a(kArraySize), b(kArraySize), out(kArraySize)
    {
        for (int i = 0; i < kArraySize; ++i)
        {
            a[i] = static_cast<float>(i % 1000) * 0.01f;
            b[i] = static_cast<float>(i % 777) * 0.02f;
        }
    }
};

void ArrayBlockJob(void* data, unsigned index)
{
    ArrayData* d = static_cast<ArrayData*>(data);
    const BlockRange& r = d->ranges[index];
    const float* a = d->a.data();
    const float* b = d->b.data();
    float* out = d->out.data();
    for (int i = r.startIndex, end = r.startIndex + r.rangeSize; i < end; ++i)
        out[i] = ElementWork(a[i], b[i]);
}

int HostThreadCount()
{
    static const int count = GetPhysicalProcessorCountOfHost();
    return count;
}

// The engine's queue with threads - 1 workers (the waiting main thread is the last thread).
void EnsureJobSystem(int threads)
{
    if (JobQueueCreated() && GetJobQueueThreadCount() == threads - 1)
        return;
    DestroyJobSystem();
    CreateJobSystem(threads - 1);
}

// TBB limited to the same threads: an arena of that many slots, the main thread in one.
std::unique_ptr<tbb::task_arena> MakeArena(int threads)
{
    static tbb::global_control control(tbb::global_control::max_allowed_parallelism, HostThreadCount());
    return std::make_unique<tbb::task_arena>(threads);
}

void ThreadArguments(benchmark::internal::Benchmark* b)
{
    for (int threads = 2; threads < HostThreadCount(); threads *= 2)
        b->Arg(threads);
    b->Arg(HostThreadCount());
}

ArrayData& Array()
{
    static ArrayData data;
    return data;
}
} // namespace

static void BM_TinyJobs_Orvane(benchmark::State& state)
{
    EnsureJobSystem(static_cast<int>(state.range(0)));
    std::vector<TinySlot> slots(kTinyJobs);
    std::vector<JobFence> fences(kTinyJobs);
    double scheduleSeconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kTinyJobs; ++i)
            ScheduleJobInternal(fences[i], TinyJob, &slots[i]);
        scheduleSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (int i = 0; i < kTinyJobs; ++i)
            CompleteFenceInternal(fences[i]);
    }
    state.counters["sched_us"] = scheduleSeconds * 1e6 / static_cast<double>(state.iterations());
    benchmark::DoNotOptimize(slots.data());
    state.SetItemsProcessed(state.iterations() * kTinyJobs);
    state.counters["threads"] = GetJobQueueThreadCount() + 1;
}
BENCHMARK(BM_TinyJobs_Orvane)->Apply(ThreadArguments)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same tiny jobs as one group under one fence, the way the engine hands out fine-grained
// work; its baseline is BM_TinyJobsOneWait_TBB, one task group waited for once.
static void BM_TinyJobsOneFence_Orvane(benchmark::State& state)
{
    EnsureJobSystem(static_cast<int>(state.range(0)));
    std::vector<TinySlot> slots(kTinyJobs);
    std::vector<Job> jobs(kTinyJobs);
    for (int i = 0; i < kTinyJobs; ++i)
        jobs[i] = {TinyJob, &slots[i]};
    for (auto _ : state)
    {
        JobFence fence;
        ScheduleDifferentJobsConcurrent(fence, jobs.data(), kTinyJobs);
        CompleteFenceInternal(fence);
    }
    benchmark::DoNotOptimize(slots.data());
    state.SetItemsProcessed(state.iterations() * kTinyJobs);
    state.counters["threads"] = GetJobQueueThreadCount() + 1;
}
BENCHMARK(BM_TinyJobsOneFence_Orvane)->Apply(ThreadArguments)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same pattern as BM_TinyJobs_Orvane: every tiny job under its own handle (a task group of
// one task, TBB's lightest handle that can be waited for on its own), all scheduled first, then
// waited for one by one in scheduling order. The groups are made once, like the fences above.
static void BM_TinyJobs_TBB(benchmark::State& state)
{
    std::vector<TinySlot> slots(kTinyJobs);
    std::unique_ptr<tbb::task_arena> arenaHolder = MakeArena(static_cast<int>(state.range(0)));
    tbb::task_arena& arena = *arenaHolder;
    std::vector<std::unique_ptr<tbb::task_group>> groups(kTinyJobs);
    double scheduleSeconds = 0;
    arena.execute(
        [&]
        {
            for (auto& group : groups)
                group = std::make_unique<tbb::task_group>();
        });
    for (auto _ : state)
    {
        arena.execute(
            [&]
            {
                const auto start = std::chrono::steady_clock::now();
                for (int i = 0; i < kTinyJobs; ++i)
                    groups[i]->run([&slots, i] { TinyWork(slots[i]); });
                scheduleSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                for (int i = 0; i < kTinyJobs; ++i)
                    groups[i]->wait();
            });
    }
    state.counters["sched_us"] = scheduleSeconds * 1e6 / static_cast<double>(state.iterations());
    arena.execute([&] { groups.clear(); });
    benchmark::DoNotOptimize(slots.data());
    state.SetItemsProcessed(state.iterations() * kTinyJobs);
    state.counters["threads"] = arena.max_concurrency();
}
BENCHMARK(BM_TinyJobs_TBB)->Apply(ThreadArguments)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The baseline of BM_TinyJobsOneFence_Orvane: the same tiny jobs in one task group, waited for
// once.
static void BM_TinyJobsOneWait_TBB(benchmark::State& state)
{
    std::vector<TinySlot> slots(kTinyJobs);
    std::unique_ptr<tbb::task_arena> arenaHolder = MakeArena(static_cast<int>(state.range(0)));
    tbb::task_arena& arena = *arenaHolder;
    for (auto _ : state)
    {
        arena.execute(
            [&]
            {
                tbb::task_group group;
                for (int i = 0; i < kTinyJobs; ++i)
                    group.run([&slots, i] { TinyWork(slots[i]); });
                group.wait();
            });
    }
    benchmark::DoNotOptimize(slots.data());
    state.SetItemsProcessed(state.iterations() * kTinyJobs);
    state.counters["threads"] = arena.max_concurrency();
}
BENCHMARK(BM_TinyJobsOneWait_TBB)->Apply(ThreadArguments)->UseRealTime()->Unit(benchmark::kMicrosecond);

static void BM_ParallelFor_Orvane(benchmark::State& state)
{
    EnsureJobSystem(static_cast<int>(state.range(0)));
    ArrayData& data = Array();
    for (auto _ : state)
    {
        const int jobs = ConfigureBlockRangesWithMinIndicesPerJob(data.ranges, kArraySize, 4096);
        JobFence fence;
        ScheduleJobForEachInternal(fence, ArrayBlockJob, &data, jobs, nullptr);
        CompleteFenceInternal(fence);
    }
    benchmark::DoNotOptimize(data.out.data());
    state.SetItemsProcessed(state.iterations() * kArraySize);
    state.counters["threads"] = GetJobQueueThreadCount() + 1;
}
BENCHMARK(BM_ParallelFor_Orvane)->Apply(ThreadArguments)->UseRealTime()->Unit(benchmark::kMicrosecond);

static void BM_ParallelFor_TBB(benchmark::State& state)
{
    ArrayData& data = Array();
    std::unique_ptr<tbb::task_arena> arenaHolder = MakeArena(static_cast<int>(state.range(0)));
    tbb::task_arena& arena = *arenaHolder;
    for (auto _ : state)
    {
        arena.execute(
            [&]
            {
                tbb::parallel_for(tbb::blocked_range<int>(0, kArraySize),
                                  [&](const tbb::blocked_range<int>& r)
                                  {
                                      const float* a = data.a.data();
                                      const float* b = data.b.data();
                                      float* out = data.out.data();
                                      for (int i = r.begin(); i != r.end(); ++i)
                                          out[i] = ElementWork(a[i], b[i]);
                                  });
            });
    }
    benchmark::DoNotOptimize(data.out.data());
    state.SetItemsProcessed(state.iterations() * kArraySize);
    state.counters["threads"] = arena.max_concurrency();
}
BENCHMARK(BM_ParallelFor_TBB)->Apply(ThreadArguments)->UseRealTime()->Unit(benchmark::kMicrosecond);

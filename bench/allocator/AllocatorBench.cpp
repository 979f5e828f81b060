// Global operator new and delete, which the engine routes through its memory manager, against
// glibc malloc and free with the same sizes, batch and thread count. Each thread allocates a
// batch of small blocks of mixed sizes and frees them again, as containers and strings do.
// The same batches under a label of the default allocator, against the same peer.
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

namespace
{
constexpr int kBatch = 32;
constexpr size_t kSizes[8] = {16, 24, 32, 48, 64, 96, 128, 256};

template<class Allocate, class Free>
void RunBatches(benchmark::State& state, Allocate allocate, Free release)
{
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
        {
            blocks[i] = allocate(kSizes[i % 8]);
            benchmark::DoNotOptimize(blocks[i]);
        }
        for (int i = 0; i < kBatch; ++i)
            release(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_GlobalNewDelete(benchmark::State& state)
{
    if (state.thread_index() == 0)
    {
        // The benchmark only means something when operator new really is the engine's.
        void* probe = ::operator new(16);
        const bool routed = GetMemoryManager().GetAllocator(kMemNewDelete)->Contains(probe);
        ::operator delete(probe);
        if (!routed)
            state.SkipWithError("operator new does not reach the memory manager");
    }
    RunBatches(
        state, [](size_t size) { return ::operator new(size); }, [](void* p) { ::operator delete(p); });
}
BENCHMARK(BM_GlobalNewDelete)->Threads(1)->Threads(8)->UseRealTime();

// A label served by the default allocator, as FreeType's memory calls reach it (label "Font",
// 16-byte alignment): the manager's routing, the allocator's lock, its pointer bitmap and its
// statistics on every call. The peer is the same batches through malloc and free.
void BM_LabelAllocateFree(benchmark::State& state)
{
    if (state.thread_index() == 0)
    {
        void* probe = malloc_internal(16, 16, kMemFont, 0, "", 0);
        const bool routed = GetMemoryManager().GetAllocator(kMemFont)->Contains(probe);
        free_alloc_internal(probe, kMemFont);
        if (!routed)
            state.SkipWithError("the label is not served by its allocator");
    }
    RunBatches(
        state, [](size_t size) { return malloc_internal(size, 16, kMemFont, 0, "", 0); },
        [](void* p) { free_alloc_internal(p, kMemFont); });
}
BENCHMARK(BM_LabelAllocateFree)->Threads(1)->Threads(8)->UseRealTime();

// A growing array's block under such a label, doubled from 16 bytes to 4 KB and freed, against
// the same growth through realloc and free.
template<class Reallocate, class Free>
void RunGrowth(benchmark::State& state, Reallocate reallocate, Free release)
{
    for (auto _ : state)
    {
        void* block = nullptr;
        for (size_t size = 16; size <= 4096; size *= 2)
        {
            block = reallocate(block, size);
            benchmark::DoNotOptimize(block);
        }
        release(block);
    }
    state.SetItemsProcessed(state.iterations() * 9);
}

void BM_LabelReallocateGrowth(benchmark::State& state)
{
    RunGrowth(
        state, [](void* p, size_t size) { return realloc_internal(p, size, 16, kMemFont, 0, "", 0); },
        [](void* p) { free_alloc_internal(p, kMemFont); });
}
BENCHMARK(BM_LabelReallocateGrowth)->Threads(1)->Threads(8)->UseRealTime();

void BM_ReallocGrowthBaseline(benchmark::State& state)
{
    RunGrowth(
        state, [](void* p, size_t size) { return std::realloc(p, size); }, [](void* p) { std::free(p); });
}
BENCHMARK(BM_ReallocGrowthBaseline)->Threads(1)->Threads(8)->UseRealTime();

void BM_MallocFreeBaseline(benchmark::State& state)
{
    RunBatches(
        state, [](size_t size) { return std::malloc(size); }, [](void* p) { std::free(p); });
}
BENCHMARK(BM_MallocFreeBaseline)->Threads(1)->Threads(8)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    // Started as the engine starts it: from here on operator new is served by the allocator of
    // the NewDelete label.
    GetMemoryManager().StaticInitialize();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Global operator new and delete, which the engine routes through its memory manager, against
// glibc malloc and free and against jemalloc with the same sizes, batch and thread count (1, 2,
// 4 and 8 threads). Each thread allocates a batch of small blocks of mixed sizes and frees them
// again, as containers and strings do. The same batches under a label of the default allocator,
// against the same peer.
//
// jemalloc is loaded privately (dlopen without making its symbols global), so malloc and free
// stay glibc's for the glibc rows and for the engine's system-heap blocks. A library loaded that
// way needs room for its thread-local block in the static TLS area, whose size glibc fixes at
// start: the program restarts itself once with that room asked for.
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <new>
#include <unistd.h>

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
BENCHMARK(BM_GlobalNewDelete)->Threads(1)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();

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
BENCHMARK(BM_MallocFreeBaseline)->Threads(1)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();

struct Jemalloc
{
    void* (*allocate)(size_t) = nullptr;
    void (*release)(void*) = nullptr;
};

const Jemalloc& GetJemalloc()
{
    static const Jemalloc jemalloc = []
    {
        Jemalloc loaded;
#if defined(ORVANE_BENCH_JEMALLOC)
        if (void* library = dlopen(ORVANE_BENCH_JEMALLOC, RTLD_NOW | RTLD_LOCAL))
        {
            loaded.allocate = reinterpret_cast<void* (*)(size_t)>(dlsym(library, "malloc"));
            loaded.release = reinterpret_cast<void (*)(void*)>(dlsym(library, "free"));
        }
#endif
        return loaded;
    }();
    return jemalloc;
}

void BM_JemallocBaseline(benchmark::State& state)
{
    const Jemalloc& jemalloc = GetJemalloc();
    if (jemalloc.allocate == nullptr || jemalloc.release == nullptr)
    {
        state.SkipWithError("jemalloc could not be loaded");
        return;
    }
    RunBatches(state, jemalloc.allocate, jemalloc.release);
}
BENCHMARK(BM_JemallocBaseline)->Threads(1)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
#if defined(ORVANE_BENCH_JEMALLOC)
    const char* tunables = getenv("GLIBC_TUNABLES");
    if (tunables == nullptr || strstr(tunables, "glibc.rtld.optional_static_tls") == nullptr)
    {
        setenv("GLIBC_TUNABLES", "glibc.rtld.optional_static_tls=65536", 1);
        execv("/proc/self/exe", argv);
        // Without the restart the jemalloc rows report that the library could not be loaded.
    }
#endif
    // Started as the engine starts it: from here on operator new is served by the allocator of
    // the NewDelete label.
    GetMemoryManager().StaticInitialize();
    GetJemalloc();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

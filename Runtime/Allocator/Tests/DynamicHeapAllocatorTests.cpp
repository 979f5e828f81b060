/*
 * Drives a pool heap over the real system allocator and over substitutes, and checks its counters,
 * pool count and pointer queries after each step. A request ends up in a shared pool or, above a
 * quarter of the pool size, in a block of its own. Substitutes passed as the template argument
 * refuse memory, which brings out probing, halving of pools and the kept old block. The last test
 * mixes both paths at random against a map of the blocks that should be live.
 */
#include "Runtime/Allocator/DynamicHeapAllocatorImpl.h"

#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/Tests/TestAllocators.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>

// Explicit instantiation compiles every member against the substitute allocator, including members
// no test calls, so a call that does not fit its interface fails the build.
template class DynamicHeapAllocator<FailingLowLevelAllocator>;

namespace
{
using Heap = DynamicHeapAllocator<LowLevelAllocator>;
// A quarter of this is 262144 bytes: a fresh request for 300000 gets its own block, one for 100000
// goes into a pool.
constexpr size_t kPoolSize = 1024 * 1024;
} // namespace

TEST(DynamicHeapAllocator, LargeRequestsGetBlocksOfTheirOwnAndPoolsComeAndGo)
{
    Heap heap(kPoolSize, 0, true, "TEST_HEAP");

    // Above a quarter of the pool size: a separate block with a size header, no pool.
    void* large = heap.Allocate(300000, 16);
    ASSERT_NE(nullptr, large);
    EXPECT_EQ(0, heap.GetPoolCount());
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(large) % 16);
    EXPECT_EQ(300000u, heap.GetPtrSize(large));
    EXPECT_EQ(300000u, heap.GetReservedMemorySize());
    EXPECT_TRUE(heap.Contains(large));
    EXPECT_FALSE(heap.Contains(static_cast<char*>(large) + 16));

    // A small request creates one pool of the pool size.
    void* small = heap.Allocate(100, 16);
    ASSERT_NE(nullptr, small);
    EXPECT_EQ(1, heap.GetPoolCount());
    EXPECT_EQ(300000u + kPoolSize, heap.GetReservedMemorySize());
    EXPECT_GE(heap.GetPtrSize(small), 100u);
    EXPECT_EQ(2u, heap.GetNumberOfAllocations());
    EXPECT_TRUE(heap.CheckIntegrity());

    // Freeing the pool's only block releases the pool at once.
    heap.Deallocate(small);
    EXPECT_EQ(0, heap.GetPoolCount());
    heap.Deallocate(large);
    EXPECT_EQ(0u, heap.GetReservedMemorySize());
    EXPECT_EQ(0u, heap.GetAllocatedMemorySize());
    EXPECT_EQ(0u, heap.GetBookKeepingMemorySize());
    EXPECT_EQ(0u, heap.GetNumberOfAllocations());
    EXPECT_FALSE(heap.TryDeallocate(large));
}

TEST(DynamicHeapAllocator, SizesAreRoundedToTheListGranule)
{
    Heap heap(kPoolSize, 0, true, "TEST_HEAP");
    struct Case
    {
        size_t size, align, atLeast;
    };
    // Above 32 bytes, sizes round up to 1/32 of their power of two.
    const Case cases[] = {{20, 16, 32}, {33, 16, 48}, {100, 16, 112}, {1100, 16, 1120}, {100000, 16, 100352}};
    // 1100 lies above 1024, so its step is 1024 / 32 = 32 and it becomes 35 * 32 = 1120; 100000
    // lies above 65536, step 2048, and becomes 49 * 2048 = 100352. Small sizes are held to
    // multiples of 16 instead: 33 gives 48 and 100 gives 112.
    for (const Case& c : cases)
    {
        void* p = heap.Allocate(c.size, c.align);
        ASSERT_NE(nullptr, p);
        EXPECT_GE(heap.GetPtrSize(p), c.atLeast) << c.size;
        EXPECT_EQ(heap.GetPtrSize(p), heap.GetAllocatedMemorySize()) << c.size;
        heap.Deallocate(p);
    }
}

TEST(DynamicHeapAllocator, SizesNearTheTopOfTheRangeAreRefused)
{
    Heap heap(kPoolSize, 0, true, "TEST_HEAP");
    CapturedLog log;
    // Rounding this size up to its granule would wrap around to a tiny request, so it must be
    // refused before memory is reserved.
    EXPECT_EQ(nullptr, heap.Allocate(SIZE_MAX - 100, 16));
    EXPECT_TRUE(log.Contains("Size overflow in allocator.")) << log.Text();
    EXPECT_EQ(0u, heap.GetReservedMemorySize());
}

TEST(DynamicHeapAllocator, LargeBlockFailureProbesThenReports)
{
    FailingLowLevelAllocator::Scope scope;
    DynamicHeapAllocator<FailingLowLevelAllocator> heap(kPoolSize, 0, true, "TEST_FAILING");
    FailingLowLevelAllocator::failMalloc = true;
    CapturedLog log;
    EXPECT_EQ(nullptr, heap.Allocate(500000, 16));
    // Five system calls go with four numbered probe messages; the last failure ends in the out of
    // memory report, not in a probe 5.
    EXPECT_EQ(5, FailingLowLevelAllocator::mallocCalls);
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(log.Contains("DynamicHeapAllocator allocation probe " + std::to_string(i) +
                                 " failed - Could not get memory for large allocation 500000."))
            << i;
    EXPECT_FALSE(log.Contains("probe 5"));
    EXPECT_TRUE(log.Contains("DynamicHeapAllocator out of memory - Could not get memory for large allocation 500000!"));
}

TEST(DynamicHeapAllocator, PoolsHalveWhenTheSystemRefusesTheFullSize)
{
    // A low-level allocator that refuses blocks above 256 KiB.
    struct SmallOnly
    {
        // The heap reaches its system allocator through static Malloc, Realloc and Free, so a
        // local struct can take that place. The comparison is strict: exactly 256 KiB is granted.
        static void* Malloc(size_t size) { return size > 256 * 1024 ? nullptr : malloc(size); }
        static void* Realloc(void* p, size_t size, size_t) { return realloc(p, size); }
        static void Free(void* p, size_t) { free(p); }
    };
    DynamicHeapAllocator<SmallOnly> heap(kPoolSize, 0, true, "TEST_SMALL_POOLS");
    void* p = heap.Allocate(1000, 16);
    ASSERT_NE(nullptr, p);
    // 1 MiB and 512 KiB are refused, 256 KiB is granted, and the reserved size follows the pool
    // obtained, not the one configured.
    EXPECT_EQ(256u * 1024u, heap.GetReservedMemorySize());
    heap.Deallocate(p);
    EXPECT_EQ(0u, heap.GetReservedMemorySize());
}

TEST(DynamicHeapAllocator, ReallocateMovesBetweenPoolAndLargeBlocksKeepingData)
{
    Heap heap(kPoolSize, 0, true, "TEST_HEAP");
    unsigned char* p = static_cast<unsigned char*>(heap.Allocate(200, 16));
    for (int i = 0; i < 200; ++i)
        p[i] = static_cast<unsigned char>(i);

    // Within the pool while it fits there, then into a large block.
    unsigned char* inPool = static_cast<unsigned char*>(heap.Reallocate(p, 400000, 16));
    ASSERT_NE(nullptr, inPool);
    // 400000 is above the quarter-pool limit of 262144, but that limit decides where a fresh block
    // goes; a block already in a pool may grow past it in place.
    EXPECT_EQ(p, inPool); // the free rest of the pool follows it
    EXPECT_EQ(1, heap.GetPoolCount());
    unsigned char* grown = static_cast<unsigned char*>(heap.Reallocate(inPool, 2000000, 16));
    ASSERT_NE(nullptr, grown);
    EXPECT_EQ(2000000u, heap.GetPtrSize(grown));
    EXPECT_EQ(0, heap.GetPoolCount()); // the pool emptied and went
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(i, grown[i]);

    unsigned char* shrunk = static_cast<unsigned char*>(heap.Reallocate(grown, 50, 64)); // back into a pool
    ASSERT_NE(nullptr, shrunk);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(shrunk) % 64);
    EXPECT_EQ(49, shrunk[49]);
    EXPECT_EQ(1, heap.GetPoolCount());
    EXPECT_EQ(heap.GetPtrSize(shrunk), heap.GetAllocatedMemorySize());
    EXPECT_EQ(nullptr, heap.Reallocate(shrunk, 0, 16)); // size 0 frees
    EXPECT_EQ(0u, heap.GetReservedMemorySize());

    // A pointer that is not the heap's is neither moved nor freed.
    int local = 0;
    EXPECT_EQ(nullptr, heap.Reallocate(&local, 64, 16));
}

TEST(DynamicHeapAllocator, FailedReallocateKeepsTheOldBlock)
{
    FailingLowLevelAllocator::Scope scope;
    DynamicHeapAllocator<FailingLowLevelAllocator> heap(kPoolSize, 0, true, "TEST_FAILING");
    char* p = static_cast<char*>(heap.Allocate(300000, 16)); // large block
    memset(p, 0x21, 300000);
    FailingLowLevelAllocator::failMalloc = true;
    // A larger block must be obtained before the old one is given up; with Malloc refusing, the
    // result is null and p stays valid.
    EXPECT_EQ(nullptr, heap.Reallocate(p, 600000, 16));
    FailingLowLevelAllocator::failMalloc = false;
    EXPECT_EQ(300000u, heap.GetPtrSize(p));
    EXPECT_EQ(0x21, p[299999]);
    heap.Deallocate(p);
    EXPECT_EQ(0u, heap.GetReservedMemorySize());
}

TEST(DynamicHeapAllocator, SplitLimitSeparatesPoolLists)
{
    // The second argument is the split limit: 64 falls below 256 and 1000 above it, so the two
    // blocks come from different lists.
    Heap heap(64 * 1024, 256, true, "TEST_SPLIT");
    void* small = heap.Allocate(64, 16);
    void* big = heap.Allocate(1000, 16);
    EXPECT_EQ(2, heap.GetPoolCount()); // one pool per list
    EXPECT_NE(heap.FindPoolFromPtr(small), heap.FindPoolFromPtr(big));
    heap.Deallocate(small);
    heap.Deallocate(big);
    EXPECT_EQ(0, heap.GetPoolCount());
}

TEST(DynamicHeapAllocator, RandomisedSequenceKeepsEveryPoolConsistent)
{
    Heap heap(256 * 1024, 0, true, "TEST_HEAP");
    // The fixed seed repeats the same actions, sizes and alignments each run. Which live block is
    // picked depends on address order in the map, so that part can differ.
    std::mt19937 rng(77);
    std::map<unsigned char*, std::pair<size_t, unsigned char>> live;
    for (int step = 0; step < 4000; ++step)
    {
        const int action = int(rng() % 3);
        // About one size in sixteen ranges up to 120000, past the 65536 quarter of this pool, so
        // large blocks mix with pooled ones; adding 1 keeps zero out.
        const size_t size = 1 + (rng() % 16 == 0 ? rng() % 120000 : rng() % 2000);
        const size_t align = size_t(16) << (rng() % 3);
        if (action == 0 || live.empty())
        {
            unsigned char* p = static_cast<unsigned char*>(heap.Allocate(size, align));
            ASSERT_NE(nullptr, p);
            ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(p) % align);
            const unsigned char fill = static_cast<unsigned char>(step);
            memset(p, fill, size);
            live[p] = {size, fill};
        }
        else
        {
            auto it = live.begin();
            std::advance(it, rng() % live.size());
            unsigned char* p = it->first;
            // Copies, not references, because the entry is erased below while both values are
            // still needed.
            const auto [oldSize, fill] = it->second;
            ASSERT_EQ(fill, p[oldSize - 1]);
            live.erase(it);
            if (action == 1)
            {
                heap.Deallocate(p);
                continue;
            }
            unsigned char* q = static_cast<unsigned char*>(heap.Reallocate(p, size, align));
            ASSERT_NE(nullptr, q);
            // The last byte both sizes share is checked: from 500 to 200 that is index 199.
            ASSERT_EQ(fill, q[(oldSize < size ? oldSize : size) - 1]);
            memset(q, fill, size);
            live[q] = {size, fill};
        }
        if (step % 50 == 0)
        {
            ASSERT_TRUE(heap.CheckIntegrity()) << step;
        }
        ASSERT_EQ(live.size(), heap.GetNumberOfAllocations());
    }
    ASSERT_TRUE(heap.CheckIntegrity());
    for (auto& entry : live)
        heap.Deallocate(entry.first);
    EXPECT_EQ(0, heap.GetPoolCount());
    EXPECT_EQ(0u, heap.GetReservedMemorySize());
    EXPECT_EQ(0u, heap.GetAllocatedMemorySize());
}

#include "Runtime/Allocator/SizeClassHeap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace SizeClassHeapTests
{
namespace
{
// Fills a block with a pattern made from its owner's tag, and checks it back.
void Fill(void* block, size_t size, uint32_t tag)
{
    auto* bytes = static_cast<unsigned char*>(block);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(tag * 31 + i);
}
bool Holds(const void* block, size_t size, uint32_t tag)
{
    const auto* bytes = static_cast<const unsigned char*>(block);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != static_cast<unsigned char>(tag * 31 + i))
            return false;
    return true;
}

struct Block
{
    void* ptr;
    size_t size;
    uint32_t tag;
};
} // namespace

TEST(SizeClassHeap, EverySizeGetsTheSmallestClassThatHoldsIt)
{
    for (size_t size = 0; size <= SizeClassHeap::kMaxBlockSize; ++size)
    {
        const int sizeClass = SizeClassHeap::GetSizeClass(size);
        ASSERT_GE(sizeClass, 0) << size;
        ASSERT_LT(sizeClass, SizeClassHeap::kClassCount) << size;
        ASSERT_GE(SizeClassHeap::GetClassSize(sizeClass), std::max<size_t>(size, 1)) << size;
        if (sizeClass > 0)
        {
            ASSERT_LT(SizeClassHeap::GetClassSize(sizeClass - 1), size) << size;
        }
        ASSERT_EQ(0u, SizeClassHeap::GetClassSize(sizeClass) % 16) << size;
    }
}

TEST(SizeClassHeap, AnswersOnlyForTheStartOfBlocksHandedOut)
{
    SizeClassHeap heap;
    char* a = static_cast<char*>(heap.Allocate(40));
    char* b = static_cast<char*>(heap.Allocate(40));
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(a) % 16);
    EXPECT_TRUE(heap.Owns(a));
    EXPECT_TRUE(heap.IsLiveBlock(a));
    EXPECT_EQ(48u, heap.GetBlockSize(a));
    EXPECT_FALSE(heap.IsLiveBlock(a + 16)); // inside the block
    // The neighbours of a batch that are still in a cache, and the span beyond what was carved.
    char* highest = std::max(a, b);
    EXPECT_FALSE(heap.IsLiveBlock(highest + 48));
    EXPECT_FALSE(heap.IsLiveBlock(highest + 48 * 1000));

    heap.Deallocate(a);
    EXPECT_FALSE(heap.IsLiveBlock(a));
    EXPECT_TRUE(heap.IsLiveBlock(b));
    int local = 0;
    EXPECT_FALSE(heap.Owns(&local));
    EXPECT_FALSE(heap.IsLiveBlock(&local));
    EXPECT_EQ(0u, heap.GetBlockSize(&local));

    // A block handed out again is live, whatever its last user left in it.
    void* again = heap.Allocate(48);
    EXPECT_EQ(a, again);
    EXPECT_TRUE(heap.IsLiveBlock(again));
    heap.Deallocate(again);
    heap.Deallocate(b);
    EXPECT_EQ(nullptr, heap.Allocate(SizeClassHeap::kMaxBlockSize + 1));
}

// A thread's list has a bound: what it frees beyond it goes to the shared lists in halves (for
// the largest class, past the room for whole batches), and a thread that asks for more takes
// from there. No block is lost or counted twice on the way.
TEST(SizeClassHeap, AThreadsCacheGivesHalfAwayPastItsLimit)
{
    for (size_t size : {size_t(16), SizeClassHeap::kMaxBlockSize})
    {
        SCOPED_TRACE(size);
        SizeClassHeap heap;
        constexpr size_t kCount = 1000;
        std::vector<void*> blocks;
        for (size_t i = 0; i < kCount; ++i)
            blocks.push_back(heap.Allocate(size));
        heap.ReturnThisThreadCache();
        const size_t sharedBefore = heap.GetSharedFreeBlockCount();
        for (void* block : blocks)
            heap.Deallocate(block);
        const size_t cached = heap.GetThisThreadCachedBlockCount();
        EXPECT_LE(cached, 256u);
        EXPECT_GE(cached, 1u);
        const size_t freeBlocks = heap.GetSharedFreeBlockCount() + cached;
        EXPECT_EQ(sharedBefore + kCount, freeBlocks);

        std::set<void*> distinct;
        for (size_t i = 0; i < kCount; ++i)
            distinct.insert(heap.Allocate(size));
        EXPECT_EQ(kCount, distinct.size());
        EXPECT_TRUE(distinct.count(nullptr) == 0);
        for (void* block : distinct)
            heap.Deallocate(block);
        EXPECT_EQ(freeBlocks, heap.GetSharedFreeBlockCount() + heap.GetThisThreadCachedBlockCount());
    }
}

TEST(SizeClassHeap, ThreadedFreesJoinTheFreeingThreadAndItsEndReturnsThem)
{
    SizeClassHeap heap;
    std::vector<void*> blocks;
    for (int i = 0; i < 100; ++i)
        blocks.push_back(heap.Allocate(48));
    const size_t sharedBefore = heap.GetSharedFreeBlockCount();

    size_t cachedByTheFreeingThread = 0;
    std::thread freeing(
        [&]
        {
            for (void* block : blocks)
                heap.Deallocate(block);
            cachedByTheFreeingThread = heap.GetThisThreadCachedBlockCount();
        });
    freeing.join();
    EXPECT_EQ(100u, cachedByTheFreeingThread);
    // The thread's end gave its cache back: every block it freed is shared again.
    EXPECT_EQ(sharedBefore + 100, heap.GetSharedFreeBlockCount());

    // A later thread that draws on the same arena is served from them before anything new is
    // carved; threads draw on the arenas in turn, so one of the next few does.
    std::set<void*> freed(blocks.begin(), blocks.end());
    size_t reused = 0;
    for (uint32_t attempt = 0; attempt < SizeClassHeap::kArenaCount && reused == 0; ++attempt)
    {
        std::thread taking(
            [&]
            {
                std::vector<void*> taken;
                for (int i = 0; i < 100; ++i)
                    taken.push_back(heap.Allocate(48));
                for (void* block : taken)
                {
                    reused += freed.count(block);
                    heap.Deallocate(block);
                }
            });
        taking.join();
    }
    EXPECT_EQ(100u, reused);
}

// Threads allocate blocks of every size, write their own pattern into them, and hand half of them
// to the next thread, which frees them while allocating more: no block is ever handed out twice,
// so every live block still holds its owner's pattern at the end.
TEST(SizeClassHeap, ThreadedAllocationsAndFreesAcrossThreadsNeverShareABlock)
{
    SizeClassHeap heap;
    constexpr int kThreads = 4;
    constexpr int kRounds = 40;
    constexpr int kPerRound = 200;
    std::vector<std::vector<Block>> kept(kThreads);
    std::vector<std::vector<std::vector<Block>>> handed(kThreads, std::vector<std::vector<Block>>(kRounds));
    std::vector<std::thread> threads;
    std::vector<int> failures(kThreads, 0);
    std::atomic<int> ready{0};
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                uint32_t seed = 12345u + uint32_t(t);
                for (int round = 0; round < kRounds; ++round)
                {
                    for (int i = 0; i < kPerRound; ++i)
                    {
                        seed = seed * 1664525u + 1013904223u;
                        const size_t size = 1 + (seed >> 8) % (i % 16 == 0 ? SizeClassHeap::kMaxBlockSize : 600);
                        void* ptr = heap.Allocate(size);
                        if (ptr == nullptr || reinterpret_cast<uintptr_t>(ptr) % 16 != 0)
                        {
                            ++failures[t];
                            continue;
                        }
                        const uint32_t tag = uint32_t(t * 1000000 + round * 1000 + i);
                        Fill(ptr, size, tag);
                        (i % 2 == 0 ? kept[t] : handed[t][round]).push_back({ptr, size, tag});
                    }
                    // Free what the previous thread handed over in its round before this one.
                    ready.fetch_add(1);
                    const int from = (t + kThreads - 1) % kThreads;
                    while (ready.load() < (round + 1) * kThreads)
                        std::this_thread::yield();
                    for (const Block& block : handed[from][round])
                    {
                        if (!Holds(block.ptr, block.size, block.tag))
                            ++failures[t];
                        heap.Deallocate(block.ptr);
                    }
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::set<uintptr_t> starts;
    for (int t = 0; t < kThreads; ++t)
    {
        EXPECT_EQ(0, failures[t]) << "thread " << t;
        for (const Block& block : kept[t])
        {
            EXPECT_TRUE(Holds(block.ptr, block.size, block.tag));
            EXPECT_TRUE(heap.IsLiveBlock(block.ptr));
            EXPECT_TRUE(starts.insert(reinterpret_cast<uintptr_t>(block.ptr)).second);
            heap.Deallocate(block.ptr);
        }
    }
}
} // namespace SizeClassHeapTests

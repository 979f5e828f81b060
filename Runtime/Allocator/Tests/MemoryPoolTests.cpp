/*
 * Exercises a pool that cuts fixed-size blocks out of larger bubbles, adds bubbles on demand and
 * reuses released blocks. Most tests build a pool of their own and compare its bubble count and
 * its free-block count, which CheckConsistency returns, with numbers worked out from the block and
 * bubble sizes. The static test instead uses state shared by the whole process, so it begins with
 * StaticInitialize and ends with StaticDestroy. The last test shares one pool between threads and
 * inspects it only after they have joined.
 */
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
TEST(MemoryPool, SizesAreRaisedAndRounded)
{
    // The bubble is raised to hold at least one block, then rounded up to a multiple of 4096: a
    // 5000-byte block with a 100-byte bubble gives 8192 and one block. The block count rounds
    // down, so 0x8000 / 60 gives 546 and the remainder is unused.
    struct Case
    {
        int blockSize, bubbleSize;
        int expectedBlock, expectedBubble, expectedBlocksPerBubble;
    };
    // Blocks hold a free-list pointer, so the smallest block here is 8 bytes.
    const Case cases[] = {
        {2, 5000, 8, 8192, 1024},      {100, 4096, 100, 4096, 40}, {8, 1, 8, 4096, 512},
        {60, 0x8000, 60, 0x8000, 546}, {5000, 100, 5000, 8192, 1},
    };
    for (const Case& c : cases)
    {
        MemoryPool pool(false, "test", c.blockSize, c.bubbleSize);
        EXPECT_EQ(pool.GetAllocatedBlockSize(), c.expectedBlock) << c.blockSize;
        EXPECT_EQ(pool.GetBubbleSize(), c.expectedBubble) << c.bubbleSize;
        EXPECT_EQ(pool.GetBlocksPerBubble(), c.expectedBlocksPerBubble);
        EXPECT_EQ(pool.GetBubbleCount(), 0u); // nothing allocated before the first request
    }
}

TEST(MemoryPool, BlocksComeInAddressOrderAndGrowByBubbles)
{
    MemoryPool pool(false, "test", 100, 4096, kMemPoolAlloc, 16);
    std::vector<char*> blocks;
    for (int i = 0; i < 40; ++i)
        blocks.push_back(static_cast<char*>(pool.Allocate()));
    EXPECT_EQ(pool.GetBubbleCount(), 1u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[0]) % 16, 0u);
    // Blocks lie back to back with nothing between them, so the alignment of 16 holds for the
    // first block but not for its neighbour, which starts 100 bytes later.
    for (int i = 1; i < 40; ++i)
        EXPECT_EQ(blocks[i], blocks[i - 1] + 100);
    for (char* b : blocks)
        memset(b, 0xCD, 100); // the whole block is the caller's

    // A 4096-byte bubble holds 40 blocks of 100 bytes, so this forty-first request needs a second
    // bubble.
    char* next = static_cast<char*>(pool.Allocate());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(pool.GetBubbleCount(), 2u);

    // The most recently released block is handed out next.
    pool.Deallocate(blocks[7]);
    pool.Deallocate(blocks[3]);
    EXPECT_EQ(pool.Allocate(), blocks[3]);
    EXPECT_EQ(pool.Allocate(), blocks[7]);
    pool.Deallocate(nullptr);
    // Two bubbles give 80 blocks and 41 are in use, which leaves 39 free. The null release before
    // this must not add to the list.
    EXPECT_EQ(pool.CheckConsistency(), 39);
}

TEST(MemoryPool, OversizedRequestIsRefusedWithError)
{
    CapturedLog log;
    MemoryPool pool(false, "test", 24, 4096);
    // A request one byte over the block size is refused before any bubble is made, so the count
    // below stays at 0.
    EXPECT_EQ(pool.Allocate(25), nullptr);
    EXPECT_TRUE(log.Contains("requested larger amount than block size! requested: 25, blocksize: 24"));
    EXPECT_EQ(pool.GetBubbleCount(), 0u);
    EXPECT_NE(pool.Allocate(24), nullptr);
    EXPECT_NE(pool.Allocate(1), nullptr);
}

TEST(MemoryPool, DeallocateAllReleasesEverythingAndThePoolIsReusable)
{
    MemoryPool pool(false, "test", 16, 4096);
    for (int i = 0; i < 600; ++i)
        pool.Allocate();
    // Each bubble holds 4096 / 16 = 256 blocks, so 600 requests fill two and start a third.
    EXPECT_EQ(pool.GetBubbleCount(), 3u);
    pool.DeallocateAll();
    EXPECT_EQ(pool.GetBubbleCount(), 0u);
    EXPECT_EQ(pool.CheckConsistency(), 0);
    EXPECT_NE(pool.Allocate(), nullptr);
    // The pool starts over with one new bubble of 256 blocks, one of them in use.
    EXPECT_EQ(pool.CheckConsistency(), 255);
}

TEST(MemoryPool, ConsistencyCheckFindsADoubleRelease)
{
    MemoryPool pool(false, "test", 32, 4096);
    void* a = pool.Allocate();
    EXPECT_EQ(pool.CheckConsistency(), 127);
    pool.Deallocate(a);
    pool.Deallocate(a); // the list now loops through a
    // A damaged list is reported as -1 instead of a count. No block is requested in this state,
    // since a looping list would hand out the same block twice.
    EXPECT_EQ(pool.CheckConsistency(), -1);
    pool.DeallocateAll();
}

TEST(MemoryPool, StaticPoolsAreDestroyedAtCleanup)
{
    MemoryPool::StaticInitialize();
    MemoryPool* pool = ORVANE_NEW(MemoryPool, kMemPoolAlloc)(false, "static", 40, 4096);
    pool->Allocate();
    // Registration hands the pool over: StaticDestroy frees it, so the test must not delete it or
    // use the pointer afterwards.
    MemoryPool::RegisterStaticMemoryPool(pool);

    MemoryPool& shared = memory_pool_impl<48>::get_pool();
    EXPECT_EQ(&shared, &memory_pool_impl<48>::get_pool());
    EXPECT_NE(static_cast<void*>(&shared), static_cast<void*>(&memory_pool_impl<56>::get_pool()));
    EXPECT_EQ(shared.GetAllocatedBlockSize(), 48);
    EXPECT_EQ(shared.GetBubbleSize(), 0x8000);
    EXPECT_EQ(shared.GetMemoryLabel(), kMemPoolAlloc);
    EXPECT_TRUE(shared.IsThreadSafe());
    shared.Allocate();

    // Both pools are freed here (a leak would show in the sanitizer run); the shared pool is
    // made again on its next use.
    const unsigned generation = MemoryPool::GetStaticPoolGeneration();
    MemoryPool::StaticDestroy();
    EXPECT_NE(MemoryPool::GetStaticPoolGeneration(), generation);
    // The earlier reference named shared is dead after StaticDestroy, so the pool has to be
    // fetched again. It starts with no bubbles.
    MemoryPool& fresh = memory_pool_impl<48>::get_pool();
    EXPECT_EQ(fresh.GetBubbleCount(), 0u);
    MemoryPool::StaticDestroy();
}

TEST(MemoryPoolThreaded, SharedPoolHandsEachBlockToOneThreadAtATime)
{
    MemoryPool pool(true, "threaded", 64, 4096);
    std::atomic<bool> failed{false};
    const int kThreads = 4;
    const int kRounds = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&pool, &failed, t]
            {
                std::vector<uint32_t*> held;
                for (int round = 0; round < kRounds; ++round)
                {
                    for (int i = 0; i < 8; ++i)
                    {
                        uint32_t* block = static_cast<uint32_t*>(pool.Allocate());
                        if (block == nullptr)
                        {
                            failed = true;
                            return;
                        }
                        // Sixteen 4-byte words fill the whole 64-byte block with the thread's
                        // number.
                        for (int w = 0; w < 16; ++w)
                            block[w] = uint32_t(t);
                        held.push_back(block);
                    }
                    // Release in another order than taken; a block shared with another thread
                    // would show that thread's mark.
                    while (!held.empty())
                    {
                        uint32_t* block = held[held.size() / 2];
                        held.erase(held.begin() + static_cast<std::ptrdiff_t>(held.size() / 2));
                        for (int w = 2; w < 16; ++w)
                            if (block[w] != uint32_t(t))
                                failed = true;
                        pool.Deallocate(block);
                    }
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(failed);
    // Every thread has returned all it held, so the free count must equal every block of every
    // bubble. A lost or doubly listed block would upset it.
    EXPECT_EQ(pool.CheckConsistency(), static_cast<long>(pool.GetBubbleCount()) * pool.GetBlocksPerBubble());
}
} // namespace

#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"

#include "Runtime/Allocator/Tests/TestAllocators.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
// Overflow goes to TempOverflow of a separate manager that was not started up, so it lands
// in that manager's fallback heap.
class ThreadsafeLinearAllocatorTest : public ::testing::Test
{
protected:
    ThreadsafeLinearAllocatorTest() : m_Manager(false) {}
    BaseAllocator& OverflowHeap() { return *m_Manager->GetAllocator(kMemTempOverflow); }

    ScopedMemoryManager m_Manager;
};

TEST_F(ThreadsafeLinearAllocatorTest, RequestsThatDoNotFitABlockOverflow)
{
    const size_t kBlock = 4096;
    ThreadsafeLinearAllocator linear(kBlock, 4, "TEST_LINEAR", m_Manager.get());
    // The largest request a block serves: size + align + 15 must stay below the block size.
    const size_t largestInBlock = kBlock - 16 - ThreadsafeLinearAllocator::kHeaderSize;
    void* fits = linear.Allocate(largestInBlock, 16);
    ASSERT_NE(nullptr, fits);
    EXPECT_FALSE(ThreadsafeLinearAllocator::IsOverflowAllocation(fits));
    EXPECT_FALSE(OverflowHeap().Contains(static_cast<char*>(fits) - 16));
    linear.Deallocate(fits);

    void* over = linear.Allocate(largestInBlock + 1, 16);
    ASSERT_NE(nullptr, over);
    EXPECT_TRUE(ThreadsafeLinearAllocator::IsOverflowAllocation(over));
    EXPECT_EQ(1, linear.GetOverflowCount());
    EXPECT_EQ(largestInBlock + 1, linear.GetPtrSize(over));
    EXPECT_EQ(1u, OverflowHeap().GetNumberOfAllocations());
    memset(over, 0x3C, largestInBlock + 1);
    linear.Deallocate(over);
    EXPECT_EQ(0, linear.GetOverflowCount());
    EXPECT_EQ(0u, OverflowHeap().GetNumberOfAllocations());
}

TEST_F(ThreadsafeLinearAllocatorTest, FreeingTwiceIsReported)
{
    ThreadsafeLinearAllocator linear(4096, 4, "TEST_LINEAR", m_Manager.get());
    void* p = linear.Allocate(100, 16);
    void* keep = linear.Allocate(100, 16);
    CapturedLog log;
    linear.Deallocate(p);
    EXPECT_FALSE(log.Contains("Invalid memory pointer"));
    linear.Deallocate(p);
    EXPECT_EQ(1u, log.Count("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!"))
        << log.Text();
    EXPECT_GT(linear.GetAllocatedMemorySize(), 0u); // keep is still counted
    linear.Deallocate(keep);
    EXPECT_EQ(0u, linear.GetAllocatedMemorySize());
}

TEST_F(ThreadsafeLinearAllocatorTest, FullBlocksOverflowUntilOneEmpties)
{
    const size_t kBlock = 512;
    const int kMaxBlocks = 64;
    ThreadsafeLinearAllocator linear(kBlock, kMaxBlocks, "TEST_LINEAR", m_Manager.get());
    // Each request needs 100 + 16 + 15 = 131 bytes: three fit in a block.
    std::vector<std::vector<void*>> byBlock(kMaxBlocks);
    for (int i = 0; i < kMaxBlocks * 3; ++i)
    {
        void* p = linear.Allocate(100, 16);
        ASSERT_FALSE(ThreadsafeLinearAllocator::IsOverflowAllocation(p)) << i;
        byBlock[size_t(linear.GetCurrentBlockIndex())].push_back(p);
    }
    EXPECT_EQ(kMaxBlocks, linear.GetBlockCount());
    EXPECT_EQ(size_t(kMaxBlocks) * kBlock, linear.GetReservedMemorySize());

    void* over = linear.Allocate(100, 16);
    EXPECT_TRUE(ThreadsafeLinearAllocator::IsOverflowAllocation(over));
    EXPECT_EQ(-1, linear.GetCurrentBlockIndex());
    EXPECT_TRUE(linear.Contains(over));

    // Emptying block 17 makes it current at once.
    for (void* p : byBlock[17])
        linear.Deallocate(p);
    byBlock[17].clear();
    EXPECT_EQ(17, linear.GetCurrentBlockIndex());
    void* again = linear.Allocate(100, 16);
    EXPECT_FALSE(ThreadsafeLinearAllocator::IsOverflowAllocation(again));
    EXPECT_TRUE(linear.Contains(again));
    linear.Deallocate(again);
    linear.Deallocate(over);
    {
        CapturedLog log;
        linear.FrameMaintenance(false);
        EXPECT_TRUE(log.Text().empty());
        linear.FrameMaintenance(true);
        EXPECT_EQ(1u, log.Count("There are remaining Allocations on the JobTempAlloc. This is a leak, and will "
                                "impact performance"));
    }
    for (auto& block : byBlock)
        for (void* p : block)
            linear.Deallocate(p);
    CapturedLog log;
    linear.FrameMaintenance(true);
    EXPECT_TRUE(log.Text().empty());
    EXPECT_EQ(kMaxBlocks, linear.GetBlockCount()); // blocks are kept for reuse
}

TEST_F(ThreadsafeLinearAllocatorTest, AFullCurrentBlockIsReusedOnceEmpty)
{
    ThreadsafeLinearAllocator linear(512, 1, "TEST_LINEAR", m_Manager.get());
    for (int round = 0; round < 3; ++round)
    {
        void* a = linear.Allocate(100, 16);
        void* b = linear.Allocate(100, 16);
        void* c = linear.Allocate(100, 16);
        linear.Deallocate(a);
        linear.Deallocate(b);
        linear.Deallocate(c);
        // The block is full but empty: the next request resets it instead of overflowing.
        void* d = linear.Allocate(300, 16);
        EXPECT_FALSE(ThreadsafeLinearAllocator::IsOverflowAllocation(d)) << round;
        linear.Deallocate(d);
    }
    EXPECT_EQ(0, linear.GetOverflowCount());
}

TEST_F(ThreadsafeLinearAllocatorTest, ReallocateKeepsOrMovesData)
{
    ThreadsafeLinearAllocator linear(4096, 2, "TEST_LINEAR", m_Manager.get());
    char* p = static_cast<char*>(linear.Allocate(100, 16));
    memset(p, 0x7E, 100);
    EXPECT_EQ(p, linear.Reallocate(p, 50, 16));
    char* q = static_cast<char*>(linear.Reallocate(p, 500, 64));
    ASSERT_NE(p, q);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(q) % 64);
    EXPECT_EQ(0x7E, q[99]);
    EXPECT_EQ(500u, linear.GetPtrSize(q));
    linear.Deallocate(q);
    EXPECT_EQ(0u, linear.GetAllocatedMemorySize());
}

TEST_F(ThreadsafeLinearAllocatorTest, ContainsItsOwnOverflowButNotOtherBlocksOfThatLabel)
{
    ThreadsafeLinearAllocator linear(4096, 2, "TEST_LINEAR", m_Manager.get());
    void* elsewhere = OverflowHeap().Allocate(64, 16);
    EXPECT_FALSE(linear.Contains(elsewhere));
    void* over = linear.Allocate(8000, 16);
    ASSERT_TRUE(ThreadsafeLinearAllocator::IsOverflowAllocation(over));
    EXPECT_TRUE(linear.Contains(over));
    EXPECT_FALSE(linear.Contains(elsewhere)); // the label's other blocks are not the allocator's
    linear.Deallocate(over);
    EXPECT_FALSE(linear.Contains(over));
    OverflowHeap().Deallocate(elsewhere);
}

TEST(ThreadsafeLinearAllocatorThreaded, ConcurrentAllocationsNeverOverlap)
{
    ScopedMemoryManager manager(false);
    // Small blocks force frequent block switches and overflow.
    ThreadsafeLinearAllocator linear(2048, 8, "TEST_LINEAR", manager.get());
    const int kThreads = 4;
    const int kRounds = 2000;
    std::atomic<int> corrupted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]()
            {
                std::vector<std::pair<unsigned char*, size_t>> held;
                for (int i = 0; i < kRounds; ++i)
                {
                    const size_t size = 16 + size_t((i * 37 + t * 11) % 400);
                    unsigned char* p = static_cast<unsigned char*>(linear.Allocate(size, 16));
                    if (p == nullptr)
                        continue;
                    memset(p, t + 1, size);
                    held.emplace_back(p, size);
                    if (held.size() > 6 || i % 5 == 0)
                    {
                        for (auto& [q, n] : held)
                        {
                            if (q[0] != t + 1 || q[n - 1] != t + 1)
                                corrupted.fetch_add(1);
                            linear.Deallocate(q);
                        }
                        held.clear();
                    }
                }
                for (auto& [q, n] : held)
                    linear.Deallocate(q);
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, corrupted.load());
    EXPECT_EQ(0, linear.GetOverflowCount());
    EXPECT_EQ(0u, linear.GetAllocatedMemorySize());
}
} // namespace

/*
 * Checks an allocator that recognises its own blocks and keeps exact statistics about them. The
 * single-threaded tests cover ownership, alignment, reallocation, failure of the underlying
 * allocator and pointers that belong to another instance. The threaded test works in two phases
 * separated by joins: threads first fill lists of marked blocks, then each frees a neighbour's
 * list while allocating more. Several tests end by expecting the counters to be back at zero, so
 * whatever an allocation adds, its release must take off again.
 */
#include "Runtime/Allocator/OrvaneDefaultAllocatorImpl.h"

#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/Tests/TestAllocators.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

// Explicit instantiation compiles every member of the template for this allocator type, including
// those that no test calls.
template class OrvaneDefaultAllocator<FailingLowLevelAllocator>;

using DefaultAllocator = OrvaneDefaultAllocator<LowLevelAllocator>;

TEST(OrvaneDefaultAllocator, ContainsOnlyTheUserPointersOfLiveBlocks)
{
    DefaultAllocator allocator("TEST_DEFAULT");
    char* p = static_cast<char*>(allocator.Allocate(100, 16));
    ASSERT_NE(nullptr, p);
    EXPECT_TRUE(allocator.Contains(p));
    // An address inside the block does not count as owned, although p + 16 lies well within the
    // 100 bytes. Only the exact pointer handed out is recognised.
    EXPECT_FALSE(allocator.Contains(p + 16));
    EXPECT_FALSE(allocator.Contains(nullptr));
    EXPECT_EQ(100u, allocator.GetPtrSize(p));
    allocator.Deallocate(p);
    EXPECT_FALSE(allocator.Contains(p));
}

TEST(OrvaneDefaultAllocator, StatisticsFollowEveryBlockAndReturnToZero)
{
    DefaultAllocator allocator("TEST_DEFAULT");
    const size_t sizes[] = {1, 24, 100, 5000, 70000};
    std::vector<void*> blocks;
    size_t total = 0;
    for (size_t size : sizes)
    {
        blocks.push_back(allocator.Allocate(size, 16));
        total += size;
        EXPECT_EQ(total, allocator.GetAllocatedMemorySize());
    }
    EXPECT_EQ(5u, allocator.GetNumberOfAllocations());
    EXPECT_EQ(total, allocator.GetPeakAllocatedMemorySize());
    // At an alignment of 16 no padding is added, so reserved memory is the 75125 requested bytes
    // plus one fixed overhead for each of the five blocks.
    EXPECT_EQ(total + 5 * DefaultAllocator::kBlockOverhead, allocator.GetReservedMemorySize());
    // Per-block overhead plus the bitmap tables.
    EXPECT_GT(allocator.GetBookKeepingMemorySize(), 5 * DefaultAllocator::kBlockOverhead);

    for (void* p : blocks)
        allocator.Deallocate(p);
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
    EXPECT_EQ(0u, allocator.GetNumberOfAllocations());
    EXPECT_EQ(0u, allocator.GetReservedMemorySize());
    EXPECT_EQ(0u, allocator.GetBookKeepingMemorySize());
    // The peak is a high-water mark and must survive the release of every block.
    EXPECT_EQ(total, allocator.GetPeakAllocatedMemorySize());
}

TEST(OrvaneDefaultAllocator, BlocksAreAlignedAndPaddingIsRecorded)
{
    DefaultAllocator allocator("TEST_DEFAULT");
    for (size_t align : {16, 32, 64, 256, 4096})
    {
        for (size_t size : {1, 17, 1000})
        {
            void* p = allocator.Allocate(size, align);
            ASSERT_NE(nullptr, p);
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % align) << align;
            EXPECT_EQ(size, allocator.GetPtrSize(p));
            memset(p, 0x11, size); // stays inside the block (the sanitizer checks)
            allocator.Deallocate(p);
        }
    }
    // Padding differs with alignment, so a release has to subtract exactly what its own allocation
    // added. Any mismatch over the fifteen combinations would leave a remainder here.
    EXPECT_EQ(0u, allocator.GetBookKeepingMemorySize());
}

TEST(OrvaneDefaultAllocator, ReallocateKeepsContentsAndMovesAcrossAlignments)
{
    DefaultAllocator allocator("TEST_DEFAULT");
    unsigned char* p = static_cast<unsigned char*>(allocator.Allocate(64, 16));
    for (int i = 0; i < 64; ++i)
        p[i] = static_cast<unsigned char>(i);
    unsigned char* q = static_cast<unsigned char*>(allocator.Reallocate(p, 5000, 256));
    ASSERT_NE(nullptr, q);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(q) % 256);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(i, q[i]);
    // The new size replaces the old one in the statistics: 5000 bytes and one allocation, not 5064
    // bytes and two. The old pointer p must not be used from here on.
    EXPECT_EQ(5000u, allocator.GetAllocatedMemorySize());
    EXPECT_EQ(1u, allocator.GetNumberOfAllocations());
    // Shrinking keeps only the first 10 bytes, so q[9] is the last one that can still be checked.
    q = static_cast<unsigned char*>(allocator.Reallocate(q, 10, 16));
    EXPECT_EQ(9, q[9]);
    EXPECT_EQ(10u, allocator.GetAllocatedMemorySize());
    allocator.Deallocate(q);
    EXPECT_EQ(0u, allocator.GetBookKeepingMemorySize());
}

TEST(OrvaneDefaultAllocator, FailedReallocateKeepsTheOldBlock)
{
    FailingLowLevelAllocator::Scope scope;
    OrvaneDefaultAllocator<FailingLowLevelAllocator> allocator("TEST_FAILING");
    char* p = static_cast<char*>(allocator.Allocate(32, 16));
    memset(p, 0x42, 32);
    // The switch is static and so affects every user of this allocator type. It is turned on only
    // after p exists and off again before p is examined and freed.
    FailingLowLevelAllocator::failMalloc = true;
    EXPECT_EQ(nullptr, allocator.Allocate(32, 16));
    // A failed reallocation returns null but leaves p valid and still owned by the caller, as with
    // realloc. The checks below confirm that its contents and the statistics are untouched.
    EXPECT_EQ(nullptr, allocator.Reallocate(p, 4096, 16));
    FailingLowLevelAllocator::failMalloc = false;
    EXPECT_TRUE(allocator.Contains(p));
    EXPECT_EQ(32u, allocator.GetPtrSize(p));
    EXPECT_EQ(0x42, p[31]);
    EXPECT_EQ(32u, allocator.GetAllocatedMemorySize());
    EXPECT_EQ(1u, allocator.GetNumberOfAllocations());
    allocator.Deallocate(p);
}

TEST(OrvaneDefaultAllocator, ForeignPointerIsReportedNotFreed)
{
    DefaultAllocator owner("TEST_OWNER");
    DefaultAllocator other("TEST_OTHER");
    void* p = owner.Allocate(40, 16);
    {
        // The inner scope limits the captured log to this one Deallocate call.
        CapturedLog log;
        other.Deallocate(p);
        EXPECT_TRUE(log.Contains("Memory block freed through an allocator that does not own it.")) << log.Text();
    }
    EXPECT_EQ(nullptr, other.Reallocate(p, 80, 16));
    EXPECT_FALSE(other.TryDeallocate(p)) << "a foreign block is not released by a try either";
    EXPECT_TRUE(owner.Contains(p));
    EXPECT_TRUE(owner.TryDeallocate(p));
    EXPECT_FALSE(owner.Contains(p));
    // After the successful release the pointer is no longer known, so a second try returns false
    // and does not free it twice.
    EXPECT_FALSE(owner.TryDeallocate(p));
}

namespace
{
// Sizes of small, medium and large blocks, as a label's users ask for them.
constexpr size_t kMixedSizes[] = {1, 16, 24, 40, 64, 100, 256, 1000, 4000, 70000};
constexpr size_t kMixedSizeCount = sizeof(kMixedSizes) / sizeof(kMixedSizes[0]);

// Records what a thread wrote into a block, so that another thread can verify it later without
// asking the allocator.
struct Block
{
    unsigned char* ptr;
    size_t size;
    unsigned char fill;
};

// Samples the first, middle and last byte. The block must be non-null and at least one byte long,
// since size - 1 would wrap at zero. For a size of 1 all three samples are the same byte.
bool Intact(const Block& block)
{
    return block.ptr[0] == block.fill && block.ptr[block.size / 2] == block.fill &&
           block.ptr[block.size - 1] == block.fill;
}
} // namespace

// Each thread makes blocks, then frees the blocks another thread made while it makes and frees
// blocks of its own: every block is intact until freed, and the statistics are exactly those of
// the blocks still live, since every thread changed them under the allocator's lock.
TEST(OrvaneDefaultAllocatorThreaded, BlocksFreedOnAnotherThreadLeaveTheStatisticsOfTheLiveOnes)
{
    DefaultAllocator allocator("TEST_DEFAULT");
    constexpr int kThreads = 4;
    constexpr int kBlocks = 1500;
    std::vector<Block> made[kThreads];
    std::vector<Block> kept[kThreads];
    std::atomic<int> broken{0};
    auto make = [&](int t, int i)
    {
        // Because 7 and 10 share no factor, any ten consecutive values of i visit all ten sizes.
        // For example, t = 1 and i = 2 give index 15 % 10 = 5, which is 100 bytes, and a fill of 1
        // + 33 = 34. Fills stay within 1 to 250, so none is zero.
        const size_t size = kMixedSizes[size_t(i * 7 + t) % kMixedSizeCount];
        Block block{static_cast<unsigned char*>(allocator.Allocate(size, 16)), size,
                    static_cast<unsigned char>(1 + (t * 31 + i) % 250)};
        if (block.ptr == nullptr)
        {
            // Failures are counted in an atomic because several threads run this lambda at once.
            // The caller gets an empty block.
            broken.fetch_add(1);
            return Block{nullptr, 0, 0};
        }
        memset(block.ptr, block.fill, size);
        return block;
    };

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]()
            {
                // Each thread appends only to its own vector, so the vectors need no lock.
                for (int i = 0; i < kBlocks; ++i)
                    made[t].push_back(make(t, i));
            });
    for (std::thread& thread : threads)
        thread.join();
    threads.clear();
    size_t madeBytes = 0;
    for (const std::vector<Block>& blocks : made)
        for (const Block& block : blocks)
            madeBytes += block.size;
    // This has to stop the test, because the next phase reads through every pointer in the lists
    // and a failed allocation left a null there.
    ASSERT_EQ(0, broken.load());
    EXPECT_EQ(madeBytes, allocator.GetAllocatedMemorySize());

    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]()
            {
                // Thread t takes the list of thread t + 1, and the last thread takes that of
                // thread 0. Each list therefore has exactly one thread freeing it, and no list
                // changes during this phase.
                const std::vector<Block>& others = made[(t + 1) % kThreads];
                for (size_t i = 0; i < others.size(); ++i)
                {
                    // The contents are checked first, since the block may not be read once it is
                    // released.
                    if (!Intact(others[i]) || !allocator.TryDeallocate(others[i].ptr))
                        broken.fetch_add(1);
                    // Of its own new blocks, every other one goes again at once and the rest stay.
                    const Block own = make(t, kBlocks + int(i));
                    // The lambda has already counted this failure, so it is not counted again.
                    if (own.ptr == nullptr)
                        continue;
                    if (i % 2 == 0)
                        kept[t].push_back(own);
                    else if (!Intact(own) || !allocator.TryDeallocate(own.ptr))
                        broken.fetch_add(1);
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, broken.load());

    size_t liveBytes = 0;
    size_t liveCount = 0;
    for (const std::vector<Block>& blocks : kept)
        for (const Block& block : blocks)
            if (block.ptr != nullptr)
            {
                EXPECT_TRUE(allocator.Contains(block.ptr));
                EXPECT_TRUE(Intact(block));
                liveBytes += block.size;
                ++liveCount;
            }
    // Each thread keeps the blocks with even i, 750 of its 1500, so 3000 remain live when nothing
    // has failed.
    EXPECT_EQ(liveCount, allocator.GetNumberOfAllocations());
    EXPECT_EQ(liveBytes, allocator.GetAllocatedMemorySize());
    EXPECT_EQ(liveBytes + liveCount * DefaultAllocator::kBlockOverhead, allocator.GetReservedMemorySize());
    // All the first-phase blocks were live together, so the peak is at least their total. How far
    // it rose above that depends on how the threads interleaved, which rules out an exact
    // comparison.
    EXPECT_GE(allocator.GetPeakAllocatedMemorySize(), madeBytes);

    for (const std::vector<Block>& blocks : kept)
        for (const Block& block : blocks)
            if (block.ptr != nullptr)
                allocator.Deallocate(block.ptr);
    EXPECT_EQ(0u, allocator.GetNumberOfAllocations());
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
    EXPECT_EQ(0u, allocator.GetReservedMemorySize());
    EXPECT_EQ(0u, allocator.GetBookKeepingMemorySize()) << "every table of the bitmap went with its last block";
}

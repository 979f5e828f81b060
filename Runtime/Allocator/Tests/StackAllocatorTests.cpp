/*
 * Checks how the stack allocator places, pops, moves and counts its allocations, and how its block
 * grows. The fixture registers a recording allocator as a custom label of its own memory manager,
 * and MakeStack gives that label to a new stack, so a request the block cannot hold arrives at
 * m_Overflow. The tests compare returned pointers with the counters kept by the stack and by the
 * recorder. Every stack is a local of its test body, so it is gone before the fixture removes the
 * label.
 */
#include "Runtime/Allocator/StackAllocator.h"

#include "Runtime/Allocator/Tests/TestAllocators.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// A stack allocator whose overflow goes to a recording allocator (exact sizes) through a
// custom label of a separate manager.
class StackAllocatorTest : public ::testing::Test
{
protected:
    // The manager is only a registry for the label here: false skips StaticInitialize.
    StackAllocatorTest() : m_Manager(false) { m_OverflowLabel = m_Manager->AddCustomAllocator(&m_Overflow); }
    ~StackAllocatorTest() override { m_Manager->RemoveCustomAllocator(m_OverflowLabel); }

    StackAllocator MakeStack(size_t blockSize)
    {
        return StackAllocator(blockSize, m_OverflowLabel, "TEST_STACK", m_Manager.get());
    }

    // Declared before m_Overflow, so it is destroyed after it; the destructor body has taken the
    // label out by then, and the manager never holds a dead allocator.
    ScopedMemoryManager m_Manager;
    RecordingAllocator m_Overflow;
    MemLabelIdentifier m_OverflowLabel = -1;
};

TEST_F(StackAllocatorTest, FreeingTheTopPopsFreedAllocationsBelowIt)
{
    StackAllocator stack = MakeStack(64 * 1024);
    void* a = stack.Allocate(100, 16);
    void* b = stack.Allocate(200, 16);
    void* c = stack.Allocate(300, 16);
    EXPECT_EQ(c, stack.GetTop());
    // Sizes count as requested, 100 + 200 + 300, without alignment padding; headers are counted
    // apart.
    EXPECT_EQ(600u, stack.GetAllocatedMemorySize());
    EXPECT_EQ(3 * StackAllocator::kHeaderSize, stack.GetBookKeepingMemorySize());

    EXPECT_TRUE(stack.TryDeallocate(b));
    EXPECT_EQ(c, stack.GetTop()); // B's space waits for C
    EXPECT_EQ(2u, stack.GetNumberOfAllocations());
    EXPECT_TRUE(stack.TryDeallocate(c));
    EXPECT_EQ(a, stack.GetTop()); // B went with C
    // The next allocation reuses the space right after A.
    void* d = stack.Allocate(10, 16);
    // A's 100 bytes are padded by 12 to 112, the next multiple of 16, and D's payload follows one
    // header later.
    EXPECT_EQ(static_cast<char*>(a) + 100 + 12 + StackAllocator::kHeaderSize, static_cast<char*>(d));
    stack.Deallocate(d);
    stack.Deallocate(a);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(0u, stack.GetAllocatedMemorySize());
    EXPECT_EQ(0u, stack.GetBookKeepingMemorySize());
    // D only brought the total to 110, so the peak of 600 stands.
    EXPECT_EQ(600u, stack.GetPeakAllocatedMemorySize());
    EXPECT_EQ(0, m_Overflow.requests);
}

TEST_F(StackAllocatorTest, AllocationsAreAligned)
{
    StackAllocator stack = MakeStack(64 * 1024);
    std::vector<void*> blocks;
    // Alignments 1 and 8 are raised to 16. The odd size of 13 leaves the end of each block
    // unaligned, so the next one needs padding.
    for (size_t align : {1, 8, 16, 32, 64, 256})
    {
        void* p = stack.Allocate(13, align);
        ASSERT_NE(nullptr, p);
        const size_t expected = align < 16 ? 16 : align;
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % expected) << align;
        EXPECT_TRUE(stack.Contains(p));
        blocks.push_back(p);
    }
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        stack.Deallocate(*it);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST_F(StackAllocatorTest, ReallocateGrowsTheTopInPlaceAndMovesOthers)
{
    StackAllocator stack = MakeStack(64 * 1024);
    char* a = static_cast<char*>(stack.Allocate(64, 16));
    char* b = static_cast<char*>(stack.Allocate(64, 16));
    memset(a, 0xA1, 64);
    EXPECT_EQ(b, stack.Reallocate(b, 4000, 16)); // the top grows where it stands
    EXPECT_EQ(4000u, stack.GetPtrSize(b));
    EXPECT_EQ(4064u, stack.GetAllocatedMemorySize());

    EXPECT_EQ(a, stack.Reallocate(a, 32, 16));                      // shrinking below the top stays put
    char* moved = static_cast<char*>(stack.Reallocate(a, 500, 16)); // growing below the top moves
    ASSERT_NE(a, moved);
    // Byte 31 is the last of the 32 that A kept after shrinking, so the move must copy up to
    // there.
    EXPECT_EQ(static_cast<char>(0xA1), moved[31]);
    EXPECT_EQ(moved, stack.GetTop());
    // 4000 for B plus 500 for the moved block; A's 32 bytes left the count with the move.
    EXPECT_EQ(4500u, stack.GetAllocatedMemorySize());
    stack.Deallocate(moved);
    stack.Deallocate(b); // A was freed by the move: everything pops
    EXPECT_TRUE(stack.IsEmpty());
}

TEST_F(StackAllocatorTest, OverflowGoesToTheFallbackLabel)
{
    StackAllocator stack = MakeStack(4096);
    void* inBlock = stack.Allocate(1000, 16);
    void* big = stack.Allocate(10000, 16); // larger than the block
    ASSERT_NE(nullptr, big);
    EXPECT_TRUE(m_Overflow.Contains(big));
    EXPECT_TRUE(stack.IsOverflowAllocation(big));
    EXPECT_FALSE(stack.IsOverflowAllocation(inBlock));
    EXPECT_EQ(10000u, stack.GetOverflowBytes());
    EXPECT_EQ(10000u, stack.GetPtrSize(big));
    EXPECT_TRUE(stack.Contains(big));
    EXPECT_EQ(inBlock, stack.GetTop()); // overflow never becomes the top

    void* bigger = stack.Reallocate(big, 30000, 16);
    ASSERT_NE(nullptr, bigger);
    // The new size replaces the old one in the count: 30000, not 40000.
    EXPECT_EQ(30000u, stack.GetOverflowBytes());
    EXPECT_EQ(30000u, stack.GetOverflowPeak());
    int foreign = 0;
    stack.Deallocate(&foreign); // neither in the block nor an overflow block: the count stays
    EXPECT_EQ(30000u, stack.GetOverflowBytes());
    stack.Deallocate(bigger);
    EXPECT_EQ(0u, stack.GetOverflowBytes());
    EXPECT_FALSE(m_Overflow.Contains(bigger));
    stack.Deallocate(inBlock);

    // A failing fallback gives null.
    m_Overflow.fail = true;
    EXPECT_EQ(nullptr, stack.Allocate(10000, 16));
}

TEST_F(StackAllocatorTest, FrameMaintenanceGrowsTheBlockToCoverTheOverflow)
{
    struct Case
    {
        size_t blockSize;
        size_t overflow;
        size_t grownTo;
    };
    // The need is the block size plus the overflow. 4096 + 4097 = 8193 is one byte past 8192, so
    // doubling goes on to 16384; 1048576 + 1048577 is one byte past 2 MiB, so the result is 3 MiB.
    const Case cases[] = {
        {64 * 1024, 100000, 262144},   // 165,536 needed: doubling
        {64 * 1024, 2000000, 2097152}, // just above 2 MiB - 64 KiB: 2 MiB
        {1048576, 1048577, 3145728},   // beyond 2 MiB: whole MiB steps
        {4096, 4097, 16384},
    };
    for (const Case& c : cases)
    {
        StackAllocator stack = MakeStack(c.blockSize);
        void* keep = stack.Allocate(16, 16);
        void* over = stack.Allocate(c.overflow, 16);
        ASSERT_NE(nullptr, over);
        // Growth replaces the block, so it waits until neither overflow nor stack allocations are
        // live; the three calls lift these conditions one by one.
        stack.FrameMaintenance(false);
        EXPECT_EQ(c.blockSize, stack.GetBlockSize()) << "overflow still live";
        stack.Deallocate(over);
        stack.FrameMaintenance(false);
        EXPECT_EQ(c.blockSize, stack.GetBlockSize()) << "stack not empty";
        stack.Deallocate(keep);
        stack.FrameMaintenance(false);
        EXPECT_EQ(c.grownTo, stack.GetBlockSize()) << c.overflow;
        EXPECT_EQ(c.grownTo, stack.GetReservedMemorySize());
        EXPECT_EQ(0u, stack.GetOverflowPeak());
        // The grown block serves the same request without overflowing.
        void* again = stack.Allocate(c.overflow, 16);
        EXPECT_FALSE(stack.IsOverflowAllocation(again));
        stack.Deallocate(again);
        stack.FrameMaintenance(true);
        EXPECT_EQ(c.grownTo, stack.GetBlockSize()) << "never shrinks";
    }
}

TEST_F(StackAllocatorTest, SetBlockSizeReplacesTheBlock)
{
    StackAllocator stack = MakeStack(64 * 1024);
    stack.SetBlockSize(262144);
    EXPECT_EQ(262144u, stack.GetBlockSize());
    EXPECT_EQ(262144u, stack.GetReservedMemorySize());
    // Too large for the first 64 KiB block, so it fits only if the new one is in use.
    void* p = stack.Allocate(200000, 16);
    EXPECT_FALSE(stack.IsOverflowAllocation(p));
    stack.Deallocate(p);
}

TEST_F(StackAllocatorTest, FreeingTwiceCountsOnce)
{
    StackAllocator stack = MakeStack(64 * 1024);
    void* a = stack.Allocate(100, 16);
    void* b = stack.Allocate(100, 16);
    stack.Deallocate(a);
    // A is already marked freed but still lies under B, so this second call must leave the counts
    // at one allocation and 100 bytes.
    stack.Deallocate(a);
    EXPECT_EQ(1u, stack.GetNumberOfAllocations());
    EXPECT_EQ(100u, stack.GetAllocatedMemorySize());
    stack.Deallocate(b);
    stack.Deallocate(b); // the stack is empty: a stale pointer is ignored
    EXPECT_EQ(0u, stack.GetNumberOfAllocations());
    EXPECT_EQ(0, m_Overflow.requests);
}
} // namespace

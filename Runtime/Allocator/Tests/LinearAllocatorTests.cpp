/*
 * Checks an allocator that hands out memory by moving a pointer forward through its last block and
 * adds a block when the next request does not fit. Single allocations are not freed here: purge
 * either rewinds to the first block or releases them all. The tests read the block list directly,
 * so they fix the exact offsets and sizes.
 */
#include "Runtime/Allocator/LinearAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{
TEST(ForwardLinearAllocator, BumpsWithinTheLastBlock)
{
    ForwardLinearAllocator allocator(256, kMemDefault);
    char* a = static_cast<char*>(allocator.allocate(100, 16));
    char* b = static_cast<char*>(allocator.allocate(100, 16));
    ASSERT_EQ(allocator.GetBlocks().size(), 1u);
    const char* start = allocator.GetBlocks().front().start;
    EXPECT_EQ(a - start, 0);
    // The first 100 bytes end at 100, which rounds up to 112 for 16-byte alignment.
    EXPECT_EQ(b - start, 112);

    char* c = static_cast<char*>(allocator.allocate(100, 16));
    // b ends at 212, the next aligned start is 224, and 224 + 100 = 324 passes the 256-byte block.
    ASSERT_EQ(allocator.GetBlocks().size(), 2u);
    EXPECT_EQ(c, allocator.GetBlocks().back().start);
    memset(a, 1, 100);
    memset(b, 2, 100);
    memset(c, 3, 100);
    EXPECT_EQ(a[99], 1);
    EXPECT_EQ(b[0], 2);
}

TEST(ForwardLinearAllocator, LargeRequestGetsABlockOfItsOwnSize)
{
    ForwardLinearAllocator allocator(256, kMemDefault);
    void* p = allocator.allocate(1000, 4);
    ASSERT_EQ(allocator.GetBlocks().size(), 1u);
    EXPECT_EQ(allocator.GetBlocks().front().size, 1000u);
    EXPECT_EQ(p, allocator.GetBlocks().front().start);
    EXPECT_EQ(allocator.GetBlocks().front().Free(), 0u);
}

TEST(ForwardLinearAllocator, WideAlignmentFitsInAFreshBlock)
{
    // A request for 256 bytes at 128-byte alignment in 256-byte blocks: the new block must be
    // aligned itself, or the aligned start would run past its end.
    ForwardLinearAllocator allocator(256, kMemDefault);
    allocator.allocate(8, 1);
    for (int i = 0; i < 4; ++i)
    {
        char* p = static_cast<char*>(allocator.allocate(256, 128));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 128, 0u);
        const LinearAllocatorBase::Block& last = allocator.GetBlocks().back();
        EXPECT_LE(p + 256, last.start + last.size);
        memset(p, 0, 256);
    }
}

TEST(ForwardLinearAllocator, PurgeKeepsTheFirstBlockOrReleasesAll)
{
    ForwardLinearAllocator allocator(256, kMemDefault);
    allocator.purge(false); // no blocks: nothing happens
    EXPECT_TRUE(allocator.GetBlocks().empty());

    for (int i = 0; i < 3; ++i)
        allocator.allocate(200, 8);
    // Two 200-byte requests exceed 256 bytes, so each takes a block of its own.
    ASSERT_EQ(allocator.GetBlocks().size(), 3u);
    const char* first = allocator.GetBlocks().front().start;
    allocator.purge(false);
    ASSERT_EQ(allocator.GetBlocks().size(), 1u);
    EXPECT_EQ(allocator.GetBlocks().front().start, first);
    EXPECT_EQ(allocator.GetBlocks().front().Used(), 0u);
    // The purged block is reused from its start, so pointers handed out before the purge now
    // overlap new data.
    EXPECT_EQ(allocator.allocate(10, 4), first);

    allocator.allocate(250, 4);
    allocator.allocate(250, 4);
    allocator.purge(true);
    EXPECT_TRUE(allocator.GetBlocks().empty());
}
} // namespace

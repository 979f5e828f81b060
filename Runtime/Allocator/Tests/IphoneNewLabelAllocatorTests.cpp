/*
 * Checks that ownership is decided by a block's start address: interior, foreign and freed
 * pointers are not recognised, and a resize or free of a foreign one is turned away. Blocks are
 * resized and released through the same allocator, and the lookup is repeated after the change.
 */
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"

#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

TEST(IphoneNewLabelAllocator, ContainsOnlyTheStartOfLiveBlocks)
{
    IphoneNewLabelAllocator allocator;
    char* p = static_cast<char*>(allocator.Allocate(100, 16));
    ASSERT_NE(nullptr, p);
    EXPECT_TRUE(allocator.Contains(p));
    EXPECT_FALSE(allocator.Contains(p + 16)); // inside the block
    EXPECT_GE(allocator.GetPtrSize(p), 100u);
    // An interior address reports size 0 rather than the rest of the block.
    EXPECT_EQ(0u, allocator.GetPtrSize(p + 16));

    void* system = malloc(32); // the system heap's, not the allocator's
    EXPECT_FALSE(allocator.Contains(system));
    free(system);

    allocator.Deallocate(p);
    EXPECT_FALSE(allocator.Contains(p));
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize()); // keeps no statistics
}

TEST(IphoneNewLabelAllocator, AlignedReallocateCopiesAndKeepsTheOldBlockOnFailure)
{
    IphoneNewLabelAllocator allocator;
    unsigned char* p = static_cast<unsigned char*>(allocator.Allocate(50, 64));
    ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(p) % 64);
    for (int i = 0; i < 50; ++i)
        p[i] = static_cast<unsigned char>(i);
    unsigned char* q = static_cast<unsigned char*>(allocator.Reallocate(p, 5000, 64));
    ASSERT_NE(nullptr, q);
    // The move must honour the 64-byte alignment again, which the system realloc would not
    // promise.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(q) % 64);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(i, q[i]);
    EXPECT_TRUE(allocator.Contains(q));

    int local = 0;
    EXPECT_EQ(nullptr, allocator.Reallocate(&local, 10, 16)); // not the allocator's block
    {
        CapturedLog log;
        allocator.Deallocate(&local);
        EXPECT_TRUE(log.Contains("does not own it")) << log.Text();
    }
    // Size 0 frees the block, so null here is success, not failure.
    EXPECT_EQ(nullptr, allocator.Reallocate(q, 0, 16));
    EXPECT_FALSE(allocator.Contains(q));
}

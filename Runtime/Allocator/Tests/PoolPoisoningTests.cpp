// Under the address sanitizer the pooling allocators mark what they hand out and take back,
// so a use after free or an overrun inside a pool is reported like one on the system heap.
#include "Runtime/Allocator/AddressSanitizer.h"
#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/tlsf.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
class PoolPoisoning : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!kAddressSanitizerMarks)
            GTEST_SKIP() << "marks exist only under the address sanitizer";
    }
};

// Every byte of [begin, begin + size) is usable, and the bytes just outside are not.
::testing::AssertionResult UsableExactly(const void* begin, size_t size)
{
    const char* p = static_cast<const char*>(begin);
    for (size_t i = 0; i < size; ++i)
        if (IsMemoryPoisoned(p + i))
            return ::testing::AssertionFailure() << "byte " << i << " of " << size << " is marked unusable";
    if (!IsMemoryPoisoned(p + size))
        return ::testing::AssertionFailure() << "the byte after the block is usable";
    return ::testing::AssertionSuccess();
}

TEST_F(PoolPoisoning, TlsfMarksPayloadsAsTheyAreHandedOutMovedAndFreed)
{
    const size_t bytes = tlsf_size() + tlsf_pool_overhead() + 64 * 1024;
    char* memory = static_cast<char*>(aligned_alloc(16, (bytes + 15) & ~size_t(15)));
    tlsf_t tlsf = tlsf_create(memory, bytes);
    ASSERT_NE(nullptr, tlsf);
    EXPECT_TRUE(IsMemoryPoisoned(memory + bytes / 2)); // nothing handed out yet

    char* a = static_cast<char*>(tlsf_memalign(tlsf, 8, 100));
    char* b = static_cast<char*>(tlsf_memalign(tlsf, 64, 40));
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    // The whole block is the caller's (the block size is what the heap reports as usable).
    EXPECT_TRUE(UsableExactly(a, tlsf_block_size(a)));
    EXPECT_TRUE(UsableExactly(b, tlsf_block_size(b)));

    // Shrunk in place, the tail goes back to the heap; grown in place, it is usable again.
    char* shrunk = static_cast<char*>(tlsf_realloc_align(tlsf, a, 8, 16));
    ASSERT_EQ(a, shrunk);
    EXPECT_TRUE(UsableExactly(a, tlsf_block_size(a)));
    char* grown = static_cast<char*>(tlsf_realloc_align(tlsf, a, 8, 48));
    ASSERT_EQ(a, grown);
    EXPECT_TRUE(UsableExactly(a, tlsf_block_size(a)));

    // Moved, the copy is usable and the old block is not.
    a[0] = 42;
    char* moved = static_cast<char*>(tlsf_realloc_align(tlsf, a, 8, 4000));
    ASSERT_NE(nullptr, moved);
    ASSERT_NE(a, moved);
    EXPECT_EQ(42, moved[0]);
    EXPECT_TRUE(IsMemoryPoisoned(a));
    EXPECT_TRUE(UsableExactly(moved, tlsf_block_size(moved)));

    tlsf_free(tlsf, b);
    EXPECT_TRUE(IsMemoryPoisoned(b));
    tlsf_free(tlsf, moved);
    EXPECT_TRUE(IsMemoryPoisoned(moved + 100));
    EXPECT_EQ(0, tlsf_check_heap(tlsf));

    // Destroyed, the region is its owner's again.
    tlsf_destroy(tlsf);
    EXPECT_FALSE(IsMemoryPoisoned(memory));
    EXPECT_FALSE(IsMemoryPoisoned(memory + bytes / 2));
    free(memory);
}

TEST_F(PoolPoisoning, MemoryPoolMarksBlocksAsTheyAreHandedOutAndFreed)
{
    // 100-byte blocks do not start on the sanitizer's 8-byte granules: marks may be coarser
    // there, but never make a handed-out byte unusable.
    for (int blockSize : {64, 100})
    {
        MemoryPool pool(false, "test", blockSize, 4096);
        char* a = static_cast<char*>(pool.Allocate());
        char* b = static_cast<char*>(pool.Allocate());
        ASSERT_NE(nullptr, a);
        ASSERT_NE(nullptr, b);
        for (int i = 0; i < blockSize; ++i)
        {
            ASSERT_FALSE(IsMemoryPoisoned(a + i)) << blockSize << " byte " << i;
            ASSERT_FALSE(IsMemoryPoisoned(b + i)) << blockSize << " byte " << i;
        }
        EXPECT_TRUE(IsMemoryPoisoned(b + 2 * blockSize + 16)); // a block not handed out

        pool.Deallocate(a);
        EXPECT_TRUE(IsMemoryPoisoned(a + 16));
        EXPECT_TRUE(IsMemoryPoisoned(a + blockSize - 16));
        EXPECT_FALSE(IsMemoryPoisoned(b)); // the neighbour stays usable
        EXPECT_FALSE(IsMemoryPoisoned(b + blockSize - 1));

        // Handed out again, the block is usable; the free list survived its marks.
        EXPECT_EQ(a, pool.Allocate());
        EXPECT_FALSE(IsMemoryPoisoned(a + 16));
        const long freeBlocks = pool.GetBlocksPerBubble() - 2;
        EXPECT_EQ(freeBlocks, pool.CheckConsistency());
        pool.Deallocate(a);
        pool.Deallocate(b);
        EXPECT_EQ(freeBlocks + 2, pool.CheckConsistency());
    }
}

TEST_F(PoolPoisoning, StackAllocatorMarksPayloadsToTheByte)
{
    StackAllocator stack(4096, kMemTempOverflow, "TEST_STACK", nullptr);
    char* a = static_cast<char*>(stack.Allocate(40, 16));
    char* b = static_cast<char*>(stack.Allocate(21, 16));
    ASSERT_TRUE(stack.Contains(a));
    ASSERT_TRUE(stack.Contains(b));
    EXPECT_TRUE(UsableExactly(a, 40));
    EXPECT_TRUE(UsableExactly(b, 21));

    // Shrunk in place, the tail is unusable at once.
    ASSERT_EQ(b, stack.Reallocate(b, 9, 16));
    EXPECT_TRUE(UsableExactly(b, 9));

    stack.Deallocate(a); // below the top: its space stays, its bytes do not
    EXPECT_TRUE(IsMemoryPoisoned(a));
    EXPECT_FALSE(IsMemoryPoisoned(b));
    stack.Deallocate(b);
    EXPECT_TRUE(IsMemoryPoisoned(b));

    // The space is handed out again, usable.
    char* c = static_cast<char*>(stack.Allocate(40, 16));
    EXPECT_EQ(a, c);
    EXPECT_TRUE(UsableExactly(c, 40));
    stack.Deallocate(c);
}
} // namespace

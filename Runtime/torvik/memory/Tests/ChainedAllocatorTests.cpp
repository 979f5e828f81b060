#include "Runtime/torvik/memory/Allocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <vector>

namespace ChainedAllocatorTests
{
// The tests sit in the fixture's unnamed namespace too: g++ refuses a test class of external
// linkage whose base is local to the unit.
namespace
{
using torvik::memory::ChainedAllocator;

// Stands in for the memory manager: counts the blocks asked for and knows which are live.
class CountingAllocator : public torvik::memory::Allocator
{
public:
    ~CountingAllocator()
    {
        for (auto& entry : m_Live)
            std::free(entry.first);
    }
    void* Allocate(uint32_t size, uint32_t align) override
    {
        sizes.push_back(size);
        aligns.push_back(align);
        if (fail)
            return nullptr;
        void* p = std::aligned_alloc(align, (size + align - 1) / align * align);
        m_Live[static_cast<char*>(p)] = size;
        return p;
    }
    void Deallocate(void* ptr) override
    {
        ++frees;
        if (m_Live.erase(static_cast<char*>(ptr)) != 0)
            std::free(ptr);
    }
    // The position of the live block holding p in the order of their addresses, or -1.
    int BlockOf(const void* p) const
    {
        int index = 0;
        for (const auto& entry : m_Live)
        {
            if (p >= entry.first && static_cast<const char*>(p) < entry.first + entry.second)
                return index;
            ++index;
        }
        return -1;
    }
    // True when [p, p + size) lies inside one live block, past its 24-byte header.
    bool Holds(const void* p, size_t size) const
    {
        for (const auto& entry : m_Live)
        {
            if (p >= entry.first + 24 && static_cast<const char*>(p) + size <= entry.first + entry.second)
                return true;
        }
        return false;
    }
    size_t LiveBlocks() const { return m_Live.size(); }

    std::vector<size_t> sizes;
    std::vector<size_t> aligns;
    int frees = 0;
    bool fail = false;

private:
    std::map<char*, size_t> m_Live;
};

class ChainedAllocatorTest : public ::testing::Test
{
protected:
    CountingAllocator m_Counter;
};

constexpr uint64_t Block(uint64_t capacity)
{
    return ChainedAllocator::BlockAllocationSize(capacity);
}

// One step: an allocation (alignment not 0) or a reservation (alignment 0), then the blocks
// asked for so far, the size of the last one, and whether the result shares the block of the
// step before.
struct Step
{
    uint32_t size;
    uint32_t alignment;
    size_t blocks;
    uint64_t lastBlock;
    int sameBlockAsPrevious; // -1: not checked
};

struct Case
{
    const char* name;
    std::vector<Step> steps;
};

TEST_F(ChainedAllocatorTest, EdgeCasesOfTheBlockChain)
{
    static_assert(Block(0) == 39, "24 bytes of header and 15 of alignment");
    const Case cases[] = {
        {"the first allocation makes one default block and later ones fit in it",
         {{100, 16, 1, Block(4096), -1}, {200, 4, 1, Block(4096), 1}, {3000, 8, 1, Block(4096), 1}}},
        {"a request larger than the default gets a block of size + alignment - 1",
         {{10000, 16, 2, Block(10015), -1}, {10, 1, 2, Block(10015), 1}, {100, 4, 3, Block(4096), 0}}},
        {"the fit test adds alignment - 1 even when the cursor is aligned", {{4096, 16, 2, Block(4111), -1}}},
        {"a request that fits exactly with its padding stays in the block", {{4081, 16, 1, Block(4096), -1}}},
        {"Reserve(0) does nothing", {{0, 0, 0, 0, -1}}},
        {"Reserve(n) on an empty allocator makes a block of exactly n",
         {{100, 0, 1, Block(100), -1}, {100, 1, 1, Block(100), -1}, {1, 1, 2, Block(4096), 0}}},
        {"Reserve abandons the free space of the current block",
         {{16, 4, 1, Block(4096), -1}, {50, 0, 2, Block(4096), -1}, {16, 4, 2, Block(4096), 0}}},
        {"Reserve larger than the default block gets a block of its own size",
         {{16, 4, 1, Block(4096), -1}, {9000, 0, 2, Block(9000), -1}, {8990, 4, 2, Block(9000), -1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Counter.sizes.clear();
        {
            ChainedAllocator allocator(4096, &m_Counter);
            void* previous = nullptr;
            for (const Step& step : c.steps)
            {
                void* p = nullptr;
                if (step.alignment == 0)
                    allocator.Reserve(step.size);
                else
                {
                    p = allocator.Allocate(step.size, step.alignment);
                    ASSERT_NE(p, nullptr);
                    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % step.alignment, 0u);
                    EXPECT_TRUE(m_Counter.Holds(p, step.size));
                }
                ASSERT_EQ(m_Counter.sizes.size(), step.blocks);
                if (step.blocks != 0)
                {
                    EXPECT_EQ(m_Counter.sizes.back(), step.lastBlock);
                }
                if (step.sameBlockAsPrevious >= 0 && previous != nullptr)
                {
                    EXPECT_EQ(m_Counter.BlockOf(p) == m_Counter.BlockOf(previous), step.sameBlockAsPrevious == 1);
                }
                if (p != nullptr)
                    previous = p;
            }
            for (size_t a : m_Counter.aligns)
                EXPECT_EQ(a, 16u);
        }
        EXPECT_EQ(m_Counter.LiveBlocks(), 0u) << "the destructor resets";
    }
}

TEST_F(ChainedAllocatorTest, DeallocateKeepsMemoryAndResetFreesEveryBlock)
{
    ChainedAllocator allocator(256, &m_Counter);
    EXPECT_TRUE(allocator.IsEmpty());
    allocator.Reset(); // nothing to free
    char* a = static_cast<char*>(allocator.Allocate(64, 16));
    allocator.Deallocate(a);
    allocator.Deallocate(nullptr);
    char* b = static_cast<char*>(allocator.Allocate(64, 16));
    EXPECT_EQ(m_Counter.frees, 0);
    EXPECT_GE(b, a + 64) << "deallocated memory is never handed out again";
    allocator.Allocate(1000, 4);
    allocator.Allocate(1000, 4);
    EXPECT_EQ(m_Counter.LiveBlocks(), 3u);

    allocator.Reset();
    EXPECT_TRUE(allocator.IsEmpty());
    EXPECT_EQ(m_Counter.LiveBlocks(), 0u);
    EXPECT_EQ(m_Counter.frees, 3);
    EXPECT_EQ(allocator.GetDefaultBlockSize(), 256u);

    // A new chain starts with a default block.
    m_Counter.sizes.clear();
    EXPECT_NE(allocator.Allocate(8, 8), nullptr);
    ASSERT_EQ(m_Counter.sizes.size(), 1u);
    EXPECT_EQ(m_Counter.sizes[0], Block(256));
}

TEST_F(ChainedAllocatorTest, AFailedBlockLeavesTheAllocatorAsItWas)
{
    ChainedAllocator allocator(128, &m_Counter);
    m_Counter.fail = true;
    EXPECT_EQ(allocator.Allocate(8, 4), nullptr);
    allocator.Init();
    allocator.Reserve(64);
    EXPECT_TRUE(allocator.IsEmpty());

    m_Counter.fail = false;
    char* a = static_cast<char*>(allocator.Allocate(8, 4));
    ASSERT_NE(a, nullptr);
    m_Counter.fail = true;
    EXPECT_EQ(allocator.Allocate(500, 4), nullptr);
    allocator.Reserve(64);
    m_Counter.fail = false;
    // The cursor did not move: the next small request still comes from the first block, right after a.
    char* b = static_cast<char*>(allocator.Allocate(8, 4));
    EXPECT_EQ(b, a + 8);
    EXPECT_EQ(m_Counter.LiveBlocks(), 1u);
}

TEST(TorvikAllocator, AllocatesUnderItsLabelWithTheAlignmentAsked)
{
    torvik::memory::TorvikAllocator allocator(kMemAnimation);
    void* p = allocator.Allocate(100, 64);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    allocator.Deallocate(p);
    allocator.Deallocate(nullptr);
}
} // namespace
} // namespace ChainedAllocatorTests

#include "Runtime/Allocator/AddressSanitizer.h"
#include "Runtime/Allocator/tlsf.h"

#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <sys/mman.h>
#include <vector>

namespace
{
struct WalkedBlock
{
    void* ptr;
    size_t size;
    bool used;
};

void CollectBlock(void* ptr, size_t size, int used, void* user)
{
    static_cast<std::vector<WalkedBlock>*>(user)->push_back({ptr, size, used != 0});
}

std::vector<WalkedBlock> Walk(tlsf_t tlsf)
{
    std::vector<WalkedBlock> blocks;
    tlsf_walk_heap(tlsf, CollectBlock, &blocks);
    return blocks;
}

// A heap over an aligned region of its own.
class TlsfHeap : public ::testing::Test
{
protected:
    void Create(size_t poolBytes)
    {
        m_Bytes = tlsf_size() + tlsf_pool_overhead() + poolBytes;
        m_Memory = static_cast<char*>(aligned_alloc(16, (m_Bytes + 15) & ~size_t(15)));
        m_Tlsf = tlsf_create(m_Memory, m_Bytes);
        ASSERT_NE(nullptr, m_Tlsf);
    }
    // Destroyed first: under the address sanitizer the heap marks its region, and memory
    // handed back to the system still marked would be reported wherever it is used next.
    void TearDown() override
    {
        tlsf_destroy(m_Tlsf);
        free(m_Memory);
    }

    // Sum of the payloads plus the size words of every block but the first: the pool size.
    size_t WalkedPoolSize()
    {
        size_t total = 0;
        std::vector<WalkedBlock> blocks = Walk(m_Tlsf);
        for (const WalkedBlock& b : blocks)
            total += b.size;
        return total + (blocks.empty() ? 0 : (blocks.size() - 1) * 8);
    }

    char* m_Memory = nullptr;
    size_t m_Bytes = 0;
    tlsf_t m_Tlsf = nullptr;
};

TEST(Tlsf, CreateAcceptsOnlyPoolsInRange)
{
    // 64-bit control structure: 6,536 bytes, plus two 8-byte size words around the pool.
    EXPECT_EQ(6576u, tlsf_create_size_min());
    std::vector<uint64_t> memory(tlsf_create_size_min() / 8 + 8);

    {
        CapturedLog log;
        EXPECT_EQ(nullptr, tlsf_create(memory.data(), tlsf_create_size_min() - 1));
        EXPECT_TRUE(log.Contains("tlsf_create: Pool size must be between 6576 and 4294973848 bytes.")) << log.Text();
        EXPECT_EQ(nullptr, tlsf_create(memory.data(), 100)); // below the control structure itself
    }

    tlsf_t tlsf = tlsf_create(memory.data(), tlsf_create_size_min());
    ASSERT_EQ(static_cast<void*>(memory.data()), tlsf);
    std::vector<WalkedBlock> blocks = Walk(tlsf);
    ASSERT_EQ(1u, blocks.size());
    EXPECT_EQ(24u, blocks[0].size);
    EXPECT_FALSE(blocks[0].used);
    EXPECT_EQ(0, tlsf_check_heap(tlsf));
    tlsf_destroy(tlsf);
}

TEST(Tlsf, SizeClasses)
{
    struct Case
    {
        size_t size;
        int fl, sl;             // list a free block of this size is filed in
        int searchFl, searchSl; // list a request of this size starts at
    };
    const Case cases[] = {
        {24, 0, 3, 0, 3},         {200, 0, 25, 0, 25},
        {255, 0, 31, 0, 31},      {256, 1, 0, 1, 0},
        {260, 1, 0, 1, 1},        {264, 1, 1, 1, 1},
        {511, 1, 31, 2, 0},       {512, 2, 0, 2, 0},
        {1u << 20, 13, 0, 13, 0}, {(1u << 20) + 1, 13, 0, 13, 1},
    };
    for (const Case& c : cases)
    {
        int fl = -1, sl = -1;
        tlsf_mapping_insert(c.size, &fl, &sl);
        EXPECT_EQ(c.fl, fl) << c.size;
        EXPECT_EQ(c.sl, sl) << c.size;
        tlsf_mapping_search(c.size, &fl, &sl);
        EXPECT_EQ(c.searchFl, fl) << c.size;
        EXPECT_EQ(c.searchSl, sl) << c.size;
    }
}

TEST_F(TlsfHeap, SmallestRequestGetsTheMinimumBlock)
{
    Create(64 * 1024);
    void* p = tlsf_memalign(m_Tlsf, 8, 1);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(24u, tlsf_block_size(p));
    EXPECT_EQ(0u, tlsf_block_size(nullptr));
    EXPECT_EQ(nullptr, tlsf_memalign(m_Tlsf, 8, 0));
    EXPECT_EQ(nullptr, tlsf_memalign(m_Tlsf, 8, 128 * 1024)); // more than the pool
    EXPECT_EQ(0, tlsf_check_heap(m_Tlsf));
}

TEST_F(TlsfHeap, FreeingAdjacentBlocksInAnyOrderCoalesces)
{
    const size_t sizes[3] = {40, 200, 1000};
    int order[3] = {0, 1, 2};
    do
    {
        Create(64 * 1024);
        void* before = tlsf_memalign(m_Tlsf, 8, 64);
        void* blocks[3];
        for (int i = 0; i < 3; ++i)
            blocks[i] = tlsf_memalign(m_Tlsf, 8, sizes[i]);
        void* after = tlsf_memalign(m_Tlsf, 8, 64);
        for (int i : order)
            tlsf_free(m_Tlsf, blocks[i]);
        EXPECT_EQ(0, tlsf_check_heap(m_Tlsf));

        std::vector<WalkedBlock> walked = Walk(m_Tlsf);
        ASSERT_GE(walked.size(), 4u);
        EXPECT_EQ(before, walked[0].ptr);
        EXPECT_EQ(blocks[0], walked[1].ptr);
        EXPECT_FALSE(walked[1].used);
        EXPECT_EQ(40u + 200u + 1000u + 2 * 8, walked[1].size) << order[0] << order[1] << order[2];
        EXPECT_EQ(after, walked[2].ptr);
        free(m_Memory);
        m_Memory = nullptr;
    } while (std::next_permutation(order, order + 3));
}

TEST_F(TlsfHeap, ReallocGrowsInPlaceIntoAFreeNeighbour)
{
    Create(64 * 1024);
    char* a = static_cast<char*>(tlsf_memalign(m_Tlsf, 8, 100));
    void* b = tlsf_memalign(m_Tlsf, 8, 400);
    void* c = tlsf_memalign(m_Tlsf, 8, 100);
    memset(a, 0x5A, 100);
    tlsf_free(m_Tlsf, b);

    EXPECT_EQ(a, tlsf_realloc_align(m_Tlsf, a, 8, 300));
    EXPECT_GE(tlsf_block_size(a), 300u);
    EXPECT_EQ(0, tlsf_check_heap(m_Tlsf));

    // Growing past the free neighbour into the used one moves the data.
    char* moved = static_cast<char*>(tlsf_realloc_align(m_Tlsf, a, 8, 2000));
    ASSERT_NE(nullptr, moved);
    EXPECT_NE(a, moved);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(0x5A, static_cast<unsigned char>(moved[i])) << i;
    EXPECT_EQ(0, tlsf_check_heap(m_Tlsf));
    tlsf_free(m_Tlsf, c);
    tlsf_free(m_Tlsf, moved);
    EXPECT_EQ(1u, Walk(m_Tlsf).size());
}

TEST_F(TlsfHeap, ReallocWithUnmetAlignmentMovesEvenWhenShrinking)
{
    Create(64 * 1024);
    // Find a block that is 8- but not 64-byte aligned.
    std::vector<void*> held;
    void* p = nullptr;
    for (int i = 0; i < 16 && p == nullptr; ++i)
    {
        void* q = tlsf_memalign(m_Tlsf, 8, 200);
        if (reinterpret_cast<uintptr_t>(q) % 64 != 0)
            p = q;
        else
            held.push_back(q);
    }
    ASSERT_NE(nullptr, p);
    memset(p, 0x33, 200);
    void* moved = tlsf_realloc_align(m_Tlsf, p, 64, 50);
    ASSERT_NE(nullptr, moved);
    EXPECT_NE(p, moved);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(moved) % 64);
    EXPECT_EQ(0x33, static_cast<unsigned char*>(moved)[49]);
    EXPECT_EQ(0, tlsf_check_heap(m_Tlsf));
}

TEST_F(TlsfHeap, FailedReallocKeepsTheOldBlock)
{
    Create(16 * 1024);
    char* p = static_cast<char*>(tlsf_memalign(m_Tlsf, 8, 64));
    memset(p, 0x77, 64);
    EXPECT_EQ(nullptr, tlsf_realloc_align(m_Tlsf, p, 8, 32 * 1024));         // larger than the pool
    EXPECT_EQ(nullptr, tlsf_realloc_align(m_Tlsf, p, 8, kTlsfBlockSizeMax)); // beyond the heap's range
    EXPECT_EQ(64u, tlsf_block_size(p));
    EXPECT_EQ(0x77, static_cast<unsigned char>(p[63]));
    EXPECT_EQ(0, tlsf_check_heap(m_Tlsf));
    EXPECT_EQ(nullptr, tlsf_realloc_align(m_Tlsf, p, 8, 0)); // size 0 frees
    EXPECT_EQ(1u, Walk(m_Tlsf).size());
}

TEST_F(TlsfHeap, CheckHeapReportsABrokenFreeBit)
{
    Create(16 * 1024);
    void* a = tlsf_memalign(m_Tlsf, 8, 64);
    void* b = tlsf_memalign(m_Tlsf, 8, 64);
    tlsf_memalign(m_Tlsf, 8, 64);
    EXPECT_EQ(0, tlsf_check_heap(m_Tlsf));
    tlsf_free(m_Tlsf, a);
    // b's size word sits right before it; clear its "previous block is free" bit (the word
    // is the heap's own, marked unusable under the address sanitizer).
    size_t* sizeWord = reinterpret_cast<size_t*>(b) - 1;
    UnpoisonMemoryRegion(sizeWord, sizeof(size_t));
    *sizeWord &= ~size_t(2);
    EXPECT_LT(tlsf_check_heap(m_Tlsf), 0);
}

TEST_F(TlsfHeap, RandomisedSequenceKeepsTheHeapConsistent)
{
    const size_t kPool = 256 * 1024;
    Create(kPool);
    std::mt19937 rng(1234);
    struct Live
    {
        size_t size;
        unsigned char fill;
    };
    std::map<char*, Live> live;
    const size_t alignments[] = {8, 16, 32, 64, 256};

    auto verify = [&]()
    {
        ASSERT_EQ(0, tlsf_check_heap(m_Tlsf));
        size_t used = 0;
        for (const WalkedBlock& b : Walk(m_Tlsf))
        {
            if (!b.used)
                continue;
            ++used;
            auto it = live.find(static_cast<char*>(b.ptr));
            ASSERT_NE(live.end(), it) << "walk shows a block nobody holds";
            ASSERT_GE(b.size, it->second.size);
        }
        ASSERT_EQ(live.size(), used);
        ASSERT_EQ(kPool, WalkedPoolSize());
    };

    for (int step = 0; step < 3000; ++step)
    {
        const int action = int(rng() % 3);
        // Drawn apart: the two operands of % are not evaluated in a defined order.
        const size_t drawn = rng();
        const size_t size = 1 + drawn % (rng() % 8 == 0 ? 20000 : 300);
        const size_t align = alignments[rng() % 5];
        if (action == 0 || live.empty())
        {
            char* p = static_cast<char*>(tlsf_memalign(m_Tlsf, align, size));
            if (p == nullptr)
                continue;
            ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(p) % align);
            unsigned char fill = static_cast<unsigned char>(rng());
            memset(p, fill, size);
            live[p] = {size, fill};
        }
        else
        {
            auto it = live.begin();
            std::advance(it, rng() % live.size());
            char* p = it->first;
            Live block = it->second;
            for (size_t i = 0; i < block.size; i += 7)
                ASSERT_EQ(block.fill, static_cast<unsigned char>(p[i])) << "step " << step;
            if (action == 1)
            {
                tlsf_free(m_Tlsf, p);
                live.erase(it);
            }
            else
            {
                char* q = static_cast<char*>(tlsf_realloc_align(m_Tlsf, p, align, size));
                if (q == nullptr)
                    continue; // the old block stays valid and is checked again later
                ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(q) % align);
                const size_t kept = std::min(size, block.size);
                for (size_t i = 0; i < kept; i += 7)
                    ASSERT_EQ(block.fill, static_cast<unsigned char>(q[i])) << "step " << step;
                live.erase(it);
                memset(q, block.fill, size);
                live[q] = {size, block.fill};
            }
        }
        if (step % 25 == 0)
            verify();
    }
    verify();
    for (auto& entry : live)
        tlsf_free(m_Tlsf, entry.first);
    live.clear();
    verify();
    EXPECT_EQ(1u, Walk(m_Tlsf).size());
}

// A pool of the largest accepted size is one block beyond the last size class; it must be
// filed without writing past the list heads.
TEST(Tlsf, LargestPoolStaysInsideTheControlStructure)
{
    const size_t bytes = tlsf_create_size_max();
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED)
        GTEST_SKIP() << "no address space for a 4 GiB mapping";
    tlsf_t tlsf = tlsf_create(memory, bytes);
    ASSERT_NE(nullptr, tlsf);
    EXPECT_EQ(0, tlsf_check_heap(tlsf));
    std::vector<WalkedBlock> blocks = Walk(tlsf);
    ASSERT_EQ(1u, blocks.size());
    EXPECT_EQ(kTlsfBlockSizeMax, blocks[0].size);

    void* p = tlsf_memalign(tlsf, 16, 1 << 20);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0, tlsf_check_heap(tlsf));
    tlsf_free(tlsf, p);
    EXPECT_EQ(0, tlsf_check_heap(tlsf));
    EXPECT_EQ(kTlsfBlockSizeMax, Walk(tlsf)[0].size);
    tlsf_destroy(tlsf);
    munmap(memory, bytes);
}
} // namespace

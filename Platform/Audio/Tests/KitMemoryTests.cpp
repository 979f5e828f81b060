// The kit's buffers from an outside heap: which blocks the callbacks are asked for, and that
// each block goes back to the heap it came from.
#include "Platform/Audio/Tests/AudioFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace
{
// Two counting heaps over malloc; live blocks per memory type.
template<int Heap>
struct CountingHeap
{
    // Static members of a template exist once per Heap number, so CountingHeap<1> and
    // CountingHeap<2> count separately although both draw on malloc.
    static inline std::map<FMOD_MEMORY_TYPE, int> live;
    static inline int frees = 0;
    static void* Alloc(unsigned int size, FMOD_MEMORY_TYPE type)
    {
        ++live[type];
        // aligned_alloc wants a size that is a multiple of the alignment, so 100 bytes are rounded
        // up to 112.
        return std::aligned_alloc(16, (size + 15) / 16 * 16);
    }
    // Present because an incomplete set of callbacks is refused. Returning null means that a
    // request to resize fails.
    static void* Realloc(void*, unsigned int, FMOD_MEMORY_TYPE) { return nullptr; }
    static void Free(void* pointer, FMOD_MEMORY_TYPE type)
    {
        // The count balances only if a block is freed under the type it was allocated with.
        --live[type];
        ++frees;
        std::free(pointer);
    }
    static void Install(FMOD_MEMORY_TYPE mask)
    {
        // Counters are cleared before the callbacks go in, so blocks handed out by this
        // installation are counted from zero.
        live.clear();
        frees = 0;
        ASSERT_EQ(FMOD_Memory_Initialize(nullptr, 0, &Alloc, &Realloc, &Free, mask), FMOD_OK);
    }
};

// Bytes live on an outside heap, whatever their type.
struct ByteHeap
{
    // Free receives only a pointer, so the requested size is remembered here. The live total
    // counts requested bytes, not the rounded ones.
    static inline std::map<void*, unsigned int> sizes;
    static inline size_t live = 0;
    static void* Alloc(unsigned int size, FMOD_MEMORY_TYPE)
    {
        void* block = std::aligned_alloc(16, (size + 15) / 16 * 16);
        sizes[block] = size;
        live += size;
        return block;
    }
    static void* Realloc(void*, unsigned int, FMOD_MEMORY_TYPE) { return nullptr; }
    static void Free(void* pointer, FMOD_MEMORY_TYPE)
    {
        // The size must be read before its entry is erased.
        live -= sizes[pointer];
        sizes.erase(pointer);
        std::free(pointer);
    }
};

class KitMemoryTest : public ::testing::Test
{
protected:
    // The callbacks outlive a single test, so the kit's own heap is put back here. This runs after
    // the test body, once its local kit is gone, and also when an ASSERT ended the body early.
    void TearDown() override { FMOD_Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr, 0); }
};
} // namespace

TEST_F(KitMemoryTest, SamplesStreamsAndEffectBuffersComeFromTheCallbacksOfTheirType)
{
    using Heap = CountingHeap<0>;
    Heap::Install(FMOD_MEMORY_ALL);
    {
        // The kit lives in an inner scope so that its own buffers are returned before the counts
        // are checked.
        audiotest::Kit kit;
        FMOD::Sound* sample = kit.FromFloats(std::vector<float>(4800, 0.25f), 1, 48000, FMOD_CREATESAMPLE);
        ASSERT_NE(sample, nullptr);
        EXPECT_GE(Heap::live[FMOD_MEMORY_SAMPLEDATA], 1);
        FMOD::Sound* stream = kit.FromFloats(std::vector<float>(4800, 0.25f), 1, 48000, FMOD_CREATESTREAM);
        ASSERT_NE(stream, nullptr);
        EXPECT_GE(Heap::live[FMOD_MEMORY_STREAM_FILE], 1);
        EXPECT_GE(Heap::live[FMOD_MEMORY_STREAM_DECODE], 1);
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(kit.system->playSound(FMOD_CHANNEL_FREE, sample, false, &channel), FMOD_OK);
        // Mixing a block makes the kit use its effect buffers, even with no effect unit added.
        kit.Mix(256);
        EXPECT_GE(Heap::live[FMOD_MEMORY_DSP_BUFFER], 1);
        sample->release();
        stream->release();
    }
    for (const auto& [type, count] : Heap::live)
        EXPECT_EQ(count, 0) << "type " << type;
}

TEST_F(KitMemoryTest, TypesOutsideTheMaskStayOnTheKitsHeapAndEveryBlockGoesBackWhereItCameFrom)
{
    using First = CountingHeap<1>;
    using Second = CountingHeap<2>;
    First::Install(FMOD_MEMORY_SAMPLEDATA);
    audiotest::Kit kit;
    FMOD::Sound* early = kit.FromFloats(std::vector<float>(480, 0.5f), 1, 48000, FMOD_CREATESAMPLE);
    ASSERT_NE(early, nullptr);
    kit.Mix(256);
    // Uses count rather than the index operator, which would insert an entry for the type.
    EXPECT_EQ(First::live.count(FMOD_MEMORY_DSP_BUFFER), 0u);
    // Taken before the heaps are switched, as the number of blocks that the first heap must get
    // back.
    const int firstBlocks = First::live[FMOD_MEMORY_SAMPLEDATA];
    EXPECT_GE(firstBlocks, 1);

    // A new heap while the first still holds a sample: the sample is freed by the first.
    Second::Install(FMOD_MEMORY_SAMPLEDATA);
    FMOD::Sound* late = kit.FromFloats(std::vector<float>(480, 0.5f), 1, 48000, FMOD_CREATESAMPLE);
    ASSERT_NE(late, nullptr);
    early->release();
    late->release();
    EXPECT_EQ(First::live[FMOD_MEMORY_SAMPLEDATA], 0);
    EXPECT_GE(First::frees, firstBlocks);
    EXPECT_EQ(Second::live[FMOD_MEMORY_SAMPLEDATA], 0);
    // A live count of zero would also hold if the second heap had never been used; a free proves
    // that the late sample came from it.
    EXPECT_GE(Second::frees, 1);
}

TEST_F(KitMemoryTest, AnEchoHoldsTheLineItHasHeardNotItsWholeDelay)
{
    ByteHeap::sizes.clear();
    ByteHeap::live = 0;
    ASSERT_EQ(FMOD_Memory_Initialize(nullptr, 0, &ByteHeap::Alloc, &ByteHeap::Realloc, &ByteHeap::Free,
                                     FMOD_MEMORY_DSP_BUFFER),
              FMOD_OK);
    audiotest::Kit kit;
    FMOD::ChannelGroup* master = nullptr;
    ASSERT_EQ(kit.system->getMasterChannelGroup(&master), FMOD_OK);
    FMOD::DSP* echo = nullptr;
    ASSERT_EQ(kit.system->createDSPByType(FMOD_DSP_TYPE_ECHO, &echo), FMOD_OK);
    // Set before the unit joins the group and hears anything, so a line sized by the delay setting
    // would show in the byte count.
    ASSERT_EQ(echo->setParameter(0, 5000.0f), FMOD_OK); // the longest delay, in ms
    ASSERT_EQ(master->addDSP(echo, nullptr), FMOD_OK);
    FMOD::Sound* sound = kit.FromFloats(std::vector<float>(4800, 0.25f), 1, 48000, FMOD_CREATESAMPLE);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(kit.system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
    kit.Mix(256);
    // Five seconds of even a mono line at 44.1 kHz is 882,000 bytes; 256 frames heard need a
    // few kilobytes besides the block buffers.
    EXPECT_GT(ByteHeap::live, 0u);
    // The limit is 262,144 bytes, under a third of the full mono line.
    EXPECT_LT(ByteHeap::live, size_t(256) << 10);
    sound->release();
    echo->release();
}

TEST_F(KitMemoryTest, APartialSetOfCallbacksOrAPoolIsRefused)
{
    using Heap = CountingHeap<3>;
    static char pool[64];
    // Only the resize callback is absent here, and that alone is enough for a refusal.
    EXPECT_EQ(FMOD_Memory_Initialize(nullptr, 0, &Heap::Alloc, nullptr, &Heap::Free, FMOD_MEMORY_ALL),
              FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(FMOD_Memory_Initialize(pool, sizeof(pool), nullptr, nullptr, nullptr, 0), FMOD_ERR_UNSUPPORTED);
    // No pool and no callbacks is a valid request, the same one that TearDown makes.
    EXPECT_EQ(FMOD_Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr, 0), FMOD_OK);
}

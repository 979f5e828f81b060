/*
 * Tests a first-in, first-out ring buffer made of linked blocks, which grows instead of refusing a
 * write. Values go in and come out through the RingbufferTemplates helpers, and a read returns
 * false when nothing is waiting. The cases follow padding at a block's end, growth by further
 * blocks, release of drained blocks, and one writer thread running against one reader thread.
 */
#include "Runtime/Utilities/GrowingRingbuffer.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
struct Entry12
{
    uint32_t a, b;
    int32_t id;
};
// The padding test relies on this size: five entries take 60 of 64 bytes and leave a gap of 4, too
// small for a sixth.
static_assert(sizeof(Entry12) == 12, "the upload entry's size");
} // namespace

TEST(GrowingRingbuffer, AnEntryThatWouldStraddleTheBufferEndIsWrittenAfterPadding)
{
    GrowingRingbuffer ring(kMemTempAlloc, 64);
    for (int i = 0; i < 5; ++i)
        RingbufferTemplates::WriteValueToRingBuffer(ring, Entry12{1, 2, i});
    Entry12 out{};
    // Reading two entries frees the first 24 bytes, which gives the sixth entry room at offset 0
    // without a new block.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(RingbufferTemplates::ReadValueFromRingBuffer(ring, out));
    // 4 bytes remain before the end of the 64-byte buffer: they become padding and the entry
    // lands at offset 0 of the same block.
    RingbufferTemplates::WriteValueToRingBuffer(ring, Entry12{1, 2, 5});
    EXPECT_EQ(ring.GetBlockCount(), 1u);
    // Padding counts as used space: 36 unread bytes, 4 of padding and the new 12 make 52.
    EXPECT_EQ(ring.GetSize(), 3u * 12u + 4u + 12u);
    for (int i = 2; i <= 5; ++i)
    {
        ASSERT_TRUE(RingbufferTemplates::ReadValueFromRingBuffer(ring, out));
        EXPECT_EQ(out.id, i);
    }
    EXPECT_FALSE(RingbufferTemplates::ReadValueFromRingBuffer(ring, out));
    EXPECT_TRUE(ring.IsEmpty());
}

TEST(GrowingRingbuffer, AFullBlockIsFollowedByOneThatDoublesTheCapacity)
{
    GrowingRingbuffer ring(kMemTempAlloc, 12288);
    // A requested size that is no power of two is rounded up to the next one.
    EXPECT_EQ(ring.GetCapacity(), 16384u);
    GrowingRingbuffer small(kMemTempAlloc, 16);
    for (int i = 0; i < 4; ++i)
        RingbufferTemplates::WriteValueToRingBuffer(small, i);
    // Filled exactly: a second block of 16 bytes, capacity 32.
    EXPECT_EQ(small.GetBlockCount(), 2u);
    EXPECT_EQ(small.GetCapacity(), 32u);
    for (int i = 4; i < 12; ++i)
        RingbufferTemplates::WriteValueToRingBuffer(small, i);
    // Ints 4 to 7 fill the second block, so a third of 32 bytes follows: 16 + 16 + 32 = 64. Ints 8
    // to 11 take half of it.
    EXPECT_EQ(small.GetCapacity(), 64u);
    for (int i = 0; i < 12; ++i)
    {
        int value = -1;
        ASSERT_TRUE(RingbufferTemplates::ReadValueFromRingBuffer(small, value));
        EXPECT_EQ(value, i);
    }
    int value = 0;
    EXPECT_FALSE(RingbufferTemplates::ReadValueFromRingBuffer(small, value));
    // Drained blocks with a successor are freed as the reader passes them.
    EXPECT_EQ(small.GetBlockCount(), 1u);
    small.FreeAllBlocks();
    EXPECT_EQ(small.GetCapacity(), 0u);
    // With no block left, the write has to allocate one again before it can store the value.
    RingbufferTemplates::WriteValueToRingBuffer(small, 7);
    ASSERT_TRUE(RingbufferTemplates::ReadValueFromRingBuffer(small, value));
    EXPECT_EQ(value, 7);
}

TEST(GrowingRingBufferThreaded, OneWriterAndOneReaderSeeEveryEntryInOrder)
{
    GrowingRingbuffer ring(kMemTempAlloc, 64);
    const int kCount = 200000;
    std::thread writer(
        [&]
        {
            for (int i = 0; i < kCount; ++i)
                RingbufferTemplates::WriteValueToRingBuffer(ring, Entry12{0, 0, i});
        });
    int expected = 0;
    while (expected < kCount)
    {
        Entry12 out{};
        // An empty ring here only means that the reader has caught up with the writer, so it gives
        // up its time slice and tries again.
        if (!RingbufferTemplates::ReadValueFromRingBuffer(ring, out))
        {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(out.id, expected);
        ++expected;
    }
    writer.join();
    EXPECT_TRUE(ring.IsEmpty());
}

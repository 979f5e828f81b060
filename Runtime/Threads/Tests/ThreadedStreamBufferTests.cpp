/*
 * Tests a byte stream that works as a ring between one writer and one reader, as a growable
 * recording, or as a read-only view of existing memory. A writer reserves space, fills it and
 * submits it; a reader reserves the same sizes in the same order and releases them, which gives
 * the writer its room back. The single-threaded tests pin down offsets, padding, wrap-around and
 * refusals, and must release before they reuse ring space, since a full ring blocks the writer.
 * The later tests put the two sides on separate threads and watch them sleep and wake through
 * hooks that count in file-wide atomics.
 */
#include "Runtime/Testing/HangGuard.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Captures the log for the length of a test, so that a refusal can be told by its message and a
// clean run by an empty log.
class ThreadedStreamBufferTest : public ::testing::Test
{
protected:
    bool LogContains(const char* text) const { return m_Log.Contains(text); }

    CapturedLog m_Log;
};

// The pointer must lie inside the buffer; a refused reservation is null and has no meaningful
// offset.
size_t OffsetIn(const ThreadedStreamBuffer& buffer, const void* p)
{
    return static_cast<size_t>(static_cast<const char*>(p) - static_cast<const char*>(buffer.GetBuffer()));
}

uint32_t ReadU32At(const ThreadedStreamBuffer& buffer, size_t offset)
{
    uint32_t value;
    // Copying the bytes avoids reading a uint32_t through a pointer of another type.
    std::memcpy(&value, static_cast<const char*>(buffer.GetBuffer()) + offset, 4);
    return value;
}

std::vector<unsigned char> StreamedPattern(size_t size, unsigned seed)
{
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>((i * 31 + seed * 7 + (i >> 8)) & 0xFF);
    return bytes;
}

// --- construction and state -------------------------------------------------------------------

TEST_F(ThreadedStreamBufferTest, DefaultBufferIsAnEmptyViewThatRefusesWritesAndDestroysToNothing)
{
    ThreadedStreamBuffer buffer;
    EXPECT_EQ(buffer.GetMode(), ThreadedStreamBuffer::kModeReadOnly);
    EXPECT_EQ(buffer.GetBuffer(), nullptr);
    EXPECT_EQ(buffer.GetCurrentSize(), 0u);
    EXPECT_FALSE(buffer.HasDataToRead());
    buffer.Destroy();
    EXPECT_EQ(buffer.ReserveWrite(4), nullptr);
    EXPECT_TRUE(LogContains("read-only"));
    EXPECT_EQ(buffer.ReserveRead(4), nullptr);
}

TEST_F(ThreadedStreamBufferTest, RingIsAlignedAndDestroyReturnsToTheDefaultState)
{
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, 1000);
    // With the base on a 64-byte boundary, an offset aligned to 64 or less is also an aligned
    // address.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.GetBuffer()) % 64, 0u);
    EXPECT_EQ(buffer.GetCurrentSize(), 1000u);
    buffer.Destroy();
    EXPECT_EQ(buffer.GetMode(), ThreadedStreamBuffer::kModeReadOnly);
    EXPECT_EQ(buffer.GetBuffer(), nullptr);
    // Usable again after Destroy.
    buffer.Create(ThreadedStreamBuffer::kModeThreaded, 64);
    EXPECT_NE(buffer.ReserveWrite(64), nullptr);
}

TEST_F(ThreadedStreamBufferTest, MaxNonStreamSizeIsHalfTheRing)
{
    const struct
    {
        uint32_t size;
        uint32_t expected;
    } cases[] = {{8u << 20, 4u << 20}, {17, 8}, {0, 0}};
    // Odd sizes round down: 17 / 2 gives 8.
    for (const auto& c : cases)
    {
        ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, c.size);
        EXPECT_EQ(buffer.GetMaxNonStreamSize(), c.expected) << c.size;
    }
}

TEST_F(ThreadedStreamBufferTest, HasDataToReadFollowsSubmitAndRead)
{
    ThreadedStreamBuffer ring(ThreadedStreamBuffer::kModeThreaded, 64);
    EXPECT_FALSE(ring.HasDataToRead());
    ASSERT_TRUE(ring.WriteValueType<uint32_t>(7));
    EXPECT_FALSE(ring.HasDataToRead()) << "not submitted yet";
    ring.WriteSubmitData();
    EXPECT_TRUE(ring.HasDataToRead());
    uint32_t value = 0;
    ASSERT_TRUE(ring.ReadValueType(value));
    EXPECT_EQ(value, 7u);
    // The value has been read but not released, so the answer follows the read position and not
    // the space given back to the writer.
    EXPECT_FALSE(ring.HasDataToRead());

    const char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ThreadedStreamBuffer view;
    view.CreateReadOnly(bytes, sizeof(bytes));
    EXPECT_TRUE(view.HasDataToRead());
    view.ReserveRead(8);
    EXPECT_FALSE(view.HasDataToRead());
}

TEST_F(ThreadedStreamBufferTest, ValuesTakeTheirSizeRoundedUpToFour)
{
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeGrowable, 0);
    buffer.WriteValueType(true);
    buffer.WriteValueType<uint16_t>(0xBEEF);
    buffer.WriteValueType<uint64_t>(0x1122334455667788ull);
    buffer.ReserveWrite(5);
    // The bool and the uint16_t take 4 bytes each, the uint64_t takes 8, and the 5-byte
    // reservation is rounded up to 8, which makes 24.
    EXPECT_EQ(buffer.GetCurrentSize(), 4u + 4u + 8u + 8u);
    buffer.WriteSubmitData();

    ThreadedStreamBuffer view;
    view.CreateReadOnly(buffer.GetBuffer(), buffer.GetCurrentSize());
    bool flag = false;
    uint16_t half = 0;
    uint64_t wide = 0;
    // The 24 bytes leave no room for type tags, so the reader has to ask for the same types in the
    // order they were written.
    ASSERT_TRUE(view.ReadValueType(flag));
    ASSERT_TRUE(view.ReadValueType(half));
    ASSERT_TRUE(view.ReadValueType(wide));
    EXPECT_TRUE(flag);
    EXPECT_EQ(half, 0xBEEF);
    EXPECT_EQ(wide, 0x1122334455667788ull);
}

// --- wrap-around ------------------------------------------------------------------------------

TEST_F(ThreadedStreamBufferTest, ReservationPassingTheEndMovesToTheStartOnBothSides)
{
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, 16);
    void* w1 = buffer.ReserveWrite(12);
    EXPECT_EQ(OffsetIn(buffer, w1), 0u);
    buffer.WriteSubmitData();
    void* r1 = buffer.ReserveRead(12);
    EXPECT_EQ(r1, w1);
    // Without this release the next write would wait for bytes 0 to 12, and no other thread is
    // there to free them.
    buffer.ReadReleaseData();

    // Eight bytes from position 12 would end at 20, past the 16-byte ring, so the record moves to
    // 0 and the last 4 bytes are wasted. The reader asks for the same size and therefore skips the
    // same tail.
    void* w2 = buffer.ReserveWrite(8);
    ASSERT_NE(w2, nullptr);
    EXPECT_EQ(OffsetIn(buffer, w2), 0u);
    std::memcpy(w2, "abcdefgh", 8);
    buffer.WriteSubmitData();
    void* r2 = buffer.ReserveRead(8);
    ASSERT_NE(r2, nullptr);
    EXPECT_EQ(OffsetIn(buffer, r2), 0u);
    EXPECT_EQ(std::memcmp(r2, "abcdefgh", 8), 0);
    EXPECT_FALSE(buffer.HasDataToRead());
    EXPECT_TRUE(m_Log.Text().empty());
}

// --- refusals ---------------------------------------------------------------------------------

TEST_F(ThreadedStreamBufferTest, ReservationsThatCouldNeverBeSatisfiedAreRefusedWithoutChangingState)
{
    struct Case
    {
        const char* name;
        bool write;
        uint32_t size;
        const char* message;
    };
    const Case cases[] = {
        {"write larger than the ring", true, 68, "does not fit in a ring"},
        {"read larger than the ring", false, 68, "does not fit in a ring"},
        {"write wrapping onto its own lap's records", true, 40, "written there in this lap"},
    };
    for (const Case& c : cases)
    {
        m_Log.Clear();
        ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, 64);
        // 32 bytes unsubmitted: a 40-byte record could only wrap onto them.
        ASSERT_NE(buffer.ReserveWrite(32), nullptr);
        EXPECT_EQ(c.write ? buffer.ReserveWrite(c.size) : buffer.ReserveRead(c.size), nullptr) << c.name;
        EXPECT_TRUE(LogContains(c.message)) << c.name;
        // The stream goes on where it was.
        EXPECT_EQ(OffsetIn(buffer, buffer.ReserveWrite(8)), 32u) << c.name;
        buffer.WriteSubmitData();
        // The 32-byte and 8-byte writes lie end to end, so one 40-byte read covers both. It starts
        // at 0 even after the refused read, which shows that the refusal did not move the read
        // position.
        EXPECT_EQ(OffsetIn(buffer, buffer.ReserveRead(40)), 0u) << c.name;
    }
}

TEST_F(ThreadedStreamBufferTest, WholeRingReservationIsAllowedWhenEverythingBeforeItWasReleased)
{
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, 64);
    ASSERT_NE(buffer.ReserveWrite(64), nullptr);
    buffer.WriteSubmitData();
    ASSERT_NE(buffer.ReserveRead(64), nullptr);
    // Both positions now stand at 64 with nothing held, so the next whole-ring record can start
    // again at 0. Without the release the write would block.
    buffer.ReadReleaseData();
    EXPECT_EQ(OffsetIn(buffer, buffer.ReserveWrite(64)), 0u);
    EXPECT_TRUE(m_Log.Text().empty());
}

TEST_F(ThreadedStreamBufferTest, ReadsPastTheEndOfAViewOrARecordingAreRefused)
{
    const char bytes[12] = {};
    ThreadedStreamBuffer view;
    view.CreateReadOnly(bytes, sizeof(bytes));
    ASSERT_NE(view.ReserveRead(8), nullptr);
    // Eight more bytes would end at 16 in a 12-byte view. The refusal leaves the position at 8,
    // where the last 4 bytes can still be read.
    EXPECT_EQ(view.ReserveRead(8), nullptr);
    EXPECT_TRUE(LogContains("passes the end"));
    EXPECT_EQ(OffsetIn(view, view.ReserveRead(4)), 8u);
    EXPECT_EQ(view.ReserveWrite(4), nullptr);

    m_Log.Clear();
    ThreadedStreamBuffer recording(ThreadedStreamBuffer::kModeGrowable, 0);
    recording.WriteValueType<uint32_t>(1);
    recording.WriteSubmitData();
    // Left unsubmitted on purpose: a recording lets reads go up to the submitted end, and past it
    // they fail instead of waiting for a writer.
    recording.WriteValueType<uint32_t>(2);
    uint32_t value = 0;
    EXPECT_TRUE(recording.ReadValueType(value));
    EXPECT_FALSE(recording.ReadValueType(value)) << "the second value was not submitted";
    EXPECT_TRUE(LogContains("passes the end"));
}

TEST_F(ThreadedStreamBufferTest, StreamingArgumentsAreCheckedBeforeAnythingIsWritten)
{
    const std::vector<unsigned char> data = StreamedPattern(256, 1);
    // A chunk has to fit in the ring together with its 4-byte header and 4-byte marker: 60 + 4 + 4
    // = 68 exceeds 64.
    const struct
    {
        const void* data;
        uint32_t alignment;
        uint32_t chunkSize;
        const char* message;
    } cases[] = {
        {data.data(), 4, 0, "chunk size is 0"},
        {data.data(), 12, 64, "not a power of two"},
        {data.data(), 4, 128, "do not fit in a ring"},
        // The chunk alone fits; with its header and marker it does not.
        {data.data(), 4, 60, "do not fit in a ring"},
        {nullptr, 4, 64, "without data"},
    };
    for (const auto& c : cases)
    {
        m_Log.Clear();
        ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, 64);
        EXPECT_FALSE(buffer.WriteStreamingData(c.data, 256, c.alignment, c.chunkSize)) << c.message;
        EXPECT_TRUE(LogContains(c.message)) << c.message;
        EXPECT_FALSE(buffer.HasDataToRead()) << c.message;
        // Offset 0 proves that not even the block's header was reserved before the refusal.
        EXPECT_EQ(OffsetIn(buffer, buffer.ReserveWrite(4)), 0u) << c.message;
    }
}

TEST_F(ThreadedStreamBufferTest, StreamedBlockThatWouldWrapOntoItsOwnHeaderIsRefusedWhole)
{
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, 64);
    // Moves both sides to position 40 with everything released, so that only the position can make
    // the next block fail.
    ASSERT_NE(buffer.ReserveWrite(40), nullptr);
    buffer.WriteSubmitData();
    ASSERT_NE(buffer.ReserveRead(40), nullptr);
    buffer.ReadReleaseData();

    // Header at 40, then a 52-byte chunk that can only wrap to 0, onto the unsubmitted header.
    const std::vector<unsigned char> data = StreamedPattern(256, 3);
    // By size alone this block would pass, as 4 + 52 + 4 = 60 fits in 64. From 44, however, the
    // chunk would end at 96, and moved to 0 it would cover bytes 0 to 52 and with them the header
    // at 40.
    EXPECT_FALSE(buffer.WriteStreamingData(data.data(), 256, 4, 52));
    EXPECT_TRUE(LogContains("written before it in this lap"));
    EXPECT_FALSE(buffer.HasDataToRead());

    // The stream goes on where it was, and a block that fits passes whole (its marker wraps).
    EXPECT_EQ(OffsetIn(buffer, buffer.ReserveWrite(8)), 40u);
    buffer.WriteSubmitData();
    EXPECT_EQ(OffsetIn(buffer, buffer.ReserveRead(8)), 40u);
    buffer.ReadReleaseData();
    // From position 48 the header ends at 52 and the 12-byte chunk at 64, so the marker is the
    // part that goes to offset 0.
    ASSERT_TRUE(buffer.WriteStreamingData(data.data(), 12, 4, 16));
    std::vector<unsigned char> out(12);
    ASSERT_TRUE(buffer.ReadStreamingData(out.data(), 12, 4, 16));
    EXPECT_EQ(out, std::vector<unsigned char>(data.begin(), data.begin() + 12));
    EXPECT_FALSE(buffer.HasDataToRead());
}

// --- growable recording -----------------------------------------------------------------------

TEST_F(ThreadedStreamBufferTest, GrowableBufferGrowsByTheLargerOfTheShortfallAndTheStep)
{
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeGrowable, 0);
    // The first reservation needs 100 bytes but gets the 8192-byte step, which is why the half
    // reported below is 4096.
    std::memset(buffer.ReserveWrite(100), 0xAB, 100);
    EXPECT_EQ(buffer.GetMaxNonStreamSize(), 8192u / 2);
    // Only 1908 bytes are missing here (100 + 10000 - 8192), yet the buffer grows by the full
    // 10000 requested, since that is more than the step.
    ASSERT_NE(buffer.ReserveWrite(10000), nullptr);
    EXPECT_EQ(buffer.GetMaxNonStreamSize(), (8192u + 10000u) / 2);
    EXPECT_EQ(buffer.GetCurrentSize(), 10100u);
    // Read through GetBuffer again, because growth may have moved the memory and left earlier
    // pointers stale.
    EXPECT_EQ(static_cast<unsigned char*>(buffer.GetBuffer())[99], 0xAB) << "contents kept";

    buffer.ResetGrowable();
    EXPECT_EQ(buffer.GetCurrentSize(), 0u);
    EXPECT_FALSE(buffer.HasDataToRead());
    // Exactly the capacity reached before, 8192 + 10000, so it fits from offset 0 without another
    // growth.
    void* again = buffer.ReserveWrite(18192);
    EXPECT_EQ(again, buffer.GetBuffer()) << "the allocation is kept and nothing grows";
}

TEST_F(ThreadedStreamBufferTest, AlignedChunkBeyondTheGrowableEndStillFitsAfterGrowth)
{
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeGrowable, 0);
    buffer.ReserveWrite(100);
    buffer.ReserveWrite(10000); // the buffer is now 18192 bytes, not a multiple of 64
    buffer.ReserveWrite(8076);  // position 18176; the header ends at 18180
    const std::vector<unsigned char> data = StreamedPattern(9000, 3);
    // The chunk's aligned start is 18240, already past the 18192-byte end. Padded to 64 it takes
    // 9024 bytes and ends at 27264, while growing by 9024 alone would give 27216, 48 too few. The
    // growth therefore has to include the alignment gap.
    ASSERT_TRUE(buffer.WriteStreamingData(data.data(), 9000, 64, 9000));

    ThreadedStreamBuffer view;
    view.CreateReadOnly(buffer.GetBuffer(), buffer.GetCurrentSize());
    // Skips the three plain records in one reservation, which puts the reader at the block's
    // header.
    view.ReserveRead(18176);
    std::vector<unsigned char> out(9000);
    ASSERT_TRUE(view.ReadStreamingData(out.data(), 9000, 64, 9000));
    EXPECT_EQ(out, data);
    EXPECT_FALSE(view.HasDataToRead());
}

// --- streaming layout -------------------------------------------------------------------------

TEST_F(ThreadedStreamBufferTest, StreamedBlockIsAHeaderThenChunksEachFollowedByAMarker)
{
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeGrowable, 0);
    const std::vector<unsigned char> data = StreamedPattern(10000, 5);
    ASSERT_TRUE(buffer.WriteStreamingData(data.data(), 10000, 4, 4096));

    ASSERT_EQ(buffer.GetCurrentSize(), 4u + (4096 + 4) * 2 + 1808 + 4);
    const unsigned char* bytes = static_cast<const unsigned char*>(buffer.GetBuffer());
    EXPECT_EQ(ReadU32At(buffer, 0), 10000u);
    // Each start is the previous one plus 4096 bytes of data and a 4-byte marker: 4, 4104, 8204.
    // The last chunk holds the remaining 10000 - 2 * 4096 = 1808 bytes.
    const size_t chunkStarts[] = {4, 4104, 8204};
    const size_t chunkSizes[] = {4096, 4096, 1808};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(std::memcmp(bytes + chunkStarts[i], data.data() + i * 4096, chunkSizes[i]), 0) << i;
        EXPECT_EQ(ReadU32At(buffer, chunkStarts[i] + chunkSizes[i]), 1234u) << i;
    }
}

TEST_F(ThreadedStreamBufferTest, AlignedStreamingPadsEachChunkToTheAlignment)
{
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeGrowable, 0);
    const std::vector<unsigned char> data = StreamedPattern(40, 9);
    ASSERT_TRUE(buffer.WriteStreamingData(data.data(), 40, 16, 24));
    // Header 0..4; chunk of 24 at 16 padded to 32 (16..48); marker 48..52; chunk of 16 at 64;
    // marker 80..84.
    EXPECT_EQ(buffer.GetCurrentSize(), 84u);
    EXPECT_EQ(ReadU32At(buffer, 48), 1234u);
    EXPECT_EQ(ReadU32At(buffer, 80), 1234u);
    const unsigned char* bytes = static_cast<const unsigned char*>(buffer.GetBuffer());
    EXPECT_EQ(std::memcmp(bytes + 16, data.data(), 24), 0);
    EXPECT_EQ(std::memcmp(bytes + 64, data.data() + 24, 16), 0);

    ThreadedStreamBuffer view;
    view.CreateReadOnly(buffer.GetBuffer(), buffer.GetCurrentSize());
    std::vector<unsigned char> out(40);
    // The header stores just the total size, so alignment and chunk size must be passed as they
    // were to the writer, or the reader would look for chunks and markers at other offsets.
    ASSERT_TRUE(view.ReadStreamingData(out.data(), 40, 16, 24));
    EXPECT_EQ(out, data);
}

TEST_F(ThreadedStreamBufferTest, ReaderSkipsABlockWithNullDataAndAnEmptyBlockIsOnlyAHeader)
{
    // The blocks take 112, 4 and 60 bytes, 176 in all. The first is a header, chunks of 64 and 36
    // and two markers; the last pads its 50 bytes to 52. A smaller ring could leave the single
    // thread waiting for itself.
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, 256);
    const std::vector<unsigned char> first = StreamedPattern(100, 1);
    const std::vector<unsigned char> second = StreamedPattern(50, 2);
    // All three blocks fit in the ring, so one thread can write them and then read them.
    ASSERT_TRUE(buffer.WriteStreamingData(first.data(), 100, 4, 64));
    ASSERT_TRUE(buffer.WriteStreamingData(nullptr, 0, 4, 64));
    ASSERT_TRUE(buffer.WriteStreamingData(second.data(), 50, 4, 64));
    // A null destination moves the reader past the block without copying, but the size must still
    // match, since it decides how many chunks are passed.
    EXPECT_TRUE(buffer.ReadStreamingData(nullptr, 100, 4, 64));
    EXPECT_TRUE(buffer.ReadStreamingData(nullptr, 0, 4, 64));
    std::vector<unsigned char> out(50);
    EXPECT_TRUE(buffer.ReadStreamingData(out.data(), 50, 4, 64));
    EXPECT_EQ(out, second);
    EXPECT_FALSE(buffer.HasDataToRead());

    ThreadedStreamBuffer recording(ThreadedStreamBuffer::kModeGrowable, 0);
    recording.WriteStreamingData(nullptr, 0);
    EXPECT_EQ(recording.GetCurrentSize(), 4u);
    EXPECT_EQ(ReadU32At(recording, 0), 0u);
}

// --- two threads ------------------------------------------------------------------------------

// Hooks are plain functions: they report through these.
std::atomic<int> s_ReaderSleeps{0};
// After the waiting side has finished, its wakes must equal its sleeps, because the hook is called
// with true before a sleep and with false after it.
std::atomic<int> s_ReaderWakes{0};
std::atomic<int> s_WriterSleeps{0};
std::atomic<int> s_WriterWakes{0};
// Counts calls made by the spinning reader, and also decides when the poll hook stops reporting
// work.
std::atomic<int> s_PollCalls{0};

void ReaderWaitHook(bool waiting)
{
    (waiting ? s_ReaderSleeps : s_ReaderWakes).fetch_add(1);
}
void WriterWaitHook(bool waiting)
{
    (waiting ? s_WriterSleeps : s_WriterWakes).fetch_add(1);
}
bool CountingPollHook()
{
    // Some work at first, then nothing, so the reader goes on to sleep.
    return s_PollCalls.fetch_add(1) < 100;
}

// The counters outlive a single test, so each test that checks them starts here, before it creates
// a thread.
void ResetHookCounters()
{
    s_ReaderSleeps = 0;
    s_ReaderWakes = 0;
    s_WriterSleeps = 0;
    s_WriterWakes = 0;
    s_PollCalls = 0;
}

// Bounded wait for another thread to reach a state; false when it never does.
bool WaitUntil(const std::atomic<int>& counter, int value)
{
    // 20000 rounds of half a millisecond bound the wait at about ten seconds or somewhat more, as
    // sleeps may overrun.
    for (int i = 0; i < 20000; ++i)
    {
        if (counter.load() >= value)
            return true;
        Thread::Sleep(0.0005);
    }
    return false;
}

// Serves both directions: value is the result for the reading entry and the input for the writing
// one. Offset reports where the record was placed, and tests preset it to 99, which no 16-byte
// ring can return.
struct ReaderJob
{
    ThreadedStreamBuffer* buffer;
    uint32_t value;
    size_t offset;
};

void* ReadOneValue(void* userData)
{
    ReaderJob& job = *static_cast<ReaderJob*>(userData);
    // Blocks until another thread has submitted four bytes.
    const void* p = job.buffer->ReserveRead(4);
    job.offset = OffsetIn(*job.buffer, p);
    std::memcpy(&job.value, p, 4);
    job.buffer->ReadReleaseData();
    return nullptr;
}

void* WriteOneValue(void* userData)
{
    ReaderJob& job = *static_cast<ReaderJob*>(userData);
    void* p = job.buffer->ReserveWrite(4);
    job.offset = OffsetIn(*job.buffer, p);
    // The value has to be in place before the submit, after which the reader may look at it.
    std::memcpy(p, &job.value, 4);
    job.buffer->WriteSubmitData();
    return nullptr;
}

TEST(ThreadedStreamBufferThreaded, ReaderSleepsOnAnEmptyRingAndWakesOnSubmit)
{
    ResetHookCounters();
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, 16);
    buffer.SetReaderWaitHook(ReaderWaitHook);
    buffer.SetReaderPollHook(CountingPollHook);
    ReaderJob job{&buffer, 0, 99};
    Thread reader;
    ASSERT_TRUE(reader.Run(ReadOneValue, &job));

    // A failed wait is reported, and the reader is still fed so that it ends.
    EXPECT_TRUE(WaitUntil(s_ReaderSleeps, 1));
    EXPECT_EQ(s_ReaderWakes.load(), 0);
    EXPECT_GE(s_PollCalls.load(), 100) << "the poll hook runs while the reader spins";
    buffer.WriteValueType<uint32_t>(0xC0FFEE);
    buffer.WriteSubmitData();
    // The join comes before job is read, since its fields are plain and written by the reader
    // thread.
    reader.WaitForExit(false);

    EXPECT_EQ(job.value, 0xC0FFEEu);
    EXPECT_EQ(job.offset, 0u);
    EXPECT_EQ(s_ReaderWakes.load(), s_ReaderSleeps.load());
    EXPECT_GT(buffer.GetReadWaitTime(), 0.0);
}

TEST(ThreadedStreamBufferThreaded, WriterAtMostOneRingAheadSleepsUntilTheReaderReleases)
{
    ResetHookCounters();
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, 16);
    buffer.SetWriterWaitHook(WriterWaitHook);
    // Four 4-byte values fill the 16-byte ring, so the next write has to wait.
    for (uint32_t i = 0; i < 4; ++i)
        buffer.WriteValueType(i);
    buffer.WriteSubmitData();

    ReaderJob job{&buffer, 0xABCD, 99};
    Thread writer;
    ASSERT_TRUE(writer.Run(WriteOneValue, &job));
    EXPECT_TRUE(WaitUntil(s_WriterSleeps, 1));
    EXPECT_EQ(s_WriterWakes.load(), 0);

    // Reading without releasing makes no room; the release does.
    uint32_t value = 99;
    EXPECT_TRUE(buffer.ReadValueType(value));
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(s_WriterWakes.load(), 0);
    // Frees bytes 0 to 4, just enough for the waiting writer's record.
    buffer.ReadReleaseData();
    writer.WaitForExit(false);

    // The fifth value reuses the place of the first, the only one released so far.
    EXPECT_EQ(job.offset, 0u);
    EXPECT_GE(s_WriterWakes.load(), 1);
    EXPECT_GT(buffer.GetWriteWaitTime(), 0.0);
    // The reader goes on at 4, 8 and 12 and then wraps to 0, so the late value comes last although
    // it lies first in memory.
    for (uint32_t expected : {1u, 2u, 3u, 0xABCDu})
    {
        ASSERT_TRUE(buffer.ReadValueType(value));
        EXPECT_EQ(value, expected);
    }
}

// A deterministic mix of records: plain records of 4 to 64 bytes and, every 97th, a block
// streamed through the ring in chunks, several times the ring's size.
// The ring holds the reader's unreleased records (up to two), the writer's unsubmitted one and
// a wasted tail at once, or the two sides would wait for each other.
constexpr uint32_t kStressRing = 512;
constexpr uint32_t kStressRecords = 20000;
constexpr uint32_t kStreamedSize = 1000;

uint32_t RecordSize(uint32_t i)
{
    // Record 0 takes 4 bytes, record 1 takes 32 and record 9 takes 64. As 7 and 16 share no
    // factor, 16 records in a row have 16 different sizes, which varies where the ring wraps.
    return 4 + 4 * ((i * 7) % 16);
}
bool IsStreamed(uint32_t i)
{
    // The streamed records are 96, 193, 290 and so on; they alternate between even and odd, so
    // both alignments chosen from the parity get used.
    return i % 97 == 96;
}

void* StressWriter(void* userData)
{
    ThreadedStreamBuffer& buffer = *static_cast<ThreadedStreamBuffer*>(userData);
    for (uint32_t i = 0; i < kStressRecords; ++i)
    {
        if (IsStreamed(i))
        {
            const std::vector<unsigned char> block = StreamedPattern(kStreamedSize, i);
            // A block of 1000 bytes goes out as 15 chunks of 64 and one of 40, more than the
            // 512-byte ring holds. The call submits its own data as it goes, so the loop can skip
            // the submit below.
            buffer.WriteStreamingData(block.data(), kStreamedSize, i % 2 ? 16 : 4, 64);
            continue;
        }
        const uint32_t size = RecordSize(i);
        uint32_t* record = static_cast<uint32_t*>(buffer.ReserveWrite(size));
        // A record has at most 16 words, so i * 1000 + w is different for every word of the run
        // and a misplaced record cannot pass for the right one.
        for (uint32_t w = 0; w < size / 4; ++w)
            record[w] = i * 1000 + w;
        // Submit every other record, so unsubmitted records never crowd the ring.
        if (i % 2 == 1)
            buffer.WriteSubmitData();
        // Pauses longer than the other side's spinning make it sleep on its semaphore.
        if (i % 700 == 0)
            Thread::Sleep(0.0002);
    }
    buffer.WriteSubmitData();
    return nullptr;
}

TEST(ThreadedStreamBufferThreaded, RecordsArriveInOrderThroughManyWrapArounds)
{
    ResetHookCounters();
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, kStressRing);
    buffer.SetReaderWaitHook(ReaderWaitHook);
    buffer.SetWriterWaitHook(WriterWaitHook);
    Thread writer;
    ASSERT_TRUE(writer.Run(StressWriter, &buffer));

    uint32_t badRecords = 0;
    std::vector<unsigned char> block(kStreamedSize);
    for (uint32_t i = 0; i < kStressRecords; ++i)
    {
        if (IsStreamed(i))
        {
            // Size, alignment and chunk size repeat the writer's choice for the same i; both sides
            // derive them from the index, as nothing in the stream tells plain records from
            // streamed ones.
            const bool read = buffer.ReadStreamingData(block.data(), kStreamedSize, i % 2 ? 16 : 4, 64);
            badRecords += read && block == StreamedPattern(kStreamedSize, i) ? 0 : 1;
            continue;
        }
        const uint32_t size = RecordSize(i);
        const uint32_t* record = static_cast<const uint32_t*>(buffer.ReserveRead(size));
        badRecords += record == nullptr ? 1 : 0;
        // A null record has already been counted, and the loop stops at the first wrong word, so a
        // bad record counts once.
        for (uint32_t w = 0; record != nullptr && w < size / 4; ++w)
        {
            if (record[w] != i * 1000 + w)
            {
                ++badRecords;
                break;
            }
        }
        if (i % 3 == 2)
            buffer.ReadReleaseData();
        if (i % 500 == 250)
            Thread::Sleep(0.0002);
    }
    buffer.ReadReleaseData();
    // Joining first means that the checks below see final counters and a ring no one writes to any
    // more.
    writer.WaitForExit(false);

    EXPECT_EQ(badRecords, 0u);
    EXPECT_FALSE(buffer.HasDataToRead());
    EXPECT_EQ(s_ReaderSleeps.load(), s_ReaderWakes.load());
    EXPECT_EQ(s_WriterSleeps.load(), s_WriterWakes.load());
}
// A writer that never submits, against a reader that must still get every record: the
// ring fills many times over. Both sides run on threads of their own and are waited for with
// a bound, so a stall fails the test instead of hanging it; the shared state outlives threads
// that are left behind.
struct UnsubmittedRun
{
    // Fifteen 68-byte records take 1020 bytes; the sixteenth would end at 1088, so each lap wastes
    // a 4-byte tail.
    static constexpr uint32_t kRing = 1024;
    static constexpr uint32_t kRecords = 5000; // 68-byte records: over 300 KiB through 1 KiB
    ThreadedStreamBuffer buffer{ThreadedStreamBuffer::kModeThreaded, kRing};
    std::atomic<uint32_t> refused{0};
    std::atomic<uint32_t> badRecords{0};
    // Each side fulfils its promise as its last step, also after a refusal or a bad record, so an
    // unfulfilled one means that side is stuck.
    std::promise<void> writerDone;
    std::promise<void> readerDone;
};

void WriteWithoutSubmitting(UnsubmittedRun& run)
{
    for (uint32_t i = 0; i < UnsubmittedRun::kRecords; ++i)
    {
        // Once the ring is full, this call has to publish the earlier records itself. Otherwise
        // the writer would wait for space and the reader for data, and neither could go on.
        uint32_t* record = static_cast<uint32_t*>(run.buffer.ReserveWrite(68));
        if (record == nullptr)
        {
            run.refused.fetch_add(1);
            break;
        }
        for (uint32_t w = 0; w < 17; ++w)
            record[w] = i * 100 + w;
    }
    // Publishes the last records, which no later reservation would push out.
    run.buffer.WriteSubmitData();
    run.writerDone.set_value();
}

void ReadEveryRecord(UnsubmittedRun& run)
{
    for (uint32_t i = 0; i < UnsubmittedRun::kRecords; ++i)
    {
        const uint32_t* record = static_cast<const uint32_t*>(run.buffer.ReserveRead(68));
        for (uint32_t w = 0; w < 17; ++w)
        {
            if (record == nullptr || record[w] != i * 100 + w)
            {
                run.badRecords.fetch_add(1);
                break;
            }
        }
        // Releasing after each record is what lets the writer continue, so it happens even when
        // the contents were wrong.
        run.buffer.ReadReleaseData();
    }
    run.readerDone.set_value();
}

TEST(ThreadedStreamBufferThreaded, WriterThatFillsTheRingWithoutSubmittingPublishesAndWaitsForSpace)
{
    auto run = std::make_shared<UnsubmittedRun>();
    std::future<void> writerDone = run->writerDone.get_future();
    std::future<void> readerDone = run->readerDone.get_future();
    // The lambda holds its own shared_ptr copy, which keeps the state alive for a thread that is
    // detached.
    std::thread writer([run] { WriteWithoutSubmitting(*run); });
    std::thread reader([run] { ReadEveryRecord(*run); });
    const auto bound = HangGuard::kLimit;
    const bool wrote = writerDone.wait_for(bound) == std::future_status::ready;
    // The reader is waited for only if the writer finished without a refusal; otherwise records
    // are missing and the wait would just use up a second time limit.
    const bool read = wrote && run->refused.load() == 0 && readerDone.wait_for(bound) == std::future_status::ready;
    // A side that is stuck for good is left behind with the state it shares.
    if (wrote)
        writer.join();
    else
        writer.detach();
    if (read)
        reader.join();
    else
        reader.detach();
    // A failed ASSERT returns from the test, so both threads must be joined or detached by now:
    // destroying a joinable std::thread calls std::terminate.
    ASSERT_TRUE(wrote) << "the writer never finished";
    ASSERT_EQ(run->refused.load(), 0u) << "a reservation was refused";
    ASSERT_TRUE(read) << "the reader never got every record";
    EXPECT_EQ(run->badRecords.load(), 0u);
    EXPECT_FALSE(run->buffer.HasDataToRead());
}
} // namespace

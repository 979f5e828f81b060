#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include "PlatformDependent/CommonApple/PlatformSemaphore.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/AtomicList.h"
#include "Runtime/Threads/HostClock.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
uint64_t AlignUp(uint64_t value, uint32_t alignment)
{
    return (value + alignment - 1) & ~uint64_t(alignment - 1);
}

bool IsPowerOfTwo(uint32_t value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

// Time spent asleep on the host clock, in seconds rounded to single precision.
class WaitTimer
{
public:
    WaitTimer() : m_Start(GetHostClockTicks()) {}
    double ElapsedSeconds() const
    {
        const uint64_t ns = TimeToNanoseconds(GetHostClockTicks() - m_Start);
        return static_cast<double>(static_cast<float>(static_cast<double>(ns) * 1e-9));
    }

private:
    uint64_t m_Start;
};
} // namespace

ThreadedStreamBuffer::ThreadedStreamBuffer() = default;

ThreadedStreamBuffer::ThreadedStreamBuffer(Mode mode, uint32_t size)
{
    Create(mode, size);
}

ThreadedStreamBuffer::~ThreadedStreamBuffer()
{
    Destroy();
}

// --- life cycle ------------------------------------------------------------------------------

void ThreadedStreamBuffer::Create(Mode mode, uint32_t size)
{
    if (mode != kModeThreaded && mode != kModeGrowable)
    {
        ErrorString("ThreadedStreamBuffer: Create makes rings and growable buffers; use CreateReadOnly for a view");
        return;
    }
    ReleaseStorage();

    m_Mode = mode;
    m_Buffer = nullptr;
    if (size != 0)
    {
        m_Buffer = static_cast<char*>(ORVANE_MALLOC_ALIGNED(kMemUtility, size, 64));
        if (m_Buffer == nullptr)
            size = 0;
    }
    m_BufferSize = size;
    m_ReaderPublished.store(0);
    m_WriterPublished.store(0);
    m_WriterWaiting.store(0);
    m_ReaderWaiting.store(0);
    m_Reader = SideState();
    m_Writer = SideState();
    m_Writer.limit = size;

    if (mode == kModeThreaded)
    {
        m_WriterSemaphore = ORVANE_NEW(PlatformSemaphore, kMemUtility)();
        m_WriterSemaphore->Create();
        m_ReaderSemaphore = ORVANE_NEW(PlatformSemaphore, kMemUtility)();
        m_ReaderSemaphore->Create();
    }
}

void ThreadedStreamBuffer::CreateReadOnly(const void* data, uint32_t size)
{
    ReleaseStorage();
    m_Mode = kModeReadOnly;
    m_Buffer = static_cast<char*>(const_cast<void*>(data));
    m_BufferSize = data != nullptr ? size : 0;
    m_Reader = SideState();
    m_Writer = SideState();
    m_Reader.limit = m_BufferSize;
    m_ReaderPublished.store(0);
    m_WriterPublished.store(m_BufferSize);
}

void ThreadedStreamBuffer::Destroy()
{
    if (m_Buffer == nullptr && m_WriterSemaphore == nullptr && m_ReaderSemaphore == nullptr)
        return;
    ReleaseStorage();
    ResetToDefault();
}

void ThreadedStreamBuffer::ReleaseStorage()
{
    if (m_Buffer != nullptr && m_Mode != kModeReadOnly)
        ORVANE_FREE(kMemUtility, m_Buffer);
    m_Buffer = nullptr;
    m_BufferSize = 0;
    m_Reader = SideState();
    m_Writer = SideState();
    ORVANE_DELETE(m_WriterSemaphore, kMemUtility);
    ORVANE_DELETE(m_ReaderSemaphore, kMemUtility);
}

void ThreadedStreamBuffer::ResetToDefault()
{
    m_Mode = kModeReadOnly;
    m_Buffer = nullptr;
    m_BufferSize = 0;
    m_GrowStep = kDefaultGrowStep;
    m_SpinCount = kDefaultSpinCount;
    m_WriterWaiting.store(0);
    m_ReaderWaiting.store(0);
    m_ReadWaitTime = 0.0;
    m_WriteWaitTime = 0.0;
    m_ReaderWaitHook = nullptr;
    m_WriterWaitHook = nullptr;
    m_ReaderPollHook = nullptr;
    m_ReaderPublished.store(0);
    m_WriterPublished.store(0);
}

void ThreadedStreamBuffer::ResetGrowable()
{
    m_Reader = SideState();
    m_Writer = SideState();
    m_Writer.limit = m_BufferSize;
    // Published positions of the previous recording would make it look readable.
    m_ReaderPublished.store(0);
    m_WriterPublished.store(0);
}

uint32_t ThreadedStreamBuffer::GetCurrentSize() const
{
    return m_Mode == kModeGrowable ? m_Writer.position : m_BufferSize;
}

// --- limits ----------------------------------------------------------------------------------

// Positions wrap at 2^32, so their differences are taken as signed values.
uint32_t ThreadedStreamBuffer::WriteLimitFor(uint32_t readerPublished, uint32_t writerWrapped) const
{
    const int64_t limit = int64_t(m_BufferSize) + int32_t(readerPublished - writerWrapped);
    return static_cast<uint32_t>(std::clamp<int64_t>(limit, 0, m_BufferSize));
}

uint32_t ThreadedStreamBuffer::ReadLimitFor(uint32_t writerPublished, uint32_t readerWrapped) const
{
    const int64_t limit = int32_t(writerPublished - readerWrapped);
    return static_cast<uint32_t>(std::clamp<int64_t>(limit, 0, m_BufferSize));
}

// --- submit, release and wake-up -------------------------------------------------------------

// The published positions, the waiting flags and their compare-and-swaps are sequentially
// consistent atomics: they are the full barriers around each publication, and the records
// written before a submit are visible to a reader that has seen the new position.
void ThreadedStreamBuffer::WriteSubmitData()
{
    m_WriterPublished.store(m_Writer.position + m_Writer.wrappedTotal, std::memory_order_seq_cst);
    SendWriteSignal();
}

void ThreadedStreamBuffer::ReadReleaseData()
{
    m_ReaderPublished.store(m_Reader.position + m_Reader.wrappedTotal, std::memory_order_seq_cst);
    SendReadSignal();
}

// A sleeper raises its flag before its last look at the other side's position, and a
// publisher clears the flag only after publishing: one of the two always sees the other, and
// the semaphore is signalled exactly once per raised flag. The flag is read before it is
// swapped, so a submit or release while the other side is awake writes nothing shared: a
// compare-and-swap would take the line for itself on every call, even when it fails.
void ThreadedStreamBuffer::SendWriteSignal()
{
    if (m_ReaderWaiting.load(std::memory_order_seq_cst) == 0)
        return;
    int32_t expected = 1;
    if (m_ReaderWaiting.compare_exchange_strong(expected, 0, std::memory_order_seq_cst) && m_ReaderSemaphore != nullptr)
        m_ReaderSemaphore->Signal();
}

void ThreadedStreamBuffer::SendReadSignal()
{
    if (m_WriterWaiting.load(std::memory_order_seq_cst) == 0)
        return;
    int32_t expected = 1;
    if (m_WriterWaiting.compare_exchange_strong(expected, 0, std::memory_order_seq_cst) && m_WriterSemaphore != nullptr)
        m_WriterSemaphore->Signal();
}

bool ThreadedStreamBuffer::HasDataToRead() const
{
    const uint32_t readPosition = m_Reader.position + m_Reader.wrappedTotal;
    return int32_t(m_WriterPublished.load(std::memory_order_seq_cst) - readPosition) > 0;
}

// --- writer slow path ------------------------------------------------------------------------

bool ThreadedStreamBuffer::HandleWriteOverflow(uint64_t& cursor, uint64_t& end)
{
    const uint64_t reserved = end - cursor;
    if (m_Mode == kModeGrowable)
    {
        // The cursor may lie beyond the buffer when the record is aligned: cover the end too.
        const uint64_t newSize = std::max(uint64_t(m_BufferSize) + std::max<uint64_t>(reserved, m_GrowStep), end);
        if (newSize > UINT32_MAX)
        {
            ErrorString(Format("ThreadedStreamBuffer: a growable buffer cannot grow beyond 4 GiB (reservation of "
                               "%llu bytes at offset %llu)",
                               (unsigned long long)reserved, (unsigned long long)cursor)
                            .c_str());
            return false;
        }
        void* grown = ORVANE_REALLOC_ALIGNED(kMemUtility, m_Buffer, newSize, 16);
        if (grown == nullptr)
            return false;
        m_Buffer = static_cast<char*>(grown);
        m_BufferSize = static_cast<uint32_t>(newSize);
        m_Writer.limit = m_BufferSize;
        return true;
    }
    if (m_Mode != kModeThreaded)
    {
        ErrorString("ThreadedStreamBuffer: cannot write to a read-only buffer");
        return false;
    }
    if (reserved > m_BufferSize)
    {
        ErrorString(Format("ThreadedStreamBuffer: a reservation of %llu bytes does not fit in a ring of %u bytes",
                           (unsigned long long)reserved, m_BufferSize)
                        .c_str());
        return false;
    }

    // Where the record goes: at the start of the ring when it would pass the end.
    uint64_t newCursor = cursor;
    uint64_t newEnd = end;
    uint32_t wrappedTotal = m_Writer.wrappedTotal;
    if (newEnd > m_BufferSize)
    {
        newCursor = 0;
        newEnd = reserved;
        wrappedTotal += m_BufferSize;
    }
    // The reader can at best release everything written so far: when even that leaves too
    // little room (a record at the start of the ring that would cover this lap's own records),
    // waiting would never end.
    const uint32_t written = m_Writer.position + m_Writer.wrappedTotal;
    if (newEnd > WriteLimitFor(written, wrappedTotal))
    {
        ErrorString(Format("ThreadedStreamBuffer: a reservation of %llu bytes at the start of the ring would cover "
                           "the %u bytes written there in this lap",
                           (unsigned long long)reserved, m_Writer.position)
                        .c_str());
        return false;
    }

    const uint32_t submitted = m_WriterPublished.load(std::memory_order_relaxed);
    if (newEnd > WriteLimitFor(submitted, wrappedTotal))
    {
        // The room can only come from records this side has not submitted: the reader never
        // sees them otherwise, and both would wait for ever. Publish them first (before the
        // position moves to a new lap, so the reader is never shown the skipped tail). Only
        // then: a reader that takes submitted data for whole records may see a partial one.
        WriteSubmitData();
    }
    uint32_t last = m_ReaderPublished.load(std::memory_order_seq_cst);
    if (newCursor != cursor)
    {
        m_Writer.position = 0;
        m_Writer.wrappedTotal = wrappedTotal;
    }
    cursor = newCursor;
    end = newEnd;

    m_Writer.limit = WriteLimitFor(last, m_Writer.wrappedTotal);
    // Not reset after a block: a writer still short after waking sleeps again at once.
    uint32_t spins = 0;
    while (end > m_Writer.limit)
    {
        if (spins < m_SpinCount)
            ++spins;
        else
            BlockWriter(last);
        last = m_ReaderPublished.load(std::memory_order_seq_cst);
        m_Writer.limit = WriteLimitFor(last, m_Writer.wrappedTotal);
    }
    return true;
}

void ThreadedStreamBuffer::BlockWriter(uint32_t lastSeen)
{
    m_WriterWaiting.fetch_add(1, std::memory_order_seq_cst);
    // The reader released meanwhile: take the flag back and let the wait below return at once.
    if (m_ReaderPublished.load(std::memory_order_seq_cst) != lastSeen)
        SendReadSignal();
    // The reader may be asleep waiting for what this side submitted.
    SendWriteSignal();
    if (m_WriterWaitHook != nullptr)
        m_WriterWaitHook(true);
    WaitTimer timer;
    m_WriterSemaphore->WaitForSignal();
    m_WriteWaitTime += timer.ElapsedSeconds();
    if (m_WriterWaitHook != nullptr)
        m_WriterWaitHook(false);
}

// --- reader slow path ------------------------------------------------------------------------

bool ThreadedStreamBuffer::HandleReadOverflow(uint64_t& cursor, uint64_t& end)
{
    const uint64_t reserved = end - cursor;
    if (m_Mode != kModeThreaded)
    {
        // Views and recordings have no writer thread to wait for: only what is there is read.
        const uint32_t limit = ReadLimitFor(m_WriterPublished.load(std::memory_order_seq_cst), m_Reader.wrappedTotal);
        if (end <= limit)
        {
            m_Reader.limit = limit;
            return true;
        }
        ErrorString(Format("ThreadedStreamBuffer: a read of %llu bytes at offset %llu passes the end of the %u bytes "
                           "of data",
                           (unsigned long long)reserved, (unsigned long long)cursor, limit)
                        .c_str());
        return false;
    }
    if (reserved > m_BufferSize)
    {
        ErrorString(Format("ThreadedStreamBuffer: a reservation of %llu bytes does not fit in a ring of %u bytes",
                           (unsigned long long)reserved, m_BufferSize)
                        .c_str());
        return false;
    }

    if (end > m_BufferSize)
    {
        cursor = 0;
        end = reserved;
        m_Reader.position = 0;
        m_Reader.wrappedTotal += m_BufferSize;
    }

    uint32_t last = m_WriterPublished.load(std::memory_order_seq_cst);
    m_Reader.limit = ReadLimitFor(last, m_Reader.wrappedTotal);
    uint32_t spins = 0;
    while (end > m_Reader.limit)
    {
        bool didWork = false;
        if (m_ReaderPollHook != nullptr)
        {
            didWork = m_ReaderPollHook();
            if (didWork)
                spins = 0;
            else
                AtomicList::Relax();
        }
        if (!didWork)
        {
            if (spins < m_SpinCount)
                ++spins;
            else
                BlockReader(last);
        }
        last = m_WriterPublished.load(std::memory_order_seq_cst);
        m_Reader.limit = ReadLimitFor(last, m_Reader.wrappedTotal);
    }
    return true;
}

void ThreadedStreamBuffer::BlockReader(uint32_t lastSeen)
{
    m_ReaderWaiting.fetch_add(1, std::memory_order_seq_cst);
    if (m_WriterPublished.load(std::memory_order_seq_cst) != lastSeen)
        SendWriteSignal();
    // The writer may be asleep waiting for space this side released.
    SendReadSignal();
    if (m_ReaderWaitHook != nullptr)
        m_ReaderWaitHook(true);
    WaitTimer timer;
    m_ReaderSemaphore->WaitForSignal();
    m_ReadWaitTime += timer.ElapsedSeconds();
    if (m_ReaderWaitHook != nullptr)
        m_ReaderWaitHook(false);
}

// --- streaming -------------------------------------------------------------------------------

void* ThreadedStreamBuffer::ReserveWriteAligned(uint32_t size, uint32_t alignment)
{
    uint64_t cursor = AlignUp(m_Writer.position, alignment);
    uint64_t end = cursor + RoundUpTo4(size);
    if (end > m_Writer.limit && !HandleWriteOverflow(cursor, end))
        return nullptr;
    m_Writer.position = static_cast<uint32_t>(end);
    return m_Buffer + cursor;
}

void* ThreadedStreamBuffer::ReserveReadAligned(uint32_t size, uint32_t alignment)
{
    uint64_t cursor = AlignUp(m_Reader.position, alignment);
    uint64_t end = cursor + RoundUpTo4(size);
    if (end > m_Reader.limit && !HandleReadOverflow(cursor, end))
        return nullptr;
    m_Reader.position = static_cast<uint32_t>(end);
    return m_Buffer + cursor;
}

// Checked before the header is reserved, so a refused block leaves nothing in the stream.
bool ThreadedStreamBuffer::CheckStreamingArguments(uint32_t size, uint32_t alignment, uint32_t chunkSize) const
{
    if (!IsPowerOfTwo(alignment))
    {
        ErrorString(Format("ThreadedStreamBuffer: streaming alignment %u is not a power of two", alignment).c_str());
        return false;
    }
    if (size == 0)
        return true;
    if (chunkSize == 0)
    {
        ErrorString("ThreadedStreamBuffer: streaming chunk size is 0");
        return false;
    }
    const uint32_t step = std::max<uint32_t>(alignment, 4);
    const uint64_t largest = AlignUp(std::min(size, chunkSize), step);
    if (m_Mode != kModeThreaded)
        return true;
    // The reader releases the header, the first chunk and its marker only after the marker, so
    // they must fit in the ring together.
    if (4 + largest + 4 > m_BufferSize)
    {
        ErrorString(Format("ThreadedStreamBuffer: streaming chunks of %llu bytes do not fit in a ring of %u bytes "
                           "with their header and marker",
                           (unsigned long long)largest, m_BufferSize)
                        .c_str());
        return false;
    }
    return true;
}

// Places the header, the first chunk and its marker as the writer would, wrapping the same
// way, and checks each against the room the records written before them leave. Every later chunk
// starts right after a submit and is no larger than the first, so it fits when the first
// does.
bool ThreadedStreamBuffer::FirstStreamingChunkFits(uint32_t reserved, uint32_t chunkAlignment) const
{
    // A reservation that waits for space submits first, so what was written is releasable.
    const uint32_t written = m_Writer.position + m_Writer.wrappedTotal;
    uint64_t position = m_Writer.position;
    uint32_t wrappedTotal = m_Writer.wrappedTotal;
    auto place = [&](uint64_t start, uint64_t bytes)
    {
        uint64_t end = start + bytes;
        if (end > m_BufferSize)
        {
            end = bytes;
            wrappedTotal += m_BufferSize;
        }
        position = end;
        return end <= WriteLimitFor(written, wrappedTotal);
    };
    return place(position, 4) && place(AlignUp(position, chunkAlignment), reserved) && place(position, 4);
}

bool ThreadedStreamBuffer::WriteStreamingData(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    if (data == nullptr && size != 0)
    {
        ErrorString("ThreadedStreamBuffer: streaming write without data");
        return false;
    }
    if (!CheckStreamingArguments(size, alignment, chunkSize))
        return false;
    const uint32_t step = std::max<uint32_t>(alignment, 4);
    const uint32_t chunkAlignment = alignment > 4 ? alignment : 1;
    if (m_Mode == kModeThreaded && size != 0)
    {
        const uint32_t first = static_cast<uint32_t>(AlignUp(std::min(size, chunkSize), step));
        if (!FirstStreamingChunkFits(first, chunkAlignment))
        {
            ErrorString(Format("ThreadedStreamBuffer: a streamed block with chunks of %u bytes cannot start at offset "
                               "%u of a ring of %u bytes without covering the records written before it in this lap",
                               first, m_Writer.position, m_BufferSize)
                            .c_str());
            return false;
        }
    }
    if (!WriteValueType<uint32_t>(size))
        return false;

    const char* source = static_cast<const char*>(data);
    for (uint64_t offset = 0; offset < size; offset += chunkSize)
    {
        const uint32_t chunk = static_cast<uint32_t>(std::min<uint64_t>(size - offset, chunkSize));
        const uint32_t reserved = static_cast<uint32_t>(AlignUp(chunk, step));
        char* dst = static_cast<char*>(ReserveWriteAligned(reserved, chunkAlignment));
        if (dst == nullptr)
            return false;
        std::memcpy(dst, source + offset, chunk);
        // Padding is zeroed so that recorded streams are the same bytes every time.
        std::memset(dst + chunk, 0, reserved - chunk);
        if (!WriteValueType<uint32_t>(kStreamingChunkMarker))
            return false;
        WriteSubmitData();
    }
    WriteSubmitData();
    return true;
}

bool ThreadedStreamBuffer::ReadStreamingData(void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    if (!CheckStreamingArguments(size, alignment, chunkSize))
        return false;
    // The header repeats the size the caller already knows.
    if (ReserveRead(4) == nullptr)
        return false;
    if (size == 0)
        return true;

    const uint32_t step = std::max<uint32_t>(alignment, 4);
    const uint32_t chunkAlignment = alignment > 4 ? alignment : 1;
    char* destination = static_cast<char*>(data);
    for (uint64_t offset = 0; offset < size; offset += chunkSize)
    {
        const uint32_t chunk = static_cast<uint32_t>(std::min<uint64_t>(size - offset, chunkSize));
        const uint32_t reserved = static_cast<uint32_t>(AlignUp(chunk, step));
        const char* src = static_cast<const char*>(ReserveReadAligned(reserved, chunkAlignment));
        if (src == nullptr)
            return false;
        if (destination != nullptr)
            std::memcpy(destination + offset, src, chunk);
        if (ReserveRead(4) == nullptr)
            return false;
        ReadReleaseData();
    }
    return true;
}

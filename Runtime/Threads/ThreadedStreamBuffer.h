#pragma once
// A stream of variable-sized records from exactly one writer thread to exactly one reader
// thread through a fixed ring of bytes, lock-free on the fast path. Both sides reserve space
// in place and in the same sizes and order: the writer writes a record straight into the
// ring, the reader reads it where it lies. The writer publishes its records in batches
// (WriteSubmitData), the reader hands consumed space back in batches (ReadReleaseData); a
// side that runs short spins, then sleeps on a semaphore until the other side wakes it.
//
// The same class records a stream into a growable buffer (one thread, never waits) and
// replays recorded bytes through a read-only view.
//
// Every reservation is rounded up to a multiple of 4 bytes. A reservation that would pass the
// end of the ring starts at offset 0 instead; because both sides reserve the same sizes they
// skip the same tail. A writer that can only get room from records it has not submitted
// submits them, so the reader can free space, and waits; it never drops a record. A reservation that can never be
// satisfied is refused with an error and a null result instead of waiting for ever: one larger
// than the ring, one at the start of the ring that would cover the records its own lap holds, a
// write to a read-only view and a read past the end of a view or of a recording.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

class PlatformSemaphore;

class ThreadedStreamBuffer
{
public:
    enum Mode : int
    {
        kModeThreaded = 0, // an owned ring shared by a writer and a reader thread
        kModeReadOnly = 1, // borrowed bytes (also the state of a default-constructed buffer)
        kModeGrowable = 2, // an owned buffer that grows as the writer needs
    };

    enum : uint32_t
    {
        kDefaultGrowStep = 8192,
        kDefaultSpinCount = 10000,
        kStreamingChunkMarker = 1234,
    };

    // Called with true just before a side blocks and with false just after it wakes.
    using WaitHook = void (*)(bool waiting);
    // Called while the reader spins for data; returns true when it did some work.
    using PollHook = bool (*)();

    ThreadedStreamBuffer();
    ThreadedStreamBuffer(Mode mode, uint32_t size);
    ~ThreadedStreamBuffer();
    ThreadedStreamBuffer(const ThreadedStreamBuffer&) = delete;
    ThreadedStreamBuffer& operator=(const ThreadedStreamBuffer&) = delete;

    // A ring (mode 0, with its two semaphores) or a growable recorder (mode 2) of size bytes;
    // a buffer that was already created is destroyed first. Read-only views are made with
    // CreateReadOnly.
    void Create(Mode mode, uint32_t size);
    // A read-only view over the caller's bytes, which must outlive it; the whole data is
    // readable.
    void CreateReadOnly(const void* data, uint32_t size);
    // Frees what the buffer owns and returns it to the default-constructed state.
    void Destroy();
    // Starts a new recording in the same allocation.
    void ResetGrowable();

    Mode GetMode() const { return m_Mode; }
    // In mode 2 the bytes recorded so far; otherwise the buffer's size.
    uint32_t GetCurrentSize() const;
    void* GetBuffer() const { return m_Buffer; }
    // The largest record written in one reservation; larger blocks are streamed.
    uint32_t GetMaxNonStreamSize() const { return m_BufferSize / 2; }

    // --- writer side ----------------------------------------------------------------------

    // Room for size bytes (rounded up to 4) at the write position, or null when refused.
    void* ReserveWrite(uint32_t size)
    {
        uint64_t cursor = m_Writer.position;
        uint64_t end = cursor + RoundUpTo4(size);
        if (end > m_Writer.limit && !HandleWriteOverflow(cursor, end))
            return nullptr;
        m_Writer.position = static_cast<uint32_t>(end);
        return m_Buffer + cursor;
    }

    template<typename T>
    bool WriteValueType(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>, "the stream carries raw bytes");
        void* dst = ReserveWrite(sizeof(T));
        if (dst == nullptr)
            return false;
        std::memcpy(dst, &value, sizeof(T));
        return true;
    }

    // Publishes everything written so far and wakes a waiting reader. A reservation that needs
    // the space of unsubmitted records submits by itself first.
    void WriteSubmitData();
    // A block of any size, in chunks of at most chunkSize bytes, each chunk submitted so the
    // reader can consume it while the next is written. alignment is a power of two. False when
    // the block was refused (nothing written) or a chunk could not be reserved (an error is
    // logged; the stream is then out of step with the reader).
    bool WriteStreamingData(const void* data, uint32_t size, uint32_t alignment = 4, uint32_t chunkSize = 4096);

    // --- reader side ----------------------------------------------------------------------

    // The next size bytes (rounded up to 4) at the read position, or null when refused.
    void* ReserveRead(uint32_t size)
    {
        uint64_t cursor = m_Reader.position;
        uint64_t end = cursor + RoundUpTo4(size);
        if (end > m_Reader.limit && !HandleReadOverflow(cursor, end))
            return nullptr;
        m_Reader.position = static_cast<uint32_t>(end);
        return m_Buffer + cursor;
    }

    template<typename T>
    bool ReadValueType(T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>, "the stream carries raw bytes");
        const void* src = ReserveRead(sizeof(T));
        if (src == nullptr)
            return false;
        std::memcpy(&value, src, sizeof(T));
        return true;
    }

    // Hands the space read so far back to the writer and wakes it when it waits.
    void ReadReleaseData();
    // Reads a block written by WriteStreamingData with the same size, alignment and chunk
    // size; a null data pointer skips the block.
    bool ReadStreamingData(void* data, uint32_t size, uint32_t alignment = 4, uint32_t chunkSize = 4096);
    // Whether the writer has submitted records the reader has not reserved yet.
    bool HasDataToRead() const;

    // --- wake-up ----------------------------------------------------------------------------

    // Wakes the reader when it sleeps.
    void SendWriteSignal();
    // Wakes the writer when it sleeps.
    void SendReadSignal();

    // --- hooks and statistics ---------------------------------------------------------------

    void SetReaderWaitHook(WaitHook hook) { m_ReaderWaitHook = hook; }
    void SetWriterWaitHook(WaitHook hook) { m_WriterWaitHook = hook; }
    void SetReaderPollHook(PollHook hook) { m_ReaderPollHook = hook; }

    // Seconds each side has slept since creation or since its last reset. Each is read and
    // reset by the thread of its side.
    double GetReadWaitTime() const { return m_ReadWaitTime; }
    double GetWriteWaitTime() const { return m_WriteWaitTime; }
    void ResetReadWaitTime() { m_ReadWaitTime = 0.0; }
    void ResetWriteWaitTime() { m_WriteWaitTime = 0.0; }

    // The slow paths of the reservations: may wrap, grow or wait, and move cursor and end.
    // False when the reservation is refused; the side's state is then unchanged.
    bool HandleWriteOverflow(uint64_t& cursor, uint64_t& end);
    bool HandleReadOverflow(uint64_t& cursor, uint64_t& end);

private:
    // One side's private state: an offset in the ring, the offset up to which it may go
    // without looking at the other side, and the sum of the ring sizes of its finished laps.
    struct SideState
    {
        uint32_t position = 0;
        uint32_t limit = 0;
        uint32_t wrappedTotal = 0;
    };

    static uint64_t RoundUpTo4(uint32_t size) { return (uint64_t(size) + 3) & ~uint64_t(3); }

    void ResetToDefault();
    void ReleaseStorage();
    // Reservations of the streaming calls: the record starts at the side's position rounded up
    // to alignment (the skipped bytes stay empty).
    void* ReserveWriteAligned(uint32_t size, uint32_t alignment);
    void* ReserveReadAligned(uint32_t size, uint32_t alignment);
    bool CheckStreamingArguments(uint32_t size, uint32_t alignment, uint32_t chunkSize) const;
    bool FirstStreamingChunkFits(uint32_t reserved, uint32_t chunkAlignment) const;
    uint32_t WriteLimitFor(uint32_t readerPublished, uint32_t writerWrapped) const;
    uint32_t ReadLimitFor(uint32_t writerPublished, uint32_t readerWrapped) const;
    void BlockWriter(uint32_t lastSeen);
    void BlockReader(uint32_t lastSeen);

    // Configuration, wake-up and statistics: touched by both sides only on the slow paths.
    Mode m_Mode = kModeReadOnly;
    char* m_Buffer = nullptr;
    uint32_t m_BufferSize = 0;
    uint32_t m_GrowStep = kDefaultGrowStep;
    uint32_t m_SpinCount = kDefaultSpinCount;
    PlatformSemaphore* m_WriterSemaphore = nullptr;
    PlatformSemaphore* m_ReaderSemaphore = nullptr;
    std::atomic<int32_t> m_WriterWaiting{0};
    std::atomic<int32_t> m_ReaderWaiting{0};
    double m_ReadWaitTime = 0.0;
    double m_WriteWaitTime = 0.0;
    WaitHook m_ReaderWaitHook = nullptr;
    WaitHook m_WriterWaitHook = nullptr;
    PollHook m_ReaderPollHook = nullptr;

    // Absolute positions (ring offset plus wrapped total), wrapping at 2^32: the only state a
    // side reads of the other. Each in its own cache line, as is each side's private state, so
    // the two threads do not write to a shared line on the fast path.
    alignas(64) std::atomic<uint32_t> m_ReaderPublished{0};
    alignas(64) std::atomic<uint32_t> m_WriterPublished{0};
    alignas(64) SideState m_Reader;
    alignas(64) SideState m_Writer;
};

#pragma once
// GrowingRingbuffer: an unbounded single-producer, single-consumer byte queue made of a chain
// of circular blocks. The producer writes into the tail block and appends a block (doubling
// the total capacity) the moment the tail fills up; the consumer reads from the head block and
// frees it once it is drained and a later block exists. Positions count up without wrapping;
// the offset in a block is the position modulo its power-of-two size. Every counter moves by
// atomic additions with full barriers, so neither side takes a lock.
#include "Runtime/Allocator/MemoryLabels.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

class GrowingRingbuffer
{
public:
    // Unbounded. The first block is the requested size rounded up to a power of two.
    GrowingRingbuffer(MemLabelIdentifier label, size_t firstBlockSize);
    ~GrowingRingbuffer();
    GrowingRingbuffer(const GrowingRingbuffer&) = delete;
    GrowingRingbuffer& operator=(const GrowingRingbuffer&) = delete;

    // ---- Producer ----
    // Room for contiguous bytes at the tail's write position; null when the tail is full.
    void* GetWritePointer(size_t& contiguous);
    // Publishes bytes written (or skipped as padding) at the write pointer; appends a block
    // when the tail has just filled up.
    void WriteAdvance(size_t bytes);

    // ---- Consumer ----
    // Readable contiguous bytes at the head's read position (0 when drained). A drained head
    // with a later block is freed first.
    const void* GetReadPointer(size_t& contiguous);
    void ReadAdvance(size_t bytes);

    // Bytes written and not yet read, padding included.
    size_t GetSize() const { return m_Used.load(); }
    size_t GetCapacity() const { return m_Capacity.load(); }
    size_t GetBlockCount() const;
    bool IsEmpty() const { return m_Used.load() == 0; }

    // Frees every block; only while neither side runs. The next write starts a new first block.
    void FreeAllBlocks();

    static size_t NextPowerOfTwo(size_t value);

private:
    struct Block
    {
        uint8_t* buffer;
        size_t size;
        std::atomic<uint64_t> readPosition{0};
        std::atomic<uint64_t> writePosition{0};
        std::atomic<Block*> next{nullptr};
    };
    Block* AllocateBlock(size_t size);
    void FreeBlock(Block* block);
    void AppendBlock();

    MemLabelIdentifier m_Label;
    size_t m_FirstBlockSize;
    std::atomic<size_t> m_Capacity{0};
    std::atomic<size_t> m_Used{0};
    std::atomic<Block*> m_Head{nullptr};
    std::atomic<Block*> m_Tail{nullptr};
};

namespace RingbufferTemplates
{
// Appends one value; a value never wraps around the end of a block's buffer: room too short
// for it is skipped as padding, which the reader skips too.
template<class T>
void WriteValueToRingBuffer(GrowingRingbuffer& buffer, const T& value)
{
    for (;;)
    {
        size_t contiguous = 0;
        void* at = buffer.GetWritePointer(contiguous);
        if (at == nullptr)
            continue; // a full tail has just been followed by a new block
        if (contiguous >= sizeof(T))
        {
            std::memcpy(at, &value, sizeof(T));
            buffer.WriteAdvance(sizeof(T));
            return;
        }
        buffer.WriteAdvance(contiguous);
    }
}

// Reads one value when one is readable, skipping padding shorter than a value.
template<class T>
bool ReadValueFromRingBuffer(GrowingRingbuffer& buffer, T& value)
{
    for (;;)
    {
        size_t contiguous = 0;
        const void* at = buffer.GetReadPointer(contiguous);
        if (contiguous == 0)
            return false;
        if (contiguous < sizeof(T))
        {
            buffer.ReadAdvance(contiguous);
            continue;
        }
        std::memcpy(&value, at, sizeof(T));
        buffer.ReadAdvance(sizeof(T));
        return true;
    }
}
} // namespace RingbufferTemplates

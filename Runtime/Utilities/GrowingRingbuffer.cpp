/*
 * Implements the block chain behind a lock-free byte queue. The producer calls GetWritePointer,
 * fills at most the returned room, then calls WriteAdvance; the consumer mirrors this with
 * GetReadPointer and ReadAdvance. Blocks are linked through next, which is how the consumer finds
 * newer data. The producer appends blocks and the consumer frees drained ones, while m_Used and
 * m_Capacity are shared totals.
 */
#include "Runtime/Utilities/GrowingRingbuffer.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <algorithm>
#include <new>

// Gives the smallest power of two not below the value: 48 gives 64, and both 0 and 1 give 1. Block
// offsets rely on this, since they are taken with a size - 1 mask.
size_t GrowingRingbuffer::NextPowerOfTwo(size_t value)
{
    size_t result = 1;
    while (result < value)
        result <<= 1;
    return result;
}

GrowingRingbuffer::GrowingRingbuffer(MemLabelIdentifier label, size_t firstBlockSize)
    : m_Label(label), m_FirstBlockSize(NextPowerOfTwo(std::max<size_t>(firstBlockSize, 1)))
{
    Block* block = AllocateBlock(m_FirstBlockSize);
    m_Head.store(block);
    m_Tail.store(block);
}

GrowingRingbuffer::~GrowingRingbuffer()
{
    FreeAllBlocks();
}

GrowingRingbuffer::Block* GrowingRingbuffer::AllocateBlock(size_t size)
{
    void* memory = ORVANE_MALLOC(m_Label, sizeof(Block));
    Block* block = new (memory) Block();
    block->buffer = static_cast<uint8_t*>(ORVANE_MALLOC(m_Label, size));
    block->size = size;
    m_Capacity.fetch_add(size);
    return block;
}

void GrowingRingbuffer::FreeBlock(Block* block)
{
    m_Capacity.fetch_sub(block->size);
    ORVANE_FREE(m_Label, block->buffer);
    block->~Block();
    ORVANE_FREE(m_Label, block);
}

void GrowingRingbuffer::FreeAllBlocks()
{
    Block* block = m_Head.exchange(nullptr);
    m_Tail.store(nullptr);
    while (block != nullptr)
    {
        // The successor must be read before FreeBlock destroys the node holding it.
        Block* next = block->next.load();
        FreeBlock(block);
        block = next;
    }
    m_Used.store(0);
}

size_t GrowingRingbuffer::GetBlockCount() const
{
    size_t count = 0;
    for (Block* block = m_Head.load(); block != nullptr; block = block->next.load())
        ++count;
    return count;
}

void GrowingRingbuffer::AppendBlock()
{
    // The new block matches the capacity in use, rounded up: a lone 64-byte block is followed by
    // one of 64, then one of 128.
    Block* block = AllocateBlock(NextPowerOfTwo(m_Capacity.load()));
    m_Tail.load()->next.store(block);
    m_Tail.store(block);
}

void* GrowingRingbuffer::GetWritePointer(size_t& contiguous)
{
    contiguous = 0;
    Block* tail = m_Tail.load();
    if (tail == nullptr)
    {
        // Storage was freed: start over with a first block.
        tail = AllocateBlock(m_FirstBlockSize);
        m_Head.store(tail);
        m_Tail.store(tail);
    }
    const uint64_t write = tail->writePosition.load();
    const uint64_t used = write - tail->readPosition.load();
    const size_t room = tail->size - static_cast<size_t>(used);
    if (room == 0)
    {
        AppendBlock();
        return nullptr;
    }
    const size_t offset = static_cast<size_t>(write & (tail->size - 1));
    // Limited by both free space and the buffer's end. With size 64, write 70 and read 10, 60
    // bytes are used and the offset is 6, so min(4, 58) = 4 bytes are offered.
    contiguous = std::min(room, tail->size - offset);
    return tail->buffer + offset;
}

void GrowingRingbuffer::WriteAdvance(size_t bytes)
{
    Block* tail = m_Tail.load();
    // Moving the position makes the bytes visible to the consumer, so they must be in place before
    // this call.
    const uint64_t write = tail->writePosition.fetch_add(bytes) + bytes;
    m_Used.fetch_add(bytes);
    if (write - tail->readPosition.load() == tail->size)
        AppendBlock();
}

const void* GrowingRingbuffer::GetReadPointer(size_t& contiguous)
{
    contiguous = 0;
    Block* head = m_Head.load();
    while (head != nullptr)
    {
        const uint64_t read = head->readPosition.load();
        const uint64_t readable = head->writePosition.load() - read;
        if (readable != 0)
        {
            const size_t offset = static_cast<size_t>(read & (head->size - 1));
            contiguous = std::min(static_cast<size_t>(readable), head->size - offset);
            return head->buffer + offset;
        }
        // A block with a successor is never written again: the producer moved on when it filled
        // up. It may have filled it after the positions above were read, so they are read again
        // once the successor is seen.
        Block* next = head->next.load();
        if (next == nullptr)
            return nullptr;
        if (head->writePosition.load() != read)
            continue;
        // The head moves on before the old block is freed, so m_Head does not keep pointing at
        // released memory.
        m_Head.store(next);
        FreeBlock(head);
        head = next;
    }
    return nullptr;
}

void GrowingRingbuffer::ReadAdvance(size_t bytes)
{
    // This hands the space back to the producer, which may overwrite it, so the bytes must be
    // copied out first. The count must not exceed what GetReadPointer last reported.
    m_Head.load()->readPosition.fetch_add(bytes);
    m_Used.fetch_sub(bytes);
}

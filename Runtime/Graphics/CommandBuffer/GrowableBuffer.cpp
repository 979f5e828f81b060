/*
 * Stores command records one after another in a single aligned block and reads them back. Writes
 * go through Reserve, which starts each record on a 4-byte boundary and grows the block when it is
 * full. The reader aligns in the same way, so it must ask for the same sizes in the same order.
 */
#include "Runtime/Graphics/CommandBuffer/GrowableBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace
{
size_t AlignFour(size_t position)
{
    return (position + 3) & ~size_t(3);
}

uint8_t* AllocateCommandBlock(size_t size)
{
    // aligned_alloc wants a multiple of the alignment.
    const size_t rounded = (size + GrowableBuffer::kAlignment - 1) / GrowableBuffer::kAlignment *
                           GrowableBuffer::kAlignment;
    void* block = std::aligned_alloc(GrowableBuffer::kAlignment, rounded);
    if (!block)
        throw std::bad_alloc();
    return static_cast<uint8_t*>(block);
}
} // namespace

GrowableBuffer::GrowableBuffer() : m_Data(AllocateCommandBlock(kInitialCapacity)), m_Capacity(kInitialCapacity) {}

GrowableBuffer::~GrowableBuffer()
{
    std::free(m_Data);
}

GrowableBuffer::GrowableBuffer(const GrowableBuffer& other)
    : m_Data(AllocateCommandBlock(std::max<size_t>(other.m_Capacity, kInitialCapacity))),
      m_Capacity(std::max<size_t>(other.m_Capacity, kInitialCapacity)), m_Position(other.m_Position)
{
    // The copy gets the full capacity but only the bytes written so far.
    std::memcpy(m_Data, other.m_Data, m_Position);
}

void GrowableBuffer::Grow(size_t needed)
{
    // needed must be above the capacity, or this would wrap. A large request grows by exactly what
    // is missing, a small one by kGrowStep.
    const size_t missing = needed - m_Capacity;
    const size_t capacity = m_Capacity + std::max<size_t>(kGrowStep, missing);
    uint8_t* data = AllocateCommandBlock(capacity);
    std::memcpy(data, m_Data, m_Position);
    std::free(m_Data);
    m_Data = data;
    m_Capacity = capacity;
}

// The pointer is good until the next growth, which frees the old block.
uint8_t* GrowableBuffer::Reserve(size_t size)
{
    const size_t start = AlignFour(m_Position);
    if (start + size > m_Capacity)
        Grow(start + size);
    // Alignment padding is zeroed, so equal commands give equal bytes.
    std::memset(m_Data + m_Position, 0, start - m_Position);
    m_Position = start + size;
    return m_Data + start;
}

void GrowableBuffer::WriteBytes(const void* data, size_t size)
{
    uint8_t* at = Reserve(size);
    if (size)
        std::memcpy(at, data, size);
}

bool GrowableBufferReader::ReadBytes(void* out, size_t size)
{
    const uint8_t* at = Skip(size);
    if (!at)
    {
        std::memset(out, 0, size);
        return false;
    }
    std::memcpy(out, at, size);
    return true;
}

const uint8_t* GrowableBufferReader::Skip(size_t size)
{
    const size_t start = Aligned(m_Position);
    if (start > m_Size || size > m_Size - start)
    {
        // Moving to the end makes later reads of one byte or more fail too.
        m_Position = m_Size;
        return nullptr;
    }
    m_Position = start + size;
    return m_Data + start;
}

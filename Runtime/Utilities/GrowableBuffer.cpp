/*
 * Implements a growable byte buffer whose storage changes go through Reallocate. WriteBytes aligns
 * the position, asks EnlargeBuffer for room when needed, then copies. Growth may move the block,
 * so callers should keep the returned offsets rather than pointers. Impossible sizes and failed
 * allocations end the process instead of returning an error.
 */
#include "Runtime/Utilities/GrowableBuffer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdlib>

namespace
{
[[noreturn]] void GrowableBufferOutOfMemory(size_t bytes)
{
    printf_console("GrowableBuffer: could not allocate %zu bytes\n", bytes);
    std::abort();
}
} // namespace

GrowableBuffer::GrowableBuffer(size_t initialCapacity, size_t growthStep) : m_GrowthStep(growthStep)
{
    Reallocate(initialCapacity);
}

GrowableBuffer::GrowableBuffer(const GrowableBuffer& other) : m_GrowthStep(other.m_GrowthStep)
{
    // m_Size is still 0 here, so Reallocate has nothing to copy.
    Reallocate(other.m_Capacity);
    if (other.m_Size != 0)
        std::memcpy(m_Data, other.m_Data, other.m_Size);
    m_Size = other.m_Size;
}

GrowableBuffer& GrowableBuffer::operator=(const GrowableBuffer& other)
{
    if (this == &other)
        return *this;
    // Dropping the old contents first keeps Reallocate from copying bytes about to be overwritten.
    // A block already large enough is kept.
    m_Size = 0;
    if (m_Capacity < other.m_Size)
        Reallocate(other.m_Capacity);
    if (other.m_Size != 0)
        std::memcpy(m_Data, other.m_Data, other.m_Size);
    m_Size = other.m_Size;
    m_GrowthStep = other.m_GrowthStep;
    return *this;
}

GrowableBuffer::~GrowableBuffer()
{
    if (m_Data != nullptr)
        ORVANE_FREE(kMemUtility, m_Data);
}

void GrowableBuffer::EnlargeBuffer(size_t from, size_t to)
{
    size_t growth = to > from ? to - from : 0;
    if (growth < m_GrowthStep)
        growth = m_GrowthStep;
    // Tested by subtraction, because the sum itself could wrap around.
    if (growth > size_t(-1) - m_Capacity)
        GrowableBufferOutOfMemory(size_t(-1));
    Reallocate(m_Capacity + growth);
}

size_t GrowableBuffer::WriteBytes(const void* bytes, size_t count, size_t alignment)
{
    if (alignment == 0)
        alignment = 1;
    // Rounding up by mask needs a power-of-two alignment: size 5 with alignment 4 gives (5 + 3) &
    // ~3 = 8.
    const size_t offset = (m_Size + alignment - 1) & ~(alignment - 1);
    // An offset below m_Size means the rounding wrapped around.
    if (offset < m_Size || count > size_t(-1) - offset)
        GrowableBufferOutOfMemory(size_t(-1));
    const size_t end = offset + count;
    // With capacity 64, step 16 and end 100, the missing 36 bytes exceed the step, so the capacity
    // becomes 100.
    if (end > m_Capacity)
        EnlargeBuffer(m_Capacity, end);
    if (offset > m_Size)
        std::memset(m_Data + m_Size, 0, offset - m_Size); // padding is never left uninitialised
    if (count != 0)
        std::memcpy(m_Data + offset, bytes, count);
    m_Size = end;
    return offset;
}

// The data is 64-byte aligned: a new block is taken and the bytes in use are copied, since
// a plain reallocation need not keep that alignment.
void GrowableBuffer::Reallocate(size_t capacity)
{
    unsigned char* data = nullptr;
    if (capacity != 0)
    {
        data = static_cast<unsigned char*>(ORVANE_MALLOC_ALIGNED(kMemUtility, capacity, kAlignment));
        if (data == nullptr)
            GrowableBufferOutOfMemory(capacity);
        if (m_Size != 0)
            std::memcpy(data, m_Data, m_Size < capacity ? m_Size : capacity);
    }
    if (m_Data != nullptr)
        ORVANE_FREE(kMemUtility, m_Data);
    m_Data = data;
    m_Capacity = capacity;
    if (m_Size > capacity)
        m_Size = capacity;
}

/*
 * Appends bytes to a growing buffer and hands them back through a separate read cursor. Both
 * cursors start at zero, so written data reads back without a rewind. Whether the constructor
 * received data fixes ownership for the stream's life, and writing, freeing and the end of reading
 * all follow from it.
 */
#include "Runtime/Dynamics/nxmemorystream.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdint>
#include <cstring>

namespace
{
unsigned char* AllocateStreamBuffer(physx::PxU32 size)
{
    if (size == 0)
        return nullptr;
    auto* buffer = static_cast<unsigned char*>(ORVANE_MALLOC_ALIGNED(kMemPhysics, size, 16));
    std::memset(buffer, 0, size);
    return buffer;
}
} // namespace

MemoryStream::MemoryStream(unsigned char* data, unsigned size)
    : m_OwnsBuffer(data == nullptr), m_Capacity(size), m_Buffer(data == nullptr ? AllocateStreamBuffer(size) : data)
{
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer && m_Buffer != nullptr)
        ORVANE_FREE(kMemPhysics, m_Buffer);
}

physx::PxU32 MemoryStream::write(const void* src, physx::PxU32 count)
{
    if (!m_OwnsBuffer)
    {
        ErrorString("MemoryStream: a stream over caller data is only read; the write is refused.");
        return 0;
    }
    const uint64_t end = uint64_t(m_WritePosition) + count;
    // An exact fit grows too. From zero capacity, a 100-byte write allocates 4096 bytes and a
    // 5000-byte one 10000.
    if (end >= m_Capacity)
    {
        const uint64_t grown = uint64_t(m_Capacity) + (count > 4096 ? 2 * uint64_t(count) : 4096);
        // Refusing before the allocation leaves the buffer, capacity and cursor as they were.
        if (end > UINT32_MAX || grown > UINT32_MAX)
        {
            ErrorString("MemoryStream: the write would pass 4 GB; refused.");
            return 0;
        }
        unsigned char* buffer = AllocateStreamBuffer(physx::PxU32(grown));
        if (m_Buffer != nullptr)
        {
            std::memcpy(buffer, m_Buffer, m_WritePosition);
            ORVANE_FREE(kMemPhysics, m_Buffer);
        }
        m_Buffer = buffer;
        m_Capacity = physx::PxU32(grown);
    }
    if (count != 0)
        std::memcpy(m_Buffer + m_WritePosition, src, count);
    m_WritePosition += count;
    return count;
}

physx::PxU32 MemoryStream::read(void* dest, physx::PxU32 count)
{
    const physx::PxU32 end = DataEnd();
    // With 10 bytes left, a request for 16 copies and returns 10; at the end, dest stays untouched
    // and the result is 0.
    const physx::PxU32 left = m_ReadPosition < end ? end - m_ReadPosition : 0;
    const physx::PxU32 n = count < left ? count : left;
    if (n != 0)
        std::memcpy(dest, m_Buffer + m_ReadPosition, n);
    m_ReadPosition += n;
    return n;
}

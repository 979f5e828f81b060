#pragma once
// The in-memory stream that carries cooked collision data from cooking to mesh creation (and
// baked bytes out to the caller): cooked data never touches the file system.
#include "Platform/Physics3D/PxCookedFormat.h"

class MemoryStream : public physx::PxOutputStream, public physx::PxInputStream
{
public:
    // Without data: an owned, zero-filled buffer of size bytes, written and then read back.
    // With data: the caller's size bytes, only read (writes are refused; the caller's buffer is
    // never replaced or freed).
    explicit MemoryStream(unsigned char* data = nullptr, unsigned size = 0);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    // Appends count bytes, growing first when they reach the capacity: by 4096 bytes, or by
    // twice count when count exceeds 4096. Answers the bytes taken: count, or 0 when refused.
    physx::PxU32 write(const void* src, physx::PxU32 count) override;
    // Copies what is left of count bytes before the data's end (the bytes written of an owned
    // buffer, the size of the caller's) and advances past them.
    physx::PxU32 read(void* dest, physx::PxU32 count) override;

    bool OwnsBuffer() const { return m_OwnsBuffer; }
    physx::PxU32 GetReadPosition() const { return m_ReadPosition; }
    physx::PxU32 GetWritePosition() const { return m_WritePosition; }
    physx::PxU32 GetCapacity() const { return m_Capacity; }
    const unsigned char* GetBuffer() const { return m_Buffer; }

private:
    physx::PxU32 DataEnd() const { return m_OwnsBuffer ? m_WritePosition : m_Capacity; }

    bool m_OwnsBuffer;
    physx::PxU32 m_ReadPosition = 0;
    physx::PxU32 m_WritePosition = 0;
    physx::PxU32 m_Capacity;
    unsigned char* m_Buffer;
};

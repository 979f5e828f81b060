/*
 * Creates, frees, loads and saves a counted array of probe positions. Load and Save mirror each
 * other, and after a false Load the contents must not be used.
 */
#include "Runtime/GI/Enlighten/ProbeSetPositions.h"

#include "Platform/GI/GeoBase.h"

#include <new>

ProbeSetPositions* ProbeSetPositions::Create()
{
    void* memory = Geo::AlignedMalloc(sizeof(ProbeSetPositions), alignof(ProbeSetPositions), "ProbeSetPositions");
    return memory != nullptr ? new (memory) ProbeSetPositions() : nullptr;
}

void ProbeSetPositions::Release()
{
    this->~ProbeSetPositions();
    Geo::AlignedFree(this);
}

bool ProbeSetPositions::Load(Geo::IGeoStream& stream)
{
    uint32_t count = 0;
    if (stream.Read(&count, sizeof(count), 1) != 1)
        return false;
    // The product is 64-bit: 2^28 vectors of 16 bytes make 2^32, which would wrap to 0 in 32 bits
    // and pass.
    if (static_cast<uint64_t>(count) * sizeof(Vector4f) > Geo::BytesLeft(stream))
        return false;
    m_Positions.resize_uninitialized(count);
    // An empty set is valid and needs no second read.
    return count == 0 || stream.Read(m_Positions.data(), sizeof(Vector4f), count) == count;
}

bool ProbeSetPositions::Save(Geo::IGeoStream& stream) const
{
    const uint32_t count = static_cast<uint32_t>(m_Positions.size());
    if (stream.Write(&count, sizeof(count), 1) != 1)
        return false;
    return count == 0 || stream.Write(m_Positions.data(), sizeof(Vector4f), count) == count;
}

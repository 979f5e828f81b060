/*
 * Both reads go through Skip, which aligns, checks the bounds and advances.
 */
#include "Runtime/Graphics/CommandBuffer/CommandRecordReader.h"

bool CommandRecordReader::ReadBytes(void* out, size_t size)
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

const uint8_t* CommandRecordReader::Skip(size_t size)
{
    const size_t start = Aligned(m_Position);
    // Compares with what is left, since start + size could wrap for a damaged size.
    if (start > m_Size || size > m_Size - start)
    {
        m_Position = m_Size;
        return nullptr;
    }
    m_Position = start + size;
    return m_Data + start;
}

/*
 * Hands out 256-byte windows straight into the vector, so locking copies nothing; the writer first
 * grows the vector to cover the block, and CompleteWriting cuts it back to the final size.
 */
#include "Runtime/Serialize/MemoryCacheReader.h"

#include <algorithm>
#include <cstring>

void MemoryCacheReader::DirectRead(void* data, unsigned long position, unsigned long size)
{
    const unsigned long length = m_Data.size();
    if (position >= length)
        return;
    std::memcpy(data, m_Data.data() + position, std::min(size, length - position));
}

void MemoryCacheReader::LockCacheBlock(unsigned long block, unsigned char** begin, unsigned char** end)
{
    ++m_LockCount;
    const unsigned long start = block * kCacheSize;
    // For 600 bytes, block 2 starts at 512 and gets 88 bytes, while block 3 is empty. The lock
    // count has already gone up, so an empty block needs its unlock too.
    if (start >= m_Data.size())
    {
        *begin = *end = nullptr;
        return;
    }
    *begin = const_cast<unsigned char*>(m_Data.data()) + start;
    *end = *begin + std::min<unsigned long>(kCacheSize, m_Data.size() - start);
}

void MemoryCacheWriter::LockCacheBlock(unsigned long block, unsigned char** begin, unsigned char** end)
{
    ++m_LockCount;
    const size_t needed = (block + 1) * kCacheSize;
    // Growth may move the storage, so the block pointers are taken after it, and those from
    // earlier locks go stale.
    if (m_Data.size() < needed)
    {
        if (m_Data.capacity() < needed)
            m_Data.reserve(std::max(needed, m_Data.capacity() * 2));
        m_Data.resize_initialized(needed, 0);
    }
    *begin = m_Data.data() + block * kCacheSize;
    *end = *begin + kCacheSize;
}

bool MemoryCacheWriter::CompleteWriting(unsigned long size)
{
    m_Data.resize_initialized(size, 0);
    m_Data.shrink_to_fit();
    return true;
}

/*
 * Locks blocks by handing out the caller's own block pointers, with the last one cut to the data's
 * length; DirectRead goes through ReadFileCache with this object as the source.
 */
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"

#include <algorithm>

// A negative length counts as 0, so every lock then gives an empty block.
MemoryCacherReadBlocks::MemoryCacherReadBlocks(unsigned char** blocks, int length, unsigned long blockSize)
    : m_Blocks(blocks), m_Length(length < 0 ? 0 : static_cast<unsigned long>(length)), m_BlockSize(blockSize)
{
}

void MemoryCacherReadBlocks::DirectRead(void* data, unsigned long position, unsigned long size)
{
    ReadFileCache(*this, data, position, size);
}

void MemoryCacherReadBlocks::LockCacheBlock(unsigned long block, unsigned char** begin, unsigned char** end)
{
    const unsigned long start = block * m_BlockSize;
    // A block beyond the data has no bytes (and may have no storage).
    if (start >= m_Length)
    {
        *begin = *end = nullptr;
        return;
    }
    *begin = m_Blocks[block];
    *end = *begin + std::min(m_BlockSize, m_Length - start);
}

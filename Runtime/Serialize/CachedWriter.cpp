/*
 * Copies data into the locked block and moves on to the next one as it fills. Write takes the
 * short path while at least one byte stays free; otherwise it cuts the data into pieces of at most
 * one block for UpdateWriteCache, which relies on SetPosition to swap blocks. InitWrite has to
 * come first, since it locks block 0 and sets the block size that the position arithmetic divides
 * by.
 */
#include "Runtime/Serialize/CachedWriter.h"

#include "Runtime/Serialize/CacheReaderBase.h"

#include <algorithm>

void CachedWriter::InitWrite(CacheWriterBase& cacher)
{
    m_Cacher = &cacher;
    m_CacheSize = cacher.GetCacheSize();
    m_Block = 0;
    cacher.LockCacheBlock(0, &m_CacheBlockBegin, &m_CacheBlockEnd);
    m_Cursor = m_CacheBlockBegin;
}

bool CachedWriter::CompleteWriting()
{
    if (m_Cacher == nullptr)
        return false;
    // Taken before the block and cursor are reset, because GetPosition is computed from both.
    const size_t position = GetPosition();
    m_Cacher->UnlockCacheBlock(static_cast<unsigned long>(m_Block));
    m_Block = -1;
    m_Cursor = m_CacheBlockBegin = m_CacheBlockEnd = nullptr;
    return m_Cacher->CompleteWriting(position);
}

void CachedWriter::Write(const void* data, size_t size)
{
    if (size == 0)
        return;
    if (size_t(m_CacheBlockEnd - m_Cursor) > size)
    {
        std::memcpy(m_Cursor, data, size);
        m_Cursor += size;
        return;
    }
    const unsigned char* in = static_cast<const unsigned char*>(data);
    while (size > 0)
    {
        const size_t n = std::min(size, m_CacheSize);
        UpdateWriteCache(in, n);
        in += n;
        size -= n;
    }
}

void CachedWriter::UpdateWriteCache(const void* data, size_t size)
{
    if (size > m_CacheSize || m_Cacher == nullptr)
        return;
    const unsigned char* in = static_cast<const unsigned char*>(data);
    const size_t position = GetPosition();
    const size_t first = std::min(size, size_t(m_CacheBlockEnd - m_Cursor));
    std::memcpy(m_Cursor, in, first);
    // With 256-byte blocks, 10 bytes at position 250 put 6 in the old block; this call then locks
    // block 1 with the cursor at 4, and the last 4 bytes go to its start.
    SetPosition(position + size);
    if (first < size)
        std::memcpy(m_CacheBlockBegin, in + first, size - first);
}

void CachedWriter::SetPosition(size_t position)
{
    const size_t block = position / m_CacheSize;
    if (long(block) == m_Block)
    {
        m_Cursor = m_CacheBlockBegin + (position - block * m_CacheSize);
        return;
    }
    // Tested before the unlock, so an ignored position leaves the current block locked.
    if (long(block) != m_Block + 1)
        return;
    m_Cacher->UnlockCacheBlock(static_cast<unsigned long>(m_Block));
    m_Block = long(block);
    m_Cacher->LockCacheBlock(block, &m_CacheBlockBegin, &m_CacheBlockEnd);
    m_Cursor = m_CacheBlockBegin + (position - block * m_CacheSize);
}

void CachedWriter::Align4Write()
{
    const unsigned char zero = 0;
    while (GetPosition() % 4 != 0)
        Write(zero);
}

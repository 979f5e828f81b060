#include "Runtime/Serialize/CachedReader.h"

#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <string>

CachedReader::~CachedReader()
{
    if (m_Block != -1)
        UnlockBlock();
}

void CachedReader::LockBlock(size_t block)
{
    m_Block = static_cast<long>(block);
    m_Cacher->LockCacheBlock(block, &m_CacheBlockBegin, &m_CacheBlockEnd);
    if (m_CacheBlockBegin == nullptr)
        m_CacheBlockEnd = nullptr;
    m_Cursor = m_CacheBlockBegin;
}

void CachedReader::UnlockBlock()
{
    m_Cacher->UnlockCacheBlock(static_cast<unsigned long>(m_Block));
    m_Block = -1;
    m_Cursor = m_CacheBlockBegin = m_CacheBlockEnd = nullptr;
}

void CachedReader::InitRead(CacheReaderBase& cacher, size_t position, size_t size)
{
    if (m_Block != -1)
        UnlockBlock();
    m_Cacher = &cacher;
    m_CacheSize = cacher.GetCacheSize();
    m_RangeStart = position;
    // A hostile size cannot wrap the range around.
    m_RangeEnd = size > SIZE_MAX - position ? SIZE_MAX : position + size;
    m_OutOfBoundsRead = false;
    SetPosition(position);
    if (m_Block == -1)
    {
        // A range that starts outside the data: the reader still stands at its start, and
        // every read yields zeros.
        LockBlock(position / m_CacheSize);
        const size_t offset = position - size_t(m_Block) * m_CacheSize;
        m_Cursor = m_CacheBlockBegin + std::min(offset, size_t(m_CacheBlockEnd - m_CacheBlockBegin));
        m_CacheBlockEnd = m_Cursor;
        return;
    }
    // Only the first block is clipped to the range; End() reports overruns of later ones.
    const size_t blockStart = size_t(m_Block) * m_CacheSize;
    if (m_RangeEnd - blockStart < size_t(m_CacheBlockEnd - m_CacheBlockBegin))
        m_CacheBlockEnd = m_CacheBlockBegin + (m_RangeEnd - blockStart);
}

size_t CachedReader::End()
{
    if (m_Cacher == nullptr)
        return 0;
    const size_t position = GetPosition();
    OutOfBoundsError(position, 0);
    if (m_Block != -1)
        UnlockBlock();
    return position;
}

void CachedReader::OutOfBoundsError(uint64_t position, uint64_t size)
{
    if (m_OutOfBoundsRead)
        return;
    const uint64_t end = size > UINT64_MAX - position ? UINT64_MAX : position + size;
    // Each failing condition logs once; the message is only built when one fails.
    const int failures = int(m_Cacher == nullptr || end > m_Cacher->GetFileLength()) + int(end > m_RangeEnd) +
                         int(position < m_RangeStart);
    if (failures == 0)
        return;
    const std::string message = "The file '" + (m_Cacher ? m_Cacher->GetPathName() : std::string()) +
                                "' is corrupted! Remove it and launch orvane again!\n[Position out of bounds!]";
    for (int i = 0; i < failures; ++i)
        DebugStringToFile(message.c_str(), 0, "", __LINE__, 0x8011);
    m_OutOfBoundsRead = true;
    // From now on every read takes the slow path, which yields zeros: no value after the
    // corruption comes from the stream.
    m_CacheBlockEnd = m_Cursor;
}

size_t CachedReader::BytesLeftInRange() const
{
    if (m_Cacher == nullptr)
        return 0;
    const size_t position = GetPosition();
    const size_t end = std::min<size_t>(m_RangeEnd, m_Cacher->GetFileLength());
    return position < end ? end - position : 0;
}

bool CachedReader::CheckCountAgainstRange(int64_t count, size_t elementSize)
{
    if (m_OutOfBoundsRead)
        return count == 0;
    if (count >= 0 && (elementSize == 0 || uint64_t(count) <= BytesLeftInRange() / elementSize))
        return true;
    // Report as a read of the whole claimed extent (a negative count claims everything).
    const uint64_t claimed =
        count < 0 ? UINT64_MAX
                  : (uint64_t(count) > UINT64_MAX / elementSize ? UINT64_MAX : uint64_t(count) * elementSize);
    OutOfBoundsError(GetPosition(), claimed);
    m_OutOfBoundsRead = true;
    return false;
}

void CachedReader::SetPosition(size_t position)
{
    OutOfBoundsError(position, 0);
    if (m_OutOfBoundsRead)
        return;
    size_t block = position / m_CacheSize;
    // The end of the data on a block border is the end of the block before it: no cacher is
    // asked for a block that holds nothing.
    if (long(block) != m_Block && block > 0 && position == block * m_CacheSize && position >= m_Cacher->GetFileLength())
        --block;
    MoveInBlock(block, position);
}

void CachedReader::MoveInsideData(size_t position)
{
    MoveInBlock(position / m_CacheSize, position);
}

void CachedReader::MoveInBlock(size_t block, size_t position)
{
    if (long(block) != m_Block)
    {
        if (m_Block != -1)
            UnlockBlock();
        LockBlock(block);
    }
    // The range check keeps the position within the block's valid bytes; a cacher that gave
    // fewer bytes than its length promises leaves the cursor at the block's end.
    m_Cursor =
        m_CacheBlockBegin + std::min(position - block * m_CacheSize, size_t(m_CacheBlockEnd - m_CacheBlockBegin));
}

void CachedReader::CopyCheckedRange(size_t position, unsigned char* out, size_t size)
{
    MoveInsideData(position);
    const size_t inBlock = std::min(size, size_t(m_CacheBlockEnd - m_Cursor));
    if (inBlock != 0) // an empty block may have no memory at all
        std::memcpy(out, m_Cursor, inBlock);
    if (inBlock == size)
    {
        m_Cursor += size;
        return;
    }
    // The value crosses into the next block, which still lies before the checked end.
    MoveInsideData(position + inBlock);
    const size_t rest = std::min(size - inBlock, size_t(m_CacheBlockEnd - m_Cursor));
    if (rest != 0)
        std::memcpy(out + inBlock, m_Cursor, rest);
    m_Cursor += rest;
    if (inBlock + rest < size)
        std::memset(out + inBlock + rest, 0, size - inBlock - rest);
}

void CachedReader::UpdateReadCacheAt(size_t position, void* data, size_t size)
{
    unsigned char* out = static_cast<unsigned char*>(data);
    if (m_Cacher == nullptr)
    {
        std::memset(out, 0, size);
        return;
    }
    OutOfBoundsError(position, size);
    if (m_OutOfBoundsRead)
    {
        std::memset(out, 0, size);
        return;
    }
    if (size == 0)
    {
        SetPosition(position);
        return;
    }
    CopyCheckedRange(position, out, size);
}

void CachedReader::Read(void* data, size_t size)
{
    if (size == 0)
        return;
    unsigned char* out = static_cast<unsigned char*>(data);
    if (size_t(m_CacheBlockEnd - m_Cursor) >= size)
    {
        std::memcpy(out, m_Cursor, size);
        m_Cursor += size;
        return;
    }
    if (m_Cacher == nullptr)
    {
        std::memset(out, 0, size);
        return;
    }
    size_t position = GetPosition();
    OutOfBoundsError(position, size);
    if (m_OutOfBoundsRead)
    {
        std::memset(out, 0, size);
        return;
    }
    // The whole read lies in the data and the range now: the pieces need no checks of their own.
    if (position % m_CacheSize != 0)
    {
        const size_t n = std::min(m_CacheSize - position % m_CacheSize, size);
        CopyCheckedRange(position, out, n);
        position += n;
        out += n;
        size -= n;
    }
    // Whole blocks go straight from the cacher into the destination.
    const size_t wholeBlocks = size / m_CacheSize;
    if (wholeBlocks > 0)
    {
        const size_t bytes = wholeBlocks * m_CacheSize;
        m_Cacher->DirectRead(out, position, bytes);
        position += bytes;
        out += bytes;
        size -= bytes;
        if (size == 0)
            SetPosition(position);
    }
    while (size > 0)
    {
        const size_t n = std::min(m_CacheSize, size);
        CopyCheckedRange(position, out, n);
        position += n;
        out += n;
        size -= n;
    }
}

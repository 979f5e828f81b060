/*
 * Turns element reads and writes into byte ranges and serves them from one cached page where they
 * fit, going straight to the accessor otherwise. Read fills the cache with an aligned page, while
 * Write starts it at the write position and sends it out through FlushWriteCache. A failed
 * transfer clears m_Ok, which nothing here sets again.
 */
#include "Runtime/GI/Enlighten/OrvaneGeoStream.h"

#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
// n = size × count, false when it does not fit 64 bits.
bool GeoStreamByteCount(size_t size, size_t count, uint64_t& n)
{
    // The zero test guards the division; 8 × 2^61 would be 2^64 and is refused.
    if (size != 0 && count > std::numeric_limits<uint64_t>::max() / size)
        return false;
    n = static_cast<uint64_t>(size) * count;
    return true;
}
} // namespace

size_t OrvaneGeoStream::Read(void* data, size_t elementSize, size_t count)
{
    uint64_t n = 0;
    if (!GeoStreamByteCount(elementSize, count, n))
    {
        m_Ok = false;
        return 0;
    }
    if (n == 0)
        return 0;
    if (!InCache(m_Position, n))
    {
        const uint64_t page = m_Position & ~(kPageSize - 1);
        // The page is loaded only when the request ends inside it: 100 bytes at 5000 lie in page
        // 4096 to 8192, but 4 bytes at 8190 end at 8194 and are read directly.
        if (m_Position + n <= page + kPageSize)
        {
            uint64_t got = 0;
            if (!m_Accessor.Read(page, kPageSize, m_Cache, &got))
            {
                // The failed read may have overwritten part of the buffer, so its old contents no
                // longer count.
                m_CacheValid = 0;
                m_Ok = false;
                return 0;
            }
            m_CacheStart = page;
            m_CacheValid = std::min(got, kPageSize);
        }
    }
    if (InCache(m_Position, n))
    {
        std::memcpy(data, m_Cache + (m_Position - m_CacheStart), static_cast<size_t>(n));
        m_Position += n;
        return count;
    }
    uint64_t got = 0;
    if (!m_Accessor.Read(m_Position, n, data, &got) || got < n)
    {
        m_Ok = false;
        // A short read reports whole elements and leaves the position alone: 10 bytes of 4-byte
        // elements give 2.
        return static_cast<size_t>(std::min(got, n) / elementSize);
    }
    m_Position += n;
    return count;
}

size_t OrvaneGeoStream::Write(const void* data, size_t elementSize, size_t count)
{
    uint64_t n = 0;
    if (!GeoStreamByteCount(elementSize, count, n))
    {
        m_Ok = false;
        return 0;
    }
    // Cached bytes must stay contiguous. With 100 valid bytes from 0, a write at 100 appends, but
    // one at 200 would leave a gap, so the cache is flushed and restarted there.
    if (m_Position < m_CacheStart || m_Position + n > m_CacheStart + kPageSize ||
        m_Position > m_CacheStart + m_CacheValid)
    {
        if (!FlushWriteCache())
        {
            m_Ok = false;
            return 0;
        }
        m_CacheStart = m_Position;
    }
    if (m_Position + n <= m_CacheStart + kPageSize && m_Position <= m_CacheStart + m_CacheValid)
    {
        std::memcpy(m_Cache + (m_Position - m_CacheStart), data, static_cast<size_t>(n));
        // Overwriting earlier cached bytes must not shrink the valid range.
        m_CacheValid = std::max(m_CacheValid, m_Position + n - m_CacheStart);
        m_Position += n;
        return count;
    }
    // Reached only by writes larger than a page, with the cache already flushed.
    uint64_t written = 0;
    if (!m_Accessor.Write(m_Position, n, data, &written) || written < n)
    {
        m_Ok = false;
        return 0;
    }
    m_Position += n;
    return count;
}

bool OrvaneGeoStream::FlushWriteCache()
{
    if (m_CacheValid == 0)
        return true;
    uint64_t written = 0;
    if (!m_Accessor.Write(m_CacheStart, m_CacheValid, m_Cache, &written) || written < m_CacheValid)
        return false;
    m_CacheValid = 0;
    return true;
}

bool OrvaneGeoStream::SetPosition(uint64_t position)
{
    m_Position = position;
    return true;
}

uint64_t OrvaneGeoStream::GetLength() const
{
    return m_Accessor.Size();
}

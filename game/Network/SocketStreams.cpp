/*
 * Moves bytes between a socket and two growing rings that share the same head, tail and resize
 * logic. Fill receives into the free space at the tail and Peek, Read and Skip consume at the
 * head; Write appends at the tail and Flush sends from the head. Socket traffic passes through a
 * staging buffer, so one transfer is at most that buffer's size and larger ones loop. Growing
 * always lays the content out again from index 0, so indices taken before a Resize are stale after
 * it. An overflow empties the ring.
 */
#include "game/Network/SocketStreams.h"

#include <algorithm>
#include <cstring>

namespace SPacket
{
// At least two bytes, because one stays free and a ring of one could hold nothing.
SocketRingStream::SocketRingStream(SocketInstance* socket, uint32_t initialSize, uint32_t maxSize)
    : m_Buffer(std::max<uint32_t>(initialSize, 2)), m_Staging(std::max<uint32_t>(initialSize, 2)), m_Socket(socket),
      m_Capacity(std::max<uint32_t>(initialSize, 2)), m_MaxSize(maxSize)
{
}

void SocketRingStream::ClearBufferTemp()
{
    std::fill(m_Staging.begin(), m_Staging.end(), 0);
}

uint32_t SocketRingStream::Length() const
{
    if (m_Head < m_Tail)
        return m_Tail - m_Head;
    // Wrapped content: with capacity 10, head 8 and tail 3 it is 10 + 3 - 8 = 5 bytes.
    if (m_Tail < m_Head)
        return m_Capacity + m_Tail - m_Head;
    return 0;
}

void SocketRingStream::Initsize(uint32_t size)
{
    m_Head = m_Tail = 0;
    m_Capacity = std::max<uint32_t>(std::min(size, m_MaxSize), 2);
    m_Buffer.assign(m_Capacity, 0);
}

bool SocketRingStream::Resize(uint32_t extra)
{
    // Growing by at least half keeps a run of small writes from copying the whole ring each time.
    // The maximum is not checked here; that is left to Grow and Flush.
    const uint32_t growth = std::max(extra, m_Capacity / 2);
    const uint32_t length = Length();
    std::vector<uint8_t> grown(static_cast<size_t>(m_Capacity) + growth);
    if (m_Head < m_Tail)
        std::memcpy(grown.data(), m_Buffer.data() + m_Head, length);
    else if (m_Tail < m_Head)
    {
        // Wrapped content is joined in reading order, the part up to the old end first and then
        // the part from index 0.
        const uint32_t first = m_Capacity - m_Head;
        std::memcpy(grown.data(), m_Buffer.data() + m_Head, first);
        std::memcpy(grown.data() + first, m_Buffer.data(), m_Tail);
    }
    m_Buffer.swap(grown);
    m_Head = 0;
    m_Tail = length;
    m_Capacity += growth;
    return true;
}

int SocketInstance::SocketInputStream::ReceiveAt(uint32_t at, uint32_t count)
{
    // The staging buffer keeps its first size; larger receives go through it in pieces.
    uint32_t total = 0;
    while (total < count)
    {
        const uint32_t piece = std::min<uint32_t>(count - total, static_cast<uint32_t>(m_Staging.size()));
        const int got = m_Socket->receive(m_Staging.data(), static_cast<int>(piece), 0);
        if (got == Socket_API::SocketAPI::kWouldBlock)
            break;
        if (got < 0)
            return -1;
        if (got == 0)
        {
            m_PeerClosed = true;
            break;
        }
        // Nothing wraps here: the caller must pass a range that lies in one run inside the buffer.
        std::memcpy(m_Buffer.data() + at + total, m_Staging.data(), static_cast<size_t>(got));
        total += static_cast<uint32_t>(got);
        // A short piece means the socket is drained for now, which saves a further call that would
        // only report would-block.
        if (static_cast<uint32_t>(got) < piece)
            break;
    }
    return static_cast<int>(total);
}

int SocketInstance::SocketInputStream::Grow()
{
    const uint32_t avail = static_cast<uint32_t>(m_Socket->available());
    if (avail == 0)
        return 0;
    // Added in 64 bits so the sum cannot wrap. The extra 1 is the byte that stays free.
    if (static_cast<uint64_t>(m_Capacity) + avail + 1 > m_MaxSize)
    {
        Initsize(m_InitialSize);
        return -1;
    }
    // Afterwards head is 0 and the free space is one run behind the tail, so a single ReceiveAt
    // can take all of it.
    Resize(avail + 1);
    const int got = ReceiveAt(m_Tail, avail);
    if (got < 0)
        return -1;
    m_Tail += static_cast<uint32_t>(got);
    return got;
}

int SocketInstance::SocketInputStream::Fill()
{
    if (m_Socket == nullptr)
        return 0;
    m_PeerClosed = false;
    int total = 0;
    auto step = [&](uint32_t at, uint32_t count, int& got)
    {
        got = count == 0 ? 0 : ReceiveAt(at, count);
        if (got > 0)
            total += got;
        return got >= 0;
    };
    int got = 0;
    bool grow = false;
    if (m_Tail >= m_Head && m_Head == 0)
    {
        // With head at 0 the last byte must stay free: filling it would wrap the tail to 0, and a
        // full ring would look empty.
        const uint32_t free = m_Capacity - m_Tail - 1;
        if (!step(m_Tail, free, got))
            return -1;
        m_Tail += static_cast<uint32_t>(got);
        grow = static_cast<uint32_t>(got) == free;
    }
    else if (m_Tail >= m_Head)
    {
        // Head is above 0, so the run to the end may be filled completely and the rest goes in
        // front of the head. With capacity 16, head 5 and tail 12, that is 4 bytes and then 4
        // more, making 15 stored.
        const uint32_t toEnd = m_Capacity - m_Tail;
        if (!step(m_Tail, toEnd, got))
            return -1;
        m_Tail = (m_Tail + static_cast<uint32_t>(got)) % m_Capacity;
        if (static_cast<uint32_t>(got) == toEnd)
        {
            const uint32_t atStart = m_Head - 1;
            if (!step(0, atStart, got))
                return -1;
            m_Tail += static_cast<uint32_t>(got);
            grow = static_cast<uint32_t>(got) == atStart;
        }
    }
    else
    {
        const uint32_t free = m_Head - m_Tail - 1;
        if (!step(m_Tail, free, got))
            return -1;
        m_Tail += static_cast<uint32_t>(got);
        grow = static_cast<uint32_t>(got) == free;
    }
    // Set when the free space was used up, also when there was none to begin with; the socket may
    // then hold more.
    if (grow)
    {
        const int more = Grow();
        if (more < 0)
            return -1;
        total += more;
    }
    // A close seen after some bytes still returns their count; the next Fill then meets the close
    // with nothing received and returns 0.
    return total == 0 && !m_PeerClosed ? kNothingYet : total;
}

bool SocketInstance::SocketInputStream::Peek(uint8_t* buffer, uint32_t count) const
{
    if (count == 0 || Length() < count)
        return false;
    const uint32_t first = std::min(count, m_Capacity - m_Head);
    std::memcpy(buffer, m_Buffer.data() + m_Head, first);
    std::memcpy(buffer + first, m_Buffer.data(), count - first);
    return true;
}

bool SocketInstance::SocketInputStream::Read(uint8_t* buffer, uint32_t count)
{
    if (!Peek(buffer, count))
        return false;
    m_Head = (m_Head + count) % m_Capacity;
    return true;
}

bool SocketInstance::SocketInputStream::Skip(uint32_t count)
{
    if (count == 0 || Length() < count)
        return false;
    m_Head = (m_Head + count) % m_Capacity;
    return true;
}

bool SocketInstance::SocketOutputStream::Write(const uint8_t* buffer, uint32_t count)
{
    const uint32_t free = m_Tail < m_Head ? m_Head - m_Tail - 1 : m_Capacity + m_Head - m_Tail - 1;
    // Resize moves head and tail, so the copy below must use the members again and not the old
    // free count. An exact fit grows too: 5 bytes into 5 free ones enlarge a ring of 16 to 24.
    if (count >= free)
        Resize(count - free + 1);
    const uint32_t first = std::min(count, m_Capacity - m_Tail);
    std::memcpy(m_Buffer.data() + m_Tail, buffer, first);
    std::memcpy(m_Buffer.data(), buffer + first, count - first);
    m_Tail = (m_Tail + count) % m_Capacity;
    return true;
}

int SocketInstance::SocketOutputStream::SendRange(uint32_t from, uint32_t to, uint32_t& total)
{
    while (from < to)
    {
        const uint32_t piece = std::min<uint32_t>(to - from, static_cast<uint32_t>(m_Staging.size()));
        std::memcpy(m_Staging.data(), m_Buffer.data() + from, piece);
        const int sent = m_Socket->Send(m_Staging.data(), static_cast<int>(piece), 0);
        if (sent < 0)
            return -1;
        if (sent == 0)
            return 0;
        from += static_cast<uint32_t>(sent);
        // Head advances after each accepted piece, so a stop part way resends nothing and the next
        // Flush goes on from there. The modulo takes it from the end to 0.
        m_Head = from % m_Capacity;
        total += static_cast<uint32_t>(sent);
    }
    return 1;
}

int SocketInstance::SocketOutputStream::Flush()
{
    if (m_Socket == nullptr)
        return 0;
    // Write never refuses, so the limit is enforced here. Growing by halves, a ring of 8192 with a
    // maximum of 20480 passes 12288 and 18432 and fails at 27648, dropping its unsent bytes.
    if (m_Capacity > m_MaxSize)
    {
        Initsize(m_InitialSize);
        return -1;
    }
    uint32_t total = 0;
    if (m_Head > m_Tail)
    {
        // The older bytes up to the end must go first. If the socket stops taking them, the part
        // at the start has to wait or the stream would be out of order.
        const int result = SendRange(m_Head, m_Capacity, total);
        if (result <= 0)
            return result;
    }
    const int result = SendRange(m_Head, m_Tail, total);
    if (result <= 0)
        return result;
    m_Head = m_Tail = 0;
    return static_cast<int>(total);
}
} // namespace SPacket

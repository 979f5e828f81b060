#pragma once
// One of a connection's byte areas: allocated once, it only grows, and draining copies the
// content out and resets the length. Growing copies the old content into the new area.
// Frames carry passwords and login codes in the clear until the behaviours encipher them, so
// bytes an area no longer holds are zeroed, and an area is zeroed before it is freed.
#include <algorithm>
#include <cstring>
#include <memory>

namespace LogicCpp
{

class NetByteBuffer
{
public:
    explicit NetByteBuffer(int capacity) : m_Data(new unsigned char[capacity]()), m_Capacity(capacity) {}
    ~NetByteBuffer() { WipeBeforeFree(); }
    NetByteBuffer(const NetByteBuffer&) = delete;
    NetByteBuffer& operator=(const NetByteBuffer&) = delete;

    unsigned char* Data() { return m_Data.get(); }
    const unsigned char* Data() const { return m_Data.get(); }
    int Capacity() const { return m_Capacity; }
    int Length() const { return m_Length; }
    void SetLength(int length) { m_Length = length; }

    // Makes room for extra more bytes: a new area of exactly newCapacity bytes when the current
    // one is too small (newCapacity is at least the needed size).
    void Grow(int extra, int newCapacity)
    {
        if (m_Length + extra <= m_Capacity)
            return;
        std::unique_ptr<unsigned char[]> grown(new unsigned char[newCapacity]());
        if (m_Length > 0)
            std::copy(m_Data.get(), m_Data.get() + m_Length, grown.get());
        WipeBeforeFree();
        m_Data = std::move(grown);
        m_Capacity = newCapacity;
    }
    // Room for a payload of n bytes whose old content need not be kept.
    void EnsureScratch(int n)
    {
        if (n <= m_Capacity)
            return;
        WipeBeforeFree();
        m_Data.reset(new unsigned char[n]());
        m_Capacity = n;
    }
    // Zeroes count bytes from at (clamped to the area).
    void Wipe(int at, int count)
    {
        if (at < 0 || count <= 0 || at >= m_Capacity)
            return;
        memset(m_Data.get() + at, 0, static_cast<size_t>(std::min(count, m_Capacity - at)));
    }
    // Takes the content out: length 0, and none of its bytes left in the area.
    void Empty()
    {
        Wipe(0, m_Length);
        m_Length = 0;
    }
    // Whether the whole area, past the length too, holds the bytes anywhere.
    bool Holds(const unsigned char* bytes, size_t count) const
    {
        const unsigned char* begin = m_Data.get();
        const unsigned char* end = begin + m_Capacity;
        return count > 0 && std::search(begin, end, bytes, bytes + count) != end;
    }

private:
    // Through a volatile pointer: the compiler may drop plain stores into an area about to be
    // freed.
    void WipeBeforeFree()
    {
        volatile unsigned char* p = m_Data.get();
        for (int i = 0; i < m_Capacity; ++i)
            p[i] = 0;
    }

    std::unique_ptr<unsigned char[]> m_Data;
    int m_Capacity;
    int m_Length = 0;
};

} // namespace LogicCpp

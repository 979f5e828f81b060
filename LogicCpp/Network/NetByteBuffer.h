#pragma once
// One of a connection's byte areas: allocated once, it only grows, and draining copies the
// content out and resets the length. Growing copies the old content into the new area.
#include <algorithm>
#include <memory>

namespace LogicCpp
{

class NetByteBuffer
{
public:
    explicit NetByteBuffer(int capacity) : m_Data(new unsigned char[capacity]), m_Capacity(capacity) {}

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
        std::unique_ptr<unsigned char[]> grown(new unsigned char[newCapacity]);
        if (m_Length > 0)
            std::copy(m_Data.get(), m_Data.get() + m_Length, grown.get());
        m_Data = std::move(grown);
        m_Capacity = newCapacity;
    }
    // Room for a payload of n bytes whose old content need not be kept.
    void EnsureScratch(int n)
    {
        if (n <= m_Capacity)
            return;
        m_Data.reset(new unsigned char[n]);
        m_Capacity = n;
    }

private:
    std::unique_ptr<unsigned char[]> m_Data;
    int m_Capacity;
    int m_Length = 0;
};

} // namespace LogicCpp

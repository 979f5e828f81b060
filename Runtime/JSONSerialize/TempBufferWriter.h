#pragma once
// The output stream of the JSON writers: a growable character buffer under TempAlloc.
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

class TempBufferWriter
{
public:
    using Ch = char;

    TempBufferWriter() : m_Buffer(kMemTempAlloc) {}

    void Put(char c)
    {
        if (m_Buffer.size() == m_Buffer.capacity())
            m_Buffer.reserve(m_Buffer.capacity() == 0 ? 1 : m_Buffer.capacity() * 2);
        m_Buffer.push_back(c);
    }
    // Room for count further characters, so that PutUnsafe needs no test.
    void Reserve(size_t count)
    {
        const size_t needed = m_Buffer.size() + count;
        if (needed <= m_Buffer.capacity())
            return;
        size_t capacity = m_Buffer.capacity() == 0 ? 1 : m_Buffer.capacity();
        while (capacity < needed)
            capacity *= 2;
        m_Buffer.reserve(capacity);
    }
    void PutUnsafe(char c) { m_Buffer.push_back(c); }
    // Drops the characters from size on.
    void Truncate(size_t size) { m_Buffer.resize_uninitialized(size); }
    void Flush() {}

    const char* GetString() const { return m_Buffer.data(); }
    size_t GetSize() const { return m_Buffer.size(); }

private:
    dynamic_array<char, 1> m_Buffer;
};

// Found by argument-dependent lookup from the writers.
inline void PutReserve(TempBufferWriter& stream, size_t count)
{
    stream.Reserve(count);
}
inline void PutUnsafe(TempBufferWriter& stream, char c)
{
    stream.PutUnsafe(c);
}

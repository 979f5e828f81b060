#pragma once
// The output stream of the JSON writers: a growable character buffer under TempAlloc.
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

class TempBufferWriter
{
public:
    using Ch = char;

    TempBufferWriter() : m_Buffer(kMemTempAlloc) {}
    TempBufferWriter(const TempBufferWriter&) = delete;
    TempBufferWriter& operator=(const TempBufferWriter&) = delete;

    void Put(char c)
    {
        if (m_Size == m_Buffer.size())
            Grow(m_Size + 1);
        m_Buffer.data()[m_Size++] = c;
    }
    // Room for count further characters, so that PutUnsafe needs no test.
    void Reserve(size_t count)
    {
        if (m_Buffer.size() - m_Size < count)
            Grow(m_Size + count);
    }
    void PutUnsafe(char c) { m_Buffer.data()[m_Size++] = c; }
    void Flush() {}
    // Drops the characters from size on.
    void Truncate(size_t size) { m_Size = size < m_Size ? size : m_Size; }

    const char* GetString() const { return m_Buffer.data(); }
    size_t GetSize() const { return m_Size; }

private:
    // The capacity doubles, starting from 1, until needed characters fit.
    void Grow(size_t needed)
    {
        size_t capacity = m_Buffer.size() == 0 ? 1 : m_Buffer.size();
        while (capacity < needed)
            capacity *= 2;
        m_Buffer.resize_uninitialized(capacity);
    }

    // The storage: all of it is capacity, the first m_Size characters are the text. The
    // characters go through data() and a count of our own, so that writing one is a store.
    dynamic_array<char, 1> m_Buffer;
    size_t m_Size = 0;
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

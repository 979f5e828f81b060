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
        if (m_Cursor == m_End)
            Grow(1);
        *m_Cursor++ = c;
    }
    // Room for count further characters, so that PutUnsafe needs no test.
    void Reserve(size_t count)
    {
        if (size_t(m_End - m_Cursor) < count)
            Grow(count);
    }
    void PutUnsafe(char c) { *m_Cursor++ = c; }
    void Flush() {}
    // Drops the characters from size on.
    void Truncate(size_t size)
    {
        if (size < GetSize())
            m_Cursor = m_Buffer.data() + size;
    }

    const char* GetString() const { return m_Buffer.data(); }
    size_t GetSize() const { return size_t(m_Cursor - m_Buffer.data()); }

private:
    // The capacity doubles, starting from 1, until count more characters fit.
    void Grow(size_t count)
    {
        const size_t size = GetSize();
        size_t capacity = m_Buffer.size() == 0 ? 1 : m_Buffer.size();
        while (capacity - size < count)
            capacity *= 2;
        m_Buffer.resize_uninitialized(capacity);
        m_Cursor = m_Buffer.data() + size;
        m_End = m_Buffer.data() + capacity;
    }

    // The storage, all of it capacity; the text runs up to the cursor, so that writing a
    // character is one store and one increment.
    dynamic_array<char, 1> m_Buffer;
    char* m_Cursor = nullptr;
    char* m_End = nullptr;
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

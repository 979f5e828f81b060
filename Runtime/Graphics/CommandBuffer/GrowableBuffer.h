#pragma once
// GrowableBuffer: the command records of a command buffer, one 64-byte aligned block that
// grows by at least 8192 bytes. Every value is written at a 4-byte aligned position.
#include <cstddef>
#include <cstdint>
#include <cstring>

class GrowableBuffer
{
public:
    enum
    {
        kInitialCapacity = 256,
        kGrowStep = 8192,
        kAlignment = 64,
    };
    GrowableBuffer();
    ~GrowableBuffer();
    GrowableBuffer(const GrowableBuffer& other);
    GrowableBuffer& operator=(const GrowableBuffer&) = delete;

    template<class T>
    void Write(const T& value)
    {
        WriteBytes(&value, sizeof(T));
    }
    void WriteBytes(const void* data, size_t size);
    // Room for size bytes at the next aligned position, for the caller to fill.
    uint8_t* Reserve(size_t size);
    // Keeps the memory.
    void Clear() { m_Position = 0; }

    const uint8_t* GetData() const { return m_Data; }
    size_t GetSize() const { return m_Position; }
    size_t GetCapacity() const { return m_Capacity; }

private:
    void Grow(size_t needed);

    uint8_t* m_Data = nullptr;
    size_t m_Capacity = 0;
    size_t m_Position = 0;
};

// Reads records written by GrowableBuffer, in place; a read past the end fails (false) and
// leaves the value zeroed, so a damaged record stops the reader instead of overrunning it.
class GrowableBufferReader
{
public:
    GrowableBufferReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    template<class T>
    bool Read(T& value)
    {
        return ReadBytes(&value, sizeof(T));
    }
    bool ReadBytes(void* out, size_t size);
    // The next size bytes in place (aligned start); null when they are not there.
    const uint8_t* Skip(size_t size);
    bool AtEnd() const { return Aligned(m_Position) >= m_Size; }

private:
    static size_t Aligned(size_t position) { return (position + 3) & ~size_t(3); }
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
};

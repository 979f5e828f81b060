#pragma once
// CommandRecordReader: reads the 4-byte aligned records a command buffer wrote, in place. A
// read past the end fails (false) and leaves the value zeroed, so a damaged record stops the
// reader instead of overrunning it.
#include <cstddef>
#include <cstdint>
#include <cstring>

class CommandRecordReader
{
public:
    CommandRecordReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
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

#pragma once
// GrowableBuffer: a byte buffer written at a moving position. When a write does not fit,
// the capacity grows by the larger of the missing bytes and the growth step. Storage is
// 64-byte aligned under the Utility memory label. No lock: one owner writes it.
#include <cstddef>
#include <cstring>
#include <type_traits>

class GrowableBuffer
{
public:
    enum : size_t
    {
        kAlignment = 64,
        kValueAlignment = 4
    };

    GrowableBuffer(size_t initialCapacity, size_t growthStep);
    // Same capacity and step, a new block with the bytes in use.
    GrowableBuffer(const GrowableBuffer& other);
    GrowableBuffer& operator=(const GrowableBuffer& other);
    ~GrowableBuffer();

    // Capacity += max(to - from, growth step), then the block is reallocated.
    void EnlargeBuffer(size_t from, size_t to);

    // Copies count bytes at the position rounded up to the alignment; returns their offset.
    size_t WriteBytes(const void* bytes, size_t count, size_t alignment = kValueAlignment);

    template<typename T>
    size_t WriteValueType(const T& value, size_t alignment = kValueAlignment)
    {
        static_assert(std::is_trivially_copyable_v<T>, "only plain values go into the buffer");
        return WriteBytes(&value, sizeof(T), alignment);
    }

    // Reads a value written at offset; false when it does not lie within the bytes in use.
    template<typename T>
    bool ReadValueType(size_t offset, T& out) const
    {
        static_assert(std::is_trivially_copyable_v<T>, "only plain values come out of the buffer");
        if (offset > m_Size || sizeof(T) > m_Size - offset)
            return false;
        std::memcpy(&out, m_Data + offset, sizeof(T));
        return true;
    }

    void Clear() { m_Size = 0; }

    unsigned char* GetData() { return m_Data; }
    const unsigned char* GetData() const { return m_Data; }
    size_t GetCapacity() const { return m_Capacity; }
    size_t GetSize() const { return m_Size; }
    size_t GetGrowthStep() const { return m_GrowthStep; }

private:
    void Reallocate(size_t capacity);

    unsigned char* m_Data = nullptr;
    size_t m_Capacity = 0;
    size_t m_Size = 0;
    size_t m_GrowthStep = 0;
};

#pragma once
// NetBuffer: the growable byte array with one read/write position under every writer and reader.
// Writes reserve first and grow the array by 1.5 (in float, truncated) when the write would
// reach its end; reads past the end raise the index-out-of-range error. There is no separate
// length: a writer's bytes are those before the position, a reader's the whole array.
//
// The array is a shared byte array: a buffer made over a caller's array writes into it until it
// grows (growth always moves to a new array), and a reader made from a writer sees the writer's
// whole array, capacity included.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace OrvaneEngine::Networking
{
// A byte array of the library: null is "no array", distinct from an empty one.
using ByteArray = std::shared_ptr<std::vector<uint8_t>>;
inline ByteArray MakeByteArray(size_t length)
{
    return std::make_shared<std::vector<uint8_t>>(length);
}

// A view of an array's first bytes, without a copy.
struct ByteArraySegment
{
    ByteArray array;
    uint32_t offset = 0;
    uint32_t count = 0;
};

class NetBuffer
{
public:
    static constexpr uint32_t kInitialSize = 64;
    static constexpr float kGrowthFactor = 1.5f;
    static constexpr uint32_t kBufferSizeWarning = 134217728;

    NetBuffer();
    // Uses the array itself. A null array raises the null-reference error here, not at first use.
    explicit NetBuffer(ByteArray buffer);

    uint32_t get_Position() const { return m_Pos; }
    // The array's length: the readable bytes of a reader.
    uint32_t Length() const { return static_cast<uint32_t>(m_Buffer->size()); }
    uint32_t Remaining() const { return Length() - m_Pos; }

    uint8_t ReadByte()
    {
        if (m_Pos >= Length())
            FailReadByte();
        return (*m_Buffer)[m_Pos++];
    }
    void ReadBytes(std::span<uint8_t> destination, uint32_t count);
    void ReadChars(std::span<char16_t> destination, uint32_t count);
    // The next count bytes in place, and the position past them; raises as ReadBytes does.
    std::span<const uint8_t> ReadSpan(uint32_t count);
    // What a multi-byte read does when fewer than its bytes remain: it consumes those there are
    // and raises as the first missing ReadByte would.
    [[noreturn]] void FailShortRead();
    // count bytes in place and the position past them, or the short read's failure.
    const uint8_t* Take(uint32_t count)
    {
        if (static_cast<uint64_t>(m_Pos) + count > Length())
            FailShortRead();
        const uint8_t* at = m_Buffer->data() + m_Pos;
        m_Pos += count;
        return at;
    }

    ByteArraySegment AsArraySegment() const { return ByteArraySegment{m_Buffer, 0, m_Pos}; }
    const ByteArray& Array() const { return m_Buffer; }

    void WriteByte(uint8_t value);
    void WriteByte2(uint8_t value0, uint8_t value1);
    void WriteByte4(uint8_t value0, uint8_t value1, uint8_t value2, uint8_t value3);
    void WriteByte8(uint8_t value0, uint8_t value1, uint8_t value2, uint8_t value3, uint8_t value4, uint8_t value5,
                    uint8_t value6, uint8_t value7);
    void WriteBytes(std::span<const uint8_t> source, uint16_t count);
    void WriteBytesAtOffset(std::span<const uint8_t> source, uint16_t targetOffset, uint16_t count);
    void WriteCheckForSpace(uint16_t count);
    // Reserves count bytes, moves the position past them and returns where they start, for a
    // writer that encodes straight into the array.
    uint8_t* WriteReserve(uint16_t count)
    {
        // The strict test: a write that would end exactly at the array's end grows it too.
        if (static_cast<uint64_t>(m_Pos) + count >= Length())
            Grow(count);
        uint8_t* at = m_Buffer->data() + m_Pos;
        m_Pos += count;
        return at;
    }
    void FinishMessage();
    void SeekZero() { m_Pos = 0; }
    void Replace(ByteArray buffer);

    std::string ToString() const;

private:
    void Grow(uint32_t needed);
    [[noreturn]] void FailReadByte();

    ByteArray m_Buffer;
    uint32_t m_Pos = 0;
};
} // namespace OrvaneEngine::Networking

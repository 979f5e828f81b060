#pragma once
// A stream of bits for messages: single bits, n-bit fields and typed values in network byte
// order, written at any bit offset. Every read is checked against the bits left: a read that
// does not fit answers false, moves nothing and leaves its destination as it was.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace PeerKit
{
class BitStream
{
public:
    BitStream() = default;
    // A stream to read over a copy of the bytes.
    BitStream(const uint8_t* data, size_t lengthInBytes);

    void Reset();
    void ResetReadPointer() { m_ReadBits = 0; }
    void ResetWritePointer() { m_WriteBits = 0; }

    // ---- Writing ----
    void Write0() { WriteBit(false); }
    void Write1() { WriteBit(true); }
    // One bit, the hot case of delta flags, inline. The rest of its byte is cleared, so a byte
    // never carries bits of an earlier write past the written length.
    void WriteBit(bool bit)
    {
        if (m_WriteBits >= kMaxBits)
            return;
        Reserve(1);
        uint8_t& byte = m_Data[m_WriteBits / 8];
        const unsigned position = m_WriteBits & 7u;
        const uint8_t above = static_cast<uint8_t>(0xFF00u >> position);
        byte = static_cast<uint8_t>((byte & above) | (bit ? 0x80u >> position : 0u));
        ++m_WriteBits;
    }
    // The low `count` bits of value (0 to 64), most significant first.
    void WriteBitsValue(uint64_t value, unsigned count);
    // `bits` bits from input, byte by byte; the last partial byte's bits are its low bits when
    // right-aligned, its high bits otherwise.
    void WriteBits(const uint8_t* input, uint32_t bits, bool rightAligned = true);
    void Write(const char* bytes, size_t count) { WriteBytes(reinterpret_cast<const uint8_t*>(bytes), count); }
    void WriteBytes(const uint8_t* bytes, size_t count);
    // All the other stream's written bits.
    void Write(const BitStream& other);
    void AlignWriteToByteBoundary() { m_WriteBits = (m_WriteBits + 7u) & ~7u; }

    // Typed values: bool as one bit, numbers as their bytes in network order.
    template<class T>
    void Write(T value)
    {
        static_assert(std::is_arithmetic_v<T>, "typed writes take numbers");
        if constexpr (std::is_same_v<T, bool>)
            WriteBit(value);
        else if constexpr (sizeof(T) == 4 || sizeof(T) == 8)
        {
            // At a byte boundary with room: the bytes are stored at once (the hot path of messages).
            if ((m_WriteBits & 7u) == 0 && m_WriteBits + sizeof(T) * 8 <= kMaxBits)
            {
                Reserve(sizeof(T) * 8);
                using Word = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
                const Word big = SwapToNetwork(static_cast<Word>(ToBits(value)));
                std::memcpy(m_Data.data() + m_WriteBits / 8, &big, sizeof(T));
                m_WriteBits += sizeof(T) * 8;
            }
            else
                WriteBitsValue(ToBits(value), sizeof(T) * 8);
        }
        else
            WriteBitsValue(ToBits(value), sizeof(T) * 8);
    }

    // ---- Reading ----
    bool ReadBit(bool& bit);
    bool ReadBitsValue(uint64_t& value, unsigned count);
    bool ReadBits(uint8_t* output, uint32_t bits, bool rightAligned = true);
    bool Read(char* bytes, size_t count) { return ReadBytes(reinterpret_cast<uint8_t*>(bytes), count); }
    bool ReadBytes(uint8_t* bytes, size_t count);
    void AlignReadToByteBoundary();
    bool IgnoreBits(uint32_t count);

    template<class T>
    bool Read(T& value)
    {
        static_assert(std::is_arithmetic_v<T>, "typed reads take numbers");
        uint64_t bits = 0;
        if constexpr (std::is_same_v<T, bool>)
        {
            if (!ReadBitsValue(bits, 1))
                return false;
            value = bits != 0;
        }
        else if constexpr (sizeof(T) == 4 || sizeof(T) == 8)
        {
            if ((m_ReadBits & 7u) == 0 && sizeof(T) * 8 <= m_WriteBits - m_ReadBits)
            {
                std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t> big;
                std::memcpy(&big, m_Data.data() + m_ReadBits / 8, sizeof(T));
                m_ReadBits += sizeof(T) * 8;
                value = FromBits<T>(SwapToNetwork(big));
                return true;
            }
            if (!ReadBitsValue(bits, sizeof(T) * 8))
                return false;
            value = FromBits<T>(bits);
        }
        else
        {
            if (!ReadBitsValue(bits, sizeof(T) * 8))
                return false;
            value = FromBits<T>(bits);
        }
        return true;
    }

    // ---- State ----
    const uint8_t* GetData() const { return m_Data.data(); }
    uint32_t GetNumberOfBitsUsed() const { return m_WriteBits; }
    uint32_t GetNumberOfBytesUsed() const { return (m_WriteBits + 7u) / 8u; }
    uint32_t GetReadOffset() const { return m_ReadBits; }
    // Moves the read position; false (unmoved) beyond the written bits.
    bool SetReadOffset(uint32_t bits);
    uint32_t GetNumberOfUnreadBits() const { return m_WriteBits - m_ReadBits; }

private:
    // Streams are limited to what a 32-bit bit count can address.
    static constexpr uint64_t kMaxBits = 0xFFFFFFF0u;

    // Network order from and to the host's: a swap on little-endian hosts, nothing on others.
    static uint32_t SwapToNetwork(uint32_t v)
    {
        if constexpr (std::endian::native == std::endian::little)
            return __builtin_bswap32(v);
        return v;
    }
    static uint64_t SwapToNetwork(uint64_t v)
    {
        if constexpr (std::endian::native == std::endian::little)
            return __builtin_bswap64(v);
        return v;
    }
    template<class T>
    static uint64_t ToBits(T value)
    {
        if constexpr (std::is_floating_point_v<T>)
        {
            using Same = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
            return std::bit_cast<Same>(value);
        }
        else
            return static_cast<uint64_t>(static_cast<std::make_unsigned_t<T>>(value));
    }
    template<class T>
    static T FromBits(uint64_t bits)
    {
        if constexpr (std::is_floating_point_v<T>)
        {
            using Same = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
            return std::bit_cast<T>(static_cast<Same>(bits));
        }
        else
            return static_cast<T>(static_cast<std::make_unsigned_t<T>>(bits));
    }
    void Reserve(uint32_t extraBits)
    {
        if ((static_cast<uint64_t>(m_WriteBits) + extraBits + 7u) / 8u > m_Data.size())
            Grow(extraBits);
    }
    void Grow(uint32_t extraBits);

    std::vector<uint8_t> m_Data;
    uint32_t m_WriteBits = 0;
    uint32_t m_ReadBits = 0;
};
} // namespace PeerKit

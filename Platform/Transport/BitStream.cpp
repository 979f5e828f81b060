#include "Platform/Transport/BitStream.h"

#include <algorithm>
#include <cstring>

namespace PeerKit
{
BitStream::BitStream(const uint8_t* data, size_t lengthInBytes)
{
    if (lengthInBytes > kMaxBits / 8)
        lengthInBytes = kMaxBits / 8;
    m_Data.assign(data, data + lengthInBytes);
    m_WriteBits = static_cast<uint32_t>(lengthInBytes * 8);
}

void BitStream::Reset()
{
    // The room stays: a stream reset for each message of a pass does not grow again each time.
    // Every write clears the rest of its last byte, so old bytes never go out.
    m_WriteBits = 0;
    m_ReadBits = 0;
}

void BitStream::Grow(uint32_t extraBits)
{
    const uint64_t needed = (static_cast<uint64_t>(m_WriteBits) + extraBits + 7u) / 8u;
    // The buffer grows by doubling, so that a run of small writes does not resize each time;
    // its size is room, the written length is m_WriteBits.
    // Eight bytes of slack let an unaligned value go in as one word (WriteBitsValue).
    if (needed > m_Data.size())
        m_Data.resize(std::max<size_t>(needed + 8, m_Data.size() * 2), 0);
}

void BitStream::WriteBitsValue(uint64_t value, unsigned count)
{
    if (count == 1)
    {
        WriteBit((value & 1u) != 0);
        return;
    }
    if (count == 0 || count > 64 || m_WriteBits + static_cast<uint64_t>(count) > kMaxBits)
        return;
    Reserve(count);
    if ((m_WriteBits & 7u) == 0 && (count & 7u) == 0)
    {
        // Whole bytes at a byte boundary: most significant byte first.
        uint8_t* out = m_Data.data() + m_WriteBits / 8;
        if (count == 32)
        {
            const uint32_t big = __builtin_bswap32(static_cast<uint32_t>(value));
            std::memcpy(out, &big, 4);
        }
        else if (count == 64)
        {
            const uint64_t big = __builtin_bswap64(value);
            std::memcpy(out, &big, 8);
        }
        else
            for (unsigned shift = count; shift > 0; shift -= 8)
                *out++ = static_cast<uint8_t>(value >> (shift - 8));
        m_WriteBits += count;
        return;
    }
    const size_t at = m_WriteBits / 8;
    const unsigned position = m_WriteBits & 7u;
    if (position + count <= 64 && at + 8 <= m_Data.size())
    {
        // Off a byte boundary (a value after a flag bit): the bits go in as one big-endian word.
        // The earlier bits of the first byte stay; everything after the value is cleared.
        uint64_t word = 0;
        std::memcpy(&word, m_Data.data() + at, 8);
        word = __builtin_bswap64(word);
        const uint64_t keep = position == 0 ? 0 : ~uint64_t(0) << (64 - position);
        const uint64_t bits = count == 64 ? value : value & ((uint64_t(1) << count) - 1u);
        word = __builtin_bswap64((word & keep) | (bits << (64 - position - count)));
        std::memcpy(m_Data.data() + at, &word, 8);
        m_WriteBits += count;
        return;
    }
    unsigned left = count;
    while (left > 0)
    {
        const unsigned space = 8u - (m_WriteBits & 7u);
        const unsigned take = left < space ? left : space;
        const uint64_t chunk = (value >> (left - take)) & ((uint64_t(1) << take) - 1u);
        uint8_t& byte = m_Data[m_WriteBits / 8];
        // Clear the bits first: the stream may be rewritten from an earlier write position.
        const uint8_t mask = static_cast<uint8_t>(0xFFu >> (8u - space)); // these bits and the rest
        byte = static_cast<uint8_t>((byte & ~mask) | (chunk << (space - take)));
        m_WriteBits += take;
        left -= take;
    }
}

void BitStream::WriteBits(const uint8_t* input, uint32_t bits, bool rightAligned)
{
    const uint32_t whole = bits / 8;
    WriteBytes(input, whole);
    const unsigned rest = bits & 7u;
    if (rest == 0)
        return;
    const uint8_t last = input[whole];
    WriteBitsValue(rightAligned ? last : static_cast<uint8_t>(last >> (8 - rest)), rest);
}

void BitStream::WriteBytes(const uint8_t* bytes, size_t count)
{
    if (count == 0 || m_WriteBits + static_cast<uint64_t>(count) * 8 > kMaxBits)
        return;
    if ((m_WriteBits & 7u) == 0)
    {
        Reserve(static_cast<uint32_t>(count * 8));
        std::memcpy(m_Data.data() + m_WriteBits / 8, bytes, count);
        m_WriteBits += static_cast<uint32_t>(count * 8);
        return;
    }
    for (size_t i = 0; i < count; ++i)
        WriteBitsValue(bytes[i], 8);
}

void BitStream::Write(const BitStream& other)
{
    const uint32_t bits = other.m_WriteBits;
    if (&other == this)
    {
        const BitStream copy = other;
        Write(copy);
        return;
    }
    WriteBits(other.m_Data.data(), bits & ~7u);
    if ((bits & 7u) != 0)
        WriteBitsValue(other.m_Data[bits / 8] >> (8 - (bits & 7u)), bits & 7u);
}

bool BitStream::ReadBit(bool& bit)
{
    uint64_t value = 0;
    if (!ReadBitsValue(value, 1))
        return false;
    bit = value != 0;
    return true;
}

bool BitStream::ReadBitsValue(uint64_t& value, unsigned count)
{
    if (count == 0 || count > 64 || count > m_WriteBits - m_ReadBits)
        return false;
    uint64_t result = 0;
    if ((m_ReadBits & 7u) == 0 && (count & 7u) == 0)
    {
        const uint8_t* in = m_Data.data() + m_ReadBits / 8;
        if (count == 32)
        {
            uint32_t big;
            std::memcpy(&big, in, 4);
            result = __builtin_bswap32(big);
        }
        else if (count == 64)
        {
            uint64_t big;
            std::memcpy(&big, in, 8);
            result = __builtin_bswap64(big);
        }
        else
            for (unsigned i = 0; i < count / 8; ++i)
                result = (result << 8) | in[i];
        m_ReadBits += count;
        value = result;
        return true;
    }
    unsigned left = count;
    while (left > 0)
    {
        const unsigned available = 8u - (m_ReadBits & 7u);
        const unsigned take = left < available ? left : available;
        const uint8_t byte = m_Data[m_ReadBits / 8];
        const uint64_t chunk = (byte >> (available - take)) & ((1u << take) - 1u);
        result = (result << take) | chunk;
        m_ReadBits += take;
        left -= take;
    }
    value = result;
    return true;
}

bool BitStream::ReadBits(uint8_t* output, uint32_t bits, bool rightAligned)
{
    if (bits > m_WriteBits - m_ReadBits)
        return false;
    const uint32_t whole = bits / 8;
    ReadBytes(output, whole);
    const unsigned rest = bits & 7u;
    if (rest != 0)
    {
        uint64_t last = 0;
        ReadBitsValue(last, rest);
        output[whole] = rightAligned ? static_cast<uint8_t>(last) : static_cast<uint8_t>(last << (8 - rest));
    }
    return true;
}

bool BitStream::ReadBytes(uint8_t* bytes, size_t count)
{
    if (count > (m_WriteBits - m_ReadBits) / 8)
        return false;
    if ((m_ReadBits & 7u) == 0)
    {
        if (count > 0)
            std::memcpy(bytes, m_Data.data() + m_ReadBits / 8, count);
        m_ReadBits += static_cast<uint32_t>(count * 8);
        return true;
    }
    for (size_t i = 0; i < count; ++i)
    {
        uint64_t value = 0;
        ReadBitsValue(value, 8);
        bytes[i] = static_cast<uint8_t>(value);
    }
    return true;
}

void BitStream::AlignReadToByteBoundary()
{
    const uint32_t aligned = (m_ReadBits + 7u) & ~7u;
    m_ReadBits = aligned < m_WriteBits ? aligned : m_WriteBits;
}

bool BitStream::IgnoreBits(uint32_t count)
{
    if (count > m_WriteBits - m_ReadBits)
        return false;
    m_ReadBits += count;
    return true;
}

bool BitStream::SetReadOffset(uint32_t bits)
{
    if (bits > m_WriteBits)
        return false;
    m_ReadBits = bits;
    return true;
}
} // namespace PeerKit

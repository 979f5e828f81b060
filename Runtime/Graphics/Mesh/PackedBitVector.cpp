/*
 * Packs floats, integers and unit quaternions into a continuous bit stream and reads them back.
 * The float and integer packers scan the input before settling the bit size; every packer then
 * zero-fills m_Data and pushes its codes through one BitWriter. The unpackers compare the header
 * with the byte count, then pull the codes through a BitReader in the same order. Nothing in the
 * stream marks where a value begins, so widths and order must match between a packer and its
 * unpacker.
 */
#include "Runtime/Graphics/Mesh/PackedBitVector.h"

#include "Runtime/Math/Quaternion.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// ---- Bit streams: value k of n bits at stream bits k x n onward, least significant first ----

size_t PackedByteCount(uint64_t numItems, uint32_t bitSize)
{
    // Rounds up to whole bytes: 3 values of 3 bits are 9 bits, so (9 + 7) / 8 = 2 bytes. The
    // 64-bit product keeps a large count from wrapping: 2^29 items of 8 bits would come to 0 in 32
    // bits and pass the consistency check with no data.
    return static_cast<size_t>((numItems * bitSize + 7) / 8);
}

// Keeps a byte and bit cursor but no size, so the caller must have sized the buffer for every bit
// it will write.
class BitWriter
{
public:
    explicit BitWriter(uint8_t* data) : m_Data(data) {}
    // The stream is zero-filled beforehand, so bits are ORed in.
    void Write(uint32_t value, uint32_t bits)
    {
        while (bits > 0)
        {
            // Each pass fills at most the rest of the current byte. Ten bits written from bit 3 go
            // as 5 bits into bits 3 to 7, then 5 bits into bits 0 to 4 of the next byte.
            const uint32_t k = std::min(8u - m_Bit, bits);
            m_Data[m_Byte] |= static_cast<uint8_t>((value & ((1u << k) - 1u)) << m_Bit);
            value = k < 32 ? value >> k : 0;
            bits -= k;
            m_Bit += k;
            if (m_Bit == 8)
            {
                m_Bit = 0;
                ++m_Byte;
            }
        }
    }

private:
    uint8_t* m_Data;
    size_t m_Byte = 0;
    uint32_t m_Bit = 0;
};

// Reads values of up to 32 bits through a 64-bit window; the window near the end of the stream
// is assembled byte by byte so nothing past the stored bytes is touched.
class BitReader
{
public:
    BitReader(const uint8_t* data, size_t size, uint64_t bitPosition)
        : m_Data(data), m_Size(size), m_Position(bitPosition)
    {
    }
    uint32_t Read(uint32_t bits)
    {
        if (bits == 0)
            return 0;
        const size_t byte = static_cast<size_t>(m_Position >> 3);
        // A shift of at most 7 plus 32 value bits is 39, so one 64-bit window holds the whole
        // value.
        const uint32_t shift = static_cast<uint32_t>(m_Position & 7);
        uint64_t window = 0;
        // The direct copy matches the stream's byte order only on a little-endian machine.
        if constexpr (std::endian::native == std::endian::little)
        {
            if (byte + 8 <= m_Size)
                std::memcpy(&window, m_Data + byte, 8);
            else
                window = Tail(byte);
        }
        else
            window = Tail(byte);
        m_Position += bits;
        const uint64_t mask = bits >= 32 ? 0xFFFFFFFFull : ((1ull << bits) - 1ull);
        return static_cast<uint32_t>((window >> shift) & mask);
    }

private:
    uint64_t Tail(size_t byte) const
    {
        uint64_t window = 0;
        for (size_t i = 0; i < 8 && byte + i < m_Size; ++i)
            window |= uint64_t(m_Data[byte + i]) << (8 * i);
        return window;
    }
    const uint8_t* m_Data;
    size_t m_Size;
    uint64_t m_Position;
};

uint32_t SignificantBits(uint32_t value)
{
    return static_cast<uint32_t>(std::bit_width(value));
}

template<class T>
void PackIntsImpl(PackedIntVector& packed, const T* data, uint32_t count)
{
    uint32_t largest = 0;
    for (uint32_t i = 0; i < count; ++i)
        largest = std::max<uint32_t>(largest, data[i]);
    // For {3, 5, 1} the largest is 5, so each value takes 3 bits: 3 | 5 << 3 | 1 << 6 gives the
    // bytes 0x6B 0x00.
    const uint32_t bits = SignificantBits(largest);
    packed.m_NumItems = count;
    packed.m_BitSize = static_cast<uint8_t>(bits);
    packed.m_Data.clear();
    packed.m_Data.resize_initialized(PackedByteCount(count, bits), 0);
    // All zeros need no bits; UnpackIntsImpl gets them back because Read(0) returns 0.
    if (bits == 0)
        return;
    BitWriter writer(packed.m_Data.data());
    for (uint32_t i = 0; i < count; ++i)
        writer.Write(data[i], bits);
}

template<class T>
bool UnpackIntsImpl(const PackedIntVector& packed, T* out, uint32_t count)
{
    if (!packed.IsConsistent() || count > packed.m_NumItems)
        return false;
    BitReader reader(packed.m_Data.data(), packed.m_Data.size(), 0);
    for (uint32_t i = 0; i < count; ++i)
        out[i] = static_cast<T>(reader.Read(packed.m_BitSize));
    return true;
}

// (2 to the power bits) - 1 as a float, for 0 to 32 bits.
float MaxCode(uint32_t bits)
{
    return static_cast<float>(bits >= 32 ? 4294967295.0 : double((1ull << bits) - 1ull));
}

// The integer part of a non-negative float, held to the code range (the float of 2^32 - 1 is
// 2^32, one past it).
uint32_t ToCode(float value, uint32_t bits)
{
    const uint64_t code = static_cast<uint64_t>(value);
    const uint64_t top = bits >= 32 ? 0xFFFFFFFFull : ((1ull << bits) - 1ull);
    return static_cast<uint32_t>(std::min(code, top));
}

// 0 for values not above 0 (NaN included), 1 for values above 1.
float ClampUnit(float value)
{
    if (!(value > 0.0f))
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}
} // namespace

bool PackedBitsAreConsistent(uint32_t numItems, uint8_t bitSize, size_t byteCount)
{
    return bitSize <= 32 && byteCount >= PackedByteCount(numItems, bitSize);
}

// ---- Floats ----

void PackedFloatVector::PackFloats(const float* data, int itemCountInChunk, int chunkStride, int numChunks, int bitSize,
                                   bool adjustBitSize)
{
    const uint32_t perChunk = static_cast<uint32_t>(std::max(itemCountInChunk, 0));
    const uint32_t chunks = static_cast<uint32_t>(std::max(numChunks, 0));
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    const auto valueAt = [bytes, chunkStride](uint32_t chunk, uint32_t item)
    {
        float v;
        std::memcpy(&v, bytes + size_t(chunk) * size_t(chunkStride) + item * sizeof(float), sizeof(float));
        return v;
    };
    m_NumItems = perChunk * chunks;
    m_Data.clear();
    if (m_NumItems == 0)
    {
        m_Range = m_Start = 0.0f;
        m_BitSize = 0;
        return;
    }
    float lo = std::numeric_limits<float>::infinity();
    float hi = -std::numeric_limits<float>::infinity();
    for (uint32_t c = 0; c < chunks; ++c)
        for (uint32_t i = 0; i < perChunk; ++i)
        {
            const float v = valueAt(c, i);
            // std::min and std::max keep their first argument when the comparison fails, so a NaN
            // in the data does not touch the range.
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    m_Range = hi - lo;
    // The requested size is the one for a range of 1. With bitSize 8, a range of 10 adds
    // ceil(3.32) = 4 for 12 bits and a range of 0.25 takes 2 away for 6, which keeps the step
    // between codes roughly the same.
    int bits = bitSize;
    if (m_Range > 0.0f && adjustBitSize)
    {
        // Held to a few powers past the stored bit range, so an infinite range cannot overflow.
        const float grow = std::ceil(std::log2(m_Range));
        bits += static_cast<int>(std::clamp(grow, -64.0f, 64.0f));
    }
    m_Start = lo;
    // Equal values are fully described by m_Start, so no codes are stored and UnpackFloats
    // computes step x 0 + start.
    m_BitSize = lo == hi ? 0 : static_cast<uint8_t>(std::clamp(bits, 0, 32));
    m_Data.resize_initialized(PackedByteCount(m_NumItems, m_BitSize), 0);
    if (m_BitSize == 0)
        return;
    const float scale = m_Range > 0.0f ? 1.0f / m_Range : 0.0f;
    const float maxCode = MaxCode(m_BitSize);
    BitWriter writer(m_Data.data());
    for (uint32_t c = 0; c < chunks; ++c)
        for (uint32_t i = 0; i < perChunk; ++i)
        {
            // The added half makes the truncation in ToCode round to nearest. For 0 to 10 in 8
            // bits, 5 gives 0.5 x 255 + 0.5 = 128, which unpacks as 10 / 255 x 128, about 5.02.
            const float unit = ClampUnit((valueAt(c, i) - m_Start) * scale);
            writer.Write(ToCode(unit * maxCode + 0.5f, m_BitSize), m_BitSize);
        }
}

bool PackedFloatVector::UnpackFloats(float* out, int itemCountInChunk, int chunkStride, int startItem,
                                     int numChunks) const
{
    if (!IsConsistent() || itemCountInChunk <= 0 || startItem < 0)
        return false;
    const uint64_t perChunk = uint64_t(itemCountInChunk);
    // Left-over items are outside the default count: 10 items in threes make 3 groups. That count
    // ignores startItem, so with those 10 items a start of 1 still fits (1 + 9) and a start of 2
    // is refused.
    const uint64_t chunks = numChunks < 0 ? m_NumItems / perChunk : uint64_t(numChunks);
    if (uint64_t(startItem) + chunks * perChunk > m_NumItems)
        return false;
    const double step = m_BitSize != 0 ? double(m_Range) / double(MaxCode(m_BitSize)) : double(m_Range);
    const double start = m_Start;
    BitReader reader(m_Data.data(), m_Data.size(), uint64_t(startItem) * m_BitSize);
    auto* bytes = reinterpret_cast<uint8_t*>(out);
    for (uint64_t c = 0; c < chunks; ++c)
    {
        // Bytes between the end of a group and the next stride are left as they are, so out can be
        // an interleaved array.
        float* chunk = reinterpret_cast<float*>(bytes + size_t(c) * size_t(chunkStride));
        for (uint64_t i = 0; i < perChunk; ++i)
        {
            const float v = static_cast<float>(step * reader.Read(m_BitSize) + start);
            std::memcpy(chunk + i, &v, sizeof(float));
        }
    }
    return true;
}

// ---- Integers ----

void PackedIntVector::PackInts(const uint16_t* data, uint32_t count)
{
    PackIntsImpl(*this, data, count);
}

void PackedIntVector::PackInts(const uint32_t* data, uint32_t count)
{
    PackIntsImpl(*this, data, count);
}

bool PackedIntVector::UnpackInts(uint16_t* out) const
{
    return UnpackIntsImpl(*this, out, m_NumItems);
}

bool PackedIntVector::UnpackInts(uint32_t* out) const
{
    return UnpackIntsImpl(*this, out, m_NumItems);
}

bool PackedIntVector::UnpackInts(uint32_t* out, uint32_t count) const
{
    return UnpackIntsImpl(*this, out, count);
}

// ---- Quaternions ----

namespace
{
// With the 3-bit header these add up to 32 bits, the 4 bytes per quaternion that PackQuats
// allocates and IsConsistent counts.
constexpr uint32_t kQuatComponentBits[3] = {9, 10, 10};
}

void PackedQuatVector::PackQuats(const Quaternionf* data, uint32_t count)
{
    m_NumItems = count;
    m_Data.clear();
    m_Data.resize_initialized(size_t(count) * 4, 0);
    BitWriter writer(m_Data.data());
    for (uint32_t q = 0; q < count; ++q)
    {
        const float c[4] = {data[q].x, data[q].y, data[q].z, data[q].w};
        // Ties keep the earlier component.
        uint32_t largest = 0;
        for (uint32_t k = 1; k < 4; ++k)
            if (std::fabs(c[k]) > std::fabs(c[largest]))
                largest = k;
        writer.Write(largest | (c[largest] < 0.0f ? 4u : 0u), 3);
        for (uint32_t j = 0; j < 3; ++j)
        {
            const uint32_t bits = kQuatComponentBits[j];
            // The other three follow the largest cyclically: with y largest they are z (9 bits), w
            // and x. Each is first moved from -1..1 to 0..1. A 9-bit 0 becomes 255 of 511 and
            // unpacks as 255 / 255.5 - 1, about -0.002.
            const float unit = ClampUnit((c[(largest + 1 + j) % 4] + 1.0f) * 0.5f);
            // Truncated, not rounded.
            writer.Write(ToCode(unit * MaxCode(bits), bits), bits);
        }
    }
}

bool PackedQuatVector::UnpackQuats(Quaternionf* out) const
{
    if (!IsConsistent())
        return false;
    BitReader reader(m_Data.data(), m_Data.size(), 0);
    for (uint32_t q = 0; q < m_NumItems; ++q)
    {
        const uint32_t header = reader.Read(3);
        // Two bits can only name 0 to 3, so no stored header can index outside c.
        const uint32_t largest = header & 3;
        float c[4];
        float sumOfSquares = 0.0f;
        for (uint32_t j = 0; j < 3; ++j)
        {
            const uint32_t bits = kQuatComponentBits[j];
            const double half = double(MaxCode(bits)) * 0.5;
            const float v = static_cast<float>(reader.Read(bits) / half - 1.0);
            c[(largest + 1 + j) % 4] = v;
            sumOfSquares += v * v;
        }
        // A stored triple longer than unit length would give a NaN: it rebuilds as 0.
        float rebuilt = sumOfSquares < 1.0f ? std::sqrt(1.0f - sumOfSquares) : 0.0f;
        if ((header & 4) != 0)
            rebuilt = -rebuilt;
        c[largest] = rebuilt;
        out[q] = Quaternionf(c[0], c[1], c[2], c[3]);
    }
    return true;
}

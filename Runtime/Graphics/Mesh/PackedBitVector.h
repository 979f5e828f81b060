#pragma once
// The two packed bit vectors of compressed meshes and compressed rotation curves: a count of
// values and a bit stream holding each value in m_BitSize bits, least significant bit first.
// Floats are stored as codes over [m_Start, m_Start + m_Range]; integers as they are. Both are
// stored under the type name "PackedBitVector".
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct Quaternionf;

// Whether the stored bytes hold every value the header announces (bit size 0 to 32, at least
// ceil(items x bits / 8) bytes). Every unpacker checks this first: stored data is outside input.
bool PackedBitsAreConsistent(uint32_t numItems, uint8_t bitSize, size_t byteCount);

struct PackedFloatVector
{
    DECLARE_SERIALIZE_NO_PPTR(PackedBitVector)

    // Packs numChunks groups of itemCountInChunk floats, group g at byte g x chunkStride. With
    // adjustBitSize the bit size grows with the values' range (by ceil(log2(range))), held to
    // 0..32.
    void PackFloats(const float* data, int itemCountInChunk, int chunkStride, int numChunks, int bitSize,
                    bool adjustBitSize);
    // Writes numChunks groups (-1: m_NumItems / itemCountInChunk) of itemCountInChunk floats,
    // group g at byte g x chunkStride, from packed item startItem on. False, writing nothing,
    // when the stored bytes or items do not hold what is asked.
    bool UnpackFloats(float* out, int itemCountInChunk, int chunkStride, int startItem = 0, int numChunks = -1) const;
    bool IsConsistent() const { return PackedBitsAreConsistent(m_NumItems, m_BitSize, m_Data.size()); }

    uint32_t m_NumItems = 0;
    float m_Range = 0.0f;
    float m_Start = 0.0f;
    dynamic_array<uint8_t> m_Data;
    uint8_t m_BitSize = 0;
};

struct PackedIntVector
{
    DECLARE_SERIALIZE_NO_PPTR(PackedBitVector)

    // The bit size is the significant bits of the largest value.
    void PackInts(const uint16_t* data, uint32_t count);
    void PackInts(const uint32_t* data, uint32_t count);
    // Writes m_NumItems values; false, writing nothing, when the stored bytes do not hold them.
    bool UnpackInts(uint16_t* out) const;
    bool UnpackInts(uint32_t* out) const;
    // The first count values only (count at most m_NumItems).
    bool UnpackInts(uint32_t* out, uint32_t count) const;
    bool IsConsistent() const { return PackedBitsAreConsistent(m_NumItems, m_BitSize, m_Data.size()); }

    uint32_t m_NumItems = 0;
    dynamic_array<uint8_t> m_Data;
    uint8_t m_BitSize = 0;
};

// Unit quaternions in 32 bits each: the index and sign of the largest component (3 bits), then
// the other three in 9, 10 and 10 bits; the largest is rebuilt from the unit length.
struct PackedQuatVector
{
    DECLARE_SERIALIZE_NO_PPTR(PackedBitVector)

    void PackQuats(const Quaternionf* data, uint32_t count);
    // Writes m_NumItems quaternions; false, writing nothing, when m_Data is shorter than
    // 4 bytes per quaternion. A stored triple longer than unit length rebuilds w as 0.
    bool UnpackQuats(Quaternionf* out) const;
    bool IsConsistent() const { return PackedBitsAreConsistent(m_NumItems, 32, m_Data.size()); }

    uint32_t m_NumItems = 0;
    dynamic_array<uint8_t> m_Data;
};

template<class TransferFunction>
void PackedQuatVector::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_NumItems);
    TRANSFER(m_Data);
    transfer.Align();
}

template<class TransferFunction>
void PackedFloatVector::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_NumItems);
    TRANSFER(m_Range);
    TRANSFER(m_Start);
    TRANSFER(m_Data);
    transfer.Align();
    TRANSFER(m_BitSize);
    transfer.Align();
}

template<class TransferFunction>
void PackedIntVector::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_NumItems);
    TRANSFER(m_Data);
    transfer.Align();
    TRANSFER(m_BitSize);
    transfer.Align();
}

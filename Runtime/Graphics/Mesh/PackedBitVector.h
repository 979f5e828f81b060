#pragma once
// The two packed bit vectors of compressed meshes and compressed rotation curves: a count of
// values and a bit stream holding each value in m_BitSize bits, least significant bit first.
// Floats are stored as codes over [m_Start, m_Start + m_Range]; integers as they are. Both are
// stored under the type name "PackedBitVector".
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct PackedFloatVector
{
    DECLARE_SERIALIZE_NO_PPTR(PackedBitVector)

    uint32_t m_NumItems = 0;
    float m_Range = 0.0f;
    float m_Start = 0.0f;
    dynamic_array<uint8_t> m_Data;
    uint8_t m_BitSize = 0;
};

struct PackedIntVector
{
    DECLARE_SERIALIZE_NO_PPTR(PackedBitVector)

    uint32_t m_NumItems = 0;
    dynamic_array<uint8_t> m_Data;
    uint8_t m_BitSize = 0;
};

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

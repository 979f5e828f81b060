#pragma once
// BitField: a 32-bit mask serialised as "m_Bits" (version 2). Version 1 stored layer masks
// whose bit 5 meant "everything above": such a mask reads back with its upper 16 bits set.
#include "Runtime/Serialize/SerializeUtility.h"

#include <cstdint>

struct BitField
{
    uint32_t m_Bits = 0;

    BitField() = default;
    explicit BitField(uint32_t bits) : m_Bits(bits) {}

    static const char* GetTypeString() { return "BitField"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits");
        if constexpr (TransferFunction::IsReading())
        {
            if (transfer.IsOldVersion(1) && (m_Bits & 0x20u) != 0)
                m_Bits |= 0xFFFF0000u;
        }
    }
};

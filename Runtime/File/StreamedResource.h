#pragma once
// StreamedResource: the stored reference to a byte range inside another file (audio clips
// keep their sample data this way).
#include "Runtime/Utilities/OrvaneStr.h"

#include <cstdint>

struct StreamedResource
{
    OrvaneStr m_Source; // path of the file holding the data
    uint64_t m_Offset = 0;
    uint64_t m_Size = 0;

    bool operator==(const StreamedResource& other) const
    {
        return m_Source == other.m_Source && m_Offset == other.m_Offset && m_Size == other.m_Size;
    }
    bool operator!=(const StreamedResource& other) const { return !(*this == other); }
    static const char* GetTypeString() { return "StreamedResource"; }

    // The three fields in this order, each with meta flag 1. The record holds no object
    // references, so the reference-remapping pass finds nothing.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Source, "m_Source", 1);
        transfer.Transfer(m_Offset, "m_Offset", 1);
        transfer.Transfer(m_Size, "m_Size", 1);
    }
};

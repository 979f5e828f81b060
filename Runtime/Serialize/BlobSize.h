#pragma once
// BlobSize: the size a structure takes in a blob written by BlobWrite for a target pointer
// width, found by visiting the same fields: values back to back at their own sizes, each
// relative pointer one pointer wide (what it points to lies after the structure and is not
// counted), the whole rounded up to the structure's alignment.
#include "Runtime/Serialize/OffsetPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferBase.h"

#include <cstdint>

class BlobSize : public TransferBase
{
public:
    explicit BlobSize(bool is64Bit) : m_Is64Bit(is64Bit) {}

    template<class T>
    static uint32_t CalculateSize(T& data, bool is64Bit)
    {
        BlobSize sizer(is64Bit);
        sizer.Transfer(data, "Base");
        const uint32_t alignment = uint32_t(alignof(T));
        return (sizer.m_Size + alignment - 1) / alignment * alignment;
    }

    template<class T>
    void Transfer(T& data, const char*, TransferMetaFlags = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }
    template<class T>
    void TransferBasicData(T&)
    {
        m_Size += uint32_t(sizeof(T));
    }
    void Align() {}
    template<class T>
    void TransferOffsetPtr(OffsetPtr<T>&, uint32_t)
    {
        m_Size += m_Is64Bit ? 8 : 4;
    }
    template<class T>
    void TransferArray(OffsetPtr<T>&, uint32_t&, uint32_t)
    {
        m_Size += m_Is64Bit ? 8 : 4;
    }
    template<class T>
    void TransferPointerArray(OffsetPtr<OffsetPtr<T>>&, uint32_t&, uint32_t)
    {
        m_Size += m_Is64Bit ? 8 : 4;
    }
    bool Is64Bit() const { return m_Is64Bit; }
    uint32_t GetSize() const { return m_Size; }

private:
    bool m_Is64Bit;
    uint32_t m_Size = 0;
};

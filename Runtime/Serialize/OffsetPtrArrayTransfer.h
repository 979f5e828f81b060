#pragma once
// A counted array of a blob record (an OffsetPtr and a count field kept elsewhere in the
// record) seen as a container by the transfer functions: stored as a "vector" (int32 count,
// then the elements); readers make room through the blob allocator in the user data.
#include "Runtime/Serialize/OffsetPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/torvik/memory/Allocator.h"

#include <cstring>

template<class T>
class OffsetPtrArrayTransfer
{
public:
    using value_type = T;

    OffsetPtrArrayTransfer(OffsetPtr<T>& data, uint32_t& size, void* allocator)
        : m_Data(data), m_Size(size), m_Allocator(static_cast<torvik::memory::Allocator*>(allocator))
    {
    }

    T* begin() const { return m_Data.Get(); }
    T* end() const { return m_Data.Get() + m_Size; }
    size_t size() const { return m_Size; }

    // New zeroed storage from the blob allocator, aligned for the element (at least 4; 16 for
    // four-lane vectors); the old target stays (blob memory belongs to the allocator). Without
    // memory the array is left empty, so no element is ever written through a null target.
    // A reader that overwrites every byte of the new storage (a block read, which gives zeros
    // for what the stream lacks) asks for it without the zeroing.
    void resize(size_t count, bool zeroed = true)
    {
        if (count == 0 || m_Allocator == nullptr || count > UINT32_MAX / sizeof(T))
        {
            m_Size = 0;
            m_Data.Set(nullptr);
            return;
        }
        void* memory = m_Allocator->Allocate(uint32_t(count * sizeof(T)), alignof(T) > 4 ? uint32_t(alignof(T)) : 4u);
        if (memory == nullptr)
        {
            m_Size = 0;
            m_Data.Set(nullptr);
            return;
        }
        if (zeroed)
            std::memset(memory, 0, count * sizeof(T));
        m_Data.Set(static_cast<T*>(memory));
        m_Size = uint32_t(count);
    }

private:
    OffsetPtr<T>& m_Data;
    uint32_t& m_Size;
    torvik::memory::Allocator* m_Allocator;
};

template<class T>
struct SerializeTraits<OffsetPtrArrayTransfer<T>> : SerializeTraitsArray<OffsetPtrArrayTransfer<T>, T, true>
{
    // Always inline, so a reader's inline path for short runs of plain elements stays inline.
    template<class TransferFunction>
    [[gnu::always_inline]] static void Transfer(OffsetPtrArrayTransfer<T>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data);
    }
    static void ResizeSTLStyleArray(OffsetPtrArrayTransfer<T>& data, size_t size, MemLabelIdentifier)
    {
        data.resize(size);
    }
    static void ResizeSTLStyleArrayForOverwrite(OffsetPtrArrayTransfer<T>& data, size_t size)
    {
        data.resize(size, false);
    }
};

// Transfers a blob array under a field name, with the allocator from the user data.
template<class T, class TransferFunction>
[[gnu::always_inline]] inline void TransferOffsetPtr(OffsetPtr<T>& data, const char* name, uint32_t& size, TransferFunction& transfer)
{
    OffsetPtrArrayTransfer<T> array(data, size, transfer.GetUserData());
    transfer.Transfer(array, name);
}

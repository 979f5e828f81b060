#pragma once
// BlobWrite: writes a graph of structures as one relocatable block in which pointers are
// offsets from their own field (0 for null), for a target pointer width and byte order.
// Structures are appended at the end, aligned with zero bytes; the caller's transfer pushes
// each pointed-to structure after writing the pointer to it, then pops it.
#include "Runtime/Serialize/OffsetPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <cstring>
#include <deque>

class BlobWrite : public TransferBase
{
public:
    using container = dynamic_array<uint8_t, 16>;

    struct TypeContext
    {
        uint32_t start;
        uint32_t position;
        const void* source;
        uint32_t size;
    };
    struct ReduceCopyData
    {
        uint32_t ptrPosition = 0xFFFFF;
        uint32_t targetPosition = 0xFFFFF;
        uint32_t blobSize = 0xFFFFF;
    };

    BlobWrite(container& data, TransferInstructionFlags flags, int target);

    static bool IsBuildTarget64BitBlob(int target) { return target == 19 || target == 24 || target == 25; }
    static constexpr bool HasOffsetPtrWithDebugPtr() { return false; }
    static constexpr bool IsWriting() { return true; }

    void Push(uint32_t size, const void* source, uint32_t alignment);
    void Pop() { m_Context.pop_back(); }
    bool IsPushPending() const { return m_PushPending; }
    void SetReduceCopy(bool on) { m_ReduceCopy = on; }

    void TransferPtrImpl(bool hasData, ReduceCopyData* reduceCopyData, uint32_t alignment);
    void WritePtrValueAtLocation(uint32_t position, uint64_t value);
    void ReduceCopyImpl(const ReduceCopyData& reduceCopyData, uint32_t alignment);
    void ValidateSerializedLayout(const void*, const char*) {}

    // One value at the top structure's position, in the target byte order.
    template<class T>
    void WriteValue(const T& value)
    {
        uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        if (m_Swap)
            for (size_t i = 0; i < sizeof(T) / 2; ++i)
            {
                const uint8_t kept = bytes[i];
                bytes[i] = bytes[sizeof(T) - 1 - i];
                bytes[sizeof(T) - 1 - i] = kept;
            }
        WriteBytes(bytes, sizeof(T));
    }

    // ---- The transfer entry the structures' own Transfer functions call ----
    template<class T>
    void Transfer(T& data, const char*, TransferMetaFlags = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }
    template<class T>
    void TransferBasicData(T& data)
    {
        WriteValue(data);
    }
    void Align() {}
    // The root structure, at offset 0; targetSize is its size on the target (the size pass's).
    template<class T>
    void TransferRoot(T& data, uint32_t targetSize)
    {
        Push(targetSize, &data, alignof(T));
        Transfer(data, "Base");
        Pop();
    }
    // A pointer field and, when it is not null, the structure it points to, appended after
    // the blob's end.
    template<class T>
    void TransferOffsetPtr(OffsetPtr<T>& pointer, uint32_t targetSize)
    {
        ReduceCopyData copy;
        TransferPtrImpl(!pointer.IsNull(), &copy, alignof(T));
        if (!pointer.IsNull() && m_PushPending)
        {
            Push(targetSize, pointer.Get(), alignof(T));
            Transfer(*pointer.Get(), "data");
            Pop();
        }
        ReduceCopyImpl(copy, alignof(T));
    }

    // A counted array of values or plain records, elementSize bytes each on the target; an empty
    // array is a null pointer.
    template<class T>
    void TransferArray(OffsetPtr<T>& data, uint32_t& count, uint32_t elementSize)
    {
        const bool hasData = !data.IsNull() && count != 0;
        ReduceCopyData copy;
        TransferPtrImpl(hasData, &copy, alignof(T));
        if (hasData && m_PushPending)
        {
            Push(elementSize * count, data.Get(), alignof(T));
            for (uint32_t i = 0; i < count; ++i)
                Transfer(data.Get()[i], "data");
            Pop();
        }
        ReduceCopyImpl(copy, alignof(T));
    }
    // A counted array of pointers, each to a structure of targetSize bytes on the target.
    template<class T>
    void TransferPointerArray(OffsetPtr<OffsetPtr<T>>& data, uint32_t& count, uint32_t targetSize)
    {
        const bool hasData = !data.IsNull() && count != 0;
        TransferPtrImpl(hasData, nullptr, 4);
        if (hasData && m_PushPending)
        {
            Push(PointerWidth() * count, data.Get(), 4);
            for (uint32_t i = 0; i < count; ++i)
                TransferOffsetPtr(data.Get()[i], targetSize);
            Pop();
        }
    }

    uint32_t PointerWidth() const { return m_Is64Bit ? 8 : 4; }
    bool Is64Bit() const { return m_Is64Bit; }
    const TypeContext& Top() const { return m_Context.back(); }

private:
    void WriteBytes(const void* bytes, uint32_t size);
    uint32_t AlignedEnd(uint32_t alignment) const;

    container& m_Data;
    bool m_Swap;
    bool m_Is64Bit;
    bool m_PushPending = true;
    bool m_ReduceCopy = false;
    std::deque<TypeContext> m_Context;
};

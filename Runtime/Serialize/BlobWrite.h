#pragma once
// BlobWrite: writes a graph of structures as one relocatable block in which pointers are
// offsets from their own field (0 for null), for a target pointer width and byte order.
// Structures are appended at the end, aligned with zero bytes; the caller's transfer pushes
// each pointed-to structure after writing the pointer to it, then pops it.
#include "Runtime/Serialize/OffsetPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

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
    // The top of the stack points into the writer itself.
    BlobWrite(const BlobWrite&) = delete;
    BlobWrite& operator=(const BlobWrite&) = delete;

    static bool IsBuildTarget64BitBlob(int target) { return target == 19 || target == 24 || target == 25; }
    static constexpr bool HasOffsetPtrWithDebugPtr() { return false; }
    static constexpr bool IsWriting() { return true; }

    [[gnu::always_inline]] void Push(uint32_t size, const void* source, uint32_t alignment)
    {
        const uint32_t start = AlignedEnd(alignment);
        const size_t old = m_Data.size();
        // Doubling: a blob grows by one structure at a time, and a caller's buffer kept between
        // writes is already large enough.
        m_Data.resize_uninitialized(size_t(start) + size, true);
        std::memset(m_Data.data() + old, 0, m_Data.size() - old);
        if (m_Depth < kInlineDepth)
            m_Inline[m_Depth] = {start, 0, source, size};
        else
            m_Deeper.push_back({start, 0, source, size});
        ++m_Depth;
        m_Top = TopOfStack();
        m_PushPending = false;
    }
    void Pop()
    {
        if (m_Depth == 0)
            return;
        if (m_Depth > kInlineDepth)
            m_Deeper.pop_back();
        --m_Depth;
        m_Top = TopOfStack();
    }
    bool IsPushPending() const { return m_PushPending; }
    void SetReduceCopy(bool on) { m_ReduceCopy = on; }

    [[gnu::always_inline]] void TransferPtrImpl(bool hasData, ReduceCopyData* reduceCopyData, uint32_t alignment)
    {
        const uint32_t position = m_Top->start + m_Top->position;
        const uint32_t target = AlignedEnd(alignment);
        WritePtrValueAtLocation(position, hasData ? uint64_t(target - position) : 0);
        if (reduceCopyData)
            *reduceCopyData = hasData ? ReduceCopyData{position, target, uint32_t(m_Data.size())} : ReduceCopyData{};
        m_Top->position += PointerWidth();
        m_PushPending = hasData;
    }
    [[gnu::always_inline]] void WritePtrValueAtLocation(uint32_t position, uint64_t value)
    {
        const uint32_t width = PointerWidth();
        if (size_t(position) + width > m_Data.size())
            return;
        uint8_t* at = m_Data.data() + position;
        if (m_Is64Bit)
            StoreOrdered(at, value);
        else
            StoreOrdered(at, uint32_t(value));
    }
    void ReduceCopyImpl(const ReduceCopyData& reduceCopyData, uint32_t alignment)
    {
        if (m_ReduceCopy)
            ReduceCopySearch(reduceCopyData, alignment);
    }
    void ValidateSerializedLayout(const void*, const char*) {}

    // One value at the top structure's position, in the target byte order.
    template<class T>
    [[gnu::always_inline]] void WriteValue(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>, "a value is plain bytes");
        if (uint8_t* at = Reserve(sizeof(T)))
        {
            if (m_Swap)
                StoreSwapped(at, value);
            else
                std::memcpy(at, &value, sizeof(T));
        }
    }

    // ---- The transfer entry the structures' own Transfer functions call ----
    template<class T>
    [[gnu::always_inline]] void Transfer(T& data, const char*, TransferMetaFlags = 0)
    {
        // A record whose memory is its stored form (values back to back, no padding, no
        // pointers) is its own bytes when nothing is swapped.
        if constexpr (std::is_base_of_v<SerializeTraitsBasic<T>, SerializeTraits<T>>)
            return WriteValue(data); // what the basic types' traits do, without the call
        else if constexpr (IsBlockRecord<T>())
            if (!m_Swap)
                return WriteBytes(&data, uint32_t(sizeof(T)));
        SerializeTraits<T>::Transfer(data, *this);
    }
    template<class T>
    [[gnu::always_inline]] void TransferBasicData(T& data)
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
            uint32_t first = 0;
            // Values and block records that take their own size: the whole array in one copy.
            if constexpr (std::is_arithmetic_v<T> || IsBlockRecord<T>())
                if (!m_Swap && elementSize == sizeof(T))
                {
                    WriteBytes(data.Get(), elementSize * count);
                    first = count;
                }
            for (uint32_t i = first; i < count; ++i)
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
    const TypeContext& Top() const { return *m_Top; }

private:
    // The structures being written, innermost last. Graphs of this runtime are a few levels
    // deep, so the stack lives in the writer and only a deeper one grows on the heap.
    static constexpr uint32_t kInlineDepth = 16;

    template<class T>
    static constexpr bool IsBlockRecord()
    {
        if constexpr (requires { SerializeTraits<T>::kIsBlockRecord; })
            return SerializeTraits<T>::kIsBlockRecord;
        else
            return false;
    }

    TypeContext* TopOfStack()
    {
        if (m_Depth == 0)
            return &m_Empty;
        return m_Depth <= kInlineDepth ? &m_Inline[m_Depth - 1] : &m_Deeper.back();
    }
    uint32_t AlignedEnd(uint32_t alignment) const
    {
        const uint32_t size = uint32_t(m_Data.size());
        return alignment > 1 ? (size + alignment - 1) / alignment * alignment : size;
    }
    // Where the next size bytes of the top structure go, advancing its position; null past its
    // end (a field beyond the structure's size would overwrite the next structure).
    [[gnu::always_inline]] uint8_t* Reserve(uint32_t size)
    {
        TypeContext& top = *m_Top;
        if (top.position > top.size || size > top.size - top.position)
            return nullptr;
        uint8_t* at = m_Data.data() + top.start + top.position;
        top.position += size;
        return at;
    }
    [[gnu::always_inline]] void WriteBytes(const void* bytes, uint32_t size)
    {
        if (uint8_t* at = Reserve(size))
            std::memcpy(at, bytes, size);
    }
    template<class T>
    [[gnu::always_inline]] static void StoreSwapped(uint8_t* at, const T& value)
    {
        uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (size_t i = 0; i < sizeof(T); ++i)
            at[i] = bytes[sizeof(T) - 1 - i];
    }
    // An unsigned offset in the target order: little-endian unless swapping.
    template<class U>
    [[gnu::always_inline]] void StoreOrdered(uint8_t* at, U value) const
    {
        if constexpr (std::endian::native == std::endian::little)
            if (!m_Swap)
                return (void)std::memcpy(at, &value, sizeof(U));
        for (size_t i = 0; i < sizeof(U); ++i)
            at[i] = uint8_t(value >> (8 * (m_Swap ? sizeof(U) - 1 - i : i)));
    }
    void ReduceCopySearch(const ReduceCopyData& reduceCopyData, uint32_t alignment);

    container& m_Data;
    bool m_Swap;
    bool m_Is64Bit;
    bool m_PushPending = true;
    bool m_ReduceCopy = false;
    uint32_t m_Depth = 0;
    TypeContext m_Inline[kInlineDepth]; // written by Push before it is read
    std::vector<TypeContext> m_Deeper;
    // Stands for the top before the root is pushed: nothing fits in it.
    TypeContext m_Empty = {0, 0, nullptr, 0};
    TypeContext* m_Top = &m_Empty;
};

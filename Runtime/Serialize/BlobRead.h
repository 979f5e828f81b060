#pragma once
// BlobRead: reads a relocatable block written by BlobWrite (for a given pointer width and byte
// order) back into records made from an allocator, visiting the same fields. Every value, offset
// and counted array is checked against the block's bytes before it is read or allocated; the
// first fault stops the read, leaving every array the read was filling empty (count 0, null).
// Records come from the allocator and are never freed by the reader (pass a chained allocator).
#include "Runtime/Serialize/BlobSize.h"
#include "Runtime/Serialize/OffsetPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/torvik/memory/Allocator.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

class BlobRead : public TransferBase
{
public:
    BlobRead(const uint8_t* data, size_t size, bool is64Bit, bool swapped, torvik::memory::Allocator& allocator)
        : m_Data(data), m_Size(size), m_Is64Bit(is64Bit), m_Swap(swapped), m_Allocator(allocator)
    {
    }

    static constexpr bool IsReading() { return true; }

    // The root at offset 0; false when the block is malformed (what was read stays in data).
    template<class T>
    bool ReadRoot(T& data)
    {
        const uint32_t size = BlobSize::CalculateSize(data, m_Is64Bit);
        if (size > m_Size || m_Size > UINT32_MAX)
            return Fail();
        m_Context.push_back({0, 0, size});
        Transfer(data, "Base");
        m_Context.pop_back();
        return !m_Failed;
    }

    template<class T>
    void Transfer(T& data, const char*, TransferMetaFlags = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }
    template<class T>
    void TransferBasicData(T& data)
    {
        uint8_t bytes[sizeof(T)] = {};
        if (!ReadBytes(bytes, sizeof(T)))
        {
            data = T();
            return;
        }
        if (m_Swap)
            for (size_t i = 0; i < sizeof(T) / 2; ++i)
            {
                const uint8_t kept = bytes[i];
                bytes[i] = bytes[sizeof(T) - 1 - i];
                bytes[sizeof(T) - 1 - i] = kept;
            }
        if constexpr (std::is_same_v<T, bool>)
            data = bytes[0] != 0; // any other byte is not a bool
        else
            std::memcpy(&data, bytes, sizeof(T));
    }
    void Align() {}

    // A pointer field and the structure it points to (targetSize bytes in the block).
    template<class T>
    void TransferOffsetPtr(OffsetPtr<T>& pointer, uint32_t targetSize)
    {
        pointer.Set(nullptr);
        uint32_t target = 0;
        if (!ReadPointer(target) || target == 0)
            return;
        if (!Fits(target, targetSize, 1) || m_Context.size() >= kMaxDepth)
        {
            Fail();
            return;
        }
        T* record = Make<T>(1);
        if (record == nullptr)
            return;
        m_Context.push_back({target, 0, targetSize});
        Transfer(*record, "data");
        m_Context.pop_back();
        pointer.Set(record);
    }

    // A counted array of values or plain records, elementSize bytes each in the block.
    template<class T>
    void TransferArray(OffsetPtr<T>& data, uint32_t& count, uint32_t elementSize)
    {
        data.Set(nullptr);
        uint32_t target = 0;
        if (!EmptyOrTarget(count, target))
            return;
        if (!Fits(target, elementSize, count))
            return FailArray(count);
        T* items = Make<T>(count);
        if (items == nullptr)
            return FailArray(count);
        m_Context.push_back({target, 0, elementSize * count});
        for (uint32_t i = 0; i < count && !m_Failed; ++i)
            Transfer(items[i], "data");
        m_Context.pop_back();
        data.Set(items);
    }

    // A counted array of pointers, each to a structure of targetSize bytes.
    template<class T>
    void TransferPointerArray(OffsetPtr<OffsetPtr<T>>& data, uint32_t& count, uint32_t targetSize)
    {
        data.Set(nullptr);
        uint32_t target = 0;
        if (!EmptyOrTarget(count, target))
            return;
        const uint32_t width = PointerWidth();
        if (!Fits(target, width, count))
            return FailArray(count);
        OffsetPtr<T>* items = Make<OffsetPtr<T>>(count);
        if (items == nullptr)
            return FailArray(count);
        m_Context.push_back({target, 0, width * count});
        for (uint32_t i = 0; i < count && !m_Failed; ++i)
        {
            TransferOffsetPtr(items[i], targetSize);
            if (items[i].IsNull())
                Fail(); // every element of a pointer array is a record
        }
        m_Context.pop_back();
        data.Set(items);
    }

    uint32_t PointerWidth() const { return m_Is64Bit ? 8 : 4; }
    bool Is64Bit() const { return m_Is64Bit; }
    bool Failed() const { return m_Failed; }

private:
    static constexpr size_t kMaxDepth = 16;
    struct Context
    {
        uint32_t start;
        uint32_t position;
        uint32_t size;
    };

    bool Fail()
    {
        m_Failed = true;
        return false;
    }
    void FailArray(uint32_t& count)
    {
        count = 0;
        Fail();
    }
    // Reads an array's pointer: true with its target when there are elements to read; an empty
    // array is null with count 0 (the writer's form), anything else a fault.
    bool EmptyOrTarget(uint32_t& count, uint32_t& target)
    {
        if (!ReadPointer(target))
        {
            FailArray(count);
            return false;
        }
        if (target != 0 && count != 0)
            return true;
        if ((target == 0) != (count == 0))
            FailArray(count);
        return false;
    }
    bool Fits(uint64_t start, uint64_t elementSize, uint64_t count) const
    {
        return start <= m_Size && elementSize != 0 && count <= (m_Size - start) / elementSize;
    }
    bool ReadBytes(void* bytes, uint32_t size)
    {
        if (m_Failed || m_Context.empty())
            return Fail();
        Context& top = m_Context.back();
        if (top.position > top.size || size > top.size - top.position ||
            uint64_t(top.start) + top.position + size > m_Size)
            return Fail();
        std::memcpy(bytes, m_Data + top.start + top.position, size);
        top.position += size;
        return true;
    }
    // The block position a pointer field names (0 for null).
    bool ReadPointer(uint32_t& target)
    {
        target = 0;
        if (m_Failed || m_Context.empty())
            return Fail();
        const uint32_t at = m_Context.back().start + m_Context.back().position;
        int64_t offset = 0;
        if (m_Is64Bit)
        {
            uint64_t v = 0;
            TransferBasicData(v);
            offset = int64_t(v);
        }
        else
        {
            uint32_t v = 0;
            TransferBasicData(v);
            offset = int32_t(v);
        }
        if (m_Failed)
            return false;
        if (offset == 0)
            return true;
        // Far offsets would overflow the sum: no block is that large.
        if (offset > int64_t(m_Size) || offset < -int64_t(m_Size))
            return Fail();
        const int64_t position = int64_t(at) + offset;
        // A pointer never names the root, nor a place outside the block.
        if (position <= 0 || uint64_t(position) >= m_Size)
            return Fail();
        target = uint32_t(position);
        return true;
    }
    template<class T>
    T* Make(uint32_t count)
    {
        if (uint64_t(count) * sizeof(T) > UINT32_MAX)
            return nullptr;
        void* memory = m_Allocator.Allocate(uint32_t(sizeof(T) * count), alignof(T) > 4 ? uint32_t(alignof(T)) : 4u);
        if (memory == nullptr)
        {
            Fail();
            return nullptr;
        }
        T* items = static_cast<T*>(memory);
        for (uint32_t i = 0; i < count; ++i)
            new (items + i) T();
        return items;
    }

    const uint8_t* m_Data;
    size_t m_Size;
    bool m_Is64Bit;
    bool m_Swap;
    bool m_Failed = false;
    torvik::memory::Allocator& m_Allocator;
    std::vector<Context> m_Context;
};

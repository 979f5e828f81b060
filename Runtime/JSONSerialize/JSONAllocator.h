#pragma once
// The memory of the JSON documents, parsers and writers: every block under the TempAlloc
// label of the engine allocator. A document's values and string copies come from a pool
// whose chunks are taken from JSONAllocator: one engine allocation per chunk instead of one
// per value, and nothing to free value by value, so tearing down a deeply nested document
// does not recurse. Include this header before any other RapidJSON header: it also gives
// RapidJSON's internal stack, for this allocator, a form that never offsets a null pointer
// (the library's own stack computes "top + size" before its first allocation, which is
// undefined behaviour that the sanitizers report).
#include "Runtime/Allocator/MemoryMacros.h"

#include <rapidjson/internal/stack.h>

#include <cstddef>
#include <cstring>

class JSONAllocator
{
public:
    static const bool kNeedFree = true;
    void* Malloc(size_t size)
    {
        if (size == 0)
            return nullptr;
        return ORVANE_MALLOC_ALIGNED(kMemTempAlloc, size, 16);
    }
    void* Realloc(void* original, size_t originalSize, size_t newSize)
    {
        (void)originalSize;
        if (newSize == 0)
        {
            Free(original);
            return nullptr;
        }
        return ORVANE_REALLOC_ALIGNED(kMemTempAlloc, original, newSize, 16);
    }
    static void Free(void* pointer)
    {
        if (pointer != nullptr)
            ORVANE_FREE(kMemTempAlloc, pointer);
    }
    bool operator==(const JSONAllocator&) const { return true; }
    bool operator!=(const JSONAllocator&) const { return false; }
};

RAPIDJSON_NAMESPACE_BEGIN
namespace internal
{
// The library's stack with every bound test done on sizes, never on a pointer moved past a
// null base; same interface and growth (initial capacity, then by half).
template<>
class Stack<JSONAllocator>
{
public:
    Stack(JSONAllocator* allocator, size_t stackCapacity) : m_Allocator(allocator), m_InitialCapacity(stackCapacity) {}
    Stack(Stack&& other) noexcept { TakeFrom(other); }
    Stack& operator=(Stack&& other) noexcept
    {
        if (&other != this)
        {
            Destroy();
            TakeFrom(other);
        }
        return *this;
    }
    Stack(const Stack&) = delete;
    Stack& operator=(const Stack&) = delete;
    ~Stack() { Destroy(); }

    void Swap(Stack& other) noexcept
    {
        internal::Swap(m_Allocator, other.m_Allocator);
        internal::Swap(m_OwnAllocator, other.m_OwnAllocator);
        internal::Swap(m_Base, other.m_Base);
        internal::Swap(m_Size, other.m_Size);
        internal::Swap(m_Capacity, other.m_Capacity);
        internal::Swap(m_InitialCapacity, other.m_InitialCapacity);
    }

    void Clear() { m_Size = 0; }
    void ShrinkToFit()
    {
        if (m_Size == 0)
        {
            JSONAllocator::Free(m_Base);
            m_Base = nullptr;
            m_Capacity = 0;
        }
        else
            Resize(m_Size);
    }

    template<typename T>
    void Reserve(size_t count = 1)
    {
        if (sizeof(T) * count > m_Capacity - m_Size)
            Expand(sizeof(T) * count);
    }
    template<typename T>
    T* Push(size_t count = 1)
    {
        Reserve<T>(count);
        return PushUnsafe<T>(count);
    }
    template<typename T>
    T* PushUnsafe(size_t count = 1)
    {
        T* result = reinterpret_cast<T*>(m_Base + m_Size);
        m_Size += sizeof(T) * count;
        return result;
    }
    template<typename T>
    T* Pop(size_t count)
    {
        m_Size -= count * sizeof(T);
        return reinterpret_cast<T*>(m_Base + m_Size);
    }
    template<typename T>
    T* Top()
    {
        return reinterpret_cast<T*>(m_Base + m_Size - sizeof(T));
    }
    template<typename T>
    const T* Top() const
    {
        return reinterpret_cast<const T*>(m_Base + m_Size - sizeof(T));
    }
    template<typename T>
    T* End()
    {
        return reinterpret_cast<T*>(m_Base + m_Size);
    }
    template<typename T>
    const T* End() const
    {
        return reinterpret_cast<const T*>(m_Base + m_Size);
    }
    template<typename T>
    T* Bottom()
    {
        return reinterpret_cast<T*>(m_Base);
    }
    template<typename T>
    const T* Bottom() const
    {
        return reinterpret_cast<const T*>(m_Base);
    }

    bool HasAllocator() const { return m_Allocator != nullptr; }
    JSONAllocator& GetAllocator() { return *m_Allocator; }
    bool Empty() const { return m_Size == 0; }
    size_t GetSize() const { return m_Size; }
    size_t GetCapacity() const { return m_Capacity; }

private:
    // m_Base stays null only while nothing was ever pushed, and then m_Size is 0, so no
    // arithmetic on it happens (End and Bottom of an empty stack add 0).
    void Expand(size_t bytes)
    {
        size_t capacity = m_Base == nullptr ? m_InitialCapacity : m_Capacity + (m_Capacity + 1) / 2;
        if (capacity < m_Size + bytes)
            capacity = m_Size + bytes;
        Resize(capacity);
    }
    void Resize(size_t capacity)
    {
        if (m_Allocator == nullptr)
            m_Allocator = m_OwnAllocator = new JSONAllocator();
        m_Base = static_cast<char*>(m_Allocator->Realloc(m_Base, m_Capacity, capacity));
        m_Capacity = capacity;
    }
    void Destroy()
    {
        JSONAllocator::Free(m_Base);
        delete m_OwnAllocator;
        m_Base = nullptr;
        m_OwnAllocator = nullptr;
    }
    void TakeFrom(Stack& other)
    {
        m_Allocator = other.m_Allocator;
        m_OwnAllocator = other.m_OwnAllocator;
        m_Base = other.m_Base;
        m_Size = other.m_Size;
        m_Capacity = other.m_Capacity;
        m_InitialCapacity = other.m_InitialCapacity;
        other.m_Allocator = other.m_OwnAllocator = nullptr;
        other.m_Base = nullptr;
        other.m_Size = other.m_Capacity = other.m_InitialCapacity = 0;
    }

    JSONAllocator* m_Allocator = nullptr;
    JSONAllocator* m_OwnAllocator = nullptr;
    char* m_Base = nullptr;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
    size_t m_InitialCapacity = 0;
};
} // namespace internal
RAPIDJSON_NAMESPACE_END

#include <rapidjson/document.h>

using JSONValueAllocator = rapidjson::MemoryPoolAllocator<JSONAllocator>;
using JSONDocument = rapidjson::GenericDocument<rapidjson::UTF8<>, JSONValueAllocator, JSONAllocator>;
// Bytes per pool chunk of a document's values.
constexpr size_t kJSONValueChunkSize = 16 * 1024;
using JSONValue = JSONDocument::ValueType;

#pragma once
// dynamic_array: the engine's growable array. Storage is allocated under the memory label
// fixed at construction and aligned to the template's alignment. The array may also refer
// to outside memory that it does not own (assign_external): the top bit of the capacity
// marks that case; such storage is never freed or reallocated, and the first growth moves
// the elements into owned storage, leaving the outside memory untouched.
//
// Layout (64-bit): data pointer, label, size, capacity (top bit = not owned).
#include "Runtime/Allocator/MemoryMacros.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>

// Out-of-memory while growing an array is fatal: there is no element to hand back.
[[noreturn]] void DynamicArrayAllocationFailed(size_t bytes);

template<typename T, size_t Align = alignof(T)>
class dynamic_array
{
    static_assert((Align & (Align - 1)) == 0, "alignment must be a power of two");

public:
    using value_type = T;
    using size_type = size_t;
    using difference_type = ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = T*;
    using const_iterator = const T*;

    static constexpr size_t kNotOwnedBit = size_t(1) << (sizeof(size_t) * 8 - 1);
    static constexpr size_t kCapacityMask = ~kNotOwnedBit;
    static constexpr size_t alignment = Align < alignof(T) ? alignof(T) : Align;

    // --- construction ---------------------------------------------------------------

    dynamic_array() = default;
    explicit dynamic_array(MemLabelIdentifier label) : m_Label(label) {}

    // Value-initialised elements.
    explicit dynamic_array(size_t count, MemLabelIdentifier label = kMemDynamicArray) : m_Label(label)
    {
        resize_initialized(count);
    }
    dynamic_array(size_t count, const T& value, MemLabelIdentifier label = kMemDynamicArray) : m_Label(label)
    {
        resize_initialized(count, value);
    }
    dynamic_array(std::initializer_list<T> values, MemLabelIdentifier label = kMemDynamicArray) : m_Label(label)
    {
        assign(values.begin(), values.end());
    }

    // A copy owns its storage under the source's label.
    dynamic_array(const dynamic_array& other) : m_Label(other.m_Label) { assign(other.begin(), other.end()); }
    dynamic_array(const dynamic_array& other, MemLabelIdentifier label) : m_Label(label)
    {
        assign(other.begin(), other.end());
    }

    dynamic_array(dynamic_array&& other) noexcept
        : m_Data(other.m_Data), m_Label(other.m_Label), m_Size(other.m_Size), m_Capacity(other.m_Capacity)
    {
        other.m_Data = nullptr;
        other.m_Size = 0;
        other.m_Capacity = 0;
    }

    ~dynamic_array() { deallocate(); }

    dynamic_array& operator=(const dynamic_array& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }

    // The label stays this array's: storage moves over only when it was allocated under the
    // same label (or is not owned); otherwise the elements are moved one by one.
    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this == &other)
            return *this;
        if (other.m_Label == m_Label || !other.owns_data())
        {
            deallocate();
            m_Data = other.m_Data;
            m_Size = other.m_Size;
            m_Capacity = other.m_Capacity;
            other.m_Data = nullptr;
            other.m_Size = 0;
            other.m_Capacity = 0;
            return *this;
        }
        clear();
        reserve(other.m_Size);
        for (size_t i = 0; i < other.m_Size; ++i)
            ::new (static_cast<void*>(m_Data + i)) T(std::move(other.m_Data[i]));
        m_Size = other.m_Size;
        other.clear_dealloc();
        return *this;
    }

    dynamic_array& operator=(std::initializer_list<T> values)
    {
        assign(values.begin(), values.end());
        return *this;
    }

    // Swaps everything, labels included: each label stays with the storage it allocated.
    void swap(dynamic_array& other) noexcept
    {
        std::swap(m_Data, other.m_Data);
        std::swap(m_Label, other.m_Label);
        std::swap(m_Size, other.m_Size);
        std::swap(m_Capacity, other.m_Capacity);
    }

    // --- access ---------------------------------------------------------------------

    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    iterator begin() { return m_Data; }
    iterator end() { return m_Data + m_Size; }
    const_iterator begin() const { return m_Data; }
    const_iterator end() const { return m_Data + m_Size; }
    const_iterator cbegin() const { return m_Data; }
    const_iterator cend() const { return m_Data + m_Size; }

    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }
    T& front() { return m_Data[0]; }
    const T& front() const { return m_Data[0]; }
    T& back() { return m_Data[m_Size - 1]; }
    const T& back() const { return m_Data[m_Size - 1]; }

    size_t size() const { return m_Size; }
    size_t capacity() const { return m_Capacity & kCapacityMask; }
    bool empty() const { return m_Size == 0; }
    bool owns_data() const { return (m_Capacity & kNotOwnedBit) == 0; }
    MemLabelIdentifier get_memory_label() const { return m_Label; }

    // The label may change only while the array holds no owned storage.
    void set_memory_label(MemLabelIdentifier label)
    {
        if (m_Data == nullptr || !owns_data())
            m_Label = label;
    }

    // --- capacity -------------------------------------------------------------------

    void reserve(size_t n)
    {
        if (n <= capacity())
            return;
        reallocate(n);
    }

    // Owned storage only: outside memory is left as it is.
    void shrink_to_fit()
    {
        if (!owns_data() || capacity() == m_Size)
            return;
        reallocate(m_Size);
    }

    // Size 0; the storage stays for reuse.
    void clear()
    {
        destroy_range(m_Data, m_Data + m_Size);
        m_Size = 0;
    }

    // Size 0 and the owned storage freed (outside memory is only forgotten).
    void clear_dealloc()
    {
        deallocate();
        m_Data = nullptr;
        m_Size = 0;
        m_Capacity = 0;
    }

    // Refers to outside memory without owning it. Whatever the array held is released.
    void assign_external(T* first, T* last) { assign_external(first, static_cast<size_t>(last - first)); }
    void assign_external(T* first, size_t count)
    {
        deallocate();
        m_Data = first;
        m_Size = count;
        m_Capacity = count | kNotOwnedBit;
    }

    // New elements are left uninitialised for trivial types, default-constructed otherwise.
    void resize_uninitialized(size_t n, bool doubleOnGrowth = false)
    {
        if (n > capacity())
            reserve(grown_capacity(n, doubleOnGrowth));
        if (n > m_Size)
        {
            if constexpr (!std::is_trivially_default_constructible_v<T>)
                for (size_t i = m_Size; i < n; ++i)
                    ::new (static_cast<void*>(m_Data + i)) T;
        }
        else
            destroy_range(m_Data + n, m_Data + m_Size);
        m_Size = n;
    }

    // For elements the caller writes before any is read: the storage only, nothing constructed,
    // not even a default constructor's zeros. Only for types whose objects the allocation itself
    // brings into being (trivially copyable and destructible).
    void resize_for_overwrite(size_t n)
    {
        static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                      "only elements that need no construction");
        if (n > capacity())
            reserve(grown_capacity(n, false));
        m_Size = n;
    }

    void resize_initialized(size_t n, const T& value = T(), bool doubleOnGrowth = false)
    {
        if (n > capacity())
        {
            // value may live in this array: keep a copy across the reallocation.
            T copy(value);
            reserve(grown_capacity(n, doubleOnGrowth));
            construct_fill(m_Data + m_Size, n > m_Size ? n - m_Size : 0, copy);
        }
        else if (n > m_Size)
            construct_fill(m_Data + m_Size, n - m_Size, value);
        else
            destroy_range(m_Data + n, m_Data + m_Size);
        m_Size = n;
    }

    // --- modifiers ------------------------------------------------------------------

    // A new last element (uninitialised for trivial types); growth doubles the capacity.
    T& push_back()
    {
        grow_for_one();
        T* slot = m_Data + m_Size;
        if constexpr (std::is_trivially_default_constructible_v<T>)
            ;
        else
            ::new (static_cast<void*>(slot)) T;
        ++m_Size;
        return *slot;
    }

    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }

    template<typename... Args>
    T& emplace_back(Args&&... args)
    {
        if (m_Size == capacity())
        {
            // The arguments may refer into this array: build the element before growing.
            T tmp(std::forward<Args>(args)...);
            grow_for_one();
            ::new (static_cast<void*>(m_Data + m_Size)) T(std::move(tmp));
        }
        else
            ::new (static_cast<void*>(m_Data + m_Size)) T(std::forward<Args>(args)...);
        return m_Data[m_Size++];
    }

    void pop_back()
    {
        --m_Size;
        m_Data[m_Size].~T();
    }

    template<typename InputIt>
    void assign(InputIt first, InputIt last)
    {
        if constexpr (std::is_pointer_v<InputIt>)
        {
            // A range of this array's own elements would be destroyed by the clear below.
            if (points_into_self(first))
            {
                dynamic_array copy(m_Label);
                copy.assign(first, last);
                swap(copy);
                return;
            }
        }
        const size_t count = static_cast<size_t>(std::distance(first, last));
        clear();
        reserve(count);
        T* out = m_Data;
        for (; first != last; ++first, ++out)
            ::new (static_cast<void*>(out)) T(*first);
        m_Size = count;
    }

    void assign(size_t count, const T& value)
    {
        T copy(value);
        clear();
        reserve(count);
        construct_fill(m_Data, count, copy);
        m_Size = count;
    }

    iterator insert(const_iterator pos, const T& value) { return insert(pos, size_t(1), value); }

    iterator insert(const_iterator pos, size_t count, const T& value)
    {
        T copy(value);
        const size_t index = static_cast<size_t>(pos - m_Data);
        T* gap = open_gap(index, count);
        construct_fill(gap, count, copy);
        return gap;
    }

    template<typename InputIt, typename = decltype(*std::declval<InputIt&>(), ++std::declval<InputIt&>())>
    iterator insert(const_iterator pos, InputIt first, InputIt last)
    {
        if constexpr (std::is_pointer_v<InputIt>)
        {
            // The source range may lie inside this array, which the insertion moves: copy it out.
            if (points_into_self(first))
            {
                const size_t index = static_cast<size_t>(pos - m_Data);
                dynamic_array copy(m_Label);
                copy.assign(first, last);
                return insert(m_Data + index, copy.begin(), copy.end());
            }
        }
        const size_t index = static_cast<size_t>(pos - m_Data);
        const size_t count = static_cast<size_t>(std::distance(first, last));
        T* gap = open_gap(index, count);
        for (size_t i = 0; i < count; ++i, ++first)
            ::new (static_cast<void*>(gap + i)) T(*first);
        return gap;
    }

    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }

    // Keeps the order of the remaining elements.
    iterator erase(const_iterator first, const_iterator last)
    {
        T* f = m_Data + (first - m_Data);
        T* l = m_Data + (last - m_Data);
        if (f == l)
            return f;
        T* e = end();
        if constexpr (std::is_trivially_copyable_v<T>)
            std::memmove(static_cast<void*>(f), l, static_cast<size_t>(e - l) * sizeof(T));
        else
        {
            T* out = f;
            for (T* in = l; in != e; ++in, ++out)
                *out = std::move(*in);
            destroy_range(out, e);
        }
        m_Size -= static_cast<size_t>(l - f);
        return f;
    }

    // Order is not kept: the last element takes the erased one's place.
    iterator erase_swap_back(const_iterator pos)
    {
        T* p = m_Data + (pos - m_Data);
        T* lastElement = m_Data + m_Size - 1;
        if (p != lastElement)
            *p = std::move(*lastElement);
        pop_back();
        return p;
    }

private:
    bool points_into_self(const T* p) const
    {
        const uintptr_t offset = reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(m_Data);
        return m_Size != 0 && offset < m_Size * sizeof(T);
    }

    size_t grown_capacity(size_t n, bool doubleOnGrowth) const
    {
        const size_t doubled = capacity() * 2;
        return doubleOnGrowth && doubled > n ? doubled : n;
    }

    void grow_for_one()
    {
        if (m_Size < capacity())
            return;
        const size_t cap = capacity();
        reserve(cap == 0 ? 1 : cap * 2);
    }

    // Moves [index, size) up by count, growing as needed; returns the uninitialised gap.
    T* open_gap(size_t index, size_t count)
    {
        if (count == 0)
            return m_Data + index;
        const size_t newSize = m_Size + count;
        if (newSize > capacity())
        {
            const size_t doubled = capacity() * 2;
            reserve(doubled > newSize ? doubled : newSize);
        }
        T* gap = m_Data + index;
        const size_t tail = m_Size - index;
        if constexpr (std::is_trivially_copyable_v<T>)
            std::memmove(static_cast<void*>(gap + count), gap, tail * sizeof(T));
        else
        {
            for (size_t i = tail; i > 0; --i)
            {
                ::new (static_cast<void*>(gap + count + i - 1)) T(std::move(gap[i - 1]));
                gap[i - 1].~T();
            }
        }
        m_Size = newSize;
        return gap;
    }

    static void construct_fill(T* out, size_t count, const T& value)
    {
        for (size_t i = 0; i < count; ++i)
            ::new (static_cast<void*>(out + i)) T(value);
    }

    static void destroy_range(T* first, T* last)
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
            for (; first != last; ++first)
                first->~T();
    }

    static size_t bytes_for(size_t n)
    {
        if (n > (kCapacityMask / sizeof(T)))
            DynamicArrayAllocationFailed(kCapacityMask);
        return n * sizeof(T);
    }

    // Storage for exactly n elements; n >= size. Outside memory is copied, never touched.
    void reallocate(size_t n)
    {
        if (n == 0)
        {
            deallocate();
            m_Data = nullptr;
            m_Capacity = 0;
            return;
        }
        const size_t bytes = bytes_for(n);
        T* newData = nullptr;
        if constexpr (std::is_trivially_copyable_v<T> && alignment <= kDefaultMemoryAlignment)
        {
            if (owns_data() && m_Data != nullptr)
            {
                newData = static_cast<T*>(ORVANE_REALLOC_ALIGNED(m_Label, m_Data, bytes, alignment));
                if (newData == nullptr)
                    DynamicArrayAllocationFailed(bytes);
                m_Data = newData;
                m_Capacity = n;
                return;
            }
        }
        newData = static_cast<T*>(ORVANE_MALLOC_ALIGNED(m_Label, bytes, alignment));
        if (newData == nullptr)
            DynamicArrayAllocationFailed(bytes);
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            if (m_Size != 0)
                std::memcpy(static_cast<void*>(newData), m_Data, m_Size * sizeof(T));
        }
        else
        {
            if (owns_data())
            {
                for (size_t i = 0; i < m_Size; ++i)
                    ::new (static_cast<void*>(newData + i)) T(std::move(m_Data[i]));
                destroy_range(m_Data, m_Data + m_Size);
            }
            else
            {
                for (size_t i = 0; i < m_Size; ++i)
                    ::new (static_cast<void*>(newData + i)) T(m_Data[i]);
            }
        }
        if (owns_data() && m_Data != nullptr)
            ORVANE_FREE(m_Label, m_Data);
        m_Data = newData;
        m_Capacity = n;
    }

    // Destroys the elements of owned storage and frees it. Outside memory is not touched.
    void deallocate()
    {
        if (!owns_data() || m_Data == nullptr)
            return;
        destroy_range(m_Data, m_Data + m_Size);
        ORVANE_FREE(m_Label, m_Data);
    }

    T* m_Data = nullptr;
    MemLabelIdentifier m_Label = kMemDynamicArray;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
};

template<typename T, size_t Align>
inline void swap(dynamic_array<T, Align>& a, dynamic_array<T, Align>& b) noexcept
{
    a.swap(b);
}

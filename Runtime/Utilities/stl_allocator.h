#pragma once
// stl_allocator: a standard-library allocator that allocates under a fixed memory label,
// so standard containers are accounted like the rest of the engine's memory. Standard
// containers cannot handle a null result: a failed allocation ends in std::bad_alloc.
#include "Runtime/Allocator/MemoryMacros.h"

#include <cstddef>
#include <new>

void* StlAllocatorAllocate(size_t bytes, size_t alignment, MemLabelIdentifier label);

template<typename T, MemLabelIdentifier Label = kMemSTL, size_t Align = alignof(T)>
class stl_allocator
{
public:
    using value_type = T;
    using size_type = size_t;
    using difference_type = ptrdiff_t;

    template<typename U>
    struct rebind
    {
        using other = stl_allocator<U, Label, (Align > alignof(U) ? Align : alignof(U))>;
    };

    stl_allocator() noexcept = default;
    template<typename U, size_t A>
    stl_allocator(const stl_allocator<U, Label, A>&) noexcept
    {
    }

    T* allocate(size_t count)
    {
        if (count > size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(StlAllocatorAllocate(count * sizeof(T), Align, Label));
    }
    void deallocate(T* p, size_t) noexcept { ORVANE_FREE(Label, p); }

    template<typename U, size_t A>
    bool operator==(const stl_allocator<U, Label, A>&) const noexcept
    {
        return true;
    }
    template<typename U, size_t A>
    bool operator!=(const stl_allocator<U, Label, A>&) const noexcept
    {
        return false;
    }
};

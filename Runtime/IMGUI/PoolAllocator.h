#pragma once
// A standard allocator whose single-object allocations come from the process-wide pool of
// blocks of exactly that object's size ("mempoolalloc"), so a list's nodes cost no heap call
// once the pool has grown. Larger requests (never made by node containers) use the heap.
#include "Runtime/Allocator/MemoryPool.h"

#include <cstddef>
#include <new>

template<class T>
struct PoolAllocator
{
    using value_type = T;

    PoolAllocator() = default;
    template<class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t count)
    {
        if (count == 1)
        {
            void* block = memory_pool_impl<sizeof(T)>::get_pool().Allocate();
            if (block == nullptr)
                throw std::bad_alloc();
            return static_cast<T*>(block);
        }
        return static_cast<T*>(::operator new(count * sizeof(T)));
    }
    void deallocate(T* pointer, size_t count) noexcept
    {
        if (count == 1)
            memory_pool_impl<sizeof(T)>::get_pool().Deallocate(pointer);
        else
            ::operator delete(pointer);
    }

    template<class U>
    bool operator==(const PoolAllocator<U>&) const noexcept
    {
        return true;
    }
};

#pragma once
// A growable array of records whose free slots are chained through the record's own next field.
// Growth moves the records (pointers into it last until the next alloc); indices stay valid.
#include "Runtime/AI/Internal/NavMesh/NavMeshAlloc.h"

#include <climits>
#include <cstddef>
#include <new>

template<class T>
struct dtFreeList
{
    int freeHead = -1;
    unsigned capacity = 0;
    T* items = nullptr;

    // maxCapacity: the most slots a reference can name.
    int alloc(unsigned maxCapacity = INT_MAX)
    {
        if (freeHead == -1)
        {
            unsigned wanted = capacity == 0 ? 4u : capacity * 2u;
            if (capacity > maxCapacity / 2u)
                wanted = maxCapacity;
            grow(wanted);
        }
        if (freeHead == -1)
            return -1;
        int slot = freeHead;
        freeHead = items[slot].next;
        items[slot].next = 0;
        return slot;
    }

    bool grow(unsigned n)
    {
        if (capacity >= n)
            return true;
        if (static_cast<size_t>(n) > static_cast<size_t>(INT_MAX) / sizeof(T))
            return false;
        void* memory = dtReallocBytes(items, static_cast<size_t>(n) * sizeof(T));
        if (memory == nullptr)
            return false;
        items = static_cast<T*>(memory);
        for (unsigned i = capacity; i < n; ++i)
        {
            new (&items[i]) T{};
            items[i].next = i + 1 < n ? static_cast<int>(i + 1) : -1;
        }
        freeHead = static_cast<int>(capacity);
        capacity = n;
        return true;
    }

    void release(int slot)
    {
        items[slot].next = freeHead;
        freeHead = slot;
    }

    void destroy()
    {
        dtFree(items);
        items = nullptr;
        capacity = 0;
        freeHead = -1;
    }
};

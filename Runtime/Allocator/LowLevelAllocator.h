#pragma once
// The thin system-heap layer the allocators take their own backing memory from.
#include <cstddef>

struct LowLevelAllocator
{
    static void* Malloc(size_t size);
    static void* Realloc(void* ptr, size_t size, size_t oldSize);
    static void Free(void* ptr, size_t size);
};

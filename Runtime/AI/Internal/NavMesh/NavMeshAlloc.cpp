/*
 * Forwards each request to one of five process-wide hook pointers; while a hook is unset, an
 * allocation gives null and a free does nothing.
 */
#include "Runtime/AI/Internal/NavMesh/NavMeshAlloc.h"

#include <climits>

namespace
{
dtAllocHook s_Alloc = nullptr;
dtFreeHook s_Free = nullptr;
dtAllocHook s_AllocTemp = nullptr;
dtFreeHook s_FreeTemp = nullptr;
dtReallocHook s_Realloc = nullptr;
} // namespace

// Replaces all five together and takes no lock. A block made by an earlier hook would go to the
// new free hook.
void dtAllocSetCustom(dtAllocHook alloc, dtFreeHook free, dtAllocHook allocTemp, dtFreeHook freeTemp,
                      dtReallocHook realloc)
{
    s_Alloc = alloc;
    s_Free = free;
    s_AllocTemp = allocTemp;
    s_FreeTemp = freeTemp;
    s_Realloc = realloc;
}

void* dtAlloc(int size)
{
    return s_Alloc != nullptr ? s_Alloc(size) : nullptr;
}

void dtFree(void* memory)
{
    if (s_Free != nullptr)
        s_Free(memory);
}

void* dtAllocTemp(int size)
{
    return s_AllocTemp != nullptr ? s_AllocTemp(size) : nullptr;
}

void dtFreeTemp(void* memory)
{
    if (s_FreeTemp != nullptr)
        s_FreeTemp(memory);
}

void* dtRealloc(void* memory, int size)
{
    return s_Realloc != nullptr ? s_Realloc(memory, size) : nullptr;
}

void* dtAllocBytes(size_t size)
{
    // Tested before the cast, which could turn 2^32 + 16 into 16.
    if (size > static_cast<size_t>(INT_MAX))
        return nullptr;
    return dtAlloc(static_cast<int>(size));
}

void* dtReallocBytes(void* memory, size_t size)
{
    // A refusal leaves the old block untouched and still the caller's.
    if (size > static_cast<size_t>(INT_MAX))
        return nullptr;
    return dtRealloc(memory, static_cast<int>(size));
}

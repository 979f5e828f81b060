#pragma once
// The navigation allocation hooks over the engine's allocators, 16-byte aligned: blocks under the
// AI label, temporaries from the calling thread's temporary allocator. For tests and fuzz targets;
// the navigation manager installs its own.
#include "Runtime/AI/Internal/NavMesh/NavMeshAlloc.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace NavMeshTestAlloc
{
inline void* Alloc(int size)
{
    return malloc_internal(static_cast<size_t>(size), 16, kMemAI, kAllocateOptionReturnNullIfOutOfMemory, __FILE__,
                           __LINE__);
}
inline void Free(void* memory)
{
    free_alloc_internal(memory, kMemAI);
}
inline void* AllocTemp(int size)
{
    return malloc_internal(static_cast<size_t>(size), 16, kMemTempAlloc, kAllocateOptionReturnNullIfOutOfMemory,
                           __FILE__, __LINE__);
}
inline void FreeTemp(void* memory)
{
    free_alloc_internal(memory, kMemTempAlloc);
}
inline void* Realloc(void* memory, int size)
{
    return realloc_internal(memory, static_cast<size_t>(size), 16, kMemAI, kAllocateOptionReturnNullIfOutOfMemory,
                            __FILE__, __LINE__);
}

inline void Install()
{
    dtAllocSetCustom(Alloc, Free, AllocTemp, FreeTemp, Realloc);
}
inline void Uninstall()
{
    dtAllocSetCustom(nullptr, nullptr, nullptr, nullptr, nullptr);
}
} // namespace NavMeshTestAlloc

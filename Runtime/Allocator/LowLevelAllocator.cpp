/*
 * Forwards to the static functions of MemoryManager, so allocators built on this type reach the
 * system heap without a manager instance.
 */
#include "Runtime/Allocator/LowLevelAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"

void* LowLevelAllocator::Malloc(size_t size)
{
    return MemoryManager::LowLevelAllocate(size);
}

void* LowLevelAllocator::Realloc(void* ptr, size_t size, size_t oldSize)
{
    return MemoryManager::LowLevelReallocate(ptr, size, oldSize);
}

void LowLevelAllocator::Free(void* ptr, size_t size)
{
    MemoryManager::LowLevelFree(ptr, size);
}

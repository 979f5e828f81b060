// The engine's labelled allocation entry points: thin fronts of the process's manager.
#include "Runtime/Allocator/MemoryMacros.h"

#include "Runtime/Allocator/MemoryManager.h"

void* malloc_internal(size_t size, size_t align, MemLabelIdentifier label, int options, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, align, label, options, file, line);
}

// The block may move, so callers must go on with the returned pointer.
void* realloc_internal(void* ptr, size_t size, size_t align, MemLabelIdentifier label, int options, const char* file,
                       int line)
{
    return GetMemoryManager().Reallocate(ptr, size, align, label, options, file, line);
}

void free_alloc_internal(void* ptr, MemLabelIdentifier label)
{
    GetMemoryManager().Deallocate(ptr, label);
}

// Being noexcept, it may return null; the new expression then skips the constructor and yields
// null.
void* operator new(size_t size, MemLabelIdentifier label, size_t align, const char* file, int line) noexcept
{
    return GetMemoryManager().Allocate(size, align, label, 0, file, line);
}

// Counterpart of the labelled new above, which the language calls when a constructor throws. A
// plain delete expression doesn't come here.
void operator delete(void* ptr, MemLabelIdentifier label, size_t, const char*, int) noexcept
{
    GetMemoryManager().Deallocate(ptr, label);
}

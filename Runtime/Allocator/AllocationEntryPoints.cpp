// Interim entry points over the system heap; the memory manager takes them over.
#include "Runtime/Allocator/MemoryMacros.h"

#include <cstdlib>
#include <cstring>

namespace
{
size_t EffectiveAlignment(size_t align)
{
    return ((align - 1) | (kDefaultMemoryAlignment - 1)) + 1;
}
}

void* malloc_internal(size_t size, size_t align, MemLabelIdentifier, int, const char*, int)
{
    void* p = nullptr;
    if (posix_memalign(&p, EffectiveAlignment(align), size == 0 ? 1 : size) != 0)
        return nullptr;
    return p;
}

void* realloc_internal(void* ptr, size_t size, size_t align, MemLabelIdentifier label, int options, const char* file,
                       int line)
{
    if (ptr == nullptr)
        return malloc_internal(size, align, label, options, file, line);
    if (size == 0)
    {
        free(ptr);
        return nullptr;
    }
    return realloc(ptr, size);
}

void free_alloc_internal(void* ptr, MemLabelIdentifier)
{
    free(ptr);
}

void* operator new(size_t size, MemLabelIdentifier label, size_t align, const char* file, int line) noexcept
{
    return malloc_internal(size, align, label, 0, file, line);
}

void operator delete(void* ptr, MemLabelIdentifier label, size_t, const char*, int) noexcept
{
    free_alloc_internal(ptr, label);
}

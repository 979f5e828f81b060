#pragma once
// The engine's allocation entry points. Every engine allocation goes through these with a
// memory label; a failed request returns null after the out-of-memory report (or silently
// with kAllocateOptionReturnNullIfOutOfMemory). Every block is aligned to at least 16 bytes.
#include "Runtime/Allocator/MemoryLabels.h"

#include <cstddef>
#include <new>

enum AllocateOptions : int
{
    kAllocateOptionNone = 0,
    // Fail quietly: no out-of-memory report, and a size overflow is a warning, not an error.
    kAllocateOptionReturnNullIfOutOfMemory = 1,
};

enum : size_t
{
    kDefaultMemoryAlignment = 16
};

void* malloc_internal(size_t size, size_t align, MemLabelIdentifier label, int options, const char* file, int line);
void* realloc_internal(void* ptr, size_t size, size_t align, MemLabelIdentifier label, int options, const char* file,
                       int line);
void free_alloc_internal(void* ptr, MemLabelIdentifier label);

// Placement form that allocates under a label; paired with the matching operator delete
// (called by the compiler only when the constructor throws).
// noexcept: a failed allocation yields null and the new-expression then skips the constructor.
void* operator new(size_t size, MemLabelIdentifier label, size_t align, const char* file, int line) noexcept;
void operator delete(void* ptr, MemLabelIdentifier label, size_t align, const char* file, int line) noexcept;

#define ORVANE_MALLOC(label, size) malloc_internal((size), kDefaultMemoryAlignment, (label), 0, __FILE__, __LINE__)
#define ORVANE_MALLOC_ALIGNED(label, size, align) malloc_internal((size), (align), (label), 0, __FILE__, __LINE__)
#define ORVANE_MALLOC_NULL(label, size)                                                                                \
    malloc_internal((size), kDefaultMemoryAlignment, (label), kAllocateOptionReturnNullIfOutOfMemory, __FILE__,        \
                    __LINE__)
#define ORVANE_REALLOC(label, ptr, size)                                                                               \
    realloc_internal((ptr), (size), kDefaultMemoryAlignment, (label), 0, __FILE__, __LINE__)
#define ORVANE_REALLOC_ALIGNED(label, ptr, size, align)                                                                \
    realloc_internal((ptr), (size), (align), (label), 0, __FILE__, __LINE__)
#define ORVANE_FREE(label, ptr) free_alloc_internal((ptr), (label))

// Objects under a label. ORVANE_DELETE runs the destructor and frees under the same label.
#define ORVANE_NEW(type, label) new ((label), alignof(type), __FILE__, __LINE__) type
#define ORVANE_NEW_ALIGNED(type, label, align) new ((label), (align), __FILE__, __LINE__) type

template<typename T>
inline void orvane_delete_internal(T* ptr, MemLabelIdentifier label)
{
    if (ptr == nullptr)
        return;
    ptr->~T();
    free_alloc_internal(const_cast<void*>(static_cast<const volatile void*>(ptr)), label);
}
#define ORVANE_DELETE(ptr, label)                                                                                      \
    do                                                                                                                 \
    {                                                                                                                  \
        orvane_delete_internal((ptr), (label));                                                                        \
        (ptr) = nullptr;                                                                                               \
    } while (0)

// The process-wide operator new and delete, routed through the memory manager under the
// NewDelete label. The throwing forms report and then throw std::bad_alloc (standard
// containers rely on never seeing null); the no-throw forms return null.
//
// Compiled only with ORVANE_REPLACE_GLOBAL_NEW: sanitizer builds keep their own operators.
#if defined(ORVANE_REPLACE_GLOBAL_NEW)

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <cstddef>
#include <new>

namespace
{
inline void* NewOrThrow(size_t size, size_t align, const char* file)
{
    if (size == 0)
        size = 4;
    void* ptr = GetMemoryManager().Allocate(size, align, kMemNewDelete, 0, file, 0);
    if (ptr == nullptr)
        throw std::bad_alloc();
    return ptr;
}

// Passes a failed allocation on as null, so nothing is thrown out of the noexcept operators that
// call it.
inline void* NewOrNull(size_t size, size_t align, const char* file) noexcept
{
    return GetMemoryManager().Allocate(size, align, kMemNewDelete, 0, file, 0);
}

// Every delete operator below ends here, so blocks from all the new forms are released by pointer
// and label alone. Null is passed on without a check.
inline void Delete(void* ptr) noexcept
{
    GetMemoryManager().Deallocate(ptr, kMemNewDelete);
}
} // namespace

void* operator new(size_t size)
{
    return NewOrThrow(size, kDefaultMemoryAlignment, "Overloaded New");
}

void* operator new[](size_t size)
{
    return NewOrThrow(size, kDefaultMemoryAlignment, "Overloaded New[]");
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return NewOrNull(size, kDefaultMemoryAlignment, "Overloaded New");
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return NewOrNull(size, kDefaultMemoryAlignment, "Overloaded New[]");
}

// The compiler picks the align_val_t forms for over-aligned types: a type declared alignas(64)
// arrives with 64 in place of the default alignment.
void* operator new(size_t size, std::align_val_t align)
{
    return NewOrThrow(size, static_cast<size_t>(align), "Overloaded New");
}

void* operator new[](size_t size, std::align_val_t align)
{
    return NewOrThrow(size, static_cast<size_t>(align), "Overloaded New[]");
}

void* operator new(size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return NewOrNull(size, static_cast<size_t>(align), "Overloaded New");
}

void* operator new[](size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return NewOrNull(size, static_cast<size_t>(align), "Overloaded New[]");
}

void operator delete(void* ptr) noexcept
{
    Delete(ptr);
}

void operator delete[](void* ptr) noexcept
{
    Delete(ptr);
}

// The size the compiler supplies is ignored.
void operator delete(void* ptr, size_t) noexcept
{
    Delete(ptr);
}

void operator delete[](void* ptr, size_t) noexcept
{
    Delete(ptr);
}

// A nothrow new expression calls this form when the constructor throws after memory was obtained;
// ordinary delete expressions do not use it.
void operator delete(void* ptr, const std::nothrow_t&) noexcept
{
    Delete(ptr);
}

void operator delete[](void* ptr, const std::nothrow_t&) noexcept
{
    Delete(ptr);
}

// The alignment is not needed for release, so aligned blocks take the same path as others.
void operator delete(void* ptr, std::align_val_t) noexcept
{
    Delete(ptr);
}

void operator delete[](void* ptr, std::align_val_t) noexcept
{
    Delete(ptr);
}

void operator delete(void* ptr, size_t, std::align_val_t) noexcept
{
    Delete(ptr);
}

void operator delete[](void* ptr, size_t, std::align_val_t) noexcept
{
    Delete(ptr);
}

void operator delete(void* ptr, std::align_val_t, const std::nothrow_t&) noexcept
{
    Delete(ptr);
}

void operator delete[](void* ptr, std::align_val_t, const std::nothrow_t&) noexcept
{
    Delete(ptr);
}

#endif

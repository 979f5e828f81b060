#pragma once
// Allocators that carve blocks out of larger regions hand out memory the address sanitizer
// has never seen allocated or freed, so it would report neither a use after free nor an
// overrun into a neighbouring block. They mark what they hand out and take back instead.
// Outside sanitizer builds the marks cost nothing.
#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANE_ADDRESS_SANITIZER 1
#endif
#endif
#if !defined(ORVANE_ADDRESS_SANITIZER) && defined(__SANITIZE_ADDRESS__)
#define ORVANE_ADDRESS_SANITIZER 1
#endif

#if defined(ORVANE_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>

// Bytes nobody may touch until they are handed out again.
inline void PoisonMemoryRegion(const void* begin, size_t size)
{
    ASAN_POISON_MEMORY_REGION(begin, size);
}
// Bytes handed out to a caller.
inline void UnpoisonMemoryRegion(const void* begin, size_t size)
{
    ASAN_UNPOISON_MEMORY_REGION(begin, size);
}
// Whether the byte is marked unusable (tests of the marks).
inline bool IsMemoryPoisoned(const void* byte)
{
    return __asan_address_is_poisoned(byte) != 0;
}
constexpr bool kAddressSanitizerMarks = true;
#else
inline void PoisonMemoryRegion(const void*, size_t) {}
inline void UnpoisonMemoryRegion(const void*, size_t) {}
inline bool IsMemoryPoisoned(const void*)
{
    return false;
}
constexpr bool kAddressSanitizerMarks = false;
#endif

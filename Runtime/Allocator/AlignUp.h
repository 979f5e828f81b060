#pragma once
#include <cstddef>

// Rounds `x` up to a multiple of `align`, which must be a power of two.
constexpr size_t AlignUp(size_t x, size_t align)
{
    return (x + (align - 1)) & ~(align - 1);
}

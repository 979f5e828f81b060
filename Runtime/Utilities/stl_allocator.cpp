/*
 * Serves stl_allocator::allocate, which has already ruled out overflow in the byte count.
 */
#include "Runtime/Utilities/stl_allocator.h"

void* StlAllocatorAllocate(size_t bytes, size_t alignment, MemLabelIdentifier label)
{
    void* p = ORVANE_MALLOC_ALIGNED(label, bytes, alignment);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

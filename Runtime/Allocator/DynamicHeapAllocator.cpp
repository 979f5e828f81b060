/*
 * Instantiates the heap's members here for LowLevelAllocator, once.
 */
#include "Runtime/Allocator/DynamicHeapAllocatorImpl.h"

#include "Runtime/Allocator/LowLevelAllocator.h"

template class DynamicHeapAllocator<LowLevelAllocator>;

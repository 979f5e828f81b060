#include "Runtime/Allocator/OrvaneDefaultAllocatorImpl.h"

#include "Runtime/Allocator/LowLevelAllocator.h"

template class OrvaneDefaultAllocator<LowLevelAllocator>;

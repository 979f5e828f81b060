/*
 * Carves allocations off the end of the last block in a list and appends a new block when a
 * request does not fit. add_block takes memory from the labelled malloc, allocate moves the
 * block's end past each result, and purge hands the blocks back. Nothing is recorded per
 * allocation, so a purge ends the life of every pointer given out before it.
 */
#include "Runtime/Allocator/LinearAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <cstdint>

namespace
{
// Needs a power-of-two alignment, because the mask rounds the address up: 0x1009 at 16 becomes
// 0x1010, a gap of 7.
size_t GapToAlignment(const char* p, size_t alignment)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    return static_cast<size_t>(((address + alignment - 1) & ~(uintptr_t(alignment) - 1)) - address);
}
} // namespace

LinearAllocatorBase::LinearAllocatorBase(size_t blockSize, MemLabelIdentifier label)
    : m_BlockSize(blockSize), m_Label(label)
{
}

LinearAllocatorBase::~LinearAllocatorBase()
{
    purge(true);
}

bool LinearAllocatorBase::add_block(size_t size)
{
    return add_block(size, kDefaultMemoryAlignment);
}

// A block for an alignment above 16 is itself aligned that much, so its first byte serves
// the request and the block never has to be larger than the request.
bool LinearAllocatorBase::add_block(size_t size, size_t alignment)
{
    const size_t bytes = size > m_BlockSize ? size : m_BlockSize;
    const size_t blockAlignment = alignment > kDefaultMemoryAlignment ? alignment : kDefaultMemoryAlignment;
    char* memory = static_cast<char*>(ORVANE_MALLOC_ALIGNED(m_Label, bytes, blockAlignment));
    if (memory == nullptr)
        return false;
    m_Blocks.push_back(Block{memory, memory, bytes, m_Label});
    return true;
}

void LinearAllocatorBase::purge(bool releaseAll)
{
    if (m_Blocks.empty())
        return;
    auto it = m_Blocks.begin();
    if (!releaseAll)
    {
        it->end = it->start;
        ++it;
    }
    while (it != m_Blocks.end())
    {
        ORVANE_FREE(it->label, it->start);
        it = m_Blocks.erase(it);
    }
}

void* ForwardLinearAllocator::allocate(size_t size, size_t alignment)
{
    if (alignment == 0)
        alignment = 1;
    if (m_Blocks.empty() && !add_block(size, alignment))
        return nullptr;
    Block* block = &m_Blocks.back();
    size_t gap = GapToAlignment(block->end, alignment);
    // Two comparisons, because Free() - gap is unsigned and would wrap if the gap alone exceeded
    // the space left.
    if (block->Free() < gap || block->Free() - gap < size)
    {
        if (!add_block(size, alignment))
            return nullptr;
        block = &m_Blocks.back();
        gap = GapToAlignment(block->end, alignment);
    }
    char* result = block->end + gap;
    block->end = result + size;
    return result;
}

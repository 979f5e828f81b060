#pragma once
// Linear (bump) allocation from a list of blocks. ForwardLinearAllocator hands out memory
// from its last block only and never takes single allocations back: purge releases
// everything at once (keeping the first block for reuse, or all). One owner, no lock.
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/stl_allocator.h"

#include <cstddef>
#include <list>

class LinearAllocatorBase
{
public:
    struct Block
    {
        char* start;
        char* end; // next free byte
        size_t size;
        MemLabelIdentifier label;

        size_t Used() const { return static_cast<size_t>(end - start); }
        size_t Free() const { return size - Used(); }
    };
    // The list's nodes are accounted under PoolAlloc with 16-byte alignment.
    using BlockList = std::list<Block, stl_allocator<Block, kMemPoolAlloc, 16>>;

    LinearAllocatorBase(size_t blockSize, MemLabelIdentifier label);
    ~LinearAllocatorBase();
    LinearAllocatorBase(const LinearAllocatorBase&) = delete;
    LinearAllocatorBase& operator=(const LinearAllocatorBase&) = delete;

    // Appends a block of max(block size, size) bytes, 16-byte aligned; false when the
    // memory manager has none.
    bool add_block(size_t size);

    // releaseAll: frees every block. Otherwise keeps the first block, emptied.
    void purge(bool releaseAll = false);

    const BlockList& GetBlocks() const { return m_Blocks; }
    size_t GetBlockSize() const { return m_BlockSize; }
    MemLabelIdentifier GetMemoryLabel() const { return m_Label; }

protected:
    bool add_block(size_t size, size_t alignment);

    BlockList m_Blocks;
    size_t m_BlockSize;
    MemLabelIdentifier m_Label;
};

class ForwardLinearAllocator : public LinearAllocatorBase
{
public:
    ForwardLinearAllocator(size_t blockSize, MemLabelIdentifier label) : LinearAllocatorBase(blockSize, label) {}

    // size bytes at the given alignment (a power of two); null only when a needed block
    // could not be allocated.
    void* allocate(size_t size, size_t alignment);
};

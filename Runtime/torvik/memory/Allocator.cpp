/*
 * Provides a labelled pass-through to the engine heap and an allocator that cuts pieces from a
 * chain of blocks. Pieces come from the newest block by advancing a cursor and are not freed
 * singly; Reset releases all blocks together. Blocks come from m_BlockSource or, when it is null,
 * from the heap, so it must not change while blocks exist.
 */
#include "Runtime/torvik/memory/Allocator.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <algorithm>

namespace torvik
{
namespace memory
{
void* TorvikAllocator::Allocate(uint32_t size, uint32_t alignment)
{
    return malloc_internal(size, alignment, m_Label, kAllocateOptionNone, __FILE__, __LINE__);
}

void TorvikAllocator::Deallocate(void* pointer)
{
    if (pointer != nullptr)
        free_alloc_internal(pointer, m_Label);
}

namespace
{
char* AlignUp(char* p, uintptr_t alignment)
{
    // Needs a power-of-two alignment: address 35 with alignment 16 adds 13 and gives 48.
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    return p + ((0 - a) & (alignment - 1));
}

// The fit test counts alignment - 1 bytes of padding even where the cursor is aligned.
bool Fits(const char* cursor, const char* data, uint64_t capacity, uint32_t size, uint32_t alignment)
{
    return uint64_t(reinterpret_cast<uintptr_t>(cursor)) + size + alignment - 1 <=
           uint64_t(reinterpret_cast<uintptr_t>(data)) + capacity;
}
} // namespace

ChainedAllocator::Block* ChainedAllocator::NewBlock(uint64_t capacity)
{
    const uint64_t bytes = BlockAllocationSize(capacity);
    void* memory = nullptr;
    // The block source takes 32-bit sizes, so a larger request leaves memory null and fails.
    if (m_BlockSource == nullptr)
        memory = malloc_internal(size_t(bytes), 16, kMemAnimation, kAllocateOptionNone, __FILE__, __LINE__);
    else if (bytes <= UINT32_MAX)
        memory = m_BlockSource->Allocate(uint32_t(bytes), 16);
    if (memory == nullptr)
        return nullptr;
    Block* block = static_cast<Block*>(memory);
    block->next = nullptr;
    block->data = AlignUp(static_cast<char*>(memory) + sizeof(Block), 16);
    block->capacity = capacity;
    return block;
}

void ChainedAllocator::FreeBlock(Block* block)
{
    if (m_BlockSource == nullptr)
        free_alloc_internal(block, kMemAnimation);
    else
        m_BlockSource->Deallocate(block);
}

// Whatever is left in the previous block stays unused until Reset.
void ChainedAllocator::Append(Block* block)
{
    if (m_CurrentBlock == nullptr)
        m_FirstBlock = block;
    else
        m_CurrentBlock->next = block;
    m_CurrentBlock = block;
    m_Cursor = block->data;
}

void ChainedAllocator::Init()
{
    if (m_FirstBlock != nullptr)
        return;
    if (Block* block = NewBlock(m_DefaultBlockSize))
        Append(block);
}

void* ChainedAllocator::Allocate(uint32_t size, uint32_t alignment)
{
    Init();
    if (m_FirstBlock == nullptr)
        return nullptr;
    if (!Fits(m_Cursor, m_CurrentBlock->data, m_CurrentBlock->capacity, size, alignment))
    {
        // Adding alignment - 1 makes the request pass Fits in the new block. On failure the chain
        // and cursor stay as they were.
        Block* block = NewBlock(std::max<uint64_t>(m_DefaultBlockSize, uint64_t(size) + alignment - 1));
        if (block == nullptr)
            return nullptr;
        Append(block);
    }
    char* result = AlignUp(m_Cursor, alignment);
    m_Cursor = result + size;
    return result;
}

void ChainedAllocator::Reserve(uint32_t length)
{
    if (length == 0)
        return;
    // A first block gets exactly length; later ones get at least the default size, even if the
    // current block has room.
    const uint64_t capacity = m_FirstBlock == nullptr ? length : std::max(m_DefaultBlockSize, length);
    if (Block* block = NewBlock(capacity))
        Append(block);
}

void ChainedAllocator::Reset()
{
    for (Block* block = m_FirstBlock; block != nullptr;)
    {
        // Read before freeing, as the link lies inside the block's own memory.
        Block* next = block->next;
        FreeBlock(block);
        block = next;
    }
    m_FirstBlock = m_CurrentBlock = nullptr;
    m_Cursor = nullptr;
}
} // namespace memory
} // namespace torvik

#pragma once
// The allocators of the animation runtime: every relocatable record is made through one passed
// by reference. TorvikAllocator hands out and frees single records under one memory label;
// ChainedAllocator carves records out of chained blocks and frees them all at once (the
// loaded constant blobs of clips, avatars and controllers).
#include "Runtime/Allocator/MemoryLabels.h"

#include <cstdint>

namespace torvik
{
namespace memory
{
class Allocator
{
public:
    // A power-of-two alignment; null when no memory is left.
    virtual void* Allocate(uint32_t size, uint32_t alignment) = 0;
    virtual void Deallocate(void* pointer) = 0;
};

class TorvikAllocator final : public Allocator
{
public:
    explicit TorvikAllocator(MemLabelIdentifier label) : m_Label(label) {}
    void* Allocate(uint32_t size, uint32_t alignment) override;
    void Deallocate(void* pointer) override;

private:
    MemLabelIdentifier m_Label;
};

class ChainedAllocator final : public Allocator
{
public:
    // Blocks come from the memory manager under the label "Animation", or from blockSource
    // (a test's counting stand-in for the memory manager).
    explicit ChainedAllocator(uint32_t defaultBlockSize, Allocator* blockSource = nullptr)
        : m_DefaultBlockSize(defaultBlockSize), m_BlockSource(blockSource)
    {
    }
    ChainedAllocator(const ChainedAllocator&) = delete;
    ChainedAllocator& operator=(const ChainedAllocator&) = delete;
    ~ChainedAllocator() { Reset(); }

    // Makes the first block if there is none.
    void Init();
    void* Allocate(uint32_t size, uint32_t alignment) override;
    // Records are released only by Reset.
    void Deallocate(void*) override {}
    // Chains a fresh block that holds length bytes, so the next allocations totalling length
    // come from one block; the current block's free space is abandoned.
    void Reserve(uint32_t length);
    // Frees every block; what was handed out is invalid afterwards.
    void Reset();

    uint32_t GetDefaultBlockSize() const { return m_DefaultBlockSize; }
    bool IsEmpty() const { return m_FirstBlock == nullptr; }

    // Bytes a block of the given capacity takes from the memory manager: the header and the
    // room to bring the data to a multiple of 16.
    static constexpr uint64_t BlockAllocationSize(uint64_t capacity) { return capacity + kBlockOverhead; }

private:
    // Three 64-bit words at the start of every block.
    struct Block
    {
        Block* next;
        char* data; // the first 16-byte-aligned address at or after the header's end
        uint64_t capacity;
    };
    static constexpr uint64_t kBlockOverhead = sizeof(Block) + 15;

    Block* NewBlock(uint64_t capacity);
    void FreeBlock(Block* block);
    void Append(Block* block);

    Block* m_FirstBlock = nullptr;
    Block* m_CurrentBlock = nullptr;
    char* m_Cursor = nullptr;
    uint32_t m_DefaultBlockSize;
    Allocator* m_BlockSource;
};
} // namespace memory
} // namespace torvik

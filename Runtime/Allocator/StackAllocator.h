#pragma once
// A per-thread last-in-first-out block for temporaries. Allocation bumps a pointer; freeing
// the top pops it together with every freed allocation right below it. Requests that do not
// fit go to the fallback label's allocator; the overflow seen during a frame makes the block
// grow at the next frame maintenance. Only its own thread may touch it.
//
// Each in-block allocation has a 16-byte header right before it: the previous top, then the
// size shifted left by one with bit 0 set once the allocation is freed.
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryLabels.h"

#include <cstdint>

class MemoryManager;

class StackAllocator : public BaseAllocator
{
public:
    // manager: the manager whose fallback label serves overflow (null: the process's).
    StackAllocator(size_t blockSize, MemLabelIdentifier fallbackLabel, const char* name,
                   MemoryManager* manager = nullptr);
    ~StackAllocator() override;

    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* ptr, size_t size, size_t align) override;
    void Deallocate(void* ptr) override;
    // Always true: a pointer outside the block is handed to the fallback allocator.
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;
    void FrameMaintenance(bool cleanup) override;

    // Grows the block to cover the last overflow, once the stack is empty and the overflow
    // is back.
    void ManageSize();
    // Replaces the block; only valid while no in-block allocation is live.
    void SetBlockSize(size_t size);
    bool IsOverflowAllocation(const void* ptr) const;

    size_t GetBlockSize() const { return m_BlockSize; }
    bool IsEmpty() const { return m_LastAlloc == nullptr; }
    void* GetTop() const { return m_LastAlloc; }
    uint64_t GetOverflowBytes() const { return m_OverflowBytes; }
    uint64_t GetOverflowPeak() const { return m_OverflowPeak; }

    static constexpr size_t kHeaderSize = 2 * sizeof(size_t);

private:
    struct Header
    {
        void* prevTop;
        size_t sizeAndFreed;
    };

    static Header* HeaderOf(const void* ptr);
    bool InBlock(const void* ptr) const;
    char* FreePosition() const;
    BaseAllocator* FallbackAllocator() const;
    void FreeInBlock(void* ptr);

    char* m_Block = nullptr;
    size_t m_BlockSize = 0;
    MemLabelIdentifier m_FallbackLabel;
    void* m_LastAlloc = nullptr;
    uint64_t m_OverflowBytes = 0;
    uint64_t m_OverflowPeak = 0;
    MemoryManager* m_Manager;
};

#pragma once
// Job temporaries: allocations bump a shared block with two atomic adds and no lock; a
// block is reset and reused once its last allocation is freed. Requests too large for a
// block, or made while every block is in use and no more may be created, go to the
// TempOverflow label.
//
// Each allocation has a 16-byte header right before it: the requested size; a word with the
// distance from the raw start (bits 9-31), the overflow flag (bit 8) and the block index
// (bits 0-7); and a marker word whose low 28 bits read 0x0D06F00D while the allocation is
// live and 0x0DCDCDCD after it is freed.
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/PointerBitmap.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>
#include <cstdint>

class MemoryManager;

class ThreadsafeLinearAllocator : public BaseAllocator
{
public:
    // manager: where overflow allocations go (null: the process's).
    ThreadsafeLinearAllocator(size_t blockSize, int maxBlockCount, const char* name, MemoryManager* manager = nullptr);
    ~ThreadsafeLinearAllocator() override;

    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* ptr, size_t size, size_t align) override;
    // Foreign and already freed pointers are reported and ignored.
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;
    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    // With cleanup, reports allocations still live.
    void FrameMaintenance(bool cleanup) override;

    // Makes a block with no live allocation (or a new block) current; false when none can be had.
    bool SelectFreeBlock();

    int GetCurrentBlockIndex() const { return m_CurrentBlock.load(); }
    int GetBlockCount() const { return m_NumBlocks.load(); }
    int GetOverflowCount() const { return m_OverflowCount.load(); }
    size_t GetBlockSize() const { return m_BlockSize; }
    // Whether a live allocation's memory came from the TempOverflow label.
    static bool IsOverflowAllocation(const void* ptr);

    static constexpr size_t kHeaderSize = 16;
    static constexpr uint32_t kLiveMarker = 0x0D06F00D;
    static constexpr uint32_t kFreedMarker = 0x0DCDCDCD;

private:
    struct Block
    {
        char* memory;
        std::atomic<size_t> used;
        std::atomic<int> liveAllocations;
    };

    bool TryResetBlock(int index);

    Block* m_Blocks = nullptr;
    std::atomic<int> m_CurrentBlock{-1};
    std::atomic<int> m_NumBlocks{0};
    std::atomic<int> m_OverflowCount{0};
    size_t m_BlockSize;
    int m_MaxBlockCount;
    mutable Mutex m_Mutex;
    // Live overflow allocations by user pointer (under m_Mutex): their user pointer lies
    // inside a TempOverflow block, not at its start, so that label cannot recognise them.
    PointerBitmap m_OverflowAllocations;
    MemoryManager* m_Manager;
};

#pragma once
// MemoryPool: hands out blocks of one fixed size from large chunks (bubbles) and takes them
// back in constant time. A pool only grows; all its memory goes back at once, at
// DeallocateAll or destruction. A free block's first bytes hold the next free block, so
// blocks are at least one pointer wide (8 bytes here).
//
// A pool made with the thread-safe flag takes a lock around every operation; otherwise it
// is used from one thread (or under its owner's lock).
//
// Static pools (RegisterStaticMemoryPool) are owned by a process-wide list and destroyed at
// run-time clean-up; memory_pool_impl<N>::get_pool() is the shared pool of N-byte blocks.
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstddef>

class Mutex;

class MemoryPool
{
public:
    enum : size_t
    {
        kMinBlockSize = sizeof(void*),
        kBubbleGranularity = 4096,
    };

    MemoryPool(bool threadSafe, const char* name, int blockSize, int bubbleSize,
               MemLabelIdentifier label = kMemPoolAlloc, int alignment = 16);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    void* Allocate() { return Allocate(static_cast<size_t>(m_BlockSize)); }
    // One block, or null: a request larger than the block size is refused with an error, and
    // an exhausted system heap ends in an "out of memory!" error.
    void* Allocate(size_t size);
    // A null block is ignored; the block must come from this pool.
    void Deallocate(void* block);
    // Frees every bubble; blocks still in use become invalid.
    void DeallocateAll();

    int GetAllocatedBlockSize() const { return m_BlockSize; }
    int GetBubbleSize() const { return m_BubbleSize; }
    int GetBlocksPerBubble() const { return m_BlocksPerBubble; }
    size_t GetBubbleCount() const { return m_Bubbles.size(); }
    MemLabelIdentifier GetMemoryLabel() const { return m_Label; }
    bool IsThreadSafe() const { return m_Lock != nullptr; }

    // Walks the free list: every entry lies on a block boundary inside a bubble and no
    // entry repeats. Returns the number of free blocks, or -1 when the list is broken.
    long CheckConsistency() const;

    // The static pool list. Registering hands the pool (allocated with ORVANE_NEW under
    // kMemPoolAlloc) to the list; StaticDestroy deletes every registered pool.
    static void RegisterStaticMemoryPool(MemoryPool* pool);
    static void StaticInitialize();
    static void StaticDestroy();
    // Changes at every StaticDestroy, so holders of a static pool know to make a new one.
    static unsigned GetStaticPoolGeneration();

private:
    void AllocNewBubble();
    void* AllocateLocked(size_t size);
    static bool BlockIsInBubble(const char* block, const char* bubble, size_t bubbleBytes);

    int m_BlockSize;
    int m_BubbleSize;
    int m_BlocksPerBubble;
    dynamic_array<void*> m_Bubbles;
    void* m_HeadOfFreeList = nullptr;
    int m_Alignment;
    MemLabelIdentifier m_Label;
    Mutex* m_Lock = nullptr;
};

// The process-wide pool of N-byte blocks: "mempoolalloc", 0x8000-byte bubbles, label
// PoolAlloc, thread-safe (any module's blocks of the same size share it), created on first
// use and registered as a static pool.
struct SharedMemoryPoolSlot
{
    std::atomic<MemoryPool*> pool{nullptr};
    std::atomic<unsigned> generation{0};
};
MemoryPool& CreateSharedMemoryPool(size_t blockSize, SharedMemoryPoolSlot& slot);

template<size_t N>
struct memory_pool_impl
{
    static MemoryPool& get_pool()
    {
        MemoryPool* pool = s_Slot.pool.load(std::memory_order_acquire);
        if (pool != nullptr &&
            s_Slot.generation.load(std::memory_order_acquire) == MemoryPool::GetStaticPoolGeneration())
            return *pool;
        return CreateSharedMemoryPool(N, s_Slot);
    }

private:
    static inline SharedMemoryPoolSlot s_Slot;
};

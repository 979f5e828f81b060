#pragma once
// The allocator interface behind the memory manager. Every allocator keeps the same five
// statistics (live allocations, allocated, reserved, peak and book-keeping bytes); the
// manager sums them for its totals and the out-of-memory report.
//
// Statistics are relaxed atomics: each allocator changes them under its own lock (or on its
// own thread), but the totals are read from any thread without that lock.
#include <atomic>
#include <cstddef>

class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator();
    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    virtual void* Allocate(size_t size, size_t align) = 0;
    virtual void* Reallocate(void* ptr, size_t size, size_t align) = 0;
    virtual void Deallocate(void* ptr) = 0;
    // Frees ptr when this allocator owns it; false (and nothing done) otherwise.
    virtual bool TryDeallocate(void* ptr);
    virtual bool Contains(const void* ptr) const = 0;
    virtual size_t GetPtrSize(const void* ptr) const = 0;

    // False when the allocator cannot serve the calling thread (thread selectors).
    virtual bool IsAssigned() const { return true; }
    virtual bool CheckIntegrity() { return true; }

    virtual size_t GetAllocatedMemorySize() const { return m_TotalAllocatedBytes.load(std::memory_order_relaxed); }
    virtual size_t GetReservedMemorySize() const { return m_TotalReservedBytes.load(std::memory_order_relaxed); }
    virtual size_t GetPeakAllocatedMemorySize() const { return m_PeakAllocatedBytes.load(std::memory_order_relaxed); }
    virtual size_t GetBookKeepingMemorySize() const { return m_BookKeepingMemoryUsage.load(std::memory_order_relaxed); }
    virtual size_t GetNumberOfAllocations() const { return m_NumAllocations.load(std::memory_order_relaxed); }

    virtual void GetFreeBlockCount(int* counts, int size) {}
    virtual void GetUsedBlockCount(int* counts, int size) {}

    virtual void ThreadInitialize(BaseAllocator* allocator) {}
    virtual void ThreadCleanup() {}
    virtual void FrameMaintenance(bool cleanup) {}
    virtual bool IsDelayedRelease() const { return false; }

    const char* GetName() const { return m_Name; }
    int GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }

protected:
    // One live allocation of size bytes more, costing overhead bytes of book-keeping.
    void RegisterAllocationStatistics(size_t size, size_t overhead);
    void RegisterDeallocationStatistics(size_t size, size_t overhead);
    // allocated += grow - shrink, with the peak taken after growing.
    void RegisterResizeStatistics(size_t grow, size_t shrink);
    void UpdatePeak();
    // For an allocator that changes a statistic only under one lock of its own: a plain update
    // of the atomic instead of a locked read-modify-write (readers only ever load it). Answers
    // the new value.
    static size_t AddUnderLock(std::atomic<size_t>& statistic, size_t amount)
    {
        const size_t value = statistic.load(std::memory_order_relaxed) + amount;
        statistic.store(value, std::memory_order_relaxed);
        return value;
    }
    static void SubtractUnderLock(std::atomic<size_t>& statistic, size_t amount)
    {
        statistic.store(statistic.load(std::memory_order_relaxed) - amount, std::memory_order_relaxed);
    }

    const char* m_Name;
    int m_AllocatorIdentifier;
    std::atomic<size_t> m_NumAllocations{0};
    std::atomic<size_t> m_TotalAllocatedBytes{0};
    std::atomic<size_t> m_TotalReservedBytes{0};
    std::atomic<size_t> m_PeakAllocatedBytes{0};
    std::atomic<size_t> m_BookKeepingMemoryUsage{0};
};

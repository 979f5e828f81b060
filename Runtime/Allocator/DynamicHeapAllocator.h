#pragma once
// The fallback heap: TLSF pools for ordinary requests, separately allocated large blocks
// (with a size header) for requests above a quarter of the pool size. A pool is returned to
// the system the moment its last block is freed.
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

template<class LLAllocator>
class DynamicHeapAllocator : public BaseAllocator
{
public:
    // poolSize: bytes of each new pool; requests whose rounded size is below splitLimit use
    // a pool list of their own. useLocking: lock around every operation.
    DynamicHeapAllocator(size_t poolSize, size_t splitLimit, bool useLocking, const char* name);
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* ptr, size_t size, size_t align) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;
    // Checks every pool's heap and walks its blocks; false when a pool is inconsistent.
    bool CheckIntegrity() override;

    // One TLSF heap over one block of system memory, in a list whose front is the pool that
    // served most recently.
    struct PoolElement
    {
        PoolElement* prev;
        PoolElement* next;
        void* tlsf;
        void* memory;
        size_t size;
        size_t allocationCount;
    };

    // Intrusive doubly linked list of pools.
    struct PoolList
    {
        PoolElement* front = nullptr;
        PoolElement* back = nullptr;

        bool empty() const { return front == nullptr; }
        // Moves element to the front (unlinking it first when linked).
        void push_front(PoolElement* element);
        void erase(PoolElement* element);
        bool contains(const PoolElement* element) const;
    };

    PoolElement* FindPoolFromPtr(const void* ptr) const;
    int GetPoolCount() const;

private:
    struct LargeAllocation
    {
        LargeAllocation* next;
        void* raw;
        void* user;
        size_t rawSize;
        size_t size;
    };

    void* AllocateLarge(size_t size, size_t align);
    const LargeAllocation* FindLarge(const void* ptr) const;
    void ReleasePool(PoolList& list, PoolElement* pool);
    PoolList& ListOf(const PoolElement* pool);

    void Lock() const;
    void Unlock() const;
    // Contains and GetPtrSize also lock off the main thread.
    bool LockForQuery() const;

    size_t m_SplitLimit;
    PoolList m_SmallPools;
    PoolList m_LargePools;
    mutable Mutex m_DHAMutex;
    bool m_UseLocking;
    size_t m_PoolSize;
    LargeAllocation* m_LargeAllocations = nullptr;
};

struct LowLevelAllocator;
extern template class DynamicHeapAllocator<LowLevelAllocator>;

/*
 * Serves each request from a TLSF pool when one fits, and otherwise from a block of its own
 * obtained from LLAllocator. Allocate tries the front pool of the list chosen by size, then the
 * other pools, then a new pool, and last AllocateLarge. Freeing finds the owner by address: a pool
 * whose range holds the pointer, or a large record with exactly that user pointer. The pool lists,
 * the block counts and the large records share one mutex, which must be recursive because
 * Reallocate calls Allocate and Deallocate while holding it. The private helpers that search or
 * change them expect the caller to have locked.
 */
#pragma once
// Member definitions of DynamicHeapAllocator, for the few sources that instantiate it (the
// engine's LowLevelAllocator instance, and tests over a failing low-level allocator).
#include "Runtime/Allocator/AlignUp.h"
#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/tlsf.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdint>
#include <cstring>

namespace DynamicHeapDetail
{
// Index of the top set bit, so 5008 gives 12. x must not be 0, for which the builtin is undefined.
inline int HighestBit(size_t x)
{
    return 63 - __builtin_clzll(static_cast<unsigned long long>(x));
}

// Carries the count through the walker's untyped user pointer; it must start at zero for each
// pool.
struct PoolWalk
{
    size_t usedBlocks;
};

// Walker of the integrity check: counts the used blocks of a pool.
inline void ValidateTlsfAllocation(void* ptr, size_t size, int used, void* user)
{
    if (used)
        ++static_cast<PoolWalk*>(user)->usedBlocks;
}
} // namespace DynamicHeapDetail

// ---------------------------------------------------------------------------------------
// Pool list
// ---------------------------------------------------------------------------------------

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::PoolList::push_front(PoolElement* element)
{
    // The front has no predecessor and would pass for an unlinked element below; linking it again
    // would make it its own neighbour.
    if (front == element)
        return;
    // Every linked element but the front has a predecessor.
    if (element->prev != nullptr)
        erase(element);
    element->prev = nullptr;
    element->next = front;
    if (front != nullptr)
        front->prev = element;
    else
        back = element;
    front = element;
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::PoolList::erase(PoolElement* element)
{
    if (element->prev != nullptr)
        element->prev->next = element->next;
    else
        front = element->next;
    if (element->next != nullptr)
        element->next->prev = element->prev;
    else
        back = element->prev;
    // Cleared links mark the element as unlinked, which is what push_front tests before it links
    // one again.
    element->prev = nullptr;
    element->next = nullptr;
}

template<class LLAllocator>
bool DynamicHeapAllocator<LLAllocator>::PoolList::contains(const PoolElement* element) const
{
    for (const PoolElement* p = front; p != nullptr; p = p->next)
        if (p == element)
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------
// Allocator
// ---------------------------------------------------------------------------------------

template<class LLAllocator>
DynamicHeapAllocator<LLAllocator>::DynamicHeapAllocator(size_t poolSize, size_t splitLimit, bool useLocking,
                                                        const char* name)
    : BaseAllocator(name), m_SplitLimit(splitLimit), m_UseLocking(useLocking), m_PoolSize(poolSize)
{
}

// Large blocks still live are not released.
template<class LLAllocator>
DynamicHeapAllocator<LLAllocator>::~DynamicHeapAllocator()
{
    // Taken whatever m_UseLocking says. Blocks still live inside a pool disappear with the pool's
    // memory.
    Mutex::AutoLock lock(m_DHAMutex);
    for (PoolList* list : {&m_SmallPools, &m_LargePools})
    {
        while (!list->empty())
        {
            PoolElement* pool = list->front;
            list->erase(pool);
            // The heap's control data lies inside the pool memory, so it is destroyed before that
            // memory is freed; the record goes last because it holds the address and size.
            tlsf_destroy(pool->tlsf);
            LLAllocator::Free(pool->memory, pool->size);
            LLAllocator::Free(pool, sizeof(PoolElement));
        }
    }
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::Lock() const
{
    if (m_UseLocking)
        m_DHAMutex.Lock();
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::Unlock() const
{
    if (m_UseLocking)
        m_DHAMutex.Unlock();
}

template<class LLAllocator>
bool DynamicHeapAllocator<LLAllocator>::LockForQuery() const
{
    // The caller must keep the answer and unlock only on true, since without it the mutex was not
    // taken.
    const bool lock = m_UseLocking || !Thread::CurrentThreadIsMainThread();
    if (lock)
        m_DHAMutex.Lock();
    return lock;
}

template<class LLAllocator>
typename DynamicHeapAllocator<LLAllocator>::PoolElement*
DynamicHeapAllocator<LLAllocator>::FindPoolFromPtr(const void* ptr) const
{
    // Matches any address in a pool's half-open range, not only the start of a live block. The
    // cost grows with the number of pools.
    const char* p = static_cast<const char*>(ptr);
    for (const PoolList* list : {&m_SmallPools, &m_LargePools})
    {
        for (PoolElement* pool = list->front; pool != nullptr; pool = pool->next)
        {
            const char* memory = static_cast<const char*>(pool->memory);
            if (p >= memory && p < memory + pool->size)
                return pool;
        }
    }
    return nullptr;
}

template<class LLAllocator>
int DynamicHeapAllocator<LLAllocator>::GetPoolCount() const
{
    Mutex::AutoLock lock(m_DHAMutex);
    int count = 0;
    for (const PoolList* list : {&m_SmallPools, &m_LargePools})
        for (const PoolElement* pool = list->front; pool != nullptr; pool = pool->next)
            ++count;
    return count;
}

template<class LLAllocator>
const typename DynamicHeapAllocator<LLAllocator>::LargeAllocation*
DynamicHeapAllocator<LLAllocator>::FindLarge(const void* ptr) const
{
    // Only the exact pointer handed out matches; an address inside a large block is not found.
    for (const LargeAllocation* large = m_LargeAllocations; large != nullptr; large = large->next)
        if (large->user == ptr)
            return large;
    return nullptr;
}

template<class LLAllocator>
typename DynamicHeapAllocator<LLAllocator>::PoolList& DynamicHeapAllocator<LLAllocator>::ListOf(const PoolElement* pool)
{
    // A linked pool is in exactly one list, so one that is not among the small pools is taken to
    // be among the large ones.
    return m_SmallPools.contains(pool) ? m_SmallPools : m_LargePools;
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::ReleasePool(PoolList& list, PoolElement* pool)
{
    // The record is read until the last line, so it must be freed after the heap, the pool memory
    // and the reserved total are dealt with. The caller must not touch pool afterwards.
    list.erase(pool);
    tlsf_destroy(pool->tlsf);
    LLAllocator::Free(pool->memory, pool->size);
    m_TotalReservedBytes.fetch_sub(pool->size, std::memory_order_relaxed);
    LLAllocator::Free(pool, sizeof(PoolElement));
}

template<class LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::Allocate(size_t size, size_t align)
{
    using namespace DynamicHeapDetail;
    // Without this, align - 1 below would wrap around.
    if (align == 0)
        align = 1;

    Lock();
    // Sizes are rounded to the heap's list granule (1/32 of their power of two).
    size_t rounded = size > SIZE_MAX - (align - 1) ? 0 : AlignUp(size, align);
    // The 0 set when aligning would wrap is smaller than the size that caused it, so this catches
    // it; a request for 0 bytes stays valid.
    bool overflow = rounded < size;
    if (!overflow && rounded > 32)
    {
        // Example: 5000 bytes at alignment 16 become 5008, whose top bit is 12, so the granule is
        // 128 and the result 5120. For a power-of-two alignment the result stays a multiple of it.
        // Sizes up to 32 skip this, as their shift would be zero or negative.
        const size_t granule = size_t(1) << (HighestBit(rounded) - 5);
        overflow = granule - 1 > SIZE_MAX - rounded;
        if (!overflow)
            rounded = AlignUp(rounded, granule);
    }
    if (overflow)
    {
        ErrorString("Size overflow in allocator.");
        Unlock();
        return nullptr;
    }

    // The rounded size picks the list, while the pool limits below compare the size as requested.
    PoolList& list = m_SplitLimit > rounded ? m_SmallPools : m_LargePools;
    void* ptr = nullptr;
    PoolElement* pool = nullptr;
    // The front pool is tried for anything smaller than a whole pool, but searching further or
    // adding a pool needs a size below a quarter of it. With 1 MiB pools, a 300 KiB request may
    // fill a gap in the front pool and otherwise becomes a large block.
    if (size < m_PoolSize && !list.empty())
    {
        ptr = tlsf_memalign(list.front->tlsf, align, rounded);
        if (ptr != nullptr)
            pool = list.front;
    }
    if (ptr == nullptr && size < m_PoolSize / 4)
    {
        for (PoolElement* candidate = list.back; candidate != nullptr && ptr == nullptr; candidate = candidate->prev)
        {
            if (candidate == list.front)
                continue; // just failed above
            ptr = tlsf_memalign(candidate->tlsf, align, rounded);
            if (ptr != nullptr)
            {
                // Moving the pool to the front makes it the first choice for the next request. It
                // also clears candidate->prev, which is harmless only because the loop ends once
                // ptr is set.
                pool = candidate;
                list.push_front(candidate);
            }
        }
        // A new pool, halving its size while the system refuses.
        for (size_t poolBytes = m_PoolSize; ptr == nullptr && poolBytes > 2 * size; poolBytes /= 2)
        {
            // For a 100 KiB request and 1 MiB pools, the sizes tried are 1024, 512 and 256 KiB;
            // 128 KiB is not more than twice the request and ends the loop.
            void* memory = LLAllocator::Malloc(poolBytes);
            if (memory == nullptr)
                continue;
            void* tlsf = tlsf_create(memory, poolBytes);
            PoolElement* element =
                tlsf != nullptr ? static_cast<PoolElement*>(LLAllocator::Malloc(sizeof(PoolElement))) : nullptr;
            if (element == nullptr)
            {
                LLAllocator::Free(memory, poolBytes);
                break; // too small for a heap, or no memory for its record: a large block instead
            }
            // push_front reads prev to decide whether the element is linked, so it must be null
            // here.
            memset(element, 0, sizeof(PoolElement));
            element->tlsf = tlsf;
            element->memory = memory;
            element->size = poolBytes;
            m_TotalReservedBytes.fetch_add(poolBytes, std::memory_order_relaxed);
            list.push_front(element);
            ptr = tlsf_memalign(tlsf, align, rounded);
            if (ptr == nullptr)
            {
                // Deallocation releases a pool when its count falls to zero, which a pool that
                // never held a block cannot do. The call also takes back the reserved bytes added
                // above.
                ReleasePool(list, element); // an empty pool never lingers
                break;
            }
            pool = element;
        }
    }
    if (ptr != nullptr)
    {
        // This count decides when the pool is released, so it must match the used blocks exactly.
        // The statistics take the real block size, which is read again on free, so both sides
        // cancel out.
        ++pool->allocationCount;
        RegisterAllocationStatistics(tlsf_block_size(ptr), 0);
        Unlock();
        return ptr;
    }

    // Passes the requested size, not the rounded one, as no TLSF list is involved.
    void* large = AllocateLarge(size, align);
    Unlock();
    return large;
}

template<class LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::AllocateLarge(size_t size, size_t align)
{
    // A result of 0 reports that header and alignment padding do not fit in size_t.
    const size_t rawSize = AllocationHeader::CalculateNeededAllocationSize(size, align);
    if (rawSize == 0)
    {
        ErrorString("Size overflow in allocator.");
        return nullptr;
    }
    void* raw = nullptr;
    // Up to five tries, with growing waits of 0.05, 0.10, 0.15 and 0.20 between them; the fifth
    // failure leaves at once.
    for (int attempt = 1; attempt <= 5 && raw == nullptr; ++attempt)
    {
        raw = LLAllocator::Malloc(rawSize);
        if (raw != nullptr || attempt == 5)
            break;
        printf_console("DynamicHeapAllocator allocation probe %d failed - Could not get memory for large allocation "
                       "%llu.\n",
                       attempt, static_cast<unsigned long long>(size));
        Thread::Sleep(0.05 * attempt);
    }
    if (raw == nullptr)
    {
        printf_console("DynamicHeapAllocator out of memory - Could not get memory for large allocation %llu!\n",
                       static_cast<unsigned long long>(size));
        return nullptr;
    }

    LargeAllocation* record = static_cast<LargeAllocation*>(LLAllocator::Malloc(sizeof(LargeAllocation)));
    // Without a record the block could never be found again, so it is given back. No statistic has
    // changed yet.
    if (record == nullptr)
    {
        LLAllocator::Free(raw, rawSize);
        return nullptr;
    }
    record->raw = raw;
    // The caller gets the address after the header, while the system needs raw and rawSize back,
    // so the record keeps both.
    record->user = AllocationHeader::Init(raw, m_AllocatorIdentifier, size, align)->GetUserPtr();
    record->rawSize = rawSize;
    record->size = size;
    record->next = m_LargeAllocations;
    m_LargeAllocations = record;
    // Only the requested bytes count as reserved; the rest is book-keeping. A 1000-byte request
    // with a rawSize of 1040 adds 1000 and 40, and TryDeallocate must subtract the same split.
    m_TotalReservedBytes.fetch_add(size, std::memory_order_relaxed);
    RegisterAllocationStatistics(size, rawSize - size);
    return record->user;
}

template<class LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::Reallocate(void* ptr, size_t size, size_t align)
{
    using namespace DynamicHeapDetail;
    if (ptr == nullptr)
        return Allocate(size, align);
    if (size == 0)
    {
        Deallocate(ptr);
        return nullptr;
    }
    if (align == 0)
        align = 1;

    // Held across the whole move, so that no other thread can change the lists between finding the
    // block and freeing it.
    Lock();
    size_t oldSize = 0;
    if (PoolElement* pool = FindPoolFromPtr(ptr))
    {
        // Read before resizing, because afterwards ptr may no longer be a block. If resizing
        // fails, the copy below relies on the old block being intact.
        oldSize = tlsf_block_size(ptr);
        void* resized =
            size > SIZE_MAX - (align - 1) ? nullptr : tlsf_realloc_align(pool->tlsf, ptr, align, AlignUp(size, align));
        if (resized != nullptr)
        {
            // Passes the whole new and old sizes rather than their difference, so the peak briefly
            // counts both.
            RegisterResizeStatistics(tlsf_block_size(resized), oldSize);
            Unlock();
            return resized;
        }
    }
    else if (const LargeAllocation* large = FindLarge(ptr))
    {
        // A large block is never resized in place; even shrinking moves it, possibly into a pool.
        oldSize = large->size;
    }
    else
    {
        // Not one of this heap's blocks: its size is unknown, so it cannot be moved.
        Unlock();
        return nullptr;
    }

    // If this fails, the caller gets null and the old block stays live and unchanged.
    void* moved = Allocate(size, align);
    if (moved != nullptr)
    {
        // Copies the smaller size: 100 bytes shrunk to 40 copy 40, and 40 grown to 100 copy 40 and
        // leave the rest unset.
        memcpy(moved, ptr, oldSize < size ? oldSize : size);
        Deallocate(ptr);
    }
    Unlock();
    return moved;
}

template<class LLAllocator>
bool DynamicHeapAllocator<LLAllocator>::TryDeallocate(void* ptr)
{
    // Freeing null counts as done, so the caller does not go on to look for another owner.
    if (ptr == nullptr)
        return true;
    Lock();
    if (PoolElement* pool = FindPoolFromPtr(ptr))
    {
        // The size must be read before tlsf_free gives the block up.
        RegisterDeallocationStatistics(tlsf_block_size(ptr), 0);
        tlsf_free(pool->tlsf, ptr);
        if (--pool->allocationCount == 0)
            ReleasePool(ListOf(pool), pool);
        Unlock();
        return true;
    }
    // Walking the links rather than the records lets the first record be removed like any other.
    for (LargeAllocation** link = &m_LargeAllocations; *link != nullptr; link = &(*link)->next)
    {
        LargeAllocation* large = *link;
        if (large->user != ptr)
            continue;
        *link = large->next;
        RegisterDeallocationStatistics(large->size, large->rawSize - large->size);
        m_TotalReservedBytes.fetch_sub(large->size, std::memory_order_relaxed);
        // The record holds the address and size of the block, so it is freed second.
        LLAllocator::Free(large->raw, large->rawSize);
        LLAllocator::Free(large, sizeof(LargeAllocation));
        Unlock();
        return true;
    }
    Unlock();
    return false;
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::Deallocate(void* ptr)
{
    // The answer is dropped: a pointer this heap does not own changes nothing here.
    TryDeallocate(ptr);
}

template<class LLAllocator>
bool DynamicHeapAllocator<LLAllocator>::Contains(const void* ptr) const
{
    const bool locked = LockForQuery();
    // True for any address inside a pool, even in free space, but only for the exact user pointer
    // of a large block.
    const bool found = FindPoolFromPtr(ptr) != nullptr || FindLarge(ptr) != nullptr;
    if (locked)
        m_DHAMutex.Unlock();
    return found;
}

template<class LLAllocator>
size_t DynamicHeapAllocator<LLAllocator>::GetPtrSize(const void* ptr) const
{
    const bool locked = LockForQuery();
    size_t size = 0;
    // Within a pool, ptr must be the start of a block, since TLSF reads the size from the header
    // just before it. An address found nowhere gives 0.
    if (FindPoolFromPtr(ptr) != nullptr)
        size = tlsf_block_size(const_cast<void*>(ptr));
    else if (const LargeAllocation* large = FindLarge(ptr))
        size = large->size;
    if (locked)
        m_DHAMutex.Unlock();
    return size;
}

template<class LLAllocator>
bool DynamicHeapAllocator<LLAllocator>::CheckIntegrity()
{
    using namespace DynamicHeapDetail;
    // Locks even when m_UseLocking is off. A bad pool does not stop the loop, so the rest are
    // still checked.
    Mutex::AutoLock lock(m_DHAMutex);
    bool consistent = true;
    for (const PoolList* list : {&m_SmallPools, &m_LargePools})
    {
        for (const PoolElement* pool = list->front; pool != nullptr; pool = pool->next)
        {
            if (tlsf_check_heap(pool->tlsf) != 0)
                consistent = false;
            PoolWalk walk = {0};
            tlsf_walk_heap(pool->tlsf, ValidateTlsfAllocation, &walk);
            // A heap can be sound and still disagree with the count, and then its pool would be
            // released too early or never.
            if (walk.usedBlocks != pool->allocationCount)
                consistent = false;
        }
    }
    return consistent;
}

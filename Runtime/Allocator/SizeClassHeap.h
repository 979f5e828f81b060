#pragma once
// Small blocks by size class, with a cache per thread: the common allocation and free touch only
// the calling thread's own list, with no lock and no atomic operation.
//
// The heap reserves one region of address space, so whether a pointer is one of its blocks is a
// range test, and a block's size class is one byte per span of the region. Each thread keeps, per
// class, a list of free blocks; a block may be freed on any thread and joins that thread's list.
// A list that grows past its limit gives half of itself to the class's shared lists (under their
// lock), and an empty one takes a batch from them or carves fresh blocks from a span. A thread
// that ends gives all its lists back, so its blocks serve the threads that remain. Spans belong
// to one of a few arenas and threads draw on them in turn, so that threads running together
// seldom use blocks sharing a cache line.
//
// Blocks are never returned to the system: a class's memory is reused by that class only. Once a
// block has been carved the region stays mapped beyond the heap's own destruction, since objects
// destroyed after the engine's shutdown may still read the blocks they hold.
#include <cstddef>
#include <cstdint>

class SizeClassHeap
{
public:
    // Requests above this size are not served (Allocate returns null).
    static constexpr size_t kMaxBlockSize = 32768;
    static constexpr int kClassCount = 40;
    // Threads draw on the arenas in turn as they first allocate.
    static constexpr uint32_t kArenaCount = 8;

    SizeClassHeap();
    ~SizeClassHeap();
    SizeClassHeap(const SizeClassHeap&) = delete;
    SizeClassHeap& operator=(const SizeClassHeap&) = delete;

    // A 16-byte aligned block of at least size bytes; null when size is above kMaxBlockSize or
    // the region is used up.
    void* Allocate(size_t size);
    // ptr must be a block of this heap (Owns) that is live.
    void Deallocate(void* ptr);

    // Whether ptr lies in the heap's region: every such pointer the program holds is one of its
    // blocks or inside one.
    bool Owns(const void* ptr) const { return reinterpret_cast<uintptr_t>(ptr) - m_Base < m_RegionBytes; }
    // True only for the start of a block that is handed out. A free block carries a mark made
    // from its address, so a live block whose second word holds exactly that value would be
    // answered as free; the answer serves the owner search, never the common free.
    bool IsLiveBlock(const void* ptr) const;
    // The usable size of a block the heap owns (its class size); 0 for a pointer outside the region.
    size_t GetBlockSize(const void* ptr) const;

    // Free blocks held in the shared lists of every class, in no thread's cache.
    size_t GetSharedFreeBlockCount() const;
    // Blocks of every class in the calling thread's cache of this heap.
    size_t GetThisThreadCachedBlockCount() const;
    // Gives the calling thread's cache back to the shared lists, as the thread's end does.
    void ReturnThisThreadCache();

    static size_t GetClassSize(int sizeClass);
    static int GetSizeClass(size_t size);

    // Defined with the heap's code.
    struct Central;
    struct Metadata;
    struct ThreadCache;

private:
    void* AllocateSlow(int sizeClass, ThreadCache* cache);
    void DeallocateSlow(void* ptr, int sizeClass, ThreadCache* cache);
    // Takes up to count blocks of the class into a chain; returns its head (null when the region
    // is used up) and sets taken.
    void* TakeFromCentral(uint32_t arena, int sizeClass, uint32_t count, uint32_t& taken);
    // head..tail is a chain of count blocks of the arena's spans.
    void GiveToCentral(uint32_t arena, int sizeClass, void* head, void* tail, uint32_t count);
    bool CarveSpan(uint32_t arena, int sizeClass, Central& central);
    uint32_t ArenaOf(const void* block) const;
    ThreadCache* FindCache() const;
    ThreadCache* ClaimCache();
    static void ReturnCacheOnThreadEnd(void*);
    void ReturnCache(ThreadCache& cache);

    uintptr_t m_Base = 0;
    size_t m_RegionBytes = 0;
    Metadata* m_Metadata = nullptr;
    uint64_t m_Id = 0;
    uintptr_t m_FreeMark = 0;
};

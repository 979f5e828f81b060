#pragma once
// The allocator of most labels: system-heap blocks with a size header, and a page bitmap
// that answers "is this one of my blocks?" without touching the block.
#include "Runtime/Allocator/AllocatorLock.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/PointerBitmap.h"

template<class LLAllocator>
class OrvaneDefaultAllocator : public BaseAllocator
{
public:
    explicit OrvaneDefaultAllocator(const char* name);
    ~OrvaneDefaultAllocator() override;

    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* ptr, size_t size, size_t align) override;
    // A pointer that is not one of this allocator's blocks is reported and left alone.
    void Deallocate(void* ptr) override;
    // The ownership test and the release under one lock: a block is looked up in the bitmap once.
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;

    // Book-keeping charged per block: the header plus the padding of a 16-byte alignment.
    static constexpr size_t kBlockOverhead = 16 + sizeof(size_t) - 1;

private:
    // Every statistic of this allocator changes under m_Mutex alone.
    // Inlined in the calls that free or make a block, which every allocation and free takes.
    [[gnu::always_inline]] inline void* AllocateRegistered(size_t size, size_t align);
    // A system-heap block with its header, not yet registered: made outside the lock.
    [[gnu::always_inline]] inline void* MakeBlock(size_t size, size_t align);
    // Registers the block made at user and counts it; false (nothing changed) when the bitmap
    // cannot hold it. The caller holds the lock.
    [[gnu::always_inline]] inline bool RegisterUnderLock(void* user, size_t size);
    // Both answer the raw block, for the caller to free after letting the lock go.
    void* ReleaseRegistered(void* ptr);
    // The block at ptr was just taken out of the bitmap, whose tables held tablesBefore bytes.
    [[gnu::always_inline]] inline void* ReleaseUnregistered(void* ptr, size_t tablesBefore);

    // Recursive, as every allocator's lock; the light kind, since every call takes it.
    mutable AllocatorLock m_Mutex;
    PointerBitmap m_Bitmap;
};

struct LowLevelAllocator;
extern template class OrvaneDefaultAllocator<LowLevelAllocator>;

#pragma once
// The heap behind the process-wide operator new and delete. It keeps no statistics.
// Blocks of up to 32 KiB with at most 16-byte alignment come from a size-class heap with a
// cache per thread, so the common new and delete take no lock; larger or more aligned blocks
// come from the system heap, and their ownership is answered from a pointer bitmap: the system
// heap here cannot tell safely whether an arbitrary pointer is the start of one of its blocks.
// Address-sanitizer builds serve every block from the system heap, so the sanitizer sees them all.
#include "Runtime/Allocator/AllocatorLock.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/PointerBitmap.h"
#include "Runtime/Allocator/SizeClassHeap.h"

class IphoneNewLabelAllocator final : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name = "IOS new_delete");
    ~IphoneNewLabelAllocator() override;

    void* Allocate(size_t size, size_t align) override;
    // On failure returns null and keeps the old block.
    void* Reallocate(void* ptr, size_t size, size_t align) override;
    // A pointer that is not one of this allocator's blocks is reported and left alone.
    void Deallocate(void* ptr) override;
    // Frees ptr when it is one of this allocator's blocks; false otherwise (nothing logged).
    bool TryDeallocate(void* ptr) override;
    // True only for the start of a live block.
    bool Contains(const void* ptr) const override;
    // Usable size of a live block; 0 for any other pointer.
    size_t GetPtrSize(const void* ptr) const override;

    // The heap of the small blocks (tests look at its caches).
    SizeClassHeap& GetSmallBlockHeap() { return m_Small; }

private:
    void* AllocateRegistered(size_t size, size_t align);

    SizeClassHeap m_Small;
    // Taken by every new and delete of the system heap's blocks: the light recursive kind.
    mutable AllocatorLock m_Mutex;
    PointerBitmap m_Blocks;
};

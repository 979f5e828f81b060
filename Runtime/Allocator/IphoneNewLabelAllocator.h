#pragma once
// The bare system heap, behind the process-wide operator new and delete. It keeps no
// statistics. Ownership is answered from a pointer bitmap: the system heap here cannot
// tell safely whether an arbitrary pointer is the start of one of its blocks.
#include "Runtime/Allocator/AllocatorLock.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/PointerBitmap.h"

class IphoneNewLabelAllocator : public BaseAllocator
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

private:
    void* AllocateRegistered(size_t size, size_t align);

    // Taken by every global new and delete: the light recursive kind.
    mutable AllocatorLock m_Mutex;
    PointerBitmap m_Blocks;
};

#pragma once
// Selects the calling thread's allocator: every engine thread gets its own stack allocator
// for temporaries (MemoryManager::ThreadInitialize) and hands it back at its end
// (ThreadCleanup). Only one instance is meant to exist: all instances share one
// thread-specific value.
#include "Runtime/Allocator/BaseAllocator.h"

class MemoryManager;

template<class Allocator>
class TLSAllocator : public BaseAllocator
{
public:
    enum
    {
        kMaxThreadAllocators = 128
    };

    // manager: where ThreadCleanup frees the thread's allocator object (null: the process's).
    explicit TLSAllocator(const char* name, MemoryManager* manager = nullptr);
    ~TLSAllocator() override;

    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* ptr, size_t size, size_t align) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;
    bool IsAssigned() const override;
    bool CheckIntegrity() override { return true; }

    // Sums over the allocators of all live threads.
    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    size_t GetBookKeepingMemorySize() const override;

    // Makes allocator the calling thread's (it was made under the Manager label).
    void ThreadInitialize(BaseAllocator* allocator) override;
    // Destroys the calling thread's allocator and frees it under the Manager label.
    void ThreadCleanup() override;
    void FrameMaintenance(bool cleanup) override;

    Allocator* GetCurrentAllocator() const;

private:
    Allocator* m_ThreadTempAllocators[kMaxThreadAllocators] = {};
    MemoryManager* m_Manager;
};

class StackAllocator;
extern template class TLSAllocator<StackAllocator>;

/*
 * Forwards allocation calls to the allocator of the thread that makes them, found through one
 * thread-local pointer, so that path takes no lock here. ThreadInitialize must run on a thread
 * before it can allocate, and ThreadCleanup on that same thread at its end; outside that span the
 * forwarded calls give null, 0 or false, or do nothing. A separate table lists the threads'
 * allocators for the size totals alone. Its lock also covers an allocator's destruction, which
 * lets one thread read another's totals.
 */
#include "Runtime/Allocator/TLSAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The calling thread's allocator, shared by every instance. Constant-initialised, so it
// works from the first static initialiser on.
thread_local BaseAllocator* s_UniqueThreadAllocator = nullptr;

// Counts the instances alive now, so one may be made after the previous one is destroyed without a
// report.
int s_NumberOfInstances = 0;

// Guards every instance's table of thread allocators.
Mutex& GetAllocatorTableLock()
{
    // Built on first use, so the lock is ready even when it is needed during static
    // initialisation.
    static Mutex g_AllocatorTableLock;
    return g_AllocatorTableLock;
}
} // namespace

template<class Allocator>
TLSAllocator<Allocator>::TLSAllocator(const char* name, MemoryManager* manager)
    : BaseAllocator(name), m_Manager(manager != nullptr ? manager : &GetMemoryManager())
{
    // Reported, not refused: the second instance is still built. Both would then share each
    // thread's pointer while keeping separate tables.
    if (s_NumberOfInstances != 0)
        ErrorString("Only one instance of the TLS allocator is allowed because of TLS implementation");
    ++s_NumberOfInstances;
}

template<class Allocator>
TLSAllocator<Allocator>::~TLSAllocator()
{
    --s_NumberOfInstances;
}

template<class Allocator>
Allocator* TLSAllocator<Allocator>::GetCurrentAllocator() const
{
    return static_cast<Allocator*>(s_UniqueThreadAllocator);
}

template<class Allocator>
void TLSAllocator<Allocator>::ThreadInitialize(BaseAllocator* allocator)
{
    // Set before the table is searched, so the thread can allocate even when no slot is free. The
    // casts are unchecked, so allocator must really be an Allocator. A pointer set earlier on this
    // thread is overwritten, not freed.
    s_UniqueThreadAllocator = allocator;
    Mutex::AutoLock lock(GetAllocatorTableLock());
    // The first empty slot is taken, so slots cleared by ended threads are used again. With 128
    // threads listed, a 129th finds none.
    for (Allocator*& slot : m_ThreadTempAllocators)
    {
        if (slot == nullptr)
        {
            slot = static_cast<Allocator*>(allocator);
            return;
        }
    }
    // All slots taken: the thread still works, only the statistics miss it.
}

template<class Allocator>
void TLSAllocator<Allocator>::ThreadCleanup()
{
    Allocator* allocator = GetCurrentAllocator();
    if (allocator == nullptr)
        return;
    // From here on this thread's calls find no allocator, so none of them can reach the object
    // while it is taken down; the local copy carries the rest of the work.
    s_UniqueThreadAllocator = nullptr;
    {
        Mutex::AutoLock lock(GetAllocatorTableLock());
        for (Allocator*& slot : m_ThreadTempAllocators)
            if (slot == allocator)
                slot = nullptr;
        allocator->~Allocator();
    }
    // The destructor has already been run by hand, so only the storage is left to give back. No
    // slot names it any more, which is why this can happen after the lock is released.
    m_Manager->Deallocate(allocator, kMemManager);
}

template<class Allocator>
void* TLSAllocator<Allocator>::Allocate(size_t size, size_t align)
{
    Allocator* allocator = GetCurrentAllocator();
    return allocator != nullptr ? allocator->Allocate(size, align) : nullptr;
}

template<class Allocator>
void* TLSAllocator<Allocator>::Reallocate(void* ptr, size_t size, size_t align)
{
    Allocator* allocator = GetCurrentAllocator();
    return allocator != nullptr ? allocator->Reallocate(ptr, size, align) : nullptr;
}

template<class Allocator>
void TLSAllocator<Allocator>::Deallocate(void* ptr)
{
    if (Allocator* allocator = GetCurrentAllocator())
        allocator->Deallocate(ptr);
}

template<class Allocator>
bool TLSAllocator<Allocator>::TryDeallocate(void* ptr)
{
    Allocator* allocator = GetCurrentAllocator();
    // False means that the thread has no allocator. A StackAllocator itself answers true even for
    // a pointer outside its block, which it passes to its fallback.
    return allocator != nullptr && allocator->TryDeallocate(ptr);
}

template<class Allocator>
bool TLSAllocator<Allocator>::Contains(const void* ptr) const
{
    // Asks the calling thread's allocator alone; the stacks of other threads are not searched.
    Allocator* allocator = GetCurrentAllocator();
    return allocator != nullptr && allocator->Contains(ptr);
}

template<class Allocator>
size_t TLSAllocator<Allocator>::GetPtrSize(const void* ptr) const
{
    Allocator* allocator = GetCurrentAllocator();
    return allocator != nullptr ? allocator->GetPtrSize(ptr) : 0;
}

template<class Allocator>
bool TLSAllocator<Allocator>::IsAssigned() const
{
    return GetCurrentAllocator() != nullptr;
}

template<class Allocator>
void TLSAllocator<Allocator>::FrameMaintenance(bool cleanup)
{
    // Reaches the calling thread's allocator alone, so a thread's stack grows only if that thread
    // makes this call itself.
    if (Allocator* allocator = GetCurrentAllocator())
        allocator->FrameMaintenance(cleanup);
}

// The table lock keeps a thread from destroying its allocator while it is being summed.
template<class Allocator>
size_t TLSAllocator<Allocator>::GetAllocatedMemorySize() const
{
    // Threads allocate without taking this lock, so their figures can change during the loop: the
    // total is an estimate while other threads run.
    Mutex::AutoLock lock(GetAllocatorTableLock());
    size_t total = 0;
    for (Allocator* allocator : m_ThreadTempAllocators)
        if (allocator != nullptr)
            total += allocator->GetAllocatedMemorySize();
    return total;
}

template<class Allocator>
size_t TLSAllocator<Allocator>::GetReservedMemorySize() const
{
    Mutex::AutoLock lock(GetAllocatorTableLock());
    size_t total = 0;
    for (Allocator* allocator : m_ThreadTempAllocators)
        if (allocator != nullptr)
            total += allocator->GetReservedMemorySize();
    return total;
}

template<class Allocator>
size_t TLSAllocator<Allocator>::GetBookKeepingMemorySize() const
{
    Mutex::AutoLock lock(GetAllocatorTableLock());
    size_t total = 0;
    for (Allocator* allocator : m_ThreadTempAllocators)
        if (allocator != nullptr)
            total += allocator->GetBookKeepingMemorySize();
    return total;
}

// The member bodies are in this source file, and the header declares this instantiation extern.
// Using the template with another allocator type needs a line like this one here, or the program
// will not link.
template class TLSAllocator<StackAllocator>;

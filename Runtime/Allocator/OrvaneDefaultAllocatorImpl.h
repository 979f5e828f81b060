#pragma once
// Member definitions of OrvaneDefaultAllocator, for the few sources that instantiate it
// (the engine's LowLevelAllocator instance, and tests over a failing low-level allocator).
#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/OrvaneDefaultAllocator.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

template<class LLAllocator>
OrvaneDefaultAllocator<LLAllocator>::OrvaneDefaultAllocator(const char* name) : BaseAllocator(name)
{
}

// Blocks still registered are not released (they live until the process ends); the bitmap
// describing them goes, since nothing can ask it any more.
template<class LLAllocator>
OrvaneDefaultAllocator<LLAllocator>::~OrvaneDefaultAllocator()
{
    AllocatorLock::AutoLock lock(m_Mutex);
    m_Bitmap.Clear();
}

template<class LLAllocator>
void* OrvaneDefaultAllocator<LLAllocator>::MakeBlock(size_t size, size_t align)
{
    const size_t rawSize = AllocationHeader::CalculateNeededAllocationSize(size, align);
    if (rawSize == 0)
        return nullptr;
    void* raw = LLAllocator::Malloc(rawSize);
    if (raw == nullptr)
        return nullptr;
    return AllocationHeader::Init(raw, m_AllocatorIdentifier, size, align)->GetUserPtr();
}

template<class LLAllocator>
bool OrvaneDefaultAllocator<LLAllocator>::RegisterUnderLock(void* user, size_t size)
{
    const size_t tablesBefore = m_Bitmap.GetTableMemorySize();
    if (!m_Bitmap.Register(user))
        return false;
    AddUnderLock(m_BookKeepingMemoryUsage, m_Bitmap.GetTableMemorySize() - tablesBefore + kBlockOverhead);
    AddUnderLock(m_TotalReservedBytes, size + kBlockOverhead);
    AddUnderLock(m_NumAllocations, 1);
    const size_t allocated = AddUnderLock(m_TotalAllocatedBytes, size);
    if (allocated > m_PeakAllocatedBytes.load(std::memory_order_relaxed))
        m_PeakAllocatedBytes.store(allocated, std::memory_order_relaxed);
    return true;
}

template<class LLAllocator>
void* OrvaneDefaultAllocator<LLAllocator>::AllocateRegistered(size_t size, size_t align)
{
    void* user = MakeBlock(size, align);
    if (user == nullptr)
        return nullptr;
    bool registered;
    {
        AllocatorLock::AutoLock lock(m_Mutex);
        registered = RegisterUnderLock(user, size);
    }
    if (!registered)
    {
        LLAllocator::Free(AllocationHeader::GetHeader(user)->GetAllocationPtr(), 0);
        return nullptr;
    }
    return user;
}

// The caller holds the lock and frees the raw block it answers once it has let the lock go.
template<class LLAllocator>
void* OrvaneDefaultAllocator<LLAllocator>::ReleaseUnregistered(void* ptr, size_t tablesBefore)
{
    AllocationHeader* header = AllocationHeader::GetHeader(ptr);
    const size_t size = header->GetRequestedSize();
    SubtractUnderLock(m_BookKeepingMemoryUsage, tablesBefore - m_Bitmap.GetTableMemorySize() + kBlockOverhead);
    SubtractUnderLock(m_TotalReservedBytes, size + kBlockOverhead);
    SubtractUnderLock(m_NumAllocations, 1);
    SubtractUnderLock(m_TotalAllocatedBytes, size);
    return header->GetAllocationPtr();
}

// The caller holds the lock and has checked that ptr is registered.
template<class LLAllocator>
void* OrvaneDefaultAllocator<LLAllocator>::ReleaseRegistered(void* ptr)
{
    const size_t tablesBefore = m_Bitmap.GetTableMemorySize();
    m_Bitmap.Unregister(ptr);
    return ReleaseUnregistered(ptr, tablesBefore);
}

template<class LLAllocator>
void* OrvaneDefaultAllocator<LLAllocator>::Allocate(size_t size, size_t align)
{
    return AllocateRegistered(size, align);
}

// A new block is made and filled before the old one is released, and registered in the same
// hold of the lock that releases the old one, so every failure leaves the old block registered
// and unchanged.
template<class LLAllocator>
void* OrvaneDefaultAllocator<LLAllocator>::Reallocate(void* ptr, size_t size, size_t align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    if (!Contains(ptr))
        return nullptr;
    const size_t oldSize = AllocationHeader::GetHeader(ptr)->GetRequestedSize();
    void* moved = MakeBlock(size, align);
    if (moved == nullptr)
        return nullptr;
    memcpy(moved, ptr, oldSize < size ? oldSize : size);
    void* raw = AllocationHeader::GetHeader(moved)->GetAllocationPtr();
    {
        AllocatorLock::AutoLock lock(m_Mutex);
        if (RegisterUnderLock(moved, size))
            raw = ReleaseRegistered(ptr);
        else
            moved = nullptr;
    }
    // The old block once the new one is registered; the new one when it could not be.
    LLAllocator::Free(raw, 0);
    return moved;
}

template<class LLAllocator>
void OrvaneDefaultAllocator<LLAllocator>::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    if (TryDeallocate(ptr))
        return;
    ErrorString("Memory block freed through an allocator that does not own it.");
}

template<class LLAllocator>
bool OrvaneDefaultAllocator<LLAllocator>::TryDeallocate(void* ptr)
{
    void* raw;
    {
        // Taking the block out of the bitmap is the ownership test: one walk of its tables.
        AllocatorLock::AutoLock lock(m_Mutex);
        const size_t tablesBefore = m_Bitmap.GetTableMemorySize();
        if (!m_Bitmap.Unregister(ptr))
            return false;
        raw = ReleaseUnregistered(ptr, tablesBefore);
    }
    // Once out of the bitmap the block is no longer this allocator's: the system heap takes it
    // back outside the lock.
    LLAllocator::Free(raw, 0);
    return true;
}

template<class LLAllocator>
bool OrvaneDefaultAllocator<LLAllocator>::Contains(const void* ptr) const
{
    AllocatorLock::AutoLock lock(m_Mutex);
    return m_Bitmap.Contains(ptr);
}

template<class LLAllocator>
size_t OrvaneDefaultAllocator<LLAllocator>::GetPtrSize(const void* ptr) const
{
    return AllocationHeader::GetHeader(ptr)->GetRequestedSize();
}

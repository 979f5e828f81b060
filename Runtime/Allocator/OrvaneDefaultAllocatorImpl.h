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
    Mutex::AutoLock lock(m_Mutex);
    m_Bitmap.Clear();
}

template<class LLAllocator>
void* OrvaneDefaultAllocator<LLAllocator>::AllocateRegistered(size_t size, size_t align)
{
    const size_t rawSize = AllocationHeader::CalculateNeededAllocationSize(size, align);
    if (rawSize == 0)
        return nullptr;
    void* raw = LLAllocator::Malloc(rawSize);
    if (raw == nullptr)
        return nullptr;
    void* user = AllocationHeader::Init(raw, m_AllocatorIdentifier, size, align)->GetUserPtr();

    Mutex::AutoLock lock(m_Mutex);
    const size_t tablesBefore = m_Bitmap.GetTableMemorySize();
    if (!m_Bitmap.Register(user))
    {
        LLAllocator::Free(raw, rawSize);
        return nullptr;
    }
    m_BookKeepingMemoryUsage.fetch_add(m_Bitmap.GetTableMemorySize() - tablesBefore, std::memory_order_relaxed);
    m_TotalReservedBytes.fetch_add(size + kBlockOverhead, std::memory_order_relaxed);
    RegisterAllocationStatistics(size, kBlockOverhead);
    return user;
}

// The caller holds the lock and has checked that ptr is registered.
template<class LLAllocator>
void OrvaneDefaultAllocator<LLAllocator>::ReleaseRegistered(void* ptr)
{
    AllocationHeader* header = AllocationHeader::GetHeader(ptr);
    const size_t size = header->GetRequestedSize();
    const size_t tablesBefore = m_Bitmap.GetTableMemorySize();
    m_Bitmap.Unregister(ptr);
    m_BookKeepingMemoryUsage.fetch_sub(tablesBefore - m_Bitmap.GetTableMemorySize(), std::memory_order_relaxed);
    m_TotalReservedBytes.fetch_sub(size + kBlockOverhead, std::memory_order_relaxed);
    RegisterDeallocationStatistics(size, kBlockOverhead);
    LLAllocator::Free(header->GetAllocationPtr(), 0);
}

template<class LLAllocator>
void* OrvaneDefaultAllocator<LLAllocator>::Allocate(size_t size, size_t align)
{
    return AllocateRegistered(size, align);
}

// A new block is made, filled and registered before the old one is released, so every
// failure leaves the old block registered and unchanged.
template<class LLAllocator>
void* OrvaneDefaultAllocator<LLAllocator>::Reallocate(void* ptr, size_t size, size_t align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    if (!Contains(ptr))
        return nullptr;
    const size_t oldSize = AllocationHeader::GetHeader(ptr)->GetRequestedSize();
    void* moved = AllocateRegistered(size, align);
    if (moved == nullptr)
        return nullptr;
    memcpy(moved, ptr, oldSize < size ? oldSize : size);
    Mutex::AutoLock lock(m_Mutex);
    ReleaseRegistered(ptr);
    return moved;
}

template<class LLAllocator>
void OrvaneDefaultAllocator<LLAllocator>::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    {
        Mutex::AutoLock lock(m_Mutex);
        if (m_Bitmap.Contains(ptr))
        {
            ReleaseRegistered(ptr);
            return;
        }
    }
    ErrorString("Memory block freed through an allocator that does not own it.");
}

template<class LLAllocator>
bool OrvaneDefaultAllocator<LLAllocator>::TryDeallocate(void* ptr)
{
    Mutex::AutoLock lock(m_Mutex);
    if (!m_Bitmap.Contains(ptr))
        return false;
    ReleaseRegistered(ptr);
    return true;
}

template<class LLAllocator>
bool OrvaneDefaultAllocator<LLAllocator>::Contains(const void* ptr) const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Bitmap.Contains(ptr);
}

template<class LLAllocator>
size_t OrvaneDefaultAllocator<LLAllocator>::GetPtrSize(const void* ptr) const
{
    return AllocationHeader::GetHeader(ptr)->GetRequestedSize();
}

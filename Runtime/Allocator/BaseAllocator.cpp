/*
 * Gives each allocator a process-wide number and keeps its counters with relaxed atomic
 * operations. Allocation and resize raise the allocated total first and then carry it into the
 * peak, while deallocation leaves the peak alone.
 */
#include "Runtime/Allocator/BaseAllocator.h"

// Identifiers start at 1 for the first allocator of the process.
static std::atomic<int> g_IncrementIdentifier{0};

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name), m_AllocatorIdentifier(g_IncrementIdentifier.fetch_add(1) + 1)
{
}

BaseAllocator::~BaseAllocator() = default;

bool BaseAllocator::TryDeallocate(void* ptr)
{
    if (!Contains(ptr))
        return false;
    Deallocate(ptr);
    return true;
}

void BaseAllocator::UpdatePeak()
{
    const size_t allocated = m_TotalAllocatedBytes.load(std::memory_order_relaxed);
    size_t peak = m_PeakAllocatedBytes.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends as soon as another thread has stored a
    // value at least as high.
    while (allocated > peak && !m_PeakAllocatedBytes.compare_exchange_weak(peak, allocated, std::memory_order_relaxed))
    {
    }
}

void BaseAllocator::RegisterAllocationStatistics(size_t size, size_t overhead)
{
    m_TotalAllocatedBytes.fetch_add(size, std::memory_order_relaxed);
    m_BookKeepingMemoryUsage.fetch_add(overhead, std::memory_order_relaxed);
    m_NumAllocations.fetch_add(1, std::memory_order_relaxed);
    UpdatePeak();
}

void BaseAllocator::RegisterDeallocationStatistics(size_t size, size_t overhead)
{
    m_TotalAllocatedBytes.fetch_sub(size, std::memory_order_relaxed);
    m_BookKeepingMemoryUsage.fetch_sub(overhead, std::memory_order_relaxed);
    m_NumAllocations.fetch_sub(1, std::memory_order_relaxed);
}

void BaseAllocator::RegisterResizeStatistics(size_t grow, size_t shrink)
{
    // Growing first lets the peak see both blocks: with 1000 bytes live, resizing 100 to 160
    // reaches 1160 before settling at 1060.
    m_TotalAllocatedBytes.fetch_add(grow, std::memory_order_relaxed);
    UpdatePeak();
    m_TotalAllocatedBytes.fetch_sub(shrink, std::memory_order_relaxed);
}

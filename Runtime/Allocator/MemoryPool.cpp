#include "Runtime/Allocator/MemoryPool.h"

#include "Runtime/Allocator/AddressSanitizer.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace
{
size_t RoundUp(size_t value, size_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

// Free blocks need not be pointer-aligned (a 100-byte block size is allowed): the link is
// read and written bytewise. Under the address sanitizer a free block is marked unusable,
// its link included; the pool opens the link only while it reads or writes it.
void* ReadLink(const void* block)
{
    void* next;
    UnpoisonMemoryRegion(block, sizeof(next));
    memcpy(&next, block, sizeof(next));
    PoisonMemoryRegion(block, sizeof(next));
    return next;
}

void WriteLink(void* block, void* next)
{
    UnpoisonMemoryRegion(block, sizeof(next));
    memcpy(block, &next, sizeof(next));
    PoisonMemoryRegion(block, sizeof(next));
}

// The static pool list and the guard of the shared pools. The guard is a function-local
// static so it exists before any static initialiser asks for a pool.
std::mutex& StaticPoolGuard()
{
    static std::mutex s_Guard;
    return s_Guard;
}

dynamic_array<MemoryPool*>* s_MemoryPools = nullptr;
std::atomic<unsigned> s_StaticPoolGeneration{1};

void StaticInitializeCallback(void*)
{
    MemoryPool::StaticInitialize();
}

void StaticDestroyCallback(void*)
{
    MemoryPool::StaticDestroy();
}

RegisterRuntimeInitializeAndCleanup s_MemoryPoolCallbacks(StaticInitializeCallback, StaticDestroyCallback, 0);
} // namespace

MemoryPool::MemoryPool(bool threadSafe, const char* name, int blockSize, int bubbleSize, MemLabelIdentifier label,
                       int alignment)
    : m_Bubbles(label), m_Alignment(alignment), m_Label(label)
{
    if (blockSize < static_cast<int>(kMinBlockSize))
        blockSize = static_cast<int>(kMinBlockSize);
    m_BlockSize = blockSize;
    // A bubble holds at least one block.
    size_t bubble = RoundUp(bubbleSize > 0 ? static_cast<size_t>(bubbleSize) : 0, kBubbleGranularity);
    if (bubble < static_cast<size_t>(blockSize))
        bubble = RoundUp(static_cast<size_t>(blockSize), kBubbleGranularity);
    m_BubbleSize = static_cast<int>(bubble);
    m_BlocksPerBubble = m_BubbleSize / m_BlockSize;
    if (threadSafe)
        m_Lock = ORVANE_NEW(Mutex, label)();
}

MemoryPool::~MemoryPool()
{
    DeallocateAll();
    m_Bubbles.clear_dealloc();
    if (m_Lock != nullptr)
        ORVANE_DELETE(m_Lock, m_Label);
}

void* MemoryPool::Allocate(size_t size)
{
    if (m_Lock == nullptr)
        return AllocateLocked(size);
    Mutex::AutoLock lock(*m_Lock);
    return AllocateLocked(size);
}

void* MemoryPool::AllocateLocked(size_t size)
{
    if (size > static_cast<size_t>(m_BlockSize))
    {
        ErrorString(Format("requested larger amount than block size! requested: %d, blocksize: %d",
                           static_cast<int>(size), m_BlockSize)
                        .c_str());
        return nullptr;
    }
    if (m_HeadOfFreeList == nullptr)
        AllocNewBubble();
    if (m_HeadOfFreeList == nullptr)
        return nullptr;
    void* block = m_HeadOfFreeList;
    m_HeadOfFreeList = ReadLink(block);
    UnpoisonMemoryRegion(block, static_cast<size_t>(m_BlockSize));
    return block;
}

void MemoryPool::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    if (m_Lock != nullptr)
        m_Lock->Lock();
    PoisonMemoryRegion(block, static_cast<size_t>(m_BlockSize));
    WriteLink(block, m_HeadOfFreeList);
    m_HeadOfFreeList = block;
    if (m_Lock != nullptr)
        m_Lock->Unlock();
}

void MemoryPool::DeallocateAll()
{
    if (m_Lock != nullptr)
        m_Lock->Lock();
    for (void* bubble : m_Bubbles)
    {
        UnpoisonMemoryRegion(bubble, static_cast<size_t>(m_BubbleSize));
        ORVANE_FREE(m_Label, bubble);
    }
    m_Bubbles.clear();
    m_HeadOfFreeList = nullptr;
    if (m_Lock != nullptr)
        m_Lock->Unlock();
}

// Chains the new bubble's blocks in address order in front of the free list.
void MemoryPool::AllocNewBubble()
{
    void* memory = malloc_internal(static_cast<size_t>(m_BubbleSize), static_cast<size_t>(m_Alignment), m_Label,
                                   kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (memory == nullptr)
    {
        ErrorString("out of memory!");
        return;
    }
    m_Bubbles.push_back(memory);
    PoisonMemoryRegion(memory, static_cast<size_t>(m_BubbleSize));
    char* first = static_cast<char*>(memory);
    char* block = first;
    for (int i = 0; i < m_BlocksPerBubble - 1; ++i, block += m_BlockSize)
        WriteLink(block, block + m_BlockSize);
    WriteLink(block, m_HeadOfFreeList);
    m_HeadOfFreeList = first;
}

bool MemoryPool::BlockIsInBubble(const char* block, const char* bubble, size_t bubbleBytes)
{
    return block >= bubble && block < bubble + bubbleBytes;
}

long MemoryPool::CheckConsistency() const
{
    if (m_Lock != nullptr)
        m_Lock->Lock();
    const size_t usedBytes = static_cast<size_t>(m_BlocksPerBubble) * static_cast<size_t>(m_BlockSize);
    const size_t capacity = m_Bubbles.size() * static_cast<size_t>(m_BlocksPerBubble);
    std::unordered_set<const void*> seen;
    long count = 0;
    bool ok = true;
    for (const char* block = static_cast<const char*>(m_HeadOfFreeList); block != nullptr;
         block = static_cast<const char*>(ReadLink(block)))
    {
        bool inside = false;
        for (void* bubble : m_Bubbles)
        {
            const char* start = static_cast<const char*>(bubble);
            if (BlockIsInBubble(block, start, usedBytes) && (block - start) % m_BlockSize == 0)
            {
                inside = true;
                break;
            }
        }
        if (!inside || !seen.insert(block).second || static_cast<size_t>(count) >= capacity)
        {
            ok = false;
            break;
        }
        ++count;
    }
    if (m_Lock != nullptr)
        m_Lock->Unlock();
    return ok ? count : -1;
}

// --- static pools ---------------------------------------------------------------------

void MemoryPool::StaticInitialize()
{
    std::lock_guard<std::mutex> guard(StaticPoolGuard());
    if (s_MemoryPools == nullptr)
        s_MemoryPools = ORVANE_NEW(dynamic_array<MemoryPool*>, kMemPoolAlloc)(kMemPoolAlloc);
}

void MemoryPool::RegisterStaticMemoryPool(MemoryPool* pool)
{
    if (pool == nullptr)
        return;
    std::lock_guard<std::mutex> guard(StaticPoolGuard());
    // A pool registered before run-time initialisation creates the list itself.
    if (s_MemoryPools == nullptr)
        s_MemoryPools = ORVANE_NEW(dynamic_array<MemoryPool*>, kMemPoolAlloc)(kMemPoolAlloc);
    s_MemoryPools->push_back(pool);
}

void MemoryPool::StaticDestroy()
{
    std::lock_guard<std::mutex> guard(StaticPoolGuard());
    s_StaticPoolGeneration.fetch_add(1);
    if (s_MemoryPools == nullptr)
        return;
    for (MemoryPool* pool : *s_MemoryPools)
        ORVANE_DELETE(pool, kMemPoolAlloc);
    ORVANE_DELETE(s_MemoryPools, kMemPoolAlloc);
}

unsigned MemoryPool::GetStaticPoolGeneration()
{
    return s_StaticPoolGeneration.load();
}

MemoryPool& CreateSharedMemoryPool(size_t blockSize, SharedMemoryPoolSlot& slot)
{
    std::lock_guard<std::mutex> guard(StaticPoolGuard());
    const unsigned current = s_StaticPoolGeneration.load();
    MemoryPool* pool = slot.pool.load(std::memory_order_acquire);
    if (pool != nullptr && slot.generation.load(std::memory_order_acquire) == current)
        return *pool; // another thread made it meanwhile
    pool =
        ORVANE_NEW(MemoryPool, kMemPoolAlloc)(true, "mempoolalloc", static_cast<int>(blockSize), 0x8000, kMemPoolAlloc);
    if (s_MemoryPools == nullptr)
        s_MemoryPools = ORVANE_NEW(dynamic_array<MemoryPool*>, kMemPoolAlloc)(kMemPoolAlloc);
    s_MemoryPools->push_back(pool);
    slot.generation.store(current, std::memory_order_release);
    slot.pool.store(pool, std::memory_order_release);
    return *pool;
}

#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"

#include "Runtime/Allocator/AlignUp.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <climits>
#include <cstring>
#include <new>

namespace
{
constexpr uint32_t kMarkerMask = 0x0FFFFFFF;
constexpr uint32_t kOverflowFlag = 0x100;
constexpr uint32_t kBlockIndexMask = 0xFF;
constexpr int kOffsetShift = 9;
// The raw-start distance has 23 bits.
constexpr size_t kMaxAlign = size_t(1) << 22;
// Parks a block's live count far below 0 while the block is reset, so that an allocation
// racing with the reset backs off instead of landing in memory about to be handed out again.
constexpr int kResetting = INT_MIN / 2;

struct LinearHeader
{
    size_t size;
    uint32_t info;
    uint32_t marker;
};
static_assert(sizeof(LinearHeader) == ThreadsafeLinearAllocator::kHeaderSize, "header layout");

LinearHeader* HeaderOf(const void* ptr)
{
    return reinterpret_cast<LinearHeader*>(reinterpret_cast<uintptr_t>(ptr) - sizeof(LinearHeader));
}

} // namespace

ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(size_t blockSize, int maxBlockCount, const char* name,
                                                     MemoryManager* manager)
    : BaseAllocator(name), m_BlockSize(blockSize),
      m_MaxBlockCount(maxBlockCount < 0 ? 0 : (maxBlockCount > 256 ? 256 : maxBlockCount)),
      m_Manager(manager != nullptr ? manager : &GetMemoryManager())
{
    m_Blocks = static_cast<Block*>(MemoryManager::LowLevelAllocate(sizeof(Block) * size_t(m_MaxBlockCount)));
    if (m_Blocks == nullptr)
    {
        m_MaxBlockCount = 0; // everything overflows
        return;
    }
    for (int i = 0; i < m_MaxBlockCount; ++i)
        new (&m_Blocks[i]) Block{nullptr, {0}, {0}};
    SelectFreeBlock();
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
    Mutex::AutoLock lock(m_Mutex);
    const int count = m_NumBlocks.load();
    for (int i = 0; i < count; ++i)
        MemoryManager::LowLevelFree(m_Blocks[i].memory, m_BlockSize);
    for (int i = 0; i < m_MaxBlockCount; ++i)
        m_Blocks[i].~Block();
    m_OverflowAllocations.Clear();
    MemoryManager::LowLevelFree(m_Blocks, sizeof(Block) * size_t(m_MaxBlockCount));
}

bool ThreadsafeLinearAllocator::TryResetBlock(int index)
{
    Block& block = m_Blocks[index];
    int expected = 0;
    if (!block.liveAllocations.compare_exchange_strong(expected, kResetting))
        return false;
    block.used.store(0);
    block.liveAllocations.fetch_sub(kResetting);
    return true;
}

bool ThreadsafeLinearAllocator::SelectFreeBlock()
{
    const int current = m_CurrentBlock.load();
    const int count = m_NumBlocks.load();
    for (int i = 0; i < count; ++i)
    {
        if (i != current && m_Blocks[i].liveAllocations.load() == 0 && TryResetBlock(i))
        {
            m_CurrentBlock.store(i);
            return true;
        }
    }
    // The current block itself, once nothing in it is live (otherwise a full block whose
    // allocations were all freed while it was current would never be reused).
    if (current >= 0 && TryResetBlock(current))
        return true;
    if (count >= m_MaxBlockCount)
        return false;
    char* memory = static_cast<char*>(MemoryManager::LowLevelAllocate(m_BlockSize));
    if (memory == nullptr)
        return false;
    m_Blocks[count].memory = memory;
    m_Blocks[count].used.store(0);
    m_Blocks[count].liveAllocations.store(0);
    m_NumBlocks.store(count + 1);
    m_CurrentBlock.store(count);
    return true;
}

void* ThreadsafeLinearAllocator::Allocate(size_t size, size_t align)
{
    if (align < 16)
        align = 16;
    if (align > kMaxAlign || size > SIZE_MAX - align - kHeaderSize)
        return nullptr;
    const size_t need = size + align + kHeaderSize - 1;

    char* raw = nullptr;
    int index = -1;
    if (need < m_BlockSize)
    {
        for (;;)
        {
            const int current = m_CurrentBlock.load();
            if (current < 0)
                break;
            Block& block = m_Blocks[current];
            if (block.liveAllocations.fetch_add(1) < 0)
            {
                block.liveAllocations.fetch_sub(1); // being reset: look again
                continue;
            }
            const size_t used = block.used.fetch_add(need) + need;
            if (used <= m_BlockSize)
            {
                raw = block.memory + used - need;
                index = current;
                break;
            }
            block.liveAllocations.fetch_sub(1);

            Mutex::AutoLock lock(m_Mutex);
            if (m_CurrentBlock.load() == current && !SelectFreeBlock())
            {
                int expected = current;
                if (m_CurrentBlock.compare_exchange_strong(expected, -1))
                    break;
            }
        }
    }

    const bool overflow = raw == nullptr;
    if (overflow)
    {
        m_OverflowCount.fetch_add(1);
        raw = static_cast<char*>(m_Manager->Allocate(need, 16, kMemTempOverflow, 0, "", __LINE__));
        if (raw == nullptr)
        {
            m_OverflowCount.fetch_sub(1);
            return nullptr;
        }
    }

    char* user = reinterpret_cast<char*>(AlignUp(reinterpret_cast<uintptr_t>(raw) + kHeaderSize, align));
    LinearHeader* header = HeaderOf(user);
    header->size = size;
    header->info = (uint32_t(user - raw) << kOffsetShift) | (overflow ? kOverflowFlag : 0) |
                   (overflow ? 0 : uint32_t(index) & kBlockIndexMask);
    header->marker = kLiveMarker;
    if (overflow)
    {
        Mutex::AutoLock lock(m_Mutex);
        if (!m_OverflowAllocations.Register(user))
        {
            m_Manager->Deallocate(raw, kMemTempOverflow);
            m_OverflowCount.fetch_sub(1);
            return nullptr;
        }
    }
    return user;
}

void ThreadsafeLinearAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    LinearHeader* header = HeaderOf(ptr);
    if ((header->marker & kMarkerMask) != kLiveMarker)
    {
        ErrorString("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!");
        return;
    }
    header->marker = (header->marker & ~kMarkerMask) | kFreedMarker;
    const uint32_t info = header->info;
    char* raw = static_cast<char*>(ptr) - (info >> kOffsetShift);
    if ((info & kOverflowFlag) != 0)
    {
        {
            Mutex::AutoLock lock(m_Mutex);
            m_OverflowAllocations.Unregister(ptr);
        }
        m_Manager->Deallocate(raw, kMemTempOverflow);
        m_OverflowCount.fetch_sub(1);
        return;
    }

    const int index = int(info & kBlockIndexMask);
    if (m_Blocks[index].liveAllocations.fetch_sub(1) != 1 || m_CurrentBlock.load() != -1)
        return;
    // Every block was in use: the one just emptied becomes current at once.
    Mutex::AutoLock lock(m_Mutex);
    if (m_CurrentBlock.load() == -1 && TryResetBlock(index))
        m_CurrentBlock.store(index);
}

bool ThreadsafeLinearAllocator::TryDeallocate(void* ptr)
{
    Deallocate(ptr);
    return true;
}

void* ThreadsafeLinearAllocator::Reallocate(void* ptr, size_t size, size_t align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    LinearHeader* header = HeaderOf(ptr);
    if ((header->marker & kMarkerMask) != kLiveMarker)
    {
        ErrorString("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!");
        return nullptr;
    }
    const size_t oldSize = header->size;
    if (oldSize >= size && reinterpret_cast<uintptr_t>(ptr) % (align == 0 ? 1 : align) == 0)
        return ptr;
    void* moved = Allocate(size, align);
    if (moved == nullptr)
        return nullptr;
    memcpy(moved, ptr, oldSize < size ? oldSize : size);
    Deallocate(ptr);
    return moved;
}

bool ThreadsafeLinearAllocator::Contains(const void* ptr) const
{
    const char* p = static_cast<const char*>(ptr);
    const int count = m_NumBlocks.load();
    for (int i = 0; i < count; ++i)
    {
        const char* memory = m_Blocks[i].memory;
        if (p >= memory && p < memory + m_BlockSize)
            return true;
    }
    if (m_OverflowCount.load() < 1)
        return false;
    Mutex::AutoLock lock(m_Mutex);
    return m_OverflowAllocations.Contains(ptr);
}

size_t ThreadsafeLinearAllocator::GetPtrSize(const void* ptr) const
{
    return HeaderOf(ptr)->size;
}

bool ThreadsafeLinearAllocator::IsOverflowAllocation(const void* ptr)
{
    return (HeaderOf(ptr)->info & kOverflowFlag) != 0;
}

size_t ThreadsafeLinearAllocator::GetAllocatedMemorySize() const
{
    size_t total = 0;
    const int count = m_NumBlocks.load();
    for (int i = 0; i < count; ++i)
    {
        if (m_Blocks[i].liveAllocations.load() <= 0)
            continue;
        const size_t used = m_Blocks[i].used.load();
        total += used < m_BlockSize ? used : m_BlockSize;
    }
    return total;
}

size_t ThreadsafeLinearAllocator::GetReservedMemorySize() const
{
    return size_t(m_NumBlocks.load()) * m_BlockSize;
}

void ThreadsafeLinearAllocator::FrameMaintenance(bool cleanup)
{
    if (!cleanup)
        return;
    const int count = m_NumBlocks.load();
    for (int i = 0; i < count; ++i)
    {
        if (m_Blocks[i].liveAllocations.load() > 0)
        {
            ErrorString("There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact "
                        "performance");
            return;
        }
    }
}

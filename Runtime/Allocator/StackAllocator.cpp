/*
 * Serves temporaries by bumping a position through one block and hands what does not fit to the
 * fallback label's allocator. m_LastAlloc names the top, and the headers chain from it down to the
 * first allocation, so popping means following that chain. Later calls on a pointer sort it by
 * address, inside the block or not, to choose between its header and the fallback. Overflow is
 * added and taken off as it comes and goes, and its peak decides how far ManageSize enlarges the
 * block, which can be swapped only while nothing lives in it.
 */
#include "Runtime/Allocator/StackAllocator.h"

#include "Runtime/Allocator/AddressSanitizer.h"
#include "Runtime/Allocator/AlignUp.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <cstring>

namespace
{
// Offset from the block start of the first address at or after position aligned to align.
inline size_t AlignedOffset(const char* block, const char* position, size_t align)
{
    // Rounds the address itself, not the offset, since the block's start may be less aligned than
    // align asks. The mask needs align to be a power of two. With a block at a multiple of 16, a
    // position 40 bytes in and align 16 give 48.
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(position) + (align - 1)) & ~uintptr_t(align - 1);
    return size_t(aligned - reinterpret_cast<uintptr_t>(block));
}

// Every in-block header must itself be aligned.
inline size_t EffectiveAlign(size_t align)
{
    return align < 16 ? 16 : align;
}

// Doubling up to 1 MiB, then adding 1 MiB.
size_t NextBlockSize(size_t needed)
{
    // A need of 75,536 bytes stops at 131,072; a need of 3,000,000 doubles up to 1,048,576 and
    // then takes two steps of 1 MiB to 3,145,728.
    const size_t kMiB = 1024 * 1024;
    size_t size = 1;
    while (size < needed && size < kMiB)
        size *= 2;
    while (size < needed)
        size += kMiB;
    return size;
}
} // namespace

StackAllocator::StackAllocator(size_t blockSize, MemLabelIdentifier fallbackLabel, const char* name,
                               MemoryManager* manager)
    : BaseAllocator(name), m_FallbackLabel(fallbackLabel), m_Manager(manager != nullptr ? manager : &GetMemoryManager())
{
    m_Block = static_cast<char*>(MemoryManager::LowLevelAllocate(blockSize));
    // Without a block the size stays 0, so Allocate skips the block and every request goes to the
    // fallback.
    m_BlockSize = m_Block != nullptr ? blockSize : 0;
    m_TotalReservedBytes.store(m_BlockSize, std::memory_order_relaxed);
    // Under the address sanitizer only headers and live payloads of the block are usable.
    PoisonMemoryRegion(m_Block, m_BlockSize);
}

StackAllocator::~StackAllocator()
{
    UnpoisonMemoryRegion(m_Block, m_BlockSize);
    MemoryManager::LowLevelFree(m_Block, m_BlockSize);
}

StackAllocator::Header* StackAllocator::HeaderOf(const void* ptr)
{
    return reinterpret_cast<Header*>(reinterpret_cast<uintptr_t>(ptr) - kHeaderSize);
}

bool StackAllocator::InBlock(const void* ptr) const
{
    const char* p = static_cast<const char*>(ptr);
    return m_Block != nullptr && p >= m_Block && p < m_Block + m_BlockSize;
}

char* StackAllocator::FreePosition() const
{
    // An empty stack starts again at the block's start. Otherwise the top's own size gives its
    // end, so changing the size in the top's header moves this position with no other bookkeeping.
    if (m_LastAlloc == nullptr)
        return m_Block;
    return static_cast<char*>(m_LastAlloc) + (HeaderOf(m_LastAlloc)->sizeAndFreed >> 1);
}

BaseAllocator* StackAllocator::FallbackAllocator() const
{
    return m_Manager->GetAllocator(m_FallbackLabel);
}

void* StackAllocator::Allocate(size_t size, size_t align)
{
    align = EffectiveAlign(align);
    const size_t headerRoom = AlignUp(kHeaderSize, align);
    // Testing size against the block first also keeps a huge size from wrapping round in the sum
    // for need.
    if (m_Block != nullptr && size < m_BlockSize)
    {
        const size_t used = AlignedOffset(m_Block, FreePosition(), align);
        const size_t need = AlignUp(size + headerRoom, align);
        // used is tested first because rounding up can carry it past the block's end, where the
        // subtraction would wrap. For 24 bytes at align 16 with a 16-byte header, need is 40
        // rounded up to 48: in an empty block the payload starts at 16 and ends at 40, and the
        // next header room starts at 48.
        if (used < m_BlockSize && m_BlockSize - used >= need)
        {
            char* user = m_Block + used + headerRoom;
            Header* header = HeaderOf(user);
            UnpoisonMemoryRegion(header, kHeaderSize + size);
            header->prevTop = m_LastAlloc;
            header->sizeAndFreed = size << 1;
            m_LastAlloc = user;
            RegisterAllocationStatistics(size, kHeaderSize);
            return user;
        }
    }

    BaseAllocator* fallback = FallbackAllocator();
    void* ptr = fallback != nullptr ? fallback->Allocate(size, align) : nullptr;
    if (ptr == nullptr)
        return nullptr;
    // Counts the size the fallback reports, not the size asked for, so that the same figure can be
    // taken off when the block is freed.
    m_OverflowBytes += fallback->GetPtrSize(ptr);
    if (m_OverflowBytes > m_OverflowPeak)
        m_OverflowPeak = m_OverflowBytes;
    return ptr;
}

void StackAllocator::FreeInBlock(void* ptr)
{
    Header* header = HeaderOf(ptr);
    if ((header->sizeAndFreed & 1) != 0)
        return; // already freed: the statistics must not count it twice
    RegisterDeallocationStatistics(header->sizeAndFreed >> 1, kHeaderSize);
    PoisonMemoryRegion(ptr, header->sizeAndFreed >> 1);
    header->sizeAndFreed |= 1;
    if (ptr != m_LastAlloc)
        return; // its space comes back when everything above it is freed
    // Pops the freed top, then each allocation below it that was freed earlier, and stops at a
    // live one. With A, B and C stacked, freeing B only marks it; freeing C then drops both and
    // leaves A on top.
    do
        m_LastAlloc = HeaderOf(m_LastAlloc)->prevTop;
    while (m_LastAlloc != nullptr && (HeaderOf(m_LastAlloc)->sizeAndFreed & 1) != 0);
}

bool StackAllocator::TryDeallocate(void* ptr)
{
    if (ptr == nullptr)
        return true;
    if (InBlock(ptr))
    {
        // On an empty stack no address in the block can be live, so no header is read and the call
        // does nothing.
        if (m_LastAlloc != nullptr)
            FreeInBlock(ptr);
        return true;
    }
    BaseAllocator* fallback = FallbackAllocator();
    if (fallback == nullptr)
        return true;
    // A pointer that is not an overflow block must not skew the overflow count that drives
    // the next resize; the fallback allocator reports it.
    if (fallback->Contains(ptr))
        m_OverflowBytes -= fallback->GetPtrSize(ptr);
    fallback->Deallocate(ptr);
    return true;
}

void StackAllocator::Deallocate(void* ptr)
{
    TryDeallocate(ptr);
}

void* StackAllocator::Reallocate(void* ptr, size_t size, size_t align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    align = EffectiveAlign(align);

    if (InBlock(ptr))
    {
        Header* header = HeaderOf(ptr);
        const size_t oldSize = header->sizeAndFreed >> 1;
        const size_t freeStart = AlignedOffset(m_Block, FreePosition(), align);
        const size_t freeSpace = freeStart < m_BlockSize ? m_BlockSize - freeStart : 0;
        const bool aligned = reinterpret_cast<uintptr_t>(ptr) % align == 0;
        // Staying in place needs a size no larger than the old one, or the top position, where
        // nothing above can be overwritten. The address must also suit align, which may be
        // stricter than at the first allocation. A top of 100 bytes with 50 free above it can grow
        // to 149, as the test is strict; 150 moves.
        if ((oldSize >= size || ptr == m_LastAlloc) && aligned && freeSpace + oldSize > size)
        {
            // Shrinking an allocation below the top gives no room back yet, since the free
            // position depends on the top alone.
            header->sizeAndFreed = (size << 1) | (header->sizeAndFreed & 1);
            PoisonMemoryRegion(ptr, oldSize);
            UnpoisonMemoryRegion(ptr, size);
            RegisterResizeStatistics(size, oldSize);
            return ptr;
        }
        // The old allocation stays whole until the new one exists, so a failure leaves the
        // caller's data as it was. If the copy lands in the block it becomes the top, and the old
        // one beneath it is only marked as freed.
        void* moved = Allocate(size, align);
        if (moved == nullptr)
            return nullptr;
        memcpy(moved, ptr, oldSize < size ? oldSize : size);
        FreeInBlock(ptr);
        return moved;
    }

    BaseAllocator* fallback = FallbackAllocator();
    if (fallback == nullptr)
        return nullptr;
    // Read before the call, because ptr may no longer be valid once the fallback has moved the
    // block.
    const size_t oldSize = fallback->GetPtrSize(ptr);
    void* moved = fallback->Reallocate(ptr, size, align);
    if (moved == nullptr)
        return nullptr;
    m_OverflowBytes += fallback->GetPtrSize(moved);
    m_OverflowBytes -= oldSize;
    if (m_OverflowBytes > m_OverflowPeak)
        m_OverflowPeak = m_OverflowBytes;
    return moved;
}

bool StackAllocator::Contains(const void* ptr) const
{
    if (ptr != nullptr && ptr == m_LastAlloc)
        return true;
    if (m_LastAlloc != nullptr && InBlock(ptr))
        return true;
    BaseAllocator* fallback = FallbackAllocator();
    return fallback != nullptr && fallback->Contains(ptr);
}

size_t StackAllocator::GetPtrSize(const void* ptr) const
{
    // ptr must be the start of an allocation here: whatever lies just before it is read as its
    // header.
    if (InBlock(ptr))
        return HeaderOf(ptr)->sizeAndFreed >> 1;
    BaseAllocator* fallback = FallbackAllocator();
    return fallback != nullptr ? fallback->GetPtrSize(ptr) : 0;
}

bool StackAllocator::IsOverflowAllocation(const void* ptr) const
{
    BaseAllocator* fallback = FallbackAllocator();
    return fallback != nullptr && fallback->Contains(ptr);
}

void StackAllocator::FrameMaintenance(bool)
{
    ManageSize();
}

void StackAllocator::ManageSize()
{
    // Live allocations would be left pointing into the released block, so the stack must be empty.
    // A peak of 0 means nothing has overflowed since the last growth.
    if (m_LastAlloc != nullptr || m_OverflowBytes != 0 || m_OverflowPeak == 0)
        return;
    // A block of 65,536 bytes with a peak of 10,000 needs 75,536 and becomes 131,072. The peak is
    // above 0 here, so the new block is larger than the old.
    const size_t newSize = NextBlockSize(m_BlockSize + size_t(m_OverflowPeak));
    // The new block first: on failure the old one stays.
    char* block = static_cast<char*>(MemoryManager::LowLevelAllocate(newSize));
    // The peak is kept, so the next maintenance tries again.
    if (block == nullptr)
        return;
    UnpoisonMemoryRegion(m_Block, m_BlockSize);
    MemoryManager::LowLevelFree(m_Block, m_BlockSize);
    PoisonMemoryRegion(block, newSize);
    m_Block = block;
    m_BlockSize = newSize;
    m_TotalReservedBytes.store(newSize, std::memory_order_relaxed);
    m_OverflowBytes = 0;
    m_OverflowPeak = 0;
}

void StackAllocator::SetBlockSize(size_t size)
{
    UnpoisonMemoryRegion(m_Block, m_BlockSize);
    char* block = static_cast<char*>(MemoryManager::LowLevelReallocate(m_Block, size, m_BlockSize));
    // Null counts as a failure only for a size other than 0. Size 0 leaves a block size of 0,
    // after which Allocate uses the fallback alone.
    if (block == nullptr && size != 0)
    {
        // Poisoning the whole block is right only on an empty stack; otherwise it would cover live
        // payloads too.
        if (m_LastAlloc == nullptr)
            PoisonMemoryRegion(m_Block, m_BlockSize);
        return;
    }
    if (m_LastAlloc == nullptr)
        PoisonMemoryRegion(block, size);
    m_Block = block;
    m_BlockSize = size;
    m_TotalReservedBytes.store(size, std::memory_order_relaxed);
}

#include "Runtime/Allocator/tlsf.h"

#include "Runtime/Allocator/AddressSanitizer.h"
#include "Runtime/Allocator/AlignUp.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdint>
#include <cstring>

// Under the address sanitizer every byte of a pool but the payloads of used blocks is marked
// unusable, so a caller touching a freed block or running past its own is reported. The heap
// itself keeps its headers and free-list links in exactly those bytes: its own code is left
// unchecked.
#if defined(ORVANE_ADDRESS_SANITIZER) && defined(__clang__)
#pragma clang attribute push(__attribute__((no_sanitize("address"))), apply_to = function)
#define ORVANE_TLSF_UNCHECKED_PUSHED
#endif

namespace
{
// ---------------------------------------------------------------------------------------
// Parameters
// ---------------------------------------------------------------------------------------

constexpr int kAlignSizeLog2 = 3;
constexpr size_t kAlignSize = size_t(1) << kAlignSizeLog2;

// Sizes within one first-level class are split into 32 second-level lists.
constexpr int kSlIndexCountLog2 = 5;
constexpr int kSlIndexCount = 1 << kSlIndexCountLog2;

// Blocks below the small-block limit all use first-level class 0, in 8-byte steps.
constexpr int kFlIndexMax = 32;
constexpr int kFlIndexShift = kSlIndexCountLog2 + kAlignSizeLog2;
constexpr int kFlIndexCount = kFlIndexMax - kFlIndexShift + 1;
constexpr size_t kSmallBlockSize = size_t(1) << kFlIndexShift;

static_assert(kAlignSize == kTlsfAlignSize, "alignment");
static_assert(kFlIndexCount <= 32, "first-level bitmap is 32 bits");

// ---------------------------------------------------------------------------------------
// Blocks
// ---------------------------------------------------------------------------------------

// The previous-physical pointer is valid only while the previous block is free: it lies in
// the last word of that block's payload. The free-list links exist only in free blocks.
struct BlockHeader
{
    BlockHeader* prevPhysBlock;
    size_t size; // payload bytes | free bit | previous-free bit
    BlockHeader* nextFree;
    BlockHeader* prevFree;
};

constexpr size_t kBlockFreeBit = 1;
constexpr size_t kBlockPrevFreeBit = 2;
constexpr size_t kBlockFlags = kBlockFreeBit | kBlockPrevFreeBit;

// A used block costs its size word; the payload starts right after it.
constexpr size_t kBlockHeaderOverhead = sizeof(size_t);
constexpr size_t kBlockStartOffset = offsetof(BlockHeader, size) + sizeof(size_t);
// A free block must hold its list links and the next block's previous-physical pointer.
constexpr size_t kBlockSizeMin = sizeof(BlockHeader) - sizeof(BlockHeader*);
constexpr size_t kBlockSizeMax = size_t(1) << kFlIndexMax;
// A leading gap split off for alignment must itself be a whole free block.
constexpr size_t kGapMinimum = sizeof(BlockHeader);

static_assert(kBlockSizeMin == kTlsfBlockSizeMin, "minimum block size");
static_assert(kBlockSizeMax == kTlsfBlockSizeMax, "maximum block size");

struct Control
{
    BlockHeader blockNull; // terminates every free list
    unsigned int flBitmap;
    unsigned int slBitmap[kFlIndexCount];
    BlockHeader* blocks[kFlIndexCount][kSlIndexCount];
};

static_assert(sizeof(Control) % kAlignSize == 0, "the pool must start aligned");

inline size_t BlockSize(const BlockHeader* block)
{
    return block->size & ~kBlockFlags;
}

inline void BlockSetSize(BlockHeader* block, size_t size)
{
    block->size = size | (block->size & kBlockFlags);
}

inline bool BlockIsLast(const BlockHeader* block)
{
    return BlockSize(block) == 0;
}

inline bool BlockIsFree(const BlockHeader* block)
{
    return (block->size & kBlockFreeBit) != 0;
}
inline void BlockSetFree(BlockHeader* block)
{
    block->size |= kBlockFreeBit;
}
inline void BlockSetUsed(BlockHeader* block)
{
    block->size &= ~kBlockFreeBit;
}

inline bool BlockIsPrevFree(const BlockHeader* block)
{
    return (block->size & kBlockPrevFreeBit) != 0;
}
inline void BlockSetPrevFree(BlockHeader* block)
{
    block->size |= kBlockPrevFreeBit;
}
inline void BlockSetPrevUsed(BlockHeader* block)
{
    block->size &= ~kBlockPrevFreeBit;
}

inline BlockHeader* BlockFromPtr(const void* ptr)
{
    return reinterpret_cast<BlockHeader*>(reinterpret_cast<uintptr_t>(ptr) - kBlockStartOffset);
}

inline void* BlockToPtr(const BlockHeader* block)
{
    return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(block) + kBlockStartOffset);
}

inline BlockHeader* OffsetToBlock(const void* ptr, ptrdiff_t offset)
{
    return reinterpret_cast<BlockHeader*>(reinterpret_cast<intptr_t>(ptr) + offset);
}

inline BlockHeader* BlockPrev(const BlockHeader* block)
{
    return block->prevPhysBlock;
}

// The next block's header starts in the last word of this block's payload.
inline BlockHeader* BlockNext(const BlockHeader* block)
{
    return OffsetToBlock(BlockToPtr(block), ptrdiff_t(BlockSize(block)) - ptrdiff_t(kBlockHeaderOverhead));
}

inline BlockHeader* BlockLinkNext(BlockHeader* block)
{
    BlockHeader* next = BlockNext(block);
    next->prevPhysBlock = block;
    return next;
}

inline void BlockMarkAsFree(BlockHeader* block)
{
    BlockHeader* next = BlockLinkNext(block);
    BlockSetPrevFree(next);
    BlockSetFree(block);
}

inline void BlockMarkAsUsed(BlockHeader* block)
{
    BlockHeader* next = BlockNext(block);
    BlockSetPrevUsed(next);
    BlockSetUsed(block);
}

inline size_t AlignDown(size_t x, size_t align)
{
    return x - (x & (align - 1));
}

inline void* AlignPtr(const void* ptr, size_t align)
{
    return reinterpret_cast<void*>(AlignUp(reinterpret_cast<uintptr_t>(ptr), align));
}

// 0 for sizes outside the heap's range; otherwise aligned and at least the minimum block.
size_t AdjustRequestSize(size_t size, size_t align)
{
    if (size == 0 || size >= kBlockSizeMax)
        return 0;
    const size_t aligned = AlignUp(size, align);
    return aligned < kBlockSizeMin ? kBlockSizeMin : aligned;
}

inline int HighestBit(size_t x)
{
    return 63 - __builtin_clzll(static_cast<unsigned long long>(x));
}

inline int LowestBit(unsigned int x)
{
    return __builtin_ctz(x);
}

// ---------------------------------------------------------------------------------------
// Size classes
// ---------------------------------------------------------------------------------------

void MappingInsert(size_t size, int* fli, int* sli)
{
    if (size < kSmallBlockSize)
    {
        *fli = 0;
        *sli = int(size / (kSmallBlockSize / kSlIndexCount));
        return;
    }
    // A pool of exactly the maximum size is one block one past the last class: it shares
    // the last list, whose blocks are all large enough for any request that searches it.
    if (size >= kBlockSizeMax)
    {
        *fli = kFlIndexCount - 1;
        *sli = kSlIndexCount - 1;
        return;
    }
    const int fl = HighestBit(size);
    *sli = int(size >> (fl - kSlIndexCountLog2)) ^ (1 << kSlIndexCountLog2);
    *fli = fl - (kFlIndexShift - 1);
}

// Rounds the request up to the next list start, so any block of the list found fits.
void MappingSearch(size_t size, int* fli, int* sli)
{
    if (size >= kSmallBlockSize)
        size += (size_t(1) << (HighestBit(size) - kSlIndexCountLog2)) - 1;
    if (size >= kBlockSizeMax)
    {
        *fli = kFlIndexCount; // no class holds such a block
        *sli = 0;
        return;
    }
    MappingInsert(size, fli, sli);
}

BlockHeader* SearchSuitableBlock(Control* control, int* fli, int* sli)
{
    int fl = *fli;
    int sl = *sli;
    unsigned int slMap = control->slBitmap[fl] & (~0u << sl);
    if (slMap == 0)
    {
        const unsigned int flMap = fl + 1 < 32 ? control->flBitmap & (~0u << (fl + 1)) : 0;
        if (flMap == 0)
            return nullptr;
        fl = LowestBit(flMap);
        *fli = fl;
        slMap = control->slBitmap[fl];
    }
    sl = LowestBit(slMap);
    *sli = sl;
    return control->blocks[fl][sl];
}

void RemoveFreeBlock(Control* control, BlockHeader* block, int fl, int sl)
{
    BlockHeader* prev = block->prevFree;
    BlockHeader* next = block->nextFree;
    next->prevFree = prev;
    prev->nextFree = next;
    if (control->blocks[fl][sl] != block)
        return;
    control->blocks[fl][sl] = next;
    if (next == &control->blockNull)
    {
        control->slBitmap[fl] &= ~(1u << sl);
        if (control->slBitmap[fl] == 0)
            control->flBitmap &= ~(1u << fl);
    }
}

void InsertFreeBlock(Control* control, BlockHeader* block, int fl, int sl)
{
    BlockHeader* current = control->blocks[fl][sl];
    block->nextFree = current;
    block->prevFree = &control->blockNull;
    current->prevFree = block;
    control->blocks[fl][sl] = block;
    control->flBitmap |= (1u << fl);
    control->slBitmap[fl] |= (1u << sl);
}

void BlockRemove(Control* control, BlockHeader* block)
{
    int fl, sl;
    MappingInsert(BlockSize(block), &fl, &sl);
    RemoveFreeBlock(control, block, fl, sl);
}

void BlockInsert(Control* control, BlockHeader* block)
{
    int fl, sl;
    MappingInsert(BlockSize(block), &fl, &sl);
    InsertFreeBlock(control, block, fl, sl);
}

bool BlockCanSplit(const BlockHeader* block, size_t size)
{
    return BlockSize(block) >= sizeof(BlockHeader) + size;
}

// Splits block at size bytes of payload; the remainder is a new free block.
BlockHeader* BlockSplit(BlockHeader* block, size_t size)
{
    BlockHeader* remaining = OffsetToBlock(BlockToPtr(block), ptrdiff_t(size) - ptrdiff_t(kBlockHeaderOverhead));
    const size_t remainSize = BlockSize(block) - (size + kBlockHeaderOverhead);
    remaining->size = remainSize; // fresh header: flags set by the caller
    BlockSetSize(block, size);
    BlockMarkAsFree(remaining);
    return remaining;
}

BlockHeader* BlockAbsorb(BlockHeader* prev, BlockHeader* block)
{
    prev->size += BlockSize(block) + kBlockHeaderOverhead;
    BlockLinkNext(prev);
    return prev;
}

BlockHeader* BlockMergePrev(Control* control, BlockHeader* block)
{
    if (!BlockIsPrevFree(block))
        return block;
    BlockHeader* prev = BlockPrev(block);
    BlockRemove(control, prev);
    return BlockAbsorb(prev, block);
}

BlockHeader* BlockMergeNext(Control* control, BlockHeader* block)
{
    BlockHeader* next = BlockNext(block);
    if (!BlockIsFree(next))
        return block;
    BlockRemove(control, next);
    return BlockAbsorb(block, next);
}

// Returns the tail of a free block beyond size to the lists.
void BlockTrimFree(Control* control, BlockHeader* block, size_t size)
{
    if (!BlockCanSplit(block, size))
        return;
    BlockHeader* remaining = BlockSplit(block, size);
    BlockLinkNext(block);
    BlockSetPrevFree(remaining);
    BlockInsert(control, remaining);
}

// Returns the tail of a used block beyond size to the lists, merged with its neighbour.
void BlockTrimUsed(Control* control, BlockHeader* block, size_t size)
{
    if (!BlockCanSplit(block, size))
        return;
    BlockHeader* remaining = BlockSplit(block, size);
    BlockSetPrevUsed(remaining);
    remaining = BlockMergeNext(control, remaining);
    BlockInsert(control, remaining);
}

// Splits a leading gap off a free block as a free block of its own; returns the rest.
BlockHeader* BlockTrimFreeLeading(Control* control, BlockHeader* block, size_t size)
{
    if (!BlockCanSplit(block, size))
        return block;
    BlockHeader* remaining = BlockSplit(block, size - kBlockHeaderOverhead);
    BlockSetPrevFree(remaining);
    BlockLinkNext(block);
    BlockInsert(control, block);
    return remaining;
}

BlockHeader* BlockLocateFree(Control* control, size_t size)
{
    if (size == 0)
        return nullptr;
    int fl, sl;
    MappingSearch(size, &fl, &sl);
    if (fl >= kFlIndexCount)
        return nullptr;
    BlockHeader* block = SearchSuitableBlock(control, &fl, &sl);
    if (block == nullptr || block == &control->blockNull)
        return nullptr;
    RemoveFreeBlock(control, block, fl, sl);
    return block;
}

void* BlockPrepareUsed(Control* control, BlockHeader* block, size_t size)
{
    if (block == nullptr)
        return nullptr;
    BlockTrimFree(control, block, size);
    BlockMarkAsUsed(block);
    UnpoisonMemoryRegion(BlockToPtr(block), BlockSize(block));
    return BlockToPtr(block);
}

void ControlConstruct(Control* control)
{
    control->blockNull.nextFree = &control->blockNull;
    control->blockNull.prevFree = &control->blockNull;
    control->blockNull.prevPhysBlock = nullptr;
    control->blockNull.size = 0;
    control->flBitmap = 0;
    for (int i = 0; i < kFlIndexCount; ++i)
    {
        control->slBitmap[i] = 0;
        for (int j = 0; j < kSlIndexCount; ++j)
            control->blocks[i][j] = &control->blockNull;
    }
}

// The first block's header begins in the control structure's last word (its
// previous-physical pointer is never used: nothing precedes it).
BlockHeader* FirstBlock(tlsf_t tlsf)
{
    return OffsetToBlock(static_cast<char*>(tlsf) + sizeof(Control), -ptrdiff_t(kBlockHeaderOverhead));
}

void DefaultWalker(void* ptr, size_t size, int used, void*)
{
    printf_console("\t%p %s size: %zx (%p)\n", ptr, used ? "used" : "free", size,
                   static_cast<void*>(BlockFromPtr(ptr)));
}

struct IntegrityState
{
    bool prevFree;
    int status;
};

void IntegrityWalker(void* ptr, size_t size, int used, void* user)
{
    IntegrityState* state = static_cast<IntegrityState*>(user);
    const BlockHeader* block = BlockFromPtr(ptr);
    if (BlockIsPrevFree(block) != state->prevFree)
        --state->status;
    state->prevFree = used == 0;
}
} // namespace

size_t tlsf_size()
{
    return sizeof(Control);
}

size_t tlsf_pool_overhead()
{
    return 2 * kBlockHeaderOverhead;
}

size_t tlsf_create_size_min()
{
    return tlsf_size() + tlsf_pool_overhead() + kBlockSizeMin;
}

size_t tlsf_create_size_max()
{
    return tlsf_size() + tlsf_pool_overhead() + kBlockSizeMax;
}

tlsf_t tlsf_create(void* memory, size_t bytes)
{
    if (memory == nullptr)
        return nullptr;
    if (reinterpret_cast<uintptr_t>(memory) % kAlignSize != 0)
    {
        printf_console("tlsf_create: Memory must be aligned to %zu bytes.\n", kAlignSize);
        return nullptr;
    }
    const size_t overhead = tlsf_size() + tlsf_pool_overhead();
    const size_t poolBytes = bytes < overhead ? 0 : AlignDown(bytes - overhead, kAlignSize);
    if (poolBytes < kBlockSizeMin || poolBytes > kBlockSizeMax)
    {
        printf_console("tlsf_create: Pool size must be between %zu and %zu bytes.\n", tlsf_create_size_min(),
                       tlsf_create_size_max());
        return nullptr;
    }

    Control* control = static_cast<Control*>(memory);
    ControlConstruct(control);

    BlockHeader* block = FirstBlock(memory);
    block->size = poolBytes;
    BlockSetFree(block);
    BlockSetPrevUsed(block);
    BlockInsert(control, block);

    // The zero-size sentinel ends every physical walk and is never merged.
    BlockHeader* sentinel = BlockLinkNext(block);
    sentinel->size = 0;
    BlockSetUsed(sentinel);
    BlockSetPrevFree(sentinel);
    // Marking costs a write of an eighth of the region: a huge pool marks only what it takes back.
    constexpr size_t kMarkAheadLimit = size_t(64) << 20;
    if (bytes <= kMarkAheadLimit)
        PoisonMemoryRegion(memory, bytes);
    return memory;
}

// The pool's memory goes back to its owner usable again: up to the end of the sentinel.
void tlsf_destroy(tlsf_t tlsf)
{
#if defined(ORVANE_ADDRESS_SANITIZER)
    if (tlsf == nullptr)
        return;
    BlockHeader* block = FirstBlock(tlsf);
    while (!BlockIsLast(block))
        block = BlockNext(block);
    UnpoisonMemoryRegion(tlsf, size_t(static_cast<char*>(BlockToPtr(block)) - static_cast<char*>(tlsf)));
#else
    (void)tlsf;
#endif
}

void* tlsf_memalign(tlsf_t tlsf, size_t alignment, size_t size)
{
    Control* control = static_cast<Control*>(tlsf);
    if (alignment > kBlockSizeMax || (alignment & (alignment - 1)) != 0)
        return nullptr;
    const size_t adjust = AdjustRequestSize(size, kAlignSize);

    // Room for a leading gap that is a whole free block of its own.
    const size_t searchSize =
        (adjust != 0 && alignment > kAlignSize) ? AlignUp(adjust + alignment + kGapMinimum, alignment) : adjust;
    BlockHeader* block = BlockLocateFree(control, searchSize);
    if (block != nullptr && alignment > kAlignSize)
    {
        void* ptr = BlockToPtr(block);
        void* aligned = AlignPtr(ptr, alignment);
        size_t gap = size_t(static_cast<char*>(aligned) - static_cast<char*>(ptr));
        if (gap != 0 && gap < kGapMinimum)
        {
            const size_t remain = kGapMinimum - gap;
            const size_t offset = remain > alignment ? remain : alignment;
            aligned = AlignPtr(static_cast<char*>(aligned) + offset, alignment);
            gap = size_t(static_cast<char*>(aligned) - static_cast<char*>(ptr));
        }
        if (gap != 0)
            block = BlockTrimFreeLeading(control, block, gap);
    }
    return BlockPrepareUsed(control, block, adjust);
}

void tlsf_free(tlsf_t tlsf, void* ptr)
{
    if (ptr == nullptr)
        return;
    Control* control = static_cast<Control*>(tlsf);
    BlockHeader* block = BlockFromPtr(ptr);
    PoisonMemoryRegion(ptr, BlockSize(block));
    BlockMarkAsFree(block);
    block = BlockMergePrev(control, block);
    block = BlockMergeNext(control, block);
    BlockInsert(control, block);
}

void* tlsf_realloc_align(tlsf_t tlsf, void* ptr, size_t alignment, size_t size)
{
    Control* control = static_cast<Control*>(tlsf);
    if (ptr == nullptr)
        return tlsf_memalign(tlsf, alignment, size);
    if (size == 0)
    {
        tlsf_free(tlsf, ptr);
        return nullptr;
    }

    const size_t adjust = AdjustRequestSize(size, kAlignSize);
    // A size beyond the heap's range can never be served; trimming to it would corrupt the block.
    if (adjust == 0)
        return nullptr;

    BlockHeader* block = BlockFromPtr(ptr);
    BlockHeader* next = BlockNext(block);
    const size_t current = BlockSize(block);
    const size_t combined = current + BlockSize(next) + kBlockHeaderOverhead;
    const bool fits = current >= adjust || (BlockIsFree(next) && combined >= adjust);
    const bool aligned = alignment == 0 || reinterpret_cast<uintptr_t>(ptr) % alignment == 0;

    if (!fits || !aligned)
    {
        void* moved = tlsf_memalign(tlsf, alignment, size);
        if (moved == nullptr)
            return nullptr;
        memcpy(moved, ptr, current < size ? current : size);
        tlsf_free(tlsf, ptr);
        return moved;
    }

    if (adjust > current)
    {
        BlockMergeNext(control, block);
        BlockMarkAsUsed(block);
    }
    BlockTrimUsed(control, block, adjust);
    // Grown in place the payload gains bytes; shrunk, its old tail belongs to the heap.
    PoisonMemoryRegion(ptr, current);
    UnpoisonMemoryRegion(ptr, BlockSize(block));
    return ptr;
}

size_t tlsf_block_size(void* ptr)
{
    if (ptr == nullptr)
        return 0;
    return BlockSize(BlockFromPtr(ptr));
}

void tlsf_walk_heap(tlsf_t tlsf, tlsf_walker walker, void* user)
{
    if (walker == nullptr)
        walker = DefaultWalker;
    for (BlockHeader* block = FirstBlock(tlsf); !BlockIsLast(block); block = BlockNext(block))
        walker(BlockToPtr(block), BlockSize(block), !BlockIsFree(block), user);
}

int tlsf_check_heap(tlsf_t tlsf)
{
    Control* control = static_cast<Control*>(tlsf);
    int status = 0;

    // Physical order: every block's previous-free bit mirrors its neighbour.
    IntegrityState state = {false, 0};
    tlsf_walk_heap(tlsf, IntegrityWalker, &state);
    status += state.status;
    {
        BlockHeader* block = FirstBlock(tlsf);
        while (!BlockIsLast(block))
            block = BlockNext(block);
        if (BlockIsPrevFree(block) != state.prevFree)
            --status;
    }

    for (int i = 0; i < kFlIndexCount; ++i)
    {
        for (int j = 0; j < kSlIndexCount; ++j)
        {
            const bool flMap = (control->flBitmap & (1u << i)) != 0;
            const unsigned int slList = control->slBitmap[i];
            const bool slMap = (slList & (1u << j)) != 0;
            BlockHeader* block = control->blocks[i][j];

            if (!flMap && slMap)
                --status;
            if (!slMap)
            {
                if (block != &control->blockNull)
                    --status;
                continue;
            }
            if (slList == 0)
                --status;
            if (block == &control->blockNull)
                --status;

            for (; block != &control->blockNull; block = block->nextFree)
            {
                if (!BlockIsFree(block))
                    --status;
                if (BlockIsPrevFree(block))
                    --status;
                if (!BlockIsPrevFree(BlockNext(block)))
                    --status;
                if (BlockSize(block) < kBlockSizeMin)
                    --status;
                int fl, sl;
                MappingInsert(BlockSize(block), &fl, &sl);
                if (fl != i || sl != j)
                    --status;
            }
        }
    }
    return status;
}

void tlsf_mapping_insert(size_t size, int* fl, int* sl)
{
    MappingInsert(size, fl, sl);
}

void tlsf_mapping_search(size_t size, int* fl, int* sl)
{
    MappingSearch(size, fl, sl);
}

#if defined(ORVANE_TLSF_UNCHECKED_PUSHED)
#pragma clang attribute pop
#undef ORVANE_TLSF_UNCHECKED_PUSHED
#endif

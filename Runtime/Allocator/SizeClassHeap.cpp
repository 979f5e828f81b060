#include "Runtime/Allocator/SizeClassHeap.h"

#include "Runtime/Allocator/AddressSanitizer.h"
#include "Runtime/Allocator/AllocatorLock.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <pthread.h>
#include <sys/mman.h>

// ---------------------------------------------------------------------------------------------
// Classes: steps of 16 bytes up to 128, then four steps per doubling up to 32 KiB.

namespace SizeClassHeapDetail
{
constexpr int kLinearClasses = 8;
constexpr size_t kRegionBytes = size_t(4) << 30;
constexpr int kSpanShift = 18; // 256 KiB spans
constexpr size_t kSpanBytes = size_t(1) << kSpanShift;
constexpr size_t kSpanCount = kRegionBytes / kSpanBytes;
constexpr int kCachesPerThread = 4;
constexpr int kMaxHeaps = 16;
// A thread's list never holds more than the largest limit.
constexpr uint32_t kMaxListLength = 256;
constexpr uint32_t kMaxBatches = 32;
// Spans, and the shared lists of their free blocks, belong to one of a few arenas; each thread
// draws on one (in turn as threads come), so threads running together seldom hold neighbouring
// blocks, and blocks given back go to the arena of their span.
constexpr uint32_t kArenas = SizeClassHeap::kArenaCount;

constexpr size_t ClassSizeOf(int sizeClass)
{
    if (sizeClass < kLinearClasses)
        return size_t(sizeClass + 1) * 16;
    const int group = (sizeClass - kLinearClasses) / 4; // 0: 129..256
    const int step = (sizeClass - kLinearClasses) % 4;
    const size_t base = size_t(128) << group;
    return base + size_t(step + 1) * (base / 4);
}

struct ClassTables
{
    size_t sizes[SizeClassHeap::kClassCount];
    // A thread's list gives half of itself away past this count: about 32 KiB of blocks, at
    // least 4 and at most 256.
    uint32_t limits[SizeClassHeap::kClassCount];
    uint32_t blocksPerSpan[SizeClassHeap::kClassCount];
    uint8_t upTo1024[1024 / 16 + 1]; // class of (size + 15) / 16
};

constexpr ClassTables MakeClassTables()
{
    ClassTables tables{};
    for (int c = 0; c < SizeClassHeap::kClassCount; ++c)
    {
        tables.sizes[c] = ClassSizeOf(c);
        tables.limits[c] = uint32_t(std::clamp<size_t>(32768 / tables.sizes[c], 4, 256));
        tables.blocksPerSpan[c] = uint32_t(kSpanBytes / tables.sizes[c]);
    }
    int c = 0;
    for (size_t granules = 0; granules <= 1024 / 16; ++granules)
    {
        while (ClassSizeOf(c) < granules * 16)
            ++c;
        tables.upTo1024[granules] = uint8_t(c);
    }
    return tables;
}
constexpr ClassTables kTables = MakeClassTables();
static_assert(ClassSizeOf(SizeClassHeap::kClassCount - 1) == SizeClassHeap::kMaxBlockSize);
static_assert(ClassSizeOf(kLinearClasses) == 160 && ClassSizeOf(kLinearClasses + 3) == 256);

// Every heap alive, by identifier, so that a thread's end gives its caches only to heaps that
// still exist. Identifiers are never reused: a cache of a destroyed heap is simply dropped.
struct HeapEntry
{
    uint64_t id;
    SizeClassHeap* heap;
};
std::mutex g_HeapRegistryLock;
HeapEntry g_Heaps[kMaxHeaps];
std::atomic<uint64_t> g_NextHeapId{1};

SizeClassHeap* FindLiveHeap(uint64_t id)
{
    for (HeapEntry& entry : g_Heaps)
        if (entry.id == id)
            return entry.heap;
    return nullptr;
}
} // namespace SizeClassHeapDetail

struct SizeClassHeap::Central
{
    struct Batch
    {
        void* head;
        uint32_t count;
    };
    AllocatorLock lock;
    // Free blocks in the batches threads gave back, each taken again whole: blocks one thread used
    // together go to one thread together, so two threads' blocks seldom share a cache line (and
    // their caches fight over it on every new and delete).
    Batch batches[SizeClassHeapDetail::kMaxBatches];
    uint32_t batchCount = 0;
    // What comes back beyond the batches' room, as one list.
    void* spill = nullptr;
    uint32_t spillCount = 0;
    uint32_t count = 0; // every free block held here
    // The unused rest of the class's newest span.
    uintptr_t carve = 0;
    uintptr_t carveEnd = 0;
};

struct SizeClassHeap::Metadata
{
    Central centrals[SizeClassHeapDetail::kArenas][kClassCount];
    AllocatorLock spanLock;
    size_t spansCarved; // the first spans hold this record
    std::atomic<uint32_t> nextArena{0};
    // Class + 1 of each carved span, 0 for spans not carved; and the span's arena.
    std::atomic<uint8_t> spanClass[SizeClassHeapDetail::kSpanCount];
    std::atomic<uint8_t> spanArena[SizeClassHeapDetail::kSpanCount];
};

namespace SizeClassHeapDetail
{
constexpr size_t kMetadataSpans = (sizeof(SizeClassHeap::Metadata) + kSpanBytes - 1) / kSpanBytes;
}

struct SizeClassHeap::ThreadCache
{
    uint64_t heapId;
    uint32_t arena;
    struct List
    {
        void* head;
        uint32_t count;
    } lists[kClassCount];
};

namespace SizeClassHeapDetail
{
// Zero-initialised and trivially destructible, so reaching it costs no guard; initial-exec, since
// the allocator is linked into the program itself.
struct ThreadCaches
{
    SizeClassHeap::ThreadCache caches[kCachesPerThread];
    bool hooked;
    // Set once the thread's end has given its caches back: later requests go to the shared lists.
    bool ended;
};
__attribute__((tls_model("initial-exec"))) thread_local ThreadCaches t_ThreadCaches;

pthread_key_t ThreadEndKey(void (*onEnd)(void*))
{
    static const pthread_key_t key = [onEnd]
    {
        pthread_key_t created;
        pthread_key_create(&created, onEnd);
        return created;
    }();
    return key;
}

inline void*& NextOf(void* block)
{
    return *static_cast<void**>(block);
}
inline uintptr_t& MarkOf(void* block)
{
    return static_cast<uintptr_t*>(block)[1];
}
// A free block's first 16 bytes (link and mark) stay addressable for the heap itself.
inline void PoisonFreeBlock(void* block, size_t size)
{
    PoisonMemoryRegion(static_cast<char*>(block) + 16, size - 16);
}
} // namespace SizeClassHeapDetail

// ---------------------------------------------------------------------------------------------
// Life

SizeClassHeap::SizeClassHeap()
{
    using namespace SizeClassHeapDetail;
    void* region = mmap(nullptr, kRegionBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (region == MAP_FAILED)
        return; // every request is then refused, and served by the caller's other road
    const size_t metadataBytes = (sizeof(Metadata) + 4095) & ~size_t(4095);
    if (mprotect(region, metadataBytes, PROT_READ | PROT_WRITE) != 0)
    {
        munmap(region, kRegionBytes);
        return;
    }
    m_Metadata = new (region) Metadata();
    m_Metadata->spansCarved = kMetadataSpans;
    m_Base = reinterpret_cast<uintptr_t>(region);
    m_RegionBytes = kRegionBytes;
    m_FreeMark = m_Base ^ uintptr_t(0x9E3779B97F4A7C15ull);
    m_Id = g_NextHeapId.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(g_HeapRegistryLock);
    for (HeapEntry& entry : g_Heaps)
    {
        if (entry.id == 0)
        {
            entry = {m_Id, this};
            break;
        }
    }
}

SizeClassHeap::~SizeClassHeap()
{
    using namespace SizeClassHeapDetail;
    if (m_Metadata == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(g_HeapRegistryLock);
        for (HeapEntry& entry : g_Heaps)
            if (entry.id == m_Id)
                entry = {0, nullptr};
    }
    // With no block ever carved nobody can hold one: the region goes. Otherwise it stays.
    bool carved;
    {
        AllocatorLock::AutoLock lock(m_Metadata->spanLock);
        carved = m_Metadata->spansCarved > kMetadataSpans;
    }
    if (!carved)
    {
        m_Metadata->~Metadata();
        munmap(reinterpret_cast<void*>(m_Base), m_RegionBytes);
    }
}

// ---------------------------------------------------------------------------------------------
// The common road

int SizeClassHeap::GetSizeClass(size_t size)
{
    using namespace SizeClassHeapDetail;
    if (size <= 1024)
        return kTables.upTo1024[(size + 15) >> 4];
    const size_t n = size - 1;
    const int log2 = 63 - __builtin_clzll(n);
    return kLinearClasses + 4 * (log2 - 7) + int((n >> (log2 - 2)) & 3);
}

size_t SizeClassHeap::GetClassSize(int sizeClass)
{
    using namespace SizeClassHeapDetail;
    return kTables.sizes[sizeClass];
}

[[gnu::always_inline]] inline SizeClassHeap::ThreadCache* SizeClassHeap::FindCache() const
{
    using namespace SizeClassHeapDetail;
    ThreadCache* caches = t_ThreadCaches.caches;
    for (int i = 0; i < kCachesPerThread; ++i)
        if (caches[i].heapId == m_Id)
            return &caches[i];
    return nullptr;
}

void* SizeClassHeap::Allocate(size_t size)
{
    using namespace SizeClassHeapDetail;
    if (size > kMaxBlockSize || m_Metadata == nullptr)
        return nullptr;
    const int sizeClass = GetSizeClass(size);
    ThreadCache* cache = FindCache();
    if (__builtin_expect(cache != nullptr, 1))
    {
        ThreadCache::List& list = cache->lists[sizeClass];
        if (void* block = list.head)
        {
            UnpoisonMemoryRegion(block, kTables.sizes[sizeClass]);
            list.head = NextOf(block);
            --list.count;
            MarkOf(block) = 0;
            return block;
        }
    }
    return AllocateSlow(sizeClass, cache);
}

void SizeClassHeap::Deallocate(void* ptr)
{
    using namespace SizeClassHeapDetail;
    const uintptr_t offset = reinterpret_cast<uintptr_t>(ptr) - m_Base;
    const int sizeClass = m_Metadata->spanClass[offset >> kSpanShift].load(std::memory_order_relaxed) - 1;
    ThreadCache* cache = FindCache();
    if (__builtin_expect(cache != nullptr, 1))
    {
        ThreadCache::List& list = cache->lists[sizeClass];
        if (list.count < kTables.limits[sizeClass])
        {
            NextOf(ptr) = list.head;
            MarkOf(ptr) = reinterpret_cast<uintptr_t>(ptr) ^ m_FreeMark;
            PoisonFreeBlock(ptr, kTables.sizes[sizeClass]);
            list.head = ptr;
            ++list.count;
            return;
        }
    }
    DeallocateSlow(ptr, sizeClass, cache);
}

// ---------------------------------------------------------------------------------------------
// Refills, overflows and the shared lists

uint32_t SizeClassHeap::ArenaOf(const void* block) const
{
    const uintptr_t offset = reinterpret_cast<uintptr_t>(block) - m_Base;
    return m_Metadata->spanArena[offset >> SizeClassHeapDetail::kSpanShift].load(std::memory_order_relaxed);
}

void* SizeClassHeap::AllocateSlow(int sizeClass, ThreadCache* cache)
{
    using namespace SizeClassHeapDetail;
    if (cache == nullptr)
        cache = ClaimCache();
    const uint32_t wanted = cache != nullptr ? std::max<uint32_t>(kTables.limits[sizeClass] / 2, 1) : 1;
    uint32_t taken = 0;
    void* block = TakeFromCentral(cache != nullptr ? cache->arena : 0, sizeClass, wanted, taken);
    if (block == nullptr)
        return nullptr;
    UnpoisonMemoryRegion(block, kTables.sizes[sizeClass]);
    if (cache != nullptr)
    {
        // The list was empty: the rest of the chain becomes it.
        ThreadCache::List& list = cache->lists[sizeClass];
        list.head = NextOf(block);
        list.count = taken - 1;
    }
    MarkOf(block) = 0;
    return block;
}

void SizeClassHeap::DeallocateSlow(void* ptr, int sizeClass, ThreadCache* cache)
{
    using namespace SizeClassHeapDetail;
    if (cache == nullptr)
        cache = ClaimCache();
    const size_t size = kTables.sizes[sizeClass];
    MarkOf(ptr) = reinterpret_cast<uintptr_t>(ptr) ^ m_FreeMark;
    if (cache == nullptr)
    {
        NextOf(ptr) = nullptr;
        PoisonFreeBlock(ptr, size);
        GiveToCentral(ArenaOf(ptr), sizeClass, ptr, ptr, 1);
        return;
    }
    ThreadCache::List& list = cache->lists[sizeClass];
    NextOf(ptr) = list.head;
    PoisonFreeBlock(ptr, size);
    list.head = ptr;
    ++list.count;
    const uint32_t limit = kTables.limits[sizeClass];
    if (list.count <= limit)
        return;
    // Half of the list goes to the shared lists of its blocks' arenas.
    const uint32_t given = limit / 2;
    struct Chain
    {
        void* head;
        void* tail;
        uint32_t count;
    } chains[kArenas] = {};
    void* block = list.head;
    for (uint32_t i = 0; i < given; ++i)
    {
        void* next = NextOf(block);
        Chain& chain = chains[ArenaOf(block)];
        if (chain.head == nullptr)
            chain.tail = block;
        NextOf(block) = chain.head;
        chain.head = block;
        ++chain.count;
        block = next;
    }
    list.head = block;
    list.count -= given;
    for (uint32_t arena = 0; arena < kArenas; ++arena)
        if (chains[arena].count > 0)
            GiveToCentral(arena, sizeClass, chains[arena].head, chains[arena].tail, chains[arena].count);
}

void* SizeClassHeap::TakeFromCentral(uint32_t arena, int sizeClass, uint32_t count, uint32_t& taken)
{
    using namespace SizeClassHeapDetail;
    Central& central = m_Metadata->centrals[arena][sizeClass];
    AllocatorLock::AutoLock lock(central.lock);
    // A whole batch, or the first blocks of one (or of the spill list) for a caller with no cache.
    void** from = nullptr;
    uint32_t* fromCount = nullptr;
    if (central.batchCount > 0)
    {
        Central::Batch& batch = central.batches[central.batchCount - 1];
        from = &batch.head;
        fromCount = &batch.count;
    }
    else if (central.spillCount > 0)
    {
        from = &central.spill;
        fromCount = &central.spillCount;
    }
    if (from != nullptr)
    {
        const uint32_t n =
            fromCount == &central.spillCount || count < *fromCount ? std::min(count, *fromCount) : *fromCount;
        void* head = *from;
        void* tail = head;
        for (uint32_t i = 1; i < n; ++i)
            tail = NextOf(tail);
        *from = NextOf(tail);
        *fromCount -= n;
        if (central.batchCount > 0 && central.batches[central.batchCount - 1].count == 0)
            --central.batchCount;
        central.count -= n;
        NextOf(tail) = nullptr;
        taken = n;
        return head;
    }
    if (central.carve == central.carveEnd && !CarveSpan(arena, sizeClass, central))
    {
        taken = 0;
        return nullptr;
    }
    const size_t size = kTables.sizes[sizeClass];
    const uint32_t n = uint32_t(std::min<size_t>(count, (central.carveEnd - central.carve) / size));
    char* first = reinterpret_cast<char*>(central.carve);
    for (uint32_t i = 0; i < n; ++i)
    {
        void* block = first + i * size;
        NextOf(block) = i + 1 < n ? first + (i + 1) * size : nullptr;
        MarkOf(block) = reinterpret_cast<uintptr_t>(block) ^ m_FreeMark;
        PoisonFreeBlock(block, size);
    }
    central.carve += n * size;
    taken = n;
    return first;
}

void SizeClassHeap::GiveToCentral(uint32_t arena, int sizeClass, void* head, void* tail, uint32_t count)
{
    using namespace SizeClassHeapDetail;
    Central& central = m_Metadata->centrals[arena][sizeClass];
    AllocatorLock::AutoLock lock(central.lock);
    central.count += count;
    if (central.batchCount < kMaxBatches)
    {
        NextOf(tail) = nullptr;
        central.batches[central.batchCount++] = {head, count};
        return;
    }
    NextOf(tail) = central.spill;
    central.spill = head;
    central.spillCount += count;
}

// Called with the class's lock held.
bool SizeClassHeap::CarveSpan(uint32_t arena, int sizeClass, Central& central)
{
    using namespace SizeClassHeapDetail;
    size_t span;
    {
        AllocatorLock::AutoLock lock(m_Metadata->spanLock);
        if (m_Metadata->spansCarved >= kSpanCount)
            return false;
        span = m_Metadata->spansCarved;
        void* memory = reinterpret_cast<void*>(m_Base + span * kSpanBytes);
        if (mprotect(memory, kSpanBytes, PROT_READ | PROT_WRITE) != 0)
            return false;
        ++m_Metadata->spansCarved;
    }
    m_Metadata->spanArena[span].store(uint8_t(arena), std::memory_order_relaxed);
    m_Metadata->spanClass[span].store(uint8_t(sizeClass + 1), std::memory_order_relaxed);
    central.carve = m_Base + span * kSpanBytes;
    central.carveEnd = central.carve + size_t(kTables.blocksPerSpan[sizeClass]) * kTables.sizes[sizeClass];
    return true;
}

// ---------------------------------------------------------------------------------------------
// Thread caches

SizeClassHeap::ThreadCache* SizeClassHeap::ClaimCache()
{
    using namespace SizeClassHeapDetail;
    ThreadCaches& threadCaches = t_ThreadCaches;
    if (threadCaches.ended || m_Metadata == nullptr)
        return nullptr;
    if (!threadCaches.hooked)
    {
        // Any non-null value: the key's destructor runs only for those.
        if (pthread_setspecific(ThreadEndKey(&ReturnCacheOnThreadEnd), &threadCaches) != 0)
            return nullptr;
        threadCaches.hooked = true;
    }
    std::lock_guard<std::mutex> lock(g_HeapRegistryLock);
    if (FindLiveHeap(m_Id) != this)
        return nullptr; // not listed (too many heaps): its blocks go straight to the shared lists
    for (ThreadCache& cache : threadCaches.caches)
    {
        // A cache of a destroyed heap is dropped: its blocks are that heap's.
        if (cache.heapId == 0 || FindLiveHeap(cache.heapId) == nullptr)
        {
            cache = ThreadCache{};
            cache.heapId = m_Id;
            cache.arena = m_Metadata->nextArena.fetch_add(1, std::memory_order_relaxed) % kArenas;
            return &cache;
        }
    }
    return nullptr;
}

void SizeClassHeap::ReturnCache(ThreadCache& cache)
{
    using namespace SizeClassHeapDetail;
    for (int sizeClass = 0; sizeClass < kClassCount; ++sizeClass)
    {
        ThreadCache::List& list = cache.lists[sizeClass];
        if (list.count == 0)
            continue;
        // In address order: the threads that take these batches then get runs of neighbours.
        void* sorted[kMaxListLength];
        uint32_t count = 0;
        for (void* block = list.head; block != nullptr; block = NextOf(block))
        {
            if (count < kMaxListLength)
                sorted[count] = block;
            ++count;
        }
        void* const head = list.head;
        list = ThreadCache::List{};
        if (count > kMaxListLength)
        {
            // Not reached (a list stays within its limit): block by block then.
            for (void* block = head; block != nullptr;)
            {
                void* next = NextOf(block);
                GiveToCentral(ArenaOf(block), sizeClass, block, block, 1);
                block = next;
            }
            continue;
        }
        // Given back in batches of the size a thread takes, each of one arena.
        std::sort(sorted, sorted + count);
        const uint32_t batchSize = std::max<uint32_t>(kTables.limits[sizeClass] / 2, 1);
        for (uint32_t first = 0; first < count;)
        {
            const uint32_t arena = ArenaOf(sorted[first]);
            uint32_t end = first + 1;
            while (end < count && end - first < batchSize && ArenaOf(sorted[end]) == arena)
                ++end;
            for (uint32_t i = first; i + 1 < end; ++i)
                NextOf(sorted[i]) = sorted[i + 1];
            GiveToCentral(arena, sizeClass, sorted[first], sorted[end - 1], end - first);
            first = end;
        }
    }
}

void SizeClassHeap::ReturnCacheOnThreadEnd(void*)
{
    using namespace SizeClassHeapDetail;
    ThreadCaches& threadCaches = t_ThreadCaches;
    std::lock_guard<std::mutex> lock(g_HeapRegistryLock);
    for (ThreadCache& cache : threadCaches.caches)
    {
        if (cache.heapId == 0)
            continue;
        if (SizeClassHeap* heap = FindLiveHeap(cache.heapId))
            heap->ReturnCache(cache);
        cache = ThreadCache{};
    }
    threadCaches.ended = true;
}

void SizeClassHeap::ReturnThisThreadCache()
{
    using namespace SizeClassHeapDetail;
    if (ThreadCache* cache = FindCache())
        ReturnCache(*cache);
}

// ---------------------------------------------------------------------------------------------
// Questions

bool SizeClassHeap::IsLiveBlock(const void* ptr) const
{
    using namespace SizeClassHeapDetail;
    if (!Owns(ptr))
        return false;
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    const uintptr_t offset = address - m_Base;
    const int stored = m_Metadata->spanClass[offset >> kSpanShift].load(std::memory_order_relaxed);
    if (stored == 0)
        return false;
    const int sizeClass = stored - 1;
    const uintptr_t inSpan = offset & (kSpanBytes - 1);
    if (inSpan % kTables.sizes[sizeClass] != 0 || inSpan / kTables.sizes[sizeClass] >= kTables.blocksPerSpan[sizeClass])
        return false;
    {
        Central& central = m_Metadata->centrals[ArenaOf(ptr)][sizeClass];
        AllocatorLock::AutoLock lock(central.lock);
        if (address >= central.carve && address < central.carveEnd)
            return false; // not carved yet
    }
    void* block = const_cast<void*>(ptr);
    return MarkOf(block) != (address ^ m_FreeMark);
}

size_t SizeClassHeap::GetBlockSize(const void* ptr) const
{
    using namespace SizeClassHeapDetail;
    if (!Owns(ptr))
        return 0;
    const uintptr_t offset = reinterpret_cast<uintptr_t>(ptr) - m_Base;
    const int stored = m_Metadata->spanClass[offset >> kSpanShift].load(std::memory_order_relaxed);
    return stored == 0 ? 0 : kTables.sizes[stored - 1];
}

size_t SizeClassHeap::GetSharedFreeBlockCount() const
{
    using namespace SizeClassHeapDetail;
    if (m_Metadata == nullptr)
        return 0;
    size_t total = 0;
    for (auto& arena : m_Metadata->centrals)
    {
        for (Central& central : arena)
        {
            AllocatorLock::AutoLock lock(central.lock);
            total += central.count;
        }
    }
    return total;
}

size_t SizeClassHeap::GetThisThreadCachedBlockCount() const
{
    using namespace SizeClassHeapDetail;
    const ThreadCache* cache = FindCache();
    if (cache == nullptr)
        return 0;
    size_t total = 0;
    for (const ThreadCache::List& list : cache->lists)
        total += list.count;
    return total;
}

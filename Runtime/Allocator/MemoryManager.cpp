/*
 * Routes each labelled request to an allocator and finds the owner again when a block is freed or
 * resized. The first use builds the manager in a static buffer with only the fallback and
 * new/delete allocators; ThreadInitialize on the main thread then builds the others, fills the
 * label map and turns the manager active. Until then, and again after ThreadCleanup on the main
 * thread, requests other than new/delete go to the fallback heap. Each thread calls
 * ThreadInitialize to get its own temp stack. Custom allocators live in a slot array that doubles
 * as its own free list, changed under a mutex.
 */
#include "Runtime/Allocator/MemoryManager.h"

#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/OrvaneDefaultAllocator.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
// Requests made by this thread; a plain thread-local add, so the count costs no contention.
thread_local uint64_t t_AllocationRequestCount = 0;

#ifndef NDEBUG
thread_local bool t_AllocationsForbidden = false;

// Reports through stdio, not the log: logging allocates, and the caller's path is already broken.
[[noreturn]] void AbortForbiddenAllocation(MemLabelIdentifier label, const char* file, int line)
{
    // Cleared first, so an allocation made while printing or aborting does not land here again.
    t_AllocationsForbidden = false;
    std::fprintf(stderr, "Allocation while allocations are forbidden on this thread (label %d, %s:%d)\n",
                 static_cast<int>(label), file != nullptr ? file : "", line);
    std::abort();
}
#endif

// Only debug builds test the flag; with NDEBUG the body is just the casts that keep the unused
// parameters from raising warnings.
inline void CheckAllocationAllowed(MemLabelIdentifier label, const char* file, int line)
{
#ifndef NDEBUG
    if (t_AllocationsForbidden)
        AbortForbiddenAllocation(label, file, line);
#else
    (void)label;
    (void)file;
    (void)line;
#endif
}

using FallbackAllocator = DynamicHeapAllocator<LowLevelAllocator>;
using DefaultAllocator = OrvaneDefaultAllocator<LowLevelAllocator>;
using FrameTempAllocator = TLSAllocator<StackAllocator>;

constexpr size_t kStartupAlign = 16;

// Rounds up to a multiple of 16, so 40 becomes 48 and 48 stays 48. The buffer size constants and
// BumpAllocate both use it, which is why the objects they count fit exactly. A new start-up object
// has to be added to kStartupObjectsSize as well.
constexpr size_t StartupSize(size_t size)
{
    return (size + kStartupAlign - 1) & ~(kStartupAlign - 1);
}

// The start-up objects of one manager, in creation order.
constexpr size_t kStartupObjectsSize =
    StartupSize(sizeof(FallbackAllocator)) + StartupSize(sizeof(IphoneNewLabelAllocator)) +
    StartupSize(sizeof(DefaultAllocator)) * 4 + StartupSize(sizeof(ThreadsafeLinearAllocator)) +
    StartupSize(sizeof(FrameTempAllocator));

// The process's manager and its start-up objects.
constexpr size_t kPreallocatedMemorySize = StartupSize(sizeof(MemoryManager)) + kStartupObjectsSize;

// Both pointers are constant-initialized, so they already hold null when a static constructor in
// some other source file makes the first allocation.
MemoryManager* g_MemoryManager = nullptr;
char* g_MemoryBlockPtr = nullptr;

[[noreturn]] void StartupMemoryExhausted()
{
    // No log entry: the log itself may need the manager being built.
    fputs("Fatal: the memory manager's pre-heap buffer is exhausted.\n", stderr);
    abort();
}

// Moves the caller's own cursor, which is passed by reference, and never takes anything back. The
// comparison uses the rounded size, so the cursor cannot pass the end and stays 16-byte aligned if
// it started that way.
char* BumpAllocate(char*& ptr, char* end, size_t size)
{
    const size_t bytes = StartupSize(size);
    if (size_t(end - ptr) < bytes)
        StartupMemoryExhausted();
    char* result = ptr;
    ptr += bytes;
    return result;
}

// Raises the alignment to at least 16 and leaves larger powers of two as they are: 0 and 8 give
// 16, while 64 gives (63 | 15) + 1 = 64.
inline size_t EffectiveAlignment(size_t align)
{
    return align == 0 ? 16 : ((align - 1) | 15) + 1;
}

// The refusal of sizes whose alignment padding and book-keeping would wrap around.
bool SizeOverflows(size_t size, size_t align, int options)
{
    // The first comparison keeps align + 65536 from wrapping, so the second can be trusted to
    // compare real sums. At alignment 16, sizes above SIZE_MAX - 65552 are refused.
    if (align <= SIZE_MAX - 65536 && align + 65536 <= SIZE_MAX - size)
        return false;
    if (options & kAllocateOptionReturnNullIfOutOfMemory)
        WarningString("Overflow in memory allocator.");
    else
        ErrorString("Overflow in memory allocator.");
    return true;
}

// Appends printf-style text to a fixed buffer, cutting it at the capacity.
void AppendText(char* text, size_t capacity, size_t* length, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void AppendText(char* text, size_t capacity, size_t* length, const char* format, ...)
{
    // Once only the terminator's byte is left, further text is dropped, so calls can be chained
    // without checking each one.
    if (*length + 1 >= capacity)
        return;
    va_list args;
    va_start(args, format);
    const int written = vsnprintf(text + *length, capacity - *length, format, args);
    va_end(args);
    // vsnprintf returns the length it wanted, not what it wrote. With capacity 10, length 6 and 7
    // characters to add, 4 bytes remain, 3 characters are stored and length becomes 9, the index
    // of the terminator.
    if (written > 0)
        *length += size_t(written) < capacity - *length ? size_t(written) : capacity - *length - 1;
}
} // namespace

// ---------------------------------------------------------------------------------------
// Construction and the pre-heap buffer
// ---------------------------------------------------------------------------------------

void* GetPreallocatedMemory(size_t size)
{
    // Static storage needs no heap, which is what lets the manager exist before any allocator
    // does. It has room for one manager and one set of start-up objects.
    alignas(kStartupAlign) static char g_MemoryBlockForMemoryManager[kPreallocatedMemorySize];
    if (g_MemoryBlockPtr == nullptr)
        g_MemoryBlockPtr = g_MemoryBlockForMemoryManager;
    return BumpAllocate(g_MemoryBlockPtr, g_MemoryBlockForMemoryManager + kPreallocatedMemorySize, size);
}

// Out of line and cold, so the entry points that ask for the manager on every call stay small.
[[gnu::noinline, gnu::cold]] static MemoryManager& CreateMemoryManager()
{
    // The global is set only after the constructor returns. The constructor and what it builds
    // must therefore not call GetMemoryManager, which would start a second construction; they take
    // their space from the buffer directly.
    g_MemoryManager = new (GetPreallocatedMemory(sizeof(MemoryManager))) MemoryManager();
    return *g_MemoryManager;
}

MemoryManager& GetMemoryManager()
{
    // No lock: the first allocation happens before a second thread exists.
    if (__builtin_expect(g_MemoryManager == nullptr, 0))
        return CreateMemoryManager();
    return *g_MemoryManager;
}

// Covers the start-up objects but not the manager object itself, which the creator of a separate
// manager places elsewhere.
size_t MemoryManager::GetStartupMemorySize()
{
    return kStartupObjectsSize + kStartupAlign; // room to align an unaligned region
}

MemoryManager::MemoryManager() : MemoryManager(nullptr, 0) {}

MemoryManager::MemoryManager(void* startupMemory, size_t startupMemorySize)
{
    // Without a region the start-up objects come from the process's pre-heap buffer.
    if (startupMemory != nullptr)
    {
        char* begin = static_cast<char*>(startupMemory);
        // Rounds the start up to 16 bytes, so a region beginning at an address ending in 8 loses
        // its first 8 bytes.
        m_StartupMemory = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(begin) + kStartupAlign - 1) &
                                                  ~uintptr_t(kStartupAlign - 1));
        m_StartupMemoryEnd = begin + startupMemorySize;
        // In a tiny region the rounding alone can pass the end. BumpAllocate would then turn the
        // negative distance into a huge unsigned size and accept the request.
        if (m_StartupMemoryEnd < m_StartupMemory)
            StartupMemoryExhausted();
    }
    // Builds the free list inside the slot array: each free slot holds the index of the next free
    // one. Slot 0 holds 1, and the last slot holds kMaxCustomAllocators, which marks the end of
    // the list.
    for (int i = 0; i < kMaxCustomAllocators; ++i)
        m_CustomAllocators[i] = uintptr_t(i + 1);
    m_FallbackAllocator = new (AllocateStartupMemory(sizeof(FallbackAllocator)))
        FallbackAllocator(kFallbackPoolSize, 0, true, "ALLOC_FALLBACK");
    m_NewDeleteAllocator = new (AllocateStartupMemory(sizeof(IphoneNewLabelAllocator)))
        IphoneNewLabelAllocator("IOS new_delete");
    // Every built-in label has a valid target from here on, so the map never yields null, even
    // before start-up.
    for (BaseAllocator*& entry : m_AllocatorMap)
        entry = m_FallbackAllocator;
    // Taken after the two allocators that live as long as the manager. ResetForTests rewinds to
    // this point and so reuses only the space of the objects built later.
    m_StartupResetPoint = m_StartupMemory != nullptr ? m_StartupMemory : g_MemoryBlockPtr;
}

// Only separate managers are ever destroyed; the process's lives until the process ends.
MemoryManager::~MemoryManager()
{
    DestroyListedAllocators();
    // These objects were made with placement new, so only their destructors run; their space
    // belongs to the start-up region. The fallback heap goes last.
    m_NewDeleteAllocator->~IphoneNewLabelAllocator();
    m_FallbackAllocator->~FallbackAllocator();
}

// The new/delete allocator stays: blocks of the process-wide operator new outlive shutdown.
void MemoryManager::DestroyListedAllocators()
{
    // Runs backwards, so an allocator is destroyed before the ones listed ahead of it, which were
    // there first.
    for (int i = m_NumAllocators - 1; i >= 0; --i)
        if (m_Allocators[i] != m_NewDeleteAllocator)
            m_Allocators[i]->~BaseAllocator();
    m_NumAllocators = 0;
    // With the list empty, GetAllocatorContainingPtr must ask the new/delete allocator separately,
    // and this flag tells it to.
    m_NewDeleteListed = false;
}

// A null m_StartupMemory means that no region was given, as for the process's own manager, whose
// objects come from the static buffer.
void* MemoryManager::AllocateStartupMemory(size_t size)
{
    if (m_StartupMemory == nullptr)
        return GetPreallocatedMemory(size);
    return BumpAllocate(m_StartupMemory, m_StartupMemoryEnd, size);
}

// ---------------------------------------------------------------------------------------
// Start-up and shutdown
// ---------------------------------------------------------------------------------------

void MemoryManager::AddAllocator(BaseAllocator* allocator)
{
    // The position in the list matters: ownership searches go through it from the front and
    // destruction from the back.
    if (m_NumAllocators < kMaxAllocators)
        m_Allocators[m_NumAllocators++] = allocator;
}

void MemoryManager::InitializeDefaultAllocators()
{
    BaseAllocator* defaultAllocator =
        new (AllocateStartupMemory(sizeof(DefaultAllocator))) DefaultAllocator("ALLOC_DEFAULT");
    AddAllocator(defaultAllocator);
    // Sets every label first; the assignments further down then override single labels. Run later,
    // this loop would undo them.
    for (BaseAllocator*& entry : m_AllocatorMap)
        entry = defaultAllocator;

    BaseAllocator* tempJob = new (AllocateStartupMemory(sizeof(ThreadsafeLinearAllocator)))
        ThreadsafeLinearAllocator(kTempJobBlockSize, kTempJobMaxBlocks, "ALLOC_TEMP_JOB", this);
    AddAllocator(tempJob);
    m_AllocatorMap[kMemTempJobAlloc] = tempJob;

    // This allocator has existed since construction and is only listed here, which brings it into
    // the statistics, the frame maintenance and the regular ownership search.
    AddAllocator(m_NewDeleteAllocator);
    m_AllocatorMap[kMemNewDelete] = m_NewDeleteAllocator;
    m_NewDeleteListed = true;

    BaseAllocator* gameObject =
        new (AllocateStartupMemory(sizeof(DefaultAllocator))) DefaultAllocator("ALLOC_GAMEOBJECT");
    AddAllocator(gameObject);
    BaseAllocator* gfx = new (AllocateStartupMemory(sizeof(DefaultAllocator))) DefaultAllocator("ALLOC_GFX");
    AddAllocator(gfx);
    BaseAllocator* profiler = new (AllocateStartupMemory(sizeof(DefaultAllocator))) DefaultAllocator("ALLOC_PROFILER");
    AddAllocator(profiler);

    // Particles (18) stays on the default allocator between its graphics neighbours.
    for (MemLabelIdentifier label :
         {kMemDynamicGeometry, kMemVertexData, kMemImmediateGeometry, kMemGeometry, kMemBatchedGeometry, kMemTexture})
        m_AllocatorMap[label] = gfx;
    m_AllocatorMap[kMemBaseObject] = gameObject;
    for (MemLabelIdentifier label : {kMemProfiler, kMemMemoryProfiler, kMemMemoryProfilerString})
        m_AllocatorMap[label] = profiler;
}

void MemoryManager::InitializeMainThreadAllocators()
{
    InitializeDefaultAllocators();
    m_FrameTempAllocator =
        new (AllocateStartupMemory(sizeof(FrameTempAllocator))) FrameTempAllocator("ALLOC_TEMP_THREAD", this);
    m_AllocatorMap[kMemTempAlloc] = m_FrameTempAllocator;
    AddAllocator(m_FrameTempAllocator);
    m_IsInitializedMainThreadAllocators = true;
    // The release store comes last, so a thread that reads true with acquire ordering also sees
    // the finished map and list.
    m_IsActive.store(true, std::memory_order_release);
}

void MemoryManager::StaticInitialize()
{
    // Zero asks for the default stack size; on the main thread this call also performs the
    // start-up.
    ThreadInitialize(0);
}

void MemoryManager::StaticDestroy()
{
    ThreadCleanup();
}

void MemoryManager::ThreadInitialize(size_t blockSize)
{
    const bool mainThread = Thread::CurrentThreadIsMainThread();
    size_t size = kThreadTempAllocatorSize;
    // Only the first main-thread call builds the shared allocators, so the main thread has to get
    // here before other threads can be given a temp stack.
    if (mainThread && !m_IsInitializedMainThreadAllocators)
    {
        InitializeMainThreadAllocators();
        size = kMainThreadTempAllocatorSize;
    }
    // An explicit size wins over both defaults, the main thread's included.
    if (blockSize != 0)
        size = blockSize;

    // Before start-up (or after shutdown) there is no selector to give the thread to.
    if (m_FrameTempAllocator == nullptr || m_FrameTempAllocator->GetCurrentAllocator() != nullptr)
        return;
    // The stack object itself is allocated under kMemManager, which by now is served by the
    // default allocator. If that fails, the thread has no stack of its own.
    void* memory = Allocate(sizeof(StackAllocator), 16, kMemManager, 0, "", __LINE__);
    if (memory == nullptr)
        return;
    StackAllocator* allocator =
        new (memory) StackAllocator(size, mainThread ? kMemTempJobAlloc : kMemTempOverflow, "ALLOC_TEMP_THREAD", this);
    m_FrameTempAllocator->ThreadInitialize(allocator);
}

void MemoryManager::ThreadCleanup()
{
    // Each listed allocator gets to drop what it keeps for the calling thread. Other threads stop
    // after this loop; on the main thread the call goes on to shut the whole manager down.
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->ThreadCleanup();
    if (!Thread::CurrentThreadIsMainThread())
        return;

    // The temp selector and the active flag are cleared before anything is destroyed, so that an
    // allocation made during the teardown goes to the fallback heap instead of an allocator that
    // is being taken apart.
    m_FrameTempAllocator = nullptr;
    m_IsActive.store(false, std::memory_order_release);
    DestroyListedAllocators();
    for (BaseAllocator*& entry : m_AllocatorMap)
        entry = m_FallbackAllocator;
}

void MemoryManager::ResetForTests()
{
    // Refuses unless shutdown has finished, because rewinding the cursor under live allocators
    // would let new objects overwrite them.
    if (IsActive() || m_NumAllocators != 0)
        return;
    // The start-up objects of the last run were destroyed in place; their space is reused.
    if (m_StartupMemory != nullptr)
        m_StartupMemory = m_StartupResetPoint;
    else
        g_MemoryBlockPtr = m_StartupResetPoint;
    // Lets the next ThreadInitialize on the main thread run the start-up again.
    m_IsInitializedMainThreadAllocators = false;
}

void MemoryManager::SetTempAllocatorSize(size_t size)
{
    if (m_FrameTempAllocator == nullptr)
        return;
    // Affects only the calling thread's stack; a thread without one is left as it is.
    if (StackAllocator* allocator = m_FrameTempAllocator->GetCurrentAllocator())
        allocator->SetBlockSize(size);
}

void MemoryManager::FrameMaintenance(bool cleanup)
{
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->FrameMaintenance(cleanup);
}

void MemoryManager::ThreadTempAllocFrameMaintenance()
{
    if (m_FrameTempAllocator != nullptr)
        m_FrameTempAllocator->FrameMaintenance(false);
}

// ---------------------------------------------------------------------------------------
// Routing
// ---------------------------------------------------------------------------------------

bool MemoryManager::IsCustomSlotAllocator(int slot) const
{
    // A slot holds either an index from 0 to kMaxCustomAllocators or an object's address. The test
    // tells them apart by value, relying on no allocator living at so low an address.
    return m_CustomAllocators[slot] > uintptr_t(kMaxCustomAllocators);
}

// Returns null for a negative label, one past the last slot, or a slot that is currently free, so
// callers must check the result.
BaseAllocator* MemoryManager::GetAllocatorForLabel(MemLabelIdentifier label)
{
    if (label < 0)
        return nullptr;
    if (label < kMemBuiltinLabelCount)
        return m_AllocatorMap[label];
    const int slot = label - kMemFirstCustomLabel;
    if (slot >= kMaxCustomAllocators || !IsCustomSlotAllocator(slot))
        return nullptr;
    return reinterpret_cast<BaseAllocator*>(m_CustomAllocators[slot]);
}

BaseAllocator* MemoryManager::GetAllocator(MemLabelIdentifier label)
{
    return GetAllocatorForLabel(label);
}

BaseAllocator* MemoryManager::GetFallbackAllocator()
{
    return m_FallbackAllocator;
}

BaseAllocator* MemoryManager::GetAllocatorAtIndex(int index) const
{
    return index >= 0 && index < m_NumAllocators ? m_Allocators[index] : nullptr;
}

void* MemoryManager::Allocate(size_t size, size_t align, MemLabelIdentifier label, int options, const char* file,
                              int line)
{
    ++t_AllocationRequestCount;
    CheckAllocationAllowed(label, file, line);
    // A zero-byte request is served as one byte, so success still gives a non-null pointer that
    // can be freed.
    if (size == 0)
        size = 1;
    const size_t a = EffectiveAlignment(align);
    if (SizeOverflows(size, a, options))
        return nullptr;
    void* ptr;
    if (label == kMemNewDelete)
    {
        // Served the same way before start-up and after shutdown (see the header).
        ptr = m_NewDeleteAllocator->Allocate(size, a);
        // A failure is reported only while the manager is active and the caller did not ask for a
        // quiet null.
        if (ptr == nullptr && IsActive() && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
            OutOfMemoryError(size, a, label, line, file);
        return ptr;
    }
    if (!IsActive())
        return m_FallbackAllocator->Allocate(size, a);

    if (label == kMemTempAlloc)
    {
        ptr = m_FrameTempAllocator->Allocate(size, a);
        // A temp request the thread's stack cannot serve is repeated under the overflow label with
        // the caller's original arguments. Any out-of-memory report then comes from that second
        // pass and names the overflow label.
        if (ptr == nullptr)
            return Allocate(size, align, kMemTempOverflow, options, file, line);
    }
    else
    {
        BaseAllocator* allocator = GetAllocatorForLabel(label);
        // A label without an allocator is treated like a failed allocation and takes the same
        // report path below.
        ptr = allocator != nullptr ? allocator->Allocate(size, a) : nullptr;
    }
    if (ptr == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
        OutOfMemoryError(size, a, label, line, file);
    return ptr;
}

void MemoryManager::Deallocate(void* ptr, MemLabelIdentifier label)
{
    if (ptr == nullptr)
        return;
    if (label == kMemNewDelete)
    {
        // The block may belong to another allocator or come straight from the system heap, so a
        // refusal leads to the full ownership search.
        if (!m_NewDeleteAllocator->TryDeallocate(ptr))
            Deallocate(ptr);
        return;
    }
    // While the manager is inactive the label says little about the owner, since the map points at
    // the fallback heap, so the block is looked up by address.
    if (!IsActive() || label < 0)
    {
        Deallocate(ptr);
        return;
    }
    if (label > kMemTempOverflow)
    {
        BaseAllocator* allocator = GetAllocatorForLabel(label);
        // Trying first covers blocks made before start-up or under a different label: the label's
        // allocator declines them and the search finds the real owner.
        if (allocator == nullptr || !allocator->TryDeallocate(ptr))
            Deallocate(ptr);
        return;
    }
    if (label == kMemTempAlloc)
    {
        if (m_FrameTempAllocator->TryDeallocate(ptr))
            return;
        // Allocate sends temp requests the stack could not serve to the overflow label, so a block
        // the stack does not know is looked for there.
        label = kMemTempOverflow;
    }
    // The lowest labels skip the ownership search, so a block must be freed under the label it was
    // allocated with.
    m_AllocatorMap[label]->Deallocate(ptr);
}

void MemoryManager::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    if (BaseAllocator* owner = GetAllocatorContainingPtr(ptr))
    {
        owner->Deallocate(ptr);
        return;
    }
    // A block straight from the system heap may be freed through the manager; after
    // shutdown, blocks of destroyed allocators are left alone.
    if (IsActive())
        free(ptr);
}

BaseAllocator* MemoryManager::GetAllocatorContainingPtr(const void* ptr)
{
    for (int i = 0; i < m_NumAllocators; ++i)
        if (m_Allocators[i]->IsAssigned() && m_Allocators[i]->Contains(ptr))
            return m_Allocators[i];
    // Applies before start-up and after shutdown, when this allocator is not in the list but its
    // blocks may still be live.
    if (!m_NewDeleteListed && m_NewDeleteAllocator->Contains(ptr))
        return m_NewDeleteAllocator;
    if (m_FallbackAllocator->Contains(ptr))
        return m_FallbackAllocator;
    {
        // Held across the whole scan, so a slot cannot be removed between the check and the
        // Contains call.
        Mutex::AutoLock lock(m_CustomAllocatorMutex);
        for (int slot = 0; slot < kMaxCustomAllocators; ++slot)
        {
            if (!IsCustomSlotAllocator(slot))
                continue;
            BaseAllocator* allocator = reinterpret_cast<BaseAllocator*>(m_CustomAllocators[slot]);
            if (allocator->Contains(ptr))
                return allocator;
        }
    }
    // The pass over the list skips allocators whose IsAssigned is false; here the temp allocator
    // is asked regardless of that.
    if (m_FrameTempAllocator != nullptr && m_FrameTempAllocator->Contains(ptr))
        return m_FrameTempAllocator;
    return nullptr;
}

void* MemoryManager::Reallocate(void* ptr, size_t size, size_t align, MemLabelIdentifier label, int options,
                                const char* file, int line)
{
    if (ptr == nullptr)
        return Allocate(size, align, label, options, file, line);
    ++t_AllocationRequestCount;
    CheckAllocationAllowed(label, file, line);
    // Size zero frees the block and returns null, so here null does not mean failure and the old
    // pointer must not be used again.
    if (size == 0)
    {
        Deallocate(ptr, label);
        return nullptr;
    }
    const size_t a = EffectiveAlignment(align);
    if (SizeOverflows(size, a, options))
        return nullptr;
    if (!IsActive())
    {
        // The new/delete allocator's blocks are its own to resize; everything else made before
        // start-up is the fallback heap's.
        if (m_NewDeleteAllocator->Contains(ptr))
            return m_NewDeleteAllocator->Reallocate(ptr, size, a);
        return m_FallbackAllocator->Reallocate(ptr, size, a);
    }

    if (label >= 0 && label <= kMemTempOverflow)
    {
        BaseAllocator* allocator = label == kMemTempAlloc ? m_FrameTempAllocator : m_AllocatorMap[label];
        void* resized = allocator->Reallocate(ptr, size, a);
        if (resized != nullptr)
            return resized;
        // A null is not final for these labels: the request is tried once more under
        // kMemTempOverflow, where Allocate also puts temp requests the stack refused. The
        // recursion ends there, and only that second failure is reported.
        if (label != kMemTempOverflow)
            return Reallocate(ptr, size, align, kMemTempOverflow, options, file, line);
        if ((options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
            OutOfMemoryError(size, a, label, line, file);
        return nullptr;
    }

    BaseAllocator* allocator = GetAllocatorForLabel(label);
    // Ownership is checked first, because an allocator can only resize its own blocks; any other
    // block is moved by the code below.
    if (allocator != nullptr && allocator->Contains(ptr))
    {
        void* resized = allocator->Reallocate(ptr, size, a);
        if (resized == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
            OutOfMemoryError(size, a, label, line, file);
        return resized;
    }

    // Made under another label (or before start-up): move it to this label's allocator.
    BaseAllocator* owner = GetAllocatorContainingPtr(ptr);
    if (owner == nullptr)
    {
        ErrorString("Reallocation of a memory block that no allocator owns.");
        return nullptr;
    }
    // The new block is obtained before the old one is touched, so on failure the caller still has
    // the old block with its contents.
    void* moved = Allocate(size, align, label, options, file, line);
    if (moved == nullptr)
        return nullptr;
    // The size has to be read before the block is freed. Copying the smaller of the two keeps both
    // ends in bounds: growing from 112 usable bytes to 200 copies 112, shrinking to 50 copies 50.
    const size_t oldSize = owner->GetPtrSize(ptr);
    memcpy(moved, ptr, oldSize < size ? oldSize : size);
    owner->Deallocate(ptr);
    return moved;
}

// ---------------------------------------------------------------------------------------
// Custom allocators
// ---------------------------------------------------------------------------------------

MemLabelIdentifier MemoryManager::AddCustomAllocator(BaseAllocator* allocator)
{
    if (allocator == nullptr)
        return -1;
    Mutex::AutoLock lock(m_CustomAllocatorMutex);
    const int slot = m_NextFreeCustomAllocatorIndex;
    // The end marker of the free list equals kMaxCustomAllocators, so reaching it means that every
    // slot is taken.
    if (slot >= kMaxCustomAllocators)
        return -1;
    // The slot's link must be read before the pointer overwrites it. If slot 0 is free and holds
    // 1, the new allocator goes into slot 0 and slot 1 becomes the next to be given out.
    m_NextFreeCustomAllocatorIndex = int(m_CustomAllocators[slot]);
    m_CustomAllocators[slot] = reinterpret_cast<uintptr_t>(allocator);
    return kMemFirstCustomLabel + slot;
}

void MemoryManager::RemoveCustomAllocator(MemLabelIdentifier label)
{
    const int slot = label - kMemFirstCustomLabel;
    if (slot < 0 || slot >= kMaxCustomAllocators)
        return;
    Mutex::AutoLock lock(m_CustomAllocatorMutex);
    // Ignores a label that was already removed; pushing its slot a second time would make the free
    // list loop.
    if (!IsCustomSlotAllocator(slot))
        return;
    // Puts the slot at the front of the free list: with 3 as the next free index, removing slot 1
    // stores 3 in it and makes 1 next. The following AddCustomAllocator reuses that slot and
    // label, so a label kept after removal may then name a different allocator. The allocator
    // object itself is not destroyed.
    m_CustomAllocators[slot] = uintptr_t(m_NextFreeCustomAllocatorIndex);
    m_NextFreeCustomAllocatorIndex = slot;
}

// ---------------------------------------------------------------------------------------
// System heap
// ---------------------------------------------------------------------------------------

void* MemoryManager::LowLevelAllocate(size_t size)
{
    return malloc(size);
}

void* MemoryManager::LowLevelCAllocate(size_t count, size_t size)
{
    // Dividing instead of multiplying avoids the very wrap being tested for, and the zero test
    // guards the division.
    if (count != 0 && SIZE_MAX / count < size)
    {
        ErrorString("Overflow in memory allocator.");
        return nullptr;
    }
    return calloc(count, size);
}

// The old size goes unused, since the system's realloc knows the size of its own blocks.
void* MemoryManager::LowLevelReallocate(void* ptr, size_t size, size_t)
{
    return realloc(ptr, size);
}

void MemoryManager::LowLevelFree(void* ptr, size_t)
{
    if (ptr != nullptr)
        free(ptr);
}

// ---------------------------------------------------------------------------------------
// Statistics and the out-of-memory report
// ---------------------------------------------------------------------------------------

size_t MemoryManager::SumOverAllocators(size_t (BaseAllocator::*statistic)() const)
{
    // Adds one statistic, chosen by member pointer, over the listed and the custom allocators. The
    // fallback heap is not listed, so it does not count towards the totals.
    size_t total = 0;
    for (int i = 0; i < m_NumAllocators; ++i)
        total += (m_Allocators[i]->*statistic)();
    Mutex::AutoLock lock(m_CustomAllocatorMutex);
    for (int slot = 0; slot < kMaxCustomAllocators; ++slot)
        if (IsCustomSlotAllocator(slot))
            total += (reinterpret_cast<BaseAllocator*>(m_CustomAllocators[slot])->*statistic)();
    return total;
}

size_t MemoryManager::GetTotalAllocatedMemory()
{
    return SumOverAllocators(&BaseAllocator::GetAllocatedMemorySize);
}

size_t MemoryManager::GetTotalReservedMemory()
{
    return SumOverAllocators(&BaseAllocator::GetReservedMemorySize);
}

size_t MemoryManager::GetTotalUnusedReservedMemory()
{
    // One lock around both sums keeps custom allocators from coming or going in between.
    Mutex::AutoLock lock(m_CustomAllocatorMutex);
    // Each sum locks the same mutex again, so this depends on the mutex being recursive.
    const size_t reserved = GetTotalReservedMemory();
    const size_t allocated = GetTotalAllocatedMemory();
    // Other threads can allocate between the two sums, so allocated may come out larger than
    // reserved; the unsigned difference would then wrap to a huge number.
    return reserved > allocated ? reserved - allocated : 0;
}

void MemoryManager::PrintShortMemoryStats(char* text, size_t capacity, size_t* length)
{
    AppendText(text, capacity, length, "Memory overview\n\n");
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        BaseAllocator* allocator = m_Allocators[i];
        AppendText(text, capacity, length, "[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n", allocator->GetName(),
                   allocator->GetAllocatedMemorySize(), allocator->GetPeakAllocatedMemorySize(),
                   allocator->GetReservedMemorySize());
    }
}

void MemoryManager::OutOfMemoryError(size_t size, size_t align, MemLabelIdentifier label, int line, const char* file)
{
    // Writing the report may itself allocate (the log entry); a failure in there must not
    // report again. The flag is cleared on every way out, or this thread would never report
    // again.
    static thread_local bool s_Reporting = false;
    if (s_Reporting)
        return;
    s_Reporting = true;
    struct ReportingReset
    {
        // Resetting in a destructor covers early returns and exceptions alike.
        ~ReportingReset() { s_Reporting = false; }
    } resetOnExit;

    const size_t kCapacity = 30 * 1024;
    // The quiet option keeps a failure here from asking for another report. If there is no memory
    // for the 30 KiB buffer, the 1 KiB array on the stack is used instead.
    char* text = static_cast<char*>(
        Allocate(kCapacity, 16, kMemTempAlloc, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
    char smallText[1024];
    const size_t capacity = text != nullptr ? kCapacity : sizeof(smallText);
    char* buffer = text != nullptr ? text : smallText;
    size_t length = 0;
    buffer[0] = '\0';

    // The failed request is described before the per-allocator statistics, so when the small
    // buffer overflows it is the statistics that get cut.
    AppendText(buffer, capacity, &length, "Could not allocate memory: System out of memory!\n");
    AppendText(buffer, capacity, &length, "Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n", size,
               int(align), GetMemLabelName(label));
    AppendText(buffer, capacity, &length, "Allocation happend at: Line:%d in %s\n", line, file != nullptr ? file : "");
    PrintShortMemoryStats(buffer, capacity, &length);

    // The console line reaches the shell's log-entry handler, and the log entry builds strings
    // through operator new, the very path that may be failing: neither failure may leave
    // through the allocation entry points, which are noexcept. Each is tried on its own, so a
    // handler that throws still leaves the log entry written.
    try
    {
        printf_console("%s", buffer);
    }
    catch (...)
    {
    }
    try
    {
        DebugStringToFile(buffer, 0, "", __LINE__, 0x8011);
    }
    catch (...)
    {
    }
    // Freed under the label it was requested with, so Deallocate also finds it if it ended up in
    // the overflow heap.
    if (text != nullptr)
        Deallocate(text, kMemTempAlloc);
}

void OutOfMemoryError(size_t size, size_t align, MemLabelIdentifier label, int line, const char* file)
{
    GetMemoryManager().OutOfMemoryError(size, align, label, line, file);
}

// Counts only the calling thread's requests and is not reset here, so the difference between two
// readings tells how many were made in between.
uint64_t MemoryManager::GetThreadAllocationRequestCount()
{
    return t_AllocationRequestCount;
}

void MemoryManager::DisallowAllocationsOnThisThread()
{
#ifndef NDEBUG
    // A plain flag rather than a counter: nested calls do not add up, and a single
    // ReallowAllocationsOnThisThread lifts the ban.
    t_AllocationsForbidden = true;
#endif
}

void MemoryManager::ReallowAllocationsOnThisThread()
{
#ifndef NDEBUG
    t_AllocationsForbidden = false;
#endif
}

bool MemoryManager::AreAllocationsForbiddenOnThisThread()
{
#ifndef NDEBUG
    return t_AllocationsForbidden;
#else
    // With NDEBUG no flag exists, so the answer is false even after
    // DisallowAllocationsOnThisThread.
    return false;
#endif
}

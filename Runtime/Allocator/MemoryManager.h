#pragma once
// MemoryManager: the single front through which the process obtains memory. Every request
// names a memory label; the manager routes it to the allocator that serves the label, gives
// every engine thread a stack allocator for short-lived temporaries, and writes the
// out-of-memory report.
//
// The process-wide manager is created by the first allocation of the process, in a static
// buffer (no heap is touched to create it). Until StaticInitialize, and again after
// StaticDestroy, every request is served by the fallback heap "ALLOC_FALLBACK", except those of
// the NewDelete label: the process-wide operator new and delete reach the new/delete allocator
// from the manager's creation to the process's end. A program that never starts the engine (a
// tool, a benchmark or test program on a library of its own) and the static objects made before
// start-up would otherwise run every new and delete on the fallback heap, under its lock.
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class BaseAllocator;
class IphoneNewLabelAllocator;
class StackAllocator;
struct LowLevelAllocator;
template<class LLAlloc>
class DynamicHeapAllocator;
template<class Allocator>
class TLSAllocator;

class MemoryManager
{
public:
    enum
    {
        kMaxAllocators = 16,
        kMaxCustomAllocators = 512,
        kFallbackPoolSize = 1024 * 1024,
        kMainThreadTempAllocatorSize = 1024 * 1024,
        kThreadTempAllocatorSize = 64 * 1024,
        kTempJobBlockSize = 256 * 1024,
        kTempJobMaxBlocks = 64,
    };

    // The process-wide manager: start-up objects come from the static pre-heap buffer.
    MemoryManager();
    // A separate manager whose start-up objects are carved out of the caller's region
    // (at least GetStartupMemorySize() bytes). Tests use this to run a whole start-up and
    // shutdown without touching the process-wide manager.
    MemoryManager(void* startupMemory, size_t startupMemorySize);
    ~MemoryManager();
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    // Bytes of pre-heap memory the start-up objects of one manager need.
    static size_t GetStartupMemorySize();

    void* Allocate(size_t size, size_t align, MemLabelIdentifier label, int options = 0, const char* file = "",
                   int line = 0);
    void* Reallocate(void* ptr, size_t size, size_t align, MemLabelIdentifier label, int options = 0,
                     const char* file = "", int line = 0);
    void Deallocate(void* ptr, MemLabelIdentifier label);
    // Label unknown: the owner is searched.
    void Deallocate(void* ptr);

    BaseAllocator* GetAllocator(MemLabelIdentifier label);
    BaseAllocator* GetAllocatorContainingPtr(const void* ptr);
    BaseAllocator* GetFallbackAllocator();
    int GetAllocatorCount() const { return m_NumAllocators; }
    BaseAllocator* GetAllocatorAtIndex(int index) const;
    bool IsActive() const { return m_IsActive.load(std::memory_order_acquire); }

    // Custom labels (kMemFirstCustomLabel and up). Nothing in the engine registers one.
    // Returns the label now served by allocator, or -1 when the table is full.
    MemLabelIdentifier AddCustomAllocator(BaseAllocator* allocator);
    void RemoveCustomAllocator(MemLabelIdentifier label);

    void StaticInitialize();
    void StaticDestroy();
    // Gives the calling thread its stack allocator for temporaries (0 = default size).
    void ThreadInitialize(size_t blockSize = 0);
    void ThreadCleanup();
    void InitializeMainThreadAllocators();
    void InitializeDefaultAllocators();
    // Resizes the calling thread's stack allocator; it must hold no live temporary.
    void SetTempAllocatorSize(size_t size);
    void FrameMaintenance(bool cleanup);
    void ThreadTempAllocFrameMaintenance();
    // Allocation and reallocation requests the calling thread has made so far, of any
    // label and any manager: tests show with it that a path allocates nothing.
    static uint64_t GetThreadAllocationRequestCount();
    // A path that must not allocate (the unused-asset marking while the managed world is
    // stopped) forbids it on its thread; in debug builds an allocation or reallocation then
    // aborts with a message naming the label. Release builds compile the switch away.
    static void DisallowAllocationsOnThisThread();
    static void ReallowAllocationsOnThisThread();
    // Always false in release builds.
    static bool AreAllocationsForbiddenOnThisThread();

    // Test hook: after StaticDestroy (or before any start-up), lets the next StaticInitialize
    // build fresh allocators in the same start-up memory. No effect while active. Call it
    // only while no other engine thread runs: their stack allocators belong to the old run.
    void ResetForTests();

    // The system heap, for the allocators' own backing memory and book-keeping.
    static void* LowLevelAllocate(size_t size);
    static void* LowLevelCAllocate(size_t count, size_t size);
    static void* LowLevelReallocate(void* ptr, size_t size, size_t oldSize);
    static void LowLevelFree(void* ptr, size_t size);

    size_t GetTotalAllocatedMemory();
    size_t GetTotalReservedMemory();
    size_t GetTotalUnusedReservedMemory();

    void OutOfMemoryError(size_t size, size_t align, MemLabelIdentifier label, int line, const char* file);
    // Appends the per-allocator overview to text (capacity bytes, *length used so far).
    void PrintShortMemoryStats(char* text, size_t capacity, size_t* length);

private:
    void* AllocateStartupMemory(size_t size);
    BaseAllocator* GetAllocatorForLabel(MemLabelIdentifier label);
    void AddAllocator(BaseAllocator* allocator);
    void DestroyListedAllocators();
    bool IsCustomSlotAllocator(int slot) const;
    // The statistic summed over the allocator list and every custom slot (under its lock).
    size_t SumOverAllocators(size_t (BaseAllocator::*statistic)() const);

    BaseAllocator* m_Allocators[kMaxAllocators] = {};
    int m_NumAllocators = 0;
    bool m_IsInitializedMainThreadAllocators = false;
    std::atomic<bool> m_IsActive{false};
    TLSAllocator<StackAllocator>* m_FrameTempAllocator = nullptr;
    DynamicHeapAllocator<LowLevelAllocator>* m_FallbackAllocator = nullptr;
    // Made with the fallback heap and kept through shutdown (see the top of the file); listed,
    // and named by the label map, only while the manager is active.
    IphoneNewLabelAllocator* m_NewDeleteAllocator = nullptr;
    bool m_NewDeleteListed = false;

    // A slot holds an allocator pointer or, as a free-list link, the index + 1 of the next
    // free slot (values 1-512); anything larger is a pointer.
    uintptr_t m_CustomAllocators[kMaxCustomAllocators];
    int m_NextFreeCustomAllocatorIndex = 0;
    Mutex m_CustomAllocatorMutex;

    BaseAllocator* m_AllocatorMap[kMemBuiltinLabelCount];

    // Start-up region of a separate manager (null: the process's pre-heap buffer), and where
    // its bump pointer stood once the fallback heap was made.
    char* m_StartupMemory = nullptr;
    char* m_StartupMemoryEnd = nullptr;
    char* m_StartupResetPoint = nullptr;
};

// The process-wide manager, created on first use. Never null.
MemoryManager& GetMemoryManager();

// Bump allocation out of the process's static pre-heap buffer; running past its end is fatal.
void* GetPreallocatedMemory(size_t size);

// The out-of-memory report of the process-wide manager.
void OutOfMemoryError(size_t size, size_t align, MemLabelIdentifier label, int line, const char* file);

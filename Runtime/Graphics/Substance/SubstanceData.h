#pragma once
// One linked package shared by every procedural material linked into it: the linked bytes,
// the kit handle made from them, and the memory budget the material chose. Counted from both
// threads.
#include <atomic>
#include <cstdint>

struct SubstanceHandle_;

enum ProceduralCacheSize : int
{
    kProceduralCacheTiny = 0,
    kProceduralCacheMedium = 1,
    kProceduralCacheHeavy = 2,
    kProceduralCacheNoLimit = 3,
    kProceduralCacheNone = 4,
};

struct SubstanceData
{
    uint8_t* linkedData = nullptr;
    SubstanceHandle_* handle = nullptr;
    std::atomic<int> referenceCount{0};
    std::atomic<int> loadingCount{0};
    bool sharedLinkedData = false;
    int processingLevel = 0;
    int cacheSize = kProceduralCacheNone;

    // A new record with no references.
    static SubstanceData* Create();
    void Init();
    void AddRef() { referenceCount.fetch_add(1); }
    // The last release tells the system, releases the handle and frees the linked bytes
    // (unless they are the package's) and the record.
    void Release();
    void SetProceduralMemoryBudget(int size);
    void OnMaterialBeginLoading() { loadingCount.fetch_add(1); }
    void OnMaterialFinishedLoading() { loadingCount.fetch_sub(1); }
};

// Bytes of memory budget for a cache size: 64, 128, 256 MiB, 0 (no limit), else 1.
size_t GetProceduralMemoryBudget(int size);

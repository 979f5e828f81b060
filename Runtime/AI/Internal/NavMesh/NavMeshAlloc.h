#pragma once
// Every allocation of the navigation code goes through five process-wide hooks, installed once
// before the first mesh is made (the navigation manager, or a test's fixture). Until then every
// request answers null, so a missing installation fails cleanly instead of crashing.
#include <cstddef>

typedef void* (*dtAllocHook)(int size);
typedef void (*dtFreeHook)(void* memory);
typedef void* (*dtReallocHook)(void* memory, int size);

void dtAllocSetCustom(dtAllocHook alloc, dtFreeHook free, dtAllocHook allocTemp, dtFreeHook freeTemp,
                      dtReallocHook realloc);

void* dtAlloc(int size);
void dtFree(void* memory);
void* dtAllocTemp(int size);
void dtFreeTemp(void* memory);
void* dtRealloc(void* memory, int size);

// The hooks take int sizes; requests are computed in size_t and refused (null) above INT_MAX,
// so a large count never wraps into a small block.
void* dtAllocBytes(size_t size);
void* dtReallocBytes(void* memory, size_t size);

/*
 * Puts a small header in front of every block it hands out, and that header decides later how the
 * block is released. KitAllocate copies the installed heap under the lock, then picks the
 * callbacks or malloc by memory type. KitFree needs no lock, because it reads the header instead
 * of the heap. FMOD_Memory_Initialize swaps the heap as a whole.
 */
#include "Platform/Audio/KitMemory.h"

#include <cstdlib>
#include <mutex>

namespace audiokit
{
namespace
{
struct Heap
{
    FMOD_MEMORY_ALLOCCALLBACK alloc = nullptr;
    FMOD_MEMORY_REALLOCCALLBACK realloc = nullptr;
    FMOD_MEMORY_FREECALLBACK free = nullptr;
    // Types outside this mask go to malloc.
    FMOD_MEMORY_TYPE mask = 0;
};

// Loader and mixer threads allocate too: the heap is read under the lock.
std::mutex s_Lock;
Heap s_Heap;

// Blocks that came from the callbacks carry a header: which free function to call stays with
// the block even if the heap changes later.
struct alignas(16) BlockHeader
{
    // Null marks a block that came from malloc.
    FMOD_MEMORY_FREECALLBACK free;
    size_t pad;
};
constexpr size_t kHeader = sizeof(BlockHeader);
} // namespace

void* KitAllocate(size_t bytes, FMOD_MEMORY_TYPE type)
{
    Heap heap;
    {
        // Only the copy is made under the lock, so the callback itself runs without it.
        std::lock_guard<std::mutex> lock(s_Lock);
        heap = s_Heap;
    }
    // Every bit of type must be in the mask: with mask 3, type 1 uses the callbacks and type 4
    // uses malloc.
    const bool viaCallbacks = heap.alloc != nullptr && (heap.mask & type) == type;
    if (!viaCallbacks)
    {
        void* memory = std::malloc(kHeader + (bytes == 0 ? 1 : bytes));
        if (memory == nullptr)
            return nullptr;
        static_cast<BlockHeader*>(memory)->free = nullptr;
        return static_cast<char*>(memory) + kHeader;
    }
    // The callback takes a 32-bit size, so a sum that would wrap is refused.
    if (bytes > 0xFFFFFFFFu - kHeader)
        return nullptr;
    void* memory = heap.alloc(static_cast<unsigned int>(kHeader + bytes), type);
    if (memory == nullptr)
        return nullptr;
    static_cast<BlockHeader*>(memory)->free = heap.free;
    return static_cast<char*>(memory) + kHeader;
}

void KitFree(void* pointer, FMOD_MEMORY_TYPE type)
{
    if (pointer == nullptr)
        return;
    void* block = static_cast<char*>(pointer) - kHeader;
    FMOD_MEMORY_FREECALLBACK free = static_cast<BlockHeader*>(block)->free;
    if (free == nullptr)
    {
        std::free(block);
        return;
    }
    free(block, type);
}
} // namespace audiokit

FMOD_RESULT FMOD_Memory_Initialize(void* pool, int poolLength, FMOD_MEMORY_ALLOCCALLBACK alloc,
                                   FMOD_MEMORY_REALLOCCALLBACK realloc, FMOD_MEMORY_FREECALLBACK free,
                                   FMOD_MEMORY_TYPE typeMask)
{
    using namespace audiokit;
    if (pool != nullptr || poolLength != 0)
        return FMOD_ERR_UNSUPPORTED;
    const bool none = alloc == nullptr && realloc == nullptr && free == nullptr;
    // The callbacks come as a full set, or all null to return to malloc.
    if (!none && (alloc == nullptr || realloc == nullptr || free == nullptr))
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> lock(s_Lock);
    s_Heap = {alloc, realloc, free, none ? 0u : typeMask};
    return FMOD_OK;
}

#include "Runtime/Allocator/IphoneNewLabelAllocator.h"

#include "Runtime/Allocator/AddressSanitizer.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name) : BaseAllocator(name) {}

IphoneNewLabelAllocator::~IphoneNewLabelAllocator()
{
    // Blocks still live are not freed (they may be released later through the system heap),
    // but the bitmap describing them goes with the allocator.
    AllocatorLock::AutoLock lock(m_Mutex);
    m_Blocks.Clear();
}

void* IphoneNewLabelAllocator::AllocateRegistered(size_t size, size_t align)
{
    void* ptr = nullptr;
    if (align > 4)
    {
        if (align < sizeof(void*))
            align = sizeof(void*);
        if (posix_memalign(&ptr, align, size) != 0)
            return nullptr;
    }
    else
    {
        ptr = malloc(size);
        if (ptr == nullptr)
            return nullptr;
    }
    AllocatorLock::AutoLock lock(m_Mutex);
    if (!m_Blocks.Register(ptr))
    {
        free(ptr);
        return nullptr;
    }
    return ptr;
}

void* IphoneNewLabelAllocator::Allocate(size_t size, size_t align)
{
    // Under the address sanitizer every block comes from the system heap, whose allocations it
    // sees: its quarantine, red zones and leak check find faults in blocks of a heap of our own
    // only as far as our marks reach.
    if (!kAddressSanitizerMarks && align <= 16)
        if (void* ptr = m_Small.Allocate(size))
            return ptr;
    return AllocateRegistered(size, align);
}

void* IphoneNewLabelAllocator::Reallocate(void* ptr, size_t size, size_t align)
{
    if (ptr != nullptr && !Contains(ptr))
        return nullptr;
    if (size == 0)
    {
        Deallocate(ptr);
        return nullptr;
    }
    // A new block first: the old one stays intact until the copy is done.
    void* moved = Allocate(size, align);
    if (moved == nullptr || ptr == nullptr)
        return moved;
    const size_t oldSize = m_Small.Owns(ptr) ? m_Small.GetBlockSize(ptr) : malloc_usable_size(ptr);
    memcpy(moved, ptr, oldSize < size ? oldSize : size);
    Deallocate(ptr);
    return moved;
}

void IphoneNewLabelAllocator::Deallocate(void* ptr)
{
    if (ptr != nullptr && !TryDeallocate(ptr))
        ErrorString("Memory block freed through an allocator that does not own it.");
}

// Unregistering answers whether the block was owned: every global delete takes the lock once.
bool IphoneNewLabelAllocator::TryDeallocate(void* ptr)
{
    if (ptr == nullptr)
        return false;
    if (m_Small.Owns(ptr))
    {
        m_Small.Deallocate(ptr);
        return true;
    }
    bool owned;
    {
        AllocatorLock::AutoLock lock(m_Mutex);
        owned = m_Blocks.Unregister(ptr);
    }
    if (owned)
        free(ptr);
    return owned;
}

bool IphoneNewLabelAllocator::Contains(const void* ptr) const
{
    if (ptr == nullptr)
        return false;
    if (m_Small.Owns(ptr))
        return m_Small.IsLiveBlock(ptr);
    AllocatorLock::AutoLock lock(m_Mutex);
    return m_Blocks.Contains(ptr);
}

size_t IphoneNewLabelAllocator::GetPtrSize(const void* ptr) const
{
    if (!Contains(ptr))
        return 0;
    if (m_Small.Owns(ptr))
        return m_Small.GetBlockSize(ptr);
    return malloc_usable_size(const_cast<void*>(ptr));
}

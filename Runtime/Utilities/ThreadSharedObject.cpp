#include "Runtime/Utilities/ThreadSharedObject.h"

#include "Runtime/Allocator/MemoryMacros.h"

void ThreadSharedObject::Release(MemLabelIdentifier label) const
{
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) != 1)
        return;
    // The block starts at the most derived object, which need not be this base.
    ThreadSharedObject* self = const_cast<ThreadSharedObject*>(this);
    void* block = dynamic_cast<void*>(self);
    self->~ThreadSharedObject();
    free_alloc_internal(block, label);
}

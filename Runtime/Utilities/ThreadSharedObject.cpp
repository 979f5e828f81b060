#include "Runtime/Utilities/ThreadSharedObject.h"

#include "Runtime/Allocator/MemoryMacros.h"

void ThreadSharedObject::Release(MemLabelIdentifier label) const
{
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        Destroy(label);
}

void ThreadSharedObject::ReleaseRefs(MemLabelIdentifier label, int32_t count) const
{
    if (m_RefCount.fetch_sub(count, std::memory_order_seq_cst) == count)
        Destroy(label);
}

void ThreadSharedObject::Destroy(MemLabelIdentifier label) const
{
    // The block starts at the most derived object, which need not be this base.
    ThreadSharedObject* self = const_cast<ThreadSharedObject*>(this);
    void* block = dynamic_cast<void*>(self);
    self->~ThreadSharedObject();
    free_alloc_internal(block, label);
}

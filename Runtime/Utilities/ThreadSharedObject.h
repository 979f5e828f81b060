#pragma once
// ThreadSharedObject: the base of reference-counted objects shared between threads. The
// count starts at 1 (the creator's reference) and changes only atomically, with a full
// barrier, so the last releaser on any thread sees every write made before the others
// released, and it alone destroys the object. Objects are made with ORVANE_NEW and are
// released under the label they were allocated with.
#include "Runtime/Allocator/MemoryLabels.h"

#include <atomic>
#include <cstdint>

class ThreadSharedObject
{
public:
    ThreadSharedObject() = default;
    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;

    void AddRef() const { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    // Drops one reference; the last one runs the destructor and frees the memory.
    void Release(MemLabelIdentifier label) const;
    // The same for count references at once (count > 0), with one atomic step instead of
    // count: for a holder that takes or drops many references to one object together.
    void AddRefs(int32_t count) const { m_RefCount.fetch_add(count, std::memory_order_seq_cst); }
    void ReleaseRefs(MemLabelIdentifier label, int32_t count) const;

    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_seq_cst); }

protected:
    virtual ~ThreadSharedObject() = default;

private:
    void Destroy(MemLabelIdentifier label) const;

    mutable std::atomic<int32_t> m_RefCount{1};
};

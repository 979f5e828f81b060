/*
 * Sets up the queue with one dummy node, so head and tail always have a node to name and enqueuing
 * needs no empty case.
 */
#include "Runtime/Threads/AtomicQueue.h"

#include "Runtime/Allocator/MemoryMacros.h"

AtomicQueue::AtomicQueue()
{
    AtomicNode* dummy = CreateAtomicNode();
    dummy->_next.store(nullptr, std::memory_order_relaxed);
    m_Head.store(AtomicTaggedWord::Pack(dummy, 0), std::memory_order_seq_cst);
    m_Tail.store(dummy, std::memory_order_seq_cst);
}

AtomicQueue::~AtomicQueue()
{
    // Once drained, the tail is the dummy itself.
    DestroyAtomicNode(m_Tail.load(std::memory_order_acquire));
}

AtomicQueue* CreateAtomicQueue()
{
    return ORVANE_NEW_ALIGNED(AtomicQueue, kMemThread, alignof(AtomicQueue))();
}

void DestroyAtomicQueue(AtomicQueue* queue)
{
    ORVANE_DELETE(queue, kMemThread);
}

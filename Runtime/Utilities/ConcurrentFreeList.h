#pragma once
// A lock-free pool of spare nodes for the lock-free queues: any thread may take and return
// nodes. Nodes come from the lock-free containers' own node allocator, because a queue hands
// back other nodes than it was given and frees its last dummy node that way.
#include "Runtime/Threads/AtomicNode.h"

class AtomicStack;

template<class T>
class ConcurrentFreeList;

template<>
class ConcurrentFreeList<AtomicNode>
{
public:
    // Preloads count nodes.
    explicit ConcurrentFreeList(int count);
    ~ConcurrentFreeList();
    ConcurrentFreeList(const ConcurrentFreeList&) = delete;
    ConcurrentFreeList& operator=(const ConcurrentFreeList&) = delete;

    // A spare node, or a new one when none is left (null only when memory is exhausted).
    AtomicNode* Allocate();
    void Deallocate(AtomicNode* node);
    // Frees every spare node and the stack; the list is unusable afterwards.
    void CleanUp();

private:
    AtomicStack* m_Stack;
};

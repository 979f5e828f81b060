/*
 * Spare nodes sit on one atomic stack that Allocate pops and Deallocate pushes, without a cap,
 * until CleanUp destroys them.
 */
#include "Runtime/Utilities/ConcurrentFreeList.h"

#include "Runtime/Threads/AtomicStack.h"

ConcurrentFreeList<AtomicNode>::ConcurrentFreeList(int count) : m_Stack(CreateAtomicStack())
{
    for (int i = 0; i < count; ++i)
    {
        // A failed creation is skipped, so the pool can start with fewer than count nodes.
        if (AtomicNode* node = CreateAtomicNode())
            m_Stack->Push(node);
    }
}

ConcurrentFreeList<AtomicNode>::~ConcurrentFreeList()
{
    CleanUp();
}

AtomicNode* ConcurrentFreeList<AtomicNode>::Allocate()
{
    if (AtomicNode* node = m_Stack->Pop())
        return node;
    return CreateAtomicNode();
}

void ConcurrentFreeList<AtomicNode>::Deallocate(AtomicNode* node)
{
    if (node != nullptr)
        m_Stack->Push(node);
}

void ConcurrentFreeList<AtomicNode>::CleanUp()
{
    // Already null after an explicit CleanUp, which makes the destructor's call harmless.
    if (m_Stack == nullptr)
        return;
    while (AtomicNode* node = m_Stack->Pop())
        DestroyAtomicNode(node);
    DestroyAtomicStack(m_Stack);
    m_Stack = nullptr;
}

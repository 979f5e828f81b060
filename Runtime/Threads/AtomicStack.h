#pragma once
// Lock-free last-in-first-out stack of AtomicNode. The top node and a counter that changes
// with every update share one 64-bit word, so a node that was popped and pushed again never
// passes for the old top (the ABA problem). Any number of threads may push and pop.
#include "Runtime/Threads/AtomicNode.h"

class AtomicStack
{
public:
    AtomicStack() = default;
    AtomicStack(const AtomicStack&) = delete;
    AtomicStack& operator=(const AtomicStack&) = delete;

    bool IsEmpty() const;
    void Push(AtomicNode* node);
    // Pushes a chain already linked first -> ... -> last in one step; first becomes the top.
    void PushAll(AtomicNode* first, AtomicNode* last);
    // The top node, or null when empty.
    AtomicNode* Pop();
    // The whole chain in stack order, or null; leaves the stack empty.
    AtomicNode* PopAll();
    // Pops a run in one step: the top node and, when its data word `lastWord` names a node
    // below it, every node down to that one; `last` receives the run's last node (the top
    // itself when the word is null). The run stays linked top -> ... -> last. Whoever pushes
    // a node with the word set promises that the node named was pushed in the same chain,
    // below it, and stays alive while the stack is in use.
    AtomicNode* PopRun(int lastWord, AtomicNode*& last);

    // The update counter; every successful push and pop adds one.
    uint32_t Tag() const;

private:
    std::atomic<uint64_t> m_Top{0};
};

static_assert(sizeof(AtomicStack) == 8, "the stack is one tagged word");

// ---------------------------------------------------------------------------------------------
// Inline: these run several times per job of the job system.

inline bool AtomicStack::IsEmpty() const
{
    return AtomicTaggedWord::Index(m_Top.load(std::memory_order_acquire)) == 0;
}

inline uint32_t AtomicStack::Tag() const
{
    return AtomicTaggedWord::Tag(m_Top.load(std::memory_order_acquire));
}

inline void AtomicStack::PushAll(AtomicNode* first, AtomicNode* last)
{
    AtomicBackoff backoff;
    uint64_t top = m_Top.load(std::memory_order_relaxed);
    for (;;)
    {
        last->_next.store(AtomicTaggedWord::Node(top), std::memory_order_release);
        // Release publishes the link and the payload together with the new top.
        if (m_Top.compare_exchange_weak(top, AtomicTaggedWord::Pack(first, AtomicTaggedWord::Tag(top) + 1),
                                        std::memory_order_release, std::memory_order_relaxed))
            return;
        backoff.Pause();
    }
}

inline void AtomicStack::Push(AtomicNode* node)
{
    PushAll(node, node);
}

inline AtomicNode* AtomicStack::Pop()
{
    AtomicBackoff backoff;
    uint64_t top = m_Top.load(std::memory_order_acquire);
    for (;;)
    {
        if (AtomicTaggedWord::Index(top) == 0)
            return nullptr;
        AtomicNode* node = AtomicTaggedWord::Node(top);
        if (node == nullptr)
        {
            // The top was taken and destroyed since we read it: read it again.
            top = m_Top.load(std::memory_order_acquire);
            continue;
        }
        // May read a node another thread has just taken; the tag check below rejects it. The
        // acquire pairs with the pusher's release of the link, so the node it names is seen
        // fully constructed even when the tag check then fails.
        AtomicNode* next = node->_next.load(std::memory_order_acquire);
        if (m_Top.compare_exchange_weak(top, AtomicTaggedWord::Pack(next, AtomicTaggedWord::Tag(top) + 1),
                                        std::memory_order_acquire, std::memory_order_acquire))
            return node;
        backoff.Pause();
    }
}

inline AtomicNode* AtomicStack::PopRun(int lastWord, AtomicNode*& last)
{
    AtomicBackoff backoff;
    uint64_t top = m_Top.load(std::memory_order_acquire);
    for (;;)
    {
        if (AtomicTaggedWord::Index(top) == 0)
            return nullptr;
        AtomicNode* node = AtomicTaggedWord::Node(top);
        if (node == nullptr)
        {
            top = m_Top.load(std::memory_order_acquire);
            continue;
        }
        // As in Pop, these reads may come from a node just taken by another thread; the tag
        // check rejects them then. With the tag unchanged nothing below the top moved, so the
        // run's last node still has the link read here.
        AtomicNode* runLast = static_cast<AtomicNode*>(node->data[lastWord].load(std::memory_order_acquire));
        if (runLast == nullptr)
            runLast = node;
        AtomicNode* next = runLast->_next.load(std::memory_order_acquire);
        if (m_Top.compare_exchange_weak(top, AtomicTaggedWord::Pack(next, AtomicTaggedWord::Tag(top) + 1),
                                        std::memory_order_acquire, std::memory_order_acquire))
        {
            last = runLast;
            return node;
        }
        backoff.Pause();
    }
}

inline AtomicNode* AtomicStack::PopAll()
{
    uint64_t top = m_Top.load(std::memory_order_acquire);
    for (;;)
    {
        if (AtomicTaggedWord::Index(top) == 0)
            return nullptr;
        if (m_Top.compare_exchange_weak(top, AtomicTaggedWord::Pack(0u, AtomicTaggedWord::Tag(top) + 1),
                                        std::memory_order_acquire, std::memory_order_acquire))
            return AtomicTaggedWord::Node(top);
    }
}

// Heap stacks under the label of the lock-free containers; nodes still on a destroyed stack
// are not touched.
AtomicStack* CreateAtomicStack();
void DestroyAtomicStack(AtomicStack* stack);

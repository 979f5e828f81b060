#pragma once
// Lock-free first-in-first-out queue of AtomicNode for any number of producers and consumers.
//
// The head is always a dummy node whose payload is stale; the first element is head->next.
// Dequeue hands out the former dummy carrying the oldest element's payload, while the oldest
// element's own node stays behind as the new dummy: the node that comes out is in general not
// the node that went in. Callers treat nodes as interchangeable carriers from one pool.
//
// Enqueue never waits: one exchange and two stores. Between the exchange and the final link
// the new element is not yet reachable, so a consumer may briefly see a shorter queue.
#include "Runtime/Threads/AtomicNode.h"

class AtomicQueue
{
public:
    // Brings its own dummy node (CreateAtomicNode); the destructor frees the dummy of the
    // drained queue. Nodes still queued are not touched, so owners drain the queue first.
    AtomicQueue();
    ~AtomicQueue();
    AtomicQueue(const AtomicQueue&) = delete;
    AtomicQueue& operator=(const AtomicQueue&) = delete;

    bool IsEmpty() const;
    void Enqueue(AtomicNode* node);
    // Appends a chain linked first -> ... -> last in one step; last's next is cleared.
    void EnqueueAll(AtomicNode* first, AtomicNode* last);
    // A node carrying the oldest element's payload (the caller owns it), or null.
    AtomicNode* Dequeue();
    // One attempt at Dequeue: also null when another consumer took the head first. For callers
    // that only tidy up and must not join a crowd of consumers fighting over the head; a lost
    // attempt means somebody else just made progress.
    AtomicNode* TryDequeue();
    // The number of successful dequeues so far (wrapping): how fast consumers take entries.
    uint32_t DequeueCount() const;

private:
    enum AttemptResult
    {
        kTaken,
        kEmpty,
        kLost,
    };
    // One compare-and-swap at the head read into `head` (reloaded when it fails).
    AttemptResult DequeueAttempt(uint64_t& head, AtomicNode*& taken);

    std::atomic<uint64_t> m_Head{0};
    // Kept on its own cache line: producers hammer it, consumers hammer the head.
    alignas(64) std::atomic<AtomicNode*> m_Tail{nullptr};
};

// ---------------------------------------------------------------------------------------------
// Inline: every job of the job system passes through a queue.

inline bool AtomicQueue::IsEmpty() const
{
    AtomicNode* head = AtomicTaggedWord::Node(m_Head.load(std::memory_order_acquire));
    return head == nullptr || head->_next.load(std::memory_order_acquire) == nullptr;
}

inline uint32_t AtomicQueue::DequeueCount() const
{
    // Every successful dequeue adds one to the head's tag.
    return AtomicTaggedWord::Tag(m_Head.load(std::memory_order_relaxed));
}

inline void AtomicQueue::EnqueueAll(AtomicNode* first, AtomicNode* last)
{
    last->_next.store(nullptr, std::memory_order_relaxed);
    AtomicNode* previous = m_Tail.exchange(last, std::memory_order_acq_rel);
    // Release: a consumer that reads this link also sees the chain's links and payloads.
    previous->_next.store(first, std::memory_order_release);
}

inline void AtomicQueue::Enqueue(AtomicNode* node)
{
    EnqueueAll(node, node);
}

inline AtomicQueue::AttemptResult AtomicQueue::DequeueAttempt(uint64_t& head, AtomicNode*& taken)
{
    for (;;)
    {
        AtomicNode* dummy = AtomicTaggedWord::Node(head);
        if (dummy == nullptr)
        {
            // The dummy we read was handed out and destroyed meanwhile.
            head = m_Head.load(std::memory_order_acquire);
            continue;
        }
        AtomicNode* next = dummy->_next.load(std::memory_order_acquire);
        if (next == nullptr)
            return kEmpty;

        // Copy the payload before the swap: once it succeeds another consumer may take `next`
        // out as its dummy and overwrite the words.
        void* payload[AtomicNode::kDataWords];
        for (int i = 0; i < AtomicNode::kDataWords; ++i)
            payload[i] = next->data[i].load(std::memory_order_relaxed);

        if (!m_Head.compare_exchange_strong(head, AtomicTaggedWord::Pack(next, AtomicTaggedWord::Tag(head) + 1),
                                            std::memory_order_acq_rel, std::memory_order_acquire))
            return kLost;
        for (int i = 0; i < AtomicNode::kDataWords; ++i)
            dummy->data[i].store(payload[i], std::memory_order_relaxed);
        // The link is left as it is: a consumer still holding the old head reads it, and must
        // not take a cleared link for an empty queue.
        taken = dummy;
        return kTaken;
    }
}

inline AtomicNode* AtomicQueue::Dequeue()
{
    AtomicBackoff backoff;
    uint64_t head = m_Head.load(std::memory_order_acquire);
    for (;;)
    {
        AtomicNode* taken = nullptr;
        if (DequeueAttempt(head, taken) != kLost)
            return taken;
        backoff.Pause();
    }
}

inline AtomicNode* AtomicQueue::TryDequeue()
{
    uint64_t head = m_Head.load(std::memory_order_acquire);
    AtomicNode* taken = nullptr;
    DequeueAttempt(head, taken);
    return taken;
}

AtomicQueue* CreateAtomicQueue();
void DestroyAtomicQueue(AtomicQueue* queue);

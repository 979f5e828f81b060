#pragma once
// A single-producer, single-consumer queue of pointers between the caller's thread and the
// reactor. A linked list with a dummy node at the consumer's end: the producer links new nodes
// at the tail and takes back the nodes the consumer has passed, so a queue allocates only when
// it grows beyond anything it held before, and frees nothing until it is destroyed. No lock.
#include <atomic>
#include <cstdint>
#include <new>

namespace Zarnet
{
template<typename T>
class MessageQueue
{
public:
    explicit MessageQueue(uint32_t spareNodes = 0)
    {
        Node* dummy = new Node();
        m_Head.store(dummy, std::memory_order_relaxed);
        m_Tail = dummy;
        m_First = dummy;
        m_HeadCopy = dummy;
        m_Allocated = 1;
        // Spare nodes wait in the producer's cache, in front of the dummy.
        for (uint32_t i = 0; i < spareNodes; ++i)
        {
            Node* spare = new Node();
            spare->next.store(m_First, std::memory_order_relaxed);
            m_First = spare;
            ++m_Allocated;
        }
    }
    ~MessageQueue()
    {
        for (Node* node = m_First; node != nullptr;)
        {
            Node* next = node->next.load(std::memory_order_relaxed);
            delete node;
            node = next;
        }
    }
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // Producer only. False when no node could be allocated.
    bool ProducerPushBack(T* item)
    {
        Node* node = TakeNode();
        if (node == nullptr)
            return false;
        node->next.store(nullptr, std::memory_order_relaxed);
        node->value = item;
        m_Pushed.store(m_Pushed.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        // The release store publishes the value and the count before the link.
        m_Tail->next.store(node, std::memory_order_release);
        m_Tail = node;
        return true;
    }

    // Consumer only. Null when the queue is empty.
    T* ConsumerPopFront()
    {
        Node* head = m_Head.load(std::memory_order_relaxed);
        Node* next = head->next.load(std::memory_order_acquire);
        if (next == nullptr)
            return nullptr;
        T* item = next->value;
        // Each side writes only its own counter, on its own cache line: a counter both sides
        // changed cost a contended read-modify-write per item.
        m_Popped.store(m_Popped.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        // Releasing the new position hands the old dummy back to the producer's cache.
        m_Head.store(next, std::memory_order_release);
        return item;
    }

    // Consumer only: the next item without taking it.
    T* ConsumerPeek() const
    {
        Node* next = m_Head.load(std::memory_order_relaxed)->next.load(std::memory_order_acquire);
        return next != nullptr ? next->value : nullptr;
    }

    // Pops seen first: each pop follows its push, so the difference is never below zero.
    int32_t GetCount() const
    {
        const uint32_t popped = m_Popped.load(std::memory_order_acquire);
        return static_cast<int32_t>(m_Pushed.load(std::memory_order_acquire) - popped);
    }
    // Producer only: nodes allocated, the dummy included.
    uint32_t GetAllocatedNodes() const { return m_Allocated; }

private:
    struct Node
    {
        std::atomic<Node*> next{nullptr};
        T* value = nullptr;
    };

    Node* TakeNode()
    {
        if (m_First == m_HeadCopy)
            m_HeadCopy = m_Head.load(std::memory_order_acquire);
        if (m_First != m_HeadCopy)
        {
            Node* node = m_First;
            m_First = node->next.load(std::memory_order_relaxed);
            return node;
        }
        Node* node = new (std::nothrow) Node();
        if (node != nullptr)
            ++m_Allocated;
        return node;
    }

    // Consumer side.
    alignas(64) std::atomic<Node*> m_Head{nullptr};
    std::atomic<uint32_t> m_Popped{0};
    // Producer side: the tail, the oldest node (start of the cache) and the last consumer
    // position seen.
    alignas(64) Node* m_Tail = nullptr;
    Node* m_First = nullptr;
    Node* m_HeadCopy = nullptr;
    uint32_t m_Allocated = 0;
    std::atomic<uint32_t> m_Pushed{0};
};
} // namespace Zarnet

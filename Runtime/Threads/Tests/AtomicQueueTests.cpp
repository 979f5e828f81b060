#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace
{
void* Word(intptr_t value)
{
    return reinterpret_cast<void*>(value);
}

intptr_t Value(const AtomicNode* node, int word = 0)
{
    return reinterpret_cast<intptr_t>(node->GetData(word));
}
} // namespace

TEST(AtomicQueue, AFreshQueueIsEmpty)
{
    AtomicQueue* queue = CreateAtomicQueue();
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_EQ(queue->Dequeue(), nullptr);
    DestroyAtomicQueue(queue);
}

TEST(AtomicQueue, DequeueHandsOutTheFormerDummyCarryingTheOldestPayload)
{
    AtomicQueue queue;
    AtomicNode* nodes[3] = {CreateAtomicNode(), CreateAtomicNode(), CreateAtomicNode()};
    for (int i = 0; i < 3; ++i)
    {
        for (int w = 0; w < AtomicNode::kDataWords; ++w)
            nodes[i]->SetData(w, Word(10 * (i + 1) + w));
        queue.Enqueue(nodes[i]);
    }
    EXPECT_FALSE(queue.IsEmpty());

    AtomicNode* out[3];
    for (int i = 0; i < 3; ++i)
    {
        out[i] = queue.Dequeue();
        ASSERT_NE(out[i], nullptr);
        for (int w = 0; w < AtomicNode::kDataWords; ++w)
            EXPECT_EQ(Value(out[i], w), 10 * (i + 1) + w);
    }
    EXPECT_EQ(queue.Dequeue(), nullptr);
    EXPECT_TRUE(queue.IsEmpty());
    // The first node out is the creation dummy, the next ones are a and b; c is the dummy now.
    for (AtomicNode* node : nodes)
        EXPECT_NE(out[0], node);
    EXPECT_EQ(out[1], nodes[0]);
    EXPECT_EQ(out[2], nodes[1]);
    for (AtomicNode* node : out)
        DestroyAtomicNode(node);
    // ~AtomicQueue frees c, the dummy of the drained queue.
}

TEST(AtomicQueue, EnqueueAllAppendsAChainInOrderAndClearsItsEnd)
{
    AtomicQueue queue;
    AtomicNode* single = CreateAtomicNode();
    single->SetData(0, Word(1));
    queue.Enqueue(single);

    AtomicNode* chain[3] = {CreateAtomicNode(), CreateAtomicNode(), CreateAtomicNode()};
    AtomicNode stray;
    for (int i = 0; i < 3; ++i)
        chain[i]->SetData(0, Word(2 + i));
    chain[0]->Link(chain[1]);
    chain[1]->Link(chain[2]);
    chain[2]->Link(&stray); // EnqueueAll must cut the chain at its last node
    queue.EnqueueAll(chain[0], chain[2]);

    std::vector<intptr_t> order;
    while (AtomicNode* node = queue.Dequeue())
    {
        order.push_back(Value(node));
        DestroyAtomicNode(node);
    }
    EXPECT_EQ(order, (std::vector<intptr_t>{1, 2, 3, 4}));
}

// Producers enqueue numbered payloads through nodes taken from a shared free stack; consumers
// dequeue, check each producer's numbers arrive in order, and give the nodes back. Every
// payload must arrive exactly once and every node must come back.
TEST(AtomicQueueThreaded, ManyProducersAndConsumersLoseAndDuplicateNothing)
{
    const int kProducers = 3;
    const int kConsumers = 3;
    const int kPerProducer = 10000;
    const int kNodes = 256;

    struct Shared
    {
        AtomicQueue queue;
        AtomicStack freeNodes;
        std::atomic<int> consumed{0};
        std::atomic<int> orderErrors{0};
        std::vector<std::atomic<int>> seen;
        Shared() : seen(kProducers * kPerProducer) {}
    } shared;
    for (int i = 0; i < kNodes; ++i)
        shared.freeNodes.Push(CreateAtomicNode());

    struct Producer
    {
        Shared* shared;
        int id;
    };
    Producer producers[kProducers];
    Thread threads[kProducers + kConsumers];
    for (int p = 0; p < kProducers; ++p)
    {
        producers[p] = {&shared, p};
        ASSERT_TRUE(threads[p].Run(
            [](void* data) -> void*
            {
                Producer* pr = static_cast<Producer*>(data);
                for (int i = 0; i < kPerProducer;)
                {
                    AtomicNode* node = pr->shared->freeNodes.Pop();
                    if (node == nullptr)
                    {
                        sched_yield();
                        continue;
                    }
                    node->SetData(0, Word(pr->id));
                    node->SetData(1, Word(i));
                    node->SetData(2, Word(~intptr_t(i)));
                    pr->shared->queue.Enqueue(node);
                    ++i;
                }
                return nullptr;
            },
            &producers[p]));
    }
    for (int c = 0; c < kConsumers; ++c)
    {
        ASSERT_TRUE(threads[kProducers + c].Run(
            [](void* data) -> void*
            {
                Shared* s = static_cast<Shared*>(data);
                intptr_t last[kProducers];
                for (intptr_t& l : last)
                    l = -1;
                while (s->consumed.load() < kProducers * kPerProducer)
                {
                    AtomicNode* node = s->queue.Dequeue();
                    if (node == nullptr)
                        continue;
                    const intptr_t producer = Value(node, 0);
                    const intptr_t sequence = Value(node, 1);
                    if (Value(node, 2) != ~sequence || producer < 0 || producer >= kProducers ||
                        sequence <= last[producer])
                        s->orderErrors.fetch_add(1);
                    else
                    {
                        last[producer] = sequence;
                        s->seen[producer * kPerProducer + sequence].fetch_add(1);
                    }
                    s->freeNodes.Push(node);
                    s->consumed.fetch_add(1);
                }
                return nullptr;
            },
            &shared));
    }
    for (Thread& thread : threads)
        thread.WaitForExit(false);

    EXPECT_EQ(shared.orderErrors.load(), 0);
    for (int i = 0; i < kProducers * kPerProducer; ++i)
        ASSERT_EQ(shared.seen[i].load(), 1) << "payload " << i;
    EXPECT_TRUE(shared.queue.IsEmpty());
    // One node is the queue's dummy now; the creation dummy took its place in the pool.
    int pooled = 0;
    while (AtomicNode* node = shared.freeNodes.Pop())
    {
        DestroyAtomicNode(node);
        ++pooled;
    }
    EXPECT_EQ(pooled, kNodes);
}

TEST(AtomicQueue, TryDequeueTakesTheOldestAndReturnsNullWhenEmpty)
{
    AtomicQueue queue;
    EXPECT_EQ(queue.TryDequeue(), nullptr);
    for (intptr_t i = 1; i <= 2; ++i)
    {
        AtomicNode* node = CreateAtomicNode();
        node->SetData(0, Word(i));
        queue.Enqueue(node);
    }
    for (intptr_t i = 1; i <= 2; ++i)
    {
        AtomicNode* node = queue.TryDequeue(); // uncontended: one attempt always wins
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(Value(node), i);
        DestroyAtomicNode(node);
    }
    EXPECT_EQ(queue.TryDequeue(), nullptr);
    EXPECT_TRUE(queue.IsEmpty());
}

// Consumers that only ever make single attempts still see every payload exactly once and each
// producer's payloads in order; a lost attempt never takes or drops an element.
TEST(AtomicQueueThreaded, SingleAttemptConsumersLoseAndDuplicateNothing)
{
    const int kProducers = 2;
    const int kConsumers = 3;
    const int kPerProducer = 8000;
    const int kTotal = kProducers * kPerProducer;

    const int kNodes = 256;

    // Nodes are recycled through a free stack, never freed while the queue is in use: a
    // consumer may still read a node another one has just taken.
    struct Shared
    {
        AtomicQueue queue;
        AtomicStack freeNodes;
        std::atomic<int> consumed{0};
        std::atomic<int> orderErrors{0};
        std::vector<std::atomic<int>> seen;
        Shared() : seen(kTotal) {}
    } shared;
    for (int i = 0; i < kNodes; ++i)
        shared.freeNodes.Push(CreateAtomicNode());
    struct Producer
    {
        Shared* shared;
        int id;
    };
    Producer producers[kProducers];
    Thread threads[kProducers + kConsumers];
    for (int p = 0; p < kProducers; ++p)
    {
        producers[p] = {&shared, p};
        ASSERT_TRUE(threads[p].Run(
            [](void* data) -> void*
            {
                Producer* pr = static_cast<Producer*>(data);
                for (int i = 0; i < kPerProducer;)
                {
                    AtomicNode* node = pr->shared->freeNodes.Pop();
                    if (node == nullptr)
                    {
                        sched_yield();
                        continue;
                    }
                    node->SetData(0, Word(pr->id));
                    node->SetData(1, Word(i));
                    pr->shared->queue.Enqueue(node);
                    ++i;
                }
                return nullptr;
            },
            &producers[p]));
    }
    for (int c = 0; c < kConsumers; ++c)
    {
        ASSERT_TRUE(threads[kProducers + c].Run(
            [](void* data) -> void*
            {
                Shared* s = static_cast<Shared*>(data);
                intptr_t last[kProducers] = {-1, -1};
                while (s->consumed.load() < kTotal)
                {
                    AtomicNode* node = s->queue.TryDequeue();
                    if (node == nullptr)
                        continue;
                    const intptr_t producer = Value(node, 0);
                    const intptr_t sequence = Value(node, 1);
                    if (producer < 0 || producer >= kProducers || sequence <= last[producer])
                        s->orderErrors.fetch_add(1);
                    else
                    {
                        last[producer] = sequence;
                        s->seen[producer * kPerProducer + sequence].fetch_add(1);
                    }
                    s->freeNodes.Push(node);
                    s->consumed.fetch_add(1);
                }
                return nullptr;
            },
            &shared));
    }
    for (Thread& thread : threads)
        thread.WaitForExit(false);

    EXPECT_EQ(shared.orderErrors.load(), 0);
    EXPECT_TRUE(shared.queue.IsEmpty());
    int freed = 0;
    while (AtomicNode* node = shared.freeNodes.Pop())
    {
        DestroyAtomicNode(node);
        ++freed;
    }
    EXPECT_EQ(freed, kNodes); // the queue keeps one node as its dummy and frees it itself
    for (int i = 0; i < kTotal; ++i)
        ASSERT_EQ(shared.seen[i].load(), 1) << "payload " << i;
}

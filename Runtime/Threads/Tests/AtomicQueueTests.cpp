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
// dequeue (with Dequeue, or with single TryDequeue attempts), check each producer's numbers
// arrive in order, and give the nodes back. Nodes are recycled, never freed while the queue is
// in use: a consumer may still read a node another one has just taken. Every payload must
// arrive exactly once and every node must come back.
namespace
{
constexpr int kMaxProducers = 4;

struct StressShared
{
    AtomicQueue queue;
    AtomicStack freeNodes;
    bool singleAttempt = false;
    int producers = 0;
    int perProducer = 0;
    std::atomic<int> consumed{0};
    std::atomic<int> orderErrors{0};
    std::vector<std::atomic<int>> seen;
    StressShared(bool single, int producerCount, int payloadsPerProducer)
        : singleAttempt(single), producers(producerCount), perProducer(payloadsPerProducer),
          seen(size_t(producerCount) * size_t(payloadsPerProducer))
    {
    }
};

struct StressProducer
{
    StressShared* shared;
    int id;
};

void* ProduceNumbered(void* data)
{
    StressProducer* producer = static_cast<StressProducer*>(data);
    for (int i = 0; i < producer->shared->perProducer;)
    {
        AtomicNode* node = producer->shared->freeNodes.Pop();
        if (node == nullptr)
        {
            sched_yield();
            continue;
        }
        node->SetData(0, Word(producer->id));
        node->SetData(1, Word(i));
        node->SetData(2, Word(~intptr_t(i)));
        producer->shared->queue.Enqueue(node);
        ++i;
    }
    return nullptr;
}

void* ConsumeInOrder(void* data)
{
    StressShared* s = static_cast<StressShared*>(data);
    intptr_t last[kMaxProducers] = {-1, -1, -1, -1};
    const int total = s->producers * s->perProducer;
    while (s->consumed.load() < total)
    {
        AtomicNode* node = s->singleAttempt ? s->queue.TryDequeue() : s->queue.Dequeue();
        if (node == nullptr)
            continue;
        const intptr_t producer = Value(node, 0);
        const intptr_t sequence = Value(node, 1);
        if (Value(node, 2) != ~sequence || producer < 0 || producer >= s->producers || sequence <= last[producer])
            s->orderErrors.fetch_add(1);
        else
        {
            last[producer] = sequence;
            s->seen[producer * s->perProducer + sequence].fetch_add(1);
        }
        s->freeNodes.Push(node);
        s->consumed.fetch_add(1);
    }
    return nullptr;
}

void RunQueueStress(bool singleAttempt, int producers, int consumers, int perProducer)
{
    ASSERT_LE(producers, kMaxProducers);
    const int kNodes = 256;
    StressShared shared(singleAttempt, producers, perProducer);
    for (int i = 0; i < kNodes; ++i)
        shared.freeNodes.Push(CreateAtomicNode());

    std::vector<StressProducer> producerData(producers);
    std::vector<Thread> threads(producers + consumers);
    for (int p = 0; p < producers; ++p)
    {
        producerData[p] = {&shared, p};
        ASSERT_TRUE(threads[p].Run(&ProduceNumbered, &producerData[p]));
    }
    for (int c = 0; c < consumers; ++c)
        ASSERT_TRUE(threads[producers + c].Run(&ConsumeInOrder, &shared));
    for (Thread& thread : threads)
        thread.WaitForExit(false);

    EXPECT_EQ(shared.orderErrors.load(), 0);
    for (size_t i = 0; i < shared.seen.size(); ++i)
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
} // namespace

TEST(AtomicQueueThreaded, ManyProducersAndConsumersLoseAndDuplicateNothing)
{
    RunQueueStress(false, 3, 3, 10000);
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
    RunQueueStress(true, 2, 3, 8000);
}

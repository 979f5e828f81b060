/*
 * Exercises AtomicStack and the index lookup of AtomicNode, first from one thread and then from
 * several. MakeNodes owns the nodes and writes an id into word 0 of each, so that IdOf can tell
 * which node a pop returned. The single-threaded tests check the order of nodes and the growth of
 * the tag; the threaded ones tally the ids and expect each exactly once. For the run tests
 * LinkRunChain also marks in each node where its run ends, and PopRun follows those marks. The
 * nodes stay allocated until the threads are joined.
 */
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
// A node's id is its position in the returned vector, so ids serve as indices into the tallies.
// The tests declare this vector before their stack, so the stack is destroyed first and does not
// outlive the nodes it may refer to.
std::vector<std::unique_ptr<AtomicNode>> MakeNodes(int count)
{
    std::vector<std::unique_ptr<AtomicNode>> nodes;
    for (int i = 0; i < count; ++i)
    {
        nodes.push_back(std::make_unique<AtomicNode>());
        nodes.back()->SetData(0, reinterpret_cast<void*>(static_cast<intptr_t>(i)));
    }
    return nodes;
}

intptr_t IdOf(const AtomicNode* node)
{
    return reinterpret_cast<intptr_t>(node->GetData(0));
}
} // namespace

TEST(AtomicStack, PopAndPopAllOnAnEmptyStackReturnNullAndKeepTheTag)
{
    AtomicStack stack;
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.Pop(), nullptr);
    EXPECT_EQ(stack.PopAll(), nullptr);
    EXPECT_EQ(stack.Tag(), 0u);
}

TEST(AtomicStack, PushAndPopAreLastInFirstOutAndEachAddsOneToTheTag)
{
    auto nodes = MakeNodes(2);
    AtomicNode* a = nodes[0].get();
    AtomicNode* b = nodes[1].get();
    AtomicStack stack;
    stack.Push(a);
    stack.Push(b);
    EXPECT_EQ(stack.Tag(), 2u);
    EXPECT_FALSE(stack.IsEmpty());
    EXPECT_EQ(stack.Pop(), b);
    EXPECT_EQ(stack.Pop(), a);
    // Two pushes and two successful pops make the tag 4; this pop finds nothing and adds nothing.
    EXPECT_EQ(stack.Pop(), nullptr);
    EXPECT_EQ(stack.Tag(), 4u);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(AtomicStack, PushAllPushesALinkedChainInOneStep)
{
    auto nodes = MakeNodes(4);
    AtomicNode *a = nodes[0].get(), *b = nodes[1].get(), *c = nodes[2].get(), *d = nodes[3].get();
    AtomicStack stack;
    stack.Push(d);
    a->Link(b);
    b->Link(c);
    stack.PushAll(a, c);
    // The tag counts operations, not nodes: one Push and one PushAll give 2, though four nodes are
    // on the stack.
    EXPECT_EQ(stack.Tag(), 2u);
    EXPECT_EQ(stack.Pop(), a);
    EXPECT_EQ(stack.Pop(), b);
    EXPECT_EQ(stack.Pop(), c);
    EXPECT_EQ(stack.Pop(), d); // the chain's last node was linked to the old top
}

TEST(AtomicStack, PopAllReturnsTheWholeChainInStackOrderAndEmptiesTheStack)
{
    auto nodes = MakeNodes(3);
    AtomicStack stack;
    for (auto& node : nodes)
        stack.Push(node.get());
    AtomicNode* chain = stack.PopAll();
    EXPECT_TRUE(stack.IsEmpty());
    std::vector<intptr_t> order;
    // PopAll leaves the links between the nodes in place, so the caller can walk the chain. Pushed
    // as 0, 1, 2, it reads 2, 1, 0.
    for (AtomicNode* n = chain; n != nullptr; n = n->Next())
        order.push_back(IdOf(n));
    EXPECT_EQ(order, (std::vector<intptr_t>{2, 1, 0}));
}

TEST(AtomicStack, HeapStacksAreOneTaggedWord)
{
    static_assert(std::atomic<uint64_t>::is_always_lock_free);
    AtomicStack* stack = CreateAtomicStack();
    ASSERT_NE(stack, nullptr);
    // A 64-bit atomic word needs an 8-byte boundary, so the heap block must provide one.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(stack) % 8, 0u);
    EXPECT_TRUE(stack->IsEmpty());
    DestroyAtomicStack(stack);
}

TEST(AtomicNode, IndicesNameLiveNodesAndAreReleasedWithThem)
{
    // Nodes that live elsewhere in the process count too, so the checks compare with this starting
    // value instead of 0.
    const uint32_t before = AtomicNode::GetLiveNodeCount();
    uint32_t index = 0;
    {
        AtomicNode node;
        index = node.GetIndex();
        // Index 0 is kept for "no node": no live node may have it, and looking it up below gives
        // null.
        EXPECT_NE(index, 0u);
        EXPECT_EQ(AtomicNode::FromIndex(index), &node);
        EXPECT_EQ(AtomicNode::GetLiveNodeCount(), before + 1);
    }
    // The node's scope has ended, and its destructor must have released the index.
    EXPECT_EQ(AtomicNode::FromIndex(index), nullptr);
    EXPECT_EQ(AtomicNode::FromIndex(0), nullptr);
    EXPECT_EQ(AtomicNode::GetLiveNodeCount(), before);
    EXPECT_EQ(AtomicNode::FromIndex(0xFFFFFFF0u), nullptr); // never handed out
}

TEST(AtomicNode, LinkReturnsThePreviousLink)
{
    AtomicNode a, b, c;
    EXPECT_EQ(a.Link(&b), nullptr);
    EXPECT_EQ(a.Link(&c), &b);
    EXPECT_EQ(a.Next(), &c);
}

// Threads take nodes off one stack and put them back, one at a time and in chains, so nodes
// are recycled at full speed (the ABA case the tag exists for). Nothing may be lost or doubled.
TEST(AtomicStackThreaded, RecycledNodesAreNeitherLostNorDuplicated)
{
    // A thread holds at most two nodes at a time, so at most 8 of the 64 are off the stack at once
    // and the threads keep meeting the same few nodes near the top.
    const int kNodes = 64;
    const int kThreads = 4;
    const int kRounds = 20000;
    auto nodes = MakeNodes(kNodes);
    AtomicStack stack;
    for (auto& node : nodes)
        stack.Push(node.get());

    struct Worker
    {
        AtomicStack* stack;
        int rounds;
    } worker{&stack, kRounds};

    Thread threads[kThreads];
    for (Thread& thread : threads)
    {
        ASSERT_TRUE(thread.Run(
            [](void* data) -> void*
            {
                Worker* w = static_cast<Worker*>(data);
                for (int i = 0; i < w->rounds; ++i)
                {
                    AtomicNode* first = w->stack->Pop();
                    if (first == nullptr)
                        continue;
                    // Odd rounds try to take a second node and return both as a chain; even rounds
                    // return a single one. When the second pop finds nothing, the first node still
                    // goes back through the single push, so it is not lost.
                    AtomicNode* second = (i & 1) ? w->stack->Pop() : nullptr;
                    if (second == nullptr)
                    {
                        w->stack->Push(first);
                        continue;
                    }
                    // Other threads may have changed the stack between the two pops, so first need
                    // not link to second any more. PushAll needs a connected chain, hence the new
                    // link.
                    first->Link(second);
                    w->stack->PushAll(first, second);
                }
                return nullptr;
            },
            &worker));
    }
    for (Thread& thread : threads)
        thread.WaitForExit(false);

    // The threads have put back everything they took, so draining the stack must meet each id
    // once: 0 would be a lost node, 2 a duplicated one.
    std::vector<int> seen(kNodes, 0);
    while (AtomicNode* node = stack.Pop())
        ++seen[IdOf(node)];
    for (int i = 0; i < kNodes; ++i)
        EXPECT_EQ(seen[i], 1) << "node " << i;
}

TEST(AtomicStackThreaded, EveryPushedNodeIsPoppedExactlyOnce)
{
    const int kProducers = 3;
    const int kConsumers = 3;
    const int kPerProducer = 8000;
    const int kTotal = kProducers * kPerProducer;
    auto nodes = MakeNodes(kTotal);
    AtomicStack stack;
    std::vector<std::atomic<int>> seen(kTotal);
    std::atomic<int> popped{0};

    struct Shared
    {
        AtomicStack* stack;
        std::vector<std::unique_ptr<AtomicNode>>* nodes;
        std::vector<std::atomic<int>>* seen;
        std::atomic<int>* popped;
        int total;
    } shared{&stack, &nodes, &seen, &popped, kTotal};
    struct Producer
    {
        Shared* shared;
        int first;
        int count;
    };
    std::vector<Producer> producers;
    // Producer 1 pushes the ids 8000 to 15999, and the ranges do not overlap, so no node is pushed
    // twice. The vector is complete before the first thread starts, as each thread keeps a pointer
    // to its element.
    for (int p = 0; p < kProducers; ++p)
        producers.push_back({&shared, p * kPerProducer, kPerProducer});

    Thread threads[kProducers + kConsumers];
    for (int p = 0; p < kProducers; ++p)
    {
        ASSERT_TRUE(threads[p].Run(
            [](void* data) -> void*
            {
                Producer* pr = static_cast<Producer*>(data);
                for (int i = 0; i < pr->count; ++i)
                    pr->shared->stack->Push((*pr->shared->nodes)[pr->first + i].get());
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
                // The loop ends on the number of nodes popped, not on an empty stack: consumers
                // may run ahead of the producers and find nothing while nodes are still to come.
                while (s->popped->load() < s->total)
                {
                    if (AtomicNode* node = s->stack->Pop())
                    {
                        (*s->seen)[IdOf(node)].fetch_add(1);
                        s->popped->fetch_add(1);
                    }
                }
                return nullptr;
            },
            &shared));
    }
    for (Thread& thread : threads)
        thread.WaitForExit(false);

    EXPECT_TRUE(stack.IsEmpty());
    for (int i = 0; i < kTotal; ++i)
        ASSERT_EQ(seen[i].load(), 1) << "node " << i;
}

namespace
{
// The run word of these tests; word 0 holds each node's id.
constexpr int kRunWord = 1;

// Links nodes[first..last] into one chain whose node k names the last node of its run of
// `run` nodes (k + run - 1, or the chain's end), the way a job group marks its jobs.
void LinkRunChain(std::vector<std::unique_ptr<AtomicNode>>& nodes, int first, int last, int run)
{
    for (int k = first; k <= last; ++k)
    {
        nodes[k]->Link(k < last ? nodes[k + 1].get() : nullptr);
        // With first 2, last 6 and run 3, the nodes 2, 3 and 4 name 4, 5 and 6. Node 5 would reach
        // 7 and is cut back to 6.
        const int runEnd = k + run - 1 < last ? k + run - 1 : last;
        // A node that is the end of its own run stores null, and PopRun then takes that node
        // alone. With run 1 this holds for the whole chain.
        nodes[k]->SetData(kRunWord, runEnd != k ? nodes[runEnd].get() : nullptr);
    }
}
} // namespace

TEST(AtomicStack, PopRunTakesTheTopDownToTheNodeItNamesAndLeavesTheRest)
{
    auto nodes = MakeNodes(7);
    AtomicStack stack;
    // Below: a chain 0..1 without runs; on top: 2..6 in runs of 3.
    LinkRunChain(nodes, 0, 1, 1);
    stack.PushAll(nodes[0].get(), nodes[1].get());
    LinkRunChain(nodes, 2, 6, 3);
    stack.PushAll(nodes[2].get(), nodes[6].get());

    struct Expected
    {
        int first, last;
    };
    // Node 2 is on top and names 4, so 2 to 4 leave together; then 5 is on top and names 6.
    // PushAll joined 6 to node 0, but the run must stop at the named node. Nodes 0 and 1 were
    // linked with run 1 and come out singly.
    const Expected pops[] = {{2, 4}, {5, 6}, {0, 0}, {1, 1}};
    for (const Expected& expected : pops)
    {
        AtomicNode* last = nullptr;
        AtomicNode* first = stack.PopRun(kRunWord, last);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(IdOf(first), expected.first);
        EXPECT_EQ(IdOf(last), expected.last);
    }
    AtomicNode* last = nullptr;
    EXPECT_EQ(stack.PopRun(kRunWord, last), nullptr);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(AtomicStack, APlainPopInsideARunLeavesTheRestOfItPoppableAsARun)
{
    auto nodes = MakeNodes(4);
    AtomicStack stack;
    LinkRunChain(nodes, 0, 3, 3);
    stack.PushAll(nodes[0].get(), nodes[3].get());
    // Each node names the end of a run that starts at itself, so whichever node becomes the top
    // can begin one. Here 0 named 2, but once it is gone node 1 is the top and names 3.
    EXPECT_EQ(IdOf(stack.Pop()), 0);
    AtomicNode* last = nullptr;
    EXPECT_EQ(IdOf(stack.PopRun(kRunWord, last)), 1);
    EXPECT_EQ(IdOf(last), 3);
    EXPECT_TRUE(stack.IsEmpty());
}

// Producers push marked chains while consumers pop runs and single nodes: every node comes out
// exactly once, and a run is always consecutive nodes of one chain, never longer than marked.
TEST(AtomicStackThreaded, RunsComeOutWholeAndNoNodeIsLostOrDuplicated)
{
    const int kProducers = 3;
    const int kConsumers = 3;
    const int kChainLength = 10;
    const int kRun = 4;
    const int kChainsPerProducer = 600;
    const int kTotal = kProducers * kChainsPerProducer * kChainLength;
    auto nodes = MakeNodes(kTotal);
    // All marks are written before a thread starts. Undisturbed, a chain of 10 with runs of 4
    // comes apart as 0 to 3, 4 to 7 and 8 to 9; a single pop of node 0 shifts the next run to 1 to
    // 4.
    for (int first = 0; first < kTotal; first += kChainLength)
        LinkRunChain(nodes, first, first + kChainLength - 1, kRun);

    struct Shared
    {
        AtomicStack stack;
        std::vector<std::unique_ptr<AtomicNode>>* nodes;
        std::vector<std::atomic<int>> seen;
        std::atomic<int> popped{0};
        std::atomic<int> badRuns{0};
        explicit Shared(int total) : seen(total) {}
    } shared(kTotal);
    shared.nodes = &nodes;
    struct Producer
    {
        Shared* shared;
        int firstChain;
    };
    struct Consumer
    {
        Shared* shared;
        bool single;
    };
    std::vector<Producer> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.push_back({&shared, p * kChainsPerProducer});
    std::vector<Consumer> consumers;
    // Consumer 0 pops single nodes, so that the other consumers also meet runs that begin partway
    // through a marked one.
    for (int c = 0; c < kConsumers; ++c)
        consumers.push_back({&shared, c == 0});

    Thread threads[kProducers + kConsumers];
    for (int p = 0; p < kProducers; ++p)
    {
        ASSERT_TRUE(threads[p].Run(
            [](void* data) -> void*
            {
                Producer* pr = static_cast<Producer*>(data);
                auto& all = *pr->shared->nodes;
                for (int chain = pr->firstChain; chain < pr->firstChain + kChainsPerProducer; ++chain)
                {
                    // Chain 601, the second one of producer 1, covers the ids 6010 to 6019.
                    const int first = chain * kChainLength;
                    pr->shared->stack.PushAll(all[first].get(), all[first + kChainLength - 1].get());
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
                Consumer* co = static_cast<Consumer*>(data);
                Shared* s = co->shared;
                while (s->popped.load() < kTotal)
                {
                    AtomicNode* last = nullptr;
                    AtomicNode* first = co->single ? s->stack.Pop() : s->stack.PopRun(kRunWord, last);
                    if (first == nullptr)
                        continue;
                    // Pop reports no last node, so a single node is treated as a run of one.
                    if (co->single)
                        last = first;
                    const intptr_t firstId = IdOf(first);
                    const intptr_t lastId = IdOf(last);
                    // Ids rise by one along a chain, so a good run goes forward, spans at most 4
                    // nodes and stays in one chain. Ids 8 and 11 would pass the length check, but
                    // 8 / 10 is 0 and 11 / 10 is 1, so they are counted as bad.
                    if (lastId < firstId || lastId - firstId >= kRun || firstId / kChainLength != lastId / kChainLength)
                        s->badRuns.fetch_add(1);
                    int count = 0;
                    // Popped nodes are not pushed again, so their links stay as they were while
                    // this consumer walks them. The walk stops at last without following its link,
                    // which may lead to nodes still on the stack.
                    for (AtomicNode* node = first;; node = node->Next())
                    {
                        s->seen[IdOf(node)].fetch_add(1);
                        ++count;
                        // The count bounds the walk at 5 nodes should last not turn up.
                        if (node == last || count > kRun)
                            break;
                    }
                    // Adds nodes, not pops, because the loops end when the total number of nodes
                    // is reached.
                    s->popped.fetch_add(count);
                }
                return nullptr;
            },
            &consumers[c]));
    }
    for (Thread& thread : threads)
        thread.WaitForExit(false);

    EXPECT_TRUE(shared.stack.IsEmpty());
    EXPECT_EQ(shared.badRuns.load(), 0);
    for (int i = 0; i < kTotal; ++i)
        ASSERT_EQ(shared.seen[i].load(), 1) << "node " << i;
}

/*
 * Pins down how AtomicList pairs a head node with a tag: Add prepends only under the current tag,
 * while Touch and a successful Clear move the tag on, so that adders holding the old one are
 * refused. The single-threaded tests bring the list to a known head and tag, then read the pair
 * back through Load, Peek and Tag. The threaded test lets several adders race with one Touch and
 * compares the nodes accepted with the nodes taken.
 */
#include "Runtime/Threads/AtomicList.h"
#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
// Ends only at a null link, so the chain must be terminated and no other thread may be changing
// it.
std::vector<AtomicNode*> Chain(AtomicNode* first)
{
    std::vector<AtomicNode*> out;
    for (AtomicNode* n = first; n != nullptr; n = n->Next())
        out.push_back(n);
    return out;
}
} // namespace

TEST(AtomicList, InitLoadPeekAndTagReadOnePair)
{
    AtomicList list;
    list.Init();
    int tag = -1;
    EXPECT_EQ(list.Load(tag), nullptr);
    EXPECT_EQ(tag, 0);
    AtomicNode a;
    list.Reset(&a, 7);
    EXPECT_EQ(list.Peek(), &a);
    EXPECT_EQ(list.Tag(), 7);
    EXPECT_EQ(list.Load(tag), &a);
    EXPECT_EQ(tag, 7);
}

TEST(AtomicList, AddPrependsOnlyWhileTheTagMatchesAndNeverChangesIt)
{
    AtomicNode a, b, c;
    AtomicList list;
    list.Reset(&c, 4);

    EXPECT_FALSE(list.Add(&a, &a, 3));
    EXPECT_EQ(Chain(list.Peek()), (std::vector<AtomicNode*>{&c}));

    // Add takes the first and last node of a chain that is already linked; it joins b to the old
    // head c itself.
    a.Link(&b);
    EXPECT_TRUE(list.Add(&a, &b, 4));
    EXPECT_EQ(list.Tag(), 4);
    EXPECT_EQ(Chain(list.Peek()), (std::vector<AtomicNode*>{&a, &b, &c}));
}

TEST(AtomicList, TouchTakesTheWholeChainAndLaterAddsWithTheOldTagFail)
{
    AtomicNode a, b;
    AtomicList list;
    list.Init();
    ASSERT_TRUE(list.Add(&a, &a, 0));
    ASSERT_TRUE(list.Add(&b, &b, 0));
    AtomicNode* taken = list.Touch(1);
    EXPECT_EQ(Chain(taken), (std::vector<AtomicNode*>{&b, &a}));
    int tag = -1;
    EXPECT_EQ(list.Load(tag), nullptr);
    EXPECT_EQ(tag, 1);
    AtomicNode late;
    EXPECT_FALSE(list.Add(&late, &late, 0));
    EXPECT_EQ(list.Peek(), nullptr);
}

TEST(AtomicList, ClearSucceedsOnlyWhenNodeAndTagBothMatch)
{
    AtomicNode a, b;
    AtomicList list;
    struct Case
    {
        AtomicNode* node;
        int tag;
        bool clears;
    };
    const Case cases[] = {
        {&a, 5, true},
        {&b, 5, false}, // other node
        {&a, 4, false}, // other tag
        {&a, 6, false},
    };
    for (const Case& c : cases)
    {
        // Each case starts afresh, because a successful Clear empties the list and raises the tag
        // from 5 to 6.
        list.Reset(&a, 5);
        AtomicNode* result = list.Clear(c.node, c.tag);
        int tag = 0;
        AtomicNode* head = list.Load(tag);
        if (c.clears)
        {
            EXPECT_EQ(result, c.node);
            EXPECT_EQ(head, nullptr);
            EXPECT_EQ(tag, 6);
        }
        else
        {
            EXPECT_EQ(result, nullptr);
            EXPECT_EQ(head, &a);
            EXPECT_EQ(tag, 5);
        }
    }
}

TEST(AtomicList, TagsWrapAsUnsigned32BitValues)
{
    AtomicNode a;
    AtomicList list;
    list.Reset(&a, -1); // 0xFFFFFFFF
    // A successful Clear adds one to the tag, so 0xFFFFFFFF has to come round to 0.
    EXPECT_EQ(list.Clear(&a, -1), &a);
    EXPECT_EQ(list.Tag(), 0);
}

// Adders race with one Touch that moves the list to the next generation: every node whose Add
// succeeded is in the touched chain (or still in the list), and no refused node is.
TEST(AtomicListThreaded, AddsRacingWithTouchLoseNothing)
{
    const int kThreads = 4;
    const int kPerThread = 5000;
    std::vector<std::unique_ptr<AtomicNode>> nodes;
    for (int i = 0; i < kThreads * kPerThread; ++i)
    {
        nodes.push_back(std::make_unique<AtomicNode>());
        // Word 0 holds the node's index, which leads from a node in the taken chain back to its
        // slot in accepted.
        nodes.back()->SetData(0, reinterpret_cast<void*>(static_cast<intptr_t>(i)));
    }
    AtomicList list;
    list.Init();
    std::vector<std::atomic<int>> accepted(nodes.size());
    std::atomic<int> started{0};

    struct Adder
    {
        AtomicList* list;
        std::vector<std::unique_ptr<AtomicNode>>* nodes;
        std::vector<std::atomic<int>>* accepted;
        std::atomic<int>* started;
        int first;
    };
    // Filled completely before a thread starts: each thread gets a pointer to its element, and a
    // later push_back could move it.
    std::vector<Adder> adders;
    for (int t = 0; t < kThreads; ++t)
        adders.push_back({&list, &nodes, &accepted, &started, t * kPerThread});

    Thread threads[kThreads];
    for (int t = 0; t < kThreads; ++t)
    {
        ASSERT_TRUE(threads[t].Run(
            [](void* data) -> void*
            {
                Adder* a = static_cast<Adder*>(data);
                a->started->fetch_add(1);
                for (int i = 0; i < kPerThread; ++i)
                {
                    AtomicNode* node = (*a->nodes)[a->first + i].get();
                    // Tag 0 is the generation before Touch(1), so an Add that comes after it is
                    // refused and the node's slot stays 0.
                    if (a->list->Add(node, node, 0))
                        (*a->accepted)[a->first + i] = 1;
                }
                return nullptr;
            },
            &adders[t]));
    }
    // Once all adders have started, Touch is likely to fall among their adds; the checks below
    // hold wherever it falls.
    while (started.load() < kThreads)
        sched_yield();
    AtomicNode* taken = list.Touch(1);
    // The joins must come before accepted is read: an adder whose node is already in the taken
    // chain may not have stored its 1 yet.
    for (Thread& thread : threads)
        thread.WaitForExit(false);

    std::vector<int> found(nodes.size(), 0);
    for (AtomicNode* n = taken; n != nullptr; n = n->Next())
        ++found[reinterpret_cast<intptr_t>(n->GetData(0))];
    EXPECT_EQ(list.Peek(), nullptr); // nothing got in after the generation changed
    // An accepted node gives 1 and 1, a refused one 0 and 0. A node that was accepted but lost
    // would give 0 and 1.
    for (size_t i = 0; i < nodes.size(); ++i)
        ASSERT_EQ(found[i], accepted[i].load()) << "node " << i;
}

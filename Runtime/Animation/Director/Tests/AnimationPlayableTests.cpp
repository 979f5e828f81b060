// The animation playables' own graph operations: connecting without a topology change, and
// destroying a subtree through its allocator with every node freed once and no port left
// naming a freed node.
#include "Runtime/Animation/Director/AnimationClipPlayable.h"
#include "Runtime/Animation/Director/AnimationMixerPlayable.h"
#include "Runtime/Animation/Director/AnimationPlayable.h"
#include "Runtime/torvik/Testing/CountingAllocator.h"

#include <gtest/gtest.h>

namespace AnimationPlayableTests
{
// Builds small graphs of mixer and clip playables on a counting allocator and checks that tearing
// them down returns the nodes to it. The allocator is passed to Create and again to
// DestroyRecursive, and its live count and bad release count are the evidence the tests read. In
// the teardown tests resources are deallocated down the subtree first, and the nodes are destroyed
// after that.
TEST(AnimationPlayable, DestroyRecursiveFreesTheSubtreeAndEmptiesTheParentsPort)
{
    torvik_testing::CountingAllocator heap;
    auto* layer = AnimationPlayable::Create<AnimationMixerPlayable>(heap, 2);
    auto* state = AnimationPlayable::Create<AnimationMixerPlayable>(heap);
    // No port is named here, so the clips take the state's ports in order; the checks below find
    // the last one at port 2.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(
            AnimationPlayable::ConnectNoTopologyChange(AnimationPlayable::Create<AnimationClipPlayable>(heap), state));
    ASSERT_TRUE(AnimationPlayable::ConnectNoTopologyChange(state, layer, 1));
    EXPECT_EQ(layer->GetInputCount(), 2);
    EXPECT_EQ(layer->GetAnimationInput(1), state);
    EXPECT_EQ(layer->GetAnimationInput(0), nullptr);
    EXPECT_NE(state->GetAnimationInput(2)->AsClipPlayable(), nullptr);
    EXPECT_EQ(state->AsClipPlayable(), nullptr);
    EXPECT_EQ(state->GetAnimationInput(2)->GetPlayState(), PlayState::Paused) << "clips are made paused";
    // One layer, one state and three clips make 5 live nodes.
    EXPECT_EQ(heap.LiveCount(), 5u);

    state->DeallocateResourcesRecursive();
    state->DestroyRecursive(heap);
    // The state and its three clips are gone, 5 - 4 = 1, and what remains is the layer above them,
    // which the recursion must not climb to.
    EXPECT_EQ(heap.LiveCount(), 1u);
    EXPECT_EQ(layer->GetInput(1), nullptr);
    EXPECT_EQ(layer->GetInputCount(), 2) << "the port stays, empty";
    layer->DestroyRecursive(heap);
    EXPECT_EQ(heap.LiveCount(), 0u);
    EXPECT_EQ(heap.BadReleases(), 0);
}

TEST(AnimationPlayable, AGraphConnectedIntoACycleIsDestroyedOnceEach)
{
    torvik_testing::CountingAllocator heap;
    auto* a = AnimationPlayable::Create<AnimationMixerPlayable>(heap);
    auto* b = AnimationPlayable::Create<AnimationMixerPlayable>(heap);
    ASSERT_TRUE(AnimationPlayable::ConnectNoTopologyChange(b, a));
    // This second link closes the loop: a's input is b and b's input is a. A teardown that simply
    // followed inputs would come back to a node it had already handled.
    ASSERT_TRUE(AnimationPlayable::ConnectNoTopologyChange(a, b));
    a->DeallocateResourcesRecursive();
    a->DestroyRecursive(heap);
    EXPECT_EQ(heap.LiveCount(), 0u);
    EXPECT_EQ(heap.BadReleases(), 0);
}

TEST(AnimationPlayable, DisconnectingAPortOutOfRangeChangesNothing)
{
    torvik_testing::CountingAllocator heap;
    auto* mixer = AnimationPlayable::Create<AnimationMixerPlayable>(heap, 1);
    // The mixer has one port, so 0 is its valid index; 3 lies past the end, -1 before the start,
    // and the last call has no node at all.
    AnimationPlayable::DisconnectNoTopologyChange(mixer, 3);
    AnimationPlayable::DisconnectNoTopologyChange(mixer, -1);
    AnimationPlayable::DisconnectNoTopologyChange(nullptr, 0);
    EXPECT_EQ(mixer->GetInputCount(), 1);
    mixer->DestroyRecursive(heap);
    EXPECT_EQ(heap.LiveCount(), 0u);
}
} // namespace AnimationPlayableTests

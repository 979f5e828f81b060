/*
 * Exercises playable nodes without a player or the manager: linking and unlinking ports, growth of
 * the connection lists, input weights, and the recursive walk over a graph. The port tests check
 * both ends of a link, since source and target each hold their own record of it. The walk tests
 * work out the expected visits, topology hash and threading flag from the graph alone and compare
 * them with what the traverser reports. Cyclic graphs are included, where the depth bound is what
 * ends the recursion.
 */
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/RecursivePlayableTraverser.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace PlayableTests
{
namespace
{
// A node that cannot prepare off the main thread, as one with script callbacks.
class MainThreadOnlyNode : public Playable
{
public:
    // A single reached node of this kind turns the threading flag of the whole walk to false.
    bool IsMultithreadable() const override { return false; }
};

// Target port -1 appends an input, so the weight belongs to the last index. A failed ASSERT leaves
// only this function; the calling test is marked as failed but runs on.
void Feed(Playable& source, Playable& target, float weight)
{
    ASSERT_TRUE(Playable::Connect(&source, &target, 0, -1));
    target.SetInputWeight(target.GetInputCount() - 1, weight);
}

TEST(PlayableNodeTest, AFreshNodeHasNoInputsAndOneEmptyOutput)
{
    Playable node;
    EXPECT_EQ(node.GetInputCount(), 0);
    EXPECT_EQ(node.GetOutputCount(), 1);
    EXPECT_EQ(node.GetOutput(0), nullptr);
    // Reading the weight of an input that does not exist gives -1, which no real input can have,
    // as negative weights are not accepted.
    EXPECT_EQ(node.GetInputWeight(0), -1.0f);
    EXPECT_EQ(node.GetPlayState(), PlayState::Playing);
    EXPECT_TRUE(node.IsMultithreadable());
    EXPECT_EQ(node.GetConnections().m_Bucket, 0);
}

// Connect writes the target's input before it finds the source's output taken. After the refusal,
// b lists a as its input while a still feeds c, so a false result does not mean that the target is
// unchanged.
TEST(PlayableNodeTest, ConnectRecordsBothSidesAndARefusedSourceKeepsTheTargetsNewInput)
{
    Playable a, b, c;
    ASSERT_TRUE(Playable::Connect(&a, &c, 0, -1));
    EXPECT_EQ(a.GetOutput(0), &c);
    EXPECT_EQ(c.GetInput(0), &a);
    EXPECT_EQ(c.GetInputWeight(0), 1.0f);

    CapturedLog log;
    EXPECT_FALSE(Playable::Connect(&a, &b, 0, -1));
    EXPECT_TRUE(log.Contains("Cannot connect output 0, it is already connected"));
    ASSERT_EQ(b.GetInputCount(), 1); // nothing is undone
    EXPECT_EQ(b.GetInput(0), &a);
    EXPECT_EQ(a.GetOutput(0), &c);
}

struct PortCase
{
    const char* name;
    int sourcePort;
    int targetPort;
    bool expected;
    const char* logged; // null: nothing
};

// A bad source port is refused with a log line, a bad target port silently. Source port -1 stands
// for port 0, whereas target port -1 appends.
TEST(PlayableNodeTest, PortIndicesOutOfRangeAreRefused)
{
    const PortCase cases[] = {
        {"source port -1 is port 0", -1, -1, true, nullptr},
        {"source port 1 does not exist", 1, -1, false, "non-existing port"},
        {"source port -2 does not exist", -2, -1, false, "non-existing port"},
        {"target port 0 overwrites the existing input", 0, 0, true, nullptr},
        {"target port 1 is past the inputs", 0, 1, false, nullptr},
        {"target port -2 is refused", 0, -2, false, nullptr},
    };
    for (const PortCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Playable source, target, existing;
        ASSERT_TRUE(Playable::Connect(&existing, &target, 0, -1));
        // Leaves the target with one empty input, since disconnecting does not lower the count.
        // Port 0 therefore exists and is free, and port 1 is the first one past the end.
        Playable::Disconnect(&target, 0);
        // Begins capturing after the preparation, so only the Connect under test can add entries.
        CapturedLog log;
        EXPECT_EQ(Playable::Connect(&source, &target, c.sourcePort, c.targetPort), c.expected);
        if (c.logged != nullptr)
            EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        else
            EXPECT_EQ(log.Entries(), 0u) << log.Text();
    }
}

// The marker stands in a port for a player and is not a node. As an input it blocks a later
// connection; as an output it gives way to one. Asking it for a script instance gives null.
TEST(PlayableNodeTest, ThePlayerMarkerIsNeverOverwrittenInAnInputAndCountsAsFreeInAnOutput)
{
    Playable node, other;
    ASSERT_TRUE(node.SetInputConnection(PlayerMarker(), -1));
    EXPECT_FALSE(node.SetInputConnection(&other, 0));
    EXPECT_EQ(node.GetInput(0), PlayerMarker());
    EXPECT_EQ(Playable::GetScriptInstance(PlayerMarker()), nullptr);

    // An output feeding a player counts as free.
    Playable fed, target;
    // With the marker as target only the source's output is recorded.
    ASSERT_TRUE(Playable::Connect(&fed, PlayerMarker(), -1, -1));
    EXPECT_EQ(fed.GetOutput(0), PlayerMarker());
    CapturedLog log;
    EXPECT_TRUE(Playable::Connect(&fed, &target, 0, -1));
    EXPECT_EQ(fed.GetOutput(0), &target);
    EXPECT_EQ(log.Entries(), 0u);
}

// A node's ports live in a list whose bucket sets its capacity. The test crosses the first bucket
// limit and then the last one, checking that inputs, weights and the single output survive both
// kinds of growth.
TEST(PlayableNodeTest, GrowingPastABucketMovesThePortsWithTheirWeights)
{
    Playable target;
    std::vector<std::unique_ptr<Playable>> sources;
    const auto add = [&](float weight)
    {
        sources.push_back(std::make_unique<Playable>());
        Feed(*sources.back(), target, weight);
    };
    for (int i = 0; i < 3; ++i)
        add(0.25f * static_cast<float>(i));
    ASSERT_EQ(target.GetConnections().m_Bucket, 0);
    add(0.75f); // 3 + 1 reaches the capacity of 4
    EXPECT_EQ(target.GetConnections().m_Bucket, 1);
    EXPECT_EQ(target.GetConnections().m_Inputs.capacity(), 8u);
    // The fourth weight, 0.75, is 0.25 * 3, so one formula covers all four inputs. Multiples of
    // 0.25 are exact in a float, which allows the plain equality.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(target.GetInput(i), sources[static_cast<size_t>(i)].get());
        EXPECT_EQ(target.GetInputWeight(i), 0.25f * static_cast<float>(i));
        // The sources point at the node and not at its connection list, so moving to another list
        // leaves their outputs valid.
        EXPECT_EQ(sources[static_cast<size_t>(i)]->GetOutput(0), &target);
    }

    // By the same rule the list moves on at the 8th, 16th and 32nd input, to capacities 16, 32 and
    // 64. 63 is the last count that the 64-entry list accepts without growing.
    while (target.GetInputCount() < 63)
        add(0.5f);
    ASSERT_EQ(target.GetConnections().m_Bucket, 4);
    ASSERT_EQ(target.GetConnections().m_Inputs.capacity(), 64u);
    // Keeps the address of the list: if it is unchanged after the next input, the arrays grew
    // inside the same list and the node did not switch to another.
    const ConnectionList* list = &target.GetConnections();
    add(0.125f); // the last bucket doubles in place
    EXPECT_EQ(&target.GetConnections(), list);
    EXPECT_EQ(target.GetConnections().m_Inputs.capacity(), 128u);
    EXPECT_EQ(target.GetInputCount(), 64);
    EXPECT_EQ(target.GetInputWeight(63), 0.125f);
    EXPECT_EQ(target.GetInputWeight(3), 0.75f);
    EXPECT_EQ(target.GetInput(62), sources[62].get());
    EXPECT_EQ(target.GetOutputCount(), 1);
}

// The count is 1, so index 1 is already out of range: it is logged and the link stays. A valid
// disconnect empties the slot without removing it, so the inputs after it would keep their
// indices.
TEST(PlayableNodeTest, DisconnectClearsBothSidesAndRefusesAnIndexAtTheCount)
{
    Playable source, target;
    Feed(source, target, 0.5f);
    CapturedLog log;
    Playable::Disconnect(&target, 1);
    EXPECT_TRUE(log.Contains("Attempt to disconnect invalid input (1)"));
    EXPECT_EQ(target.GetInput(0), &source);

    Playable::Disconnect(&target, 0);
    EXPECT_EQ(target.GetInput(0), nullptr);
    EXPECT_EQ(source.GetOutput(0), nullptr);
    EXPECT_EQ(target.GetInputWeight(0), 0.5f); // the weight stays
    EXPECT_EQ(target.GetInputCount(), 1);
    Playable::Disconnect(nullptr, 0); // ignored
}

// Clearing drops the node's inputs and frees their sources' outputs, but the node's own output
// must survive.
TEST(PlayableNodeTest, ClearInputsKeepsTheLinkToTheParent)
{
    Playable parent, node, a, b;
    Feed(node, parent, 1.0f);
    Feed(a, node, 1.0f);
    Feed(b, node, 1.0f);
    node.ClearInputs();
    EXPECT_EQ(node.GetInputCount(), 0);
    EXPECT_EQ(a.GetOutput(0), nullptr);
    EXPECT_EQ(b.GetOutput(0), nullptr);
    EXPECT_EQ(node.GetOutput(0), &parent);
    EXPECT_EQ(node.GetConnections().m_Bucket, 0);

    // Unlinking from the parent's side and linking again into the emptied slot 0 shows that both
    // ends still agreed after the clear.
    Playable::Disconnect(&parent, 0);
    EXPECT_EQ(node.GetOutput(0), nullptr);
    EXPECT_TRUE(Playable::Connect(&node, &parent, 0, 0));
    EXPECT_EQ(parent.GetInput(0), &node);
}

// Each case starts from weight 1, so an expected 1 means that the call changed nothing. Negative
// weights and bad indices are dropped silently; NaN and infinity are dropped with a log line.
TEST(PlayableNodeTest, WeightsOutsideTheirRangeAreIgnoredAndNonFiniteOnesRefusedWithALogLine)
{
    struct Case
    {
        int index;
        float weight;
        float expected; // at input 0
        bool logged;
    };
    const Case cases[] = {
        {0, 2.5f, 2.5f, false}, // no upper bound
        {0, 0.0f, 0.0f, false},
        {0, -0.5f, 1.0f, false},
        {1, 0.5f, 1.0f, false},
        {-1, 0.5f, 1.0f, false},
        {0, std::numeric_limits<float>::quiet_NaN(), 1.0f, true},
        {0, std::numeric_limits<float>::infinity(), 1.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.weight);
        Playable source, target;
        Feed(source, target, 1.0f);
        CapturedLog log;
        target.SetInputWeight(c.index, c.weight);
        EXPECT_EQ(target.GetInputWeight(0), c.expected);
        EXPECT_EQ(log.Entries() != 0, c.logged) << log.Text();
    }
}

// ---- Traversal ----

struct VisitRecord
{
    // Kept in visit order and with repeats, so a node visited twice shows in the size.
    std::vector<Playable*> visited;
};

// The walk hands its user pointer through to each visit, and here that pointer must be a
// VisitRecord.
void RecordVisit(const FrameData&, Playable* node, Playable*, DirectorPlayer*, int, void* data)
{
    static_cast<VisitRecord*>(data)->visited.push_back(node);
}

// One input's share of the topology hash: its address times a fixed multiplier, modulo 2^64,
// rotated left by its position counted from 1. The multiplier is odd, so different addresses give
// different products. The shares are joined by XOR, which ignores order; only the rotation makes
// swapped inputs change the hash.
uint64_t ClosedFormTerm(const Playable* input, int k)
{
    const uint64_t multiplier = (uint64_t(275155412) << 32) | uint64_t(1419247029);
    return std::rotl(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(input)) * multiplier, k);
}

TEST(RecursivePlayableTraverserTest, TheHashOfATwoInputNodeIsTheClosedFormAndDependsOnOrder)
{
    Playable a, b;
    Playable ab, ba;
    Feed(a, ab, 1.0f);
    Feed(b, ab, 1.0f);
    FrameData frameData;
    // The same walk serves both graphs below. The second hash holds only the second graph's terms,
    // so Traverse starts its hash afresh.
    RecursivePlayableTraverser walk(&RecordVisit, true);
    VisitRecord record;
    walk.Traverse(frameData, &ab, nullptr, nullptr, 0, &record, 1.0f);
    const uint64_t hashAB = walk.GetTopologyHash();
    EXPECT_EQ(hashAB, ClosedFormTerm(&a, 1) ^ ClosedFormTerm(&b, 2));

    // Each source has a single output, so it must be freed before it can feed the other node.
    Playable::Disconnect(&ab, 0);
    Playable::Disconnect(&ab, 1);
    Feed(b, ba, 1.0f);
    Feed(a, ba, 1.0f);
    walk.Traverse(frameData, &ba, nullptr, nullptr, 0, &record, 1.0f);
    EXPECT_EQ(walk.GetTopologyHash(), ClosedFormTerm(&b, 1) ^ ClosedFormTerm(&a, 2));
    EXPECT_NE(walk.GetTopologyHash(), hashAB);
}

// A random tree and what a walk must find in it, worked out from the tree alone.
struct RandomTree
{
    std::vector<std::unique_ptr<Playable>> nodes; // nodes[0] is the root
    // Index into nodes, or -1 for the root. This list and the weights run parallel to nodes.
    std::vector<int> parent;
    std::vector<float> weightIn; // weight of the input that links a node to its parent
};

// Grows the tree from a stack of open nodes, giving each 0 to 3 children. A child is appended
// after its parent, so parents have the lower index, and the test's single forward pass depends on
// that.
RandomTree MakeTree(std::mt19937& random)
{
    RandomTree tree;
    const float weights[] = {0.0f, 0.5f, 1.0f};
    std::uniform_int_distribution<int> children(0, 3);
    std::uniform_int_distribution<int> pick(0, 2);
    std::uniform_int_distribution<int> percent(0, 99);
    const auto make = [&]() -> Playable*
    {
        if (percent(random) < 10)
            tree.nodes.push_back(std::make_unique<MainThreadOnlyNode>());
        else
            tree.nodes.push_back(std::make_unique<Playable>());
        return tree.nodes.back().get();
    };
    make();
    tree.parent.push_back(-1);
    tree.weightIn.push_back(1.0f);
    std::vector<std::pair<int, int>> open = {{0, 0}}; // node, depth
    while (!open.empty())
    {
        const auto [index, depth] = open.back();
        open.pop_back();
        // Nodes at depth 6 stay leaves, so no path has more than six links.
        if (depth >= 6)
            continue;
        const int count = children(random);
        for (int c = 0; c < count; ++c)
        {
            Playable* child = make();
            const int childIndex = static_cast<int>(tree.nodes.size()) - 1;
            const float weight = weights[pick(random)];
            Feed(*child, *tree.nodes[static_cast<size_t>(index)], weight);
            tree.parent.push_back(index);
            tree.weightIn.push_back(weight);
            open.push_back({childIndex, depth + 1});
        }
    }
    // Runs once the tree is complete, since a pause reaches only the inputs linked at that moment.
    // No node is set back to playing, so a later step cannot undo an earlier one.
    for (auto& node : tree.nodes)
        if (percent(random) < 20)
            node->SetPlayState(PlayState::Paused); // pauses its subtree too
    return tree;
}

// Works out in one pass over the node list what the recursive walk should find, for both settings
// of followPlaying on the same tree. A node can be reached without being visited: reaching feeds
// the hash and the threading flag, while a visit also needs a positive weight product.
TEST(RecursivePlayableTraverserTest, VisitsExactlyThePositiveWeightProductsOfRandomTrees)
{
    // The fixed seed makes the generator's sequence repeatable. How the distributions map it to
    // values is left to the standard library, so trees may differ between platforms.
    std::mt19937 random(20261231);
    for (int round = 0; round < 200; ++round)
    {
        RandomTree tree = MakeTree(random);
        const size_t n = tree.nodes.size();
        for (bool followPlaying : {true, false})
        {
            SCOPED_TRACE(testing::Message() << "round " << round << " follow " << followPlaying);
            std::set<Playable*> expectedVisits;
            std::vector<bool> reached(n, false);
            uint64_t expectedHash = 0;
            bool expectedMultithreadable = true;
            std::vector<float> product(n, 1.0f);
            // Parents come before their children in the node order.
            for (size_t i = 0; i < n; ++i)
            {
                Playable* node = tree.nodes[i].get();
                if (i == 0)
                    reached[i] = true;
                else
                {
                    const size_t p = static_cast<size_t>(tree.parent[i]);
                    // A playing node behind weight 0 has product 1 * 0 = 0, and a child with
                    // weight 0.5 below it has 0 * 0.5 = 0. With followPlaying both can be reached,
                    // yet neither is visited; without it the descent ends at the zero weight.
                    product[i] = product[p] * tree.weightIn[i];
                    const bool follows =
                        tree.weightIn[i] > 0.0f || (followPlaying && node->GetPlayState() == PlayState::Playing);
                    reached[i] = reached[p] && follows;
                }
                if (!reached[i])
                    continue;
                // Weights are 0, 0.5 or 1, so the product is positive exactly when no link on the
                // path is 0. The smallest is 0.5 to the 6th, or 1/64, so none vanishes by
                // rounding.
                if (product[i] > 0.0f)
                    expectedVisits.insert(node);
                expectedMultithreadable = expectedMultithreadable && node->IsMultithreadable();
                // A reached node contributes all its inputs, including those the walk does not
                // follow, so an unfollowed child still counts in its parent's hash but adds no
                // inputs of its own.
                for (int k = 0; k < node->GetInputCount(); ++k)
                    expectedHash ^= ClosedFormTerm(node->GetInput(k), k + 1);
            }

            FrameData frameData;
            VisitRecord record;
            RecursivePlayableTraverser walk(&RecordVisit, followPlaying);
            walk.Traverse(frameData, tree.nodes[0].get(), nullptr, nullptr, 0, &record, 1.0f);
            EXPECT_EQ(std::set<Playable*>(record.visited.begin(), record.visited.end()), expectedVisits);
            EXPECT_EQ(record.visited.size(), expectedVisits.size()); // each once
            EXPECT_EQ(walk.GetTopologyHash(), expectedHash);
            EXPECT_EQ(walk.IsMultithreadable(), expectedMultithreadable);
        }
    }
}

// Each node is the other's only input with weight 1, so the product never fades and only the depth
// bound can stop the walk. It visits the two in turn, kMaxDepth visits in all, and logs once.
TEST(RecursivePlayableTraverserTest, ACycleIsCutAtTheDepthBoundWithOneError)
{
    Playable a, b;
    ASSERT_TRUE(Playable::Connect(&a, &b, 0, -1));
    ASSERT_TRUE(Playable::Connect(&b, &a, 0, -1));
    FrameData frameData;
    VisitRecord record;
    RecursivePlayableTraverser walk(&RecordVisit, true);
    CapturedLog log;
    walk.Traverse(frameData, &a, nullptr, nullptr, 0, &record, 1.0f);
    EXPECT_EQ(record.visited.size(), static_cast<size_t>(RecursivePlayableTraverser::kMaxDepth));
    EXPECT_EQ(log.Count("connected in a cycle"), 1u);
}

// These setters descend through the inputs by themselves, without a traverser. Each of the three
// calls runs into the bound once, hence three log lines, and the pause has still been applied to
// both nodes.
TEST(RecursivePlayableTraverserTest, SettingTimeOrStateOnACycleStopsAtTheDepthBound)
{
    Playable a, b;
    ASSERT_TRUE(Playable::Connect(&a, &b, 0, -1));
    ASSERT_TRUE(Playable::Connect(&b, &a, 0, -1));
    CapturedLog log;
    a.SetTime(1.0);
    a.SetPlayState(PlayState::Paused);
    a.SetData(7, nullptr);
    EXPECT_EQ(log.Count("connected in a cycle"), 3u);
    EXPECT_EQ(a.GetPlayState(), PlayState::Paused);
    EXPECT_EQ(b.GetPlayState(), PlayState::Paused);
}
} // namespace
} // namespace PlayableTests

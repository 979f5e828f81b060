/*
 * Tests how skeletons are created, searched, copied and validated, and how poses are converted
 * between local and global transforms. Most conversion tests fill a local pose with random
 * transforms, compute the global pose, and compare it with a second route: the inverse conversion,
 * a conversion of part of the tree, or the same product in Eigen. Parents stand before their
 * children in the trees used for this, so one forward pass can build on finished parents. Poses
 * holds three poses of one skeleton for input, result and way back, and frees them at the end of
 * its scope.
 */
#include "Runtime/Math/Simd/Testing/Float4Assertions.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/torvik/Testing/SkeletonBuilder.h"
#include "Runtime/torvik/skeleton/skeleton.h"

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace SkeletonTests
{
namespace
{
using math::affineX;
using math::float4;
using math::trsX;
using math_testing::Near;
using namespace torvik::skeleton;
using torvik_testing::BuiltSkeleton;

::testing::AssertionResult NearTrs(const trsX& a, const trsX& b, float epsilon)
{
    // Lanes are checked in the order t, q, s, and the first mismatch is returned with its part
    // named. A quaternion and its negative are the same rotation, so q passes with either sign.
    if (!Near(a.t, b.t, epsilon))
        return Near(a.t, b.t, epsilon) << " (t)";
    if (!Near(a.q, b.q, epsilon) && !Near(a.q, -b.q, epsilon))
        return Near(a.q, b.q, epsilon) << " (q)";
    return Near(a.s, b.s, epsilon) << " (s)";
}

float4 RandomQuat(std::mt19937& rng)
{
    // Four normal values scaled to unit length give rotations spread evenly over all orientations.
    // The braces fix the order of the draws, which parentheses would leave unspecified.
    std::normal_distribution<float> n(0.0f, 1.0f);
    return math::normalize(float4{n(rng), n(rng), n(rng), n(rng)});
}

trsX RandomTrs(std::mt19937& rng)
{
    // Scales stay between 0.5 and 1.5, away from zero, because the way back from global to local
    // has to undo the parent's scale.
    std::uniform_real_distribution<float> t(-2.0f, 2.0f), s(0.5f, 1.5f);
    return {float4{t(rng), t(rng), t(rng), 0.0f}, RandomQuat(rng), float4{s(rng), s(rng), s(rng), 1.0f}};
}

// A tree with branches: parents before children.
const std::vector<int32_t> kTree = {-1, 0, 1, 2, 1, 4, 0, 6, 7, 8};

struct Poses
{
    explicit Poses(const Skeleton* s) : allocator(kMemAnimation), skeleton(s)
    {
        a = CreateSkeletonPose<trsX>(s, allocator);
        b = CreateSkeletonPose<trsX>(s, allocator);
        c = CreateSkeletonPose<trsX>(s, allocator);
    }
    // The poses are held by raw pointers and go back to the allocator that made them, which is
    // still alive in this body. Copying a Poses would free them twice.
    ~Poses()
    {
        DestroySkeletonPose(a, allocator);
        DestroySkeletonPose(b, allocator);
        DestroySkeletonPose(c, allocator);
    }
    torvik::memory::TorvikAllocator allocator;
    const Skeleton* skeleton;
    SkeletonPose *a, *b, *c;
};
} // namespace

TEST(Skeleton, CreationLookUpAndIndexMaps)
{
    // The skeletons made here are not destroyed one by one; their memory goes when blob leaves the
    // scope.
    torvik::memory::ChainedAllocator blob(1024);
    Skeleton* empty = CreateSkeleton(0, 0, blob);
    EXPECT_TRUE(empty->m_Node.IsNull());
    EXPECT_TRUE(empty->m_ID.IsNull());
    EXPECT_TRUE(empty->m_AxesArray.IsNull());
    Skeleton* three = CreateSkeleton(3, 0, blob);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(three->m_Node[i].m_ParentId, -1);
        EXPECT_EQ(three->m_Node[i].m_AxesId, -1);
        EXPECT_EQ(three->m_ID[i], 0u);
    }
    EXPECT_TRUE(three->m_AxesArray.IsNull());
    Skeleton* withAxes = CreateSkeleton(1, 2, blob);
    const math::Axes& axes = withAxes->m_AxesArray[1];
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&axes) % 16, 0u);
    // The default limits are inverted, with min above zero and max below it. A limit on the wrong
    // side of zero leaves an angle unscaled when it is read, so default axes pass angles through
    // in both directions.
    EXPECT_TRUE(Near(axes.m_Limit.m_Min, float4(1, 1, 1, 1), 0.0f));
    EXPECT_TRUE(Near(axes.m_Limit.m_Max, float4(-1, -1, -1, -1), 0.0f));
    EXPECT_EQ(axes.m_Length, 1.0f);
    EXPECT_EQ(axes.m_Type, 3u);

    const uint32_t ids[] = {7, 9, 7};
    for (int i = 0; i < 3; ++i)
        three->m_ID[i] = ids[i];
    // Id 7 occurs twice and the first node wins; an id that is not there gives -1.
    EXPECT_EQ(SkeletonFindNode(three, 7), 0);
    EXPECT_EQ(SkeletonFindNode(three, 9), 1);
    EXPECT_EQ(SkeletonFindNode(three, 8), -1);

    Skeleton* source = CreateSkeleton(2, 0, blob);
    source->m_ID[0] = 5, source->m_ID[1] = 6;
    Skeleton* destination = CreateSkeleton(3, 0, blob);
    destination->m_ID[0] = 6, destination->m_ID[1] = 9, destination->m_ID[2] = 5;
    // The first array has one entry per source node, the second one per destination node, so their
    // sizes differ.
    int32_t index[2], reverse[3];
    SkeletonBuildIndexArray(index, source, destination);
    // Source id 5 stands at position 2 of the destination and id 6 at position 0. The reverse
    // array answers the opposite question, with -1 for id 9, which the source lacks.
    EXPECT_EQ(index[0], 2);
    EXPECT_EQ(index[1], 0);
    SkeletonBuildReverseIndexArray(reverse, index, source, destination);
    EXPECT_EQ(reverse[0], 1);
    EXPECT_EQ(reverse[1], -1);
    EXPECT_EQ(reverse[2], 0);

    // The target has room for three nodes, more than the one it receives, and its count has to
    // shrink to 1 with the copy.
    Skeleton* copy = CreateSkeleton(3, 2, blob);
    withAxes->m_Node[0] = {-1, 1};
    withAxes->m_AxesArray[1].m_Length = 4.0f;
    SkeletonCopy(withAxes, copy);
    EXPECT_EQ(copy->m_Count, 1u);
    EXPECT_EQ(copy->m_Node[0].m_AxesId, 1);
    EXPECT_EQ(copy->m_AxesArray[1].m_Length, 4.0f);
}

TEST(Skeleton, PoseCopiesStopAtTheSmallerPose)
{
    BuiltSkeleton five(torvik_testing::ChainParents(5)), three(torvik_testing::ChainParents(3));
    Poses big(five.skeleton), small(three.skeleton);
    std::mt19937 rng(1);
    for (int i = 0; i < 5; ++i)
        big.a->m_X[i] = RandomTrs(rng);
    SkeletonPoseCopy(big.a, small.a);
    EXPECT_TRUE(NearTrs(small.a->m_X[2], big.a->m_X[2], 0.0f));
    // A copy by value, taken before the call, to show afterwards that the larger pose kept its
    // last element.
    const trsX kept = big.b->m_X[4];
    SkeletonPoseCopy(small.a, big.b);
    EXPECT_TRUE(NearTrs(big.b->m_X[1], big.a->m_X[1], 0.0f));
    EXPECT_TRUE(NearTrs(big.b->m_X[4], kept, 0.0f)) << "elements past the source are untouched";

    // Entry i names the place in the destination for source element i: element 0 goes to 4 and
    // element 1 to 0.
    const int32_t index[] = {4, 0, 2};
    SkeletonPoseCopy(small.a, big.c, 3, index);
    EXPECT_TRUE(NearTrs(big.c->m_X[4], small.a->m_X[0], 0.0f));
    EXPECT_TRUE(NearTrs(big.c->m_X[0], small.a->m_X[1], 0.0f));

    // Between skeletons by id: the three-node chain's ids are the first three of the five-node one.
    Poses other(five.skeleton);
    SkeletonPoseCopy(three.skeleton, small.a, five.skeleton, other.a);
    EXPECT_TRUE(NearTrs(other.a->m_X[2], small.a->m_X[2], 0.0f));
    // Node 3 has no partner in the shorter chain, so it keeps the identity the new pose was made
    // with.
    EXPECT_TRUE(NearTrs(other.a->m_X[3], math::trsIdentity(), 0.0f));

    torvik::memory::TorvikAllocator allocator(kMemAnimation);
    SkeletonPoseAffine* affine = CreateSkeletonPose<affineX>(three.skeleton, allocator);
    SkeletonPoseCopy(small.a, affine);
    // No tolerance is allowed below, so the copy has to match this conversion exactly.
    const affineX expected = math::trsToAffine(small.a->m_X[1]);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(Near(affine->m_X[1].m[k], expected.m[k], 0.0f));
    DestroySkeletonPose(affine, allocator);
    // A null pose is accepted. The template argument is spelled out because nullptr gives no type
    // to deduce it from.
    DestroySkeletonPose<trsX>(nullptr, allocator);
}

TEST(Skeleton, GlobalFromLocalScalesTheChildsTranslationPerAxis)
{
    BuiltSkeleton built({-1, 0});
    Poses p(built.skeleton);
    // Nothing has been written to p.a yet, so this also shows that a new pose starts out as
    // identities.
    SkeletonPoseComputeGlobal(built.skeleton, p.a, p.b);
    EXPECT_TRUE(NearTrs(p.b->m_X[1], math::trsIdentity(), 0.0f));
    p.a->m_X[0].s = float4(2, 1, 1, 1);
    p.a->m_X[1].t = float4(1, 1, 0, 0);
    p.a->m_X[1].s = float4(3, 1, 1, 1);
    SkeletonPoseComputeGlobal(built.skeleton, p.a, p.b);
    // The parent's scale (2, 1, 1) acts on the child's offset (1, 1, 0) lane by lane and gives (2,
    // 1, 0); using 2 as a uniform scale would give (2, 2, 0). The scales multiply as well: 2 * 3 =
    // 6.
    EXPECT_TRUE(Near(p.b->m_X[1].t, float4(2, 1, 0, 0), 0.0f));
    EXPECT_EQ(p.b->m_X[1].s.x(), 6.0f);
}

TEST(Skeleton, GlobalThenLocalReturnsTheStartingPose)
{
    BuiltSkeleton built(kTree);
    Poses p(built.skeleton);
    std::mt19937 rng(2);
    for (int round = 0; round < 50; ++round)
    {
        for (uint32_t i = 0; i < built.skeleton->m_Count; ++i)
            p.a->m_X[i] = RandomTrs(rng);
        SkeletonPoseComputeGlobal(built.skeleton, p.a, p.b);
        // The result goes to a third pose, so the starting values in p.a stay intact for the
        // comparison.
        SkeletonPoseComputeLocal(built.skeleton, p.b, p.c);
        for (uint32_t i = 0; i < built.skeleton->m_Count; ++i)
            ASSERT_TRUE(NearTrs(p.c->m_X[i], p.a->m_X[i], 1e-5f)) << i;
        // Rotations alone.
        SkeletonPoseComputeLocalQ(built.skeleton, p.b, p.c);
        for (uint32_t i = 0; i < built.skeleton->m_Count; ++i)
            ASSERT_TRUE(Near(p.c->m_X[i].q, p.a->m_X[i].q, 1e-5f) || Near(p.c->m_X[i].q, -p.a->m_X[i].q, 1e-5f));
    }
}

TEST(Skeleton, RangedConversionsEqualTheWholePoseOnTheChain)
{
    BuiltSkeleton built(kTree);
    Poses p(built.skeleton);
    std::mt19937 rng(3);
    for (uint32_t i = 0; i < built.skeleton->m_Count; ++i)
        p.a->m_X[i] = RandomTrs(rng);
    SkeletonPoseComputeGlobal(built.skeleton, p.a, p.b); // whole-pose reference
    // These are the parents of node 9 followup to the root in kTree; nodes 1 to 5 hang on another
    // branch.
    const int32_t chain[] = {9, 8, 7, 6, 0};

    // From node 9 up to the root, into a pose that holds only identities.
    SkeletonPoseComputeGlobal(built.skeleton, p.a, p.c, 9, 0);
    for (int32_t i : chain)
        EXPECT_TRUE(NearTrs(p.c->m_X[i], p.b->m_X[i], 1e-5f)) << i;
    EXPECT_TRUE(NearTrs(p.c->m_X[3], math::trsIdentity(), 0.0f)) << "nodes off the chain are untouched";

    // index == stop: only that node, from its parent's current global value.
    p.c->m_X[8] = math::trsIdentity();
    // Node 8 was just set to the identity, so node 9 comes out equal to its local transform. Had
    // the call recomputed the parent, the result would be the old global value.
    SkeletonPoseComputeGlobal(built.skeleton, p.a, p.c, 9, 9);
    EXPECT_TRUE(NearTrs(p.c->m_X[9], p.a->m_X[9], 1e-6f));

    // Ranged local conversion back, also in place.
    SkeletonPoseCopy(p.b, p.c);
    // Input and output are the same pose here. A child has to be converted before its parent,
    // because the parent's global transform is lost once its local one is written over it.
    SkeletonPoseComputeLocal(built.skeleton, p.c, p.c, 9, 0);
    for (int32_t i : chain)
        EXPECT_TRUE(NearTrs(p.c->m_X[i], p.a->m_X[i], 1e-5f)) << i;
    // ...and the ranged global conversion in place, the chain ending at the root.
    SkeletonPoseComputeGlobal(built.skeleton, p.c, p.c, 9, 0);
    for (int32_t i : chain)
        EXPECT_TRUE(NearTrs(p.c->m_X[i], p.b->m_X[i], 1e-5f)) << i;

    // Rotations alone, ranged.
    Poses q(built.skeleton);
    // A stop of -1 runs past the root, so nodes 5, 4, 1 and 0 are all converted. The way back
    // stops at 1, which is why node 0 is absent from the second check.
    SkeletonPoseComputeGlobalQ(built.skeleton, p.a, q.a, 5, -1);
    SkeletonPoseComputeLocalQ(built.skeleton, q.a, q.b, 5, 1);
    for (int32_t i : {5, 4, 1, 0})
        EXPECT_TRUE(Near(q.a->m_X[i].q, p.b->m_X[i].q, 1e-5f)) << i;
    for (int32_t i : {5, 4, 1})
        EXPECT_TRUE(Near(q.b->m_X[i].q, p.a->m_X[i].q, 1e-5f) || Near(q.b->m_X[i].q, -p.a->m_X[i].q, 1e-5f)) << i;
    EXPECT_TRUE(Near(q.a->m_X[5].t, float4::zero(), 0.0f)) << "translations are left alone";

    // A root's local value is its global one.
    SkeletonPoseComputeLocal(built.skeleton, p.b, q.c, 0, 0);
    EXPECT_TRUE(NearTrs(q.c->m_X[0], p.b->m_X[0], 0.0f));
}

TEST(Skeleton, AffineConversionsMatchEigen)
{
    BuiltSkeleton built(kTree);
    torvik::memory::TorvikAllocator allocator(kMemAnimation);
    Poses p(built.skeleton);
    SkeletonPoseAffine* local = CreateSkeletonPose<affineX>(built.skeleton, allocator);
    SkeletonPoseAffine* global = CreateSkeletonPose<affineX>(built.skeleton, allocator);
    SkeletonPoseAffine* back = CreateSkeletonPose<affineX>(built.skeleton, allocator);
    std::mt19937 rng(4);
    for (uint32_t i = 0; i < built.skeleton->m_Count; ++i)
        p.a->m_X[i] = RandomTrs(rng);
    SkeletonPoseCopy(p.a, local);
    SkeletonPoseComputeGlobal(built.skeleton, local, global);
    std::vector<Eigen::Affine3f> expected(built.skeleton->m_Count);
    for (uint32_t i = 0; i < built.skeleton->m_Count; ++i)
    {
        const trsX& x = p.a->m_X[i];
        // Eigen's constructor takes w first, while float4 keeps it last. The product scales first,
        // then rotates, then translates.
        const Eigen::Affine3f own = Eigen::Translation3f(x.t.x(), x.t.y(), x.t.z()) *
                                    Eigen::Quaternionf(x.q.w(), x.q.x(), x.q.y(), x.q.z()) *
                                    Eigen::Scaling(x.s.x(), x.s.y(), x.s.z());
        const int32_t parent = built.skeleton->m_Node[i].m_ParentId;
        // The parent's entry is already filled because kTree lists it earlier. Matrices are
        // multiplied in full, so the shear that uneven scales cause under rotation is part of the
        // expected value.
        expected[i] = parent == -1 ? own : expected[size_t(parent)] * own;
        const affineX& g = global->m_X[i];
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(Near(g.m[k], float4(expected[i](0, k), expected[i](1, k), expected[i](2, k), 0.0f), 1e-4f));
        const Eigen::Vector3f t = expected[i].translation();
        EXPECT_TRUE(Near(math::xyzOf(g.t, float4::zero()), float4(t.x(), t.y(), t.z(), 0.0f), 1e-4f)) << i;
    }
    SkeletonPoseComputeLocal(built.skeleton, global, back);
    for (uint32_t i = 0; i < built.skeleton->m_Count; ++i)
    {
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(Near(back->m_X[i].m[k], local->m_X[i].m[k], 1e-4f)) << i;
        EXPECT_TRUE(
            Near(math::xyzOf(back->m_X[i].t, float4::zero()), math::xyzOf(local->m_X[i].t, float4::zero()), 1e-4f));
    }
    // A parent whose matrix is nearly singular counts as the identity.
    global->m_X[0].m[0] = float4(1e-7f, 0, 0, 0);
    // Node 1 gets a known global value. With the parent's matrix taken as the identity, its own
    // matrix must come back unchanged and its translation must lose just the parent's translation,
    // both exactly.
    global->m_X[1] = local->m_X[1];
    SkeletonPoseComputeLocal(built.skeleton, global, back, 1, 1);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(Near(back->m_X[1].m[k], local->m_X[1].m[k], 0.0f));
    EXPECT_TRUE(Near(math::xyzOf(back->m_X[1].t, float4::zero()),
                     math::xyzOf(local->m_X[1].t - global->m_X[0].t, float4::zero()), 0.0f));
    DestroySkeletonPose(local, allocator);
    DestroySkeletonPose(global, allocator);
    DestroySkeletonPose(back, allocator);
}

TEST(Skeleton, AZeroRotationDoesNotStopTheConversion)
{
    BuiltSkeleton built({-1, 0, 1});
    Poses p(built.skeleton);
    p.a->m_X[1].q = float4::zero();
    SkeletonPoseComputeGlobal(built.skeleton, p.a, p.b);
    // The zero quaternion sits in node 1, and its child must show NaN: the conversion runs on to
    // the end and does not put an identity in its place.
    EXPECT_TRUE(std::isnan(p.b->m_X[2].q.w()));
}

TEST(Skeleton, ValidationRefusesParentsAfterTheirNodesAndAxesPastTheArray)
{
    struct Row
    {
        const char* name;
        std::vector<int32_t> parents;
        int32_t axesId; // of the last node
        int32_t poseCount;
        const char* fault;
    };
    // The axes array has two records, so 1 is the last valid index, 2 is past the end, and -1
    // means no axes while -2 is refused. A second root is allowed; a parent equal to its node or
    // after it is not.
    const Row rows[] = {
        {"a tree", kTree, -1, 10, nullptr},
        {"two roots", {-1, 0, -1, 2}, 1, 4, nullptr},
        {"a node its own parent", {-1, 0, 2}, -1, 3, "a skeleton node's parent does not come before it"},
        {"a cycle through a later node", {-1, 2, 1}, -1, 3, "a skeleton node's parent does not come before it"},
        {"a parent below -1", {-1, -5}, -1, 2, "a skeleton node's parent does not come before it"},
        {"axes past the array", {-1, 0}, 2, 2, "a skeleton node's axes index is past the axes array"},
        {"negative axes", {-1, 0}, -2, 2, "a skeleton node's axes index is past the axes array"},
        {"a short pose", {-1, 0}, -1, 1, "the skeleton's pose does not hold one transform per node"},
    };
    for (const Row& row : rows)
    {
        BuiltSkeleton built(row.parents, 2);
        built.skeleton->m_Node[row.parents.size() - 1].m_AxesId = row.axesId;
        Poses p(built.skeleton);
        // Just the count is changed, not the memory. It is put back before the checks, so that the
        // pose is destroyed with the count it was made with.
        p.a->m_Count = uint32_t(row.poseCount);
        // The capture has to exist before ValidateSkeleton runs, since the fault text is looked up
        // in what was logged.
        CapturedLog log;
        const bool valid = ValidateSkeleton(*built.skeleton, p.a);
        const char* fault = FindSkeletonFault(*built.skeleton, p.a);
        p.a->m_Count = built.skeleton->m_Count;
        if (row.fault == nullptr)
        {
            EXPECT_TRUE(valid) << row.name;
            EXPECT_EQ(fault, nullptr) << row.name;
            continue;
        }
        EXPECT_FALSE(valid) << row.name;
        // Compares the characters, since equal texts may lie at different addresses.
        EXPECT_STREQ(fault, row.fault) << row.name;
        EXPECT_TRUE(log.Contains(row.fault)) << row.name;
    }
}
} // namespace SkeletonTests

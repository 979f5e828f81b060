/*
 * Checks how the avatar constant, workspace, input, memory, output and animation node state are
 * created, copied and destroyed, and which optional parts each one gets for a generic avatar or a
 * humanoid. Each test makes its objects through its own counting allocator, inspects pointers,
 * counts and default values, destroys the objects and then expects no live blocks. Humanoid cases
 * draw on a fixture whose avatar skeleton has two more nodes than the body, so that index maps
 * between the two cannot pass by being plain identity.
 */
#include "Runtime/Math/Simd/Testing/Float4Assertions.h"
#include "Runtime/torvik/Testing/HumanoidRig.h"
#include "Runtime/torvik/Testing/SkeletonBuilder.h"
#include "Runtime/torvik/animation/avatar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace AvatarTests
{
namespace
{
using namespace torvik::animation;
using math::float4;
using math_testing::Near;
namespace h = torvik::human;
namespace s = torvik::skeleton;

// Records every block it hands out; a test ends with none live.
class CountingAllocator final : public torvik::memory::Allocator
{
public:
    // Runs even when a fatal assertion leaves a test early, so blocks skipped by that early return
    // are reported here as well.
    ~CountingAllocator() { EXPECT_TRUE(m_Live.empty()) << m_Live.size() << " blocks never released"; }
    void* Allocate(uint32_t size, uint32_t alignment) override
    {
        // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded
        // up: 20 bytes at alignment 16 becomes (20 + 15) / 16 * 16 = 32.
        void* p = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
        m_Live[p] = alignment;
        return p;
    }
    void Deallocate(void* p) override
    {
        // Null was never recorded, so without this return the erase below would give 0 and fail
        // the expectation.
        if (p == nullptr)
            return;
        // Erasing by address gives 1 for a live block and 0 for one already released or from
        // elsewhere, which catches both mistakes with one check.
        EXPECT_EQ(m_Live.erase(p), 1u) << "released twice or never made";
        std::free(p);
    }
    size_t Live() const { return m_Live.size(); }

private:
    std::map<void*, uint32_t> m_Live;
};

// Null also passes, since 0 % 16 is 0, so callers check for null separately where a part must
// exist.
bool Aligned16(const void* p)
{
    return reinterpret_cast<uintptr_t>(p) % 16 == 0;
}

// An avatar skeleton holding the rig's nodes between two nodes the body does not have: a scene
// node above the root and a prop under the root.
struct AvatarOverRig
{
    // The human is built from the rig, so the rig member has to stay declared before it: members
    // are initialised in declaration order.
    AvatarOverRig() : human(torvik_testing::BuildHumanForRig(rig))
    {
        const int32_t n = rig.NodeCount();
        // The skeleton and the pose live in the rig's blob, not in a test's counting allocator, so
        // they do not show up in its live count.
        skeleton = s::CreateSkeleton(n + 2, 0, rig.blob);
        skeleton->m_Node[0] = {-1, -1};
        skeleton->m_ID[0] = torvik::crc32("Scene");
        for (int32_t i = 0; i < n; ++i)
        {
            const int32_t parent = rig.skeleton->m_Node[i].m_ParentId;
            // Every rig node moves up by one to make room for the scene node, and its parent moves
            // with it. The rig root's parent of -1 becomes 0, which hangs the body under the scene
            // node.
            skeleton->m_Node[i + 1] = {parent + 1, -1};
            // Ids are carried over unchanged, which lets body nodes be found in the avatar
            // although their indices differ.
            skeleton->m_ID[i + 1] = rig.skeleton->m_ID[i];
        }
        // Parent 1 is the rig root after the shift. The prop goes last, so the body's nodes stay
        // contiguous at 1 to n.
        skeleton->m_Node[n + 1] = {1, -1};
        skeleton->m_ID[n + 1] = torvik::crc32("Root/Prop");
        pose = s::CreateSkeletonPose<math::trsX>(skeleton, rig.blob);
    }

    torvik_testing::HumanoidRig rig;
    h::Human* human;
    s::Skeleton* skeleton;
    s::SkeletonPose* pose;
};
} // namespace

TEST(Avatar, AGenericConstantWithNothingHasNoArrays)
{
    CountingAllocator allocator;
    // With no skeleton, no human and a root motion bone of -1, each optional array should come out
    // null with a count of zero.
    AvatarConstant* c =
        CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, math::trsIdentity(), allocator);
    EXPECT_TRUE(Aligned16(c));
    EXPECT_TRUE(c->m_AvatarSkeleton.IsNull());
    EXPECT_TRUE(c->m_Human.IsNull());
    EXPECT_EQ(c->m_HumanSkeletonIndexCount, 0u);
    EXPECT_TRUE(c->m_HumanSkeletonIndexArray.IsNull());
    EXPECT_EQ(c->m_HumanSkeletonReverseIndexCount, 0u);
    EXPECT_EQ(c->m_RootMotionSkeletonIndexCount, 0u);
    EXPECT_TRUE(c->m_RootMotionSkeletonIndexArray.IsNull());
    EXPECT_EQ(c->m_RootMotionBoneIndex, -1);
    EXPECT_EQ(c->m_SkeletonNameIDCount, 0u);
    EXPECT_FALSE(AvatarIsHuman(*c));

    AvatarWorkspace* w = CreateAvatarWorkspace(c, allocator);
    EXPECT_EQ(w->m_HumanLocalPose, nullptr);
    EXPECT_EQ(w->m_HumanGlobalPose, nullptr);
    EXPECT_EQ(w->m_HumanScratchPose, nullptr);
    EXPECT_FALSE(w->m_ComputeHints || w->m_RunIK || w->m_WritePending);
    // The hierarchy flag is false here, which would call for matrices, but without an avatar
    // skeleton there are no nodes to size them by, so both pose outputs stay null.
    AvatarOutput* o = CreateAvatarOutput(c, false, false, allocator);
    EXPECT_EQ(o->m_MotionOutput, nullptr);
    EXPECT_EQ(o->m_SkeletonPoseOutput, nullptr);
    EXPECT_EQ(o->m_AffinePoseOutput, nullptr);
    EXPECT_EQ(o->m_HumanPose, nullptr);
    // The last flag asks for root motion explicitly. It adds a motion output even though this
    // constant has no root motion bone, and it brings no human pose with it.
    AvatarOutput* withMotion = CreateAvatarOutput(c, false, true, allocator);
    EXPECT_NE(withMotion->m_MotionOutput, nullptr);
    EXPECT_TRUE(Aligned16(withMotion->m_MotionOutput));
    EXPECT_EQ(withMotion->m_BaseHumanPose, nullptr);

    DestroyAvatarOutput(withMotion, allocator);
    DestroyAvatarOutput(o, allocator);
    DestroyAvatarWorkspace(w, allocator);
    DestroyAvatarConstant(c, allocator);
    // Null is a valid argument for all six destroy functions, so a caller can tear down a partly
    // built set without checking each pointer.
    DestroyAvatarConstant(nullptr, allocator);
    DestroyAvatarWorkspace(nullptr, allocator);
    DestroyAvatarOutput(nullptr, allocator);
    DestroyAvatarInput(nullptr, allocator);
    DestroyAvatarMemory(nullptr, allocator);
    DestroyAnimationNodeState(nullptr, allocator);
    EXPECT_EQ(allocator.Live(), 0u);
}

TEST(Avatar, AHumanoidMapsItsSkeletonBothWays)
{
    CountingAllocator allocator;
    AvatarOverRig a;
    torvik_testing::BuiltSkeleton chain(torvik_testing::ChainParents(2));
    // A root motion chain and bone 3 are passed along with the human on purpose: the human has to
    // win, leaving the root motion index array empty.
    AvatarConstant* c =
        CreateAvatarConstant(a.skeleton, a.pose, a.pose, a.human, chain.skeleton, 3, math::trsIdentity(), allocator);
    EXPECT_TRUE(AvatarIsHuman(*c));
    const int32_t n = a.rig.NodeCount();
    // Fatal checks, because the loops below index both arrays by these counts. The forward map has
    // one entry per body node, the reverse map one per avatar node.
    ASSERT_EQ(c->m_HumanSkeletonIndexCount, uint32_t(n));
    ASSERT_EQ(c->m_HumanSkeletonReverseIndexCount, uint32_t(n + 2));
    for (int32_t i = 0; i < n; ++i)
        EXPECT_EQ(c->m_HumanSkeletonIndexArray[i], i + 1);
    // The scene node and the prop have no counterpart in the body, so their reverse entries are
    // -1. For the rest the maps undo each other: body node 2 maps to avatar node 3, and avatar
    // node 3 maps back to 2.
    EXPECT_EQ(c->m_HumanSkeletonReverseIndexArray[0], -1);
    EXPECT_EQ(c->m_HumanSkeletonReverseIndexArray[n + 1], -1);
    for (int32_t j = 1; j <= n; ++j)
        EXPECT_EQ(c->m_HumanSkeletonReverseIndexArray[j], j - 1);
    EXPECT_EQ(c->m_RootMotionSkeletonIndexCount, 0u) << "a humanoid's root motion comes from its body";
    EXPECT_TRUE(c->m_RootMotionSkeletonIndexArray.IsNull());

    AvatarWorkspace* w = CreateAvatarWorkspace(c, allocator);
    EXPECT_TRUE(Aligned16(w));
    for (s::SkeletonPose* p : {w->m_HumanLocalPose, w->m_HumanGlobalPose, w->m_HumanScratchPose})
    {
        ASSERT_NE(p, nullptr);
        // The workspace poses are sized by the body's n nodes, not by the avatar's n + 2.
        EXPECT_EQ(p->m_Count, uint32_t(n));
    }
    EXPECT_TRUE(Near(w->m_NextAvatarX.q, math::quatIdentity(), 0.0f));

    const struct Row
    {
        bool keepHierarchy;
        bool trsPose, affinePose;
    } rows[] = {{true, true, false}, {false, false, true}};
    // A humanoid gets exactly one of the two pose outputs: translation, rotation and scale per
    // node when the hierarchy is kept, matrices when it is flattened. The motion flag is false in
    // both rows, yet the motion output must exist.
    for (const Row& r : rows)
    {
        AvatarOutput* o = CreateAvatarOutput(c, r.keepHierarchy, false, allocator);
        EXPECT_EQ(o->m_SkeletonPoseOutput != nullptr, r.trsPose);
        EXPECT_EQ(o->m_AffinePoseOutput != nullptr, r.affinePose);
        // The count can only be read when the row expects this pose, as the pointer is null in the
        // other row.
        if (r.trsPose)
        {
            EXPECT_EQ(o->m_SkeletonPoseOutput->m_Count, uint32_t(n + 2));
        }
        ASSERT_NE(o->m_MotionOutput, nullptr) << "a humanoid always has root motion";
        ASSERT_NE(o->m_HumanPose, nullptr);
        ASSERT_NE(o->m_BaseHumanPose, nullptr);
        EXPECT_TRUE(Aligned16(o->m_MotionOutput) && Aligned16(o->m_HumanPose) && Aligned16(o->m_BaseHumanPose));
        EXPECT_EQ(o->m_DynamicValues, nullptr);
        DestroyAvatarOutput(o, allocator);
    }
    DestroyAvatarWorkspace(w, allocator);
    DestroyAvatarConstant(c, allocator);
    EXPECT_EQ(allocator.Live(), 0u);
}

TEST(Avatar, AGenericAvatarMapsItsRootMotionChain)
{
    CountingAllocator allocator;
    // Avatar 0 <- 1 <- 2 <- 3 and 1 <- 4; the chain is the avatar's 0, 1, 2 by ids.
    torvik_testing::BuiltSkeleton avatar({-1, 0, 1, 2, 1});
    torvik_testing::BuiltSkeleton chain(torvik_testing::ChainParents(3));
    // The avatar has no human, so root motion bone 2 is what makes the constant build its chain
    // map. Node 3 and the side branch at node 4 are outside the chain and get no entry.
    AvatarConstant* c = CreateAvatarConstant(avatar.skeleton, nullptr, nullptr, nullptr, chain.skeleton, 2,
                                             math::trsIdentity(), allocator);
    ASSERT_EQ(c->m_RootMotionSkeletonIndexCount, 3u);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(c->m_RootMotionSkeletonIndexArray[i], i);
    EXPECT_EQ(c->m_HumanSkeletonIndexCount, 0u);
    // The constant refers to the very skeleton it was given. The test's chain object keeps
    // ownership and has to outlive the constant.
    EXPECT_EQ(c->m_RootMotionSkeleton.Get(), chain.skeleton);

    // Keeping the hierarchy, a generic avatar gets no pose at all; flattened, the matrices.
    AvatarOutput* kept = CreateAvatarOutput(c, true, false, allocator);
    EXPECT_EQ(kept->m_SkeletonPoseOutput, nullptr);
    EXPECT_EQ(kept->m_AffinePoseOutput, nullptr);
    EXPECT_NE(kept->m_MotionOutput, nullptr) << "a root-motion node needs a motion output";
    EXPECT_EQ(kept->m_HumanPose, nullptr);
    AvatarOutput* flat = CreateAvatarOutput(c, false, false, allocator);
    ASSERT_NE(flat->m_AffinePoseOutput, nullptr);
    // The matrices cover all five avatar nodes, not just the three in the root motion chain.
    EXPECT_EQ(flat->m_AffinePoseOutput->m_Count, 5u);
    AvatarWorkspace* w = CreateAvatarWorkspace(c, allocator);
    EXPECT_EQ(w->m_HumanLocalPose, nullptr);

    DestroyAvatarWorkspace(w, allocator);
    DestroyAvatarOutput(flat, allocator);
    DestroyAvatarOutput(kept, allocator);
    DestroyAvatarConstant(c, allocator);
    EXPECT_EQ(allocator.Live(), 0u);
}

TEST(Avatar, FreshInputAndMemory)
{
    CountingAllocator allocator;
    // Defaults that are not zero matter most here, such as the target index of -1 and the target
    // time of 1, since merely clearing the memory would not produce them.
    AvatarInput* input = CreateAvatarInput(nullptr, allocator);
    EXPECT_EQ(input->m_DeltaTime, 0.0f);
    EXPECT_EQ(input->m_TargetIndex, -1);
    EXPECT_EQ(input->m_TargetTime, 1.0f);
    EXPECT_EQ(input->m_FeetPivotActive, 1.0f);
    EXPECT_FALSE(input->m_StabilizeFeet || input->m_LayersAffectMassCenter || input->m_LinearVelocityBlending);
    AvatarMemory* memory = CreateAvatarMemory(nullptr, allocator);
    EXPECT_TRUE(Aligned16(memory));
    EXPECT_EQ(memory->m_PivotWeight, 0.5f);
    EXPECT_TRUE(memory->m_FirstEval);
    EXPECT_FALSE(memory->m_SkeletonPoseOutputReady);
    EXPECT_TRUE(Near(memory->m_Pivot, float4::zero(), 0.0f));
    // Transforms must start as identity: a zeroed one would have an invalid rotation and a scale
    // that collapses everything.
    for (const math::trsX* x : {&memory->m_AvatarX, &memory->m_LeftFootX, &memory->m_RightFootX})
    {
        EXPECT_TRUE(Near(x->t, float4::zero(), 0.0f));
        EXPECT_TRUE(Near(x->q, math::quatIdentity(), 0.0f));
        EXPECT_TRUE(Near(x->s, float4(1, 1, 1, 1), 0.0f));
    }
    DestroyAvatarMemory(memory, allocator);
    DestroyAvatarInput(input, allocator);
    EXPECT_EQ(allocator.Live(), 0u);
}

TEST(Avatar, NodeStatePartsFollowTheFlags)
{
    CountingAllocator allocator;
    torvik::ValueArrayConstant* layout = torvik::CreateValueArrayConstant(torvik::kFloatType, 3, allocator);
    // The rows follow three rules: motion exists for root motion or a human, the pose for a human,
    // and the base pose for a human whose layers do not affect the mass center. The fourth row
    // shows the last rule, with motion and pose but no base pose.
    const struct Row
    {
        bool rootMotion, human, layersAffectMassCenter;
        bool motion, pose, basePose;
    } rows[] = {
        {false, false, false, false, false, false}, {false, false, true, false, false, false},
        {true, false, false, true, false, false},   {false, true, true, true, true, false},
        {false, true, false, true, true, true},     {true, true, false, true, true, true},
    };
    for (const Row& r : rows)
    {
        AnimationNodeState* state =
            CreateAnimationNodeState(*layout, r.rootMotion, r.human, r.layersAffectMassCenter, allocator);
        // The values and their mask do not depend on the flags, so they are required in every row,
        // sized by the layout's three floats.
        ASSERT_NE(state->m_Values, nullptr);
        ASSERT_NE(state->m_ValuesMask, nullptr);
        EXPECT_EQ(state->m_Values->m_FloatCount, 3u);
        EXPECT_EQ(state->m_MotionOutput != nullptr, r.motion);
        EXPECT_EQ(state->m_HumanPose != nullptr, r.pose);
        EXPECT_EQ(state->m_BaseHumanPose != nullptr, r.basePose);
        DestroyAnimationNodeState(state, allocator);
    }
    torvik::DestroyValueArrayConstant(layout, allocator);
    EXPECT_EQ(allocator.Live(), 0u);
}

TEST(Avatar, CopyingANodeStateCopiesItsParts)
{
    CountingAllocator allocator;
    torvik::ValueArrayConstant* layout = torvik::CreateValueArrayConstant(torvik::kPositionType, 2, allocator);
    // Both states are created with root motion and human parts, so what the copy leaves out is
    // decided by its own flags and not by a missing part.
    AnimationNodeState* source = CreateAnimationNodeState(*layout, true, true, false, allocator);
    AnimationNodeState* destination = CreateAnimationNodeState(*layout, true, true, false, allocator);
    source->m_Values->m_PositionValues[1] = float4(1, 2, 3, 0);
    source->m_ValuesMask->m_PositionValues[1] = true;
    source->m_MotionOutput->m_Velocity = float4(4, 5, 6, 0);
    source->m_MotionOutput->m_MotionX.t = float4(7, 8, 9, 0);
    // The two poses are marked at different indices with different values, so swapping them or
    // copying one into both would fail the checks below.
    source->m_HumanPose->m_DoFArray[3] = 0.5f;
    source->m_BaseHumanPose->m_DoFArray[4] = 0.25f;
    // Root motion is off and human is on for this copy. The velocity is still carried over, while
    // the motion transform in the destination keeps its initial zero translation instead of taking
    // (7, 8, 9).
    CopyAnimationNodeState(source, destination, false, true, h::FullBodyMask());
    EXPECT_TRUE(Near(destination->m_Values->m_PositionValues[1], float4(1, 2, 3, 0), 0.0f));
    EXPECT_TRUE(destination->m_ValuesMask->m_PositionValues[1]);
    // Position 0 was never set in the source, so its mask must stay false: the mask is copied
    // entry by entry, not switched on as a whole.
    EXPECT_FALSE(destination->m_ValuesMask->m_PositionValues[0]);
    EXPECT_TRUE(Near(destination->m_MotionOutput->m_Velocity, float4(4, 5, 6, 0), 0.0f));
    EXPECT_TRUE(Near(destination->m_MotionOutput->m_MotionX.t, float4::zero(), 0.0f))
        << "the motion transforms are root motion's";
    EXPECT_EQ(destination->m_HumanPose->m_DoFArray[3], 0.5f);
    EXPECT_EQ(destination->m_BaseHumanPose->m_DoFArray[4], 0.25f);
    DestroyAnimationNodeState(source, allocator);
    DestroyAnimationNodeState(destination, allocator);
    torvik::DestroyValueArrayConstant(layout, allocator);
    EXPECT_EQ(allocator.Live(), 0u);
}
} // namespace AvatarTests

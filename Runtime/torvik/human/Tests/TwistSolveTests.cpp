#include "Runtime/torvik/Testing/HumanoidRig.h"
#include "Runtime/torvik/human/humanbuild.h"
#include "Runtime/torvik/human/twistsolve.h"
#include "Runtime/torvik/memory/Allocator.h"
#include "Runtime/torvik/skeleton/skeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

namespace TwistSolveTests
{
namespace
{
using math::float4;
using namespace torvik::human;
using torvik::skeleton::SkeletonPose;
using torvik_testing::BuildHumanForRig;
using torvik_testing::HumanoidRig;
using torvik_testing::HumanoidRigOptions;

// Up to sign; a NaN lane never compares near.
bool SameRotation(float4 a, float4 b, float epsilon)
{
    bool same = true, opposite = true;
    for (int i = 0; i < 4; ++i)
    {
        same = same && std::fabs(a[i] - b[i]) <= epsilon;
        opposite = opposite && std::fabs(a[i] + b[i]) <= epsilon;
    }
    return same || opposite;
}

// A human over the rig with its local pose and scratch pose, both starting at the reference.
struct Body
{
    explicit Body(const HumanoidRigOptions& options = HumanoidRigOptions()) : rig(options)
    {
        human = BuildHumanForRig(rig);
        local = Pose(human->m_SkeletonPose.Get());
        scratch = Pose(human->m_SkeletonPose.Get());
    }
    SkeletonPose* Pose(const SkeletonPose* from)
    {
        SkeletonPose* pose = torvik::skeleton::CreateSkeletonPose<math::trsX>(rig.skeleton, rig.blob);
        torvik::skeleton::SkeletonPoseCopy(from, pose);
        return pose;
    }
    int32_t Node(int32_t bone) const { return human->m_HumanBoneIndex[bone]; }
    float4 DoF(int32_t bone) const { return torvik::skeleton::SkeletonGetDoF(rig.skeleton, local, Node(bone)); }
    // Sets the bone's twist, keeping its swing as the pose has it.
    void SetTwist(int32_t bone, float twist)
    {
        const float4 d = DoF(bone);
        torvik::skeleton::SkeletonSetDoF(rig.skeleton, local, float4(twist, d[1], d[2], d[3]), Node(bone));
    }
    SkeletonPose* Global()
    {
        SkeletonPose* global = Pose(local);
        torvik::skeleton::SkeletonPoseComputeGlobal(rig.skeleton, local, global);
        return global;
    }

    HumanoidRig rig;
    Human* human;
    SkeletonPose* local;
    SkeletonPose* scratch;
};

TEST(TwistSolve, EveryShareOneLeavesThePose)
{
    Body body;
    body.human->m_ArmTwist = body.human->m_ForeArmTwist = body.human->m_UpperLegTwist = body.human->m_LegTwist = 1.0f;
    std::mt19937 rng(116);
    std::uniform_real_distribution<float> inside(-0.9f, 0.9f);
    HumanPose pose;
    for (float& m : pose.m_DoFArray)
        m = inside(rng);
    Human2SkeletonPose(body.human, &pose, body.local);
    const SkeletonPose* before = body.Pose(body.local);
    TwistSolve(body.human, body.local, body.scratch);
    // The angle conversions round-trip only up to their approximations, so "unchanged" is near.
    float worst = 0.0f;
    for (int32_t n = 0; n < body.rig.NodeCount(); ++n)
    {
        const float4 a = body.local->m_X[n].q, b = before->m_X[n].q;
        const float sign = float(math::dot(a, b)) < 0.0f ? -1.0f : 1.0f;
        for (int i = 0; i < 4; ++i)
            worst = std::fmax(worst, std::fabs(a[i] - sign * b[i]));
        EXPECT_TRUE(SameRotation(a, b, 5e-4f)) << "node " << n;
    }
    std::printf("twist solve with shares 1: worst rotation lane change %g\n", double(worst));
}

// One move with share 0.5 and 0 over a twisted and swung lower arm: the twist is scaled, the
// swing stays, the hand keeps its orientation in space and its local rotation takes the rest.
TEST(TwistSolve, TheLowerArmKeepsItsShareAndTheHandItsOrientation)
{
    for (const float share : {0.5f, 0.0f})
    {
        SCOPED_TRACE(share);
        Body body;
        torvik::skeleton::SkeletonSetDoF(body.rig.skeleton, body.local, float4(0.3f, 0.2f, -0.4f, 0.0f),
                                         body.Node(kLeftLowerArm));
        const float4 armBefore = body.DoF(kLeftLowerArm);
        const float4 handLocalBefore = body.local->m_X[body.Node(kLeftHand)].q;
        const float4 handBefore = body.Global()->m_X[body.Node(kLeftHand)].q;
        HumanFixTwist(body.human, body.local, body.scratch, kLeftLowerArm, kLeftHand, math::float1(share));
        const float4 armAfter = body.DoF(kLeftLowerArm);
        EXPECT_NEAR(armAfter[0], share * armBefore[0], 2e-3f);
        EXPECT_NEAR(armAfter[1], armBefore[1], 2e-3f);
        EXPECT_NEAR(armAfter[2], armBefore[2], 2e-3f);
        EXPECT_TRUE(SameRotation(body.Global()->m_X[body.Node(kLeftHand)].q, handBefore, 1e-5f));
        EXPECT_FALSE(SameRotation(body.local->m_X[body.Node(kLeftHand)].q, handLocalBefore, 1e-2f));
    }
}

// The angles in degrees: a 60 degree lower-arm twist with share 0.5 leaves about 30 degrees, off
// by the approximations of the angle conversions.
TEST(TwistSolve, HalfOfASixtyDegreeTwistStaysInTheLowerArm)
{
    Body body;
    const torvik::skeleton::Skeleton* bones = body.rig.skeleton;
    const math::Axes& axes = bones->m_AxesArray[bones->m_Node[body.Node(kRightLowerArm)].m_AxesId];
    const float degreesPerUnit = axes.m_Limit.m_Max.x() * 180.0f / 3.14159265f;
    ASSERT_GT(degreesPerUnit, 60.0f);
    torvik::skeleton::SkeletonSetDoF(bones, body.local, float4(60.0f / degreesPerUnit, 0, 0, 0),
                                     body.Node(kRightLowerArm));
    const float4 handBefore = body.Global()->m_X[body.Node(kRightHand)].q;
    HumanFixTwist(body.human, body.local, body.scratch, kRightLowerArm, kRightHand, math::float1(0.5f));
    const float degrees = body.DoF(kRightLowerArm)[0] * degreesPerUnit;
    std::printf("60 degree lower-arm twist, share 0.5: %.4f degrees stay\n", double(degrees));
    EXPECT_NEAR(degrees, 30.0f, 0.05f);
    EXPECT_TRUE(SameRotation(body.Global()->m_X[body.Node(kRightHand)].q, handBefore, 1e-5f));
}

TEST(TwistSolve, AnUntwistedUpperBoneMovesNothing)
{
    Body body;
    body.SetTwist(kRightLowerArm, 0.0f);
    body.SetTwist(kRightHand, 0.5f);
    const SkeletonPose* before = body.Pose(body.local);
    HumanFixTwist(body.human, body.local, body.scratch, kRightLowerArm, kRightHand, math::float1(0.5f));
    for (int32_t bone : {kRightLowerArm, kRightHand})
        EXPECT_TRUE(SameRotation(body.local->m_X[body.Node(bone)].q, before->m_X[body.Node(bone)].q, 1e-5f))
            << BoneName(uint32_t(bone));
}

// The lower joint is solved first: an upper arm's twist passed into an untwisted lower arm stays
// there and the hand's local rotation is left alone. Solving the upper joint first would pass half
// of it on into the hand.
TEST(TwistSolve, EachLimbIsSolvedFromItsEndInwards)
{
    Body body;
    for (int32_t side = 0; side < 2; ++side)
    {
        body.SetTwist(kLeftLowerArm + side, 0.0f);
        body.SetTwist(kLeftUpperArm + side, 0.6f);
        body.SetTwist(kLeftLowerLeg + side, 0.0f);
        body.SetTwist(kLeftUpperLeg + side, 0.6f);
    }
    const SkeletonPose* before = body.Pose(body.local);
    const SkeletonPose* globalBefore = body.Global();
    TwistSolve(body.human, body.local, body.scratch);
    const SkeletonPose* globalAfter = body.Global();
    for (int32_t bone : {kLeftHand, kRightHand, kLeftFoot, kRightFoot})
    {
        const int32_t n = body.Node(bone);
        EXPECT_TRUE(SameRotation(body.local->m_X[n].q, before->m_X[n].q, 1e-5f)) << BoneName(uint32_t(bone));
        EXPECT_TRUE(SameRotation(globalAfter->m_X[n].q, globalBefore->m_X[n].q, 1e-5f)) << BoneName(uint32_t(bone));
    }
    for (int32_t bone : {kLeftUpperArm, kRightUpperArm, kLeftUpperLeg, kRightUpperLeg})
        EXPECT_NEAR(body.DoF(bone)[0], 0.3f, 2e-3f) << BoneName(uint32_t(bone));
    for (int32_t bone : {kLeftLowerArm, kRightLowerArm, kLeftLowerLeg, kRightLowerLeg})
        EXPECT_GT(std::fabs(body.DoF(bone)[0]), 0.05f) << BoneName(uint32_t(bone));
}

// A non-human roll bone between the upper and lower arm keeps its local rotation; the lower arm
// takes up the twist and keeps its orientation in space.
TEST(TwistSolve, ARollBoneKeepsItsLocalRotation)
{
    HumanoidRigOptions options;
    options.rollBones = true;
    Body body(options);
    const int32_t roll = body.rig.FindNode("LeftArmRoll");
    ASSERT_GE(roll, 0);
    body.local->m_X[roll].q = math::normalize(float4(0.2f, 0.0f, 0.0f, 1.0f));
    body.SetTwist(kLeftUpperArm, 0.6f);
    const float4 rollBefore = body.local->m_X[roll].q;
    const float4 lowerBefore = body.Global()->m_X[body.Node(kLeftLowerArm)].q;
    const float4 lowerLocalBefore = body.local->m_X[body.Node(kLeftLowerArm)].q;
    HumanFixTwist(body.human, body.local, body.scratch, kLeftUpperArm, kLeftLowerArm, math::float1(0.5f));
    EXPECT_TRUE(SameRotation(body.local->m_X[roll].q, rollBefore, 1e-6f));
    EXPECT_NEAR(body.DoF(kLeftUpperArm)[0], 0.3f, 2e-3f);
    EXPECT_TRUE(SameRotation(body.Global()->m_X[body.Node(kLeftLowerArm)].q, lowerBefore, 1e-5f));
    EXPECT_FALSE(SameRotation(body.local->m_X[body.Node(kLeftLowerArm)].q, lowerLocalBefore, 1e-2f));
}
TEST(TwistSolve, AnUpperBoneAtTheSkeletonRootIsSolvedFromTheIdentity)
{
    Body body;
    // A stored human may map a limb's upper bone to the root node, which has no parent.
    body.human->m_HumanBoneIndex[kLeftUpperArm] = 0;
    body.local->m_X[0].q = math::normalize(float4(0.4f, 0.1f, 0.0f, 1.0f));
    const float4 rootBefore = body.local->m_X[0].q;
    const float4 lowerBefore = body.Global()->m_X[body.Node(kLeftLowerArm)].q;
    // A scratch pose of its own heap block, so a write before its first node is caught.
    torvik::memory::TorvikAllocator heap(kMemAnimation);
    SkeletonPose* scratch = torvik::skeleton::CreateSkeletonPose<math::trsX>(body.rig.skeleton, heap);
    HumanFixTwist(body.human, body.local, scratch, kLeftUpperArm, kLeftLowerArm, math::float1(0.5f));
    EXPECT_TRUE(SameRotation(body.Global()->m_X[body.Node(kLeftLowerArm)].q, lowerBefore, 1e-5f));
    EXPECT_FALSE(SameRotation(body.local->m_X[0].q, rootBefore, 1e-2f)) << "half the root's twist moved down";
    torvik::skeleton::DestroySkeletonPose(scratch, heap);
}
} // namespace
} // namespace TwistSolveTests

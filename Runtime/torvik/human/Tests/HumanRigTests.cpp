#include "Runtime/torvik/Testing/HumanoidRig.h"
#include "Runtime/torvik/human/humanbuild.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace HumanRigTests
{
namespace
{
using math::float4;
using namespace torvik::human;
// The engine's physics collider is declared globally in the same build unit.
using torvik::human::Collider;
using torvik_testing::BuildHumanForRig;
using torvik_testing::HumanoidRig;
using torvik_testing::HumanoidRigOptions;

::testing::AssertionResult Near(float4 a, float4 b, float epsilon)
{
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(a[i] - b[i]) <= epsilon))
            return ::testing::AssertionFailure()
                   << "(" << a.x() << ", " << a.y() << ", " << a.z() << ", " << a.w() << ") vs (" << b.x() << ", "
                   << b.y() << ", " << b.z() << ", " << b.w() << ")";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameRotation(float4 a, float4 b, float epsilon)
{
    return Near(a, b, epsilon) ? Near(a, b, epsilon) : Near(a, -b, epsilon);
}

// A human mapped onto the rig but not set up: identity body frame, default axes.
Human* MapOnly(HumanoidRig& rig)
{
    Human* human = CreateHuman(rig.skeleton, nullptr, 0, 0, rig.blob);
    for (int32_t b = 0; b < kLastBone; ++b)
        human->m_HumanBoneIndex[b] = rig.humanNode[b];
    return human;
}

float4 AxisAngle(int axis, float angle)
{
    float v[4] = {0, 0, 0, std::cos(angle / 2)};
    v[axis] = std::sin(angle / 2);
    return float4::load(v);
}

TEST(HumanRig, TheReferencePoseGivesTheBodyFrame)
{
    for (bool optional : {true, false})
    {
        HumanoidRigOptions options;
        options.chest = options.neck = options.shoulders = options.toes = options.fingers = optional;
        HumanoidRig rig(options);
        Human* human = BuildHumanForRig(rig);
        EXPECT_TRUE(ValidateHuman(*human)) << FindHumanFault(*human);
        const math::trsX root = HumanComputeRootXform(human, rig.globalPose);
        EXPECT_TRUE(Near(root.q, float4(0, 0, 0, 1), 1e-6f));
        EXPECT_TRUE(Near(root.t, human->m_RootX.t, 1e-6f));
        EXPECT_EQ(human->m_Scale, human->m_RootX.t.y());
        // The centre of mass of the T-pose sits between the hips and the chest.
        EXPECT_GT(human->m_Scale, 1.0f);
        EXPECT_LT(human->m_Scale, 1.3f);
        // The rig is mirrored, but the left lower arm's centre is taken from the upper arm:
        // (0.7 + 0.45) / 2 - (0.7 + 0.18) / 2 to the right, times its mass share.
        EXPECT_NEAR(root.t.x(), 0.135f * 1.5f / 82.5f, 1e-6f);
        // The local reference pose is the rig's local pose.
        for (int32_t n = 0; n < rig.NodeCount(); ++n)
            EXPECT_TRUE(Near(human->m_SkeletonPose->m_X[n].t, rig.localPose->m_X[n].t, 1e-6f)) << n;
        // The feet carry their heights; toes fold onto the feet when missing.
        EXPECT_NEAR(HumanGetFootHeight(human, true), 0.08f, 1e-6f);
        EXPECT_NEAR(HumanGetFootHeight(human, false), 0.08f, 1e-6f);
        EXPECT_NEAR(human->m_HumanBoneMass[kLeftFoot], (optional ? 0.8f : 1.0f) / 82.5f, 1e-6f);
    }
}

TEST(HumanRig, OrientationFollowsTheLimbPoints)
{
    HumanoidRig rig;
    Human* human = MapOnly(rig);
    EXPECT_TRUE(Near(HumanComputeOrientation(human, rig.globalPose), float4(0, 0, 0, 1), 1e-6f));
    torvik::skeleton::SkeletonPose* turned = torvik::skeleton::CreateSkeletonPose<math::trsX>(rig.skeleton, rig.blob);
    for (int axis = 0; axis < 3; ++axis)
        for (float angle : {0.3f, -1.1f, 2.0f})
        {
            const float4 q = AxisAngle(axis, angle);
            for (int32_t n = 0; n < rig.NodeCount(); ++n)
                turned->m_X[n].t = math::quatMulVec(q, rig.globalPose->m_X[n].t);
            EXPECT_TRUE(SameRotation(HumanComputeOrientation(human, turned), q, 2e-6f)) << axis << " " << angle;
        }
}

TEST(HumanRig, ALeaningBodyStaysNormalisedAndTakesTheBranchOfItsColumns)
{
    // Legs and arms placed so that r and u come out as given, not perpendicular. The expected
    // rotations are the branch rule worked by hand on the unnormalised columns.
    struct Case
    {
        float4 r, u, expected;
    };
    const Case cases[] = {
        {float4(1, 0, 0, 0), float4(0.6f, 0.8f, 0, 0), float4(0, 0, -0.316227766f, 0.948683298f)},
        {float4(-1, 0, 0, 0), float4(0.6f, 0.8f, 0, 0), float4(0.316227766f, 0.948683298f, 0, 0)},
    };
    HumanoidRig rig;
    Human* human = MapOnly(rig);
    for (const Case& c : cases)
    {
        auto at = [&](int32_t bone, float4 p) { rig.globalPose->m_X[rig.humanNode[bone]].t = p; };
        at(kLeftUpperLeg, c.r * math::float1(-0.1f));
        at(kRightUpperLeg, c.r * math::float1(0.1f));
        at(kLeftUpperArm, c.u - c.r * math::float1(0.2f));
        at(kRightUpperArm, c.u + c.r * math::float1(0.2f));
        const float4 q = HumanComputeOrientation(human, rig.globalPose);
        EXPECT_NEAR(float(math::dot(q, q)), 1.0f, 1e-6f);
        EXPECT_TRUE(SameRotation(q, c.expected, 1e-6f));
    }
}

TEST(HumanRig, HintPositions)
{
    HumanoidRig rig;
    Human* human = MapOnly(rig);
    const auto P = [&](int32_t bone) { return rig.globalPose->m_X[rig.humanNode[bone]].t; };
    // Identity rotations and default foot axes at scale 1: straight below the knee.
    EXPECT_TRUE(Near(HumanGetHintPosition(human, rig.globalPose, kLeftFootGoal),
                     P(kLeftLowerLeg) - float4(0, 0.25f, 0, 0), 1e-6f));
    EXPECT_TRUE(Near(HumanGetHintPosition(human, rig.globalPose, kRightHandGoal), P(kRightLowerArm), 0.0f));

    // Set up, the foot's frame turns the offset forward, in front of the knee, by the body scale.
    Human* built = BuildHumanForRig(rig);
    EXPECT_TRUE(Near(HumanGetHintPosition(built, rig.globalPose, kRightFootGoal),
                     P(kRightLowerLeg) + float4(0, 0, 0.25f * built->m_Scale, 0), 1e-5f));
    EXPECT_TRUE(Near(HumanGetHintPosition(built, rig.globalPose, kLeftHandGoal), P(kLeftLowerArm), 0.0f));
    EXPECT_EQ(HumanGetGoalOrientationOffset(kLeftFootGoal)[1], -0.5f);
    EXPECT_EQ(HumanGetGoalOrientationOffset(kRightHandGoal)[3], 0.707107f);
}

TEST(HumanRig, ColliderIndexesSkipUnmappedBones)
{
    HumanoidRigOptions options;
    options.chest = false;
    HumanoidRig rig(options);
    Human* human = BuildHumanForRig(rig);
    int32_t next = 0;
    for (int32_t b = 0; b < kLastBone; ++b)
    {
        if (b == kChest)
        {
            EXPECT_EQ(human->m_ColliderIndex[b], -1);
            continue;
        }
        EXPECT_EQ(human->m_ColliderIndex[b], next++) << BoneName(uint32_t(b));
    }
    const float A = 0.36f, H = 0.2f; // the rig's shoulder and hip widths
    const Collider& hips = human->m_ColliderArray[human->m_ColliderIndex[kHips]];
    const float hipsLength = GetAxes(human, kHips).m_Length;
    EXPECT_EQ(hips.m_Type, 1);
    EXPECT_TRUE(Near(hips.m_X.t, float4(0, 0, 0, 0), 0.0f));
    EXPECT_TRUE(Near(hips.m_X.s, float4(hipsLength, H, 1.5f * H, 1), 1e-6f));
    const Collider& head = human->m_ColliderArray[human->m_ColliderIndex[kHead]];
    EXPECT_EQ(head.m_Type, 2);
    EXPECT_TRUE(Near(head.m_X.t, float4(GetAxes(human, kHead).m_Length / 2, 0.12f * A, 0, 0), 1e-6f));
    EXPECT_TRUE(Near(head.m_X.s, float4(0.6f * A, 0.45f * A, 0.4f * A, 1), 1e-6f));
    EXPECT_EQ(head.m_MinLimitX, -5.0f);
    EXPECT_EQ(head.m_MaxLimitZ, 10.0f);
    const Collider& foot = human->m_ColliderArray[human->m_ColliderIndex[kLeftFoot]];
    EXPECT_NEAR(foot.m_X.t.y(), -0.25f * 0.85f * A, 1e-6f);
    EXPECT_EQ(foot.m_YMotionType, 2);
    const Collider& leftLower = human->m_ColliderArray[human->m_ColliderIndex[kLeftLowerArm]];
    const Collider& rightLower = human->m_ColliderArray[human->m_ColliderIndex[kRightLowerArm]];
    EXPECT_EQ(leftLower.m_MinLimitX, -130.0f);
    EXPECT_EQ(rightLower.m_MaxLimitX, 130.0f);
    EXPECT_EQ(rightLower.m_YMotionType, 1);
    const Collider& eye = human->m_ColliderArray[human->m_ColliderIndex[kLeftEye]];
    EXPECT_EQ(eye.m_Type, 0);
    EXPECT_TRUE(Near(eye.m_X.s, float4(GetAxes(human, kLeftEye).m_Length, 1, 1, 1), 1e-6f));
}

TEST(HumanRig, LowerArmMassCentresDifferBySide)
{
    HumanoidRig rig;
    Human* human = MapOnly(rig);
    const auto P = [&](int32_t bone) { return rig.globalPose->m_X[rig.humanNode[bone]].t; };
    EXPECT_TRUE(Near(HumanComputeBoneMassCenter(human, rig.globalPose, kLeftLowerArm),
                     (P(kLeftUpperArm) + P(kLeftHand)) * math::float1(0.5f), 1e-6f));
    EXPECT_TRUE(Near(HumanComputeBoneMassCenter(human, rig.globalPose, kRightLowerArm),
                     (P(kRightLowerArm) + P(kRightHand)) * math::float1(0.5f), 1e-6f));
    // Without chest the spine's centre leans on the upper arms.
    human->m_HumanBoneIndex[kChest] = -1;
    EXPECT_TRUE(Near(HumanComputeBoneMassCenter(human, rig.globalPose, kSpine),
                     P(kSpine) * math::float1(0.1f) + (P(kLeftUpperArm) + P(kRightUpperArm)) * math::float1(0.45f),
                     1e-6f));
}

TEST(HumanRig, SetupGivesEveryMappedBoneItsRowAndLength)
{
    HumanoidRig rig;
    Human* human = BuildHumanForRig(rig);
    // Upper arm to lower arm: 0.27; hand points back at the lower arm at half length.
    EXPECT_NEAR(GetAxes(human, kLeftUpperArm).m_Length, 0.27f, 1e-6f);
    EXPECT_NEAR(GetAxes(human, kRightHand).m_Length, 0.125f, 1e-6f);
    EXPECT_NEAR(GetAxes(human, kJaw).m_Length, 0.1f, 1e-6f);
    EXPECT_NEAR(GetAxes(human, kHead).m_Length, 0.12f, 1e-6f); // the neck below, factor 1
    EXPECT_NEAR(GetAxes(human, kLeftUpperLeg).m_Limit.m_Min.z(), -90.0f * 0.0174532924f, 1e-7f);
    // Fingers: toward the next phalange, the tip back at 0.75 of the previous one.
    const torvik::skeleton::Skeleton* s = rig.skeleton;
    const int32_t tip = human->m_LeftHand->m_HandBoneIndex[5];
    EXPECT_NEAR(s->m_AxesArray[s->m_Node[tip].m_AxesId].m_Length, 0.75f * 0.03f, 1e-6f);
    const int32_t proximal = human->m_RightHand->m_HandBoneIndex[3];
    EXPECT_NEAR(s->m_AxesArray[s->m_Node[proximal].m_AxesId].m_Length, 0.03f, 1e-6f);
    // An unmapped bone has the default axes.
    human->m_HumanBoneIndex[kChest] = -1;
    EXPECT_EQ(GetAxes(human, kChest).m_Type, 3u);
    EXPECT_EQ(GetAxes(human, kChest).m_Length, 1.0f);
}
} // namespace
} // namespace HumanRigTests

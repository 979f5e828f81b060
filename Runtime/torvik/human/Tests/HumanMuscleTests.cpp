/*
 * Checks the conversion between a skeleton pose and muscle values in both directions, on a rig and
 * human that each test builds for itself. Human2SkeletonPose and Hand2SkeletonPose turn muscles
 * into bone rotations, Skeleton2HumanPose and Skeleton2HandPose read them back, and the tests
 * compare either the rotations or the muscles at the end of the trip. The human's own
 * m_SkeletonPose serves as the unchanged reference, so tests write into copies of it. Poses are
 * filled beforehand with values the result must not have, which makes a skipped write visible.
 */
#include "Runtime/torvik/Testing/HumanoidRig.h"
#include "Runtime/torvik/human/humanbuild.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace HumanMuscleTests
{
namespace
{
using math::float4;
using namespace torvik::human;
namespace hand = torvik::hand;
using torvik::skeleton::SkeletonPose;
using torvik_testing::BuildHumanForRig;
using torvik_testing::HumanoidRig;
using torvik_testing::HumanoidRigOptions;

// The copy is created from rig.blob and the tests don't release it themselves. Writing to a copy
// keeps the human's reference pose intact for later comparisons.
SkeletonPose* CopyOf(HumanoidRig& rig, const SkeletonPose* pose)
{
    SkeletonPose* copy = torvik::skeleton::CreateSkeletonPose<math::trsX>(rig.skeleton, rig.blob);
    torvik::skeleton::SkeletonPoseCopy(pose, copy);
    return copy;
}

// Up to sign; a NaN lane never compares near.
bool SameRotation(float4 a, float4 b, float epsilon)
{
    // The sign is decided for the whole quaternion, not lane by lane: (0, 0, 0, 1) and (0, 0, 0,
    // -1) differ by 2 in the last lane, but their sums are all 0, so opposite holds. An epsilon of
    // 0 asks for equal lanes up to that common sign.
    bool same = true, opposite = true;
    for (int i = 0; i < 4; ++i)
    {
        same = same && std::fabs(a[i] - b[i]) <= epsilon;
        opposite = opposite && std::fabs(a[i] + b[i]) <= epsilon;
    }
    return same || opposite;
}

// A row's pre-rotation moves the zero of the muscles away from the reference pose (knees and
// elbows rest bent, fingers curled), so the reference reads 0 exactly on the bones whose row has
// none, and elsewhere a reading that writes the reference back.
bool IdentityPreRotation(const torvik::skeleton::SetupAxesInfo& row)
{
    // For a unit quaternion, x, y and z at 0 leave w at 1 or -1, both the identity, so w needs no
    // test.
    return row.m_PreQ.x() == 0 && row.m_PreQ.y() == 0 && row.m_PreQ.z() == 0;
}

TEST(HumanMuscles, TheReferencePoseReadsZeroWhereTheRowsHaveNoPreRotation)
{
    HumanoidRig rig;
    Human* human = BuildHumanForRig(rig);
    const SkeletonPose* reference = human->m_SkeletonPose.Get();
    HumanPose pose;
    // A new pose holds 0, which is also the expected reading; starting from 5 makes a muscle that
    // the read skips fail instead of pass.
    for (float& v : pose.m_DoFArray)
        v = 5.0f;
    for (float& v : pose.m_LeftHandPose.m_DoFArray)
        v = 5.0f;
    for (float& v : pose.m_RightHandPose.m_DoFArray)
        v = 5.0f;
    Skeleton2HumanPose(human, reference, &pose);
    for (int32_t m = 0; m < kLastDoF; ++m)
    {
        if (IdentityPreRotation(GetAxeInfo(uint32_t(BoneFromMuscle(m)))))
        {
            EXPECT_NEAR(pose.m_DoFArray[m], 0.0f, 1e-5f) << MuscleName(uint32_t(m));
        }
    }
    // The lower leg rests bent to its limit: 2 atan(0.839) is 80 degrees.
    EXPECT_NEAR(std::fabs(pose.m_DoFArray[MuscleFromBone(kLeftLowerLeg, 2)]), 1.0f, 1e-3f);

    SkeletonPose* written = CopyOf(rig, reference);
    // With the rotations wiped to identity, a match with the reference below can only come from
    // what Human2SkeletonPose wrote, not from the copy.
    for (int32_t n = 0; n < rig.NodeCount(); ++n)
        written->m_X[n].q = float4(0, 0, 0, 1);
    Human2SkeletonPose(human, &pose, written);
    for (int32_t b = 1; b < kLastBone; ++b)
    {
        // The index is used unchecked, so the default rig has to map every bone from 1 on.
        const int32_t node = human->m_HumanBoneIndex[b];
        EXPECT_TRUE(SameRotation(written->m_X[node].q, reference->m_X[node].q, 5e-4f)) << BoneName(uint32_t(b));
    }
    // The thumb's tilted rest reads a twist, which fingers drop; the long fingers come back.
    for (const hand::Hand* h : {human->m_LeftHand.Get(), human->m_RightHand.Get()})
        for (int32_t b = hand::kLastPhalange; b < hand::kLastBone; ++b)
        {
            const int32_t node = h->m_HandBoneIndex[b];
            EXPECT_TRUE(SameRotation(written->m_X[node].q, reference->m_X[node].q, 5e-4f)) << "hand bone " << b;
        }
}

TEST(HumanMuscles, MusclesRoundTripThroughTheSkeleton)
{
    HumanoidRig rig;
    Human* human = BuildHumanForRig(rig);
    SkeletonPose* local = CopyOf(rig, human->m_SkeletonPose.Get());
    const int32_t hips = human->m_HumanBoneIndex[kHips];
    // A turn well away from the identity, so that a write to the hips would show in the exact
    // comparison inside the loop.
    const float4 hipsQ = math::normalize(float4(0.1f, 0.2f, 0.3f, 0.9f));
    std::mt19937 rng(165);
    std::uniform_real_distribution<float> inside(-1.0f, 1.0f);
    float worst = 0;
    for (int run = 0; run < 200; ++run)
    {
        HumanPose in, out;
        for (float& v : in.m_DoFArray)
            v = inside(rng);
        for (float& v : in.m_LeftHandPose.m_DoFArray)
            v = inside(rng);
        for (float& v : in.m_RightHandPose.m_DoFArray)
            v = inside(rng);
        local->m_X[hips].q = hipsQ;
        Human2SkeletonPose(human, &in, local);
        ASSERT_TRUE(SameRotation(local->m_X[hips].q, hipsQ, 0.0f)) << "the hips are never written";
        // Read from the skeleton itself: a twist left in the foot has no muscle to appear in, so
        // the muscle comparison below could not reveal it.
        for (int32_t foot : {kLeftFoot, kRightFoot})
            EXPECT_NEAR(torvik::skeleton::SkeletonGetDoF(rig.skeleton, local, human->m_HumanBoneIndex[foot]).x(), 0.0f,
                        1e-5f)
                << "a foot has no twist muscle";
        Skeleton2HumanPose(human, local, &out);
        for (int32_t m = 0; m < kLastDoF; ++m)
            worst = std::fmax(worst, std::fabs(out.m_DoFArray[m] - in.m_DoFArray[m]));
        for (int32_t m = 0; m < hand::kLastDoF; ++m)
        {
            worst = std::fmax(worst, std::fabs(out.m_LeftHandPose.m_DoFArray[m] - in.m_LeftHandPose.m_DoFArray[m]));
            worst = std::fmax(worst, std::fabs(out.m_RightHandPose.m_DoFArray[m] - in.m_RightHandPose.m_DoFArray[m]));
        }
    }
    EXPECT_LE(worst, 1e-3f);
    RecordProperty("worst", std::to_string(worst));
    std::printf("muscle round trip worst error %g\n", double(worst));
}

TEST(HumanMuscles, UnmappedBonesAreSkipped)
{
    // Without a chest and fingers the remaining bones must still convert, and a value sent to the
    // wrong bone would disturb a neighbour's 0.5.
    HumanoidRigOptions options;
    options.chest = false;
    options.fingers = false;
    HumanoidRig rig(options);
    Human* human = BuildHumanForRig(rig);
    SkeletonPose* local = CopyOf(rig, human->m_SkeletonPose.Get());
    HumanPose pose;
    for (float& v : pose.m_DoFArray)
        v = 0.5f;
    Human2SkeletonPose(human, &pose, local);
    HumanPose out;
    // 7 marks the muscles that the read leaves alone; the others must come back as the 0.5 written
    // above. The hand poses keep the 0 they were constructed with.
    for (float& v : out.m_DoFArray)
        v = 7.0f;
    Skeleton2HumanPose(human, local, &out);
    for (int32_t m = 0; m < kLastDoF; ++m)
    {
        if (BoneFromMuscle(m) == kChest)
            EXPECT_EQ(out.m_DoFArray[m], 7.0f) << "an unmapped bone's muscles stay untouched";
        else
            EXPECT_NEAR(out.m_DoFArray[m], 0.5f, 1e-3f) << MuscleName(uint32_t(m));
    }
    for (float v : out.m_LeftHandPose.m_DoFArray)
        EXPECT_EQ(v, 0.0f) << "no hands, no finger muscles";
}

TEST(HumanMuscles, FingerRotationsRoundTripThroughTheMuscles)
{
    HumanoidRig rig;
    Human* human = BuildHumanForRig(rig);
    const hand::Hand* left = human->m_LeftHand.Get();
    SkeletonPose* posed = CopyOf(rig, human->m_SkeletonPose.Get());
    hand::HandPose in;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> inside(-1.0f, 1.0f);
    for (float& v : in.m_DoFArray)
        v = inside(rng);
    hand::Hand2SkeletonPose(left, rig.skeleton, &in, posed);

    hand::HandPose read;
    // The last argument is added to the readings, as the shifted read further down shows; 0 gives
    // the plain muscle values.
    hand::Skeleton2HandPose(left, rig.skeleton, posed, &read, 0.0f);
    // Starts from the reference rather than from posed, so agreement with posed has to come from
    // the second write.
    SkeletonPose* again = CopyOf(rig, human->m_SkeletonPose.Get());
    hand::Hand2SkeletonPose(left, rig.skeleton, &read, again);
    for (int32_t b = 0; b < hand::kLastBone; ++b)
    {
        // Hand bones are stored three to a finger, so b % 3 is the place within the finger: bone 4
        // is the middle one of the second finger, where the y lane, the spread, must be 0.
        const int32_t node = left->m_HandBoneIndex[b];
        EXPECT_TRUE(SameRotation(again->m_X[node].q, posed->m_X[node].q, 2e-3f)) << "finger bone " << b;
        // A spread turns the proximal phalange only.
        if (b % 3 != 0)
        {
            EXPECT_NEAR(torvik::skeleton::SkeletonGetDoF(rig.skeleton, posed, node).y(), 0.0f, 1e-5f) << b;
        }
    }
    for (int32_t m = 0; m < hand::kLastDoF; ++m)
        EXPECT_NEAR(read.m_DoFArray[m], in.m_DoFArray[m], 1e-3f) << m;

    hand::HandPose shifted;
    hand::Skeleton2HandPose(left, rig.skeleton, posed, &shifted, 0.25f);
    for (int32_t m = 0; m < hand::kLastDoF; ++m)
        EXPECT_NEAR(shifted.m_DoFArray[m], read.m_DoFArray[m] + 0.25f, 1e-6f) << m;
    // The right hand was not touched.
    for (int32_t b = 0; b < hand::kLastBone; ++b)
    {
        // posed began as a copy of the reference and only the left hand was written to it, hence
        // the exact comparison.
        const int32_t node = human->m_RightHand->m_HandBoneIndex[b];
        EXPECT_TRUE(SameRotation(posed->m_X[node].q, human->m_SkeletonPose->m_X[node].q, 0.0f));
    }
}
} // namespace
} // namespace HumanMuscleTests

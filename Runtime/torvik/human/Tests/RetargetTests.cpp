/*
 * Checks that a skeleton pose read into a scale-free human pose can be written back, to the same
 * rig or to one of other proportions, without moving hands, feet, head, root or goals. Character
 * bundles a rig, the human built on it and the pose buffers; RandomPosture fills input, From reads
 * it and To writes outLocal and outGlobal. The buffers are reused from call to call, so the order
 * matters: a result has to be compared or copied before the next call overwrites it. Other tests
 * call the joint fixes and the translation reader directly and compare the pose before and after.
 */
#include "Runtime/Math/Simd/Testing/Float4Assertions.h"
#include "Runtime/torvik/Testing/HumanoidRig.h"
#include "Runtime/torvik/human/humanbuild.h"
#include "Runtime/torvik/human/humanpose.h"
#include "Runtime/torvik/human/retarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

namespace RetargetTests
{
namespace
{
using math::float4;
using math::trsX;
using math_testing::AngleDegrees;
using torvik::skeleton::SkeletonPose;
using torvik_testing::BuildHumanForRig;
using torvik_testing::HumanoidRig;
using torvik_testing::HumanoidRigOptions;
namespace h = torvik::human;

// The twist HumanFixEndDoF measures on a bone, in degrees.
float Twist(const torvik::human::Human* human, const SkeletonPose* local, int32_t bone)
{
    const math::Axes axes = torvik::human::GetAxes(human, bone);
    // A local rotation is built as preQ * r * conj(postQ); this undoes both outer factors and
    // leaves r, the rotation in the joint's own axes.
    const float4 q = math::normalize(math::quatMul(
        math::quatMul(math::quatConj(axes.m_PreQ), local->m_X[human->m_HumanBoneIndex[bone]].q), axes.m_PostQ));
    // The ratio x / w cancels the sign of the quaternion, so q and -q give the same angle. With x
    // / w = 0.36 the result is 2 * atan(0.36), about 39.6 degrees.
    return std::fabs(2.0f * std::atan(q.x() / q.w())) * 57.29578f;
}

float Distance(float4 a, float4 b)
{
    return float(math::length3(a - b));
}

// A rotation of angle radians about a unit axis.
float4 AxisAngle(float x, float y, float z, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return float4(x * s, y * s, z * s, std::cos(angle * 0.5f));
}

// A human over a rig with every pose the retargeting functions take.
struct Character
{
    explicit Character(const HumanoidRigOptions& options = HumanoidRigOptions()) : rig(options)
    {
        // The human has to exist before the first Pose() call, because Pose() copies its reference
        // pose into the new buffer.
        human = BuildHumanForRig(rig);
        input = Pose();
        inputGlobal = Pose();
        globalWork = Pose();
        localWork = Pose();
        scratch = Pose();
        outLocal = Pose();
        outGlobal = Pose();
    }
    SkeletonPose* Pose()
    {
        SkeletonPose* pose = torvik::skeleton::CreateSkeletonPose<math::trsX>(rig.skeleton, rig.blob);
        torvik::skeleton::SkeletonPoseCopy(human->m_SkeletonPose.Get(), pose);
        return pose;
    }
    // Callers use the result as an array index without checking it, so the bone must be mapped on
    // the rig.
    int32_t Node(int32_t bone) const { return human->m_HumanBoneIndex[bone]; }

    // A random posture inside the limits: muscles and fingers in (-0.9, 0.9), the root node
    // moved and turned about y, the hips turned and shifted a little.
    void RandomPosture(std::mt19937& rng)
    {
        // The number and order of draws do not depend on the rig's options. Two characters given
        // generators with the same seed therefore take the same posture, which the doubling test
        // relies on.
        std::uniform_real_distribution<float> muscle(-0.9f, 0.9f), unit(-1.0f, 1.0f);
        h::HumanPose pose;
        for (float& m : pose.m_DoFArray)
            m = muscle(rng);
        for (float& m : pose.m_LeftHandPose.m_DoFArray)
            m = muscle(rng);
        for (float& m : pose.m_RightHandPose.m_DoFArray)
            m = muscle(rng);
        // The hips offset below is added to what the pose already holds, so starting from the
        // reference pose keeps offsets of earlier calls from piling up.
        torvik::skeleton::SkeletonPoseCopy(human->m_SkeletonPose.Get(), input);
        h::Human2SkeletonPose(human, &pose, input);
        const float size = rig.Options().size;
        // The braces matter: a braced list evaluates its calls from left to right, while the order
        // of arguments in parentheses is unspecified and could hand the random numbers to
        // different lanes. The offset grows with the rig's size so that a doubled rig gets the
        // same posture at twice the scale.
        input->m_X[0].t = float4{unit(rng), 0.0f, unit(rng), 0.0f} * math::float1(size);
        input->m_X[0].q = AxisAngle(0.0f, 1.0f, 0.0f, 3.0f * unit(rng));
        trsX& hips = input->m_X[Node(h::kHips)];
        hips.t = hips.t + float4{0.05f * unit(rng), 0.05f * unit(rng), 0.05f * unit(rng), 0.0f} * math::float1(size);
        // With w at 1 before normalising, the largest turn is 2 * atan(0.2 * sqrt(3)), about 38
        // degrees.
        hips.q = math::normalize(float4{0.2f * unit(rng), 0.2f * unit(rng), 0.2f * unit(rng), 1.0f});
    }
    // After this call inputGlobal holds the global pose of input, which the round trip compares
    // with outGlobal. The other three buffers are work space and lose their contents.
    void From(h::HumanPose& out, const float4* bases = nullptr)
    {
        h::RetargetFrom(human, input, &out, inputGlobal, globalWork, localWork, scratch, bases);
    }
    // With muscles null, body supplies the muscles and goals as well as the root.
    void To(const h::HumanPose& body, const h::HumanPose* muscles, h::HumanPose& out,
            const trsX& avatarX = math::trsIdentity())
    {
        h::RetargetTo(human, &body, muscles, avatarX, &out, outLocal, outGlobal);
        // The globals are rebuilt from the finished local pose, so the comparisons see what
        // outLocal really produces and not what the call left in the buffer.
        torvik::skeleton::SkeletonPoseComputeGlobal(rig.skeleton, outLocal, outGlobal);
    }

    HumanoidRig rig;
    h::Human* human;
    SkeletonPose *input, *inputGlobal, *globalWork, *localWork, *scratch, *outLocal, *outGlobal;
};

struct RoundTripCase
{
    const char* name;
    HumanoidRigOptions options;
};

HumanoidRigOptions WithoutShoulders()
{
    HumanoidRigOptions o;
    o.shoulders = false;
    return o;
}
HumanoidRigOptions WithRollBones()
{
    HumanoidRigOptions o;
    o.rollBones = true;
    return o;
}
// This case also drops the shoulders and adds roll bones, so it combines the two variants above
// with missing fingers.
HumanoidRigOptions WithoutFingers()
{
    HumanoidRigOptions o;
    o.fingers = false;
    o.shoulders = false;
    o.rollBones = true;
    return o;
}

// The strongest end-to-end check: reading a pose into muscles and writing it back puts hands,
// feet and head where they were.
TEST(Retarget, RoundTripReproducesHandsFeetAndHead)
{
    const RoundTripCase cases[] = {{"full rig", HumanoidRigOptions()},
                                   {"no shoulders", WithoutShoulders()},
                                   {"roll bones", WithRollBones()},
                                   {"no fingers, no shoulders, roll bones", WithoutFingers()}};
    for (const RoundTripCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Character ch(c.options);
        // Seeding inside the loop gives each rig variant the same 50 postures, so their worst
        // errors can be compared.
        std::mt19937 rng(119);
        float worstT = 0.0f, worstQ = 0.0f;
        for (int i = 0; i < 50; ++i)
        {
            ch.RandomPosture(rng);
            h::HumanPose muscles, out;
            ch.From(muscles);
            ch.To(muscles, nullptr, out);
            for (int32_t bone : {h::kLeftHand, h::kRightHand, h::kLeftFoot, h::kRightFoot, h::kHead})
            {
                const int32_t n = ch.Node(bone);
                worstT = std::max(worstT, Distance(ch.outGlobal->m_X[n].t, ch.inputGlobal->m_X[n].t));
                worstQ = std::max(worstQ, AngleDegrees(ch.outGlobal->m_X[n].q, ch.inputGlobal->m_X[n].q));
            }
        }
        // The position bound is relative to the body scale, which keeps it meaningful for rigs of
        // other sizes. Rotation needs no such factor.
        EXPECT_LE(worstT, 1e-3f * ch.human->m_Scale);
        EXPECT_LE(worstQ, 0.5f);
        std::printf("round trip, %s: worst %g of the scale, %g degrees\n", c.name, worstT / ch.human->m_Scale, worstQ);
    }
}

TEST(Retarget, AcrossCharactersKeepsMusclesRootAndGoals)
{
    Character a, b(torvik_testing::SecondProportions());
    // Accepts a ratio from 1.25 to 1.95. If the two bodies were about the same size, the
    // comparisons below would prove little about retargeting.
    ASSERT_NEAR(b.human->m_Scale / a.human->m_Scale, 2.0f * 0.8f, 0.35f); // shorter legs lower the body
    std::mt19937 rng(1190);
    for (int i = 0; i < 20; ++i)
    {
        a.RandomPosture(rng);
        h::HumanPose fromA, onB;
        a.From(fromA);
        b.To(fromA, nullptr, onB);
        // The muscles must arrive bit for bit, because they are handed through and not recomputed
        // for the new body.
        EXPECT_EQ(0, std::memcmp(fromA.m_DoFArray, onB.m_DoFArray, sizeof fromA.m_DoFArray));
        EXPECT_EQ(0, std::memcmp(fromA.m_LeftHandPose.m_DoFArray, onB.m_LeftHandPose.m_DoFArray,
                                 sizeof fromA.m_LeftHandPose.m_DoFArray));
        // RetargetTo returns root and goals in B's units, while fromA is free of scale. A root
        // height of 1.0 in fromA arrives as k, so dividing by k brings both to the same measure.
        const float k = b.human->m_Scale;
        EXPECT_LE(Distance(onB.m_RootX.t / math::float1(k), fromA.m_RootX.t), 1e-5f);
        EXPECT_LE(AngleDegrees(onB.m_RootX.q, fromA.m_RootX.q), 0.01f);
        for (int32_t g = 0; g < h::kLastGoal; ++g)
        {
            trsX x = onB.m_GoalArray[g].m_X;
            // The height lies along the x axis of the goal's own frame, so it is turned by x.q
            // first. It is also in B's units and must be added before the division by k.
            if (g < h::kLeftHandGoal) // the feet lose B's foot height; give it back to compare
                x.t = x.t + math::quatMulVec(x.q, float4(h::HumanGetFootHeight(b.human, g == 0), 0.0f, 0.0f, 0.0f));
            EXPECT_LE(Distance(x.t / math::float1(k), fromA.m_GoalArray[g].m_X.t), 1e-5f) << g;
            EXPECT_LE(AngleDegrees(x.q, fromA.m_GoalArray[g].m_X.q), 0.01f) << g;
        }
        // The body written to B reads back as the same muscles.
        torvik::skeleton::SkeletonPoseCopy(b.outLocal, b.input);
        // Here the muscles have passed through joint rotations and back, so they are compared with
        // a tolerance and not by bytes.
        h::HumanPose back;
        b.From(back);
        for (int32_t m = 0; m < h::kLastDoF; ++m)
            EXPECT_NEAR(back.m_DoFArray[m], fromA.m_DoFArray[m], 2e-3f) << m;
    }
}

TEST(Retarget, DoublingTheCharacterGivesTheSameHumanPose)
{
    HumanoidRigOptions doubled;
    doubled.size = 2.0f;
    Character a, b(doubled);
    EXPECT_FLOAT_EQ(b.human->m_Scale, 2.0f * a.human->m_Scale);
    // Two generators with one seed are needed; drawing from a shared one would give the characters
    // different postures.
    std::mt19937 rngA(7), rngB(7);
    for (int i = 0; i < 20; ++i)
    {
        a.RandomPosture(rngA);
        b.RandomPosture(rngB); // the same posture, root and hips offsets doubled
        h::HumanPose pa, pb;
        a.From(pa);
        b.From(pb);
        // Both poses were already divided by their own body scale, so they are compared directly,
        // with no factor of 2.
        EXPECT_LE(Distance(pa.m_RootX.t, pb.m_RootX.t), 1e-5f);
        EXPECT_LE(AngleDegrees(pa.m_RootX.q, pb.m_RootX.q), 0.01f);
        for (int32_t g = 0; g < h::kLastGoal; ++g)
        {
            EXPECT_LE(Distance(pa.m_GoalArray[g].m_X.t, pb.m_GoalArray[g].m_X.t), 1e-5f) << g;
            EXPECT_LE(AngleDegrees(pa.m_GoalArray[g].m_X.q, pb.m_GoalArray[g].m_X.q), 0.01f) << g;
        }
        for (int32_t m = 0; m < h::kLastDoF; ++m)
            EXPECT_NEAR(pa.m_DoFArray[m], pb.m_DoFArray[m], 1e-4f) << m;
    }
}

// The side-bend error HumanFixMidDoF measures, in degrees.
float SideBend(const Character& ch, int32_t bone)
{
    const math::Axes axes = h::GetAxes(ch.human, bone);
    const float4 q = math::normalize(
        math::quatMul(math::quatMul(math::quatConj(axes.m_PreQ), ch.input->m_X[ch.Node(bone)].q), axes.m_PostQ));
    // Splits q into a swing followed on the right by a twist about x, and takes the y part of the
    // swing: (ty - tx * tz) / (1 + tx * tx). For tx, ty, tz = 0.1, 0.27, 0.5 this is 0.22 / 1.01,
    // a side bend of about 24.6 degrees; without removing the twist, 0.27 would read as 30.
    const float tx = q.x() / q.w(), ty = q.y() / q.w(), tz = q.z() / q.w();
    return std::fabs(2.0f * std::atan((ty - tx * tz) / (1.0f + tx * tx))) * 57.29578f;
}

// The lower arm's rotation relative to the chain's parent, and the upper arm's direction.
void ChainState(Character& ch, float4& lowerInChain, float4& upperAxis)
{
    // Recomputes inputGlobal from input as a side effect. The end joint test relies on this and
    // reads the hand's global rotation right after calling here.
    torvik::skeleton::SkeletonPoseComputeGlobal(ch.rig.skeleton, ch.input, ch.inputGlobal);
    const int32_t parent = ch.rig.skeleton->m_Node[ch.Node(h::kLeftUpperArm)].m_ParentId;
    const float4 inverse = math::quatConj(ch.inputGlobal->m_X[parent].q);
    lowerInChain = math::normalize(math::quatMul(inverse, ch.inputGlobal->m_X[ch.Node(h::kLeftLowerArm)].q));
    upperAxis = math::normalize(
        math::xyzOf(ch.inputGlobal->m_X[ch.Node(h::kLeftLowerArm)].t - ch.inputGlobal->m_X[ch.Node(h::kLeftUpperArm)].t,
                    float4::zero()));
}

TEST(Retarget, MiddleJointBentOnlyAboutZIsLeftAlone)
{
    Character ch;
    h::HumanPose pose;
    pose.m_DoFArray[39] = 0.6f; // left forearm stretch
    pose.m_DoFArray[36] = 0.3f;
    h::Human2SkeletonPose(ch.human, &pose, ch.input);
    ASSERT_LT(SideBend(ch, h::kLeftLowerArm), 0.1f);
    // outLocal serves as a plain snapshot here, since nothing in this test writes to it through
    // RetargetTo.
    torvik::skeleton::SkeletonPoseCopy(ch.input, ch.outLocal);
    h::HumanFixMidDoF(ch.human, ch.input, ch.scratch, h::kLeftUpperArm, h::kLeftLowerArm, 0.1f, 10);
    // Comparing bytes shows that a joint already within the tolerance is not even renormalised.
    EXPECT_EQ(0, std::memcmp(ch.input->m_X.Get(), ch.outLocal->m_X.Get(), sizeof(trsX) * ch.rig.NodeCount()));
}

TEST(Retarget, SideBentMiddleJointMovesTheBendIntoTheTopBone)
{
    for (bool roll : {false, true})
    {
        SCOPED_TRACE(roll ? "roll bones" : "no roll bones");
        HumanoidRigOptions options;
        options.rollBones = roll;
        Character ch(options);
        const math::Axes axes = h::GetAxes(ch.human, h::kLeftLowerArm);
        // 30 degrees of side bend on a bent elbow.
        ch.input->m_X[ch.Node(h::kLeftLowerArm)].q =
            math::normalize(math::quatMul(math::quatMul(axes.m_PreQ, math::normalize(float4(0.1f, 0.27f, 0.5f, 1.0f))),
                                          math::quatConj(axes.m_PostQ)));
        // Makes sure there is a bend to remove; otherwise the checks below would pass on a fix
        // that did nothing.
        ASSERT_GT(SideBend(ch, h::kLeftLowerArm), 10.0f);
        float4 lowerBefore, upperBefore, lowerAfter, upperAfter;
        ChainState(ch, lowerBefore, upperBefore);
        h::HumanFixMidDoF(ch.human, ch.input, ch.scratch, h::kLeftUpperArm, h::kLeftLowerArm, 0.1f, 10);
        ChainState(ch, lowerAfter, upperAfter);
        EXPECT_LT(SideBend(ch, h::kLeftLowerArm), 0.1f);
        // Keeping the forearm's rotation and the upper arm's direction together keeps the hand in
        // place: the elbow stays where it was and the forearm still points the same way. The bend
        // may only move into the twist of the upper arm.
        EXPECT_LE(AngleDegrees(lowerBefore, lowerAfter), 0.01f);
        EXPECT_LE(Distance(upperBefore, upperAfter), 1e-5f);
    }
}

TEST(Retarget, EndJointFixWithOneIterationDoesOnlyTheSeedStep)
{
    Character ch;
    const int32_t hand = ch.Node(h::kLeftHand), fore = ch.Node(h::kLeftLowerArm);
    const math::Axes axes = h::GetAxes(ch.human, h::kLeftHand);
    // 40 degrees of hand twist with some swing, on a twisted forearm.
    ch.input->m_X[hand].q = math::normalize(math::quatMul(
        math::quatMul(axes.m_PreQ, math::normalize(float4(0.36f, 0.1f, 0.2f, 1.0f))), math::quatConj(axes.m_PostQ)));
    h::HumanPose pose;
    pose.m_DoFArray[40] = 0.3f;
    // The hand was posed by hand above and must keep its twist through this call; the ASSERT on
    // twistBefore confirms that it does.
    h::Human2SkeletonPose(ch.human, &pose, ch.input, h::kLeftLowerArm);
    float4 lowerBefore, upperBefore;
    ChainState(ch, lowerBefore, upperBefore);
    // Copied by value, because the later ChainState calls overwrite inputGlobal.
    const float4 handBefore = ch.inputGlobal->m_X[hand].q;
    // A separate pose keeps the starting state, so the run with five iterations begins from the
    // same place as the run with one.
    SkeletonPose* start = ch.Pose();
    torvik::skeleton::SkeletonPoseCopy(ch.input, start);

    const float twistBefore = Twist(ch.human, ch.input, h::kLeftHand);
    ASSERT_GT(twistBefore, 30.0f);
    h::HumanFixEndDoF(ch.human, ch.input, ch.scratch, h::kLeftLowerArm, h::kLeftHand, 0.1f, 1);
    const float4 oneForearm = ch.input->m_X[fore].q;
    EXPECT_LT(Twist(ch.human, ch.input, h::kLeftHand), 0.5f * twistBefore);
    float4 lowerAfter, upperAfter;
    ChainState(ch, lowerAfter, upperAfter);
    EXPECT_LE(AngleDegrees(ch.inputGlobal->m_X[hand].q, handBefore), 0.01f);
    EXPECT_LE(Distance(upperBefore, upperAfter), 1e-5f);
    // The hand's twist has to go somewhere. The forearm must have turned by more than a degree,
    // while the hand's global rotation stays within 0.01.
    EXPECT_GT(AngleDegrees(oneForearm, start->m_X[fore].q), 1.0f);

    // The full limit ends below the tolerance with the hand in place.
    torvik::skeleton::SkeletonPoseCopy(start, ch.input);
    h::HumanFixEndDoF(ch.human, ch.input, ch.scratch, h::kLeftLowerArm, h::kLeftHand, 0.1f, 5);
    EXPECT_LT(Twist(ch.human, ch.input, h::kLeftHand), 0.1f);
    ChainState(ch, lowerAfter, upperAfter);
    EXPECT_LE(AngleDegrees(ch.inputGlobal->m_X[hand].q, handBefore), 0.01f);

    // A twist below the tolerance leaves the pose as it was, whatever the limit.
    Character still;
    torvik::skeleton::SkeletonPoseCopy(still.input, still.outLocal);
    h::HumanFixEndDoF(still.human, still.input, still.scratch, h::kLeftLowerArm, h::kLeftHand, 0.1f, 1);
    EXPECT_EQ(0, std::memcmp(still.input->m_X.Get(), still.outLocal->m_X.Get(), sizeof(trsX) * still.rig.NodeCount()));
}

TEST(Retarget, MusclePoseGivesMusclesAndGoalsBodyPoseGivesTheRoot)
{
    Character ch;
    std::mt19937 rng(31);
    h::HumanPose body, muscles, out, musclesAlone;
    ch.RandomPosture(rng);
    ch.From(body);
    ch.RandomPosture(rng);
    ch.From(muscles);
    const trsX avatar = {float4(1.0f, 0.0f, -2.0f, 0.0f), AxisAngle(0.0f, 1.0f, 0.0f, 0.7f),
                         float4(1.0f, 1.0f, 1.0f, 1.0f)};
    ch.To(body, &muscles, out, avatar);
    // The two reference runs write to scratch and globalWork so that outLocal still holds the
    // combined result for the last check.
    h::RetargetTo(ch.human, &muscles, nullptr, avatar, &musclesAlone, ch.scratch, ch.globalWork);
    h::HumanPose bodyAlone;
    h::RetargetTo(ch.human, &body, nullptr, avatar, &bodyAlone, ch.scratch, ch.globalWork);
    // Exact equality is expected because the same root is computed from the same input; the second
    // pose must not influence it.
    EXPECT_EQ(0, std::memcmp(&out.m_RootX, &bodyAlone.m_RootX, sizeof(trsX)));
    for (int32_t g = 0; g < h::kLastGoal; ++g)
        EXPECT_EQ(0, std::memcmp(&out.m_GoalArray[g].m_X, &musclesAlone.m_GoalArray[g].m_X, sizeof(trsX))) << g;
    EXPECT_EQ(0, std::memcmp(out.m_DoFArray, muscles.m_DoFArray, sizeof out.m_DoFArray));
    // The hips stay placed by the body pose's muscles: node 0 holds the body's root.
    EXPECT_EQ(0, std::memcmp(&ch.outLocal->m_X[0], &bodyAlone.m_RootX, sizeof(trsX)));
}

TEST(Retarget, TranslationsAreReadAndAppliedBack)
{
    Character ch;
    // The flag is switched on by hand here, and it decides whether From and To handle translations
    // at all.
    ch.human->m_HasTDoF = true;
    // The bases: each bone's default offset in its parent bone's frame.
    h::HumanPose reference;
    torvik::skeleton::SkeletonPoseComputeGlobal(ch.rig.skeleton, ch.human->m_SkeletonPose.Get(), ch.inputGlobal);
    // With null bases the reader returns the plain offset divided by the body scale. Multiplying
    // by m_Scale below turns that back into skeleton units, the form in which the bases are passed
    // in.
    h::RetargetFromTDoF(ch.human, ch.inputGlobal, nullptr, &reference, ch.localWork, ch.globalWork);
    float4 bases[h::kLastTDoF];
    for (int32_t i = 0; i < h::kLastTDoF; ++i)
        bases[i] = reference.m_TDoFArray[i] * math::float1(ch.human->m_Scale);

    std::mt19937 rng(5);
    std::uniform_real_distribution<float> offset(-0.03f, 0.03f);
    ch.RandomPosture(rng);
    for (int32_t i = 0; i < h::kLastTDoF; ++i)
        ch.input->m_X[ch.Node(h::TDoF2Bone[i])].t =
            ch.input->m_X[ch.Node(h::TDoF2Bone[i])].t + float4{offset(rng), offset(rng), offset(rng), 0.0f};
    h::HumanPose read, out;
    ch.From(read, bases);
    float largest = 0.0f;
    for (const float4& t : read.m_TDoFArray)
        largest = std::max(largest, float(math::length3(t)));
    // Shows that the offsets were really read; if they came back as zero, the round trip below
    // would say little about reading.
    EXPECT_GT(largest, 0.005f);
    ch.To(read, nullptr, out);
    for (int32_t i = 0; i < h::kLastTDoF; ++i)
    {
        const int32_t n = ch.Node(h::TDoF2Bone[i]);
        EXPECT_LE(Distance(ch.outLocal->m_X[n].t, ch.input->m_X[n].t), 1e-5f) << i;
    }

    // Without the flag the translations are neither read nor written.
    ch.human->m_HasTDoF = false;
    h::HumanPose untouched;
    // An arbitrary marker value: if From wrote to the array despite the cleared flag, the 9 would
    // be gone.
    untouched.m_TDoFArray[3] = float4(9.0f, 8.0f, 7.0f, 0.0f);
    ch.From(untouched, bases);
    EXPECT_EQ(9.0f, untouched.m_TDoFArray[3].x());
    // The human pose handler passes no bases: they count as zero.
    ch.human->m_HasTDoF = true;
    h::HumanPose zeroBases;
    ch.From(zeroBases);
    // With bases the reader gives (offset - base) / scale, without them offset / scale, so the two
    // results must differ by exactly base / scale up to rounding.
    for (int32_t i = 0; i < h::kLastTDoF; ++i)
        EXPECT_LE(Distance(zeroBases.m_TDoFArray[i] - read.m_TDoFArray[i], bases[i] / math::float1(ch.human->m_Scale)),
                  1e-5f);
}
} // namespace
} // namespace RetargetTests

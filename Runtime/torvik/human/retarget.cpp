/*
 * Converts a skeleton pose into muscles, body root and limb goals, and puts such a pose back on a
 * character. On the way in, the input's global pose stays fixed as the target while work poses are
 * reshaped: bones are aligned parents first, side bends go to the upper bones, limbs are swung
 * towards their ends, and end twists move up last. The root is then measured on the default body
 * under the resulting muscles and attached to the input's hips. The way back inverts that
 * hips-to-root relation, so both directions must agree on axis frames and on m_Scale.
 */
#include "Runtime/torvik/human/retarget.h"

#include "Runtime/torvik/human/humanbuild.h"
#include "Runtime/torvik/human/humanpose.h"

#include <cmath>
#include <initializer_list>

namespace torvik
{
namespace human
{
namespace
{
using math::float1;
using math::float4;
using skeleton::SkeletonPose;

const float kRetargetDegrees = 57.29578f;

// A negative result marks an unmapped bone; test it before indexing a pose unless the bone must be
// mapped.
int32_t BoneNode(const Human* human, int32_t bone)
{
    return human->m_HumanBoneIndex[bone];
}

int32_t ParentNode(const Human* human, int32_t node)
{
    return human->m_Skeleton->m_Node[node].m_ParentId;
}

// The tangents of half the angles of a joint rotation in its axis frame, with the swing tangents
// y' and z' of the twist-then-swing split; w is taken as 1e-6 when it is exactly 0.
struct JointTangents
{
    float tx, ty, tz;
    float sy, sz;
};

// The axis frame rotation is the inverse of JointFromAxisFrame. As swing * twist, the tangents
// obey ty = sy + tx * sz and tz = sz - tx * sy; solving for the swing gives the divisions by 1 +
// tx * tx. For example tx = 1, ty = 0.5, tz = 0.1 give sy = 0.4 / 2 = 0.2 and sz = 0.6 / 2 = 0.3.
JointTangents JointTangentsOf(const math::Axes& axes, float4 localQ)
{
    const float4 q = math::normalize(math::quatMul(math::quatMul(math::quatConj(axes.m_PreQ), localQ), axes.m_PostQ));
    // A half turn has w = 0; the tiny divisor keeps the tangents finite, so x = 1 gives tx = 1e6,
    // just under 180 degrees.
    const float w = q.w() == 0.0f ? 0.000001f : q.w();
    JointTangents t;
    t.tx = q.x() / w;
    t.ty = q.y() / w;
    t.tz = q.z() / w;
    const float d = 1.0f + t.tx * t.tx;
    t.sy = (t.ty - t.tx * t.tz) / d;
    t.sz = (t.tz + t.tx * t.ty) / d;
    return t;
}

// The joint's local rotation back from a rotation in its axis frame.
float4 JointFromAxisFrame(const math::Axes& axes, float4 q)
{
    return math::normalize(math::quatMul(math::quatMul(axes.m_PreQ, math::normalize(q)), math::quatConj(axes.m_PostQ)));
}

// A transform relative to the avatar: t scaled by k, then placed by x.
math::trsX PlaceUnderAvatar(const math::trsX& x, const math::trsX& c, float k)
{
    // k scales the translation but not c.s. Without rotation, k = 0.5, x.s = 2 and x.t = (1, 0, 0)
    // put c.t = (0, 1, 0) at (1, 1, 0).
    return {x.t + math::quatMulVec(x.q, (c.t * float1(k)) * x.s), math::normalize(math::quatMul(x.q, c.q)), x.s * c.s};
}

float GoalFootHeight(const Human* human, int32_t goal)
{
    // Every goal but the left foot gets the right foot's length, so callers test for a foot goal
    // first.
    return GetAxes(human, goal == kLeftFootGoal ? kLeftFoot : kRightFoot).m_Length;
}

// The chain's rotations from upper down to lower relative to upper's parent, in the scratch pose;
// returns the lower bone's.
float4 ChainFromParent(const Human* human, const SkeletonPose* localPose, SkeletonPose* chainScratchPose, int32_t upper,
                       int32_t lower)
{
    const int32_t parent = ParentNode(human, upper);
    // The identity must stay in the scratch pose after this call, because RestoreLowerInChain
    // recomputes the chain from upper and depends on it again. An upper bone without a parent has
    // no such entry to write.
    if (parent >= 0)
        chainScratchPose->m_X[parent].q = math::quatIdentity();
    skeleton::SkeletonPoseComputeGlobalQ(human->m_Skeleton.Get(), localPose, chainScratchPose, lower, upper);
    return chainScratchPose->m_X[lower].q;
}

// After the lower bone's local rotation changed (its chain rotation in the scratch pose already
// recomputed): the upper bone turns so the lower one regains lowerInChain relative to the chain's
// parent, then points as upperBefore did, what differs staying as twist about its axis; the lower
// bone's local rotation takes up the rest.
void RestoreLowerInChain(const skeleton::Skeleton* s, SkeletonPose* localPose, SkeletonPose* chainScratchPose,
                         int32_t upper, int32_t lower, float4 lowerInChain, float4 upperBefore)
{
    // p turns the lower bone's present chain rotation into the wanted one. Put in front of the
    // upper bone's rotation U it carries the lower local L along: p * U * L = lowerInChain.
    const float4 p = math::quatMul(lowerInChain, math::quatConj(chainScratchPose->m_X[lower].q));
    localPose->m_X[upper].q = math::normalize(math::quatMul(p, localPose->m_X[upper].q));
    // Restoring the upper bone's direction disturbs the lower bone again, so the chain is
    // recomputed before the wanted rotation is written over it and converted to a local one.
    skeleton::SkeletonAlign(s, upperBefore, localPose->m_X[upper].q, upper);
    skeleton::SkeletonPoseComputeGlobalQ(s, localPose, chainScratchPose, lower, upper);
    chainScratchPose->m_X[lower].q = lowerInChain;
    skeleton::SkeletonPoseComputeLocalQ(s, chainScratchPose, localPose, lower, lower);
}
} // namespace

// The round trip through scratchPose comes first, so the direction is corrected on a rotation the
// muscles gave. Global rotations are rebuilt from topBone down, so the node above it must already
// be current in globalPose.
void HumanAlignSkeletonPose(const Human* human, const SkeletonPose* referenceGlobalPose, HumanPose* scratchPose,
                            SkeletonPose* globalPose, SkeletonPose* localPose, int32_t bone, int32_t topBone)
{
    const skeleton::Skeleton* s = human->m_Skeleton.Get();
    const int32_t n = BoneNode(human, bone), top = BoneNode(human, topBone);
    Skeleton2HumanPose(human, localPose, scratchPose, bone);
    Human2SkeletonPose(human, scratchPose, localPose, bone);
    skeleton::SkeletonPoseComputeGlobalQ(s, localPose, globalPose, n, top);
    skeleton::SkeletonAlign(s, referenceGlobalPose, globalPose, n);
    skeleton::SkeletonPoseComputeLocalQ(s, globalPose, localPose, n, top);
}

void Human2LimbAlign(const Human* human, const SkeletonPose* referenceGlobalPose, SkeletonPose* globalPose,
                     SkeletonPose* localPose, int32_t endBone, int32_t topBone)
{
    const skeleton::Skeleton* s = human->m_Skeleton.Get();
    const int32_t ne = BoneNode(human, endBone), nu = BoneNode(human, topBone);
    // Both vectors start at the top joint's present position. The limb keeps its length, so its
    // end gets the right direction but not necessarily the right distance.
    const float4 a = math::xyzOf(referenceGlobalPose->m_X[ne].t - globalPose->m_X[nu].t, float4::zero());
    const float4 b = math::xyzOf(globalPose->m_X[ne].t - globalPose->m_X[nu].t, float4::zero());
    const float m2 = float(math::dot3(a, a)) * float(math::dot3(b, b));
    const float m = m2 == 0.0f ? 0.0f : std::sqrt(m2);
    // Unnormalized, this is the shortest rotation from b to a. For b = (1, 0, 0) and a = (0, 1, 0)
    // it is (0, 0, 1, 1), a quarter turn about z.
    const float4 arc = math::xyzOf(math::cross(b, a), math::dot3(a, b) + float1(m));
    // A zero vector (or ends exactly apart) leaves no defined arc: no correction.
    if (!(float(math::dot(arc, arc)) > 1e-30f))
        return;
    globalPose->m_X[nu].q = math::normalize(math::quatMul(math::normalize(arc), globalPose->m_X[nu].q));
    skeleton::SkeletonPoseComputeLocal(s, globalPose, localPose, nu, nu);
    skeleton::SkeletonPoseComputeGlobal(s, localPose, globalPose, ne, nu);
}

void HumanFixMidDoF(const Human* human, SkeletonPose* localPose, SkeletonPose* chainScratchPose, int32_t topBone,
                    int32_t middleBone, float toleranceDegrees, int32_t iterationLimit)
{
    const skeleton::Skeleton* s = human->m_Skeleton.Get();
    const int32_t nu = BoneNode(human, topBone), nm = BoneNode(human, middleBone);
    const math::Axes axes = GetAxes(human, middleBone);
    // g0 and u0 are taken before the loop changes either bone, and every pass restores towards
    // them, so errors do not add up over the passes.
    const float4 g0 = ChainFromParent(human, localPose, chainScratchPose, nu, nm);
    const float4 u0 = localPose->m_X[nu].q;
    float previous = 360.0f;
    for (int32_t k = 0; k < iterationLimit; ++k)
    {
        const JointTangents t = JointTangentsOf(axes, localPose->m_X[nm].q);
        const float error = std::fabs(2.0f * std::atan(t.sy)) * kRetargetDegrees;
        if (error < toleranceDegrees)
            break;
        // A growing error ends the loop only when already close: with a tolerance of 0.1, errors
        // of 1 degree or more may still rise.
        if (error < 10.0f * toleranceDegrees && error > previous)
            break;
        // Rebuilds the joint with sy = 0, where ty = tx * sz and tz = sz. Restoring the chain can
        // bring back some side bend, which the next pass measures.
        localPose->m_X[nm].q = JointFromAxisFrame(axes, float4(t.tx, t.tx * t.sz, t.sz, 1.0f));
        skeleton::SkeletonPoseComputeGlobalQ(s, localPose, chainScratchPose, nm, nm);
        RestoreLowerInChain(s, localPose, chainScratchPose, nu, nm, g0, u0);
        previous = error;
    }
}

void HumanFixEndDoF(const Human* human, SkeletonPose* localPose, SkeletonPose* chainScratchPose, int32_t middleBone,
                    int32_t endBone, float toleranceDegrees, int32_t iterationLimit)
{
    const skeleton::Skeleton* s = human->m_Skeleton.Get();
    const int32_t nm = BoneNode(human, middleBone), ne = BoneNode(human, endBone);
    const math::Axes middleAxes = GetAxes(human, middleBone);
    const math::Axes axes = GetAxes(human, endBone);
    const float4 g0 = ChainFromParent(human, localPose, chainScratchPose, nm, ne);
    const float4 m0 = localPose->m_X[nm].q;
    // Both bones at zero muscle angles: every axes type maps those to the identity in axis space.
    const float4 zm = math::normalize(math::quatMul(middleAxes.m_PreQ, math::quatConj(middleAxes.m_PostQ)));
    const float4 ze = math::normalize(math::quatMul(axes.m_PreQ, math::quatConj(axes.m_PostQ)));
    float previous = 360.0f;
    for (int32_t i = 0; i < iterationLimit; ++i)
    {
        const JointTangents t = JointTangentsOf(axes, localPose->m_X[ne].q);
        const float error = std::fabs(2.0f * std::atan(t.tx)) * kRetargetDegrees;
        if (error < toleranceDegrees)
            break;
        // The first pass replaces both rotations outright, so the error following it may be larger
        // without meaning divergence; comparison starts at i = 2.
        if (i >= 2 && error > previous)
            break;
        // Starting from zero muscles drops the old split of twist between the joints. The
        // restoring step then derives both rotations afresh from g0 and the direction of m0.
        if (i == 0)
        {
            localPose->m_X[nm].q = zm;
            localPose->m_X[ne].q = ze;
            skeleton::SkeletonPoseComputeGlobalQ(s, localPose, chainScratchPose, ne, nm);
        }
        else
        {
            // Keeps the swing and drops the twist tx, which the middle bone then takes up about
            // its own axis.
            localPose->m_X[ne].q = JointFromAxisFrame(axes, float4(0.0f, t.sy, t.sz, 1.0f));
            skeleton::SkeletonPoseComputeGlobalQ(s, localPose, chainScratchPose, ne, ne);
        }
        RestoreLowerInChain(s, localPose, chainScratchPose, nm, ne, g0, m0);
        previous = error;
    }
}

void RetargetFromTDoF(const Human* human, const SkeletonPose* inputGlobalPose, const float4* bases, HumanPose* out,
                      SkeletonPose* localWorkPose, SkeletonPose* globalWorkPose)
{
    const skeleton::Skeleton* s = human->m_Skeleton.Get();
    for (int32_t i = 0; i < kLastTDoF; ++i)
    {
        out->m_TDoFArray[i] = float4::zero();
        const int32_t nb = BoneNode(human, TDoF2Bone[i]), np = BoneNode(human, TDoF2BoneParent[i]);
        if (nb < 0 || np < 0)
            continue;
        // The bone sits where it sits in the input, its chain expressed again as local transforms.
        skeleton::SkeletonPoseComputeGlobal(s, localWorkPose, globalWorkPose, nb, -1);
        globalWorkPose->m_X[nb] = inputGlobalPose->m_X[nb];
        skeleton::SkeletonPoseComputeLocal(s, globalWorkPose, localWorkPose, nb, -1);
        const math::trsX& parent = globalWorkPose->m_X[np];
        const float4 frame = math::normalize(math::quatMul(parent.q, GetAxes(human, TDoF2BoneParent[i]).m_PostQ));
        // The offset is measured in the parent's axis frame, and parent.s and m_Scale must not be
        // zero. An offset of 0.3 with base 0.1, parent scale 1 and m_Scale 0.5 gives 0.4.
        const float4 v = math::quatMulVec(math::quatConj(frame), globalWorkPose->m_X[nb].t - parent.t) / parent.s;
        const float4 base = bases == nullptr ? float4::zero() : bases[i];
        out->m_TDoFArray[i] = (v - base) / float1(human->m_Scale);
    }
}

void RetargetToTDoF(const Human* human, const HumanPose* pose, SkeletonPose* localPose, SkeletonPose* globalPose)
{
    const skeleton::Skeleton* s = human->m_Skeleton.Get();
    for (int32_t i = 0; i < kLastTDoF; ++i)
    {
        const int32_t nb = BoneNode(human, TDoF2Bone[i]), np = BoneNode(human, TDoF2BoneParent[i]);
        if (nb < 0 || np < 0)
            continue;
        const int32_t above = ParentNode(human, np);
        // Only the bone's place relative to its parent bone matters here, so the chain starts from
        // an identity. Afterwards globalPose no longer holds one consistent global pose.
        if (above >= 0)
            globalPose->m_X[above] = math::trsIdentity();
        globalPose->m_X[np] = localPose->m_X[np];
        skeleton::SkeletonPoseComputeGlobal(s, localPose, globalPose, nb, np);
        const math::trsX& parent = globalPose->m_X[np];
        const float4 frame = math::normalize(math::quatMul(parent.q, GetAxes(human, TDoF2BoneParent[i]).m_PostQ));
        // Reverses the scaling of RetargetFromTDoF: 0.4 with m_Scale 0.5 and parent scale 1 moves
        // the bone by 0.2 from where localPose has it.
        globalPose->m_X[nb].t =
            globalPose->m_X[nb].t + math::quatMulVec(frame, (pose->m_TDoFArray[i] * float1(human->m_Scale)) * parent.s);
        skeleton::SkeletonPoseComputeLocal(s, globalPose, localPose, nb, nb);
    }
}

void RetargetFrom(const Human* human, const SkeletonPose* localPose, HumanPose* out, SkeletonPose* inputGlobalPose,
                  SkeletonPose* globalWorkPose, SkeletonPose* localWorkPose, SkeletonPose* chainScratchPose,
                  const float4* bases)
{
    const skeleton::Skeleton* s = human->m_Skeleton.Get();
    const SkeletonPose* reference = human->m_SkeletonPose.Get();
    skeleton::SkeletonPoseComputeGlobal(s, localPose, inputGlobalPose);
    skeleton::SkeletonPoseCopy(inputGlobalPose, globalWorkPose);
    skeleton::SkeletonPoseCopy(localPose, localWorkPose);

    // Nodes that are no human bone take their default rotation relative to their parent.
    for (uint32_t j = 1; j < s->m_Count; ++j)
    {
        const int32_t p = s->m_Node[j].m_ParentId;
        if (s->m_Node[j].m_AxesId == -1 && p >= 0)
            globalWorkPose->m_X[j].q = math::quatMul(globalWorkPose->m_X[p].q, reference->m_X[j].q);
    }
    skeleton::SkeletonPoseComputeLocalQ(s, globalWorkPose, localWorkPose);

    const int32_t hips = BoneNode(human, kHips);
    if (human->m_HasTDoF)
    {
        // With node 0 at identity, hips directly below it can take their global transform as their
        // local one.
        localWorkPose->m_X[0] = math::trsIdentity();
        localWorkPose->m_X[hips] = inputGlobalPose->m_X[hips];
        RetargetFromTDoF(human, inputGlobalPose, bases, out, localWorkPose, globalWorkPose);
    }

    // Shoulders and upper limbs point as in the input.
    const bool leftShoulder = BoneNode(human, kLeftShoulder) >= 0, rightShoulder = BoneNode(human, kRightShoulder) >= 0;
    const auto align = [&](int32_t bone, int32_t top)
    { HumanAlignSkeletonPose(human, inputGlobalPose, out, globalWorkPose, localWorkPose, bone, top); };
    if (leftShoulder)
        align(kLeftShoulder, kLeftShoulder);
    if (rightShoulder)
        align(kRightShoulder, kRightShoulder);
    // Without a shoulder the chain starts at the upper arm itself, since an unmapped topBone would
    // give a negative node index.
    align(kLeftUpperArm, leftShoulder ? kLeftShoulder : kLeftUpperArm);
    align(kRightUpperArm, rightShoulder ? kRightShoulder : kRightUpperArm);
    align(kLeftUpperLeg, kLeftUpperLeg);
    align(kRightUpperLeg, kRightUpperLeg);
    align(kLeftLowerArm, kLeftUpperArm);
    align(kRightLowerArm, kRightUpperArm);
    align(kLeftLowerLeg, kLeftUpperLeg);
    align(kRightLowerLeg, kRightUpperLeg);

    static constexpr int32_t kChains[4][3] = {{kLeftUpperArm, kLeftLowerArm, kLeftHand},
                                              {kRightUpperArm, kRightLowerArm, kRightHand},
                                              {kLeftUpperLeg, kLeftLowerLeg, kLeftFoot},
                                              {kRightUpperLeg, kRightLowerLeg, kRightFoot}};
    for (const auto& chain : kChains)
        HumanFixMidDoF(human, localWorkPose, chainScratchPose, chain[0], chain[1], 0.1f, 10);

    // This round trip can shift the limbs away from the input, so the global pose is rebuilt for
    // the swing below, which compares positions.
    Skeleton2HumanPose(human, localWorkPose, out);
    Human2SkeletonPose(human, out, localWorkPose);
    skeleton::SkeletonPoseComputeGlobal(s, localWorkPose, globalWorkPose);

    static constexpr int32_t kLimbs[4][2] = {{kLeftFoot, kLeftUpperLeg},
                                             {kRightFoot, kRightUpperLeg},
                                             {kLeftHand, kLeftUpperArm},
                                             {kRightHand, kRightUpperArm}};
    for (const auto& limb : kLimbs)
        Human2LimbAlign(human, inputGlobalPose, globalWorkPose, localWorkPose, limb[0], limb[1]);

    // Hands, feet and head take exactly the input's orientation.
    for (int32_t bone : {kLeftHand, kRightHand, kLeftFoot, kRightFoot, kHead})
    {
        const int32_t n = BoneNode(human, bone);
        globalWorkPose->m_X[n].q = inputGlobalPose->m_X[n].q;
        skeleton::SkeletonPoseComputeLocalQ(s, globalWorkPose, localWorkPose, n, n);
    }
    // The end bones keep their orientation, as each call restores it. Only local rotations change,
    // so globalWorkPose is out of date until it is rebuilt below.
    for (const auto& chain : kChains)
        HumanFixEndDoF(human, localWorkPose, chainScratchPose, chain[1], chain[2], 0.1f, 5);

    // The muscles on the default body give the root.
    Skeleton2HumanPose(human, localWorkPose, out);
    // The default pose goes in first so that the root is measured on default bone translations and
    // scales instead of the input's.
    skeleton::SkeletonPoseCopy(reference, localWorkPose);
    Human2SkeletonPose(human, out, localWorkPose);
    skeleton::SkeletonPoseComputeGlobal(s, localWorkPose, globalWorkPose);

    const math::trsX r = HumanComputeRootXform(human, globalWorkPose);
    const math::trsX& h = globalWorkPose->m_X[hips];
    const float4 hq = math::quatConj(h.q);
    // Root relative to hips, to be carried over to the input. Unrotated and unscaled, default hips
    // at height 1 and a root at 1.1 give 0.1, so input hips at 0.8 put the root at 0.9.
    const float4 rt = math::quatMulVec(hq, r.t - h.t) / h.s;
    const float4 rq = math::normalize(math::quatMul(hq, r.q));
    const math::trsX& inputHips = inputGlobalPose->m_X[hips];
    math::trsX root;
    root.t = inputHips.t + math::quatMulVec(inputHips.q, rt * inputHips.s);
    root.q = math::normalize(math::quatMul(inputHips.q, rq));
    root.s = float4(1.0f, 1.0f, 1.0f, 1.0f);

    const float1 scale(human->m_Scale);
    const float4 rootInverse = math::quatConj(root.q);
    for (int32_t g = 0; g < kLastGoal; ++g)
    {
        const int32_t bone = s_HumanGoalInfo[g][0];
        const math::trsX& n = inputGlobalPose->m_X[BoneNode(human, bone)];
        const float4 q = math::normalize(math::quatMul(n.q, GetAxes(human, bone).m_PostQ));
        float4 t = n.t;
        // Foot goals lie one axis length along the foot frame's x; RetargetTo takes the same
        // offset off again.
        if (g == kLeftFootGoal || g == kRightFootGoal)
            t = t + math::quatMulVec(q, float4(GoalFootHeight(human, g), 0.0f, 0.0f, 0.0f));
        math::trsX& goal = out->m_GoalArray[g].m_X;
        goal.t = math::quatMulVec(rootInverse, t - root.t) / scale;
        goal.q = math::normalize(math::quatMul(rootInverse, q));
        goal.s = float4(1.0f, 1.0f, 1.0f, 1.0f);
    }
    // Divided only after the loop, because the goals subtract the unscaled root position.
    root.t = root.t / scale;
    out->m_RootX = root;
}

void RetargetTo(const Human* human, const HumanPose* bodyPose, const HumanPose* musclePose, const math::trsX& avatarX,
                HumanPose* out, SkeletonPose* localPose, SkeletonPose* globalPose)
{
    const skeleton::Skeleton* s = human->m_Skeleton.Get();
    const float k = human->m_Scale;
    HumanPoseCopy(*out, *bodyPose, false);
    out->m_RootX = PlaceUnderAvatar(avatarX, bodyPose->m_RootX, k);
    const HumanPose* goals = musclePose != nullptr ? musclePose : bodyPose;
    for (int32_t g = 0; g < kLastGoal; ++g)
    {
        math::trsX x = PlaceUnderAvatar(avatarX, goals->m_GoalArray[g].m_X, k);
        // The offset grows with the avatar: a foot length of 0.1 under a scale of 2 takes off 0.2.
        if (g == kLeftFootGoal || g == kRightFootGoal)
            x.t = x.t - math::quatMulVec(x.q, float4(GoalFootHeight(human, g) * x.s.x(), 0.0f, 0.0f, 0.0f));
        out->m_GoalArray[g].m_X = x;
    }

    skeleton::SkeletonPoseCopy(human->m_SkeletonPose.Get(), localPose);
    HumanPoseAdjustForMissingBones(human, out);
    Human2SkeletonPose(human, out, localPose);
    skeleton::SkeletonPoseComputeGlobal(s, localPose, globalPose);
    const math::trsX r = HumanComputeRootXform(human, globalPose);
    const int32_t hips = BoneNode(human, kHips);
    const math::trsX& h = globalPose->m_X[hips];
    const float4 rq = math::quatConj(r.q);
    // Hips relative to the root, the inverse of the relation in RetargetFrom: hips at height 1 and
    // a root at 1.1 give -0.1. Node 0 receives the root at the end, which completes the chain.
    localPose->m_X[hips] = {math::quatMulVec(rq, h.t - r.t), math::normalize(math::quatMul(rq, h.q)), h.s};

    if (musclePose != nullptr)
    {
        // The muscles are swapped only now, because the hips' offset from the root has to come
        // from bodyPose.
        HumanPoseCopy(*out, *musclePose, true);
        HumanPoseAdjustForMissingBones(human, out);
        Human2SkeletonPose(human, out, localPose);
    }
    // Needs the final muscle rotations, since the offsets are applied along the parent bones'
    // frames.
    if (human->m_HasTDoF)
        RetargetToTDoF(human, out, localPose, globalPose);
    localPose->m_X[0] = out->m_RootX;
}
} // namespace human
} // namespace torvik

#include "Runtime/torvik/human/twistsolve.h"

#include "Runtime/torvik/human/humanbuild.h"

namespace torvik
{
namespace human
{
void HumanFixTwist(const Human* human, skeleton::SkeletonPose* localPose, skeleton::SkeletonPose* scratchPose,
                   int32_t upperBone, int32_t lowerBone, const math::float1& weight)
{
    const skeleton::Skeleton* bones = human->m_Skeleton.Get();
    const int32_t upper = human->m_HumanBoneIndex[upperBone];
    const int32_t lower = human->m_HumanBoneIndex[lowerBone];
    const int32_t parent = bones->m_Node[upper].m_ParentId;

    // The chain's rotations relative to the upper bone's parent; an upper bone at the skeleton's
    // root has none, and its chain starts from the identity without writing before the pose.
    if (parent >= 0)
        scratchPose->m_X[parent].q = math::quatIdentity();
    skeleton::SkeletonPoseComputeGlobalQ(bones, localPose, scratchPose, lower, upper);
    const math::float4 upperBefore = localPose->m_X[upper].q;
    const math::float4 lowerInChain = scratchPose->m_X[lower].q;

    const math::float4 dof = skeleton::SkeletonGetDoF(bones, localPose, upper);
    skeleton::SkeletonSetDoF(bones, localPose, math::float4(dof.x() * float(weight), dof[1], dof[2], dof[3]), upper);
    math::float4& upperAfter = localPose->m_X[upper].q;
    upperAfter = math::normalize(upperAfter);
    skeleton::SkeletonAlign(bones, upperBefore, upperAfter, upper);

    // The lower bone keeps its orientation; its local rotation takes up what the upper gave away.
    skeleton::SkeletonPoseComputeGlobalQ(bones, localPose, scratchPose, lower, upper);
    scratchPose->m_X[lower].q = lowerInChain;
    skeleton::SkeletonPoseComputeLocalQ(bones, scratchPose, localPose, lower, upper);
}

void TwistSolve(const Human* human, skeleton::SkeletonPose* localPose, skeleton::SkeletonPose* scratchPose)
{
    struct Move
    {
        int32_t upper, lower;
        float Human::*share;
    };
    // The lower joint of a limb first, so what the upper bone passes down stays in the middle bone.
    static constexpr Move kMoves[] = {
        {kLeftLowerArm, kLeftHand, &Human::m_ForeArmTwist},   {kLeftUpperArm, kLeftLowerArm, &Human::m_ArmTwist},
        {kRightLowerArm, kRightHand, &Human::m_ForeArmTwist}, {kRightUpperArm, kRightLowerArm, &Human::m_ArmTwist},
        {kLeftLowerLeg, kLeftFoot, &Human::m_LegTwist},       {kLeftUpperLeg, kLeftLowerLeg, &Human::m_UpperLegTwist},
        {kRightLowerLeg, kRightFoot, &Human::m_LegTwist},     {kRightUpperLeg, kRightLowerLeg, &Human::m_UpperLegTwist},
    };
    for (const Move& move : kMoves)
        HumanFixTwist(human, localPose, scratchPose, move.upper, move.lower, math::float1(human->*move.share));
}
} // namespace human
} // namespace torvik

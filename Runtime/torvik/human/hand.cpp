/*
 * Translates between finger bones and finger muscles, and moves values between a HandPose and a
 * skeleton pose. A Hand starts with every bone unmapped; once its node indexes are filled,
 * HandSetupAxes gives those nodes the axes that Hand2SkeletonPose and Skeleton2HandPose convert
 * through. All three walk the same finger-by-phalange grid and skip negative nodes, so a partly
 * mapped hand is accepted.
 */
#include "Runtime/torvik/human/hand.h"

#include <new>

namespace torvik
{
namespace hand
{
const char* FingerName(uint32_t finger)
{
    return kFingerNames[finger];
}

const char* PhalangeName(uint32_t phalange)
{
    return kPhalangeNames[phalange];
}

const char* FingerDoFName(uint32_t fingerDoF)
{
    return kFingerDoFNames[fingerDoF];
}

// Looks up the phalange's finger muscle and adds the finger's base. Bone 4 about z is finger 1,
// phalange 1, so the muscle is 1 * 4 + 2 = 6, and BoneFromMuscle(6) leads back to bone 4.
int32_t MuscleFromBone(int32_t bone, int32_t axis)
{
    if (bone < 0 || bone >= kLastBone || axis < 0 || axis > 2)
        return -1;
    const int32_t dof = Phalange2DoF[bone % kLastPhalange][axis];
    return dof < 0 ? -1 : (bone / kLastPhalange) * kLastFingerDoF + dof;
}

int32_t BoneFromMuscle(int32_t muscle)
{
    if (muscle < 0 || muscle >= kLastDoF)
        return -1;
    return (muscle / kLastFingerDoF) * kLastPhalange + FingerDoF2Phalange[muscle % kLastFingerDoF];
}

const skeleton::SetupAxesInfo& GetAxeInfo(uint32_t bone)
{
    struct Table
    {
        Table()
        {
            for (int32_t b = 0; b < kLastBone; ++b)
                rows[b] = human::MakeSetupAxesInfo(kHandAxesRows[b]);
        }
        skeleton::SetupAxesInfo rows[kLastBone];
    };
    // Built on the first call and shared by later ones, so the returned reference stays valid
    // until program exit.
    static const Table s_Table;
    return s_Table.rows[bone];
}

Hand::Hand()
{
    for (int32_t& index : m_HandBoneIndex)
        index = -1;
}

HandPose::HandPose()
    : m_GrabX(math::trsIdentity()), m_DoFArray(), m_Override(0.0f), m_CloseOpen(0.0f), m_InOut(0.0f), m_Grab(0.0f)
{
}

Hand* CreateHand(memory::Allocator& allocator)
{
    return new (allocator.Allocate(sizeof(Hand), alignof(Hand))) Hand();
}

void DestroyHand(Hand* hand, memory::Allocator& allocator)
{
    if (hand)
        allocator.Deallocate(hand);
}

void HandSetupAxes(const Hand* hand, const skeleton::SkeletonPose* globalPose, skeleton::Skeleton* skeleton, bool left)
{
    for (int32_t f = 0; f < kLastFinger; ++f)
    {
        const int32_t* bones = hand->m_HandBoneIndex + f * kLastPhalange;
        for (int32_t p = 0; p < kLastPhalange; ++p)
        {
            const int32_t node = bones[p];
            if (node < 0)
                continue;
            // The bone points at the next phalange, or away from the previous one for the tip.
            int32_t axisNode = -1;
            float length = 1.0f;
            // An intermediate bone without a mapped distal one also falls back on its proximal
            // bone. A bone with neither neighbour mapped keeps axis node -1 and length 1.
            if (p < kLastPhalange - 1 && bones[p + 1] >= 0)
                axisNode = bones[p + 1];
            else if (p > 0 && bones[p - 1] >= 0)
            {
                axisNode = bones[p - 1];
                length = -0.75f;
            }
            skeleton::SetupAxes(skeleton, globalPose, GetAxeInfo(uint32_t(f * kLastPhalange + p)), node, axisNode, left,
                                length);
        }
    }
}

void Hand2SkeletonPose(const Hand* hand, const skeleton::Skeleton* skeleton, const HandPose* pose,
                       skeleton::SkeletonPose* localPose)
{
    for (int32_t f = 0; f < kLastFinger; ++f)
        for (int32_t p = 0; p < kLastPhalange; ++p)
        {
            const int32_t node = hand->m_HandBoneIndex[f * kLastPhalange + p];
            if (node < 0)
                continue;
            const float* dof = pose->m_DoFArray + f * kLastFingerDoF;
            // Only the proximal row has a spread muscle; the other rows hold -1 there, which would
            // index before the finger's own muscles.
            const float spread = p == 0 ? dof[Phalange2DoF[0][1]] : 0.0f;
            skeleton::SkeletonSetDoF(skeleton, localPose, math::float4(0.0f, spread, dof[Phalange2DoF[p][2]], 0.0f),
                                     node);
        }
}

void Skeleton2HandPose(const Hand* hand, const skeleton::Skeleton* skeleton, const skeleton::SkeletonPose* localPose,
                       HandPose* pose, float offset)
{
    for (int32_t f = 0; f < kLastFinger; ++f)
        for (int32_t p = 0; p < kLastPhalange; ++p)
        {
            const int32_t node = hand->m_HandBoneIndex[f * kLastPhalange + p];
            // The muscles of an unmapped phalange keep what the pose held before, so the caller
            // needs to start from an initialised HandPose.
            if (node < 0)
                continue;
            const math::float4 v = skeleton::SkeletonGetDoF(skeleton, localPose, node);
            float* dof = pose->m_DoFArray + f * kLastFingerDoF;
            if (p == 0)
                dof[Phalange2DoF[0][1]] = v.y() + offset;
            dof[Phalange2DoF[p][2]] = v.z() + offset;
        }
}
} // namespace hand
} // namespace torvik

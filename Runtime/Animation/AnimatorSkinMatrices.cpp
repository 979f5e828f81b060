// The skeleton side of skinned meshes whose animator's transform hierarchy was optimised away:
// bone indices by path hash, and skin matrices from the animator's global-space pose.
#include "Runtime/Animation/AnimatorSkinMatrices.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/TorvikAnimation.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/torvik/animation/avatar.h"
#include "Runtime/torvik/skeleton/skeleton.h"

namespace animatorskin
{
// Maps the bones a skinned renderer names by path hash to node indices in the avatar's skeleton,
// and later combines such indices with the animator's global pose into matrices. All entry points
// take a plain Object and narrow it here, so an object that is not an Animator ends in a false or
// null result. The matrix call checks the indices again, because it fetches the pose anew and the
// pose sets the valid range. A pose built for one call goes back through
// FreeGlobalSpaceSkeletonPose.
Animator* AnimatorOf(Object* object)
{
    return object != nullptr ? dynamic_object_cast<Animator>(object) : nullptr;
}
} // namespace animatorskin

// On a mismatch the entries before the failing bone are already written: if the second of three
// hashes is unknown, indices[0] is set and the other two are untouched. Callers should use the
// array only after a true result.
bool TorvikAnimation::PathHashesToIndices(Object& animatorObject, const uint32_t* hashes, int count, uint16_t* indices)
{
    Animator* animator = animatorskin::AnimatorOf(&animatorObject);
    if (animator == nullptr || animator->GetHasTransformHierarchy())
        return false;
    Avatar* avatar = animator->GetAvatar();
    const torvik::animation::AvatarConstant* constant = avatar != nullptr ? avatar->GetAsset() : nullptr;
    if (constant == nullptr || constant->m_AvatarSkeleton.IsNull())
        return false;
    if (count == 0)
        return true;
    const torvik::skeleton::Skeleton& skeleton = *constant->m_AvatarSkeleton;
    for (int i = 0; i < count; ++i)
    {
        int node = -1;
        // The first match wins, so a repeated ID resolves to its lowest node.
        for (uint32_t n = 0; n < skeleton.m_Count; ++n)
        {
            if (skeleton.m_ID[n] == hashes[i])
            {
                node = int(n);
                break;
            }
        }
        // Indices travel as 16 bits: a node past that range cannot be named.
        if (node < 0 || node > 0xFFFF)
        {
            ErrorStringObject(
                Format("The input bones do not match the skeleton of the Avatar(%s).\nPlease check if the "
                       "Avatar is generated in optimized mode, or if the Avatar is valid for the attached "
                       "SkinnedMeshRenderer.",
                       avatar != nullptr ? avatar->GetName() : "NULL")
                    .c_str(),
                avatar != nullptr ? avatar->GetInstanceID() : 0);
            return false;
        }
        indices[i] = uint16_t(node);
    }
    return true;
}

bool TorvikAnimation::CalculateSkinMatrices(const SkinMatricesRequest& request)
{
    Animator* animator = animatorskin::AnimatorOf(request.animator);
    if (animator == nullptr || request.out == nullptr || request.count <= 0 || request.skeletonIndices == nullptr)
        return false;
    torvik::skeleton::SkeletonPoseAffine* toFree = nullptr;
    // pose may be the animator's own buffer; toFree is set only when a pose was built for this
    // call, so toFree is what gets released.
    const torvik::skeleton::SkeletonPoseAffine* pose = animator->GetGlobalSpaceSkeletonPose(toFree);
    if (pose == nullptr)
    {
        // This failure overwrites the output with identities, whereas the range failure below
        // leaves it untouched; both return false.
        ErrorString("no animated pose. thread failure.");
        for (int i = 0; i < request.count; ++i)
            request.out[i].SetIdentity();
        return false;
    }
    // Indices past the pose (a skeleton changed since they were looked up) leave the renderer
    // its last matrices.
    bool inRange = request.rootIndex >= 0 && uint32_t(request.rootIndex) < pose->m_Count;
    // The root index must be valid even with posesOnly.
    for (int i = 0; inRange && i < request.count; ++i)
        inRange = request.skeletonIndices[i] < pose->m_Count;
    if (!inRange)
    {
        Animator::FreeGlobalSpaceSkeletonPose(toFree);
        return false;
    }
    animatorskin::ComputeSkinMatrices(*pose, request.skeletonIndices, request.rootIndex, request.count,
                                      request.bindPoses, request.posesOnly, request.out);
    Animator::FreeGlobalSpaceSkeletonPose(toFree);
    return true;
}

JobFence* TorvikAnimation::GetReadWriteGlobalSpaceSkeletonPoseFence(Object& animatorObject)
{
    Animator* animator = animatorskin::AnimatorOf(&animatorObject);
    return animator != nullptr ? &animator->GetJobFence() : nullptr;
}

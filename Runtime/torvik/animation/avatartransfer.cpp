/*
 * Upgrades avatar constants read from older stored versions and decides whether a loaded constant
 * may be used. ConvertOldAvatarConstant builds the root-motion and reverse-index data that older
 * versions lack, and FindAvatarConstantFault walks skeletons, poses, index arrays and human,
 * returning the first broken rule as a phrase. ValidateAvatarConstant turns that phrase into a log
 * entry and a bool. Conversion runs inside the read, before validation, so it checks the records
 * it copies from by itself.
 */
#include "Runtime/torvik/animation/avatartransfer.h"

#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"

#include <string>

namespace torvik
{
namespace animation
{
namespace
{
// Null stands both for a zero count and for a failed allocation, so callers test the result before
// writing to it.
int32_t* AllocateIndexArray(uint32_t count, memory::Allocator& allocator)
{
    return count == 0 ? nullptr : static_cast<int32_t*>(allocator.Allocate(count * uint32_t(sizeof(int32_t)), 4));
}

// Every entry -1 or below limit; a non-zero count needs its array.
bool IndexArrayFits(const OffsetPtr<int32_t>& array, uint32_t count, uint32_t limit)
{
    if (count != 0 && array.IsNull())
        return false;
    // The sign is tested before the cast, because -1 as uint32_t is 4294967295 and would fail
    // against any limit. With limit 3, entries -1 and 2 pass while -2 and 3 fail.
    for (uint32_t i = 0; i < count; ++i)
        if (array[i] < -1 || (array[i] >= 0 && uint32_t(array[i]) >= limit))
            return false;
    return true;
}

uint32_t NodeCount(const OffsetPtr<skeleton::Skeleton>& skeleton)
{
    return skeleton.IsNull() ? 0 : skeleton->m_Count;
}
} // namespace

void AvatarConstant::InitializeClass()
{
    // Data stored under the first field name is read into the second, which is the name
    // AvatarConstant::Transfer uses.
    RegisterAllowNameConversion("AvatarConstant", "m_Skeleton", "m_AvatarSkeleton");
    RegisterAllowNameConversion("AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose");
}

// Each step is skipped when a record it depends on is missing or faulty. The fields then stay as
// read, for FindAvatarConstantFault to judge.
void ConvertOldAvatarConstant(AvatarConstant& constant, int storedVersion, memory::Allocator& allocator)
{
    const skeleton::Skeleton* avatar = constant.m_AvatarSkeleton.Get();
    // Conversions copy from the stored records; only records that pass their own checks are read.
    const bool avatarSound = avatar != nullptr && skeleton::FindSkeletonFault(*avatar, nullptr) == nullptr;
    // A root-motion index of -1 means there is no such node, so no second skeleton is built.
    if (storedVersion <= 1 && constant.m_RootMotionBoneIndex != -1 && avatarSound)
    {
        skeleton::Skeleton* chain =
            skeleton::CreateSkeleton(int32_t(avatar->m_Count), int32_t(avatar->m_AxesCount), allocator);
        if (chain != nullptr)
        {
            skeleton::SkeletonCopy(avatar, chain);
            skeleton::SkeletonPose* pose = skeleton::CreateSkeletonPose<math::trsX>(chain, allocator);
            const skeleton::SkeletonPose* stored = constant.m_AvatarSkeletonPose.Get();
            // With differing counts the stored pose cannot be copied node for node, so the new
            // pose stays as it was created.
            if (pose != nullptr && stored != nullptr && stored->m_Count == avatar->m_Count)
                skeleton::SkeletonPoseCopy(stored, pose);
            int32_t* index = AllocateIndexArray(avatar->m_Count, allocator);
            // The chain is a full copy of the avatar skeleton, so its nodes map to themselves:
            // three nodes give 0, 1, 2.
            for (uint32_t i = 0; index != nullptr && i < avatar->m_Count; ++i)
                index[i] = int32_t(i);
            constant.m_RootMotionSkeleton.Set(chain);
            constant.m_RootMotionSkeletonPose.Set(pose);
            constant.m_RootMotionSkeletonIndexArray.Set(index);
            // The count follows the array. After a failed allocation it is 0, which validation
            // refuses for a chain that has nodes.
            constant.m_RootMotionSkeletonIndexCount = index != nullptr ? avatar->m_Count : 0;
        }
    }
    const human::Human* body = constant.m_Human.Get();
    const skeleton::Skeleton* humanSkeleton = body != nullptr ? body->m_Skeleton.Get() : nullptr;
    // The reverse array gets one slot per avatar node, so the forward entries must first be known
    // to lie within that count.
    if (storedVersion <= 2 && avatarSound && humanSkeleton != nullptr && humanSkeleton->m_Count != 0 &&
        skeleton::FindSkeletonFault(*humanSkeleton, nullptr) == nullptr &&
        constant.m_HumanSkeletonIndexCount == humanSkeleton->m_Count &&
        IndexArrayFits(constant.m_HumanSkeletonIndexArray, constant.m_HumanSkeletonIndexCount, avatar->m_Count))
    {
        int32_t* reverse = AllocateIndexArray(avatar->m_Count, allocator);
        if (reverse != nullptr)
        {
            skeleton::SkeletonBuildReverseIndexArray(reverse, constant.m_HumanSkeletonIndexArray.Get(), humanSkeleton,
                                                     avatar);
            constant.m_HumanSkeletonReverseIndexArray.Set(reverse);
            constant.m_HumanSkeletonReverseIndexCount = avatar->m_Count;
        }
    }
}

const char* FindAvatarConstantFault(const AvatarConstant& constant)
{
    const skeleton::Skeleton* avatar = constant.m_AvatarSkeleton.Get();
    // This comes first because the checks below use the avatar's node count as their limit.
    if (avatar == nullptr)
        return "it has no skeleton";
    if (const char* fault = skeleton::FindSkeletonFault(*avatar, constant.m_AvatarSkeletonPose.Get()))
        return fault;
    if (const skeleton::SkeletonPose* pose = constant.m_DefaultPose.Get())
        if (const char* fault = skeleton::FindSkeletonFault(*avatar, pose))
            return fault;
    const uint32_t nodes = avatar->m_Count;
    if ((constant.m_SkeletonNameIDCount != 0 && constant.m_SkeletonNameIDCount != nodes) ||
        (constant.m_SkeletonNameIDCount != 0 && constant.m_SkeletonNameIDArray.IsNull()))
        return "its name ids do not come one per node";
    if (constant.m_RootMotionBoneIndex < -1 ||
        (constant.m_RootMotionBoneIndex >= 0 && uint32_t(constant.m_RootMotionBoneIndex) >= nodes))
        return "its root-motion node is not in the skeleton";
    if (const skeleton::Skeleton* chain = constant.m_RootMotionSkeleton.Get())
    {
        if (const char* fault = skeleton::FindSkeletonFault(*chain, constant.m_RootMotionSkeletonPose.Get()))
            return fault;
        if (constant.m_RootMotionSkeletonIndexCount != chain->m_Count ||
            !IndexArrayFits(constant.m_RootMotionSkeletonIndexArray, constant.m_RootMotionSkeletonIndexCount, nodes))
            return "its root-motion index array does not fit its skeletons";
    }
    const human::Human* body = constant.m_Human.Get();
    // Without a human the node count is 0, so the forward index count must then be 0 as well.
    const uint32_t humanNodes = body != nullptr ? NodeCount(body->m_Skeleton) : 0;
    if (body != nullptr && body->m_Skeleton.Get() != nullptr)
        if (const char* fault = skeleton::FindSkeletonFault(*body->m_Skeleton, body->m_SkeletonPose.Get()))
            return fault;
    if (constant.m_HumanSkeletonIndexCount != humanNodes ||
        !IndexArrayFits(constant.m_HumanSkeletonIndexArray, constant.m_HumanSkeletonIndexCount, nodes))
        return "its human index array does not fit its skeletons";
    // Forward and reverse arrays swap length and limit. With 60 avatar and 25 human nodes, the
    // forward array has 25 entries below 60, and the reverse array has none or 60 entries below
    // 25.
    if ((constant.m_HumanSkeletonReverseIndexCount != 0 && constant.m_HumanSkeletonReverseIndexCount != nodes) ||
        !IndexArrayFits(constant.m_HumanSkeletonReverseIndexArray, constant.m_HumanSkeletonReverseIndexCount,
                        humanNodes))
        return "its reverse human index array does not fit its skeletons";
    if (humanNodes != 0)
        if (const char* fault = human::FindHumanFault(*body))
            return fault;
    return nullptr;
}

bool ValidateAvatarConstant(const AvatarConstant& constant)
{
    const char* fault = FindAvatarConstantFault(constant);
    if (fault == nullptr)
        return true;
    // The phrases are worded to complete this sentence, as in "The avatar is refused: it has no
    // skeleton."
    ErrorString((std::string("The avatar is refused: ") + fault + ".").c_str());
    return false;
}
} // namespace animation
} // namespace torvik

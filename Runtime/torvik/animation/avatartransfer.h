/*
 * Maps avatar records field by field to named stored values, with one Transfer template per record
 * serving both reading and writing. Counted arrays travel together with their count, while single
 * nested records go through their own Transfer. AvatarConstant::Transfer ties the records together
 * and, in a checked read, ends by upgrading older versions. The strings and the order of the calls
 * make up the stored form, so changing either affects data already saved.
 */
#pragma once
// The stored form of an avatar constant and of the skeleton, pose, human, hand, handle and
// collider records inside it (every transfer kind visits the same fields), the blob form of the
// avatar memory, and the checks a loaded constant passes before first use.
#include "Runtime/torvik/animation/avatar.h"
#include "Runtime/torvik/animation/clipmuscletransfer.h"
#include "Runtime/torvik/human/humanbuild.h"

// Each record's SerializeTraits specialisation has to be declared before its Transfer can be
// defined out of class further down.
TORVIK_SERIALIZE_RECORD(math::Limit, "Limit")
TORVIK_SERIALIZE_RECORD(math::Axes, "Axes")
static_assert(sizeof(torvik::skeleton::Node) == 8, "two words");
// Node takes the block form, and the size assertion above guards it: a new field or padding in
// Node stops the build instead of silently changing the stored layout.
TORVIK_SERIALIZE_BLOCK_RECORD(torvik::skeleton::Node, "Node")
TORVIK_SERIALIZE_RECORD(torvik::skeleton::Skeleton, "Skeleton")
TORVIK_SERIALIZE_RECORD(torvik::skeleton::SkeletonPose, "SkeletonPose")
TORVIK_SERIALIZE_RECORD(torvik::hand::Hand, "Hand")
TORVIK_SERIALIZE_RECORD(torvik::human::Handle, "Handle")
TORVIK_SERIALIZE_RECORD(torvik::human::Collider, "Collider")
TORVIK_SERIALIZE_RECORD(torvik::human::Human, "Human")

template<class TransferFunction>
void SerializeTraits<math::Limit>::Transfer(math::Limit& data, TransferFunction& transfer)
{
    transfer.Transfer(data.m_Min, "m_Min");
    transfer.Transfer(data.m_Max, "m_Max");
}

template<class TransferFunction>
void SerializeTraits<math::Axes>::Transfer(math::Axes& data, TransferFunction& transfer)
{
    transfer.Transfer(data.m_PreQ, "m_PreQ");
    transfer.Transfer(data.m_PostQ, "m_PostQ");
    transfer.Transfer(data.m_Sgn, "m_Sgn");
    transfer.Transfer(data.m_Limit, "m_Limit");
    transfer.Transfer(data.m_Length, "m_Length");
    transfer.Transfer(data.m_Type, "m_Type");
}

template<class TransferFunction>
void SerializeTraits<torvik::skeleton::Node>::Transfer(torvik::skeleton::Node& data, TransferFunction& transfer)
{
    // These two visits account for the whole of the two-word node, so they have to be kept in step
    // with the asserted size.
    transfer.Transfer(data.m_ParentId, "m_ParentId");
    transfer.Transfer(data.m_AxesId, "m_AxesId");
}

template<class TransferFunction>
void SerializeTraits<torvik::skeleton::Skeleton>::Transfer(torvik::skeleton::Skeleton& data, TransferFunction& transfer)
{
    // Nodes and ids share one count in memory but are stored with a count each: ids that do not
    // come one per node are dropped, and the avatar's checks refuse the skeleton.
    uint32_t nodeCount = data.m_Count;
    // The count is passed as a local because a read overwrites it. Sharing m_Count between both
    // arrays would let the id count replace the node count. Reading 5 nodes and 4 ids leaves 5 in
    // nodeCount and 4 in idCount.
    TransferOffsetPtr(data.m_Node, "m_Node", nodeCount, transfer);
    uint32_t idCount = data.m_Count;
    TransferOffsetPtr(data.m_ID, "m_ID", idCount, transfer);
    data.m_Count = nodeCount;
    // Only a read can make the counts differ, since otherwise both start from m_Count. The node
    // count wins and the ids become null, so later code cannot index a short id array.
    if (TransferFunction::IsReading() && idCount != nodeCount)
        data.m_ID.Set(nullptr);
    TransferOffsetPtr(data.m_AxesArray, "m_AxesArray", data.m_AxesCount, transfer);
}

template<class TransferFunction>
void SerializeTraits<torvik::skeleton::SkeletonPose>::Transfer(torvik::skeleton::SkeletonPose& data,
                                                               TransferFunction& transfer)
{
    // The pose stores its own count, and nothing here ties it to a skeleton. The avatar checks are
    // handed skeleton and pose together for that reason.
    TransferOffsetPtr(data.m_X, "m_X", data.m_Count, transfer);
}

template<class TransferFunction>
void SerializeTraits<torvik::hand::Hand>::Transfer(torvik::hand::Hand& data, TransferFunction& transfer)
{
    // The array's length is fixed by its type, so no count member goes with it, unlike the arrays
    // behind offset pointers.
    TransferStaticArray(data.m_HandBoneIndex, "m_HandBoneIndex", transfer);
}

template<class TransferFunction>
void SerializeTraits<torvik::human::Handle>::Transfer(torvik::human::Handle& data, TransferFunction& transfer)
{
    transfer.Transfer(data.m_X, "m_X");
    // The index is signed in memory but stored unsigned. A parent of -1 is written as 4294967295
    // and turns back into -1 when the cast below undoes it. On a write the value is assigned back
    // unchanged.
    uint32_t parent = uint32_t(data.m_ParentHumanIndex);
    transfer.Transfer(parent, "m_ParentHumanIndex");
    data.m_ParentHumanIndex = int32_t(parent);
    transfer.Transfer(data.m_ID, "m_ID");
}

template<class TransferFunction>
void SerializeTraits<torvik::human::Collider>::Transfer(torvik::human::Collider& data, TransferFunction& transfer)
{
    transfer.Transfer(data.m_X, "m_X");
    // The four codes take the same unsigned detour as the handle's parent index. They are copied
    // out before the visits and back after them, so one body serves both directions.
    uint32_t codes[4] = {uint32_t(data.m_Type), uint32_t(data.m_XMotionType), uint32_t(data.m_YMotionType),
                         uint32_t(data.m_ZMotionType)};
    transfer.Transfer(codes[0], "m_Type");
    transfer.Transfer(codes[1], "m_XMotionType");
    transfer.Transfer(codes[2], "m_YMotionType");
    transfer.Transfer(codes[3], "m_ZMotionType");
    data.m_Type = int32_t(codes[0]);
    data.m_XMotionType = int32_t(codes[1]);
    data.m_YMotionType = int32_t(codes[2]);
    data.m_ZMotionType = int32_t(codes[3]);
    transfer.Transfer(data.m_MinLimitX, "m_MinLimitX");
    // X has a minimum and a maximum, while Y and Z have only a maximum, so there are four stored
    // limits and not six.
    transfer.Transfer(data.m_MaxLimitX, "m_MaxLimitX");
    transfer.Transfer(data.m_MaxLimitY, "m_MaxLimitY");
    transfer.Transfer(data.m_MaxLimitZ, "m_MaxLimitZ");
}

template<class TransferFunction>
void SerializeTraits<torvik::human::Human>::Transfer(torvik::human::Human& data, TransferFunction& transfer)
{
    transfer.Transfer(data.m_RootX, "m_RootX");
    TransferOffsetPtrRecord(data.m_Skeleton, "m_Skeleton", transfer);
    TransferOffsetPtrRecord(data.m_SkeletonPose, "m_SkeletonPose", transfer);
    TransferOffsetPtrRecord(data.m_LeftHand, "m_LeftHand", transfer);
    TransferOffsetPtrRecord(data.m_RightHand, "m_RightHand", transfer);
    // Handles and colliders each own their count, so it can be passed directly and a read fills it
    // in place.
    TransferOffsetPtr(data.m_Handles, "m_Handles", data.m_HandlesCount, transfer);
    TransferOffsetPtr(data.m_ColliderArray, "m_ColliderArray", data.m_ColliderCount, transfer);
    TransferStaticArray(data.m_HumanBoneIndex, "m_HumanBoneIndex", transfer);
    TransferStaticArray(data.m_HumanBoneMass, "m_HumanBoneMass", transfer);
    TransferStaticArray(data.m_ColliderIndex, "m_ColliderIndex", transfer);
    transfer.Transfer(data.m_Scale, "m_Scale");
    transfer.Transfer(data.m_ArmTwist, "m_ArmTwist");
    transfer.Transfer(data.m_ForeArmTwist, "m_ForeArmTwist");
    transfer.Transfer(data.m_UpperLegTwist, "m_UpperLegTwist");
    transfer.Transfer(data.m_LegTwist, "m_LegTwist");
    transfer.Transfer(data.m_ArmStretch, "m_ArmStretch");
    transfer.Transfer(data.m_LegStretch, "m_LegStretch");
    transfer.Transfer(data.m_FeetSpacing, "m_FeetSpacing");
    transfer.Transfer(data.m_HasLeftHand, "m_HasLeftHand");
    transfer.Transfer(data.m_HasRightHand, "m_HasRightHand");
    transfer.Transfer(data.m_HasTDoF, "m_HasTDoF");
    // The flags just visited may end between boundaries; three single bytes would leave one byte
    // to fill. Aligning here lets whatever follows the human start on a boundary.
    transfer.Align();
}

namespace torvik
{
namespace animation
{
// The checked read's conversions of versions 1 and 2 (allocating from the reader's allocator).
void ConvertOldAvatarConstant(AvatarConstant& constant, int storedVersion, memory::Allocator& allocator);

// A loaded constant is usable when every skeleton passes ValidateSkeleton with its poses, holds
// one id per node, every index array has its stated length with entries -1 or in range, and a
// human with nodes passes ValidateHuman. A failing constant is refused with a log entry.
bool ValidateAvatarConstant(const AvatarConstant& constant);
// Gives the first broken rule as a phrase, or null when the constant is usable. It writes no log
// entry, which suits callers that report the reason in their own way.
const char* FindAvatarConstantFault(const AvatarConstant& constant);

template<class TransferFunction>
void AvatarConstant::Transfer(TransferFunction& transfer)
{
    // Version 3 is the current layout. A change that older data cannot satisfy needs a higher
    // number here and a matching step in ConvertOldAvatarConstant.
    transfer.SetVersion(3);
    TransferOffsetPtrRecord(m_AvatarSkeleton, "m_AvatarSkeleton", transfer);
    TransferOffsetPtrRecord(m_AvatarSkeletonPose, "m_AvatarSkeletonPose", transfer);
    TransferOffsetPtrRecord(m_DefaultPose, "m_DefaultPose", transfer);
    TransferOffsetPtr(m_SkeletonNameIDArray, "m_SkeletonNameIDArray", m_SkeletonNameIDCount, transfer);
    TransferOffsetPtrRecord(m_Human, "m_Human", transfer);
    TransferOffsetPtr(m_HumanSkeletonIndexArray, "m_HumanSkeletonIndexArray", m_HumanSkeletonIndexCount, transfer);
    TransferOffsetPtr(m_HumanSkeletonReverseIndexArray, "m_HumanSkeletonReverseIndexArray",
                      m_HumanSkeletonReverseIndexCount, transfer);
    transfer.Transfer(m_RootMotionBoneIndex, "m_RootMotionBoneIndex");
    transfer.Transfer(m_RootMotionBoneX, "m_RootMotionBoneX");
    TransferOffsetPtrRecord(m_RootMotionSkeleton, "m_RootMotionSkeleton", transfer);
    TransferOffsetPtrRecord(m_RootMotionSkeletonPose, "m_RootMotionSkeletonPose", transfer);
    TransferOffsetPtr(m_RootMotionSkeletonIndexArray, "m_RootMotionSkeletonIndexArray", m_RootMotionSkeletonIndexCount,
                      transfer);
    transfer.Align();
    // The branch is dropped at compile time for other transfer kinds, so they need not offer the
    // calls inside it. It stands after the last field because the conversion reads the skeletons,
    // pose, human and index array filled above.
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        // Whoever starts a checked read must pass a memory::Allocator as user data, since the cast
        // cannot detect another type. With null the old constant simply stays unconverted.
        auto* allocator = static_cast<memory::Allocator*>(transfer.GetUserData());
        // The stored version is reduced to 1 or 2, the two cases the conversion tells apart;
        // anything below 1 counts as 1.
        if (allocator != nullptr && transfer.IsVersionSmallerOrEqual(2))
            ConvertOldAvatarConstant(*this, transfer.IsVersionSmallerOrEqual(1) ? 1 : 2, *allocator);
    }
}

// The memory is visited as a flat run of values, with no counts, offset pointers or version
// number, so no conversion step exists for it.
template<class TransferFunction>
void AvatarMemory::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_AvatarX, "m_AvatarX");
    transfer.Transfer(m_LeftFootX, "m_LeftFootX");
    transfer.Transfer(m_RightFootX, "m_RightFootX");
    transfer.Transfer(m_Pivot, "m_Pivot");
    transfer.Transfer(m_PivotWeight, "m_PivotWeight");
    transfer.Transfer(m_FirstEval, "m_FirstEval");
    transfer.Transfer(m_SkeletonPoseOutputReady, "m_SkeletonPoseOutputReady");
}
} // namespace animation
} // namespace torvik

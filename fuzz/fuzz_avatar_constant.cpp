// Avatar constants arrive in asset files and bundles: any bytes are read as a constant (streamed
// in either byte order, or checked against the constant's tree marked as stored by version 3, 2
// or 1, optionally with the old names of its first two fields), into a chained allocator. The
// constant then passes its checks or is refused; a humanoid that passes is posed once from its
// human, its twists solved and every goal and look-at weight of the full-body solve applied.
// Parents after children, cyclic parents, id and node counts that differ, bones and indexes out
// of range and missing required bones must all be refused without a read outside an array.
// With bit 5 set, the bytes are an Avatar asset instead (its stored size, the constant and its
// name table), read the same ways; the avatar's own check refuses what the constant's would, and
// every humanoid query then answers for every bone.
// Input: one selector byte (bits 0-1 the read, bits 2-3 the stored version 3, 2, 1, bit 4 the old
// names, bit 5 the Avatar asset), then the data.
#include "FuzzObjectReads.h"

#include "Runtime/Animation/Avatar.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/torvik/animation/avatartransfer.h"
#include "Runtime/torvik/human/fullbodyik.h"
#include "Runtime/torvik/human/humanpose.h"
#include "Runtime/torvik/human/twistsolve.h"
#include "Runtime/torvik/skeleton/skeleton.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace AvatarConstantFuzz
{
namespace avatarfuzz = torvik::animation;

struct StoredAvatarConstant
{
    static const char* GetTypeString() { return "StoredAvatarConstant"; }
    avatarfuzz::AvatarConstant* constant = nullptr;
    torvik::memory::Allocator* allocator = nullptr;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetUserData(allocator);
        transfer.Transfer(*constant, "m_Avatar");
    }
};

// The trees the checked read is given: by version, and with the first two fields under their
// old names (the same layout, renamed in the tree's strings).
TypeTree* s_Trees[2][3] = {};

TypeTree* BuildTree(int version, bool oldNames)
{
    torvik::memory::ChainedAllocator allocator(4096);
    avatarfuzz::AvatarConstant layout{};
    StoredAvatarConstant described{&layout, &allocator};
    auto* tree = new TypeTree();
    ProxyTransfer proxy(*tree, 0, &described, 0);
    proxy.Transfer(described, "Base");
    for (size_t i = 0; i < tree->GetNodeCount(); ++i)
        if (std::strcmp(tree->GetString(tree->GetNode(i).m_TypeStrOffset), "AvatarConstant") == 0)
            tree->GetNode(i).m_Version = int16_t(version);
    if (oldNames)
    {
        // "m_AvatarSkeleton" and "m_AvatarSkeletonPose" become the names older data used.
        dynamic_array<char>& strings = const_cast<dynamic_array<char>&>(tree->GetStringBuffer());
        for (const char* name : {"m_AvatarSkeletonPose", "m_AvatarSkeleton"})
        {
            const size_t length = std::strlen(name);
            for (size_t at = 0; at + length < strings.size(); ++at)
                if (std::memcmp(strings.data() + at, name, length + 1) == 0)
                {
                    // "m_Avatar" out: shift the rest of the name over it, keeping the terminator.
                    std::memmove(strings.data() + at + 2, strings.data() + at + 8, length - 8 + 1);
                    break;
                }
        }
    }
    return tree;
}

void PoseHuman(const avatarfuzz::AvatarConstant& constant, torvik::memory::Allocator& allocator)
{
    const torvik::human::Human* human = constant.m_Human.Get();
    if (human == nullptr || !avatarfuzz::AvatarIsHuman(constant))
        return;
    torvik::skeleton::SkeletonPose* pose =
        torvik::skeleton::CreateSkeletonPose<math::trsX>(human->m_Skeleton.Get(), allocator);
    if (pose == nullptr)
        return;
    torvik::human::HumanPose muscles;
    for (float& value : muscles.m_DoFArray)
        value = 0.25f;
    torvik::human::Human2SkeletonPose(human, &muscles, pose);
    // The evaluation passes that walk the body's bones and their parents: twist solving, then
    // every goal, hint and look-at weight of the full-body solve.
    torvik::skeleton::SkeletonPose* global =
        torvik::skeleton::CreateSkeletonPose<math::trsX>(human->m_Skeleton.Get(), allocator);
    torvik::skeleton::SkeletonPose* scratch =
        torvik::skeleton::CreateSkeletonPose<math::trsX>(human->m_Skeleton.Get(), allocator);
    if (global == nullptr || scratch == nullptr)
        return;
    torvik::human::TwistSolve(human, pose, scratch);
    torvik::skeleton::SkeletonPoseComputeGlobal(human->m_Skeleton.Get(), pose, global);
    for (torvik::human::HumanGoal& goal : muscles.m_GoalArray)
    {
        goal.m_X = {math::float4(0.2f, 0.9f, 0.3f, 0.0f), math::normalize(math::float4(0.1f, 0.3f, 0.2f, 0.9f)),
                    math::float4(1.0f, 1.0f, 1.0f, 1.0f)};
        goal.m_WeightT = goal.m_WeightR = goal.m_HintWeightT = 1.0f;
        goal.m_HintT = math::float4(0.0f, 1.0f, 1.0f, 0.0f);
    }
    muscles.m_LookAtPosition = math::float4(0.0f, 1.5f, 2.0f, 0.0f);
    muscles.m_LookAtWeight = math::float4(0.5f, 1.0f, 1.0f, 1.0f);
    torvik::human::FullBodySolve(human, &muscles, pose, global, scratch);
}
// The asset: read, checked, asked every query, copied into itself and written back.
void ReadAvatarAsset(const dynamic_array<uint8_t>& bytes, int read)
{
    auto* avatar = static_cast<Avatar*>(Object::Produce(Avatar::kClassID, 0, kMemAnimation, kCreateObjectDefault));
    FuzzObjectReads::Read(*avatar, bytes, read, false);
    avatar->AwakeFromLoad(kDidLoadFromDisk);
    avatar->CheckConsistency();
    if (const avatarfuzz::AvatarConstant* constant = avatar->GetAsset())
        FuzzRequire::Require(avatarfuzz::FindAvatarConstantFault(*constant) == nullptr);
    avatar->IsHuman();
    avatar->HasRootMotion();
    avatar->GetHumanScale();
    avatar->GetLeftFeetBottomHeight();
    avatar->SetParameter(3, 0.5f);
    const Quaternionf turn(0.2f, -0.4f, 0.1f, 0.89f);
    for (int32_t bone = -1; bone <= 54; ++bone)
    {
        avatar->GetAxisLength(bone);
        avatar->GetPreRotation(bone);
        avatar->GetLimitSign(bone);
        avatar->GetZYRoll(bone, Vector3f(0.5f, -1.0f, 2.0f));
        avatar->GetZYPostQ(bone, turn, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
    }
    if (avatar->GetAsset() != nullptr)
        avatar->SetAsset(avatar->GetAsset(), avatar->GetTOS());
    FuzzObjectReads::WriteBack(*avatar);
    delete_object_internal(avatar);
}
} // namespace AvatarConstantFuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace AvatarConstantFuzz;
    SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
    InitializeObjectModel(nullptr);
    avatarfuzz::AvatarConstant::InitializeClass();
    for (int names = 0; names < 2; ++names)
        for (int v = 0; v < 3; ++v)
            s_Trees[names][v] = BuildTree(3 - v, names == 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace AvatarConstantFuzz;
    if (s_Trees[0][0] == nullptr)
        LLVMFuzzerInitialize(nullptr, nullptr);
    if (size < 1)
        return 0;
    dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    const int read = data[0] & 3;
    const int version = std::min((data[0] >> 2) & 3, 2);
    const bool oldNames = (data[0] & 16) != 0;
    if ((data[0] & 32) != 0)
    {
        ReadAvatarAsset(bytes, read);
        return 0;
    }
    torvik::memory::ChainedAllocator allocator(4096);
    auto* constant = new (allocator.Allocate(sizeof(avatarfuzz::AvatarConstant), 16)) avatarfuzz::AvatarConstant();
    StoredAvatarConstant stored{constant, &allocator};
    MemoryCacheReader cacher(bytes);
    if (read < 2)
    {
        auto run = [&](auto& reader)
        {
            reader.GetCachedReader().InitRead(cacher, 0, bytes.size());
            reader.Transfer(stored, "Base");
            reader.GetCachedReader().End();
        };
        if (read == 0)
        {
            StreamedBinaryRead<false> reader(0);
            run(reader);
        }
        else
        {
            StreamedBinaryRead<true> reader(0);
            run(reader);
        }
    }
    else
    {
        SafeBinaryRead reader;
        CachedReader& cache = reader.Init(s_Trees[oldNames ? 1 : 0][version]->Root(), 0, int64_t(bytes.size()),
                                          read == 3 ? kSwapEndianess : kNoTransferInstructionFlags);
        cache.InitRead(cacher, 0, bytes.size());
        reader.Transfer(stored, "Base");
        cache.End();
    }
    if (avatarfuzz::ValidateAvatarConstant(*constant))
        PoseHuman(*constant, allocator);
    return 0;
}

#include "tools/animfixtures/AnimFixtures.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/torvik/Testing/HumanoidRig.h"
#include "Runtime/torvik/Testing/SkeletonBuilder.h"
#include "Runtime/torvik/animation/avatartransfer.h"
#include "Runtime/torvik/generic/crc32.h"
#include "tools/serialized-file/SerializedFileWriter.h"

#include <cstring>
#include <memory>

namespace
{
namespace a = torvik::animation;

// ---- Clips ----

AnimationCurve Ramp(float from, float to, float low, float high)
{
    AnimationCurve curve;
    curve.AddKey(AnimationCurve::Keyframe(from, low));
    curve.AddKey(AnimationCurve::Keyframe(to, high));
    return curve;
}

// A muscle clip of `curves` constant curves, channel k driven by curve k.
void AddMuscleClip(AnimationClip& clip, uint32_t curves, bool loopBlend)
{
    auto& allocator = clip.GetClipAllocator();
    auto* constant = a::CreateDefaultClipMuscleConstant(allocator);
    auto* data = new (allocator.Allocate(sizeof(a::Clip), alignof(a::Clip))) a::Clip();
    auto* values = static_cast<float*>(allocator.Allocate(curves * sizeof(float), 4));
    for (uint32_t i = 0; i < curves; ++i)
        values[i] = 0.1f * float(i);
    data->m_ConstantClip.curveCount = curves;
    data->m_ConstantClip.data.Set(values);
    constant->m_Clip.Set(data);
    for (uint32_t k = 0; k < curves && k < uint32_t(a::kClipMuscleChannelCount); ++k)
        constant->m_IndexArray[k] = int32_t(k);
    constant->m_StopTime = 1;
    constant->m_LoopBlend = loopBlend;
    constant->m_LoopTime = !loopBlend; // version 1 data kept looping in the blend flag
    clip.SetMuscleClip(constant, 4096);
}

void FillClip(AnimationClip& clip, const ClipFixtureOptions& options)
{
    clip.SetName(options.kind.c_str());
    clip.SetSampleRate(30);
    AnimationEvent step;
    step.time = 0.5f;
    step.functionName = "OnStep";
    clip.AddRuntimeEvent(step);
    AnimationClip::QuaternionCurve turn;
    turn.path = "Hips";
    turn.curve.AddKey(AnimationCurveQuat::Keyframe(0, Quaternionf(0, 0, 0, 1)));
    turn.curve.AddKey(AnimationCurveQuat::Keyframe(1, Quaternionf(0, 0.70710677f, 0, 0.70710677f)));
    clip.GetRotationCurves().push_back(turn);
    clip.SetCompressionEnabled(options.compressed);
    if (options.kind == "legacy")
    {
        clip.SetLegacy(true);
        AnimationClip::FloatCurve intensity;
        intensity.path = "Lamp";
        intensity.attribute = "m_Intensity";
        intensity.classID = 108;
        intensity.curve = Ramp(0, 2, 0, 1);
        clip.GetFloatCurves().push_back(intensity);
        return;
    }
    // Root motion written the old way ("MotionT.y"), which version 4 readers rename.
    AnimationClip::FloatCurve motion;
    motion.classID = 95;
    motion.attribute = "MotionT.y";
    motion.curve = Ramp(0, 1, 0, 0.5f);
    clip.GetFloatCurves().push_back(motion);
    AddMuscleClip(clip, options.kind == "humanoid" ? 60 : 10, options.muscleVersion == 1);
    auto& bindings = clip.GetBindingConstant().genericBindings;
    OrvaneEngine::Animation::GenericBinding binding;
    if (options.kind == "humanoid")
    {
        binding.classID = 95;
        binding.customType = OrvaneEngine::Animation::kBindMuscle;
        binding.attribute = torvik::crc32("Spine Front-Back");
    }
    else
    {
        binding.classID = 4;
        binding.attribute = 2;
        binding.path = torvik::crc32("Hips");
    }
    bindings.push_back(binding);
}

// The clip's field list as versions 4 and 5 stored it: "m_AnimationType" after the bounds.
struct OldClipRecord
{
    static const char* GetTypeString() { return "AnimationClip"; }
    AnimationClip* clip = nullptr;
    int version = 5;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        std::string name = clip->GetName();
        transfer.Transfer(name, "m_Name");
        transfer.Align();
        bool legacy = clip->IsLegacy();
        bool compressed = clip->GetCompressionEnabled();
        bool quality = true;
        transfer.Transfer(legacy, "m_Legacy");
        transfer.Transfer(compressed, "m_Compressed", TransferMetaFlags(16));
        transfer.Transfer(quality, "m_UseHighQualityCurve", TransferMetaFlags(16));
        transfer.Align();
        AnimationClip::QuaternionCurves none;
        std::vector<CompressedAnimationCurve> packed;
        if (compressed)
        {
            clip->CompressCurves(packed);
            transfer.Transfer(none, "m_RotationCurves", TransferMetaFlags(1));
        }
        else
            transfer.Transfer(clip->GetRotationCurves(), "m_RotationCurves", TransferMetaFlags(1));
        transfer.Transfer(packed, "m_CompressedRotationCurves", TransferMetaFlags(1));
        transfer.Transfer(clip->GetEulerCurves(), "m_EulerCurves", TransferMetaFlags(1));
        transfer.Transfer(clip->GetPositionCurves(), "m_PositionCurves", TransferMetaFlags(1));
        transfer.Transfer(clip->GetScaleCurves(), "m_ScaleCurves", TransferMetaFlags(1));
        transfer.Transfer(clip->GetFloatCurves(), "m_FloatCurves", TransferMetaFlags(1));
        transfer.Transfer(clip->GetPPtrCurves(), "m_PPtrCurves", TransferMetaFlags(1));
        float rate = clip->GetSampleRate();
        int wrap = clip->GetWrapMode();
        AABB bounds = clip->GetBounds();
        transfer.Transfer(rate, "m_SampleRate");
        transfer.Transfer(wrap, "m_WrapMode");
        transfer.Transfer(bounds, "m_Bounds");
        int animationType = legacy ? 1 : clip->IsHumanMotion() ? 3 : 2;
        transfer.Transfer(animationType, "m_AnimationType");
        uint32_t size = clip->GetMuscleClipSize();
        transfer.Transfer(size, "m_MuscleClipSize");
        torvik::memory::ChainedAllocator scratch(4096);
        a::ClipMuscleConstant* muscle = clip->GetRuntimeAsset();
        void* outer = transfer.GetUserData();
        transfer.SetUserData(
            static_cast<torvik::memory::Allocator*>(muscle != nullptr ? &clip->GetClipAllocator() : &scratch));
        if (muscle == nullptr)
            muscle = a::CreateDefaultClipMuscleConstant(scratch);
        transfer.Transfer(*muscle, "m_MuscleClip");
        transfer.SetUserData(outer);
        transfer.Transfer(clip->GetBindingConstant(), "m_ClipBindingConstant");
        AnimationClip::Events events = clip->GetEvents();
        transfer.Transfer(events, "m_Events", TransferMetaFlags(1));
    }
};

template<class Record>
SerializedFileWriterObject WriteRecord(Record& record, int classID, bool swap, SerializedFileDescription& file)
{
    auto tree = std::make_shared<TypeTree>();
    ProxyTransfer proxy(*tree, kReadWriteFromSerializedFile, &record, 0);
    proxy.Transfer(record, "Base");
    dynamic_array<uint8_t> data;
    MemoryCacheWriter cacher(data);
    StreamedBinaryWrite<false> writer;
    CachedWriter& cache = writer.Init(kReadWriteFromSerializedFile, BuildTargetSelection::NoTarget());
    cache.InitWrite(cacher);
    writer.Transfer(record, "Base");
    cache.CompleteWriting();
    SerializedFileWriterObject stored;
    stored.localID = 1;
    stored.typeID = classID;
    stored.classID = int16_t(classID);
    stored.bytes.assign(data.begin(), data.end());
    if (swap)
        SwapStreamAlongTypeTree(tree->Root(), stored.bytes.data(), stored.bytes.size(), 0);
    file.ownedTrees.push_back(tree);
    SerializedFileWriterType type;
    type.classID = classID;
    type.tree = tree.get();
    file.types.push_back(type);
    return stored;
}

// Marks the stored muscle clip record (a node of the clip's tree) with an older version.
void MarkMuscleVersion(SerializedFileDescription& file, int version)
{
    for (const std::shared_ptr<TypeTree>& tree : file.ownedTrees)
        for (size_t i = 0; i < tree->GetNodeCount(); ++i)
            if (std::strcmp(tree->GetString(tree->GetNode(i).m_TypeStrOffset), "ClipMuscleConstant") == 0)
                tree->GetNode(i).m_Version = int16_t(version);
}

// ---- Avatars ----

// The avatar asset's constant field under the names and version of the data being written.
struct AvatarRecord
{
    static const char* GetTypeString() { return "Avatar"; }
    a::AvatarConstant* constant = nullptr;
    torvik::memory::Allocator* allocator = nullptr;
    int version = 3;
    bool oldNames = false;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        std::string name = "avatar";
        transfer.Transfer(name, "m_Name");
        transfer.Align();
        transfer.SetUserData(allocator);
        OldAvatarConstant old{constant, version, oldNames};
        transfer.Transfer(old, "m_Avatar");
    }

    struct OldAvatarConstant
    {
        static const char* GetTypeString() { return "AvatarConstant"; }
        a::AvatarConstant* c;
        int version;
        bool oldNames;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(version);
            TransferOffsetPtrRecord(c->m_AvatarSkeleton, oldNames ? "m_Skeleton" : "m_AvatarSkeleton", transfer);
            TransferOffsetPtrRecord(c->m_AvatarSkeletonPose, oldNames ? "m_SkeletonPose" : "m_AvatarSkeletonPose",
                                    transfer);
            TransferOffsetPtrRecord(c->m_DefaultPose, "m_DefaultPose", transfer);
            TransferOffsetPtr(c->m_SkeletonNameIDArray, "m_SkeletonNameIDArray", c->m_SkeletonNameIDCount, transfer);
            TransferOffsetPtrRecord(c->m_Human, "m_Human", transfer);
            TransferOffsetPtr(c->m_HumanSkeletonIndexArray, "m_HumanSkeletonIndexArray", c->m_HumanSkeletonIndexCount,
                              transfer);
            // Versions 1 and 2 kept no reverse array; version 1 no root-motion chain.
            uint32_t noCount = 0;
            OffsetPtr<int32_t> none;
            if (version >= 3)
                TransferOffsetPtr(c->m_HumanSkeletonReverseIndexArray, "m_HumanSkeletonReverseIndexArray",
                                  c->m_HumanSkeletonReverseIndexCount, transfer);
            else
                TransferOffsetPtr(none, "m_HumanSkeletonReverseIndexArray", noCount, transfer);
            transfer.Transfer(c->m_RootMotionBoneIndex, "m_RootMotionBoneIndex");
            transfer.Transfer(c->m_RootMotionBoneX, "m_RootMotionBoneX");
            TransferOffsetPtrRecord(c->m_RootMotionSkeleton, "m_RootMotionSkeleton", transfer);
            TransferOffsetPtrRecord(c->m_RootMotionSkeletonPose, "m_RootMotionSkeletonPose", transfer);
            TransferOffsetPtr(c->m_RootMotionSkeletonIndexArray, "m_RootMotionSkeletonIndexArray",
                              c->m_RootMotionSkeletonIndexCount, transfer);
            transfer.Align();
        }
    };
};
} // namespace

std::vector<uint8_t> WriteClipFixture(const ClipFixtureOptions& options, std::string& error)
{
    if (options.kind != "legacy" && options.kind != "humanoid" && options.kind != "generic")
    {
        error = "kind is legacy, humanoid or generic";
        return {};
    }
    if (options.version < 4 || options.version > 6 || options.muscleVersion < 1 || options.muscleVersion > 2)
    {
        error = "version is 4, 5 or 6 and the muscle version 1 or 2";
        return {};
    }
    auto* clip =
        static_cast<AnimationClip*>(Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
    FillClip(*clip, options);
    SerializedFileDescription file;
    file.bigEndian = options.swap;
    if (options.version == 6)
        AddSerializedFileObject(file, *clip, 1);
    else
    {
        OldClipRecord record{clip, options.version};
        file.objects.push_back(WriteRecord(record, AnimationClip::kClassID, options.swap, file));
    }
    if (options.muscleVersion == 1)
        MarkMuscleVersion(file, 1);
    delete_object_internal(clip);
    return WriteSerializedFile(file, nullptr, &error);
}

std::vector<uint8_t> WriteAvatarFixture(const AvatarFixtureOptions& options, std::string& error)
{
    if ((options.rig != "humanoid" && options.rig != "generic") || options.version < 1 || options.version > 3)
    {
        error = "rig is humanoid or generic and the version 1, 2 or 3";
        return {};
    }
    torvik_testing::HumanoidRig rig;
    torvik::human::Human* human = options.rig == "humanoid" ? torvik_testing::BuildHumanForRig(rig) : nullptr;
    a::AvatarConstant* constant = a::CreateAvatarConstant(rig.skeleton, rig.localPose, rig.localPose, human, nullptr,
                                                          -1, math::trsIdentity(), rig.blob);
    if (human == nullptr)
        constant->m_RootMotionBoneIndex = 1; // generic root motion on the hips
    AvatarRecord record{constant, &rig.blob, options.version, options.oldNames};
    SerializedFileDescription file;
    file.bigEndian = options.swap;
    file.objects.push_back(WriteRecord(record, 90, options.swap, file));
    return WriteSerializedFile(file, nullptr, &error);
}

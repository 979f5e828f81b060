/*
 * Builds small animation assets in memory (clips, avatars, animator controllers and override
 * controllers) and stores them as serialized files, in the current layout or in older ones. The
 * functions that return a whole file check their options, fill engine objects or torvik constants,
 * collect the stored objects, types and type trees in a SerializedFileDescription and pass that to
 * WriteSerializedFile. Current layouts use the engine's own object writing; older ones use record
 * structs whose Transfer lists the fields by hand. The Fill functions check a description before
 * they change their target and return false with a message in error. A controller must already
 * hold its clips when FillAnimatorController runs, since the description's clip numbers are
 * checked against that list.
 */
#include "tools/animfixtures/AnimFixtures.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Animation/TorvikUtility.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Graphics/RendererAnimationBinding.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/torvik/Testing/ControllerBuilder.h"
#include "Runtime/torvik/Testing/HumanoidRig.h"
#include "Runtime/torvik/Testing/SkeletonBuilder.h"
#include "Runtime/torvik/animation/avatartransfer.h"
#include "Runtime/torvik/animation/controllertransfer.h"
#include "Runtime/torvik/generic/crc32.h"
#include "Runtime/torvik/human/humanpose.h"
#include "Runtime/torvik/human/humantables.h"
#include "tools/serialized-file/SerializedFileWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>

namespace
{
namespace a = torvik::animation;

// ---- Clips ----

AnimationCurve Ramp(float from, float to, float low, float high)
{
    // Both times come first in the arguments, then both values: Ramp(0, 2, 0, 1) is 0 at time 0
    // and 1 at time 2.
    AnimationCurve curve;
    curve.AddKey(AnimationCurve::Keyframe(from, low));
    curve.AddKey(AnimationCurve::Keyframe(to, high));
    return curve;
}

// A muscle clip of `curves` constant curves, channel k driven by curve k.
void AddMuscleClip(AnimationClip& clip, uint32_t curves, bool loopBlend)
{
    // The muscle constant, the clip data and the values all come from the clip's own allocator, so
    // nothing here frees them and none of them may be taken from a shorter-lived allocator.
    auto& allocator = clip.GetClipAllocator();
    auto* constant = a::CreateDefaultClipMuscleConstant(allocator);
    auto* data = new (allocator.Allocate(sizeof(a::Clip), alignof(a::Clip))) a::Clip();
    auto* values = static_cast<float*>(allocator.Allocate(curves * sizeof(float), 4));
    // Curve i holds 0.1 * i for the whole clip, which lets a reader tell by value which curve a
    // channel was given: curve 7 reads 0.7.
    for (uint32_t i = 0; i < curves; ++i)
        values[i] = 0.1f * float(i);
    data->m_ConstantClip.curveCount = curves;
    data->m_ConstantClip.data.Set(values);
    constant->m_Clip.Set(data);
    // The loop stops at the smaller of the two counts. A clip with few curves leaves the later
    // channels as CreateDefaultClipMuscleConstant made them, and a clip with more curves than
    // channels does not index past the last channel.
    for (uint32_t k = 0; k < curves && k < uint32_t(a::kClipMuscleChannelCount); ++k)
        constant->m_IndexArray[k] = int32_t(k);
    constant->m_StopTime = 1;
    constant->m_LoopBlend = loopBlend;
    constant->m_LoopTime = !loopBlend; // version 1 data kept looping in the blend flag
    clip.SetMuscleClip(constant, 4096);
}

// Fills a new clip with the content its kind calls for. The name, rate, event, "Hips" rotation
// curve and compression flag are common to all kinds; a legacy clip then gets one more float curve
// and stops, while the other kinds get a root motion curve, a muscle clip and one generic binding.
// The kind is expected to be one of the three WriteClipFixture accepts: any text other than
// "legacy" and "humanoid" is handled as generic.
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
    // A quarter turn about y over one second: half of 90 degrees is 45, and both its sine and
    // cosine are 0.7071.
    turn.curve.AddKey(AnimationCurveQuat::Keyframe(1, Quaternionf(0, 0.70710677f, 0, 0.70710677f)));
    clip.GetRotationCurves().push_back(turn);
    // This flag decides later, in OldClipRecord, whether the rotation curve above is written as it
    // is or packed.
    clip.SetCompressionEnabled(options.compressed);
    if (options.kind == "legacy")
    {
        // A legacy clip returns from this branch before AddMuscleClip, so it has no muscle clip or
        // generic binding. OldClipRecord has to cope with that when it reaches the muscle clip
        // field.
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
    // Muscle version 1 asks for looping in the blend flag, version 2 in the time flag. Only the
    // content is set here; the version number itself is put into the type tree by
    // MarkMuscleVersion after the object has been stored.
    AddMuscleClip(clip, options.kind == "humanoid" ? 60 : 10, options.muscleVersion == 1);
    auto& bindings = clip.GetBindingConstant().genericBindings;
    OrvaneEngine::Animation::GenericBinding binding;
    if (options.kind == "humanoid")
    {
        // A muscle is bound by the hash of its name alone, with no path, while the generic binding
        // below names a transform by the hash of its path.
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
        // Several fields pass through local copies because Transfer needs something it can refer
        // to. The record therefore serves writing and describing the layout: a value read into
        // such a local would never reach the clip. The order of the calls is the stored field
        // order, so moving one changes the format.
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
        // A compressed clip stores its rotations in packed and writes the plain rotation array
        // empty; an uncompressed clip does the reverse. Both fields are written in either case, so
        // the field list does not depend on the flag.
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
        // The legacy flag is tested first: a legacy clip is 1, any other with human motion is 3,
        // and the rest are 2.
        int animationType = legacy ? 1 : clip->IsHumanMotion() ? 3 : 2;
        transfer.Transfer(animationType, "m_AnimationType");
        uint32_t size = clip->GetMuscleClipSize();
        transfer.Transfer(size, "m_MuscleClipSize");
        // Backs the default muscle clip made below for a clip without one, such as a legacy clip.
        // It is local, so that default lasts only until this call returns and must not be kept in
        // the clip.
        torvik::memory::ChainedAllocator scratch(4096);
        a::ClipMuscleConstant* muscle = clip->GetRuntimeAsset();
        // The user data carries the allocator while the muscle clip record is transferred. The
        // previous value is put back straight afterwards so that the fields after it see what the
        // caller had set.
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

// Stores a hand-written record as one object. The same Transfer runs twice, first through the
// proxy to describe the layout as a type tree and then through the binary writer to produce the
// bytes, so the tree and the bytes agree as long as Transfer takes the same path both times. The
// file gains the type and its tree here; adding the returned object is left to the caller.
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
    // The object gets local ID 1, so a file can take only one object from this function; others in
    // the same file need IDs from 2 on.
    stored.localID = 1;
    stored.typeID = classID;
    stored.classID = int16_t(classID);
    stored.bytes.assign(data.begin(), data.end());
    // The bytes are written in native order first and swapped in place by walking the tree, so
    // this has to come after both passes. The caller sets file.bigEndian from the same flag to
    // keep the header in step with the data.
    if (swap)
        SwapStreamAlongTypeTree(tree->Root(), stored.bytes.data(), stored.bytes.size(), 0);
    // The file shares ownership of the tree, because the type entry below holds only a raw pointer
    // to it. The pointer stays valid when the vectors grow, since it points at the tree and not at
    // the shared_ptr.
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
    // Only the version number in the tree nodes changes; the stored bytes stay as they are. The
    // trees must already be in the file, so this runs after the object has been added.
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
        // The offset pointers inside the constant are transferred with this allocator as user
        // data, so it has to be set before the nested record is reached.
        transfer.SetUserData(allocator);
        // Wraps the constant so that the version and the choice of names apply to the nested
        // record and not to the asset's own fields.
        OldAvatarConstant old{constant, version, oldNames};
        transfer.Transfer(old, "m_Avatar");
    }

    // Lists the constant's fields by hand for versions 1 to 3. The names of the two skeleton
    // fields follow oldNames and not the version, so the two can be combined freely.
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
            // A null pointer with a count of 0 still writes the field, as an empty array. The
            // field therefore exists in every version and only its content differs below version
            // 3.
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
    // All options are checked before the clip is produced, so these early returns have no object
    // to delete. An empty result together with a message in error means failure.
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
    // Version 6 is left to the engine's own writer. Versions 4 and 5 share one field list in
    // OldClipRecord and differ there only in the version number they set.
    if (options.version == 6)
        AddSerializedFileObject(file, *clip, 1);
    else
    {
        OldClipRecord record{clip, options.version};
        file.objects.push_back(WriteRecord(record, AnimationClip::kClassID, options.swap, file));
    }
    // This applies to either way of storing the clip, since it edits the trees the file owns.
    // FillClip has already put the looping flag where version 1 keeps it.
    if (options.muscleVersion == 1)
        MarkMuscleVersion(file, 1);
    delete_object_internal(clip);
    return WriteSerializedFile(file, nullptr, &error);
}

namespace
{
// The rig's avatar constant, in the rig's allocator: a humanoid, or a generic one with root motion
// on the hips.
a::AvatarConstant* RigAvatarConstant(torvik_testing::HumanoidRig& rig, bool humanoid)
{
    // A null human is what makes the avatar generic; the constant is otherwise built from the same
    // skeleton and pose for both kinds.
    torvik::human::Human* human = humanoid ? torvik_testing::BuildHumanForRig(rig) : nullptr;
    a::AvatarConstant* constant = a::CreateAvatarConstant(rig.skeleton, rig.localPose, rig.localPose, human, nullptr,
                                                          -1, math::trsIdentity(), rig.blob);
    // Names node 1 of the rig, the hips, as the root motion bone. The humanoid keeps the -1 passed
    // above.
    if (human == nullptr)
        constant->m_RootMotionBoneIndex = 1;
    return constant;
}
} // namespace

bool FillAvatarFixture(const std::string& rig, Avatar& avatar, std::string& error)
{
    if (rig != "humanoid" && rig != "generic")
    {
        error = "rig is humanoid or generic";
        return false;
    }
    torvik_testing::HumanoidRig made;
    const a::AvatarConstant* constant = RigAvatarConstant(made, rig == "humanoid");
    // Collects the path of each rig node in node order, so that the avatar receives the readable
    // names next to a constant that refers to nodes by name ID.
    TOSVector tos;
    for (int32_t node = 0; node < made.NodeCount(); ++node)
        ProccessString(tos, made.Path(node));
    avatar.SetAsset(constant, tos);
    return true;
}

std::vector<uint8_t> WriteAvatarFixture(const AvatarFixtureOptions& options, std::string& error)
{
    if ((options.rig != "humanoid" && options.rig != "generic") || options.version < 1 || options.version > 3)
    {
        error = "rig is humanoid or generic and the version 1, 2 or 3";
        return {};
    }
    torvik_testing::HumanoidRig rig;
    // No Avatar object is made: the record writes the constant directly. The constant lies in
    // rig.blob, so the rig has to stay alive until WriteRecord has returned.
    a::AvatarConstant* constant = RigAvatarConstant(rig, options.rig == "humanoid");
    AvatarRecord record{constant, &rig.blob, options.version, options.oldNames};
    SerializedFileDescription file;
    file.bigEndian = options.swap;
    file.objects.push_back(WriteRecord(record, 90, options.swap, file));
    return WriteSerializedFile(file, nullptr, &error);
}

// ---- Generic clips and controllers from a description ----

namespace
{
bool Finite(float value)
{
    return std::isfinite(value);
}

// The curve's value at t, linear between its keys and held before the first and after the last.
float SampleKeys(const std::vector<std::pair<float, float>>& keys, float t)
{
    // Reads the first key without a test, so keys must not be empty. CheckCurve ensures that,
    // along with the ascending times the search below needs.
    if (t <= keys.front().first)
        return keys.front().second;
    // The first key at or after t ends the segment. With keys (0, 0) and (0.3, 60), t = 0.1 gives
    // f = 1/3 and a value of 20. When two keys share a time, the earlier one gives the value at
    // exactly that time and the later one starts the next segment.
    for (size_t i = 1; i < keys.size(); ++i)
        if (t <= keys[i].first)
        {
            const float span = keys[i].first - keys[i - 1].first;
            const float f = span > 0.0f ? (t - keys[i - 1].first) / span : 1.0f;
            return keys[i - 1].second + (keys[i].second - keys[i - 1].second) * f;
        }
    return keys.back().second;
}

// Must pass before a curve is sampled. It refuses empty or oversized key lists, infinities and
// NaN, times that go backwards and, for any class other than 4, an empty attribute. Equal times
// are allowed, which makes a step.
bool CheckCurve(const GenericCurveFixture& curve, std::string& error)
{
    if (curve.keys.empty() || curve.keys.size() > kFixtureMaxKeys)
    {
        error = "a curve has from 1 to " + std::to_string(kFixtureMaxKeys) + " keys";
        return false;
    }
    // Finiteness is tested before the order, because a comparison with NaN is false and would let
    // such a key through.
    for (size_t i = 0; i < curve.keys.size(); ++i)
        if (!Finite(curve.keys[i].first) || !Finite(curve.keys[i].second) ||
            (i > 0 && curve.keys[i].first < curve.keys[i - 1].first))
        {
            error = "curve keys are finite with ascending times";
            return false;
        }
    if (curve.classID != 4 && curve.attribute.empty())
    {
        error = "a renderer curve names its material property";
        return false;
    }
    return true;
}

uint32_t ConditionMode(const std::string& mode)
{
    namespace sm = torvik::statemachine;
    static const std::map<std::string, uint32_t> modes = {
        {"if", sm::kConditionModeIf},           {"ifnot", sm::kConditionModeIfNot},
        {"greater", sm::kConditionModeGreater}, {"less", sm::kConditionModeLess},
        {"equals", sm::kConditionModeEquals},   {"notequal", sm::kConditionModeNotEqual}};
    // An unknown word gives 0, which the caller takes as an error. That works only while no mode
    // in the table has the value 0.
    const auto found = modes.find(mode);
    return found != modes.end() ? found->second : 0u;
}

// Returns 0 for an unknown word, under the same agreement with the caller: 0 is refused, so it
// must not be the value of a real type.
uint32_t ParameterType(const std::string& type)
{
    if (type == "float")
        return torvik::kFloatType;
    if (type == "int")
        return torvik::kInt32Type;
    if (type == "bool")
        return torvik::kBoolType;
    if (type == "trigger")
        return torvik::kTriggerType;
    return 0;
}
} // namespace

// Turns the described curves into one dense table of samples, a row per frame and the curves'
// columns side by side, and binds them in the same order. Every check comes before the clip is
// first touched, so a refused description leaves the clip as it was.
bool FillGenericClip(const GenericClipFixture& description, AnimationClip& clip, std::string& error)
{
    namespace a = torvik::animation;
    const float rate = description.sampleRate, length = description.length;
    // The product is tested as a float before it is converted to a frame count, so even a rate and
    // length whose product overflows to infinity are refused here.
    if (!Finite(rate) || !Finite(length) || rate <= 0.0f || length <= 0.0f || length * rate + 1.0f > kFixtureMaxFrames)
    {
        error = "a clip's rate and length are positive, with at most " + std::to_string(kFixtureMaxFrames) + " frames";
        return false;
    }
    if (description.curves.size() > kFixtureMaxCurves)
    {
        error = "a clip has at most " + std::to_string(kFixtureMaxCurves) + " curves";
        return false;
    }
    // Bindings in curve order: a rotation takes four sample columns (x, y, z, w), a property one.
    std::vector<OrvaneEngine::Animation::GenericBinding> bindings;
    // Counts the floats in one row of samples. It has to match what the sampling loop writes per
    // frame: two rotations and three properties make 2 * 4 + 3 = 11.
    uint32_t columns = 0;
    const RendererMaterialAnimationBinding material;
    for (const GenericCurveFixture& curve : description.curves)
    {
        if (!CheckCurve(curve, error))
            return false;
        OrvaneEngine::Animation::GenericBinding binding;
        // An empty path is given ID 0 directly; any other path is bound by its CRC32, the same
        // hash as elsewhere in these fixtures.
        binding.path = curve.path.empty() ? 0u : ComputeCRC32(curve.path.data(), curve.path.size());
        binding.classID = curve.classID;
        if (curve.classID == 4)
        {
            binding.attribute = 2; // rotation
            columns += 4;
        }
        else
        {
            // Checks the property name and fills the binding from it, so a name that is no
            // material property stops the whole clip before anything is allocated.
            if (!material.GenerateBinding(curve.attribute, false, binding))
            {
                error = "'" + curve.attribute + "' is no material property (material.NAME or material.NAME.r)";
                return false;
            }
            binding.customType = kRendererMaterialPropertyBinding;
            columns += 1;
        }
        bindings.push_back(binding);
    }
    // Rounds up so that the last frame reaches the end of the clip, and adds one for the frame at
    // time 0. At a rate of 30, a length of 0.5 gives 15 + 1 = 16 frames, and a length of 0.51
    // gives 16 + 1 = 17.
    const int32_t frames = int32_t(std::ceil(length * rate)) + 1;
    torvik::memory::ChainedAllocator& allocator = clip.GetClipAllocator();
    a::ClipMuscleConstant* constant = a::CreateDefaultClipMuscleConstant(allocator);
    auto* data = new (allocator.Allocate(sizeof(a::Clip), alignof(a::Clip))) a::Clip();
    a::DenseClip& dense = data->m_DenseClip;
    dense.m_CurveCount = columns;
    // A clip without curves allocates no samples and keeps the dense clip's initial values apart
    // from the curve count of 0. It is still a valid description.
    if (columns != 0)
    {
        dense.m_FrameCount = frames;
        dense.m_SampleRate = rate;
        dense.m_BeginTime = 0.0f;
        dense.m_SampleArraySize = uint32_t(frames) * columns;
        auto* samples =
            static_cast<float*>(allocator.Allocate(dense.m_SampleArraySize * sizeof(float), alignof(float)));
        for (int32_t f = 0; f < frames; ++f)
        {
            // When the length is not a whole number of frames, the last frame is pulled back to
            // the end. For a length of 0.51 at a rate of 30, frame 16 would be at 0.533 and is
            // sampled at 0.51 instead.
            const float t = std::min(float(f) / rate, length);
            // The row pointer then moves forward with each value written, so the curves must be
            // visited in the same order as when the bindings were collected.
            float* row = samples + size_t(f) * columns;
            for (const GenericCurveFixture& curve : description.curves)
            {
                const float value = SampleKeys(curve.keys, t);
                if (curve.classID != 4)
                {
                    *row++ = value;
                    continue;
                }
                // The key value is an angle in degrees about z, and a quaternion needs half of it
                // in radians. 60 degrees becomes (0, 0, 0.5, 0.866). The angle is interpolated
                // before the conversion, so a turn of more than 180 degrees keeps its direction
                // between keys.
                const float half = value * 0.5f * float(M_PI) / 180.0f;
                *row++ = 0.0f;
                *row++ = 0.0f;
                *row++ = std::sin(half);
                *row++ = std::cos(half);
            }
        }
        dense.m_SampleArray.Set(samples);
    }
    constant->m_Clip.Set(data);
    constant->m_StartTime = 0.0f;
    constant->m_StopTime = length;
    constant->m_LoopTime = description.loop;
    clip.SetLegacy(false);
    clip.SetSampleRate(rate);
    clip.GetBindingConstant().genericBindings.assign(bindings.begin(), bindings.end());
    // The size passed on grows with the sample array. 31 frames of 7 columns are 217 floats, or
    // 868 bytes, added to the fixed 4096.
    clip.SetMuscleClip(constant, 4096 + dense.m_SampleArraySize * uint32_t(sizeof(float)));
    return true;
}

namespace
{
// The stored body mask of a layer: the legs (their muscles and the feet's goals, with the root)
// for the lower half, the rest of the full body for the upper; none set when no mask is named.
torvik::animation::HumanPoseMask LayerBodyMask(const std::string& mask)
{
    namespace h = torvik::human;
    // Built for every call because the upper half is defined as the full body without these bits.
    // The root bit is set here, so it belongs to the lower mask and is left out of the upper one.
    h::HumanPoseMask lower;
    lower.set(h::kMaskRootIndex);
    // Takes the degrees of freedom from the start of the left leg up to, but not including, the
    // start of the left arm. This relies on both legs lying next to each other in that numbering.
    for (int32_t dof = h::kLeftLegDoFStart; dof < h::kLeftArmDoFStart; ++dof)
        lower.set(h::kMaskDoFStartIndex + uint32_t(dof));
    for (int32_t goal : {int32_t(h::kLeftFootGoal), int32_t(h::kRightFootGoal)})
        lower.set(h::kMaskGoalStartIndex + uint32_t(goal));
    const h::HumanPoseMask full = h::FullBodyMask();
    uint32_t words[3] = {};
    // Packs the bits into 32-bit words, lowest first: bit 33 becomes bit 1 of words[1]. An empty
    // mask ends the loop at once and leaves all words 0. Any name other than "lower" and "upper"
    // counts as the full body, so names have to be checked beforehand.
    for (uint32_t bit = 0; bit < 66 && !mask.empty(); ++bit)
    {
        const bool set = mask == "lower" ? lower.test(bit) : mask == "upper" ? full.test(bit) && !lower.test(bit)
                                                                             : full.test(bit);
        words[bit / 32] |= set ? 1u << (bit % 32) : 0u;
    }
    return torvik::animation::HumanPoseMask{words[0], words[1], words[2]};
}

// Reserved words in a description: "Any" as the source of a transition and "Exit" as a
// destination. States and sub-state machines may not use them as names, or a transition could be
// read in two ways.
constexpr char kAnyState[] = "Any", kExitState[] = "Exit";

// Gives the ID of a name or path. Parameters, conditions and blend nodes all refer to each other
// through it, so they have to hash exactly the same text.
uint32_t Hash(const std::string& text)
{
    return ComputeCRC32(text.data(), text.size());
}

// One layer's description checked and turned into the builder's terms.
struct CheckedLayer
{
    // Both map a name to its position in the layer's description. A name appears in at most one of
    // the two, which lets a transition or an entry name either kind without saying which.
    std::map<std::string, uint32_t> stateIndex, machineIndex;
    std::vector<int> machineOf;          // each state's innermost sub-state machine, -1 for the layer's own
    std::vector<int> parentOf;           // each sub-state machine's, -1 for the layer's own
    // Dotted paths starting with the layer name, such as "Base Layer.Outer.Inner.Walk". They are
    // hashed into path IDs and also serve as the keys for behaviours.
    std::vector<std::string> machinePaths, fullPaths;
    std::vector<uint32_t> entries, exits; // each sub-state machine's selector destinations
    // Transitions are kept with the state they leave, in the order they were described.
    std::vector<std::vector<torvik_testing::TransitionSpec>> outgoing;
    std::vector<torvik_testing::TransitionSpec> fromAny;
    std::vector<std::vector<torvik_testing::BlendNodeSpec>> motions; // each state's tree, empty for none
    std::vector<size_t> followers; // the layers synchronised to this one, in order
    // The position of this layer's machine in the controller's list. It is set while the machines
    // are built and means nothing for a synchronised layer, which uses the one of the layer it
    // follows.
    uint32_t machine = 0;

    // Whether sub-state machine inner is outer or lies inside it (-1 is the layer's own machine).
    bool Inside(int inner, int outer) const
    {
        // Climbs from inner through its parents. With Inner (1) inside Outer (0), Inside(1, 0)
        // goes from 1 to 0 and is true, while Inside(0, 1) goes from 0 to -1 and is false. The
        // climb ends because a parent is always described before its children and so has a smaller
        // index.
        for (; inner != -1; inner = parentOf[size_t(inner)])
            if (inner == outer)
                return true;
        return false;
    }
};

// A sub-state machine's entry and exit are the selectors 2k and 2k + 1.
uint32_t EntrySelector(int machine)
{
    // Machine 0 takes the first two selectors, machine 1 the next two, so Entry(1) is the encoding
    // base plus 2. FillAnimatorController has to add the selectors in this same order.
    return torvik::statemachine::kSelectorStateEncoding + 2 * uint32_t(machine);
}

uint32_t ExitSelector(int machine)
{
    return EntrySelector(machine) + 1;
}

// A motion's nodes, the node first and each child's after it (children come after their parent).
bool FlattenMotion(const ControllerMotionFixture& motion, size_t clipCount,
                   const std::map<std::string, uint32_t>& parameterType, size_t depth,
                   std::vector<torvik_testing::BlendNodeSpec>& nodes, std::string& error)
{
    namespace a = torvik::animation;
    // An undeclared parameter is treated like one of the wrong type: neither can drive a blend.
    const auto isFloat = [&](const std::string& name)
    {
        const auto found = parameterType.find(name);
        return found != parameterType.end() && found->second == torvik::kFloatType;
    };
    const std::string& blend = motion.blend;
    // Tested before the node is added and before going any deeper, so a description can neither
    // overrun the node limit nor recurse without bound.
    if (nodes.size() >= kFixtureMaxMotionNodes || depth > kFixtureMaxMotionDepth)
    {
        error = "a motion has at most " + std::to_string(kFixtureMaxMotionNodes) + " nodes in " +
                std::to_string(kFixtureMaxMotionDepth) + " levels";
        return false;
    }
    // Reserves this node's place before its children are visited, which gives a parent a smaller
    // index than its children. The index is kept instead of a reference because the recursion adds
    // to the vector and may move its elements.
    const size_t at = nodes.size();
    nodes.emplace_back();
    if (blend.empty())
    {
        // A leaf must name a clip the controller already holds; -1 is not accepted here, unlike
        // for a plain state.
        if (motion.clip < 0 || size_t(motion.clip) >= clipCount || !motion.children.empty())
        {
            error = "a motion without a blend plays a listed clip and has no children";
            return false;
        }
        nodes[at] = torvik_testing::LeafSpec(uint32_t(motion.clip));
        return true;
    }
    const bool twoD = blend == "simple2d" || blend == "freeform2d" || blend == "cartesian2d";
    const size_t parameterCount = blend == "1d" ? 1 : twoD ? 2 : 0;
    // Collects the conditions shared by all blend types into one flag so that they share one
    // message. The parameter list must have exactly 1 entry for 1d, 2 for the two-dimensional
    // types and 0 for direct, where each child names its own.
    bool ok = (blend == "1d" || twoD || blend == "direct") && motion.clip == -1 && !motion.children.empty() &&
              motion.parameters.size() == parameterCount &&
              std::all_of(motion.parameters.begin(), motion.parameters.end(), isFloat);
    torvik_testing::BlendNodeSpec spec;
    spec.type = blend == "1d"            ? a::kBlend1d
                : blend == "simple2d"    ? a::kBlend2dSimpleDirectional
                : blend == "freeform2d"  ? a::kBlend2dFreeformDirectional
                : blend == "cartesian2d" ? a::kBlend2dFreeformCartesian
                                         : a::kBlendDirect;
    if (ok && parameterCount > 0)
        spec.x = Hash(motion.parameters[0]);
    if (ok && parameterCount > 1)
        spec.y = Hash(motion.parameters[1]);
    spec.normalized = motion.normalized;
    // Each child adds to just one of the three lists, according to the blend type. The loop stops
    // at the first bad child, and the half-filled spec is then dropped.
    for (size_t c = 0; ok && c < motion.children.size(); ++c)
    {
        const ControllerMotionChildFixture& child = motion.children[c];
        if (blend == "1d")
        {
            // Thresholds must rise strictly, so two children at the same threshold are refused.
            // The last element read here is the previous child's, which exists whenever c is above
            // 0.
            ok = Finite(child.threshold) && (c == 0 || child.threshold > spec.thresholds.back());
            spec.thresholds.push_back(child.threshold);
        }
        else if (twoD)
        {
            ok = Finite(child.position[0]) && Finite(child.position[1]);
            spec.positions.emplace_back(child.position[0], child.position[1]);
        }
        else
        {
            ok = isFloat(child.parameter);
            spec.directIDs.push_back(Hash(child.parameter));
        }
    }
    if (!ok)
    {
        error = "a '" + blend +
                "' motion: a blend of 1d, simple2d, freeform2d, cartesian2d or direct over children, with one float "
                "parameter (1d) or two (2d), finite ascending thresholds, finite positions and a float parameter per "
                "direct child";
        return false;
    }
    for (const ControllerMotionChildFixture& child : motion.children)
    {
        // The child will take the next free place, so its index is the current size and must be
        // noted before the call. For a root with two children, the first of which has two leaves,
        // the order is root 0, first child 1, its leaves 2 and 3, second child 4.
        spec.children.push_back(uint32_t(nodes.size()));
        if (!FlattenMotion(child.motion, clipCount, parameterType, depth + 1, nodes, error))
            return false;
    }
    // The finished node goes into the reserved place only now, after the recursion. On a failure
    // below, nodes is left partly filled and the caller gives up the whole layer.
    nodes[at] = std::move(spec);
    return true;
}

// Checks one layer with its own machine and resolves its names into indices and selectors. The
// steps build on each other: sub-state machines first, then states, then which machine holds each
// state, then entries and exits, then full paths and finally transitions. On failure checked is
// incomplete and must not be used.
bool CheckLayerMachine(const ControllerLayerFixture& layer, size_t clipCount,
                       const std::map<std::string, uint32_t>& parameterType, CheckedLayer& checked, std::string& error)
{
    const std::string where = "layer '" + layer.name + "': ";
    if (layer.states.empty() || layer.states.size() > kFixtureMaxStates ||
        layer.transitions.size() > kFixtureMaxTransitions || layer.subMachines.size() > kFixtureMaxSubMachines)
    {
        error = where + "from 1 to " + std::to_string(kFixtureMaxStates) + " states, at most " +
                std::to_string(kFixtureMaxTransitions) + " transitions and " + std::to_string(kFixtureMaxSubMachines) +
                " sub-state machines";
        return false;
    }
    for (size_t k = 0; k < layer.subMachines.size(); ++k)
    {
        const ControllerSubMachineFixture& machine = layer.subMachines[k];
        // Looked up before this machine's own name is added, so a machine cannot be its own parent
        // and a parent must come earlier. An empty parent finds nothing because empty names are
        // never added. Adding to the map below does not invalidate this iterator.
        const auto parent = checked.machineIndex.find(machine.parent);
        if (machine.name.empty() || machine.name == kAnyState || machine.name == kExitState ||
            checked.machineIndex.count(machine.name) != 0 ||
            (!machine.parent.empty() && parent == checked.machineIndex.end()))
        {
            error = where + "sub-state machine '" + machine.name +
                    "': a new name (not Any or Exit), inside an earlier one or none";
            return false;
        }
        checked.machineIndex.emplace(machine.name, uint32_t(k));
        checked.parentOf.push_back(machine.parent.empty() ? -1 : int(parent->second));
        // The parent's path is already complete, so nesting needs no recursion: "Base Layer.Outer"
        // plus ".Inner" gives "Base Layer.Outer.Inner".
        checked.machinePaths.push_back(
            (machine.parent.empty() ? layer.name : checked.machinePaths[parent->second]) + "." + machine.name);
    }
    checked.motions.resize(layer.states.size());
    for (size_t i = 0; i < layer.states.size(); ++i)
    {
        const ControllerStateFixture& state = layer.states[i];
        // The emplace both registers the name and detects a repeated one. Sub-state machine names
        // are excluded as well, which keeps the two maps free of shared names.
        if (state.name.empty() || state.name == kAnyState || state.name == kExitState ||
            checked.machineIndex.count(state.name) != 0 || !checked.stateIndex.emplace(state.name, uint32_t(i)).second ||
            state.clip < -1 || (state.clip >= 0 && size_t(state.clip) >= clipCount) || !Finite(state.speed) ||
            !Finite(state.cycleOffset))
        {
            error = "state '" + state.name + "': a new name (not Any), a listed clip or -1, a finite speed and offset";
            return false;
        }
        // A motion tree takes precedence over the state's single clip. The clip number has been
        // checked by then but is not used any further.
        if (!state.motion.blend.empty() &&
            !FlattenMotion(state.motion, clipCount, parameterType, 0, checked.motions[i], error))
        {
            error = "state '" + state.name + "': " + error;
            return false;
        }
        // A single clip becomes a tree of one leaf, so the builder treats both forms alike. A
        // state with clip -1 and no blend keeps an empty list and plays nothing.
        if (state.motion.blend.empty() && state.clip >= 0)
            checked.motions[i] = {torvik_testing::LeafSpec(uint32_t(state.clip))};
    }
    checked.machineOf.assign(layer.states.size(), -1);
    for (size_t k = 0; k < layer.subMachines.size(); ++k)
    {
        const ControllerSubMachineFixture& machine = layer.subMachines[k];
        bool ok = machine.states.size() <= kFixtureMaxStates;
        // A state may be held directly by one machine only. Since machineOf is written at once, a
        // state listed twice in the same machine is refused just like one claimed by two machines.
        for (const std::string& state : machine.states)
        {
            const auto found = checked.stateIndex.find(state);
            ok = ok && found != checked.stateIndex.end() && checked.machineOf[found->second] == -1;
            if (ok)
                checked.machineOf[found->second] = int(k);
        }
        if (!ok)
        {
            error = where + "sub-state machine '" + machine.name + "' holds states of no other";
            return false;
        }
    }
    for (size_t k = 0; k < layer.subMachines.size(); ++k)
    {
        // Runs after all states have been assigned, because both tests need to know where every
        // state lies.
        const ControllerSubMachineFixture& machine = layer.subMachines[k];
        const int self = int(k), parent = checked.parentOf[k];
        const auto entry = checked.stateIndex.find(machine.entry);
        const auto entryMachine = checked.machineIndex.find(machine.entry);
        const auto exit = checked.stateIndex.find(machine.exit);
        // The entry must be directly in this machine, either a state or a nested machine; a state
        // deeper down is not accepted. With Walk inside Inner and Inner inside Outer, Outer may
        // enter at Inner but not at Walk.
        const bool entryOk = (entry != checked.stateIndex.end() && checked.machineOf[entry->second] == self) ||
                             (entryMachine != checked.machineIndex.end() &&
                              checked.parentOf[entryMachine->second] == self);
        // The exit must be a state that lies neither in this machine nor in one nested in it,
        // since leaving would otherwise lead back inside. "Exit" stands for the parent's own exit
        // and so needs a parent.
        const bool exitOk = (exit != checked.stateIndex.end() && !checked.Inside(checked.machineOf[exit->second], self)) ||
                            (machine.exit == kExitState && parent != -1);
        if (!entryOk || !exitOk)
        {
            error = where + "sub-state machine '" + machine.name +
                    "' holds states of no other, enters at one of its own states or sub-state machines and leaves "
                    "for a state outside it (or Exit, inside another)";
            return false;
        }
        // A state is stored as its plain index and a machine as the selector encoding. With
        // entryOk true, exactly one of the two lookups has succeeded, so the second iterator is
        // read only when it is valid.
        checked.entries.push_back(entry != checked.stateIndex.end() ? entry->second
                                                                    : EntrySelector(int(entryMachine->second)));
        checked.exits.push_back(exit != checked.stateIndex.end() ? exit->second : ExitSelector(parent));
    }
    // Needs machineOf to be complete. A state's path runs through its innermost machine, whose
    // path already contains all the outer ones.
    for (size_t i = 0; i < layer.states.size(); ++i)
        checked.fullPaths.push_back(
            (checked.machineOf[i] == -1 ? layer.name : checked.machinePaths[size_t(checked.machineOf[i])]) + "." +
            layer.states[i].name);
    checked.outgoing.resize(layer.states.size());
    for (const ControllerTransitionFixture& transition : layer.transitions)
    {
        const auto from = checked.stateIndex.find(transition.from);
        const auto to = checked.stateIndex.find(transition.to);
        const auto toMachine = checked.machineIndex.find(transition.to);
        const bool fromAny = transition.from == kAnyState;
        const int fromMachine = from != checked.stateIndex.end() ? checked.machineOf[from->second] : -1;
        // "Exit" is meaningful only from a state inside a sub-state machine. From a state of the
        // layer itself, or from "Any", there is no machine to leave and the transition is refused.
        const bool toExit = transition.to == kExitState && fromMachine != -1;
        if ((from == checked.stateIndex.end() && !fromAny) ||
            (to == checked.stateIndex.end() && toMachine == checked.machineIndex.end() && !toExit) ||
            transition.conditions.size() > kFixtureMaxConditions || !Finite(transition.duration) ||
            transition.duration < 0.0f || !Finite(transition.exitTime))
        {
            error = "transition '" + transition.from + "' to '" + transition.to +
                    "': states of the controller, a finite duration of 0 or more, at most " +
                    std::to_string(kFixtureMaxConditions) + " conditions";
            return false;
        }
        torvik_testing::TransitionSpec spec;
        // With Outer as machine 0 and Inner as machine 1, a transition to "Inner" goes to the
        // encoding base plus 2, and one to "Exit" from a state in Inner goes to the base plus 3.
        // That exit selector then leads on to wherever Inner's own exit points.
        spec.destination = to != checked.stateIndex.end() ? to->second
                           : toExit                       ? ExitSelector(fromMachine)
                                                          : EntrySelector(int(toMachine->second));
        spec.duration = transition.duration;
        spec.fixedDuration = true;
        spec.hasExitTime = transition.hasExitTime;
        spec.exitTime = transition.exitTime;
        // Named by its ends, so an animator in it reports a transition of its own.
        const std::string path = (fromAny ? std::string("AnyState") : layer.name + "." + transition.from) + " -> " +
                                 layer.name + "." + transition.to;
        spec.fullPathID = Hash(path);
        for (const ControllerConditionFixture& condition : transition.conditions)
        {
            // Conditions refer to parameters by hash, so an undeclared name has to be caught here:
            // once hashed it would simply match nothing.
            const uint32_t mode = ConditionMode(condition.mode);
            if (mode == 0 || parameterType.count(condition.parameter) == 0 || !Finite(condition.threshold))
            {
                error = "a condition names a known mode and parameter, with a finite threshold";
                return false;
            }
            spec.conditions.push_back(torvik_testing::ConditionSpec{mode, Hash(condition.parameter), condition.threshold});
        }
        (fromAny ? checked.fromAny : checked.outgoing[from->second]).push_back(spec);
    }
    return true;
}
} // namespace

// Works in two phases. Everything up to the check of the behaviours only reads the controller and
// may fail; from the first use of its allocator on there is no failing return. A refused
// description therefore leaves the controller as it was.
bool FillAnimatorController(const ControllerFixture& description, AnimatorController& controller, std::string& error)
{
    namespace sm = torvik::statemachine;
    // The clips must be in the controller already. With an empty list only clip number -1 is
    // accepted.
    const size_t clipCount = controller.GetAnimationClips().size();
    // The base layer, then the ones after it.
    std::vector<ControllerLayerFixture> layers(1);
    // The top-level states form layer 0, so description.layers[0] becomes layer 1. The layer
    // numbers in syncedLayer and in behaviours count the base layer too.
    layers[0].name = "Base Layer";
    layers[0].states = description.states;
    layers[0].transitions = description.transitions;
    layers[0].subMachines = description.subMachines;
    layers.insert(layers.end(), description.layers.begin(), description.layers.end());
    if (description.parameters.size() > kFixtureMaxParameters || layers.size() > kFixtureMaxLayers ||
        description.behaviours.size() > kFixtureMaxBehaviours)
    {
        error = "a controller has at most " + std::to_string(kFixtureMaxParameters) + " parameters, " +
                std::to_string(kFixtureMaxLayers) + " layers and " + std::to_string(kFixtureMaxBehaviours) +
                " behaviours";
        return false;
    }
    std::map<std::string, uint32_t> parameterType;
    std::vector<torvik_testing::ParameterSpec> parameters;
    for (const ControllerParameterFixture& parameter : description.parameters)
    {
        const uint32_t type = ParameterType(parameter.type);
        // A repeated name is refused by the failing emplace, which is also what records the type
        // for the conditions and blend nodes checked later.
        if (parameter.name.empty() || type == 0 || !Finite(parameter.value) ||
            !parameterType.emplace(parameter.name, type).second)
        {
            error = "parameter '" + parameter.name + "': a new name, a float, int, bool or trigger, a finite default";
            return false;
        }
        parameters.push_back({Hash(parameter.name), type, parameter.value});
    }
    std::vector<CheckedLayer> checked(layers.size());
    std::set<std::string> layerNames;
    for (size_t l = 0; l < layers.size(); ++l)
    {
        const ControllerLayerFixture& layer = layers[l];
        // The names must differ because they begin the full paths and are hashed as the layers'
        // bindings. The mask is checked here because LayerBodyMask would treat an unknown name as
        // the full body.
        if (layer.name.empty() || !layerNames.insert(layer.name).second || !Finite(layer.weight) ||
            (layer.blending != "override" && layer.blending != "additive") ||
            (!layer.mask.empty() && layer.mask != "full" && layer.mask != "lower" && layer.mask != "upper"))
        {
            error = "layer '" + layer.name +
                    "': a new name, a finite weight, override or additive, a full, lower or upper mask";
            return false;
        }
        // A layer that follows none has a machine of its own and is checked in full; the rest of
        // the loop body handles synchronised layers.
        if (layer.syncedLayer == -1)
        {
            if (!CheckLayerMachine(layer, clipCount, parameterType, checked[l], error))
                return false;
            continue;
        }
        const int synced = layer.syncedLayer;
        // The range tests come first so that the indexing after them stays in bounds. Following
        // only an earlier layer that follows none rules out chains and cycles, and the clip list
        // must have one entry for each state of the followed layer.
        if (synced < 0 || size_t(synced) >= l || layers[size_t(synced)].syncedLayer != -1 || !layer.states.empty() ||
            !layer.transitions.empty() || !layer.subMachines.empty() ||
            layer.syncedClips.size() != layers[size_t(synced)].states.size() ||
            std::any_of(layer.syncedClips.begin(), layer.syncedClips.end(),
                        [&](int clip) { return clip < -1 || (clip >= 0 && size_t(clip) >= clipCount); }))
        {
            error = "layer '" + layer.name +
                    "' follows an earlier layer that follows none, with a listed clip or -1 for each of its states "
                    "and no states of its own";
            return false;
        }
        // The position in this list decides which motion set the layer plays. It is read again
        // below, both when the states' trees are built and when the layer specs are made.
        checked[size_t(synced)].followers.push_back(l);
    }
    // Behaviour keys: a state's or a sub-state machine's full path in a layer with a machine.
    std::map<StateKey, std::vector<uint32_t>> behaviourSlots;
    for (size_t b = 0; b < description.behaviours.size(); ++b)
    {
        const ControllerBehaviourFixture& behaviour = description.behaviours[b];
        // A synchronised layer has no states of its own, so a behaviour on one is refused just
        // like one on a layer number out of range.
        const bool layerKnown = behaviour.layer >= 0 && size_t(behaviour.layer) < layers.size() &&
                                layers[size_t(behaviour.layer)].syncedLayer == -1;
        const CheckedLayer* owner = layerKnown ? &checked[size_t(behaviour.layer)] : nullptr;
        std::string path;
        if (owner != nullptr && owner->stateIndex.count(behaviour.on) != 0)
            path = owner->fullPaths[owner->stateIndex.at(behaviour.on)];
        else if (owner != nullptr && owner->machineIndex.count(behaviour.on) != 0)
            path = owner->machinePaths[owner->machineIndex.at(behaviour.on)];
        // An empty path means that nothing was found: a path that was found always contains a
        // layer name and so is never empty.
        if (path.empty())
        {
            error = "behaviour on '" + behaviour.on + "': a state or sub-state machine of a layer with its own states";
            return false;
        }
        // Groups the behaviours by key and keeps their described order within each key. The value
        // stored is the behaviour's number, which is also its slot in the controller's behaviour
        // list.
        behaviourSlots[StateKey{Hash(path), behaviour.layer}].push_back(uint32_t(b));
    }

    torvik::memory::ChainedAllocator& allocator = controller.GetAllocator();
    // The names are gathered in a local table and handed over at the end, together with the
    // finished constant.
    TOSVector tos = controller.GetTOS();
    torvik_testing::StateMachineBuilder builder(allocator);
    std::vector<sm::StateMachineConstant*> machines;
    for (size_t l = 0; l < layers.size(); ++l)
    {
        const ControllerLayerFixture& layer = layers[l];
        ProccessString(tos, layer.name);
        if (layer.syncedLayer != -1)
            continue;
        CheckedLayer& c = checked[l];
        // Turns a synchronised layer's clip into a one-leaf tree, or into null where the layer
        // plays nothing for that state.
        const auto tree = [&](int clip)
        {
            return clip >= 0 ? torvik_testing::BlendTreeBuilder::Tree({torvik_testing::LeafSpec(uint32_t(clip))},
                                                                      allocator)
                             : nullptr;
        };
        std::vector<sm::StateConstant*> states;
        for (size_t i = 0; i < layer.states.size(); ++i)
        {
            const ControllerStateFixture& state = layer.states[i];
            // One motion per motion set: the layer's own, then each synchronised layer's.
            std::vector<torvik::animation::BlendTreeConstant*> trees = {
                c.motions[i].empty() ? nullptr : torvik_testing::BlendTreeBuilder::Tree(c.motions[i], allocator)};
            // The order must be that of the followers list: set 0 is the layer's own motion, set 1
            // the first follower's, and so on. A null tree still takes its place, so the later
            // sets do not shift.
            for (size_t follower : c.followers)
                trees.push_back(tree(layers[follower].syncedClips[i]));
            // Adds the text to the name table and yields its ID, so each ID stored in a state also
            // has a readable name in the table.
            const uint32_t nameID = ProccessString(tos, state.name);
            const uint32_t pathID = ProccessString(tos, c.fullPaths[i]);
            sm::StateConstant* made = builder.State(c.outgoing[i], trees, nameID, pathID, pathID);
            made->m_Speed = state.speed;
            made->m_CycleOffset = state.cycleOffset;
            states.push_back(made);
        }
        std::vector<sm::SelectorStateConstant*> selectors;
        for (size_t k = 0; k < layer.subMachines.size(); ++k)
        {
            const uint32_t pathID = ProccessString(tos, c.machinePaths[k]);
            // Entry first, then exit, for each machine in turn. This gives machine k the positions
            // 2k and 2k + 1, which is what EntrySelector and ExitSelector have already written
            // into the destinations. Each selector has a single destination with no condition.
            selectors.push_back(builder.Selector(true, pathID, {{c.entries[k], {}}}));
            selectors.push_back(builder.Selector(false, pathID, {{c.exits[k], {}}}));
        }
        std::vector<sm::TransitionConstant*> any;
        for (const torvik_testing::TransitionSpec& spec : c.fromAny)
            any.push_back(builder.Transition(spec));
        // Taken before the push, so it is the index the machine is about to get. It can differ
        // from the layer number, because synchronised layers add no machine: with layer 1
        // following layer 0, layer 2 has machine 1.
        c.machine = uint32_t(machines.size());
        // The last count is the number of motion sets, and must equal the number of trees each
        // state was given above.
        machines.push_back(sm::CreateStateMachineConstant(
            states.data(), uint32_t(states.size()), 0, any.data(), uint32_t(any.size()), selectors.data(),
            uint32_t(selectors.size()), uint32_t(1 + c.followers.size()), allocator));
    }
    std::vector<torvik_testing::LayerSpec> layerSpecs;
    for (size_t l = 0; l < layers.size(); ++l)
    {
        const ControllerLayerFixture& layer = layers[l];
        if (layer.syncedLayer == -1)
        {
            layerSpecs.push_back({checked[l].machine, 0, layer.weight, false});
            continue;
        }
        const CheckedLayer& followed = checked[size_t(layer.syncedLayer)];
        // Finds this layer's place among the followers and adds 1, since set 0 belongs to the
        // followed layer. With followers 2 and 3, layer 3 is at place 1 and plays set 2.
        const size_t set = size_t(std::find(followed.followers.begin(), followed.followers.end(), l) -
                                  followed.followers.begin());
        layerSpecs.push_back({followed.machine, uint32_t(set + 1), layer.weight, layer.syncedTiming});
    }
    // States, machines and layers were named on the way; the parameters are added here so that the
    // table covers them as well.
    for (const ControllerParameterFixture& parameter : description.parameters)
        ProccessString(tos, parameter.name);
    torvik::animation::ControllerConstant* constant =
        torvik_testing::ControllerBuilder(allocator).Controller(machines, layerSpecs, parameters);
    // The layer specs carry no name, blending mode or mask, so these are set on the built constant
    // afterwards. This relies on the builder keeping the layers in the order of layerSpecs.
    for (size_t l = 0; l < layers.size(); ++l)
    {
        torvik::animation::LayerConstant& made = *constant->m_LayerArray[l];
        made.m_Binding = Hash(layers[l].name);
        made.m_LayerBlendingMode = layers[l].blending == "additive" ? 1u : 0u;
        made.m_BodyMask = LayerBodyMask(layers[l].mask);
    }
    controller.SetController(constant, 4096);
    controller.EditTOS() = std::move(tos);
    // One slot per behaviour, each key's slots together, the keys in ascending order.
    StateMachineBehaviourVectorDescription behaviours;
    // The map hands out its keys in ascending order, as the sorted insertion needs. If behaviours
    // 0 and 2 are on the state whose key comes first and 1 on another, the indices are 0, 2, 1 and
    // the ranges are (0, 2) and (2, 1), as start and count.
    for (const auto& [key, slots] : behaviourSlots)
    {
        StateRange range;
        range.m_StartIndex = uint32_t(behaviours.m_StateMachineBehaviourIndices.size());
        range.m_Count = uint32_t(slots.size());
        for (uint32_t slot : slots)
            behaviours.m_StateMachineBehaviourIndices.push_back(slot);
        behaviours.m_StateMachineBehaviourRanges.insert_sorted(key, range);
    }
    controller.EditBehaviours().clear();
    // Makes one empty reference per described behaviour. Slot b belongs to
    // description.behaviours[b], so whoever supplies the scripts can assign them by that number.
    controller.EditBehaviours().resize_initialized(description.behaviours.size(), PPtr<MonoBehaviour>());
    controller.EditBehaviourDescription() = std::move(behaviours);
    return true;
}

bool FillAndWakeAnimatorController(const ControllerFixture& description, AnimatorController& controller,
                                   std::string& error)
{
    // The controller is awakened only after a complete fill; after a refused one it stays as it
    // was and is not awakened.
    if (!FillAnimatorController(description, controller, error))
        return false;
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    return true;
}

AnimatorController* ProduceAnimatorController(const ControllerFixture& description, std::string& error,
                                              const std::vector<AnimationClip*>& clips)
{
    // Returns a new controller that the caller has to delete, or null with a message in error. The
    // clips stay the caller's: they are only referenced, and are not deleted on failure.
    auto* controller = static_cast<AnimatorController*>(
        Object::Produce(AnimatorController::kClassID, 0, kMemAnimation, kCreateObjectDefault));
    // This must come before the fill, which checks the clip numbers against this list. The order
    // of the clips gives them their numbers.
    for (AnimationClip* clip : clips)
        controller->EditAnimationClips().push_back(PPtr<AnimationClip>(clip));
    if (!FillAndWakeAnimatorController(description, *controller, error))
    {
        delete_object_internal(controller);
        return nullptr;
    }
    return controller;
}

ControllerFixture WaveController(const std::string& condition)
{
    ControllerFixture controller;
    // Any text other than "bool" gives a trigger, so a caller that wants to refuse other words has
    // to check first, as WriteControllerFixture does.
    const bool trigger = condition != "bool";
    controller.parameters = {{"Wave", trigger ? "trigger" : "bool", 0}};
    // The states play clips 0 and 1, so the controller must hold at least two clips, the idle one
    // first. There is no way back from "Wave" to "Idle".
    controller.states = {{"Idle", 0, 1}, {"Wave", 1, 1}};
    controller.transitions = {{"Idle", "Wave", {{"if", "Wave", 0}}, 0.2f, false, 0}};
    return controller;
}

ControllerFixture LampController(bool clips)
{
    ControllerFixture controller;
    controller.parameters = {{"Speed", "float", 0}, {"Mode", "int", 0}, {"Lit", "bool", 0}, {"Flash", "trigger", 0}};
    // With clips false both states have clip -1, so the controller can be filled without any clip;
    // with clips true it needs two.
    controller.states = {{"Dim", clips ? 0 : -1, 1}, {"Lit", clips ? 1 : -1, 1}};
    // The bool moves between the two states in both directions, while the trigger restarts "Lit"
    // from itself.
    controller.transitions = {{"Dim", "Lit", {{"if", "Lit", 0}}, 0.1f, false, 0},
                              {"Lit", "Dim", {{"ifnot", "Lit", 0}}, 0.1f, false, 0},
                              {"Lit", "Lit", {{"if", "Flash", 0}}, 0.1f, false, 0}};
    return controller;
}

GenericClipFixture LampClip(const std::string& path, float r, float g, float b)
{
    GenericClipFixture clip;
    // One key per channel holds the colour constant, since a curve keeps its only key's value at
    // all times. Alpha has no curve, and the rate and length keep the description's defaults.
    for (const auto& [channel, value] : {std::pair<const char*, float>{"r", r}, {"g", g}, {"b", b}})
        clip.curves.push_back({path, 23, std::string("material._Color.") + channel, {{0.0f, value}}});
    return clip;
}

namespace
{
constexpr char kUpperBone[] = "Lower/Middle/Upper";
constexpr char kUpperCube[] = "Lower/Middle/Upper/UpperCube";

// A pose reached in 0.3 seconds and held until the clip ends at 1 second, since a curve keeps its
// last value. Each clip starts at angle 0 and colour (0, 0.1, 1), which is the idle pose, so they
// all begin alike. For WaveClip, at 0.15 seconds the angle is 30 and both red and blue are 0.5.
GenericClipFixture PoseClip(float angle, float red, float green, float blue)
{
    GenericClipFixture clip;
    clip.length = 1;
    clip.loop = false;
    clip.curves = {{kUpperBone, 4, "", {{0.0f, 0.0f}, {0.3f, angle}}},
                   {kUpperCube, 23, "material._Color.r", {{0.0f, 0.0f}, {0.3f, red}}},
                   {kUpperCube, 23, "material._Color.g", {{0.0f, 0.1f}, {0.3f, green}}},
                   {kUpperCube, 23, "material._Color.b", {{0.0f, 1.0f}, {0.3f, blue}}}};
    return clip;
}
} // namespace

GenericClipFixture IdleClip()
{
    // The target equals the starting values, so the pose does not change over the clip.
    return PoseClip(0.0f, 0.0f, 0.1f, 1.0f);
}

GenericClipFixture WaveClip()
{
    return PoseClip(60.0f, 1.0f, 0.1f, 0.0f);
}

GenericClipFixture BowClip()
{
    return PoseClip(-60.0f, 0.0f, 1.0f, 0.0f);
}

// An unknown name returns false and leaves clip untouched. The names are case-sensitive.
bool FixtureClipNamed(const std::string& name, GenericClipFixture& clip)
{
    if (name == "Idle")
        clip = IdleClip();
    else if (name == "Wave")
        clip = WaveClip();
    else if (name == "Bow")
        clip = BowClip();
    else
        return false;
    return true;
}

namespace
{
namespace sm = torvik::statemachine;

// ---- Controllers stored by older state and node versions ----

// Test-only records of the whole controller in the layouts of those versions, over the records
// of a filled controller (or empty stand-ins, to describe the layout): a state of version 1 or 2
// names its clips by ID in its nodes and carries a leaf table that turns them into indices; a
// node of version 1 keeps its thresholds in itself and has no one-dimensional data. Everything
// else is the engine's own transfer.
template<class T>
T& StandInRecord()
{
    // One record per type, made on first use with the engine's creation defaults and shared by
    // every caller. It is there to give the transfer something to describe, so nothing should be
    // written into it.
    static T record = []
    {
        T made{};
        TorvikCreationDefaults<T>::Apply(made);
        return made;
    }();
    return record;
}

// An element of a pointer array: "OffsetPtr" holding "data".
template<class Record>
struct OldPointerElement
{
    static const char* GetTypeString() { return "OffsetPtr"; }
    Record data;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(data, "data");
    }
};

template<class Record, class Item>
std::vector<OldPointerElement<Record>> OldElements(const OffsetPtr<OffsetPtr<Item>>& items, uint32_t count,
                                                   const std::vector<uint32_t>* clipIDs)
{
    std::vector<OldPointerElement<Record>> elements;
    // The elements point into the existing controller and own nothing, so they must not outlive
    // it. A null array gives an empty list even when its count is not 0.
    for (uint32_t i = 0; i < count && !items.IsNull(); ++i)
        elements.push_back({Record{items[i].Get(), clipIDs}});
    return elements;
}

template<int kStateVersion, int kNodeVersion>
struct OldControllerForm
{
    using ClipIDs = std::vector<uint32_t>;

    // One blend tree node. The pointers are null when the layout is being described, because the
    // proxy then works on a default element; the shared default record is used in that case. Tree,
    // State, Machine and Constant follow the same pattern.
    struct Node
    {
        static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
        a::BlendTreeNodeConstant* node = nullptr;
        const ClipIDs* clipIDs = nullptr;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            a::BlendTreeNodeConstant& n = node != nullptr ? *node : StandInRecord<a::BlendTreeNodeConstant>();
            transfer.SetVersion(kNodeVersion);
            transfer.Transfer(n.m_BlendType, "m_BlendType");
            transfer.Transfer(n.m_BlendEventID, "m_BlendEventID");
            transfer.Transfer(n.m_BlendEventYID, "m_BlendEventYID");
            TransferOffsetPtr(n.m_ChildIndices, "m_ChildIndices", n.m_ChildCount, transfer);
            if constexpr (kNodeVersion >= 2)
                TransferOffsetPtrRecord(n.m_Blend1dData, "m_Blend1dData", transfer);
            TransferOffsetPtrRecord(n.m_Blend2dData, "m_Blend2dData", transfer);
            TransferOffsetPtrRecord(n.m_BlendDirectData, "m_BlendDirectData", transfer);
            // Works on a copy so that the controller being stored keeps its index. For states of
            // version 1 and 2 the index becomes the clip's ID: with IDs {70, 80}, clip 1 is
            // written as 80. A value outside the list, such as the one for no clip, is written
            // unchanged.
            uint32_t clip = n.m_ClipID;
            if (kStateVersion <= 2 && clipIDs != nullptr && clip < clipIDs->size())
                clip = (*clipIDs)[clip];
            transfer.Transfer(clip, "m_ClipID");
            transfer.Transfer(n.m_Duration, "m_Duration");
            transfer.Transfer(n.m_CycleOffset, "m_CycleOffset");
            transfer.Transfer(n.m_Mirror, "m_Mirror");
            transfer.Align();
            if constexpr (kNodeVersion == 1)
            {
                // The thresholds are taken from the one-dimensional data, which this version does
                // not write. A node without such data still writes the field, as an empty array.
                std::vector<float> thresholds;
                if (const a::Blend1dDataConstant* data = n.m_Blend1dData.Get();
                    data != nullptr && !data->m_ChildThresholdArray.IsNull())
                    thresholds.assign(data->m_ChildThresholdArray.Get(),
                                      data->m_ChildThresholdArray.Get() + data->m_ChildCount);
                transfer.Transfer(thresholds, "m_ChildThresholdArray");
            }
        }
    };

    struct Tree
    {
        static const char* GetTypeString() { return "BlendTreeConstant"; }
        a::BlendTreeConstant* tree = nullptr;
        const ClipIDs* clipIDs = nullptr;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            a::BlendTreeConstant& t = tree != nullptr ? *tree : StandInRecord<a::BlendTreeConstant>();
            auto nodes = OldElements<Node>(t.m_NodeArray, t.m_NodeCount, clipIDs);
            transfer.Transfer(nodes, "m_NodeArray");
        }
    };

    // One entry of the leaf table: ids[j] is the ID of the clip with index indexOffset + j. This
    // is how a reader gets from the IDs in the nodes back to clip indices.
    struct Leaf
    {
        static const char* GetTypeString() { return "LeafInfoConstant"; }
        std::vector<uint32_t> ids;
        uint32_t indexOffset = 0;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(ids, "m_IDArray");
            transfer.Transfer(indexOffset, "m_IndexOffset");
        }
    };

    // One entry per motion set: the IDs of the clips from the first to the last its tree plays,
    // from the first's index on.
    static std::vector<Leaf> LeafTable(const sm::StateConstant& state, const ClipIDs* clipIDs)
    {
        // There is one entry for each motion set, even for a set without a motion, so that an
        // entry can be found by set number. Such entries, and all of them when there are no clip
        // IDs, stay empty with offset 0.
        std::vector<Leaf> leaves(state.m_BlendTreeConstantIndexCount);
        for (uint32_t set = 0; set < state.m_BlendTreeConstantIndexCount && clipIDs != nullptr; ++set)
        {
            // A set refers to its tree by index, and a negative or too large index means that the
            // set plays nothing.
            const int32_t index = state.m_BlendTreeConstantIndexArray[set];
            if (index < 0 || uint32_t(index) >= state.m_BlendTreeConstantCount)
                continue;
            const a::BlendTreeConstant& tree = *state.m_BlendTreeConstantArray[uint32_t(index)];
            // Finds the lowest and highest clip the tree plays. Inner nodes without a clip do not
            // count, since their value lies outside the list. If first is still at its starting
            // value afterwards, the tree has no clip at all.
            uint32_t first = UINT32_MAX, last = 0;
            for (uint32_t n = 0; n < tree.m_NodeCount; ++n)
                if (const uint32_t clip = tree.m_NodeArray[n]->m_ClipID; clip < clipIDs->size())
                    first = std::min(first, clip), last = std::max(last, clip);
            if (first == UINT32_MAX)
                continue;
            // Covers the whole span without gaps, including clips the tree does not play. A tree
            // that plays clips 3 and 5 gets offset 3 and the IDs of clips 3, 4 and 5, so that clip
            // 5 is entry 2 and 3 + 2 is 5 again.
            leaves[set].indexOffset = first;
            leaves[set].ids.assign(clipIDs->begin() + first, clipIDs->begin() + last + 1);
        }
        return leaves;
    }

    struct State
    {
        static const char* GetTypeString() { return "StateConstant"; }
        sm::StateConstant* state = nullptr;
        const ClipIDs* clipIDs = nullptr;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            sm::StateConstant& s = state != nullptr ? *state : StandInRecord<sm::StateConstant>();
            transfer.SetVersion(kStateVersion);
            TransferOffsetPtr(s.m_TransitionConstantArray, "m_TransitionConstantArray", s.m_TransitionConstantCount,
                              transfer);
            TransferOffsetPtr(s.m_BlendTreeConstantIndexArray, "m_BlendTreeConstantIndexArray",
                              s.m_BlendTreeConstantIndexCount, transfer);
            auto trees = OldElements<Tree>(s.m_BlendTreeConstantArray, s.m_BlendTreeConstantCount, clipIDs);
            transfer.Transfer(trees, "m_BlendTreeConstantArray");
            transfer.Transfer(s.m_NameID, "m_NameID");
            transfer.Transfer(s.m_PathID, "m_PathID");
            transfer.Transfer(s.m_FullPathID, "m_FullPathID");
            transfer.Transfer(s.m_TagID, "m_TagID");
            transfer.Transfer(s.m_SpeedParamID, "m_SpeedParamID");
            transfer.Transfer(s.m_MirrorParamID, "m_MirrorParamID");
            transfer.Transfer(s.m_CycleOffsetParamID, "m_CycleOffsetParamID");
            transfer.Transfer(s.m_Speed, "m_Speed");
            transfer.Transfer(s.m_CycleOffset, "m_CycleOffset");
            transfer.Transfer(s.m_IKOnFeet, "m_IKOnFeet");
            transfer.Transfer(s.m_WriteDefaultValues, "m_WriteDefaultValues");
            transfer.Transfer(s.m_Loop, "m_Loop");
            transfer.Transfer(s.m_Mirror, "m_Mirror");
            // The leaf table exists only in versions 1 and 2. It follows the flags directly and
            // comes before the final align, which is part of the stored layout.
            if constexpr (kStateVersion <= 2)
            {
                std::vector<Leaf> leaves = LeafTable(s, clipIDs);
                transfer.Transfer(leaves, "m_LeafInfoArray");
            }
            transfer.Align();
        }
    };

    struct Machine
    {
        static const char* GetTypeString() { return "StateMachineConstant"; }
        sm::StateMachineConstant* machine = nullptr;
        const ClipIDs* clipIDs = nullptr;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            sm::StateMachineConstant& m = machine != nullptr ? *machine : StandInRecord<sm::StateMachineConstant>();
            auto states = OldElements<State>(m.m_StateConstantArray, m.m_StateConstantCount, clipIDs);
            transfer.Transfer(states, "m_StateConstantArray");
            TransferOffsetPtr(m.m_AnyStateTransitionConstantArray, "m_AnyStateTransitionConstantArray",
                              m.m_AnyStateTransitionConstantCount, transfer);
            TransferOffsetPtr(m.m_SelectorStateConstantArray, "m_SelectorStateConstantArray",
                              m.m_SelectorStateConstantCount, transfer);
            transfer.Transfer(m.m_DefaultState, "m_DefaultState");
            transfer.Transfer(m.m_MotionSetCount, "m_MotionSetCount");
        }
    };

    struct Constant
    {
        static const char* GetTypeString() { return "ControllerConstant"; }
        a::ControllerConstant* constant = nullptr;
        const ClipIDs* clipIDs = nullptr;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            a::ControllerConstant& c = constant != nullptr ? *constant : StandInRecord<a::ControllerConstant>();
            TransferOffsetPtr(c.m_LayerArray, "m_LayerArray", c.m_LayerCount, transfer);
            auto machines = OldElements<Machine>(c.m_StateMachineArray, c.m_StateMachineCount, clipIDs);
            transfer.Transfer(machines, "m_StateMachineArray");
            TransferOffsetPtrRecord(c.m_Values, "m_Values", transfer);
            TransferOffsetPtrRecord(c.m_DefaultValues, "m_DefaultValues", transfer);
        }
    };

    // The asset's fields as the engine stores them, its controller constant in this form.
    struct Asset
    {
        static const char* GetTypeString() { return "AnimatorController"; }
        AnimatorController* controller = nullptr;
        const ClipIDs* clipIDs = nullptr;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            AnimatorController& c = *controller;
            ConstantString name = c.GetNameString();
            transfer.Transfer(name, "m_Name", kHideInEditorMask);
            transfer.Align();
            transfer.SetVersion(5);
            transfer.Align();
            // The controller's allocator serves as user data only while the controller constant is
            // transferred, and the outer value is restored before the names and references that
            // follow.
            void* outer = transfer.GetUserData();
            transfer.SetUserData(static_cast<torvik::memory::Allocator*>(&c.GetAllocator()));
            uint32_t size = c.GetControllerSize();
            transfer.Transfer(size, "m_ControllerSize");
            // Holds a null pointer for a controller that has not been filled. Constant then falls
            // back to the default record, which is enough to describe the layout.
            Constant constant{c.GetAsset(), clipIDs};
            transfer.Transfer(constant, "m_Controller");
            transfer.SetUserData(outer);
            transfer.Transfer(c.EditTOS(), "m_TOS");
            transfer.Transfer(c.EditAnimationClips(), "m_AnimationClips");
            transfer.Transfer(c.EditBehaviourDescription(), "m_StateMachineBehaviourVectorDescription");
            transfer.Transfer(c.EditBehaviours(), "m_StateMachineBehaviours");
            transfer.Align();
        }
    };
};

// The controller's object of an older form: its type (tree through the proxy transfer) and its
// bytes through the streamed writer, clip references as the stored file at path names them.
template<int kStateVersion, int kNodeVersion>
SerializedFileWriterObject WriteOldControllerObject(AnimatorController& controller, const std::vector<uint32_t>& clipIDs,
                                                    const std::string& path, bool swap,
                                                    SerializedFileDescription& file)
{
    // The record only points at the controller and the IDs, and both have to stay alive until
    // WriteRecord has returned.
    typename OldControllerForm<kStateVersion, kNodeVersion>::Asset asset{&controller, &clipIDs};
    PersistentManager* manager = GetPersistentManagerIfExists();
    // Without a persistent manager there is no file to resolve references against, so the record
    // is written directly.
    if (manager == nullptr)
        return WriteRecord(asset, AnimatorController::kClassID, swap, file);
    manager->Lock();
    // While this is set, references are written relative to the file at path, so the controller's
    // clips come out as objects of its own file. The manager stays locked for the whole write, and
    // the mark must be reset to -1 before unlocking so that later writes are not affected.
    manager->SetFileBeingWritten(manager->InsertPathNameInternal(path, true));
    SerializedFileWriterObject stored = WriteRecord(asset, AnimatorController::kClassID, swap, file);
    manager->SetFileBeingWritten(-1);
    manager->Unlock();
    return stored;
}

template<int kStateVersion, int kNodeVersion>
void OldControllerTree(TypeTree& tree)
{
    auto* controller = static_cast<AnimatorController*>(
        Object::Produce(AnimatorController::kClassID, 0, kMemAnimation, kCreateObjectDefault));
    // No clip IDs are given because only the layout is wanted. The controller is an unfilled one
    // that serves as a source for the asset's fields and is deleted again here.
    typename OldControllerForm<kStateVersion, kNodeVersion>::Asset asset{controller, nullptr};
    ProxyTransfer proxy(tree, kReadWriteFromSerializedFile, &asset, 0);
    proxy.Transfer(asset, "Base");
    delete_object_internal(controller);
}

// Calls run<S, N>() for the stored versions (states 1 to 3, nodes 1 or 2).
template<class Run>
auto ForStoredVersions(int stateVersion, int nodeVersion, Run run)
{
    // Turns run-time numbers into template arguments. State versions other than 1 and 2 are taken
    // as 3, and node versions other than 1 as 2, so range checks are left to the caller. Every
    // branch has to return the same type, as the result type is deduced.
    if (stateVersion == 1)
        return nodeVersion == 1 ? run.template operator()<1, 1>() : run.template operator()<1, 2>();
    if (stateVersion == 2)
        return nodeVersion == 1 ? run.template operator()<2, 1>() : run.template operator()<2, 2>();
    return nodeVersion == 1 ? run.template operator()<3, 1>() : run.template operator()<3, 2>();
}

// Never opened here: it only gives the objects an identity in the persistent manager and gives the
// references a file to point into.
constexpr char kDescribedControllerPath[] = "animfixtures-controller.assets";

// The described controller's file: the controller at local ID 1 (first), its clips at 2, 3, ...
bool DescribedControllerFile(const ControllerFileFixture& description, const DescribedControllerOptions& options,
                             SerializedFileDescription& file, std::string& error)
{
    if (options.stateVersion < 1 || options.stateVersion > 3 || options.nodeVersion < 1 || options.nodeVersion > 2)
    {
        error = "states are stored by version 1, 2 or 3 and nodes by version 1 or 2";
        return false;
    }
    if (options.unsortedRanges)
    {
        // Counts distinct places, not behaviours: two behaviours on the same state share one
        // range, and a single range cannot be out of order.
        std::set<std::pair<int, std::string>> keys;
        for (const ControllerBehaviourFixture& behaviour : description.controller.behaviours)
            keys.emplace(behaviour.layer, behaviour.on);
        if (keys.size() < 2)
        {
            error = "unsorted ranges need behaviours on at least two states or sub-state machines";
            return false;
        }
    }
    std::vector<uint32_t> clipIDs = description.clipIDs;
    // Without given IDs, each clip is identified by the hash of its name. They are checked for
    // every version but enter the file only with states of version 1 or 2.
    if (clipIDs.empty())
        for (const auto& [name, clip] : description.clips)
            clipIDs.push_back(Hash(name));
    if (clipIDs.size() != description.clips.size() ||
        std::find(clipIDs.begin(), clipIDs.end(), a::kBlendTreeNoID) != clipIDs.end())
    {
        error = "clip IDs: one per clip, none 4294967295";
        return false;
    }
    // The objects take the instance IDs the persistent manager gives their place in the file, so
    // the controller's clip list is stored as references into the file itself.
    const std::string path = kDescribedControllerPath;
    PersistentManager& manager = GetPersistentManager();
    auto produce = [&](int classID, int64_t localID)
    {
        return Object::Produce(classID, manager.GetInstanceIDFromPathAndFileID(path, localID), kMemAnimation,
                               kCreateObjectDefault);
    };
    auto* controller = static_cast<AnimatorController*>(produce(AnimatorController::kClassID, 1));
    controller->SetName(description.name.c_str());
    // Every object is recorded here as soon as it exists, so the loop at the end deletes all of
    // them on success and on failure. The controller has to stay first: the code below and
    // WriteControllerObject both count on it.
    std::vector<std::pair<Object*, int64_t>> objects = {{controller, 1}};
    bool filled = description.clips.size() <= kFixtureMaxClips;
    if (!filled)
        error = "a controller has at most " + std::to_string(kFixtureMaxClips) + " clips";
    // Ends at the first clip that fails, with its message in error. Clip i gets local ID i + 2,
    // because the controller has 1.
    for (size_t i = 0; i < description.clips.size() && filled; ++i)
    {
        auto* clip = static_cast<AnimationClip*>(produce(AnimationClip::kClassID, int64_t(i) + 2));
        clip->SetName(description.clips[i].first.c_str());
        objects.emplace_back(clip, int64_t(i) + 2);
        controller->EditAnimationClips().push_back(PPtr<AnimationClip>(clip));
        filled = FillGenericClip(description.clips[i].second, *clip, error);
    }
    // Runs after all clips have been added to the controller, because the fill checks the clip
    // numbers against that list.
    filled = filled && FillAnimatorController(description.controller, *controller, error);
    if (filled)
    {
        if (options.unsortedRanges)
        {
            // The ranges are copied out and inserted again starting from the last key. Only their
            // order is touched; each range still points at the same behaviour indices.
            auto& ranges = controller->EditBehaviourDescription().m_StateMachineBehaviourRanges;
            std::vector<std::pair<StateKey, StateRange>> sorted(ranges.begin(), ranges.end());
            ranges.clear();
            for (auto entry = sorted.rbegin(); entry != sorted.rend(); ++entry)
                ranges.insert(*entry);
        }
        file.bigEndian = options.swap;
        // State version 3 with node version 2 goes through the engine's own writer. Every other
        // combination stores the controller through OldControllerForm and only the clips through
        // the engine.
        if (options.stateVersion == 3 && options.nodeVersion == 2)
            AddSerializedFileObjectsOfPath(file, path, objects);
        else
        {
            file.objects.push_back(ForStoredVersions(
                options.stateVersion, options.nodeVersion, [&]<int S, int N>()
                { return WriteOldControllerObject<S, N>(*controller, clipIDs, path, options.swap, file); }));
            // Skips the controller, which has just been added by hand. Adding it again would store
            // local ID 1 twice.
            AddSerializedFileObjectsOfPath(file, path, {objects.begin() + 1, objects.end()});
        }
    }
    for (const auto& [object, localID] : objects)
        delete_object_internal(object);
    return filled;
}
} // namespace

// Gives the type tree alone, without storing an object. The version numbers are not checked here,
// so the mapping of ForStoredVersions applies to values out of range.
void StoredControllerTree(int stateVersion, int nodeVersion, TypeTree& tree)
{
    ForStoredVersions(stateVersion, nodeVersion, [&]<int S, int N>() { OldControllerTree<S, N>(tree); });
}

bool WriteControllerObject(const ControllerFileFixture& description, const DescribedControllerOptions& options,
                           std::vector<uint8_t>& bytes, TypeTree& tree, std::string& error)
{
    SerializedFileDescription file;
    if (!DescribedControllerFile(description, options, file, error))
        return false;
    // The controller is the first object of the file in either way of storing it. The bytes and
    // the tree are copied out because the file description, which owns the trees, ends with this
    // function.
    bytes = file.objects.front().bytes;
    for (const SerializedFileWriterType& type : file.types)
        if (type.classID == AnimatorController::kClassID)
            tree = *type.tree;
    return true;
}

std::vector<uint8_t> WriteControllerFixture(const ControllerFileFixture& description,
                                            const DescribedControllerOptions& options, std::string& error)
{
    SerializedFileDescription file;
    if (!DescribedControllerFile(description, options, file, error))
        return {};
    return WriteSerializedFile(file, nullptr, &error);
}

std::vector<uint8_t> WriteControllerFixture(const ControllerFixtureOptions& options, std::string& error)
{
    if (options.condition != "trigger" && options.condition != "bool")
    {
        error = "condition is trigger or bool";
        return {};
    }
    ControllerFileFixture wave;
    // The order matters: WaveController's states play clip 0 for "Idle" and clip 1 for "Wave".
    wave.clips = {{"Idle", IdleClip()}, {"Wave", WaveClip()}};
    wave.controller = WaveController(options.condition);
    return WriteControllerFixture(wave, {options.swap, false}, error);
}

std::vector<uint8_t> WriteOverrideFixture(const OverrideFixtureOptions& options, std::string& error)
{
    // Everything is checked before an object is made, so a refused command leaves nothing behind.
    PersistentManager& manager = GetPersistentManager();
    // Looks up the object by its place in the other file, at local ID 1, which is where
    // DescribedControllerFile puts its controller. It is only referenced from here on and does not
    // belong to this function.
    RuntimeAnimatorController* overridden = PPtr<RuntimeAnimatorController>::FromInstanceID(
        manager.GetInstanceIDFromPathAndFileID(options.controllerPath, 1));
    if (overridden == nullptr)
    {
        error = options.controllerPath + " holds no animator controller at local ID 1";
        return {};
    }
    const AnimationClipVector originals = overridden->GetAnimationClips();
    std::vector<std::string> overrideNames; // one clip each, in the order first named
    for (size_t i = 0; i < options.pairs.size(); ++i)
    {
        const auto& [original, overrideName] = options.pairs[i];
        // Each original name has to match a clip of the controller, because an override is
        // assigned by clip name further down. Clips that are not loaded are passed over.
        bool found = false;
        for (const PPtr<AnimationClip>& clip : originals)
            if (const AnimationClip* loaded = clip; loaded != nullptr && original == loaded->GetName())
                found = true;
        if (!found)
        {
            error = "no clip of " + options.controllerPath + " is named \"" + original + "\"";
            return {};
        }
        // Compares with the earlier pairs only, so the second mention of a clip is the one
        // reported.
        for (size_t j = 0; j < i; ++j)
            if (options.pairs[j].first == original)
            {
                error = "the clip \"" + original + "\" is overridden twice";
                return {};
            }
        // Filled only to test the name; the description is made again when the clip is produced.
        GenericClipFixture description;
        if (!FixtureClipNamed(overrideName, description))
        {
            error = "no override clip is named \"" + overrideName + "\" (Idle, Wave or Bow)";
            return {};
        }
        // A clip used for several originals is stored once: for Idle to Bow and Wave to Bow, the
        // list holds a single "Bow". The search is linear, but at most the three known names can
        // get in.
        if (std::find(overrideNames.begin(), overrideNames.end(), overrideName) == overrideNames.end())
            overrideNames.push_back(overrideName);
    }

    const std::string path = "animfixtures-override.assets";
    auto produce = [&](int classID, int64_t localID)
    {
        return Object::Produce(classID, manager.GetInstanceIDFromPathAndFileID(path, localID), kMemAnimation,
                               kCreateObjectDefault);
    };
    auto* over = static_cast<AnimatorOverrideController*>(produce(AnimatorOverrideController::kClassID, 1));
    over->SetName("Walker Override");
    over->SetAnimatorController(PPtr<RuntimeAnimatorController>(overridden));
    // The override controller takes place 0 and local ID 1, and override clip i takes place i + 1
    // and local ID i + 2. The assignment below relies on this offset.
    std::vector<std::pair<Object*, int64_t>> objects = {{over, 1}};
    std::vector<uint8_t> bytes;
    bool filled = true;
    for (size_t i = 0; i < overrideNames.size() && filled; ++i)
    {
        auto* clip = static_cast<AnimationClip*>(produce(AnimationClip::kClassID, int64_t(i) + 2));
        clip->SetName(overrideNames[i].c_str());
        objects.emplace_back(clip, int64_t(i) + 2);
        GenericClipFixture description;
        // The result is not tested because each of these names was accepted during the checks
        // above.
        FixtureClipNamed(overrideNames[i], description);
        filled = FillGenericClip(description, *clip, error);
    }
    if (filled)
    {
        for (const auto& [original, overrideName] : options.pairs)
        {
            // Finds the clip's place among the distinct names. The search always succeeds, since
            // each override name was added to the list while the pairs were checked.
            const size_t index =
                size_t(std::find(overrideNames.begin(), overrideNames.end(), overrideName) - overrideNames.begin());
            over->SetClip(original.c_str(), PPtr<AnimationClip>(static_cast<AnimationClip*>(objects[index + 1].first)),
                          false);
        }
        SerializedFileDescription file;
        file.bigEndian = options.swap;
        AddSerializedFileObjectsOfPath(file, path, objects);
        bytes = WriteSerializedFile(file, nullptr, &error);
    }
    // Deletes only what was produced here, whether or not the clips could be filled. The
    // overridden controller is not in this list. After a failed fill, bytes is still empty and
    // error holds the reason.
    for (const auto& [object, localID] : objects)
        delete_object_internal(object);
    return bytes;
}

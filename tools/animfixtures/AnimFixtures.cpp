#include "tools/animfixtures/AnimFixtures.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Animation/TorvikUtility.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Graphics/RendererAnimationBinding.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/torvik/Testing/ControllerBuilder.h"
#include "Runtime/torvik/Testing/HumanoidRig.h"
#include "Runtime/torvik/Testing/SkeletonBuilder.h"
#include "Runtime/torvik/animation/avatartransfer.h"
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
    if (t <= keys.front().first)
        return keys.front().second;
    for (size_t i = 1; i < keys.size(); ++i)
        if (t <= keys[i].first)
        {
            const float span = keys[i].first - keys[i - 1].first;
            const float f = span > 0.0f ? (t - keys[i - 1].first) / span : 1.0f;
            return keys[i - 1].second + (keys[i].second - keys[i - 1].second) * f;
        }
    return keys.back().second;
}

bool CheckCurve(const GenericCurveFixture& curve, std::string& error)
{
    if (curve.keys.empty() || curve.keys.size() > kFixtureMaxKeys)
    {
        error = "a curve has from 1 to " + std::to_string(kFixtureMaxKeys) + " keys";
        return false;
    }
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
    const auto found = modes.find(mode);
    return found != modes.end() ? found->second : 0u;
}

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

bool FillGenericClip(const GenericClipFixture& description, AnimationClip& clip, std::string& error)
{
    namespace a = torvik::animation;
    const float rate = description.sampleRate, length = description.length;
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
    uint32_t columns = 0;
    const RendererMaterialAnimationBinding material;
    for (const GenericCurveFixture& curve : description.curves)
    {
        if (!CheckCurve(curve, error))
            return false;
        OrvaneEngine::Animation::GenericBinding binding;
        binding.path = curve.path.empty() ? 0u : ComputeCRC32(curve.path.data(), curve.path.size());
        binding.classID = curve.classID;
        if (curve.classID == 4)
        {
            binding.attribute = 2; // rotation
            columns += 4;
        }
        else
        {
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
    const int32_t frames = int32_t(std::ceil(length * rate)) + 1;
    torvik::memory::ChainedAllocator& allocator = clip.GetClipAllocator();
    a::ClipMuscleConstant* constant = a::CreateDefaultClipMuscleConstant(allocator);
    auto* data = new (allocator.Allocate(sizeof(a::Clip), alignof(a::Clip))) a::Clip();
    a::DenseClip& dense = data->m_DenseClip;
    dense.m_CurveCount = columns;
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
            const float t = std::min(float(f) / rate, length);
            float* row = samples + size_t(f) * columns;
            for (const GenericCurveFixture& curve : description.curves)
            {
                const float value = SampleKeys(curve.keys, t);
                if (curve.classID != 4)
                {
                    *row++ = value;
                    continue;
                }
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
    h::HumanPoseMask lower;
    lower.set(h::kMaskRootIndex);
    for (int32_t dof = h::kLeftLegDoFStart; dof < h::kLeftArmDoFStart; ++dof)
        lower.set(h::kMaskDoFStartIndex + uint32_t(dof));
    for (int32_t goal : {int32_t(h::kLeftFootGoal), int32_t(h::kRightFootGoal)})
        lower.set(h::kMaskGoalStartIndex + uint32_t(goal));
    const h::HumanPoseMask full = h::FullBodyMask();
    uint32_t words[3] = {};
    for (uint32_t bit = 0; bit < 66 && !mask.empty(); ++bit)
    {
        const bool set = mask == "lower" ? lower.test(bit) : mask == "upper" ? full.test(bit) && !lower.test(bit)
                                                                             : full.test(bit);
        words[bit / 32] |= set ? 1u << (bit % 32) : 0u;
    }
    return torvik::animation::HumanPoseMask{words[0], words[1], words[2]};
}

constexpr char kAnyState[] = "Any", kExitState[] = "Exit";

uint32_t Hash(const std::string& text)
{
    return ComputeCRC32(text.data(), text.size());
}

// One layer's description checked and turned into the builder's terms.
struct CheckedLayer
{
    std::map<std::string, uint32_t> stateIndex, machineIndex;
    std::vector<std::string> machineOf, fullPaths;
    std::vector<std::vector<torvik_testing::TransitionSpec>> outgoing;
    std::vector<torvik_testing::TransitionSpec> fromAny;
    std::vector<size_t> followers; // the layers synchronised to this one, in order
    uint32_t machine = 0;
};

bool CheckLayerMachine(const ControllerLayerFixture& layer, size_t clipCount,
                       const std::map<std::string, uint32_t>& parameterType, CheckedLayer& checked, std::string& error)
{
    namespace sm = torvik::statemachine;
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
        const std::string& name = layer.subMachines[k].name;
        if (name.empty() || name == kAnyState || name == kExitState ||
            !checked.machineIndex.emplace(name, uint32_t(k)).second)
        {
            error = where + "sub-state machine '" + name + "': a new name (not Any or Exit)";
            return false;
        }
    }
    for (size_t i = 0; i < layer.states.size(); ++i)
    {
        const ControllerStateFixture& state = layer.states[i];
        if (state.name.empty() || state.name == kAnyState || state.name == kExitState ||
            checked.machineIndex.count(state.name) != 0 || !checked.stateIndex.emplace(state.name, uint32_t(i)).second ||
            state.clip < -1 || (state.clip >= 0 && size_t(state.clip) >= clipCount) || !Finite(state.speed) ||
            !Finite(state.cycleOffset))
        {
            error = "state '" + state.name + "': a new name (not Any), a listed clip or -1, a finite speed and offset";
            return false;
        }
    }
    // The sub-state machine each state sits in, empty for the layer's own.
    checked.machineOf.assign(layer.states.size(), std::string());
    for (const ControllerSubMachineFixture& machine : layer.subMachines)
    {
        bool ok = machine.states.size() <= kFixtureMaxStates;
        for (const std::string& state : machine.states)
        {
            const auto found = checked.stateIndex.find(state);
            ok = ok && found != checked.stateIndex.end() && checked.machineOf[found->second].empty();
            if (ok)
                checked.machineOf[found->second] = machine.name;
        }
        const auto entry = checked.stateIndex.find(machine.entry);
        const auto exit = checked.stateIndex.find(machine.exit);
        if (!ok || entry == checked.stateIndex.end() || checked.machineOf[entry->second] != machine.name ||
            exit == checked.stateIndex.end() || checked.machineOf[exit->second] == machine.name)
        {
            error = where + "sub-state machine '" + machine.name +
                    "' holds states of no other, enters at one of them and leaves for a state outside it";
            return false;
        }
    }
    for (size_t i = 0; i < layer.states.size(); ++i)
        checked.fullPaths.push_back(layer.name + "." + (checked.machineOf[i].empty() ? "" : checked.machineOf[i] + ".") +
                                    layer.states[i].name);
    checked.outgoing.resize(layer.states.size());
    for (const ControllerTransitionFixture& transition : layer.transitions)
    {
        const auto from = checked.stateIndex.find(transition.from);
        const auto to = checked.stateIndex.find(transition.to);
        const auto toMachine = checked.machineIndex.find(transition.to);
        const bool fromAny = transition.from == kAnyState;
        const std::string fromMachine = from != checked.stateIndex.end() ? checked.machineOf[from->second] : "";
        const bool toExit = transition.to == kExitState && !fromMachine.empty();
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
        // A sub-state machine's entry and exit are the selectors 2k and 2k + 1.
        spec.destination = to != checked.stateIndex.end() ? to->second
                           : toExit ? sm::kSelectorStateEncoding + 2 * checked.machineIndex.at(fromMachine) + 1
                                    : sm::kSelectorStateEncoding + 2 * toMachine->second;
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

bool FillAnimatorController(const ControllerFixture& description, AnimatorController& controller, std::string& error)
{
    namespace sm = torvik::statemachine;
    const size_t clipCount = controller.GetAnimationClips().size();
    // The base layer, then the ones after it.
    std::vector<ControllerLayerFixture> layers(1);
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
        if (layer.name.empty() || !layerNames.insert(layer.name).second || !Finite(layer.weight) ||
            (layer.blending != "override" && layer.blending != "additive") ||
            (!layer.mask.empty() && layer.mask != "full" && layer.mask != "lower" && layer.mask != "upper"))
        {
            error = "layer '" + layer.name +
                    "': a new name, a finite weight, override or additive, a full, lower or upper mask";
            return false;
        }
        if (layer.syncedLayer == -1)
        {
            if (!CheckLayerMachine(layer, clipCount, parameterType, checked[l], error))
                return false;
            continue;
        }
        const int synced = layer.syncedLayer;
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
        checked[size_t(synced)].followers.push_back(l);
    }
    // Behaviour keys: a state's or a sub-state machine's full path in a layer with a machine.
    std::map<StateKey, std::vector<uint32_t>> behaviourSlots;
    for (size_t b = 0; b < description.behaviours.size(); ++b)
    {
        const ControllerBehaviourFixture& behaviour = description.behaviours[b];
        const bool layerKnown = behaviour.layer >= 0 && size_t(behaviour.layer) < layers.size() &&
                                layers[size_t(behaviour.layer)].syncedLayer == -1;
        const CheckedLayer* owner = layerKnown ? &checked[size_t(behaviour.layer)] : nullptr;
        const ControllerLayerFixture* layer = layerKnown ? &layers[size_t(behaviour.layer)] : nullptr;
        std::string path;
        if (owner != nullptr && owner->stateIndex.count(behaviour.on) != 0)
            path = owner->fullPaths[owner->stateIndex.at(behaviour.on)];
        else if (owner != nullptr && owner->machineIndex.count(behaviour.on) != 0)
            path = layer->name + "." + behaviour.on;
        if (path.empty())
        {
            error = "behaviour on '" + behaviour.on + "': a state or sub-state machine of a layer with its own states";
            return false;
        }
        behaviourSlots[StateKey{Hash(path), behaviour.layer}].push_back(uint32_t(b));
    }

    torvik::memory::ChainedAllocator& allocator = controller.GetAllocator();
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
            std::vector<torvik::animation::BlendTreeConstant*> trees = {tree(state.clip)};
            for (size_t follower : c.followers)
                trees.push_back(tree(layers[follower].syncedClips[i]));
            const uint32_t nameID = ProccessString(tos, state.name);
            const uint32_t pathID = ProccessString(tos, c.fullPaths[i]);
            sm::StateConstant* made = builder.State(c.outgoing[i], trees, nameID, pathID, pathID);
            made->m_Speed = state.speed;
            made->m_CycleOffset = state.cycleOffset;
            states.push_back(made);
        }
        std::vector<sm::SelectorStateConstant*> selectors;
        for (const ControllerSubMachineFixture& machine : layer.subMachines)
        {
            const uint32_t pathID = ProccessString(tos, layer.name + "." + machine.name);
            selectors.push_back(builder.Selector(true, pathID, {{c.stateIndex.at(machine.entry), {}}}));
            selectors.push_back(builder.Selector(false, pathID, {{c.stateIndex.at(machine.exit), {}}}));
        }
        std::vector<sm::TransitionConstant*> any;
        for (const torvik_testing::TransitionSpec& spec : c.fromAny)
            any.push_back(builder.Transition(spec));
        c.machine = uint32_t(machines.size());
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
        const size_t set = size_t(std::find(followed.followers.begin(), followed.followers.end(), l) -
                                  followed.followers.begin());
        layerSpecs.push_back({followed.machine, uint32_t(set + 1), layer.weight, layer.syncedTiming});
    }
    for (const ControllerParameterFixture& parameter : description.parameters)
        ProccessString(tos, parameter.name);
    torvik::animation::ControllerConstant* constant =
        torvik_testing::ControllerBuilder(allocator).Controller(machines, layerSpecs, parameters);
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
    controller.EditBehaviours().resize_initialized(description.behaviours.size(), PPtr<MonoBehaviour>());
    controller.EditBehaviourDescription() = std::move(behaviours);
    return true;
}

bool FillAndWakeAnimatorController(const ControllerFixture& description, AnimatorController& controller,
                                   std::string& error)
{
    if (!FillAnimatorController(description, controller, error))
        return false;
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    return true;
}

AnimatorController* ProduceAnimatorController(const ControllerFixture& description, std::string& error,
                                              const std::vector<AnimationClip*>& clips)
{
    auto* controller = static_cast<AnimatorController*>(
        Object::Produce(AnimatorController::kClassID, 0, kMemAnimation, kCreateObjectDefault));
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
    const bool trigger = condition != "bool";
    controller.parameters = {{"Wave", trigger ? "trigger" : "bool", 0}};
    controller.states = {{"Idle", 0, 1}, {"Wave", 1, 1}};
    controller.transitions = {{"Idle", "Wave", {{"if", "Wave", 0}}, 0.2f, false, 0}};
    return controller;
}

ControllerFixture LampController(bool clips)
{
    ControllerFixture controller;
    controller.parameters = {{"Speed", "float", 0}, {"Mode", "int", 0}, {"Lit", "bool", 0}, {"Flash", "trigger", 0}};
    controller.states = {{"Dim", clips ? 0 : -1, 1}, {"Lit", clips ? 1 : -1, 1}};
    controller.transitions = {{"Dim", "Lit", {{"if", "Lit", 0}}, 0.1f, false, 0},
                              {"Lit", "Dim", {{"ifnot", "Lit", 0}}, 0.1f, false, 0},
                              {"Lit", "Lit", {{"if", "Flash", 0}}, 0.1f, false, 0}};
    return controller;
}

GenericClipFixture LampClip(const std::string& path, float r, float g, float b)
{
    GenericClipFixture clip;
    for (const auto& [channel, value] : {std::pair<const char*, float>{"r", r}, {"g", g}, {"b", b}})
        clip.curves.push_back({path, 23, std::string("material._Color.") + channel, {{0.0f, value}}});
    return clip;
}

namespace
{
constexpr char kUpperBone[] = "Lower/Middle/Upper";
constexpr char kUpperCube[] = "Lower/Middle/Upper/UpperCube";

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

std::vector<uint8_t> WriteControllerFixture(const ControllerFileFixture& description,
                                            const DescribedControllerOptions& options, std::string& error)
{
    if (options.stateVersion < 1 || options.stateVersion > 3 || options.nodeVersion < 1 || options.nodeVersion > 2)
    {
        error = "states are stored by version 1, 2 or 3 and nodes by version 1 or 2";
        return {};
    }
    if (options.unsortedRanges)
    {
        std::set<std::pair<int, std::string>> keys;
        for (const ControllerBehaviourFixture& behaviour : description.controller.behaviours)
            keys.emplace(behaviour.layer, behaviour.on);
        if (keys.size() < 2)
        {
            error = "unsorted ranges need behaviours on at least two states or sub-state machines";
            return {};
        }
    }
    // The objects take the instance IDs the persistent manager gives their place in the file, so
    // the controller's clip list is stored as references into the file itself.
    const std::string path = "animfixtures-controller.assets";
    PersistentManager& manager = GetPersistentManager();
    auto produce = [&](int classID, int64_t localID)
    {
        return Object::Produce(classID, manager.GetInstanceIDFromPathAndFileID(path, localID), kMemAnimation,
                               kCreateObjectDefault);
    };
    auto* controller = static_cast<AnimatorController*>(produce(AnimatorController::kClassID, 1));
    controller->SetName(description.name.c_str());
    std::vector<std::pair<Object*, int64_t>> objects = {{controller, 1}};
    bool filled = description.clips.size() <= kFixtureMaxClips;
    if (!filled)
        error = "a controller has at most " + std::to_string(kFixtureMaxClips) + " clips";
    for (size_t i = 0; i < description.clips.size() && filled; ++i)
    {
        auto* clip = static_cast<AnimationClip*>(produce(AnimationClip::kClassID, int64_t(i) + 2));
        clip->SetName(description.clips[i].first.c_str());
        objects.emplace_back(clip, int64_t(i) + 2);
        controller->EditAnimationClips().push_back(PPtr<AnimationClip>(clip));
        filled = FillGenericClip(description.clips[i].second, *clip, error);
    }
    std::vector<uint8_t> bytes;
    if (filled && FillAnimatorController(description.controller, *controller, error))
    {
        if (options.unsortedRanges)
        {
            auto& ranges = controller->EditBehaviourDescription().m_StateMachineBehaviourRanges;
            std::vector<std::pair<StateKey, StateRange>> sorted(ranges.begin(), ranges.end());
            ranges.clear();
            for (auto entry = sorted.rbegin(); entry != sorted.rend(); ++entry)
                ranges.insert(*entry);
        }
        SerializedFileDescription file;
        file.bigEndian = options.swap;
        AddSerializedFileObjectsOfPath(file, path, objects);
        for (const SerializedFileWriterType& type : file.types)
            if (type.classID == AnimatorController::kClassID && type.tree != nullptr)
                for (const auto& owned : file.ownedTrees)
                    if (owned.get() == type.tree)
                        for (size_t i = 0; i < owned->GetNodeCount(); ++i)
                        {
                            TypeTreeNode& node = owned->GetNode(i);
                            const std::string typeName = owned->GetString(node.m_TypeStrOffset);
                            if (typeName == "StateConstant")
                                node.m_Version = int16_t(options.stateVersion);
                            else if (typeName == "BlendTreeNodeConstant")
                                node.m_Version = int16_t(options.nodeVersion);
                        }
        bytes = WriteSerializedFile(file, nullptr, &error);
    }
    for (const auto& [object, localID] : objects)
        delete_object_internal(object);
    return bytes;
}

std::vector<uint8_t> WriteControllerFixture(const ControllerFixtureOptions& options, std::string& error)
{
    if (options.condition != "trigger" && options.condition != "bool")
    {
        error = "condition is trigger or bool";
        return {};
    }
    ControllerFileFixture wave;
    wave.clips = {{"Idle", IdleClip()}, {"Wave", WaveClip()}};
    wave.controller = WaveController(options.condition);
    return WriteControllerFixture(wave, {options.swap, false}, error);
}

std::vector<uint8_t> WriteOverrideFixture(const OverrideFixtureOptions& options, std::string& error)
{
    // Everything is checked before an object is made, so a refused command leaves nothing behind.
    PersistentManager& manager = GetPersistentManager();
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
        bool found = false;
        for (const PPtr<AnimationClip>& clip : originals)
            if (const AnimationClip* loaded = clip; loaded != nullptr && original == loaded->GetName())
                found = true;
        if (!found)
        {
            error = "no clip of " + options.controllerPath + " is named \"" + original + "\"";
            return {};
        }
        for (size_t j = 0; j < i; ++j)
            if (options.pairs[j].first == original)
            {
                error = "the clip \"" + original + "\" is overridden twice";
                return {};
            }
        GenericClipFixture description;
        if (!FixtureClipNamed(overrideName, description))
        {
            error = "no override clip is named \"" + overrideName + "\" (Idle, Wave or Bow)";
            return {};
        }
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
    std::vector<std::pair<Object*, int64_t>> objects = {{over, 1}};
    std::vector<uint8_t> bytes;
    bool filled = true;
    for (size_t i = 0; i < overrideNames.size() && filled; ++i)
    {
        auto* clip = static_cast<AnimationClip*>(produce(AnimationClip::kClassID, int64_t(i) + 2));
        clip->SetName(overrideNames[i].c_str());
        objects.emplace_back(clip, int64_t(i) + 2);
        GenericClipFixture description;
        FixtureClipNamed(overrideNames[i], description);
        filled = FillGenericClip(description, *clip, error);
    }
    if (filled)
    {
        for (const auto& [original, overrideName] : options.pairs)
        {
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
    for (const auto& [object, localID] : objects)
        delete_object_internal(object);
    return bytes;
}

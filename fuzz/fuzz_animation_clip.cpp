// Animation clips arrive in asset files and bundles: any bytes are read as a clip (streamed in
// either byte order, or checked against the clip's own tree marked as stored by version 6, 5 or
// 4), which runs the clip's own checks; a muscle clip that survives them is sampled once and
// evaluated as a humanoid frame, and the clip (twice, so that every binding repeats) is bound as
// a controller's clips, then the clip is written back. Counts, sizes and offsets are
// outside input: nothing may be read or written outside an array, nor work grow past the bytes.
// Input: one selector byte (bits 0-1 the read, bits 2-3 the stored version 6, 5, 4), then the data.
#include "FuzzObjectReads.h"

#include "FuzzRequire.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/torvik/animation/animationset.h"
#include "Runtime/torvik/animation/clipmuscle.h"
#include "Runtime/torvik/generic/valuearray.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace AnimationClipFuzz
{
void StartClipFuzzOnce()
{
    static bool started = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel(nullptr);
        return true;
    }();
    (void)started;
}

void EvaluateLoadedMuscleClip(const torvik::animation::ClipMuscleConstant& constant)
{
    namespace a = torvik::animation;
    const a::Clip& clip = *constant.m_Clip;
    torvik::memory::TorvikAllocator allocator(kMemAnimation);
    const uint32_t count = a::GetClipCurveCount(constant);
    a::ClipMemory* memory = a::CreateClipMemory(&clip, int32_t(count), allocator);
    a::ClipOutput* output = a::CreateClipOutput(int32_t(count), allocator);
    if (memory != nullptr && output != nullptr)
    {
        a::ClipInput input{(constant.m_StartTime + constant.m_StopTime) * 0.5f};
        a::EvaluateClip(&clip, &input, memory, output);
        a::ClipMuscleInput muscleInput{0.5f, 0.25f, 0, 0, 1, false, 0};
        a::MotionOutput motion;
        torvik::human::HumanPose pose;
        a::EvaluateClipMuscle(constant, muscleInput, output->m_Values, motion, pose, *memory);
    }
    a::DestroyClipOutput(output, allocator);
    a::DestroyClipMemory(memory, allocator);
}
// Every slot a clip's maps fill must name curves inside the clip's output.
void RequireMapInsideClip(const int16_t* map, uint32_t slots, uint32_t curvesPerSlot, uint32_t clipCurves)
{
    using FuzzRequire::Require;
    for (uint32_t i = 0; map != nullptr && i < slots; ++i)
        Require(map[i] == -1 || (map[i] >= 0 && uint32_t(map[i]) + curvesPerSlot <= clipCurves));
}

// A root with two children ("a", and "b" below it): the clip's root and first-level paths find
// targets, so the set's bindings reach the animator's binding, default and write passes.
Transform& FuzzHierarchy()
{
    static Transform* root = []
    {
        Transform& r = CreateGameObject("root", "Transform", nullptr).GetComponentTransform();
        Transform& a = CreateGameObject("a", "Transform", nullptr).GetComponentTransform();
        a.SetParent(&r, Transform::kLocalPositionStays);
        CreateGameObject("b", "Transform", nullptr).GetComponentTransform().SetParent(&a, Transform::kLocalPositionStays);
        return &r;
    }();
    return *root;
}

void BindToHierarchy(const OrvaneEngine::Animation::AnimationSetBindings& set, torvik::memory::Allocator& allocator)
{
    using FuzzRequire::Require;
    namespace g = OrvaneEngine::Animation;
    Transform& root = FuzzHierarchy();
    for (const bool optimise : {false, true})
    {
        g::AnimatorGenericBindingConstant* bound =
            g::CreateAnimatorGenericBindings(set, root, nullptr, nullptr, optimise, allocator, root.GetGameObject());
        const torvik::ValueArrayConstant* layout = bound->controllerBindingConstant->dynamicValuesConstant;
        Require(layout->m_Count <= set.animationSet->m_ValuesConstant->m_Count);
        Require(bound->transformBindingsSize <= set.transformBindingsSize);
        Require(bound->transformBindingsSize >= set.transformBindingsNonConstantSize);
        // The evaluated values as a sampler may leave them: NaN and infinities included.
        torvik::ValueArray* values = torvik::CreateValueArray(layout, allocator);
        const float pattern[4] = {std::numeric_limits<float>::quiet_NaN(), 2.5f,
                                  std::numeric_limits<float>::infinity(), -0.0f};
        for (uint32_t i = 0; i < values->m_FloatCount; ++i)
            values->m_FloatValues.Get()[i] = pattern[i % 4];
        for (uint32_t i = 0; i < values->m_PositionCount; ++i)
            values->m_PositionValues.Get()[i] = math::float4(pattern[i % 4], 1.0f, 0.0f, 0.0f);
        for (uint32_t i = 0; i < values->m_QuaternionCount; ++i)
            values->m_QuaternionValues.Get()[i] = math::float4(0.0f, pattern[i % 4], 0.0f, 0.0f);
        for (uint32_t i = 0; i < values->m_ScaleCount; ++i)
            values->m_ScaleValues.Get()[i] = math::float4(pattern[(i + 1) % 4], 1.0f, 1.0f, 1.0f);
        g::SetGenericTransformPropertyValues(*bound, *values, nullptr);
        g::SetGenericRootTransformPropertyValues(*bound, *values, root, false);
        g::SetGenericFloatPropertyValues(*bound, *values);
        g::SetGenericPPtrPropertyValues(*bound, *values);
        g::SetTransformPropertyApplyMainThread(root, *bound, nullptr);
        torvik::DestroyValueArray(values, allocator);
        g::DestroyAnimatorGenericBindings(bound, allocator);
    }
    // Back to the rest pose, so that one input's writes do not steer the next one's constants.
    for (Transform* t = &root; t != nullptr; t = t->GetChildrenCount() > 0 ? &t->GetChild(0) : nullptr)
        t->SetLocalTRS(Vector3f(0, 0, 0), Quaternionf::identity, Vector3f(1, 1, 1));
}

void BindAsControllerClips(AnimationClip& clip)
{
    using FuzzRequire::Require;
    namespace a = torvik::animation;
    torvik::memory::TorvikAllocator allocator(kMemAnimation);
    AnimationClip* clips[3] = {&clip, nullptr, &clip};
    OrvaneEngine::Animation::AnimationSetBindings* set =
        OrvaneEngine::Animation::CreateAnimationSetBindings(clips, 3, allocator);
    const a::AnimationSet& s = *set->animationSet;
    const torvik::ValueArrayConstant* layout = s.m_ValuesConstant;
    uint32_t counts[11] = {};
    for (uint32_t i = 0; i < layout->m_Count; ++i)
        if (layout->m_ValueArray.Get()[i].m_Type < 11)
            ++counts[layout->m_ValueArray.Get()[i].m_Type];
    const a::ClipMuscleConstant* constant = clip.GetRuntimeAsset();
    const uint32_t curves = constant != nullptr ? a::GetClipCurveCount(*constant) : 0u;
    for (uint32_t c = 0; c < s.m_ClipCount; ++c)
    {
        const a::AnimationSetClip& entry = s.m_Clips[c];
        Require(entry.m_UsedCurveCount <= curves);
        const a::ClipBindings& b = entry.m_Bindings;
        RequireMapInsideClip(b.m_FloatIndex, counts[torvik::kFloatType], 1, curves);
        RequireMapInsideClip(b.m_IntIndex, counts[torvik::kInt32Type], 1, curves);
        RequireMapInsideClip(b.m_PositionIndex, counts[torvik::kPositionType], 3, curves);
        RequireMapInsideClip(b.m_QuaternionIndex, counts[torvik::kQuaternionType], 4, curves);
        RequireMapInsideClip(b.m_EulerIndex, counts[torvik::kQuaternionType], 3, curves);
        RequireMapInsideClip(b.m_ScaleIndex, counts[torvik::kScaleType], 3, curves);
    }
    Require(set->transformBindingsNonConstantSize <= set->transformBindingsSize);
    BindToHierarchy(*set, allocator);
    OrvaneEngine::Animation::DestroyAnimationSetBindings(set, allocator);
}
} // namespace AnimationClipFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace AnimationClipFuzz;
    StartClipFuzzOnce();
    if (size < 1)
        return 0;
    dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    const int read = data[0] & 3;
    static const int kVersions[4] = {0, 5, 4, 0};
    auto* clip =
        static_cast<AnimationClip*>(Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
    if (read < 2)
        FuzzObjectReads::Read(*clip, bytes, read, false);
    else
        FuzzObjectReads::SafeRead(*clip, bytes, read == 3, kVersions[(data[0] >> 2) & 3]);
    clip->AwakeFromLoad(kDidLoadFromDisk);
    clip->GetRange();
    AnimationClipStats stats;
    clip->GetStats(stats);
    clip->IsHumanMotion();
    if (const torvik::animation::ClipMuscleConstant* constant = clip->GetRuntimeAsset())
        EvaluateLoadedMuscleClip(*constant);
    BindAsControllerClips(*clip);
    FuzzObjectReads::WriteBack(*clip);
    delete_object_internal(clip);
    return 0;
}

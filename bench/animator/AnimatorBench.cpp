// One frame of N generic animators (N = 1, 100, 1000) on chains of 60 bones, each playing a
// one-state controller whose looping clip turns every bone (60 rotation curves in dense samples),
// through Animator::UpdateAvatars with both passes (the controller ticked on the main thread, the
// process, IK and write steps of every animator): against a hand loop over the same animators
// that samples the same dense curves (the two frames around the time, blended and normalised) and
// writes the same local rotations the way the animator's write does (the field and its pending
// change, then one change message from the root). The write step alone against the same hand writes, below.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/DirectorPlayer.h"
#include "Runtime/Director/Core/PlayableController.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/torvik/Testing/HumanoidRig.h"
#include "Runtime/torvik/animation/avatar.h"
#include "Runtime/torvik/animation/clipmuscle.h"
#include "Runtime/torvik/animation/denseclip.h"
#include "bench/common/BenchSmoke.h"
#include "tools/animfixtures/AnimFixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
constexpr int kBones = 60;
constexpr float kFrameStep = 1.0f / 60.0f;

// The row's animator count; the smoke run makes at most ten of them (each row's count stays in
// its name): making and destroying a thousand chains of 60 bones is most of the folder's smoke
// time under the sanitizers, and ten run the same paths.
int RowCount(const benchmark::State& state)
{
    const int measured = int(state.range(0));
    return BenchSmoke::Size(measured, std::min(measured, 10));
}

void StartAnimatorBenchOnce()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
                       InitializeObjectModel(nullptr);
                   });
}

// The path of bone i below the animator: "B0/B1/.../Bi".
std::string BonePath(int i)
{
    std::string path = "B0";
    for (int k = 1; k <= i; ++k)
        path += "/B" + std::to_string(k);
    return path;
}

// The chain controller and its clip, made by a row's first use and destroyed with its chains: the
// controller's records hold their arrays by offsets, which the leak checker cannot follow from a
// controller kept to the end.
AnimatorController* s_ChainController = nullptr;
AnimationClip* s_ChainClip = nullptr;

// A controller of one looping state whose clip turns bone i between 0 and 10 + i degrees.
AnimatorController& MakeChainController()
{
    if (s_ChainController != nullptr)
        return *s_ChainController;
    auto* clip =
        static_cast<AnimationClip*>(Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
    GenericClipFixture description;
    description.sampleRate = 30;
    description.length = 1;
    description.loop = true;
    for (int i = 0; i < kBones; ++i)
        description.curves.push_back({BonePath(i), 4, "", {{0.0f, 0.0f}, {0.5f, 10.0f + float(i)}, {1.0f, 0.0f}}});
    std::string error;
    FillGenericClip(description, *clip, error);
    ControllerFixture machine;
    machine.states = {{"Play", 0, 1.0f}};
    AnimatorController* controller = ProduceAnimatorController(machine, error, {clip});
    if (controller == nullptr)
        std::abort();
    s_ChainController = controller;
    s_ChainClip = clip;
    return *s_ChainController;
}

struct ChainRig
{
    Orvane::GameObject* root = nullptr;
    Animator* animator = nullptr;
    std::vector<Transform*> bones;
};

// N chains, each with its animator playing the chain controller (or without one for the hand loop).
std::vector<ChainRig> MakeChains(int count, bool animated)
{
    StartAnimatorBenchOnce();
    AnimatorController& controller = MakeChainController();
    std::vector<ChainRig> rigs(static_cast<size_t>(count));
    for (ChainRig& rig : rigs)
    {
        rig.root = &CreateGameObject("Chain", "Transform", animated ? "Animator" : nullptr, nullptr);
        Transform* parent = &rig.root->GetComponentTransform();
        for (int i = 0; i < kBones; ++i)
        {
            Orvane::GameObject& bone = CreateGameObject(("B" + std::to_string(i)).c_str(), "Transform", nullptr);
            bone.GetComponentTransform().SetParent(parent, Transform::kLocalPositionStays);
            parent = &bone.GetComponentTransform();
            rig.bones.push_back(parent);
        }
        if (animated)
        {
            rig.animator = rig.root->QueryComponent<Animator>();
            rig.animator->SetRuntimeAnimatorController(&controller);
            rig.animator->Prepare();
        }
    }
    return rigs;
}

// Both rows must have turned the last bone of every chain, or they timed nothing.
void CheckChainsMoved(benchmark::State& state, const std::vector<ChainRig>& rigs)
{
    for (const ChainRig& rig : rigs)
        if (rig.bones.back()->GetLocalRotation().w == 1.0f)
        {
            state.SkipWithError("a chain's last bone never turned");
            return;
        }
}

// The write of one bone as the animator's writer makes it outside layouts.
void WriteBoneRotation(Transform& bone, const Quaternionf& rotation)
{
    bone.GetLocalRotationField() = NormalizeSafe(rotation);
    bone.OrPendingChangeMask(kRotationChanged);
}

void DestroyChains(std::vector<ChainRig>& rigs)
{
    for (ChainRig& rig : rigs)
        DestroyObjectHighLevel(rig.root, true);
    if (s_ChainController != nullptr)
    {
        DestroySingleObject(s_ChainController);
        DestroySingleObject(s_ChainClip);
        s_ChainController = nullptr;
        s_ChainClip = nullptr;
    }
    // A destroyed animator's controller and graph wait for the director's next stage to be
    // freed. The rows run no such stage, so without this they would stay, scattered through the
    // heap, and every row after a large one would find its transforms spread over the holes
    // between them (a later row of 100 chains ran over twice as slowly).
    GetDirectorManager().StopPlayableControllersScheduledForRemoval();
    GetDirectorManager().InsertAndDestroyPendingPlayables();
}

// One clock and one batch of jobs over the chains' animators: a step is one frame of both passes.
class ChainFrames
{
public:
    explicit ChainFrames(std::vector<ChainRig>& rigs)
    {
        for (ChainRig& rig : rigs)
        {
            DirectorJob job;
            job.m_Controller = &m_Clock;
            job.m_Player = rig.animator;
            m_Jobs.push_back(job);
        }
    }
    void Step(double seconds)
    {
        m_Clock.GetFrameData().m_LastTime = m_Clock.GetFrameData().m_Time;
        m_Clock.GetFrameData().m_Time += seconds;
        Animator::UpdateAvatars(m_Jobs, true, true, true);
    }

private:
    PlayableController m_Clock;
    dynamic_array<DirectorJob> m_Jobs;
};

void BM_GenericFrame(benchmark::State& state)
{
    std::vector<ChainRig> rigs = MakeChains(RowCount(state), true);
    ChainFrames frames(rigs);
    for (auto _ : state)
        frames.Step(kFrameStep);
    CheckChainsMoved(state, rigs);
    state.SetItemsProcessed(state.iterations() * int64_t(rigs.size()));
    DestroyChains(rigs);
}

void BM_GenericHandLoop(benchmark::State& state)
{
    std::vector<ChainRig> rigs = MakeChains(RowCount(state), false);
    AnimatorController& controller = MakeChainController();
    const torvik::animation::DenseClip& dense =
        static_cast<AnimationClip*>(controller.GetAnimationClips()[0])->GetRuntimeAsset()->m_Clip->m_DenseClip;
    const float length = 1.0f;
    float time = 0.0f;
    for (auto _ : state)
    {
        time = std::fmod(time + kFrameStep, length);
        const float* left = nullptr;
        const float* right = nullptr;
        float blend = 0.0f;
        for (ChainRig& rig : rigs)
        {
            torvik::animation::PrepareBlendValues(dense, time, left, right, blend);
            for (int i = 0; i < kBones; ++i)
            {
                const float* a = left + 4 * i;
                const float* b = right + 4 * i;
                const Quaternionf q(a[0] + (b[0] - a[0]) * blend, a[1] + (b[1] - a[1]) * blend,
                                    a[2] + (b[2] - a[2]) * blend, a[3] + (b[3] - a[3]) * blend);
                WriteBoneRotation(*rig.bones[size_t(i)], q);
            }
            rig.root->GetComponentTransform().SendTransformChangedToModifiedTransforms();
        }
    }
    CheckChainsMoved(state, rigs);
    state.SetItemsProcessed(state.iterations() * int64_t(rigs.size()));
    DestroyChains(rigs);
}
// The write step alone: the frame's values of every chain at two times, copied in turn into the
// animator's output and written by the write step's transform writer, against the same copy and
// the hand loop's writes of the same rotations.
struct WriteRows
{
    std::vector<ChainRig> rigs;
    std::vector<std::vector<math::float4>> poses[2]; // per chain, at the two times
};

WriteRows MakeWriteRows(int count)
{
    WriteRows rows;
    rows.rigs = MakeChains(count, true);
    ChainFrames frames(rows.rigs);
    for (int pose = 0; pose < 2; ++pose)
    {
        frames.Step(0.25);
        for (ChainRig& rig : rows.rigs)
        {
            const torvik::ValueArray& values = *rig.animator->GetAvatarDataSet().m_AvatarOutput->m_DynamicValues;
            rows.poses[pose].emplace_back(values.m_QuaternionValues.Get(),
                                          values.m_QuaternionValues.Get() + values.m_QuaternionCount);
        }
    }
    return rows;
}

void BM_GenericWrite(benchmark::State& state)
{
    WriteRows rows = MakeWriteRows(RowCount(state));
    int pose = 0;
    for (auto _ : state)
    {
        pose ^= 1;
        for (size_t r = 0; r < rows.rigs.size(); ++r)
        {
            Animator& animator = *rows.rigs[r].animator;
            const torvik::ValueArray& values = *animator.GetAvatarDataSet().m_AvatarOutput->m_DynamicValues;
            const std::vector<math::float4>& from = rows.poses[pose][r];
            std::memcpy(values.m_QuaternionValues.Get(), from.data(), from.size() * sizeof(math::float4));
            OrvaneEngine::Animation::SetGenericTransformPropertyValues(
                *animator.GetBindingsDataSet().m_GenericBindingConstant, values,
                &rows.rigs[r].root->GetComponentTransform());
            rows.rigs[r].root->GetComponentTransform().SendTransformChangedToModifiedTransforms();
        }
    }
    CheckChainsMoved(state, rows.rigs);
    state.SetItemsProcessed(state.iterations() * int64_t(rows.rigs.size()));
    DestroyChains(rows.rigs);
}

void BM_GenericHandWrite(benchmark::State& state)
{
    WriteRows rows = MakeWriteRows(RowCount(state));
    std::vector<math::float4> scratch(kBones);
    int pose = 0;
    for (auto _ : state)
    {
        pose ^= 1;
        for (size_t r = 0; r < rows.rigs.size(); ++r)
        {
            const std::vector<math::float4>& from = rows.poses[pose][r];
            std::memcpy(scratch.data(), from.data(), from.size() * sizeof(math::float4));
            ChainRig& rig = rows.rigs[r];
            for (int i = 0; i < kBones; ++i)
            {
                const math::float4& q = scratch[size_t(i)];
                WriteBoneRotation(*rig.bones[size_t(i)], Quaternionf(q.x(), q.y(), q.z(), q.w()));
            }
            rig.root->GetComponentTransform().SendTransformChangedToModifiedTransforms();
        }
    }
    CheckChainsMoved(state, rows.rigs);
    state.SetItemsProcessed(state.iterations() * int64_t(rows.rigs.size()));
    DestroyChains(rows.rigs);
}
// ---- Humanoids ----

// An avatar over the procedural humanoid rig (made once; every humanoid animator shares it).
Avatar& HumanoidAvatar()
{
    static Avatar* made = nullptr;
    if (made != nullptr)
        return *made;
    static torvik_testing::HumanoidRig rig;
    torvik::human::Human* human = torvik_testing::BuildHumanForRig(rig);
    const torvik::animation::AvatarConstant* constant = torvik::animation::CreateAvatarConstant(
        rig.skeleton, rig.localPose, rig.localPose, human, nullptr, -1, math::trsIdentity(), rig.blob);
    made = static_cast<Avatar*>(Object::Produce(Avatar::kClassID, 0, kMemAnimation, kCreateObjectDefault));
    made->SetAsset(constant, TOSVector());
    return *made;
}

// N humanoid animators (no bound hierarchy) playing the chain controller.
std::vector<ChainRig> MakeHumanoids(int count)
{
    StartAnimatorBenchOnce();
    AnimatorController& controller = MakeChainController();
    Avatar& avatar = HumanoidAvatar();
    std::vector<ChainRig> rigs(static_cast<size_t>(count));
    for (ChainRig& rig : rigs)
    {
        rig.root = &CreateGameObject("Humanoid", "Transform", "Animator", nullptr);
        rig.animator = rig.root->QueryComponent<Animator>();
        rig.animator->SetAvatar(&avatar);
        rig.animator->SetRuntimeAnimatorController(&controller);
        rig.animator->Prepare();
    }
    return rigs;
}

void BM_HumanoidFrame(benchmark::State& state)
{
    std::vector<ChainRig> rigs = MakeHumanoids(RowCount(state));
    ChainFrames frames(rigs);
    for (auto _ : state)
        frames.Step(kFrameStep);
    if (!rigs.front().animator->IsAvatarHuman())
        state.SkipWithError("the animator's avatar is not human");
    state.SetItemsProcessed(state.iterations() * int64_t(rigs.size()));
    DestroyChains(rigs);
}

// The avatar stages of the same animators' records called directly, one after the other.
void BM_HumanoidStages(benchmark::State& state)
{
    namespace a = torvik::animation;
    std::vector<ChainRig> rigs = MakeHumanoids(RowCount(state));
    for (auto _ : state)
        for (ChainRig& rig : rigs)
        {
            const Animator::AvatarDataSet& set = rig.animator->GetAvatarDataSet();
            const a::ControllerBindingConstant* binding =
                rig.animator->GetBindingsDataSet().m_GenericBindingConstant->controllerBindingConstant;
            set.m_AvatarInput->m_DeltaTime = kFrameStep;
            a::EvaluateAvatarDX(binding, set.m_AvatarInput, set.m_AvatarMemory, set.m_AvatarWorkspace,
                                set.m_AvatarOutput);
            a::EvaluateAvatarX(set.m_AvatarConstant, set.m_AvatarInput, set.m_AvatarOutput, set.m_AvatarMemory,
                               set.m_AvatarWorkspace);
            a::EvaluateAvatarRetarget(set.m_AvatarConstant, set.m_AvatarInput, set.m_AvatarOutput, set.m_AvatarMemory,
                                      set.m_AvatarWorkspace, false);
            a::EvaluateAvatarIK(set.m_AvatarConstant, set.m_AvatarInput, set.m_AvatarOutput, set.m_AvatarMemory,
                                set.m_AvatarWorkspace, true);
            a::EvaluateAvatarEnd(set.m_AvatarConstant, set.m_AvatarInput, set.m_AvatarOutput, set.m_AvatarMemory,
                                 set.m_AvatarWorkspace);
        }
    state.SetItemsProcessed(state.iterations() * int64_t(rigs.size()));
    DestroyChains(rigs);
}
} // namespace

// The frame rows first: after a thousand animators were made and destroyed, the same frame of a
// hundred runs up to twice as long (their data then lies scattered in the heap).
BENCHMARK(BM_GenericFrame)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GenericHandLoop)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HumanoidFrame)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HumanoidStages)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GenericWrite)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GenericHandWrite)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

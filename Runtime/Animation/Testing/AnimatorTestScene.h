#pragma once
// Test fixture of the animator: the director's player fixture with animators on fresh game
// objects, a controller asset of four clips (one with a runtime asset of float curves), avatars
// over the procedural humanoid rig (humanoid or generic), and a graph root whose controller
// playables are fakes.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Director/AnimationPlayable.h"
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Animation/Testing/FakeControllerPlayable.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Director/Core/PlayableController.h"
#include "Runtime/Director/Core/Tests/DirectorTestFixture.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/torvik/Testing/ControllerBuilder.h"
#include "Runtime/torvik/Testing/HumanoidRig.h"
#include "Runtime/torvik/animation/avatar.h"
#include "Runtime/torvik/animation/clipmuscle.h"
#include "Runtime/torvik/animation/clipmuscletransfer.h"
#include "Runtime/torvik/animation/curvedata.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <vector>

namespace AnimatorTesting
{
class AnimatorTest : public DirectorTesting::DirectorTest
{
protected:
    void TearDown() override
    {
        InstallFakeControllers(nullptr, {});
        DirectorTesting::DirectorTest::TearDown();
    }

public:
    Animator& MakeAnimator(const char* name = "walker", bool active = true)
    {
        Orvane::GameObject& go = CreateGameObjectWithHideFlags(name, active, 0, "Transform", "Animator", nullptr);
        return *go.QueryComponent<Animator>();
    }
    // Four clips; "walk" has a runtime asset of `curves` float curves on a renderer below the root.
    // dressIdle, when given, gives "idle" its bindings and curves before the controller binds them.
    AnimatorController& MakeController(uint32_t curves, const std::function<void(AnimationClip&)>& dressIdle = {})
    {
        auto& controller = *ObjectTransferTesting::Produce<AnimatorController>();
        controller.SetName("locomotion");
        controller.SetController(torvik_testing::SampleController(controller.GetAllocator()), 6000);
        for (const char* name : {"idle", "walk", "run", "jump"})
        {
            auto& clip = *ObjectTransferTesting::Produce<AnimationClip>();
            clip.SetName(name);
            controller.EditAnimationClips().push_back(PPtr<AnimationClip>(&clip));
        }
        AnimationClip& walk = *controller.EditAnimationClips()[1];
        for (uint32_t i = 0; i < curves; ++i)
        {
            OrvaneEngine::Animation::GenericBinding binding;
            binding.path = 0x51u;
            binding.attribute = 100 + i;
            binding.classID = 23;
            walk.GetBindingConstant().genericBindings.push_back(binding);
        }
        // Each curve a ramp of its own slope, so evaluations at different times give different values.
        SetDenseCurves(walk, curves, [](uint32_t c, float t) { return float(c + 1) * t; });
        if (dressIdle)
            dressIdle(*controller.EditAnimationClips()[0]);
        controller.AwakeFromLoad(kDefaultAwakeFromLoad);
        return controller;
    }
    // A runtime asset of `curves` dense curves over one second at 30 frames a second, curve c
    // sampled from value(c, time) at each frame.
    template<class F>
    static void SetDenseCurves(AnimationClip& clip, uint32_t curves, F value)
    {
        torvik::animation::ClipMuscleConstant* constant =
            torvik::animation::CreateDefaultClipMuscleConstant(clip.GetClipAllocator());
        auto* dense =
            new (clip.GetClipAllocator().Allocate(sizeof(torvik::animation::Clip), alignof(torvik::animation::Clip)))
                torvik::animation::Clip();
        constexpr int32_t kFrames = 31;
        torvik::animation::DenseClip& part = dense->m_DenseClip;
        part.m_CurveCount = curves;
        if (curves != 0)
        {
            part.m_FrameCount = kFrames;
            part.m_SampleRate = 30.0f;
            part.m_BeginTime = 0.0f;
            part.m_SampleArraySize = uint32_t(kFrames) * curves;
            auto* samples = static_cast<float*>(
                clip.GetClipAllocator().Allocate(part.m_SampleArraySize * sizeof(float), alignof(float)));
            for (int32_t f = 0; f < kFrames; ++f)
                for (uint32_t c = 0; c < curves; ++c)
                    samples[size_t(f) * curves + c] = value(c, float(f) / 30.0f);
            part.m_SampleArray.Set(samples);
        }
        constant->m_Clip.Set(dense);
        clip.SetMuscleClip(constant, 100);
    }
    // One batch entry per animator, all ticked by the clock.
    static dynamic_array<DirectorJob> JobsOn(PlayableController& clock, const std::vector<Animator*>& animators)
    {
        dynamic_array<DirectorJob> jobs;
        for (Animator* animator : animators)
        {
            DirectorJob job;
            job.m_Controller = &clock;
            job.m_Player = animator;
            jobs.push_back(job);
        }
        return jobs;
    }
    // The same run on no workers and on four: `make(i)` builds animator i (all ticked by one
    // clock), then `frames` frames of 1/30 s each evaluate them in one batch and `snapshot(animators,
    // bits)` appends what the frame left. The animators are destroyed after each run; the two
    // runs' bits are returned.
    template<class Make, class Snapshot>
    std::vector<std::vector<uint32_t>> RunOnZeroAndFourWorkers(int animatorCount, int frames, Make make,
                                                               Snapshot snapshot)
    {
        std::vector<std::vector<uint32_t>> runs;
        for (int workers : {0, 4})
        {
            if (workers > 0)
                CreateJobSystem(workers);
            PlayableController clock;
            std::vector<Animator*> animators;
            for (int i = 0; i < animatorCount; ++i)
                animators.push_back(&make(i));
            const dynamic_array<DirectorJob> jobs = JobsOn(clock, animators);
            std::vector<uint32_t> bits;
            for (int frame = 0; frame < frames; ++frame)
            {
                clock.GetFrameData().m_LastTime = clock.GetFrameData().m_Time;
                clock.GetFrameData().m_Time += 1.0 / 30.0;
                Animator::UpdateAvatars(jobs, true, true, true);
                snapshot(animators, bits);
            }
            runs.push_back(std::move(bits));
            for (Animator* animator : animators)
                DestroyObjectHighLevel(&animator->GetGameObject());
            if (workers > 0)
                DestroyJobSystem();
        }
        return runs;
    }
    // An avatar over the rig: humanoid, or the same skeleton without its human.
    Avatar& MakeAvatar(bool humanoid)
    {
        if (!m_Rig)
        {
            m_Rig = std::make_unique<torvik_testing::HumanoidRig>();
            m_Human = torvik_testing::BuildHumanForRig(*m_Rig);
        }
        const torvik::animation::AvatarConstant* constant = torvik::animation::CreateAvatarConstant(
            m_Rig->skeleton, m_Rig->localPose, m_Rig->localPose, humanoid ? m_Human : nullptr, nullptr, -1,
            math::trsIdentity(), m_Rig->blob);
        Avatar& avatar = *ObjectTransferTesting::Produce<Avatar>();
        avatar.SetName(humanoid ? "hero" : "prop");
        avatar.SetAsset(constant, TOSVector());
        return avatar;
    }
    // An animator with data (an avatar and a controller) whose graph's controller playables are
    // the fakes in their place.
    Animator& MakeBoundAnimator(bool humanoid, std::vector<IAnimatorControllerAccess*> fakes)
    {
        InstallFakeControllers(nullptr, std::move(fakes));
        Animator& animator = MakeAnimator();
        animator.SetAvatar(&MakeAvatar(humanoid));
        animator.SetRuntimeAnimatorController(&MakeController(1));
        return animator;
    }
    Animator& MakeBoundAnimator(bool humanoid, FakeControllerPlayable& fake)
    {
        return MakeBoundAnimator(humanoid, std::vector<IAnimatorControllerAccess*>{&fake});
    }

    AnimationPlayable m_Root;
    std::unique_ptr<torvik_testing::HumanoidRig> m_Rig;
    torvik::human::Human* m_Human = nullptr;
};
} // namespace AnimatorTesting

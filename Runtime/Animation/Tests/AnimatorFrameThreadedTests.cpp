// The frame's batches give the same results whichever worker runs which animator: each job
// touches only its own animator's records.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Director/AnimatorControllerResults.h"
#include "Runtime/Animation/Director/AnimatorInfoRecords.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/Testing/AnimatorTestScene.h"
#include "Runtime/Director/Core/PlayableController.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/torvik/Testing/ControllerBuilder.h"
#include "Runtime/torvik/animation/avatar.h"
#include "Runtime/torvik/animation/clipmuscle.h"
#include "Runtime/torvik/animation/denseclip.h"
#include "Runtime/torvik/human/humanpose.h"
#include "Runtime/torvik/skeleton/skeleton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

namespace AnimatorFrameThreadedTests
{
// The bits of count values, appended.
template<class T>
void Append(std::vector<uint32_t>& out, const T* values, size_t count)
{
    const size_t words = sizeof(T) * count / sizeof(uint32_t);
    if (words == 0)
        return;
    const size_t at = out.size();
    out.resize(at + words);
    std::memcpy(out.data() + at, values, words * sizeof(uint32_t));
}

// The director's record of one animator on the clock.
void AddJob(dynamic_array<DirectorJob>& jobs, PlayableController& clock, Animator& animator)
{
    DirectorJob job;
    job.m_Controller = &clock;
    job.m_Player = &animator;
    jobs.push_back(job);
}

// One frame of 1/30 s: the clock moves, then both passes evaluate every animator (forced).
void StepFrame(PlayableController& clock, const dynamic_array<DirectorJob>& jobs)
{
    clock.GetFrameData().m_LastTime = clock.GetFrameData().m_Time;
    clock.GetFrameData().m_Time += 1.0 / 30.0;
    Animator::UpdateAvatars(jobs, true, true, true);
}

// The body once on the calling thread alone, then once with four job workers.
void OnZeroAndFourWorkers(const std::function<void()>& body)
{
    for (int workers : {0, 4})
    {
        SCOPED_TRACE(workers);
        if (workers > 0)
            CreateJobSystem(workers);
        body();
        if (workers > 0)
            DestroyJobSystem();
    }
}

class AnimatorFrameThreadedTest : public AnimatorTesting::AnimatorTest
{
protected:
    // Every output of one animator's evaluation, as bits; its float values also into `floats`.
    static void Snapshot(Animator& animator, std::vector<uint32_t>& out, std::vector<float>& floats)
    {
        for (StateInfoIndex which : {kCurrentState, kNextState})
        {
            AnimatorStateInfo info;
            animator.GetAnimatorStateInfo(0, which, info);
            Append(out, &info, 1);
        }
        const Animator::AvatarDataSet& set = animator.GetAvatarDataSet();
        const torvik::animation::AvatarOutput& output = *set.m_AvatarOutput;
        if (const torvik::ValueArray* values = output.m_DynamicValues)
        {
            Append(out, values->m_FloatValues.Get(), values->m_FloatCount);
            floats.insert(floats.end(), values->m_FloatValues.Get(),
                          values->m_FloatValues.Get() + values->m_FloatCount);
            Append(out, values->m_PositionValues.Get(), values->m_PositionCount);
            Append(out, values->m_QuaternionValues.Get(), values->m_QuaternionCount);
        }
        if (const torvik::human::HumanPose* pose = output.m_HumanPose)
        {
            Append(out, &pose->m_RootX, 1);
            Append(out, pose->m_DoFArray, torvik::human::kLastDoF);
        }
        if (const torvik::skeleton::SkeletonPose* pose = output.m_SkeletonPoseOutput)
            Append(out, pose->m_X.Get(), pose->m_Count);
        Append(out, &set.m_AvatarMemory->m_AvatarX, 1);
    }
};

TEST_F(AnimatorFrameThreadedTest, HundredMixedAnimatorsGiveTheSameBitsOnZeroAndFourWorkers)
{
    constexpr int kAnimators = 100;
    constexpr int kFrames = 60;
    std::vector<float> firstFloats, lastFloats;
    int frame = 0;
    const std::vector<std::vector<uint32_t>> runs = RunOnZeroAndFourWorkers(
        kAnimators, kFrames,
        [this](int i) -> Animator&
        {
            Animator& animator = MakeAnimator();
            animator.SetAvatar(&MakeAvatar(i % 2 == 0));
            animator.SetRuntimeAnimatorController(&MakeController(2));
            animator.SetCullingMode(Animator::CullingMode(i % 3));
            animator.SetVisibleRenderers(true);
            EXPECT_TRUE(animator.Prepare());
            animator.SetFloat(int(torvik_testing::kSampleSpeedID), 0.25f * float(i % 5));
            return animator;
        },
        [&](const std::vector<Animator*>& animators, std::vector<uint32_t>& bits)
        {
            std::vector<float> floats;
            for (Animator* animator : animators)
                Snapshot(*animator, bits, floats);
            if (frame++ % kFrames == 0)
                firstFloats = floats;
            lastFloats = floats;
        });
    ASSERT_EQ(runs[0].size(), runs[1].size());
    ASSERT_GT(runs[0].size(), size_t(kAnimators * kFrames));
    EXPECT_TRUE(runs[0] == runs[1]);
    // The state machines moved, so equal runs mean equal evaluations, not idle ones.
    const size_t frameBits = runs[0].size() / kFrames;
    EXPECT_FALSE(
        std::equal(runs[0].begin(), runs[0].begin() + ptrdiff_t(frameBits), runs[0].end() - ptrdiff_t(frameBits)));
    // The walk clip's samples reach the value arrays: they hold curves and change over the run.
    ASSERT_FALSE(firstFloats.empty());
    EXPECT_NE(firstFloats, lastFloats);
}

// A frame over more animators than the pass's lists hold in place (248) gives every animator the
// pose a small frame gives the same setup: moving the lists to the heap mid-frame loses, repeats
// or reorders no one. Setup i depends on i % 10 only, so a set of ten is the reference.
TEST_F(AnimatorFrameThreadedTest, FramesPastTheInPlaceSelectionGiveTheSamePosesAsSmallOnes)
{
    constexpr int kFrames = 3;
    constexpr size_t kSetups = 10;
    // Each animator's snapshots after each frame of a batch of `count`.
    const auto run = [this](size_t count, bool allHumanoid)
    {
        PlayableController clock;
        std::vector<Animator*> animators;
        for (size_t i = 0; i < count; ++i)
        {
            Animator& animator = MakeAnimator();
            animator.SetAvatar(&MakeAvatar(allHumanoid || i % 2 == 0));
            animator.SetRuntimeAnimatorController(&MakeController(2));
            animator.SetVisibleRenderers(true);
            EXPECT_TRUE(animator.Prepare());
            animator.SetFloat(int(torvik_testing::kSampleSpeedID), 0.25f * float(i % 5));
            animators.push_back(&animator);
        }
        const dynamic_array<DirectorJob> jobs = JobsOn(clock, animators);
        std::vector<std::vector<uint32_t>> poses(count);
        for (int frame = 0; frame < kFrames; ++frame)
        {
            StepFrame(clock, jobs);
            for (size_t i = 0; i < count; ++i)
            {
                std::vector<float> floats;
                Snapshot(*animators[i], poses[i], floats);
            }
        }
        for (Animator* animator : animators)
            DestroyObjectHighLevel(&animator->GetGameObject());
        return poses;
    };
    for (bool allHumanoid : {false, true})
    {
        SCOPED_TRACE(allHumanoid ? "all humanoid" : "mixed");
        const std::vector<std::vector<uint32_t>> reference = run(kSetups, allHumanoid);
        // The reference moves, so equal poses mean equal evaluations, not skipped ones.
        const std::vector<uint32_t>& moving = reference[1];
        const ptrdiff_t frameBits = ptrdiff_t(moving.size() / kFrames);
        ASSERT_GT(frameBits, 0);
        EXPECT_FALSE(std::equal(moving.begin(), moving.begin() + frameBits, moving.end() - frameBits));
        for (size_t count : {size_t(248), size_t(249)})
        {
            const std::vector<std::vector<uint32_t>> poses = run(count, allHumanoid);
            size_t differing = 0;
            for (size_t i = 0; i < count; ++i)
                differing += poses[i] != reference[i % kSetups] ? 1u : 0u;
            EXPECT_EQ(differing, 0u) << count << " animators";
        }
    }
}

// Animators nested in one another's hierarchies: the outer one's clip moves its "bone", and an
// inner animator sits under that bone, or beside it.
class NestedAnimatorsThreadedTest : public AnimatorTesting::AnimatorTest
{
public:
    static Orvane::GameObject& Child(const char* name, Transform& parent, bool animator)
    {
        Orvane::GameObject& go = animator
                                     ? CreateGameObjectWithHideFlags(name, true, 0, "Transform", "Animator", nullptr)
                                     : CreateGameObjectWithHideFlags(name, true, 0, "Transform", nullptr);
        go.GetComponentTransform().SetParent(&parent, Transform::kLocalPositionStays);
        return go;
    }
    // The sample controller whose first state's clip moves the transform at path along a
    // one-second ramp of the given slope.
    AnimatorController& BoneController(float slope, const char* path = "bone")
    {
        AnimatorController& controller = MakeController(0);
        AnimationClip& idle = *controller.EditAnimationClips()[0];
        OrvaneEngine::Animation::GenericBinding binding;
        OrvaneEngine::Animation::GetGenericAnimationBindingCache().CreateGenericBinding(path, 4, nullptr, "", false, binding);
        binding.attribute = 1; // the local position, three curves
        idle.GetBindingConstant().genericBindings.push_back(binding);
        torvik::animation::ClipMuscleConstant* constant =
            torvik::animation::CreateDefaultClipMuscleConstant(idle.GetClipAllocator());
        auto* clip =
            new (idle.GetClipAllocator().Allocate(sizeof(torvik::animation::Clip), alignof(torvik::animation::Clip)))
                torvik::animation::Clip();
        constexpr int32_t kFrames = 31;
        constexpr uint32_t kCurves = 3;
        torvik::animation::DenseClip& dense = clip->m_DenseClip;
        dense.m_CurveCount = kCurves;
        dense.m_FrameCount = kFrames;
        dense.m_SampleRate = 30.0f;
        dense.m_SampleArraySize = uint32_t(kFrames) * kCurves;
        auto* samples = static_cast<float*>(
            idle.GetClipAllocator().Allocate(dense.m_SampleArraySize * sizeof(float), alignof(float)));
        for (int32_t f = 0; f < kFrames; ++f)
            for (uint32_t c = 0; c < kCurves; ++c)
                samples[size_t(f) * kCurves + c] = slope * float(c + 1) * float(f) / 30.0f;
        dense.m_SampleArray.Set(samples);
        constant->m_Clip.Set(clip);
        idle.SetMuscleClip(constant, 100);
        controller.RebuildAnimationSetBindings();
        return controller;
    }
    Animator& Bound(Orvane::GameObject& go, float slope, const char* path = "bone")
    {
        Animator& animator = *go.QueryComponent<Animator>();
        animator.SetRuntimeAnimatorController(&BoneController(slope, path));
        animator.SetVisibleRenderers(true);
        EXPECT_TRUE(animator.Prepare());
        return animator;
    }
    // outer / bone / [inner / bone] when under, else outer / bone and outer / [inner / bone].
    struct Pair
    {
        Animator* outer;
        Animator* inner;
        Transform* outerBone;
        Transform* innerBone;
    };
    Pair MakePair(bool under, float slope)
    {
        Orvane::GameObject& outer = CreateGameObjectWithHideFlags("outer", true, 0, "Transform", "Animator", nullptr);
        Transform& outerBone = Child("bone", outer.GetComponentTransform(), false).GetComponentTransform();
        Orvane::GameObject& inner = Child("inner", under ? outerBone : outer.GetComponentTransform(), true);
        Transform& innerBone = Child("bone", inner.GetComponentTransform(), false).GetComponentTransform();
        Pair pair{&Bound(outer, slope), nullptr, &outerBone, &innerBone};
        pair.inner = &Bound(inner, slope * 2.0f);
        return pair;
    }
};

TEST_F(NestedAnimatorsThreadedTest, AnAnimatorUnderAnotherOnesBoundBoneOverlapsItAndOneBesideItDoesNot)
{
    const Pair under = MakePair(true, 1.0f);
    EXPECT_TRUE(under.outer->OverlapsAnotherAnimator());
    EXPECT_TRUE(under.inner->OverlapsAnotherAnimator());
    const Pair beside = MakePair(false, 1.0f);
    EXPECT_FALSE(beside.outer->OverlapsAnotherAnimator());
    EXPECT_FALSE(beside.inner->OverlapsAnotherAnimator());
    // The outer animator binds "bone" as its child: the written set is that transform.
    dynamic_array<Transform*> written;
    under.outer->CollectWrittenTransforms(written);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], under.outerBone);
}

// Nested and side-by-side pairs on 0 and 4 workers: the same bones at the same places, and
// (in the thread sanitizer's pass) no transform written from two threads.
TEST_F(NestedAnimatorsThreadedTest, NestedAnimatorsWriteTheSameBonesOnZeroAndFourWorkers)
{
    constexpr int kPairs = 12;
    constexpr int kFrames = 20;
    std::vector<std::vector<uint32_t>> runs;
    OnZeroAndFourWorkers(
        [&]
        {
            PlayableController clock;
            dynamic_array<DirectorJob> jobs;
            std::vector<Pair> pairs;
            for (int i = 0; i < kPairs; ++i)
            {
                pairs.push_back(MakePair(i % 3 != 0, 0.5f + float(i)));
                AddJob(jobs, clock, *pairs.back().outer);
                AddJob(jobs, clock, *pairs.back().inner);
            }
            std::vector<uint32_t> bits;
            for (int frame = 0; frame < kFrames; ++frame)
            {
                StepFrame(clock, jobs);
                for (const Pair& pair : pairs)
                    for (const Transform* bone : {pair.outerBone, pair.innerBone})
                    {
                        const Vector3f position = bone->GetLocalPosition();
                        Append(bits, &position, 1);
                    }
            }
            // The ramps moved the bones: equal runs are equal writes, not missing ones.
            EXPECT_NE(pairs[1].innerBone->GetLocalPosition(), Vector3f(0.0f, 0.0f, 0.0f));
            EXPECT_NE(pairs[1].outerBone->GetLocalPosition(), Vector3f(0.0f, 0.0f, 0.0f));
            runs.push_back(std::move(bits));
            for (const Pair& pair : pairs)
                DestroyObjectHighLevel(&pair.outer->GetGameObject());
        });
    ASSERT_EQ(runs[0].size(), runs[1].size());
    EXPECT_TRUE(runs[0] == runs[1]);
}

// One transform bound by both: outer / inner / bone, the outer animator binding "inner/bone" and
// the inner one "bone". The two write it on the main thread, the outer one first, so the inner
// animator's value stays, on any number of workers.
TEST_F(NestedAnimatorsThreadedTest, ATransformBoundByTwoAnimatorsKeepsTheInnerOnesValue)
{
    OnZeroAndFourWorkers(
        [&]
        {
            Orvane::GameObject& outerObject =
                CreateGameObjectWithHideFlags("outer", true, 0, "Transform", "Animator", nullptr);
            Orvane::GameObject& innerObject = Child("inner", outerObject.GetComponentTransform(), true);
            const Transform& bone = Child("bone", innerObject.GetComponentTransform(), false).GetComponentTransform();
            Animator& outer = Bound(outerObject, 1.0f, "inner/bone");
            Animator& inner = Bound(innerObject, 3.0f);
            EXPECT_TRUE(outer.OverlapsAnotherAnimator());
            EXPECT_TRUE(inner.OverlapsAnotherAnimator());
            PlayableController clock;
            dynamic_array<DirectorJob> jobs;
            AddJob(jobs, clock, outer);
            AddJob(jobs, clock, inner);
            for (int frame = 0; frame < 10; ++frame)
            {
                StepFrame(clock, jobs);
                const torvik::ValueArray& innerValues = *inner.GetAvatarDataSet().m_AvatarOutput->m_DynamicValues;
                const torvik::ValueArray& outerValues = *outer.GetAvatarDataSet().m_AvatarOutput->m_DynamicValues;
                ASSERT_EQ(innerValues.m_PositionCount, 1u);
                ASSERT_EQ(outerValues.m_PositionCount, 1u);
                const math::float4 written = innerValues.m_PositionValues[0];
                EXPECT_EQ(bone.GetLocalPosition(), Vector3f(written.x(), written.y(), written.z()))
                    << "frame " << frame;
                if (frame > 0)
                {
                    EXPECT_NE(outerValues.m_PositionValues[0].x(), written.x()) << "the two ramps differ";
                }
            }
            DestroyObjectHighLevel(&outerObject);
        });
}
} // namespace AnimatorFrameThreadedTests
